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

// The literal string that rest opens, written as the basic string of the
// same value when it holds a character the library cannot test: a quote
// that only seems to open a string (inside a token the library scans) then
// still hands it nothing but ASCII. A literal without its end is written
// without one, for the library to refuse. Empty when the literal holds no
// such character; consumed is the length of the literal.
std::string BasicFormOfLiteral(std::string_view rest, std::size_t& consumed) {
  const bool multi = rest.starts_with("\'\'\'");
  const std::size_t open = multi ? 3 : 1;
  std::size_t end = multi ? rest.find("\'\'\'", open) : rest.find_first_of("\'\n", open);
  const bool closed = end != std::string_view::npos && rest[end] == '\'';
  if (end == std::string_view::npos) end = rest.size();
  std::size_t close = closed ? end + open : end;
  if (multi && closed) {
    // Up to two quotes before the closing three belong to the text.
    while (close < rest.size() && rest[close] == '\'' && close - end < 5) ++close;
    end = close - 3;
  }
  const std::string_view text = rest.substr(open, end - open);
  std::string out = multi ? "\"\"\"" : "\"";
  bool unsafe = false;
  for (std::size_t i = 0; i < text.size();) {
    const rt::DecodedRune r = rt::DecodeRune(text.substr(i));
    if (r.width > 1 && Unsafe(r.value)) {
      out += rt::Sprintf("\\u%04X", static_cast<std::uint32_t>(r.value));
      unsafe = true;
    } else if (text[i] == '\\' || text[i] == '"') {
      out += '\\';
      out += text[i];
    } else {
      out.append(text.substr(i, r.width));
    }
    i += r.width;
  }
  if (!unsafe) return "";
  if (closed) out += multi ? "\"\"\"" : "\"";
  consumed = close;
  return out;
}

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
        } else if (c == '\'') {
          std::size_t consumed = 0;
          if (!lost) {
            if (std::string basic = BasicFormOfLiteral(rest, consumed); !basic.empty()) {
              line += static_cast<std::size_t>(std::count(rest.begin(), rest.begin() + consumed, '\n'));
              out += basic;
              i += consumed;
              continue;
            }
          }
          const bool multi = rest.starts_with("'''");
          state = multi ? State::kMultiLiteral : State::kLiteral;
          take = multi ? 3 : 1;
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
