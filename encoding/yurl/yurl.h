// URL query-component escaping.
//
//   yurl::Encode("a b&c")  == "a+b%26c"
//   auto [s, err] = yurl::Decode("a+b%26c");   // "a b&c"
#pragma once

#include <string>
#include <string_view>

#include "internal/rt/error.h"

namespace yurl {

// ASCII letters, digits and "-_.~" stay, a blank becomes "+", every other
// byte "%XX" with upper-case hexadecimal digits.
std::string Encode(std::string_view s);

// "+" becomes a blank and "%XX" the byte XX. A malformed escape gives
// empty text and the error `invalid URL escape "%zz"`.
rt::Result<std::string> Decode(std::string_view s);

}  // namespace yurl
