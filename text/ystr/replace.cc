// Replacement, splitting and joining.

#include "internal/utils/text.h"
#include "text/ystr/ystr.h"

namespace ystr {

std::string Replace(std::string_view origin, std::string_view search, std::string_view replace, int count) {
  return utils::Replace(origin, search, replace, count);
}

std::string ReplaceByArray(std::string_view origin, const std::vector<std::string>& array) {
  std::string out(origin);
  for (std::size_t i = 0; i + 1 < array.size(); i += 2) out = utils::Replace(out, array[i], array[i + 1]);
  return out;
}

std::string ReplaceByMap(std::string_view origin, const rt::Map<std::string, std::string>& replaces) {
  return utils::ReplaceByMap(origin, replaces);
}

std::vector<std::string> Split(std::string_view str, std::string_view delimiter) {
  return utils::Split(str, delimiter);
}

std::string Join(const std::vector<std::string>& array, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < array.size(); ++i) {
    if (i > 0) out.append(sep);
    out.append(array[i]);
  }
  return out;
}

}  // namespace ystr
