/*
 * Serves one entry of a loaded archive as a file: its metadata, its content, and the entries below
 * it when it is a folder. Content comes from the archive on request, and Content and Open both
 * build on ReadContent. Read and Seek instead share one lazily made reader that holds the whole
 * content and a position, so they continue from each other while Open starts a separate stream.
 * Export and Readdir need the owning resource, which may be gone by then; they lock it first and
 * have an answer for that case.
 */
#include <istream>
#include <sstream>
#include <string>

#include "errors/yerror/yerror.h"
#include "internal/rt/json_string.h"
#include "os/yfile/yfile.h"
#include "os/yres/archive.h"
#include "os/yres/yres.h"

namespace yres {

namespace detail {

// The content of an entry with a read position, as a bytes reader holds it.
class ContentReader {
 public:
  // A failed load is kept, not reported here, so that Read can return it later.
  explicit ContentReader(rt::Result<rt::Bytes> content) : bytes_(content.value), err_(content.err) {}

  rt::Result<rt::Int> Read(std::span<char> buf) {
    if (err_) return {0, yerror::Wrap(err_, "read content failed")};
    // Seek may leave the position past the end. This test must come before the unsigned
    // subtraction below, which would otherwise wrap to a huge count.
    if (pos_ >= static_cast<std::int64_t>(bytes_.Len())) return {0, yerror::Wrap(EndOfData(), "read content failed")};
    // With 10 bytes, position 7 and a buffer of 4, this gives 3: a short read without an error.
    // The next call reports the end.
    const std::size_t n = std::min(buf.size(), bytes_.Len() - static_cast<std::size_t>(pos_));
    std::copy_n(bytes_.data() + pos_, n, buf.data());
    pos_ += static_cast<std::int64_t>(n);
    return {rt::Int(static_cast<std::int64_t>(n)), nullptr};
  }

  rt::Result<std::int64_t> Seek(std::int64_t offset, int whence) {
    std::int64_t base = 0;
    switch (whence) {
      case 0:
        break;
      case 1:
        base = pos_;
        break;
      case 2:
        base = static_cast<std::int64_t>(bytes_.Len());
        break;
      default:
        return {0, SeekError(offset, whence, "bytes.Reader.Seek: invalid whence")};
    }
    // A position past the largest one wraps around to a negative one.
    std::int64_t pos = 0;
    if (__builtin_add_overflow(base, offset, &pos) || pos < 0) {
      return {0, SeekError(offset, whence, "bytes.Reader.Seek: negative position")};
    }
    // Stored after both checks, so a failed seek leaves the position where it was.
    pos_ = pos;
    return {pos_, nullptr};
  }

 private:
  static const rt::error& EndOfData() {
    static const auto* err = new rt::error(rt::NewError("EOF"));
    return *err;
  }
  static rt::error SeekError(std::int64_t offset, int whence, const char* cause) {
    return yerror::Wrapf(rt::NewError(cause), "seek failed for offset %d, whence %d", offset, rt::Int(whence));
  }

  rt::Bytes bytes_;
  rt::error err_;
  std::int64_t pos_ = 0;
};

}  // namespace detail

File::File(std::shared_ptr<const detail::Archive> archive, const detail::Entry* entry)
    : archive_(std::move(archive)), entry_(entry) {}

const std::string& File::Name() const { return entry_->name; }

bool File::IsDir() const { return (entry_->mode & fileinfo::ModeDir) != 0; }

rt::Result<rt::Bytes> File::ReadContent() const { return archive_->Read(*entry_); }

// Drops the error; a caller that must know why nothing came back uses ReadContent.
rt::Bytes File::Content() const { return ReadContent().value; }

rt::Result<rt::Ptr<std::istream>> File::Open() const {
  auto [content, err] = ReadContent();
  if (err) return {nullptr, err};
  return {rt::Ptr<std::istream>(std::make_shared<std::istringstream>(rt::ToString(content))), nullptr};
}

fileinfo::Info File::FileInfo() const {
  return fileinfo::New(yfile::Basename(entry_->name), static_cast<std::int64_t>(entry_->size), entry_->mode,
                       ytime::Unix(entry_->mtime, 0));
}

rt::error File::Export(std::string_view dst, const ExportOption& option) const {
  std::shared_ptr<const Resource> resource = resource_.lock();
  if (!resource) return yerror::Newf("entry \"%s\" belongs to no resource", Name());
  // key_ is the name inside the resource, which can carry a prefix that Name() lacks.
  return resource->Export(key_, dst, option);
}

rt::Result<rt::Bytes> File::MarshalJSON() const {
  std::string out = IsDir() ? "{\"file\":false,\"name\":" : "{\"file\":true,\"name\":";
  rt::AppendJSONString(out, entry_->name, true);
  out += ",\"size\":" + std::to_string(entry_->size) + ",\"time\":";
  auto [time, err] = ytime::Unix(entry_->mtime, 0).MarshalJSON();
  if (err) return {nullptr, err};
  // The marshalled time is already JSON text, so it goes in without further quoting.
  out += rt::View(time);
  out += '}';
  return {rt::BytesOf(out), nullptr};
}

std::vector<fileinfo::Info> File::Readdir(rt::Int count) const {
  std::vector<fileinfo::Info> infos;
  std::shared_ptr<const Resource> resource = resource_.lock();
  if (!resource) return infos;
  const Files below = resource->ScanDir(key_, "*");
  std::size_t n = below.Len();
  // A count of 0 or less means no limit; without the first test, 0 would cut the list to nothing.
  if (count > 0 && static_cast<std::size_t>(static_cast<std::int64_t>(count)) < n) {
    n = static_cast<std::size_t>(static_cast<std::int64_t>(count));
  }
  infos.reserve(n);
  for (std::size_t i = 0; i < n; ++i) infos.push_back(below[i]->FileInfo());
  return infos;
}

detail::ContentReader& File::Reader() {
  // A failed load is kept in the reader too, so later reads repeat its error instead of trying the
  // archive again.
  if (!reader_) reader_ = std::make_shared<detail::ContentReader>(ReadContent());
  return *reader_;
}

rt::Result<rt::Int> File::Read(std::span<char> buf) { return Reader().Read(buf); }

rt::Result<std::int64_t> File::Seek(std::int64_t offset, int whence) { return Reader().Seek(offset, whence); }

}  // namespace yres
