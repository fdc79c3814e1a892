/*
 * Reads whole files into memory and writes whole contents to files. Reads go through ReadWhole,
 * which fills a string or rt::Bytes by way of the overloads of Data, Length and Resize; a failed
 * read gives nil or empty text, not an error. The writes go through PlaceContent, which fills a
 * Replacement and puts it at the path only once the bytes are written. Appending is the exception:
 * it writes straight to the opened file.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "errors/yerror/yerror.h"
#include "internal/platform/platform.h"
#include "os/yfile/internal.h"
#include "os/yfile/replacement.h"

namespace yfile {
namespace {

// PlaceContent only prints these flags in its error text; it does not hand them to the
// Replacement.
constexpr int kReplaceFlags = O_WRONLY | O_CREAT | O_TRUNC;
constexpr int kAppendFlags = O_WRONLY | O_CREAT | O_APPEND;

// Growing and cutting the two buffers a whole file is read into.
char* Data(std::string& s) { return s.data(); }
std::size_t Length(const std::string& s) { return s.size(); }
void Resize(std::string& s, std::size_t n) { s.resize(n); }
char* Data(rt::Bytes& b) { return reinterpret_cast<char*>(b.data()); }
std::size_t Length(const rt::Bytes& b) { return b.Len(); }
// Growing copies the bytes into a new slice, so a pointer taken from Data before a Resize must not
// be used after it.
void Resize(rt::Bytes& b, std::size_t n) {
  if (n <= b.Len()) {
    b = b.Sub(0, n);
    return;
  }
  rt::Bytes bigger = rt::Bytes::Make(n);
  std::copy(b.begin(), b.end(), bigger.data());
  b = std::move(bigger);
}

// The whole file read straight into out; false when it cannot be read.
template <class Buffer>
bool ReadWhole(std::string_view path, Buffer& out) {
  const int fd = platform::OpenDescriptor(std::string(path).c_str(), O_RDONLY, 0);
  if (fd < 0) return false;
  const File file(fd, std::string(path));
  struct ::stat st;
  // One byte more than the size, so the read that finds the end needs no growing.
  const std::size_t hint = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 511;
  // A 10-byte file gets an 11-byte buffer: once 10 bytes are in, the next read has room for one
  // more, returns 0 and ends the loop. A reported size of 0, usual under /proc, starts with 512
  // bytes.
  Resize(out, hint + 1);
  std::size_t length = 0;
  for (;;) {
    // A full buffer must grow before the next read, because a read of zero bytes returns 0 and
    // would pass for the end of the file. The length starts at 2 or more, so doubling does grow
    // it.
    if (length == Length(out)) Resize(out, length * 2);
    const ssize_t n = ::read(fd, Data(out) + length, Length(out) - length);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    length += static_cast<std::size_t>(n);
  }
  Resize(out, length);
  return true;
}

rt::error WriteAll(const File& file, std::string_view path, std::string_view data) {
  auto [n, err] = file.Write(data);
  if (err) return yerror::Wrapf(err, detail::kWriteFailed, path);
  // Fewer bytes written without an error still counts as a failure.
  if (static_cast<std::size_t>(n) < data.size()) return detail::ShortWrite();
  return nullptr;
}

// How a whole content is put in place.
struct Placing {
  FileMode mode;
  detail::NewPerm perm;
  bool only_new;  // fails when something is at the path
};
constexpr Placing kReplacing{DefaultPermOpen, detail::NewPerm::kKeepExisting, false};

rt::error PlaceContent(std::string_view path, std::string_view data, const Placing& how) {
  // Anything at the path, a folder or a dangling link too, is refused
  // before a byte is written; the placing checks again.
  struct ::stat st;
  if (how.only_new && ::lstat(std::string(path).c_str(), &st) == 0) return detail::ExistsError(path);
  if (rt::error err = detail::MakeParent(path)) return err;
  auto [replacement, err] = detail::Replacement::Begin(std::string(path), how.mode, how.perm);
  if (err) return yerror::Wrapf(err, detail::kOpenFileFailed, path, kReplaceFlags, how.mode);
  if (rt::error e = WriteAll(replacement.file(), path, data)) return e;
  // Replacing ends with Finish. A new file is synced and closed here instead, so that InstallNew
  // can be its last step; that error goes out unwrapped, like the ExistsError above.
  if (!how.only_new) return yerror::Wrapf(replacement.Finish(), detail::kWriteFailed, path);
  if (rt::error e = replacement.Sync()) return yerror::Wrapf(e, detail::kWriteFailed, path);
  if (rt::error e = replacement.Close()) return yerror::Wrapf(e, detail::kWriteFailed, path);
  return replacement.InstallNew(path);
}

}  // namespace

rt::Bytes GetBytes(std::string_view path) {
  // Starts out non-nil, so an empty file gives bytes of length 0 and nil is left to mean that the
  // file could not be read.
  rt::Bytes content = rt::Bytes::Make(0);
  if (!ReadWhole(path, content)) return nullptr;
  return content;
}

std::string GetContents(std::string_view path) {
  std::string content;
  // Text read before an error is dropped. The caller cannot tell a failed read from an empty file.
  if (!ReadWhole(path, content)) return "";
  return content;
}

rt::error PutContents(std::string_view path, std::string_view content) {
  return PlaceContent(path, content, kReplacing);
}

rt::error PutBytes(std::string_view path, const rt::Bytes& content) {
  return PlaceContent(path, rt::View(content), kReplacing);
}

// A perm given by the caller is applied with kExact, while the form without one uses
// kKeepExisting.
rt::error PutContents(std::string_view path, std::string_view content, FileMode perm) {
  return PlaceContent(path, content, {perm, detail::NewPerm::kExact, false});
}

rt::error PutBytes(std::string_view path, const rt::Bytes& content, FileMode perm) {
  return PutContents(path, rt::View(content), perm);
}

rt::error PutContentsNew(std::string_view path, std::string_view content, FileMode perm) {
  return PlaceContent(path, content, {perm, detail::NewPerm::kExact, true});
}

rt::error PutBytesNew(std::string_view path, const rt::Bytes& content, FileMode perm) {
  return PutContentsNew(path, rt::View(content), perm);
}

rt::error PutContentsAppend(std::string_view path, std::string_view content) {
  // OpenFile makes no folders, so the parent comes first. Its error is already wrapped and is
  // returned as it is.
  if (rt::error err = detail::MakeParent(path)) return err;
  auto [file, err] = OpenFile(path, kAppendFlags, DefaultPermOpen);
  if (err) return err;
  return WriteAll(file, path, content);
}

rt::error ReplaceFileFunc(const std::function<std::string(const std::string& path, const std::string& content)>& f,
                          std::string_view path) {
  const std::string p(path);
  // An unreadable or missing file reaches f as empty text. If f then returns "x", the file is
  // written with "x"; if it returns empty text, nothing is written.
  const std::string content = GetContents(p);
  const std::string replaced = f(p, content);
  if (replaced == content) return nullptr;
  return PutContents(p, replaced);
}

}  // namespace yfile
