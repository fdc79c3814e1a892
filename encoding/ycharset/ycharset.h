// Character-set conversion by IANA names (and their aliases), through the
// C library's converters, with an HZ-GB-2312 codec of our own.
//
//   auto [utf8, err] = ycharset::Convert("UTF-8", "GBK", "\xD6\xD0\xCE\xC4");  // "中文"
//   auto [big5, err2] = ycharset::Convert("BIG5", "UTF-8", "中文");            // "\xA4\xA4\xA4\xE5"
#pragma once

#include <string>
#include <string_view>

#include "internal/rt/error.h"

namespace ycharset {

// text, in the character set src, in the character set dst. Names are
// matched without regard to case; "UTF-8" itself needs no converter.
// Bytes src cannot hold are read as U+FFFD; a character dst cannot hold
// fails the conversion. An unknown name fails with the text unchanged;
// a failed conversion gives empty text.
rt::Result<std::string> Convert(std::string_view dst, std::string_view src, std::string_view text);

}  // namespace ycharset
