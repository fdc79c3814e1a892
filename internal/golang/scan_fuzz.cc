// Any bytes must lex and parse without a crash or a hang: every token,
// error and import lies inside the input at the line and column its offset
// gives, tokens come in order with their source text, and the lexer ends
// after a bounded number of tokens.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "internal/golang/golang.h"

namespace {

// The line and column go/token gives the offset of src.
golang::Position PlaceOf(std::string_view src, int offset) {
  const std::size_t last = src.empty() ? 0 : src.size() - 1;
  const std::size_t up_to = std::min(static_cast<std::size_t>(offset), last);
  int line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < up_to; ++i) {
    if (src[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return golang::Position{offset, line, offset - static_cast<int>(line_start) + 1};
}

void CheckPlace(std::string_view src, golang::Position pos) {
  if (pos.offset < 0 || static_cast<std::size_t>(pos.offset) > src.size() || PlaceOf(src, pos.offset) != pos) {
    __builtin_trap();
  }
}

// Whether the token's text is the source's at its place; inserted
// semicolons and Illegal characters are exempt, and raw strings and comments
// lose their carriage returns.
bool TextFromSource(const golang::ScannedToken& t, std::string_view src) {
  if (t.tok == golang::Token::Illegal || (t.tok == golang::Token::Semicolon && t.lit == "\n")) return true;
  const std::string_view at = src.substr(t.pos.offset);
  if (at.starts_with(t.lit)) return true;
  return (t.tok == golang::Token::Comment || t.tok == golang::Token::String) && !t.lit.empty() && at[0] == t.lit[0] &&
         at.find('\r') != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view src(reinterpret_cast<const char*>(data), size);
  golang::Scanner scanner(src, golang::ScanMode::ScanComments);
  int previous = -1;
  for (std::size_t count = 0;; ++count) {
    if (count > 2 * size + 2) __builtin_trap();
    const golang::ScannedToken t = scanner.Scan();
    CheckPlace(src, t.pos);
    if (t.pos.offset < previous || !TextFromSource(t, src)) __builtin_trap();
    previous = t.pos.offset;
    if (t.tok == golang::Token::Eof) break;
  }
  for (const golang::ScanError& e : scanner.Errors()) CheckPlace(src, e.pos);

  auto [file, err] = golang::ParseImports("fuzz.go", src);
  if (err) {
    const auto* syntax = err.As<golang::SyntaxError>();
    if (syntax == nullptr || !file.imports.empty()) __builtin_trap();
    CheckPlace(src, syntax->Pos());
  } else {
    for (const golang::ImportSpec& spec : file.imports) {
      CheckPlace(src, spec.pos);
      if (spec.path.size() < 2 || (spec.path[0] != '"' && spec.path[0] != '`')) __builtin_trap();
    }
  }
  return 0;
}
