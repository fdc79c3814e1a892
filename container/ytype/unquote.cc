/*
 * Trims a view over the bytes from both ends, then copies what remains into the returned string.
 */
#include "container/ytype/unquote.h"

#include <string_view>

namespace ytype::detail {

std::string TrimQuotes(const rt::Bytes& data) {
  std::string_view text = rt::View(data);
  while (!text.empty() && text.front() == '"') text.remove_prefix(1);
  while (!text.empty() && text.back() == '"') text.remove_suffix(1);
  return std::string(text);
}

}  // namespace ytype::detail
