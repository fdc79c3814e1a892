/*
 * Opens files through the host's own call, adding the flag that keeps child processes from
 * inheriting the descriptor.
 */
#include <fcntl.h>

#include <cerrno>

#include "internal/platform/platform.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace platform {

int OpenDescriptor(const char* path, int flags, unsigned mode) {
#ifdef _WIN32
  // _O_BINARY turns off the C runtime's line-end translation.
  return ::_open(path, flags | _O_NOINHERIT | _O_BINARY, static_cast<int>(mode));
#else
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
  return fd;
#endif
}

}  // namespace platform
