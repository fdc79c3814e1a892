// Decoding HTML character references.

#include <algorithm>

#include "internal/tmpl/html_entity.h"
#include "os/yview/builtin_entities.h"

namespace yview::detail {
namespace {

// The longest name in the table, its semicolon included.
constexpr std::size_t kLongestName = 32;

bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsDigit(char c, bool hex) {
  return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

const NamedReference* FindName(std::string_view name) {
  const auto table = NamedReferences();
  auto it = std::lower_bound(table.begin(), table.end(), name,
                             [](const NamedReference& r, std::string_view n) { return r.name < n; });
  return it != table.end() && it->name == name ? &*it : nullptr;
}

// Decodes the numeric reference "&#" at s[i] onto out, as the template
// engine decodes one; the end of what it used, or 0 when no digit follows.
std::size_t DecodeNumeric(std::string_view s, std::size_t i, std::string& out) {
  std::size_t j = i + 2;
  const bool hex = j < s.size() && (s[j] == 'x' || s[j] == 'X');
  if (hex) ++j;
  const std::size_t digits = j;
  while (j < s.size() && IsDigit(s[j], hex)) ++j;
  if (j == digits) return 0;
  if (j < s.size() && s[j] == ';') ++j;
  out += tmpl::html::UnescapeEntities(s.substr(i, j - i));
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
    const std::size_t end = numeric ? DecodeNumeric(s, i, out) : DecodeNamed(s, i + 1, out);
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
