// What the tests of the package share: a folder to pack, packs made by
// hand, and the names of scanned entries.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "encoding/ycompress/ycompress.h"
#include "internal/testutil/temp_folder.h"
#include "os/yfile/yfile.h"
#include "os/yres/yres.h"
#include "os/yres/zip_writer.h"

namespace yres::testing {

// The entry names of files, in their order.
inline std::vector<std::string> NamesOf(const Files& files) {
  std::vector<std::string> names;
  for (const rt::Ptr<File>& file : files) names.push_back(file->Name());
  return names;
}

// One entry of a pack written directly, whatever its name.
struct HandEntry {
  std::string name;
  std::string content;
  bool folder = false;
};
// The pack of the entries, in their order.
inline std::string HandPack(const std::vector<HandEntry>& entries) {
  auto [zip, err] = detail::ZipWriter::New();
  EXPECT_EQ(err, nullptr);
  for (const HandEntry& e : entries) {
    detail::EntryHeader header;
    header.Name = e.name;
    header.Method = e.folder ? detail::kMethodStore : detail::kMethodDeflate;
    header.Mode = e.folder ? (yfile::ModeDir | 0755) : 0644;
    header.UncompressedSize64 = e.content.size();
    EXPECT_EQ(zip->Add(header, e.content), nullptr) << e.name;
  }
  auto [archive, close_err] = zip->Close();
  EXPECT_EQ(close_err, nullptr);
  auto [pack, gzip_err] = ycompress::Gzip(archive, 9);
  EXPECT_EQ(gzip_err, nullptr);
  return rt::ToString(pack);
}

// A folder "resource" holding a.txt and sub/b.txt, as the examples have it.
class PackFolder : public testutil::TempFolder {
 protected:
  std::string MakeExample(const std::string& root = "resource") {
    Write(root + "/a.txt", "text a");
    Write(root + "/sub/b.txt", "text b");
    return At(root);
  }

  rt::Bytes MustPack(const std::string& srcPaths, const Option& option = {}) {
    auto [pack, err] = PackWithOption(srcPaths, option);
    EXPECT_EQ(err, nullptr) << srcPaths;
    return pack;
  }

  // The entry names of a pack, in the archive's order.
  std::vector<std::string> EntryNames(const rt::Bytes& pack) {
    auto [files, err] = UnpackContent(rt::View(pack));
    EXPECT_EQ(err, nullptr);
    return NamesOf(files);
  }

  rt::Ptr<Resource> Loaded(std::string_view content, std::string_view prefix = "") {
    rt::Ptr<Resource> r = New();
    EXPECT_EQ(r->Add(content, prefix), nullptr);
    return r;
  }
};

}  // namespace yres::testing
