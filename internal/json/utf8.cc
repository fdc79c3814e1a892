/*
 * Decodes and encodes single UTF-8 characters and compares texts without regard to case. EqualFold
 * steps through both texts with DecodeRune, which reads the first byte unchecked and so must get a
 * non-empty text; the size it returns, at least 1, keeps the loop moving.
 */
#include "internal/json/utf8.h"

#include <unicode/uchar.h>

namespace json::detail {

DecodedRune DecodeRune(std::string_view s) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = b(0);
  if (b0 < 0x80) return {b0, 1};
  const DecodedRune bad{kRuneError, 1};
  // The second byte's range depends on the first so that overlong forms,
  // surrogates and values beyond U+10FFFF are refused.
  int need;
  unsigned char lo = 0x80, hi = 0xBF;
  // C0 and C1 are left out because they could only begin overlong forms of values below 0x80.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return bad;
  }
  if (s.size() < static_cast<std::size_t>(need) + 1) return bad;
  if (b(1) < lo || b(1) > hi) return bad;
  for (int i = 2; i <= need; ++i) {
    if (b(i) < 0x80 || b(i) > 0xBF) return bad;
  }
  // Keeps the payload bits of the first byte: for E2 82 AC, need is 2 and the mask 0x0F, leaving
  // 2; the loop makes that 0x82, then 0x20AC.
  char32_t r = b0 & (0x7F >> (need + 1));
  for (int i = 1; i <= need; ++i) r = (r << 6) | (b(i) & 0x3F);
  return {r, need + 1};
}

void AppendRune(std::string& out, char32_t r) {
  if (r > 0x10FFFF || (r >= 0xD800 && r <= 0xDFFF)) r = kRuneError;
  if (r < 0x80) {
    out += static_cast<char>(r);
  } else if (r < 0x800) {
    out += static_cast<char>(0xC0 | (r >> 6));
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else if (r < 0x10000) {
    out += static_cast<char>(0xE0 | (r >> 12));
    out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (r >> 18));
    out += static_cast<char>(0x80 | ((r >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  }
}

bool EqualFold(std::string_view a, std::string_view b) {
  // Texts of different byte lengths can be equal: "k" is one byte and U+212A, the Kelvin sign,
  // three, yet both fold to "k".
  while (!a.empty() && !b.empty()) {
    const DecodedRune ra = DecodeRune(a);
    const DecodedRune rb = DecodeRune(b);
    a.remove_prefix(ra.size);
    b.remove_prefix(rb.size);
    // Two different undecodable bytes also pass here, as both decode to U+FFFD.
    if (ra.rune == rb.rune) continue;
    if (u_foldCase(static_cast<UChar32>(ra.rune), U_FOLD_CASE_DEFAULT) !=
        u_foldCase(static_cast<UChar32>(rb.rune), U_FOLD_CASE_DEFAULT)) {
      return false;
    }
  }
  return a.empty() && b.empty();
}

}  // namespace json::detail
