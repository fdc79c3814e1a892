// The converters behind the character-set names: the C library's iconv,
// UTF-16 with a byte-order mark, and HZ-GB-2312.
#pragma once

#include <string>
#include <string_view>

#include "encoding/ycharset/names.h"
#include "internal/rt/error.h"

namespace ycharset::detail {

// text in the character set, as UTF-8; bytes it cannot read become U+FFFD.
rt::Result<std::string> Decode(const Charset& charset, std::string_view text);
// UTF-8 text in the character set; fails at a character the set cannot
// hold.
rt::Result<std::string> Encode(const Charset& charset, std::string_view utf8);

}  // namespace ycharset::detail
