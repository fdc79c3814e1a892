/*
 * Keeps an open descriptor in an object that owns it, and reports failed system calls with the
 * operation and the file's name. Write and WriteAt share one loop that carries on after partial
 * writes. ReadAt and WriteAt pass their own offset and leave the descriptor's position alone,
 * while Read, Write and Seek use and move it. A closed or moved-from file holds -1, so later
 * system calls on it fail with EBADF.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "internal/platform/platform.h"
#include "os/yfile/internal.h"

namespace yfile {
namespace {

// All of data through step(bytes, count, count done so far), one call at a
// time, or the count written before an error.
template <class Step>
rt::Result<rt::Int> WriteAll(std::string_view data, const std::string& name, const Step& step) {
  std::size_t written = 0;
  // Empty data never enters the loop: step is not called and the result is 0 without an error.
  while (written < data.size()) {
    // If 4 of 10 bytes went out, the next call gets the bytes from index 4, a count of 6 and a
    // done of 4, which WriteAt adds to its offset.
    const ssize_t n = step(data.data() + written, data.size() - written, written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
    } else if (n == 0) {
      break;  // no progress: the caller sees the short count
    } else if (errno != EINTR) {
      return {static_cast<std::int64_t>(written), platform::PathErrno("write", name, errno)};
    }
  }
  return {static_cast<std::int64_t>(written), nullptr};
}

}  // namespace

FileInfo::FileInfo(std::string name, const struct ::stat& st)
    : name_(std::move(name)),
      size_(st.st_size),
      mode_(detail::ModeFromStat(st.st_mode)),
      mod_sec_(st.st_mtim.tv_sec),
      mod_nsec_(st.st_mtim.tv_nsec),
      device_(st.st_dev),
      inode_(st.st_ino) {}

// The source is left with -1, so just one of the two destructors closes the descriptor.
File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)), name_(std::move(other.name_)) {}

File& File::operator=(File&& other) noexcept {
  // Without this test a self-move would close the descriptor and keep its stale number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    name_ = std::move(other.name_);
  }
  return *this;
}

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

rt::Result<rt::Int> File::Read(std::span<char> buf) const {
  for (;;) {
    const ssize_t n = ::read(fd_, buf.data(), buf.size());
    // One successful read ends the call, so the count may be short; 0 means the end of the file or
    // an empty buf.
    if (n >= 0) return {n, nullptr};
    if (errno != EINTR) return {0, platform::PathErrno("read", name_, errno)};
  }
}

rt::Result<rt::Int> File::Write(std::string_view data) const {
  platform::PrepareProcess();
  return WriteAll(data, name_, [this](const char* p, std::size_t n, std::size_t) { return ::write(fd_, p, n); });
}

rt::error File::Sync() const {
  if (::fsync(fd_) != 0) return platform::PathErrno("sync", name_, errno);
  return nullptr;
}

rt::Result<FileInfo> File::Stat() const {
  struct ::stat st;
  if (::fstat(fd_, &st) != 0) return {{}, platform::PathErrno("stat", name_, errno)};
  return {FileInfo(Basename(name_), st), nullptr};
}

// Unlike Read, this goes on until buf is full or the file ends, so a short count without an error
// means the end was reached.
rt::Result<rt::Int> File::ReadAt(std::span<char> buf, std::int64_t offset) const {
  std::size_t got = 0;
  while (got < buf.size()) {
    const ssize_t n = ::pread(fd_, buf.data() + got, buf.size() - got, static_cast<off_t>(offset + got));
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n == 0) {
      break;  // the end of the file
    } else if (errno != EINTR) {
      return {static_cast<std::int64_t>(got), platform::PathErrno("read", name_, errno)};
    }
  }
  return {static_cast<std::int64_t>(got), nullptr};
}

rt::Result<rt::Int> File::WriteAt(std::string_view data, std::int64_t offset) const {
  // Linux writes a file opened for appending at its end whatever the
  // offset, so such a file is refused rather than written elsewhere.
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags < 0) return {0, platform::PathErrno("write", name_, errno)};
  if ((flags & O_APPEND) != 0) return {0, rt::NewError("os: invalid use of WriteAt on file opened with O_APPEND")};
  return WriteAll(data, name_, [this, offset](const char* p, std::size_t n, std::size_t done) {
    return ::pwrite(fd_, p, n, static_cast<off_t>(offset + done));
  });
}

rt::Result<std::int64_t> File::Seek(std::int64_t offset, int whence) const {
  const off_t pos = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (pos < 0) return {0, platform::PathErrno("seek", name_, errno)};
  return {static_cast<std::int64_t>(pos), nullptr};
}

rt::error File::Truncate(std::int64_t size) const {
  for (;;) {
    if (::ftruncate(fd_, static_cast<off_t>(size)) == 0) return nullptr;
    if (errno != EINTR) return platform::PathErrno("truncate", name_, errno);
  }
}

rt::error File::Close() {
  if (fd_ < 0) return platform::PathErrno("close", name_, EBADF);
  // The field is cleared before the close, so neither a second Close nor the destructor can close
  // a number that has since been given to another file.
  const int fd = std::exchange(fd_, -1);
  // The descriptor is released even when close reports an error.
  if (::close(fd) != 0 && errno != EINTR) return platform::PathErrno("close", name_, errno);
  return nullptr;
}

}  // namespace yfile
