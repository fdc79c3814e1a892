// Resource packs (a zip archive of files and folders, gzip-compressed) and
// the packed file tree that loaded packs make: a read-only tree in memory,
// searched by entry name.
//
//   auto [pack, err] = yres::PackWithOption("public, config", {.Prefix = "res"});
//   rt::Ptr<yres::Resource> r = yres::New();
//   err = r->Add(rt::View(pack));
//   rt::Ptr<yres::File> app = r->Get("res/config/app.yaml");   // null when absent
//   rt::Bytes text = app->Content();
//   yres::Files pages = r->ScanDirFile("res/public", "*.html", true);
//   err = r->Export("res/public", "/srv/www", {.RemovePrefix = "res/public"});
//
// Entries stay compressed in the loaded pack and are inflated when read.
// Every entry of a pack written here carries the same modification time,
// 1980-01-01 00:00:00 (the earliest a zip entry holds), so one folder packs
// to the same bytes on every run and machine. A pack whose entries claim
// more than MaxUnpackedSize bytes in all is refused before anything is
// inflated, as is a gzip stream that inflates to more.
//
// A Resource is filled before it is read (by start-up code) and takes no
// lock: reading it from several tasks at once is safe, filling it while it
// is read is not. Instance is safe from any task.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/fileinfo/fileinfo.h"
#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "internal/rt/scalar.h"
#include "internal/rt/slice.h"

namespace ytree {
class BTree;
}  // namespace ytree

namespace yres {

inline constexpr std::uint64_t MaxUnpackedSize = std::uint64_t{1} << 30;
// The order of the B-tree that holds a Resource's entries.
inline constexpr rt::Int defaultTreeM = 100;
// The import path of this package in the Go source files PackToGoFileWithOption writes.
inline constexpr std::string_view kGoImportPath = "github.com/yondo/yx/v2/os/yres";

// Packing options.
struct Option {
  // The folder name under which the given paths are stored.
  std::string Prefix;
  // Without Prefix: store a folder's files under the path as given (its
  // leading "../" parts, drive and root left out) instead of under the
  // folder's base name.
  bool KeepPath = false;
};

struct ExportOption {
  // Cut off the front of entry names (as often as it is there) on export.
  std::string RemovePrefix;
};

class Resource;
class File;
// Go's []*File.
using Files = rt::Slice<rt::Ptr<File>>;

namespace detail {
class Archive;
struct Entry;
class ContentReader;
}  // namespace detail

// One entry of a loaded pack.
class File {
 public:
  YX_RECORD(File, "github.com/yondo/yx/os/yres");

  File() = default;
  File(std::shared_ptr<const detail::Archive> archive, const detail::Entry* entry);

  // The entry name, without the key prefix given to Add.
  const std::string& Name() const;
  // A reader of the uncompressed bytes.
  rt::Result<rt::Ptr<std::istream>> Open() const;
  // The uncompressed bytes, inflated anew on each call; nil when the entry
  // cannot be read.
  rt::Bytes Content() const;
  // Base name, size, mode, modification time and folder bit of the entry.
  fileinfo::Info FileInfo() const;
  fileinfo::Info Stat() const { return FileInfo(); }
  // Export of the Resource that holds the entry, with the entry as source.
  rt::error Export(std::string_view dst, const ExportOption& option = {}) const;
  // {"file":...,"name":...,"size":...,"time":...}
  rt::Result<rt::Bytes> MarshalJSON() const;
  rt::error Close() const { return nullptr; }
  // The information of the entries directly below this folder entry: all
  // of them when count is 0 or less or at least their number, else the
  // first count.
  std::vector<fileinfo::Info> Readdir(rt::Int count) const;
  // Reading and seeking over the content, which is inflated on the first
  // Read or Seek and kept. At the end Read gives 0 bytes and the end of
  // data wrapped with "read content failed". Seek's whence: 0 from the
  // start, 1 from the position, 2 from the end.
  rt::Result<rt::Int> Read(std::span<char> buf);
  rt::Result<std::int64_t> Seek(std::int64_t offset, int whence);

 private:
  friend class Resource;

  bool IsDir() const;
  // The uncompressed bytes or the error that prevented reading them.
  rt::Result<rt::Bytes> ReadContent() const;
  detail::ContentReader& Reader();

  std::shared_ptr<const detail::Archive> archive_;
  const detail::Entry* entry_ = nullptr;  // owned by archive_
  std::string key_;                       // the name in the tree that holds it
  std::weak_ptr<const Resource> resource_;
  std::shared_ptr<detail::ContentReader> reader_;  // made on first use, not guarded
};

// A packed file tree: entries by name in an ordered tree of order
// defaultTreeM, names compared byte by byte.
class Resource : public std::enable_shared_from_this<Resource> {
 public:
  YX_RECORD(Resource, "github.com/yondo/yx/os/yres");

  Resource();

  // Unpacks content (UnpackContent) and files every entry under prefix +
  // its name, replacing an entry of that name. Nothing is filed when the
  // content cannot be unpacked.
  rt::error Add(std::string_view content, std::string_view prefix = "");
  // Add of the bytes of the file that yfile::Search finds at path.
  rt::error Load(std::string_view path, std::string_view prefix = "");

  // Paths are normalised first: "\" becomes "/", each "//" one "/" (in one
  // pass) and trailing "/" are removed unless the path is "/".
  rt::Ptr<File> Get(std::string_view path) const;
  // Get; for a folder, the first of path/index that exists, else the folder.
  rt::Ptr<File> GetWithIndex(std::string_view path, const rt::Strings& indexFiles) const;
  // The content of Get, nil when absent.
  rt::Bytes GetContent(std::string_view path) const;
  bool Contains(std::string_view path) const { return Get(path) != nullptr; }
  bool IsEmpty() const;

  // The entries below the folder at path, in name order, whose base names
  // match one of the comma-separated shell patterns; only those directly
  // below it unless recursive. Empty when path is no folder of the tree.
  Files ScanDir(std::string_view path, std::string_view pattern, bool recursive = false) const;
  // ScanDir without folders.
  Files ScanDirFile(std::string_view path, std::string_view pattern, bool recursive = false) const;

  // Writes the file at src, or every entry below the folder at src, under
  // the folder dst: each entry name with RemovePrefix cut off its front and
  // blanks, "\" and "/" trimmed off both ends, joined to dst. An entry name
  // that would lead outside dst (a ".." part or a drive) is refused, and
  // then nothing is written. The first error ends the export.
  rt::error Export(std::string_view src, std::string_view dst, const ExportOption& option = {}) const;

  // Every entry on standard output: time, size and name, then the count.
  void Dump() const;

 private:
  Files Scan(std::string_view path, std::string_view pattern, bool recursive, bool filesOnly) const;

  rt::Ptr<ytree::BTree> tree_;
};

// ---- Packing ----

// The pack of the comma-separated files and folders srcPaths (each found
// with yfile::Search): a zip archive, gzip-compressed at level 9.
rt::Result<rt::Bytes> PackWithOption(std::string_view srcPaths, const Option& option = {});
// The pack written to the file dstPath (its folders made).
rt::error PackToFileWithOption(std::string_view srcPaths, std::string_view dstPath, const Option& option = {});
// A Go source file of package pkgName whose start-up function adds the
// pack, as base64 text, to the default Resource.
rt::error PackToGoFileWithOption(std::string_view srcPath, std::string_view goFilePath, std::string_view pkgName,
                                 const Option& option = {});
// The entries of a pack given as base64 text, hexadecimal text or the raw
// bytes, in the archive's order.
rt::Result<Files> UnpackContent(std::string_view content);

// ---- Resources ----

// The Resource of that name, made on first use; "" is "default".
rt::Ptr<Resource> Instance(std::string_view name = "");
rt::Ptr<Resource> New();

// The operations of the default Resource.
rt::error Add(std::string_view content, std::string_view prefix = "");
rt::Ptr<File> Get(std::string_view path);
bool Contains(std::string_view path);
bool IsEmpty();
Files ScanDirFile(std::string_view path, std::string_view pattern, bool recursive = false);
rt::error Export(std::string_view src, std::string_view dst, const ExportOption& option = {});

}  // namespace yres
