// Decoding HTML character references.

#include <algorithm>
#include <cstdint>

#include "internal/rt/utf8.h"
#include "os/yview/builtin_entities.h"

namespace yview::detail {
namespace {

// The longest name in the table, its semicolon included.
constexpr std::size_t kLongestName = 32;

// Code points 0x80 to 0x9F of a numeric reference stand for Windows-1252.
constexpr char32_t kWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int DigitValue(char c, int base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

const NamedReference* FindName(std::string_view name) {
  const auto table = NamedReferences();
  auto it = std::lower_bound(table.begin(), table.end(), name,
                             [](const NamedReference& r, std::string_view n) { return r.name < n; });
  return it != table.end() && it->name == name ? &*it : nullptr;
}

// Decodes the numeric reference after "&#" at s[j] onto out; the end of
// what it used, or 0 when no digit follows.
std::size_t DecodeNumeric(std::string_view s, std::size_t j, std::string& out) {
  int base = 10;
  if (j < s.size() && (s[j] == 'x' || s[j] == 'X')) base = 16, ++j;
  const std::size_t digits = j;
  std::uint32_t v = 0;
  for (int d; j < s.size() && (d = DigitValue(s[j], base)) >= 0; ++j) {
    if (v <= 0x10FFFF) v = v * base + d;
  }
  if (j == digits) return 0;
  if (j < s.size() && s[j] == ';') ++j;
  char32_t r = v;
  if (v >= 0x80 && v <= 0x9F) r = kWindows1252[v - 0x80];
  else if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) r = 0xFFFD;
  rt::AppendRune(out, r);
  return j;
}

// Decodes the named reference after "&" at s[j] onto out: the name with
// its semicolon, else the longest legacy name that starts the letters; the
// end of what it used, or 0.
std::size_t DecodeNamed(std::string_view s, std::size_t j, std::string& out) {
  std::size_t end = j;
  while (end < s.size() && end - j < kLongestName && IsAlnum(s[end])) ++end;
  if (end < s.size() && s[end] == ';') {
    if (const NamedReference* r = FindName(s.substr(j, end + 1 - j))) {
      out += r->text;
      return end + 1;
    }
  }
  for (std::size_t len = end - j; len > 0; --len) {
    if (const NamedReference* r = FindName(s.substr(j, len))) {
      out += r->text;
      return j + len;
    }
  }
  return 0;
}

}  // namespace

std::string DecodeHtmlEntities(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] != '&') {
      out += s[i++];
      continue;
    }
    const bool numeric = i + 1 < s.size() && s[i + 1] == '#';
    const std::size_t end = numeric ? DecodeNumeric(s, i + 2, out) : DecodeNamed(s, i + 1, out);
    if (end == 0) {
      out += '&';
      ++i;
    } else {
      i = end;
    }
  }
  return out;
}

}  // namespace yview::detail
