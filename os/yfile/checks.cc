/*
 * Answers yes-or-no questions about a path; a failed call becomes part of the answer and is not
 * reported. The questions about kind and size rest on a stat, while IsReadable and IsWritable try
 * a real open.
 */
#include <fcntl.h>
#include <unistd.h>

#include <chrono>

#include "internal/platform/platform.h"
#include "internal/utils/text.h"
#include "os/yfile/internal.h"

namespace yfile {
namespace {

// Whether path opens with the flags; the descriptor is closed again.
bool Opens(std::string_view path, int flags) {
  const int fd = platform::OpenDescriptor(std::string(path).c_str(), flags, DefaultPermOpen);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace

bool Exists(std::string_view path) {
  struct ::stat st;
  return detail::StatPath(path, st);
}

bool IsDir(std::string_view path) {
  struct ::stat st;
  return detail::StatPath(path, st) && S_ISDIR(st.st_mode);
}

// Whatever exists and is not a folder counts, so a device or a named pipe does too.
bool IsFile(std::string_view path) {
  struct ::stat st;
  return detail::StatPath(path, st) && !S_ISDIR(st.st_mode);
}

bool IsEmpty(std::string_view path) {
  struct ::stat st;
  // A missing path counts as empty, and so does a folder whose names cannot be read.
  if (!detail::StatPath(path, st)) return true;
  if (!S_ISDIR(st.st_mode)) return st.st_size == 0;
  const auto [names, err] = detail::ReadDirNames(path);
  return err != nullptr || names.empty();
}

bool IsReadable(std::string_view path) { return !path.empty() && Opens(path, O_RDONLY); }

bool IsWritable(std::string_view path) {
  // A folder cannot be opened for writing, so it is tested by creating a file in it, named after
  // the current time in nanoseconds, and removing that file again.
  if (!IsDir(path)) return !path.empty() && Opens(path, O_WRONLY);
  const std::string probe =
      utils::TrimRight(path, std::string_view(&platform::kPathSeparator, 1)) + platform::kPathSeparator +
      std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count());
  auto [file, err] = Create(probe);
  if (err) return false;
  const bool writable = Exists(probe);
  file = File();  // closed
  ::unlink(probe.c_str());
  return writable;
}

}  // namespace yfile
