#include "internal/utils/keys.h"

#include <algorithm>
#include <cctype>

#include "internal/command/command.h"

namespace utils {

std::string FormatCmdKey(std::string_view key) {
  std::string s(key);
  for (char& c : s) c = c == '_' ? '.' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string FormatEnvKey(std::string_view key) {
  std::string s(key);
  for (char& c : s) c = c == '.' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool IsDebugEnabled() {
  static const bool enabled = [] {
    std::string v = command::GetOptWithEnv("yx.debug");
    return !(v.empty() || v == "0" || v == "false");
  }();
  return enabled;
}

}  // namespace utils
