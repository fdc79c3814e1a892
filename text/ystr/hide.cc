// Masking the middle of a text.

#include <algorithm>
#include <string>

#include "internal/rt/utf8.h"
#include "text/ystr/ystr.h"

namespace ystr {

std::string HideStr(std::string_view str, int percent, std::string_view hide) {
  const std::size_t at = str.find('@');
  const std::string_view worked = str.substr(0, at);
  const std::u32string chars = rt::DecodeRunes(worked);
  const std::size_t n = chars.size();
  // The percentage read as a double first, as the callers' rule has it, so
  // 57 percent of 100 characters hides 56.
  const double share = static_cast<double>(std::clamp(percent, 0, 100)) / 100;
  const auto hidden = static_cast<std::size_t>(static_cast<double>(n) * share);
  const std::size_t start = n / 2 - hidden / 2;
  std::string out = rt::EncodeRunes(std::u32string_view(chars).substr(0, start));
  for (std::size_t i = 0; i < hidden; ++i) out += hide;
  out += rt::EncodeRunes(std::u32string_view(chars).substr(start + hidden));
  if (at != std::string_view::npos) {
    // The part after "@", up to a further "@".
    const std::string_view domain = str.substr(at + 1);
    out += '@';
    out += domain.substr(0, domain.find('@'));
  }
  return out;
}

}  // namespace ystr
