// Loose key comparison and small tests on texts.

#include <unicode/uchar.h>

#include "internal/utils/text.h"

namespace utils {

namespace {

bool IsAsciiLetterOrDigit(unsigned char b) {
  return (b >= '0' && b <= '9') || IsLetterUpper(static_cast<char>(b)) || IsLetterLower(static_cast<char>(b));
}

// The mapping is one character to one, so a letter that folds to two letters in full folding does
// not match that pair.
char32_t Fold(char32_t r) { return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(r), U_FOLD_CASE_DEFAULT)); }

}  // namespace

bool EqualFold(std::string_view a, std::string_view b) {
  while (!a.empty() && !b.empty()) {
    const rt::DecodedRune ra = rt::DecodeRune(a);
    const rt::DecodedRune rb = rt::DecodeRune(b);
    // Identical characters skip the folding calls. Undecodable bytes all read as U+FFFD, so two
    // different ones compare equal.
    if (ra.value != rb.value && Fold(ra.value) != Fold(rb.value)) return false;
    // Each side advances by its own width, as case partners can differ in length: the Kelvin sign
    // takes three bytes, "k" one.
    a.remove_prefix(ra.width);
    b.remove_prefix(rb.width);
  }
  return a.empty() && b.empty();
}

std::string RemoveSymbols(std::string_view str) {
  std::string out;
  out.reserve(str.size());
  for (char c : str) {
    const auto b = static_cast<unsigned char>(c);
    // Bytes from 0x80 up stay so that multi-byte characters are not torn apart.
    if (b >= 0x80 || IsAsciiLetterOrDigit(b)) out.push_back(c);
  }
  return out;
}

bool EqualFoldWithoutChars(std::string_view a, std::string_view b) {
  return EqualFold(RemoveSymbols(a), RemoveSymbols(b));
}

std::pair<std::string, rt::Any> MapPossibleItemByKey(const rt::AnyMap& data, std::string_view key) {
  if (data.Empty()) return {"", nullptr};
  // The exact key goes first, or a loosely equal key earlier in map order would win.
  if (const rt::Any* v = data.Find(std::string(key))) return {std::string(key), *v};
  for (const auto& [k, v] : data) {
    if (EqualFoldWithoutChars(k, key)) return {k, v};
  }
  return {"", nullptr};
}

std::string UcFirst(std::string_view str) {
  std::string out(str);
  if (!out.empty() && IsLetterLower(out[0])) out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

bool IsNumeric(std::string_view str) {
  if (str.empty()) return false;
  int dots = 0;
  for (std::size_t i = 0; i < str.size(); ++i) {
    const char c = str[i];
    if (c == '-' && i == 0) continue;
    // A dot at either end fails this test and is then rejected as a non-digit below, so "5." is
    // not numeric.
    if (c == '.' && i != 0 && i != str.size() - 1) {
      ++dots;
      continue;
    }
    if (c < '0' || c > '9') return false;
  }
  return dots <= 1;
}

}  // namespace utils
