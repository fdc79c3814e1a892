// HZ-GB-2312 (RFC 1843): GB2312 in 7 bits, "~{" and "~}" switching between
// ASCII and pairs of GB2312 bytes with their top bits cleared, "~~" for "~"
// and "~" before a line feed joining lines.
#pragma once

#include <string>
#include <string_view>

#include "internal/rt/error.h"

namespace ycharset::detail {

// HZ text as UTF-8; what is not HZ becomes U+FFFD.
rt::Result<std::string> HzToUtf8(std::string_view text);
// UTF-8 text as HZ, ending in ASCII mode; fails at a character GB2312
// cannot hold.
rt::Result<std::string> HzFromUtf8(std::string_view utf8);

}  // namespace ycharset::detail
