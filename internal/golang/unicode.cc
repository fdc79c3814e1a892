#include "internal/golang/unicode.h"

#include <unicode/uchar.h>

namespace golang {

bool IsUnicodeLetter(char32_t r) { return u_isalpha(static_cast<UChar32>(r)); }

bool IsUnicodeDigit(char32_t r) { return u_isdigit(static_cast<UChar32>(r)); }

bool IsUnicodeGraphic(char32_t r) {
  const auto mask = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK | U_GC_ZS_MASK;
  return (U_GET_GC_MASK(static_cast<UChar32>(r)) & mask) != 0;
}

bool IsUnicodeSpace(char32_t r) {
  switch (r) {
    case '\t': case '\n': case '\v': case '\f': case '\r': case ' ': case 0x85: case 0xA0:
      return true;
    default:
      return r > 0xFF && u_isUWhiteSpace(static_cast<UChar32>(r));
  }
}

}  // namespace golang
