/*
 * Converts bytes to base64 text and back. The constructor fills two opposite lookup tables, value
 * to character and character to value, which the const methods only read; the four shared
 * encodings are built on first use. Encoding takes three bytes to four characters, and decoding
 * collects four characters at a time, skipping newlines, and returns what it has decoded along
 * with any error.
 */
#include <string>

#include "encoding/ybase64/ybase64.h"
#include "internal/rt/typeof.h"

namespace ybase64 {
namespace {

constexpr char kPad = '=';
// Cannot be mistaken for a character's value, which is at most 63.
constexpr std::uint8_t kInvalid = 0xFF;

class CorruptInputError final : public rt::ErrorBase {
 public:
  explicit CorruptInputError(std::size_t at) : at_(at) {}
  std::string Error() const override { return "illegal base64 data at input byte " + std::to_string(at_); }
  const rt::Type* GoType() const override { return rt::ErrorTypeOf<CorruptInputError>("base64.CorruptInputError"); }

 private:
  std::size_t at_;
};

rt::error Corrupt(std::size_t at) { return std::make_shared<CorruptInputError>(at); }

bool IsNewline(char c) { return c == '\r' || c == '\n'; }

}  // namespace

// The alphabet must hold at least 64 characters, as the loop reads them without a check.
Encoding::Encoding(std::string_view alphabet, bool padded) : padded_(padded) {
  decode_.fill(kInvalid);
  for (std::size_t i = 0; i < 64; ++i) {
    encode_[i] = alphabet[i];
    decode_[static_cast<std::uint8_t>(alphabet[i])] = static_cast<std::uint8_t>(i);
  }
}

std::size_t Encoding::EncodedLen(std::size_t n) const {
  // For one byte this gives 4 with padding and (8 + 5) / 6 = 2 without.
  return padded_ ? (n + 2) / 3 * 4 : (n * 8 + 5) / 6;
}

std::size_t Encoding::DecodedLen(std::size_t n) const { return padded_ ? n / 4 * 3 : n * 6 / 8; }

rt::Bytes Encoding::Encode(std::string_view src) const {
  rt::Bytes out = rt::Bytes::Make(0, EncodedLen(src.size()));
  // Writes the top characters of a 24-bit group, six bits each. "hi" is 0x686900 and gives 26, 6,
  // 36, which is "aGk".
  auto put = [&](std::uint32_t v, int chars) {
    for (int k = 0; k < chars; ++k) out.Append(static_cast<std::uint8_t>(encode_[(v >> (18 - 6 * k)) & 0x3F]));
  };
  std::size_t i = 0;
  for (; i + 3 <= src.size(); i += 3) {
    // Without the casts to unsigned, bytes from 0x80 on would be sign-extended and spoil their
    // neighbours' bits.
    put(static_cast<std::uint8_t>(src[i]) << 16 | static_cast<std::uint8_t>(src[i + 1]) << 8 |
            static_cast<std::uint8_t>(src[i + 2]),
        4);
  }
  const std::size_t rest = src.size() - i;
  if (rest == 0) return out;
  std::uint32_t v = static_cast<std::uint32_t>(static_cast<std::uint8_t>(src[i])) << 16;
  if (rest == 2) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(src[i + 1])) << 8;
  put(v, static_cast<int>(rest) + 1);
  if (padded_) {
    for (std::size_t k = rest; k < 3; ++k) out.Append(kPad);
  }
  return out;
}

std::string Encoding::EncodeToString(std::string_view src) const { return rt::ToString(Encode(src)); }

rt::Result<rt::Bytes> Encoding::Decode(std::string_view src) const {
  rt::Bytes out = rt::Bytes::Make(0, DecodedLen(src.size()) + 3);
  std::size_t si = 0;
  // One quantum of up to four characters per round.
  while (si < src.size()) {
    std::uint8_t quad[4] = {0, 0, 0, 0};
    std::size_t got = 4;  // characters of the quantum that carry data
    rt::error err;
    for (std::size_t j = 0; j < 4; ++j) {
      if (si == src.size()) {
        if (j == 0) return {out, nullptr};
        // An incomplete quantum: "aGVsbGk" with padding due fails at 7 - 3 = 4.
        if (j == 1 || padded_) return {out, Corrupt(si - j)};
        got = j;
        break;
      }
      const char in = src[si++];
      const std::uint8_t d = decode_[static_cast<std::uint8_t>(in)];
      if (d != kInvalid) {
        quad[j] = d;
        continue;
      }
      if (IsNewline(in)) {
        // At j = 0 this wraps around, and the loop's ++j brings it back to 0, so the same slot is
        // filled next.
        --j;
        continue;
      }
      if (!padded_ || in != kPad) return {out, Corrupt(si - 1)};
      // Padding: only after two or three characters, "==" after two.
      if (j < 2) return {out, Corrupt(si - 1)};
      if (j == 2) {
        while (si < src.size() && IsNewline(src[si])) ++si;
        if (si == src.size()) return {out, Corrupt(src.size())};
        if (src[si] != kPad) return {out, Corrupt(si - 1)};
        ++si;
      }
      while (si < src.size() && IsNewline(src[si])) ++si;
      // Kept until this quantum's bytes are appended, so "aGk=aGk=" still gives "hi" with the
      // error at 4.
      if (si < src.size()) err = Corrupt(si);  // data after the padding
      got = j;
      break;
    }
    const std::uint32_t v = quad[0] << 18 | quad[1] << 12 | quad[2] << 6 | quad[3];
    // got characters carry got - 1 bytes; left-over low bits are dropped, so "aH==" gives "h" just
    // as "aA==" does.
    for (std::size_t k = 0; k + 1 < got; ++k) out.Append(static_cast<std::uint8_t>(v >> (16 - 8 * k)));
    if (err) return {out, err};
  }
  return {out, nullptr};
}

const Encoding& StdEncoding() {
  static const Encoding e("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", true);
  return e;
}
const Encoding& URLEncoding() {
  static const Encoding e("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", true);
  return e;
}
const Encoding& RawStdEncoding() {
  static const Encoding e("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", false);
  return e;
}
const Encoding& RawURLEncoding() {
  static const Encoding e("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", false);
  return e;
}

}  // namespace ybase64
