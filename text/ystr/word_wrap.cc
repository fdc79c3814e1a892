// Breaking text into lines of a width.

#include <string>

#include "internal/rt/utf8.h"
#include "text/ystr/ystr.h"

namespace ystr {
namespace {

// Unicode's White_Space characters.
bool IsSpace(char32_t c) {
  switch (c) {
    case '\t': case '\n': case '\v': case '\f': case '\r': case ' ': case 0x85: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Marks after which a line may end without a blank.
bool IsBreakingPunctuation(char32_t c) {
  switch (c) {
    case ',': case '.': case ':': case ';': case '~':
    case 0x2026:  // horizontal ellipsis
    case 0x3001: case 0x3002:  // ideographic comma and full stop
    case 0xFF01: case 0xFF0C: case 0xFF1A: case 0xFF1B: case 0xFF1F:  // full-width ! , : ; ?
      return true;
    default:
      return false;
  }
}

}  // namespace

// The blanks and the word not yet written are held back: blanks that would
// end a line are dropped there, and a word that would pass the width moves
// to a new line unless it alone fills the width.
std::string WordWrap(std::string_view str, int width, std::string_view br) {
  if (br.empty()) br = "\n";
  const auto fits = [&](std::size_t n) { return static_cast<long>(n) <= width; };
  std::string out, space, word;
  std::size_t current = 0;
  const auto flush = [&] {
    current += space.size() + word.size();
    out += space;
    out += word;
    space.clear();
    word.clear();
  };
  while (!str.empty()) {
    const rt::DecodedRune c = rt::DecodeRune(str);
    str.remove_prefix(c.width);
    if (c.value == '\n') {
      if (word.empty()) {
        if (fits(current + space.size())) out += space;
      } else {
        out += space;
        out += word;
        word.clear();
      }
      space.clear();
      out += '\n';
      current = 0;
    } else if (IsSpace(c.value)) {
      if (space.empty() || !word.empty()) flush();
      rt::AppendRune(space, c.value);
    } else if (IsBreakingPunctuation(c.value)) {
      rt::AppendRune(word, c.value);
      flush();
    } else {
      rt::AppendRune(word, c.value);
      if (!fits(current + space.size() + word.size()) && static_cast<long>(word.size()) < width) {
        out += br;
        current = 0;
        space.clear();
      }
    }
  }
  if (word.empty()) {
    if (fits(current + space.size())) out += space;
  } else {
    out += space;
    out += word;
  }
  return out;
}

}  // namespace ystr
