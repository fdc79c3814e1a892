// Unique ids: 32 characters of the digits and lower-case letters.
//
//   std::string id = yuid::S();                        // machine, process, time, sequence, random
//   std::string keyed = yuid::S(rt::BytesOf("orders"));  // a hash of the part in place of machine and process
//
// Without data parts an id is the machine part (7 characters, a hash of the
// hardware addresses), the process part (4, the process id), the time in
// nanoseconds (12), the sequence (3) and 6 random characters. Each non-empty
// data part gives a 7-character hash, laid out from the start in place of
// the machine and process parts; the random characters fill what is left.
// A number in a field is written in base 36 from the field's start and
// followed by "0" up to the field's width (digits beyond it are dropped).
// More than two data parts panic with an error of code CodeInvalidParameter.
// Any number of tasks may make ids at once.
#pragma once

#include <concepts>
#include <span>
#include <string>

#include "internal/rt/slice.h"

namespace yuid {

std::string S(std::span<const rt::Bytes> data);

template <class... Parts>
  requires(std::convertible_to<const Parts&, rt::Bytes> && ...)
std::string S(const Parts&... data) {
  if constexpr (sizeof...(Parts) == 0) {
    return S(std::span<const rt::Bytes>());
  } else {
    const rt::Bytes parts[] = {data...};
    return S(std::span<const rt::Bytes>(parts));
  }
}

}  // namespace yuid
