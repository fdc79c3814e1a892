// Trimming with the framework's default trim set.

#include "internal/utils/text.h"
#include "text/ystr/ystr.h"

namespace ystr {

std::string Trim(std::string_view str, std::string_view character_mask) {
  return utils::Trim(str, character_mask);
}

std::string TrimLeft(std::string_view str, std::string_view character_mask) {
  return utils::TrimLeft(str, character_mask);
}

std::string TrimRight(std::string_view str, std::string_view character_mask) {
  return utils::TrimRight(str, character_mask);
}

std::string TrimAll(std::string_view str, std::string_view character_mask) {
  return utils::TrimAll(str, character_mask);
}

std::string TrimLeftStr(std::string_view str, std::string_view cut, int count) {
  // Removing an empty cut changes nothing, however often it is done.
  if (cut.empty()) return std::string(str);
  for (int removed = 0; (count == -1 || removed < count) && str.starts_with(cut); ++removed) {
    str.remove_prefix(cut.size());
  }
  return std::string(str);
}

}  // namespace ystr
