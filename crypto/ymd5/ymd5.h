// MD5 digests (RFC 1321) as 32 lower-case hexadecimal characters.
//
//   auto [sum, err] = ymd5::EncryptString("abc");  // "900150983cd24fb0d6963f7d28e17f72"
//   std::string s = ymd5::MustEncryptString("abc");
#pragma once

#include <string>
#include <string_view>

#include "internal/rt/error.h"
#include "internal/rt/slice.h"

namespace ymd5 {

rt::Result<std::string> EncryptBytes(const rt::Bytes& data);
rt::Result<std::string> EncryptString(std::string_view data);
// As EncryptString, panicking with the error on failure.
std::string MustEncryptString(std::string_view data);

}  // namespace ymd5
