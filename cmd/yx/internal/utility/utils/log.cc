/*
 * Writes each message to standard error and ends it with a newline.
 */
#include "cmd/yx/internal/utility/utils/log.h"

#include <cstdio>

namespace utils {

void Print(std::string_view message) {
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
}

}  // namespace utils
