#include "encoding/yproperties/properties_text.h"

#include <unordered_map>

#include "errors/yerror/yerror.h"
#include "internal/rt/utf8.h"
#include "internal/utils/text.h"

namespace yproperties::detail {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f'; }

// The logical lines of the text: natural lines end at "\n", "\r" or
// "\r\n"; leading blanks go; a line ending in an odd number of backslashes
// goes on at the next line, whose leading blanks go too. Comment lines
// ("#" or "!" first) never go on.
std::vector<std::string> LogicalLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  bool continuing = false;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = text.find_first_of("\r\n", i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view natural = text.substr(i, end - i);
    i = end + 1;
    if (end < text.size() && text[end] == '\r' && i < text.size() && text[i] == '\n') ++i;
    while (!natural.empty() && IsBlank(natural.front())) natural.remove_prefix(1);
    if (!continuing && (natural.empty() || natural.front() == '#' || natural.front() == '!')) continue;
    std::size_t slashes = 0;
    while (slashes < natural.size() && natural[natural.size() - 1 - slashes] == '\\') ++slashes;
    const bool goes_on = slashes % 2 == 1;
    if (goes_on) natural.remove_suffix(1);
    line.append(natural);
    continuing = goes_on;
    if (!goes_on) {
      lines.push_back(std::move(line));
      line.clear();
    }
  }
  if (continuing && !line.empty()) lines.push_back(std::move(line));
  return lines;
}

// Reads the four hex digits after "\u" at s[i]; -1 when malformed.
long ReadUnit(std::string_view s, std::size_t i) {
  if (i + 4 > s.size()) return -1;
  long unit = 0;
  for (std::size_t k = i; k < i + 4; ++k) {
    const int d = utils::HexDigitValue(s[k]);
    if (d < 0) return -1;
    unit = unit * 16 + d;
  }
  return unit;
}

// The escapes of s resolved: \t \n \r \f, \uXXXX (surrogate pairs joined, a
// lone surrogate U+FFFD), and a backslash before any other character
// standing for that character.
rt::Result<std::string> Unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      if (s[i] != '\\') out += s[i];
      continue;
    }
    const char c = s[++i];
    switch (c) {
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 'f': out += '\f'; break;
      case 'u': {
        long unit = ReadUnit(s, i + 1);
        if (unit < 0) return {"", yerror::Newf("malformed \\uxxxx escape in %q", s)};
        i += 4;
        char32_t r = static_cast<char32_t>(unit);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 2 < s.size() && s[i + 1] == '\\' && s[i + 2] == 'u') {
          const long low = ReadUnit(s, i + 3);
          if (low >= 0xDC00 && low < 0xE000) {
            r = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
            i += 6;
          }
        }
        if (r >= 0xD800 && r < 0xE000) r = rt::kRuneError;
        rt::AppendRune(out, r);
        break;
      }
      default: out += c;
    }
  }
  return {out, nullptr};
}

// The key ends at the first unescaped "=", ":" or blank; blanks, then one
// "=" or ":", then blanks separate it from the value.
std::pair<std::string_view, std::string_view> SplitLine(std::string_view line) {
  std::size_t k = 0;
  while (k < line.size()) {
    const char c = line[k];
    if (c == '\\') {
      k += 2;
      continue;
    }
    if (c == '=' || c == ':' || IsBlank(c)) break;
    ++k;
  }
  k = std::min(k, line.size());
  std::size_t v = k;
  while (v < line.size() && IsBlank(line[v])) ++v;
  if (v < line.size() && (line[v] == '=' || line[v] == ':')) ++v;
  while (v < line.size() && IsBlank(line[v])) ++v;
  return {line.substr(0, k), line.substr(v)};
}

std::string Escape(std::string_view s, std::string_view specials, bool escape_every_blank) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    switch (c) {
      case '\t': out += "\\t"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\f': out += "\\f"; continue;
      case '\\': out += "\\\\"; continue;
      case ' ':
        if (escape_every_blank || i == 0) out += '\\';
        out += c;
        continue;
      default:
        if (specials.find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
  }
  return out;
}

}  // namespace

rt::Result<std::vector<std::pair<std::string, std::string>>> Parse(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::unordered_map<std::string, std::size_t> index;
  for (const std::string& line : LogicalLines(text)) {
    const auto [raw_key, raw_value] = SplitLine(line);
    auto [key, err] = Unescape(raw_key);
    if (err) return {{}, err};
    auto [value, err2] = Unescape(raw_value);
    if (err2) return {{}, err2};
    auto [it, added] = index.try_emplace(key, pairs.size());
    if (added) {
      pairs.emplace_back(std::move(key), std::move(value));
    } else {
      pairs[it->second].second = std::move(value);
    }
  }
  return {std::move(pairs), nullptr};
}

std::string EscapeKey(std::string_view key) { return Escape(key, "=:#!", true); }

std::string EscapeValue(std::string_view value) { return Escape(value, "", false); }

}  // namespace yproperties::detail
