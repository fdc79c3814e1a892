// UTF-8 decoding and Go's quoted text.
#include <cstdint>

#include "internal/rt/format.h"
#include "internal/rt/format_internal.h"

namespace rt {

namespace detail {

namespace {

constexpr char kLowerHex[] = "0123456789abcdef";

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

void AppendHexDigits(std::string& dst, std::uint32_t v, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) dst += kLowerHex[(v >> shift) & 0xF];
}

void AppendEscapedRune(std::string& dst, char32_t r, char quote, bool ascii_only) {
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

DecodedRune DecodeRune(std::string_view s) {
  if (s.empty()) return {kRuneError, 0};
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return {b0, 1};
  std::size_t n;
  char32_t r;
  char32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2, r = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3, r = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4, r = b0 & 0x07, min = 0x10000;
  } else {
    return {kRuneError, 1};
  }
  if (s.size() < n) return {kRuneError, 1};
  for (std::size_t i = 1; i < n; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (!IsContinuation(c)) return {kRuneError, 1};
    r = (r << 6) | (c & 0x3F);
  }
  if (r < min || r > kMaxRune || (r >= 0xD800 && r <= 0xDFFF)) return {kRuneError, 1};
  return {r, n};
}

std::size_t RuneCount(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
    } else {
      i += DecodeRune(s.substr(i)).width;
    }
  }
  return n;
}

void AppendRune(std::string& dst, char32_t r) {
  if (r > kMaxRune || (r >= 0xD800 && r <= 0xDFFF)) r = kRuneError;
  if (r < 0x80) {
    dst += static_cast<char>(r);
  } else if (r < 0x800) {
    dst += static_cast<char>(0xC0 | (r >> 6));
    dst += static_cast<char>(0x80 | (r & 0x3F));
  } else if (r < 0x10000) {
    dst += static_cast<char>(0xE0 | (r >> 12));
    dst += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    dst += static_cast<char>(0x80 | (r & 0x3F));
  } else {
    dst += static_cast<char>(0xF0 | (r >> 18));
    dst += static_cast<char>(0x80 | ((r >> 12) & 0x3F));
    dst += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    dst += static_cast<char>(0x80 | (r & 0x3F));
  }
}

void AppendQuoted(std::string& dst, std::string_view s, bool ascii_only) {
  dst += '"';
  while (!s.empty()) {
    const DecodedRune d = DecodeRune(s);
    if (d.width == 1 && d.rune == kRuneError) {
      dst += "\\x";
      AppendHexDigits(dst, static_cast<unsigned char>(s[0]), 2);
    } else {
      AppendEscapedRune(dst, d.rune, '"', ascii_only);
    }
    s.remove_prefix(d.width);
  }
  dst += '"';
}

void AppendQuotedRune(std::string& dst, char32_t r, bool ascii_only) {
  if (r > kMaxRune || (r >= 0xD800 && r <= 0xDFFF)) r = kRuneError;
  dst += '\'';
  AppendEscapedRune(dst, r, '\'', ascii_only);
  dst += '\'';
}

bool CanBackquote(std::string_view s) {
  while (!s.empty()) {
    const DecodedRune d = DecodeRune(s);
    s.remove_prefix(d.width);
    if (d.width > 1) {
      if (d.rune == 0xFEFF) return false;  // an invisible byte-order mark
      continue;
    }
    if (d.rune == kRuneError) return false;
    if ((d.rune < ' ' && d.rune != '\t') || d.rune == '`' || d.rune == 0x7F) return false;
  }
  return true;
}

}  // namespace detail

std::string Quote(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  detail::AppendQuoted(out, s, false);
  return out;
}

}  // namespace rt
