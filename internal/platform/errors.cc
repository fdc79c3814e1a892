/*
 * Builds the texts and Go type names of the platform's errors; the path errors put their operation
 * and paths before the text of the cause they wrap.
 */
#include <cctype>
#include <cstring>

#include "internal/platform/platform.h"
#include "internal/rt/typeof.h"

namespace platform {

std::string Errno::Error() const {
#ifdef _WIN32
  std::string text = std::strerror(number_);
#else
  char buf[256];
  // The GNU strerror_r returns the text's address, which need not be buf, so the result is what
  // gets copied.
  std::string text = strerror_r(number_, buf, sizeof buf);
#endif
  // The cast matters: tolower is undefined for negative char values.
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

const rt::Type* Errno::GoType() const { return rt::ErrorTypeOf<Errno>("syscall.Errno"); }

std::string PathError::Error() const { return op_ + " " + path_ + ": " + err_->Error(); }

const rt::Type* PathError::GoType() const { return rt::ErrorTypeOf<PathError>("*fs.PathError"); }

std::string LinkError::Error() const { return op_ + " " + old_ + " " + new_ + ": " + err_->Error(); }

const rt::Type* LinkError::GoType() const { return rt::ErrorTypeOf<LinkError>("*os.LinkError"); }

rt::error PathErrno(std::string_view op, std::string_view path, int number) {
  return std::make_shared<PathError>(std::string(op), std::string(path), std::make_shared<Errno>(number));
}

}  // namespace platform
