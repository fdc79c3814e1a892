/*
 * Splits a field tag into keys and quoted values and turns a quoted literal into its text.
 * LookupTag has NextTagPair cut pairs off the front of its own copy of the view until the key
 * matches, then passes the value to Unquote. Unquote leaves each backslash to TakeEscape, which
 * consumes the escape from the same view. Keys and quoted values point into the caller's text and
 * live no longer than it.
 */
#include "internal/rt/tag.h"

#include <cstdint>

#include "internal/rt/utf8.h"

namespace rt {

namespace {

// Bytes from 0x80 up count as key bytes; as signed chars they would fall below the blank and be
// refused.
bool IsKeyByte(unsigned char c) { return c > ' ' && c != ':' && c != '"' && c != 0x7F; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads n hex digits from the front of s.
std::optional<std::uint32_t> TakeHex(std::string_view& s, std::size_t n) {
  if (s.size() < n) return std::nullopt;
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const int d = HexDigit(s[i]);
    if (d < 0) return std::nullopt;
    // Callers ask for at most 8 digits, which just fill 32 bits. "e9" gives 14 * 16 + 9 = 233.
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  s.remove_prefix(n);
  return v;
}

bool IsValidRune(std::uint32_t r) { return r <= kMaxRune && !(r >= 0xD800 && r <= 0xDFFF); }

// Resolves the escape after a backslash at the front of s.
bool TakeEscape(std::string_view& s, std::string& out) {
  if (s.empty()) return false;
  const char e = s[0];
  s.remove_prefix(1);
  switch (e) {
    case 'a': out += '\a'; return true;
    case 'b': out += '\b'; return true;
    case 'f': out += '\f'; return true;
    case 'n': out += '\n'; return true;
    case 'r': out += '\r'; return true;
    case 't': out += '\t'; return true;
    case 'v': out += '\v'; return true;
    case '\\': out += '\\'; return true;
    case '"': out += '"'; return true;
    case 'x': {
      auto v = TakeHex(s, 2);
      if (!v) return false;
      out += static_cast<char>(*v);
      return true;
    }
    case 'u':
    case 'U': {
      auto r = TakeHex(s, e == 'u' ? 4 : 8);
      if (!r || !IsValidRune(*r)) return false;
      AppendRune(out, *r);
      return true;
    }
    default: break;
  }
  // Octal needs exactly three digits, the first already in e: \101 gives (1 * 8 + 0) * 8 + 1 = 65,
  // while \400 gives 256 and is refused below.
  if (e < '0' || e > '7' || s.size() < 2) return false;
  std::uint32_t v = static_cast<std::uint32_t>(e - '0');
  for (int i = 0; i < 2; ++i) {
    if (s[0] < '0' || s[0] > '7') return false;
    v = v * 8 + static_cast<std::uint32_t>(s[0] - '0');
    s.remove_prefix(1);
  }
  if (v > 255) return false;
  out += static_cast<char>(v);
  return true;
}

}  // namespace

// On false, tag may already have lost its blanks or key, and pair.key may be set, so neither is of
// use to the caller.
bool NextTagPair(std::string_view& tag, TagPair& pair) {
  std::size_t i = 0;
  while (i < tag.size() && tag[i] == ' ') ++i;
  tag.remove_prefix(i);
  if (tag.empty()) return false;

  i = 0;
  while (i < tag.size() && IsKeyByte(static_cast<unsigned char>(tag[i]))) ++i;
  if (i == 0 || i + 1 >= tag.size() || tag[i] != ':' || tag[i + 1] != '"') return false;
  pair.key = tag.substr(0, i);
  tag.remove_prefix(i + 1);

  i = 1;
  while (i < tag.size() && tag[i] != '"') {
    // Skips the escaped byte, so \" does not end the value. After a final backslash i passes the
    // end, which the >= test below catches.
    if (tag[i] == '\\') ++i;
    ++i;
  }
  if (i >= tag.size()) return false;
  pair.quoted = tag.substr(0, i + 1);
  // No blank is required after the closing quote: a:"1"b:"2" reads as two pairs.
  tag.remove_prefix(i + 1);
  return true;
}

std::optional<std::string> Unquote(std::string_view quoted) {
  // The size test comes first: front and back need a byte, and a lone quote would pass as both
  // ends.
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
  std::string_view s = quoted.substr(1, quoted.size() - 2);
  std::string out;
  out.reserve(s.size());
  while (!s.empty()) {
    const unsigned char c = static_cast<unsigned char>(s[0]);
    if (c == '\n' || c == '"') return std::nullopt;
    if (c == '\\') {
      s.remove_prefix(1);
      if (!TakeEscape(s, out)) return std::nullopt;
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
      s.remove_prefix(1);
      continue;
    }
    const auto r = DecodeRune(s);  // an undecodable byte reads as U+FFFD
    AppendRune(out, r.value);
    s.remove_prefix(r.width);
  }
  return out;
}

std::optional<std::string> LookupTag(std::string_view tag, std::string_view key) {
  TagPair pair;
  while (NextTagPair(tag, pair)) {
    // The first match decides: if its value is malformed the result is nothing, even when a later
    // pair repeats the key.
    if (pair.key == key) return Unquote(pair.quoted);
  }
  return std::nullopt;
}

}  // namespace rt
