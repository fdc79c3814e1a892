// UTF-8 decoding and Go's quoted text.
#include <cstdint>

#include "internal/rt/format.h"
#include "internal/rt/format_internal.h"

namespace rt {

namespace detail {

namespace {

// Lower case only, so an escaped byte 0xFF reads \xff.
constexpr char kLowerHex[] = "0123456789abcdef";


// Writes exactly the given number of digits, highest first and zero padded: v 0xA with 2 digits
// shifts by 4, then by 0, and gives 0a. Higher bits are dropped, so callers pick a count that
// holds v.
void AppendHexDigits(FmtBuffer& dst, std::uint32_t v, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) dst += kLowerHex[(v >> shift) & 0xF];
}

void AppendEscapedRune(FmtBuffer& dst, char32_t r, char quote, bool ascii_only) {
  // Must come before the printable test, which would let the quote and the backslash through bare.
  // Only the quote in use is escaped: a double quote stays plain inside single quotes.
  if (r == static_cast<char32_t>(quote) || r == '\\') {
    dst += '\\';
    dst += static_cast<char>(r);
    return;
  }
  if (ascii_only ? (r < 0x80 && IsPrint(r)) : IsPrint(r)) {
    AppendRune(dst, r);
    return;
  }
  switch (r) {
    case '\a': dst += "\\a"; return;
    case '\b': dst += "\\b"; return;
    case '\f': dst += "\\f"; return;
    case '\n': dst += "\\n"; return;
    case '\r': dst += "\\r"; return;
    case '\t': dst += "\\t"; return;
    case '\v': dst += "\\v"; return;
    default: break;
  }
  if (r < ' ' || r == 0x7F) {
    dst += "\\x";
    AppendHexDigits(dst, r, 2);
    return;
  }
  if (r > kMaxRune || (r >= 0xD800 && r <= 0xDFFF)) r = kRuneError;
  if (r < 0x10000) {
    dst += "\\u";
    AppendHexDigits(dst, r, 4);
  } else {
    dst += "\\U";
    AppendHexDigits(dst, r, 8);
  }
}

}  // namespace

void AppendQuoted(FmtBuffer& dst, std::string_view s, bool ascii_only) {
  dst += '"';
  while (!s.empty()) {
    const DecodedRune d = DecodeRune(s);
    // Width 1 tells an undecodable byte from a U+FFFD really present in the text, which is three
    // bytes wide. The raw byte is kept as \xff and not replaced.
    if (d.width == 1 && d.value == kRuneError) {
      dst += "\\x";
      AppendHexDigits(dst, static_cast<unsigned char>(s[0]), 2);
    } else {
      AppendEscapedRune(dst, d.value, '"', ascii_only);
    }
    s.remove_prefix(d.width);
  }
  dst += '"';
}

void AppendQuotedRune(FmtBuffer& dst, char32_t r, bool ascii_only) {
  if (r > kMaxRune || (r >= 0xD800 && r <= 0xDFFF)) r = kRuneError;
  dst += '\'';
  AppendEscapedRune(dst, r, '\'', ascii_only);
  dst += '\'';
}

bool CanBackquote(std::string_view s) {
  while (!s.empty()) {
    const DecodedRune d = DecodeRune(s);
    s.remove_prefix(d.width);
    // Multi-byte runes pass except the byte-order mark; the control, DEL and back quote tests
    // below concern single bytes. Tab is allowed, newline is not.
    if (d.width > 1) {
      if (d.value == 0xFEFF) return false;  // an invisible byte-order mark
      continue;
    }
    if (d.value == kRuneError) return false;
    if ((d.value < ' ' && d.value != '\t') || d.value == '`' || d.value == 0x7F) return false;
  }
  return true;
}

}  // namespace detail

std::string Quote(std::string_view s) {
  detail::FmtBuffer out;
  detail::AppendQuoted(out, s, false);
  return out.str();
}

}  // namespace rt
