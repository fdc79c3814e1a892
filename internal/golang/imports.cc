#include "internal/golang/imports.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "internal/golang/scanner.h"
#include "internal/golang/unicode.h"
#include "internal/rt/tag.h"
#include "internal/rt/utf8.h"

namespace golang {

namespace {

// The text a path literal stands for, or nothing when it is no valid
// literal.
std::optional<std::string> PathText(std::string_view lit) {
  if (lit.size() >= 2 && lit.front() == '`' && lit.back() == '`') {
    std::string_view body = lit.substr(1, lit.size() - 2);
    if (body.find('`') != std::string_view::npos) return std::nullopt;
    return std::string(body);
  }
  return rt::Unquote(lit);
}

bool IsValidImportPath(std::string_view lit) {
  constexpr std::u32string_view kIllegal = U"!\"#$%&'()*,:;<=>?[\\]^{|}`\uFFFD";
  const std::optional<std::string> path = PathText(lit);
  if (!path || path->empty()) return false;
  for (std::string_view s = *path; !s.empty();) {
    const rt::DecodedRune r = rt::DecodeRune(s);
    if (!IsUnicodeGraphic(r.value) || IsUnicodeSpace(r.value) || kIllegal.find(r.value) != std::u32string_view::npos) {
      return false;
    }
    s.remove_prefix(r.width);
  }
  return true;
}

// Reads the head of one file. Errors are listed as go/parser lists them
// (lexical ones as the lexer meets them; of the parser's own, those on the
// line of the error listed last are dropped); reading ends at the first
// error of the parser's own, since whatever comes after lies further on.
class HeadParser {
 public:
  explicit HeadParser(std::string_view src) : scanner_(src, ScanMode::SkipComments) { Next(); }

  void Parse(ImportsFile& file) {
    if (!errors_.empty()) return;  // the first token is already wrong: likely no Go source at all
    if (!Expect(Token::Package)) return;
    if (tok_.tok != Token::Ident) {
      Expect(Token::Ident);
      return;
    }
    file.package_name = std::string(tok_.lit);
    Next();
    if (!ExpectSemi() || !errors_.empty()) return;
    while (tok_.tok == Token::Import) {
      Next();
      if (tok_.tok != Token::LParen) {
        if (!ImportSpecInto(file)) return;
        continue;
      }
      Next();
      while (tok_.tok != Token::RParen && tok_.tok != Token::Eof) {
        if (!ImportSpecInto(file)) return;
      }
      if (!Expect(Token::RParen) || !ExpectSemi()) return;
    }
  }

  // The earliest error, as go/parser sorts them.
  const ScanError* First() const {
    const auto earlier = [](const ScanError& a, const ScanError& b) {
      return std::tie(a.pos.line, a.pos.column, a.msg) < std::tie(b.pos.line, b.pos.column, b.msg);
    };
    const auto first = std::min_element(errors_.begin(), errors_.end(), earlier);
    return first == errors_.end() ? nullptr : &*first;
  }

 private:
  void Next() {
    tok_ = scanner_.Scan();
    const std::vector<ScanError>& found = scanner_.Errors();
    for (; lexical_seen_ < found.size(); ++lexical_seen_) errors_.push_back(found[lexical_seen_]);
  }

  // Records an error of the parser's own and ends reading.
  bool Fail(Position pos, std::string msg) {
    if (errors_.empty() || errors_.back().pos.line != pos.line) errors_.push_back(ScanError{pos, std::move(msg)});
    return false;
  }

  bool FailExpected(std::string_view what) {
    std::string msg = "expected " + std::string(what);
    if (tok_.tok == Token::Semicolon && tok_.lit == "\n") {
      msg += ", found newline";
    } else if (IsLiteral(tok_.tok)) {
      msg += ", found " + std::string(tok_.lit);
    } else {
      msg += ", found '" + std::string(TokenString(tok_.tok)) + "'";
    }
    return Fail(tok_.pos, std::move(msg));
  }

  bool Expect(Token t) {
    if (tok_.tok != t) return FailExpected("'" + std::string(TokenString(t)) + "'");
    Next();
    return true;
  }

  // A semicolon may be left out before a closing ')' or '}'.
  bool ExpectSemi() {
    if (tok_.tok == Token::RParen || tok_.tok == Token::RBrace) return true;
    if (tok_.tok != Token::Semicolon) return FailExpected("';'");
    Next();
    return true;
  }

  bool ImportSpecInto(ImportsFile& file) {
    ImportSpec spec;
    if (tok_.tok == Token::Ident) {
      spec.name = std::string(tok_.lit);
      Next();
    } else if (tok_.tok == Token::Period) {
      spec.name = ".";
      Next();
    }
    if (tok_.tok != Token::String) return Expect(Token::String);
    spec.pos = tok_.pos;
    spec.path = std::string(tok_.lit);
    if (!IsValidImportPath(spec.path)) return Fail(spec.pos, "invalid import path: " + spec.path);
    Next();
    file.imports.push_back(std::move(spec));
    return ExpectSemi();
  }

  Scanner scanner_;
  ScannedToken tok_;
  std::size_t lexical_seen_ = 0;
  std::vector<ScanError> errors_;
};

}  // namespace

std::string SyntaxError::Error() const {
  std::string text = filename_.empty() ? "" : filename_ + ":";
  return text + std::to_string(pos_.line) + ":" + std::to_string(pos_.column) + ": " + msg_;
}

rt::Result<ImportsFile> ParseImports(std::string_view filename, std::string_view src) {
  HeadParser parser(src);
  ImportsFile file;
  parser.Parse(file);
  if (const ScanError* first = parser.First()) {
    return {{}, std::make_shared<SyntaxError>(std::string(filename), first->pos, first->msg)};
  }
  return {std::move(file), nullptr};
}

}  // namespace golang
