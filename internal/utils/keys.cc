/*
 * Converts option keys between dotted lower-case and underscored upper-case forms, such as
 * yx.debug and YX_DEBUG, and reads the debug switch.
 */
#include "internal/utils/keys.h"

#include <algorithm>

#include "internal/command/command.h"
#include "internal/utils/text.h"

namespace utils {

namespace {

std::string WithByteReplaced(std::string_view key, char from, char to) {
  std::string s(key);
  std::replace(s.begin(), s.end(), from, to);
  return s;
}

}  // namespace

std::string FormatCmdKey(std::string_view key) { return ToLower(WithByteReplaced(key, '_', '.')); }

std::string FormatEnvKey(std::string_view key) { return ToUpper(WithByteReplaced(key, '.', '_')); }

bool IsDebugEnabled() {
  // Looked up once, on the first call; later changes go unnoticed. Any other text, even "no",
  // enables it.
  static const bool enabled = [] {
    std::string v = command::GetOptWithEnv("yx.debug");
    return !(v.empty() || v == "0" || v == "false");
  }();
  return enabled;
}

}  // namespace utils
