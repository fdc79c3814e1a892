#include <string>
#include <string_view>

#include "errors/yerror/yerror.h"
#include "internal/utils/text.h"

namespace yerror {

namespace {

// A JSON string as the standard encoder writes it: HTML-sensitive
// characters, control characters, U+2028 and U+2029 escaped, bytes that are
// not UTF-8 replaced by U+FFFD.
std::string QuoteJSON(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (c < 0x20 || c == '<' || c == '>' || c == '&') {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    const rt::DecodedRune r = rt::DecodeRune(s.substr(i));
    if (r.value == rt::kRuneError && r.width == 1) {
      out += "\\ufffd";
    } else if (r.value == 0x2028 || r.value == 0x2029) {
      out += r.value == 0x2028 ? "\\u2028" : "\\u2029";
    } else {
      out.append(s.substr(i, r.width));
    }
    i += r.width;
  }
  out += '"';
  return out;
}

}  // namespace

void ErrorObject::Format(rt::FmtState& state, char32_t verb) const {
  if (verb != 's' && verb != 'v') return;
  if (state.Flag('-')) {
    state.Write(OwnText());
  } else if (state.Flag('+')) {
    state.Write(verb == 's' ? Stack() : Error() + "\n" + Stack());
  } else {
    state.Write(Error());
  }
}

rt::Result<rt::Bytes> ErrorObject::MarshalJSON() const { return {rt::BytesOf(QuoteJSON(Error())), nullptr}; }

}  // namespace yerror
