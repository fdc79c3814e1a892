#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "internal/platform/platform.h"
#include "os/yfile/internal.h"

namespace yfile {

FileInfo::FileInfo(std::string name, const struct ::stat& st)
    : name_(std::move(name)),
      size_(st.st_size),
      mode_(detail::ModeFromStat(st.st_mode)),
      mod_time_(std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)))),
      device_(st.st_dev),
      inode_(st.st_ino) {}

File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)), name_(std::move(other.name_)) {}

File& File::operator=(File&& other) noexcept {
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
    if (n >= 0) return {n, nullptr};
    if (errno != EINTR) return {0, platform::PathErrno("read", name_, errno)};
  }
}

rt::Result<rt::Int> File::Write(std::string_view data) const {
  platform::PrepareProcess();
  std::size_t written = 0;
  while (written < data.size()) {
    const ssize_t n = ::write(fd_, data.data() + written, data.size() - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
    } else if (n == 0) {
      break;  // no progress: the caller sees the short count
    } else if (errno != EINTR) {
      return {static_cast<std::int64_t>(written), platform::PathErrno("write", name_, errno)};
    }
  }
  return {static_cast<std::int64_t>(written), nullptr};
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

rt::error File::Close() {
  if (fd_ < 0) return platform::PathErrno("close", name_, EBADF);
  const int fd = std::exchange(fd_, -1);
  // The descriptor is released even when close reports an error.
  if (::close(fd) != 0 && errno != EINTR) return platform::PathErrno("close", name_, errno);
  return nullptr;
}

}  // namespace yfile
