// Base64 of RFC 4648. The package functions use the standard alphabet with
// "=" padding and wrap decoding errors with "base64.StdEncoding.Decode failed".
//
//   ybase64::EncodeString("hi")            == "aGk="
//   auto [b, err] = ybase64::DecodeString("aGk=");
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "internal/rt/error.h"
#include "internal/rt/slice.h"

namespace ybase64 {

// One alphabet, with or without padding. Decoding skips "\r" and "\n" and
// fails with "illegal base64 data at input byte N" at the first byte that
// does not fit (a foreign character, misplaced or missing padding, a lone
// last character, trailing data after the padding), returning the bytes
// decoded before it with the error.
class Encoding {
 public:
  Encoding(std::string_view alphabet, bool padded);

  rt::Bytes Encode(std::string_view src) const;
  std::string EncodeToString(std::string_view src) const;
  rt::Result<rt::Bytes> Decode(std::string_view src) const;

  std::size_t EncodedLen(std::size_t n) const;
  // The most bytes that n encoded bytes can give.
  std::size_t DecodedLen(std::size_t n) const;

 private:
  std::array<char, 64> encode_;
  std::array<std::uint8_t, 256> decode_;  // 0xFF: not in the alphabet
  bool padded_;
};

const Encoding& StdEncoding();     // "+/", padded
const Encoding& URLEncoding();     // "-_", padded
const Encoding& RawStdEncoding();  // "+/", no padding
const Encoding& RawURLEncoding();  // "-_", no padding

rt::Bytes Encode(const rt::Bytes& src);
std::string EncodeToString(const rt::Bytes& src);
std::string EncodeString(std::string_view src);

// The decoded bytes; on malformed input also the wrapped error, with the
// bytes decoded before the fault.
rt::Result<rt::Bytes> Decode(const rt::Bytes& data);
rt::Result<rt::Bytes> DecodeString(std::string_view data);
// As Decode, panicking with the error on malformed input.
rt::Bytes MustDecode(const rt::Bytes& data);
rt::Bytes MustDecodeString(std::string_view data);

}  // namespace ybase64
