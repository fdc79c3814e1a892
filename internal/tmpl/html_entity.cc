/*
 * Decodes HTML character references in one forward pass over a text. UnescapeEntities copies bytes
 * until it meets '&', where DecodeOne either appends the decoded character and returns how many
 * bytes the reference took, or returns 0 and leaves the output alone. On 0 the '&' is copied like
 * any other byte, so malformed and unlisted references come out as written.
 */
#include "internal/tmpl/html_entity.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "internal/rt/utf8.h"

namespace tmpl::html {
namespace {

using Entity = std::pair<std::string_view, std::string_view>;

// The named references of punctuation and blanks, in byte order.
constexpr std::array kEntities = std::to_array<Entity>({
    {"NewLine", "\n"}, {"Tab", "\t"},      {"amp", "&"},     {"apos", "'"},    {"ast", "*"},
    {"bsol", "\\"},    {"colon", ":"},     {"comma", ","},   {"dollar", "$"},  {"equals", "="},
    {"excl", "!"},     {"grave", "`"},     {"gt", ">"},      {"lcub", "{"},    {"lpar", "("},
    {"lsqb", "["},     {"lt", "<"},        {"nbsp", "\u00a0"}, {"num", "#"},   {"percnt", "%"},
    {"period", "."},   {"plus", "+"},      {"quest", "?"},   {"quot", "\""},   {"rcub", "}"},
    {"rpar", ")"},     {"rsqb", "]"},      {"semi", ";"},    {"sol", "/"},
});
// DecodeOne finds names by binary search, so an entry out of order could be missed; capitals sort
// before small letters.
static_assert(std::is_sorted(kEntities.begin(), kEntities.end(),
                             [](const Entity& a, const Entity& b) { return a.first < b.first; }));

// Code points 0x80 to 0x9F of a numeric reference stand for Windows-1252.
constexpr char32_t kWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes the reference at s[i] == '&' onto out; the bytes it used, or 0.
std::size_t DecodeOne(std::string_view s, std::size_t i, std::string& out) {
  std::size_t j = i + 1;
  if (j < s.size() && s[j] == '#') {
    ++j;
    int base = 10;
    if (j < s.size() && (s[j] == 'x' || s[j] == 'X')) base = 16, ++j;
    std::uint32_t v = 0;
    std::size_t digits = j;
    for (; j < s.size(); ++j) {
      int d = base == 16 ? HexValue(s[j]) : (s[j] >= '0' && s[j] <= '9' ? s[j] - '0' : -1);
      if (d < 0) break;
      // Stops growing past 0x10FFFF, so v is at most 0x10FFFF * 16 + 15 and cannot overflow, while
      // the remaining digits are still consumed.
      if (v <= 0x10FFFF) v = v * base + d;
    }
    // No digits, as in "&#;" or "&#x", is no reference.
    if (j == digits) return 0;
    if (j < s.size() && s[j] == ';') ++j;
    char32_t r = v;
    // "&#128;" gives v = 0x80, hence entry 0, U+20AC.
    if (v >= 0x80 && v <= 0x9F) r = kWindows1252[v - 0x80];
    else if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) r = 0xFFFD;
    rt::AppendRune(out, r);
    return j - i;
  }
  while (j < s.size() && IsAlnum(s[j])) ++j;
  // Unlike a numeric reference, a named one needs its ';': "&lt" stays as it is.
  if (j >= s.size() || s[j] != ';') return 0;
  std::string_view name = s.substr(i + 1, j - i - 1);
  auto it = std::lower_bound(kEntities.begin(), kEntities.end(), name,
                             [](const Entity& e, std::string_view n) { return e.first < n; });
  if (it == kEntities.end() || it->first != name) return 0;
  out += it->second;
  return j + 1 - i;
}

}  // namespace

std::string UnescapeEntities(std::string_view s) {
  std::string out;
  // Decoding never lengthens the text: even "&#0" turns three bytes into the three of U+FFFD.
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == '&') {
      if (std::size_t n = DecodeOne(s, i, out)) {
        i += n;
        continue;
      }
    }
    out += s[i++];
  }
  return out;
}

}  // namespace tmpl::html
