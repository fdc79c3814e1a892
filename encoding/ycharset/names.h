// The character sets this package knows, by IANA name or alias.
#pragma once

#include <string_view>

namespace ycharset::detail {

// How a character set is converted.
enum class Codec {
  kIconv,      // the C library's converter of that name
  kUtf16,      // UTF-16 with a byte-order mark, big-endian when writing
  kHzGb2312,   // RFC 1843's 7-bit form of GB2312
};

struct Charset {
  Codec codec;
  std::string_view iconv_name;  // for kIconv
};

// The package's alias table first, then the IANA names and aliases; false
// for a name neither knows.
bool Lookup(std::string_view name, Charset* out);

}  // namespace ycharset::detail
