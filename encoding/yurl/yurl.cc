/*
 * Turns bytes into URL query text and back, one byte at a time. Encode has no way to fail and does
 * not look at characters, so it takes arbitrary bytes. Decode stops at the first malformed escape
 * and returns an EscapeError holding that piece, in place of the text read so far.
 */
#include "encoding/yurl/yurl.h"

#include "internal/rt/format.h"
#include "internal/rt/typeof.h"
#include "internal/utils/text.h"

namespace yurl {
namespace {

class EscapeError final : public rt::ErrorBase {
 public:
  explicit EscapeError(std::string escape) : escape_(std::move(escape)) {}
  std::string Error() const override { return rt::Sprintf("invalid URL escape %q", escape_); }
  const rt::Type* GoType() const override { return rt::ErrorTypeOf<EscapeError>("url.EscapeError"); }

 private:
  std::string escape_;
};

bool IsUnreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.' || c == '~';
}

}  // namespace

std::string Encode(std::string_view s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    // Unsigned, so that c >> 4 stays within 0 to 15: 0xC3 gives %C3, while a negative char would
    // index in front of kHex.
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

rt::Result<std::string> Decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] != '%') {
      out += s[i];
    } else if (i + 2 < s.size() && utils::HexDigitValue(s[i + 1]) >= 0 && utils::HexDigitValue(s[i + 2]) >= 0) {
      out += static_cast<char>(utils::HexDigitValue(s[i + 1]) << 4 | utils::HexDigitValue(s[i + 2]));
      i += 2;
    } else {
      // substr stops at the end of the text, so a cut-off escape such as %4 is quoted as it
      // stands.
      return {"", std::make_shared<EscapeError>(std::string(s.substr(i, 3)))};
    }
  }
  return {out, nullptr};
}

}  // namespace yurl
