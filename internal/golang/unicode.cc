/*
 * Answers Go's character class questions from ICU's general categories, cut down to what Unicode
 * 13 had assigned. The space test stands apart: it uses a fixed list up to 0xFF and ICU's
 * White_Space property above, without the age check.
 */
#include "internal/golang/unicode.h"

#include <cstdint>

#include <unicode/uchar.h>

namespace golang {

namespace {

// Go 1.19's tables are Unicode 13.0: characters assigned later are
// unassigned there.
bool AssignedByUnicode13(char32_t r) {
  // An unassigned character has age 0 and passes here; it is the category mask in InCategories
  // that keeps it out.
  UVersionInfo age;
  u_charAge(static_cast<UChar32>(r), age);
  return age[0] <= 13;
}

bool InCategories(char32_t r, std::uint32_t mask) {
  return (U_GET_GC_MASK(static_cast<UChar32>(r)) & mask) != 0 && AssignedByUnicode13(r);
}

}  // namespace

bool IsUnicodeLetter(char32_t r) { return InCategories(r, U_GC_L_MASK); }

bool IsUnicodeDigit(char32_t r) { return InCategories(r, U_GC_ND_MASK); }

bool IsUnicodeGraphic(char32_t r) {
  return InCategories(r, U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK | U_GC_ZS_MASK);
}

bool IsUnicodePrint(char32_t r) {
  return r == ' ' || InCategories(r, U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK);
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
