/*
 * Decodes quoted literals into their bytes. Unquote checks the quotes, copies raw strings
 * directly, and otherwise calls UnquoteChar repeatedly, each time continuing with the tail it
 * returned. A failure anywhere makes the whole result not ok.
 */
#include "internal/tmpl/unquote.h"

#include "internal/rt/utf8.h"
#include "internal/utils/text.h"

namespace tmpl::detail {

namespace {

// Returns 0 for no match, which is unambiguous because none of these escapes has the value 0.
// Quotes are left out, as their validity depends on the literal.
char32_t SimpleEscape(char c) {
  switch (c) {
    case 'a': return '\a';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    case '\\': return '\\';
    default: return 0;
  }
}

}  // namespace

UnquotedChar UnquoteChar(std::string_view s, char quote) {
  UnquotedChar out;
  if (s.empty()) return out;
  const unsigned char c = static_cast<unsigned char>(s[0]);
  if (c == static_cast<unsigned char>(quote) && (quote == '\'' || quote == '"')) return out;
  if (c >= 0x80) {
    const rt::DecodedRune r = rt::DecodeRune(s);
    return {r.value, true, s.substr(r.width), true};
  }
  if (c != '\\') return {c, false, s.substr(1), true};
  if (s.size() <= 1) return out;
  const char e = s[1];
  s.remove_prefix(2);
  if (char32_t simple = SimpleEscape(e)) return {simple, false, s, true};
  switch (e) {
    case 'x': case 'u': case 'U': {
      const std::size_t n = e == 'x' ? 2 : e == 'u' ? 4 : 8;
      if (s.size() < n) return out;
      char32_t v = 0;
      for (std::size_t j = 0; j < n; ++j) {
        const int x = utils::HexDigitValue(s[j]);
        if (x < 0) return out;
        // Each digit adds four bits: \x41 gives 4, then 4 * 16 + 1 = 65, the letter A.
        v = v << 4 | static_cast<char32_t>(x);
      }
      s.remove_prefix(n);
      if (e == 'x') return {v, false, s, true};
      if (v > rt::kMaxRune || (v >= 0xD800 && v <= 0xDFFF)) return out;
      return {v, true, s, true};
    }
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': {
      char32_t v = static_cast<char32_t>(e - '0');
      if (s.size() < 2) return out;
      for (int j = 0; j < 2; ++j) {
        if (s[j] < '0' || s[j] > '7') return out;
        v = v << 3 | static_cast<char32_t>(s[j] - '0');
      }
      s.remove_prefix(2);
      // Three octal digits reach 511, but the escape stands for one byte: \377 is 255, \400 fails.
      if (v > 255) return out;
      return {v, false, s, true};
    }
    case '\'': case '"':
      if (e != quote) return out;
      return {static_cast<char32_t>(e), false, s, true};
    default:
      return out;
  }
}

Unquoted Unquote(std::string_view in) {
  // A lone quote would otherwise count as both opening and closing.
  if (in.size() < 2) return {};
  const char quote = in.front();
  if (quote != in.back()) return {};
  std::string_view body = in.substr(1, in.size() - 2);
  Unquoted out;
  if (quote == '`') {
    if (body.find('`') != std::string_view::npos) return {};
    for (char c : body)
      if (c != '\r') out.text += c;
    out.ok = true;
    return out;
  }
  if (quote != '"' && quote != '\'') return {};
  while (!body.empty()) {
    if (body[0] == '\n') return {};
    UnquotedChar c = UnquoteChar(body, quote);
    if (!c.ok) return {};
    body = c.tail;
    if (c.value < 0x80 || !c.multibyte) out.text += static_cast<char>(c.value);
    else rt::AppendRune(out.text, c.value);
    if (quote == '\'') break;
  }
  // A character constant holds exactly one character, so both '' and 'ab' fail.
  if (quote == '\'' && (!body.empty() || out.text.empty())) return {};
  out.ok = true;
  return out;
}

}  // namespace tmpl::detail
