/*
 * Builds a pack: a zip archive of the sources' entries, compressed once more with gzip. For each
 * source in the comma-separated list the path is resolved, its members are written, and the folder
 * entries of the name prefix follow. One ZipWriter runs through all sources, so they end up in one
 * archive. The first error ends the work and no partial pack is returned.
 */
#include <memory>
#include <span>
#include <string>

#include "encoding/ycompress/ycompress.h"
#include "errors/yerror/yerror.h"
#include "errors/ycode/ycode.h"
#include "internal/utils/text.h"
#include "os/yfile/yfile.h"
#include "os/yres/names.h"
#include "os/yres/yres.h"
#include "os/yres/zip_writer.h"

namespace yres {

namespace {

using detail::EntryHeader;
using detail::ZipWriter;

// The whole content of an open file of the given size.
rt::error ReadAll(const yfile::File& file, std::int64_t size, std::string& content) {
  // The size is a first guess; the reads below decide how long the content really is.
  content.resize(static_cast<std::size_t>(size));
  std::size_t got = 0;
  for (;;) {
    // Also reached when a file of unchanged size has been read in full. The extra room lets the
    // next Read return 0 for the end of the file, which an empty span could not tell from a lack
    // of space.
    if (got == content.size()) content.resize(got + 64 * 1024);  // it grew since its size was read
    auto [n, err] = file.Read(std::span<char>(content.data() + got, content.size() - got));
    if (err) return err;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  // Cuts off the spare room, and the unread rest if the file shrank.
  content.resize(got);
  return nullptr;
}

// Writes the entry of one member: a file with its content deflated, a
// folder stored without data.
rt::error PackMember(ZipWriter& zip, const std::string& namePrefix, const std::string& sourcePath,
                     const std::string& memberPath) {
  auto [file, err] = yfile::Open(memberPath);
  if (err) return yerror::Wrapf(err, "os.Open failed for path \"%s\"", memberPath);
  auto [info, stat_err] = file.Stat();
  if (stat_err) return yerror::Wrapf(stat_err, "read file stat failed for path \"%s\"", memberPath);
  EntryHeader header;
  header.Name = detail::MemberName(namePrefix, sourcePath, memberPath, yfile::Basename(memberPath));
  // The file's own modification time is left out, so that touching a file does not change the
  // pack.
  header.Modified = detail::EntryTime();
  header.Mode = info.Mode();
  std::string content;
  if (info.IsDir()) {
    header.Method = detail::kMethodStore;
  } else {
    header.Method = detail::kMethodDeflate;
    if (rt::error read_err = ReadAll(file, info.Size(), content)) {
      return yerror::Wrapf(read_err, "copy file content failed for path \"%s\"", memberPath);
    }
    // Taken from the bytes read, not from the earlier stat, so it agrees with the content even if
    // the file changed in between.
    header.UncompressedSize64 = content.size();
  }
  return zip.Add(header, std::move(content));
}

// The folder entries of the name prefix: the prefix itself and each
// folder above it.
rt::error PackPrefixFolders(ZipWriter& zip, const std::string& namePrefix) {
  if (namePrefix.empty()) return nullptr;
  EntryHeader header;
  header.Name = namePrefix;
  header.Method = detail::kMethodStore;
  header.Modified = detail::EntryTime();
  header.Mode = yfile::ModeDir | 0777;
  // The prefix "web/static/" gives the entries "web/static/", "web/static" and "web", in that
  // order.
  for (;;) {
    if (rt::error err = zip.Add(header, "")) return err;
    // "/" has to stop here, as its parent is the empty name, which would be added as an entry.
    if (header.Name == "/" || header.Name.find('/') == std::string::npos) return nullptr;
    header.Name = detail::ParentName(header.Name);
  }
}

rt::error PackSource(ZipWriter& zip, const std::string& given, const Option& option) {
  auto [path, err] = yfile::Search(given);
  if (err) return err;
  const bool isDir = yfile::IsDir(path);
  rt::Strings members;
  if (isDir) {
    auto [found, scan_err] = yfile::ScanDir(path, "*", true);
    if (scan_err) return scan_err;
    members = found;
  } else {
    // The member equals the source path here, so MemberName finds no folder part inside the
    // source.
    members = rt::Strings{path};
  }
  // Both spellings are passed on: KeepPath works from the path as given, the base name from the
  // resolved one.
  const std::string namePrefix = detail::NamePrefix(option.Prefix, option.KeepPath, given, path, isDir);
  for (const std::string& member : members) {
    if (rt::error member_err = PackMember(zip, namePrefix, path, member)) return member_err;
  }
  return PackPrefixFolders(zip, namePrefix);
}

}  // namespace

rt::Result<rt::Bytes> PackWithOption(std::string_view srcPaths, const Option& option) {
  const std::vector<std::string> sources = utils::SplitAndTrim(srcPaths, ",");
  // Empty items are dropped by the split, so a list like " , " ends up here.
  if (sources.empty()) {
    return {nullptr, yerror::NewCodef(ycode::CodeInvalidParameter, "no path to pack in \"%s\"", srcPaths)};
  }
  auto [zip, err] = ZipWriter::New();
  if (err) return {nullptr, err};
  for (const std::string& source : sources) {
    if (rt::error source_err = PackSource(*zip, source, option)) return {nullptr, source_err};
  }
  auto [archive, close_err] = zip->Close();
  if (close_err) return {nullptr, close_err};
  // The archive must be closed before this, since Close is what yields its bytes.
  return ycompress::Gzip(archive, ycompress::BestCompression);
}

}  // namespace yres
