// UTF-8 decoding and encoding with one U+FFFD for every undecodable byte.

#include <cstdint>

#include "internal/rt/utf8.h"

namespace rt {

namespace {

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

DecodedRune DecodeRune(std::string_view s) {
  if (s.empty()) return {kRuneError, 0};
  // Bytes are compared as unsigned, because a plain char may be signed and 0xC3 would then be
  // negative and pass the ASCII test below.
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const unsigned char b0 = p[0];
  if (b0 < 0x80) return {b0, 1};

  // The lead byte fixes the length and the allowed range of the second byte,
  // which rules out overlong forms, surrogates and values beyond U+10FFFF.
  std::size_t width;
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t r;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    width = 2;
    r = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    width = 3;
    r = b0 & 0x0F;
    // U+0800 is the first character that needs three bytes, and it is written E0 A0 80, so a
    // second byte below A0 after E0 would be overlong.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    width = 4;
    r = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {kRuneError, 1};
  }
  // The size test comes first, so p[1] is read only when it exists. A failure reports width 1
  // rather than the expected width, and the caller resumes at the very next byte.
  if (s.size() < width || p[1] < lo || p[1] > hi) return {kRuneError, 1};
  for (std::size_t i = 1; i < width; ++i) {
    if (!IsContinuation(p[i])) return {kRuneError, 1};
    // Each continuation byte adds six bits. For E2 82 AC, r goes from 0x2 to 0x82 to 0x20AC.
    r = (r << 6) | (p[i] & 0x3F);
  }
  return {r, width};
}

DecodedRune DecodeLastRune(std::string_view s) {
  if (s.empty()) return {kRuneError, 0};
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t end = s.size();
  if (p[end - 1] < 0x80) return {p[end - 1], 1};
  // Back up to the nearest byte that may start a sequence, at most four bytes.
  std::size_t start = end - 1;
  // The test on end keeps the subtraction from wrapping below zero for texts shorter than four
  // bytes.
  const std::size_t limit = end >= 4 ? end - 4 : 0;
  while (start > limit && IsContinuation(p[start])) --start;
  const DecodedRune r = DecodeRune(s.substr(start));
  // The sequence found must finish exactly at the end of s. In C2 A0 A0 the scan stops at C2,
  // which decodes with width 2 and not 3, so the last A0 stands alone as an error.
  if (start + r.width != end) return {kRuneError, 1};
  return r;
}

std::u32string DecodeRunes(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  while (!s.empty()) {
    const DecodedRune r = DecodeRune(s);
    out.push_back(r.value);
    // The width is at least 1 for a non-empty s, so the loop ends.
    s.remove_prefix(r.width);
  }
  return out;
}

std::size_t EncodeRune(char* dst, char32_t r) {
  // The replacement happens before the length is chosen, so a surrogate such as 0xD800 takes the
  // three-byte branch and is written EF BF BD.
  if (r > kMaxRune || (r >= 0xD800 && r <= 0xDFFF)) r = kRuneError;
  if (r < 0x80) {
    dst[0] = static_cast<char>(r);
    return 1;
  }
  if (r < 0x800) {
    dst[0] = static_cast<char>(0xC0 | (r >> 6));
    dst[1] = static_cast<char>(0x80 | (r & 0x3F));
    return 2;
  }
  if (r < 0x10000) {
    dst[0] = static_cast<char>(0xE0 | (r >> 12));
    dst[1] = static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    dst[2] = static_cast<char>(0x80 | (r & 0x3F));
    return 3;
  }
  dst[0] = static_cast<char>(0xF0 | (r >> 18));
  dst[1] = static_cast<char>(0x80 | ((r >> 12) & 0x3F));
  dst[2] = static_cast<char>(0x80 | ((r >> 6) & 0x3F));
  dst[3] = static_cast<char>(0x80 | (r & 0x3F));
  return 4;
}

void AppendRune(std::string& dst, char32_t r) {
  char bytes[kMaxRuneBytes];
  dst.append(bytes, EncodeRune(bytes, r));
}

std::string EncodeRunes(std::u32string_view runes) {
  std::string out;
  out.reserve(runes.size());
  for (char32_t r : runes) AppendRune(out, r);
  return out;
}

std::size_t RuneCount(std::string_view s) {
  std::size_t n = 0;
  while (!s.empty()) {
    s.remove_prefix(DecodeRune(s).width);
    ++n;
  }
  return n;
}

}  // namespace rt
