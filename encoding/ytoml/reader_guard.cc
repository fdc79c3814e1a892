#include "encoding/ytoml/reader_guard.h"

#include <algorithm>
#include <cstdint>

#include "errors/yerror/yerror.h"
#include "internal/rt/format.h"
#include "internal/rt/utf8.h"

namespace ytoml::detail {
namespace {

// Exactly the characters the library's white-space test is undefined for.
bool Unsafe(char32_t c) {
  if (c < 0xA0 || c > 0xFEFF || c == 0xA0 || c == 0x3000 || c == 0xFEFF) return false;
  const std::uint64_t block = (c - 0xA0) / 0x3FA;
  if ((std::uint64_t{1} << block) & 0x7FFFFFFFFFFFF75Eull) return false;
  return block != 5 && block != 7;
}

enum class State { kPlain, kComment, kBasic, kMultiBasic, kLiteral, kMultiLiteral };

}  // namespace

rt::Result<std::string> GuardedText(std::string_view text) {
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return {std::string(text), nullptr};
  }
  std::string out;
  out.reserve(text.size());
  State state = State::kPlain;
  std::size_t line = 1;
  // The library takes a quote for a string only where a key or value
  // begins; anywhere else it scans the quote as part of a token, so the
  // text after it counts as outside strings.
  char last = '\n';  // the last character outside strings that is no blank
  bool lost = false;
  for (std::size_t i = 0; i < text.size();) {
    const std::string_view rest = text.substr(i);
    const char c = text[i];
    if (static_cast<unsigned char>(c) >= 0x80) {
      const rt::DecodedRune r = rt::DecodeRune(rest);
      const bool quoted = state == State::kLiteral || state == State::kMultiLiteral;
      if (Unsafe(r.value) && r.width > 1 && state != State::kComment && (lost || !quoted)) {
        if (!lost && (state == State::kBasic || state == State::kMultiBasic)) {
          out += rt::Sprintf("\\u%04X", static_cast<std::uint32_t>(r.value));
        } else {
          return {"", yerror::Newf("U+%04X at line %d stands outside a string or comment",
                                   static_cast<std::uint32_t>(r.value), line)};
        }
      } else {
        out.append(rest.substr(0, r.width));
      }
      i += r.width;
      continue;
    }
    std::size_t take = 1;
    switch (state) {
      case State::kPlain:
        if ((c == '"' || c == '\'') && std::string_view("\n=[{,").find(last) == std::string_view::npos) lost = true;
        if (c != ' ' && c != '\t' && c != '\r') last = c;
        if (c == '#') {
          state = State::kComment;
        } else if (rest.starts_with("\"\"\"")) {
          state = State::kMultiBasic;
          take = 3;
        } else if (c == '"') {
          state = State::kBasic;
        } else if (rest.starts_with("'''")) {
          state = State::kMultiLiteral;
          take = 3;
        } else if (c == '\'') {
          state = State::kLiteral;
        }
        break;
      case State::kComment:
        if (c == '\n') state = State::kPlain;
        break;
      case State::kBasic:
      case State::kMultiBasic:
        if (c == '\\' && i + 1 < text.size()) {
          if (static_cast<unsigned char>(text[i + 1]) >= 0x80) {
            return {"", yerror::Newf("invalid escape of a non-ASCII character at line %d", line)};
          }
          take = 2;
        } else if (state == State::kBasic ? c == '"' || c == '\n' : rest.starts_with("\"\"\"")) {
          take = state == State::kBasic ? 1 : 3;
          state = State::kPlain;
        }
        break;
      case State::kLiteral:
        if (c == '\'' || c == '\n') state = State::kPlain;
        break;
      case State::kMultiLiteral:
        if (rest.starts_with("'''")) {
          state = State::kPlain;
          take = 3;
        }
        break;
    }
    for (std::size_t k = 0; k < take; ++k) line += text[i + k] == '\n';
    out.append(rest.substr(0, take));
    i += take;
  }
  return {out, nullptr};
}

}  // namespace ytoml::detail
