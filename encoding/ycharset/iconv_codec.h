// Conversion between UTF-8 and another character set with the C library's
// iconv.
#pragma once

#include <string>
#include <string_view>

#include "internal/rt/error.h"

namespace ycharset::detail {

// text in the named set as UTF-8; undecodable bytes become U+FFFD.
rt::Result<std::string> IconvToUtf8(std::string_view from, std::string_view text);
// UTF-8 text in the named set; fails at the first character it cannot hold.
rt::Result<std::string> IconvFromUtf8(std::string_view to, std::string_view utf8);

}  // namespace ycharset::detail
