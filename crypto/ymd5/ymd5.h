// MD5 digests (RFC 1321) as 32 lower-case hexadecimal characters.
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
