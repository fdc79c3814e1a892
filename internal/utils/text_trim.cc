// The default trim set and the trimming and splitting built on it.

#include <algorithm>

#include "internal/utils/text.h"

namespace utils {

namespace {

// The explicit length carries the view past the NUL; without it the set would end there and lose
// its last two bytes.
constexpr std::string_view kDefaultTrimChars{"\t\v\n\r\f \0\x85\xA0", 9};

// The characters of a trim set, decoded as the text is: a lone byte that is
// not UTF-8 stands for U+FFFD.
class TrimSet {
 public:
  explicit TrimSet(std::string_view extra) {
    // The defaults go in for each set, so extra can widen the trimming but never narrow it.
    // Decoding turns both 0x85 and 0xA0 into U+FFFD; the duplicate does not affect lookups.
    Add(kDefaultTrimChars);
    Add(extra);
  }
  bool Contains(char32_t r) const { return std::find(runes_.begin(), runes_.end(), r) != runes_.end(); }

 private:
  void Add(std::string_view chars) {
    while (!chars.empty()) {
      const rt::DecodedRune r = rt::DecodeRune(chars);
      runes_.push_back(r.value);
      chars.remove_prefix(r.width);
    }
  }
  std::u32string runes_;
};

// Returns a part of s without copying, so the result is valid only as long as the text behind s.
std::string_view TrimLeftView(std::string_view s, const TrimSet& set) {
  while (!s.empty()) {
    const rt::DecodedRune r = rt::DecodeRune(s);
    if (!set.Contains(r.value)) break;
    s.remove_prefix(r.width);
  }
  return s;
}

std::string_view TrimRightView(std::string_view s, const TrimSet& set) {
  while (!s.empty()) {
    // Decoding whole characters from the end matters: the last byte of U+00A0 is 0xA0, and a
    // bytewise test would cut that character in half.
    const rt::DecodedRune r = rt::DecodeLastRune(s);
    if (!set.Contains(r.value)) break;
    s.remove_suffix(r.width);
  }
  return s;
}

}  // namespace

std::string_view DefaultTrimChars() { return kDefaultTrimChars; }

std::string Trim(std::string_view str, std::string_view extra) {
  const TrimSet set(extra);
  return std::string(TrimRightView(TrimLeftView(str, set), set));
}

std::string TrimLeft(std::string_view str, std::string_view extra) {
  return std::string(TrimLeftView(str, TrimSet(extra)));
}

std::string TrimRight(std::string_view str, std::string_view extra) {
  return std::string(TrimRightView(str, TrimSet(extra)));
}

std::string TrimAll(std::string_view str, std::string_view extra) {
  const TrimSet set(extra);
  std::string out;
  out.reserve(str.size());
  while (!str.empty()) {
    const rt::DecodedRune r = rt::DecodeRune(str);
    // U+FFFD is in each set, so undecodable bytes are dropped here and what is re-encoded equals
    // its input bytes.
    if (!set.Contains(r.value)) rt::AppendRune(out, r.value);
    str.remove_prefix(r.width);
  }
  return out;
}

std::vector<std::string> SplitAndTrim(std::string_view str, std::string_view delimiter,
                                      std::string_view extra) {
  const TrimSet set(extra);
  std::vector<std::string> parts;
  for (const std::string& piece : Split(str, delimiter)) {
    // The view points into piece, so it is copied into parts before the pieces are destroyed.
    const std::string_view part = TrimRightView(TrimLeftView(piece, set), set);
    // Tested after trimming, so " a , ,b " cut at commas gives "a" and "b" only.
    if (!part.empty()) parts.emplace_back(part);
  }
  return parts;
}

namespace {

// Takes decoded characters, so 0x85 and 0xA0 mean U+0085 and U+00A0 here, not stray bytes, which
// arrive as U+FFFD and are not white space.
bool IsWhiteSpace(char32_t r) {
  switch (r) {
    case '\t': case '\n': case '\v': case '\f': case '\r': case ' ':
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return r >= 0x2000 && r <= 0x200A;
  }
}

}  // namespace

// The result is a view into str and must not outlive its text.
std::string_view TrimSpace(std::string_view str) {
  while (!str.empty()) {
    const rt::DecodedRune r = rt::DecodeRune(str);
    if (!IsWhiteSpace(r.value)) break;
    str.remove_prefix(r.width);
  }
  while (!str.empty()) {
    const rt::DecodedRune r = rt::DecodeLastRune(str);
    if (!IsWhiteSpace(r.value)) break;
    str.remove_suffix(r.width);
  }
  return str;
}

}  // namespace utils
