#include "cmd/yx/internal/utility/utils/gomod_parse.h"

#include <optional>

#include "errors/yerror/yerror.h"
#include "internal/rt/tag.h"

namespace utils {
namespace {

struct Token {
  std::string text;
  bool punct = false;  // one of ( ) [ ] { } ,
};

// The tokens and the trailing comment of one line.
struct Line {
  std::vector<Token> tokens;
  std::string comment;  // after "//"
};

bool IsPunct(char c) {
  return c == '(' || c == ')' || c == '[' || c == ']' || c == '{' || c == '}' || c == ',';
}

// A byte that may stand in a word: printable, not blank, no punctuation;
// bytes of multi-byte characters count as printable.
bool IsWordByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || (u > ' ' && u < 0x7f && !IsPunct(c));
}

// Splits one line into tokens; the error text says what is wrong.
rt::Result<Line> Lex(std::string_view s) {
  Line line;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (s.substr(i).starts_with("//")) {
      line.comment = s.substr(i + 2);
      break;
    } else if (s.substr(i).starts_with("/*")) {
      return {{}, yerror::New("mod files must use // comments, not /* */ comments")};
    } else if (IsPunct(c)) {
      line.tokens.push_back({std::string(1, c), true});
      ++i;
    } else if (c == '"' || c == '`') {
      std::size_t j = i + 1;
      while (j < s.size() && s[j] != c) j += (s[j] == '\\' && c == '"') ? 2 : 1;
      if (j >= s.size()) return {{}, yerror::New("unexpected newline in string")};
      line.tokens.push_back({std::string(s.substr(i, j + 1 - i))});
      i = j + 1;
    } else if (IsWordByte(c)) {
      std::size_t j = i;
      while (j < s.size() && IsWordByte(s[j]) && !s.substr(j).starts_with("//")) {
        if (s.substr(j).starts_with("/*")) return {{}, yerror::New("mod files must use // comments, not /* */ comments")};
        ++j;
      }
      line.tokens.push_back({std::string(s.substr(i, j - i))});
      i = j;
    } else {
      return {{}, yerror::Newf("unexpected input character %q", std::string(1, c))};
    }
  }
  return {std::move(line), nullptr};
}

// A path or version as written: a double-quoted one unquoted; other quotes
// are refused, as the Go tool chain does.
std::optional<std::string> Unquoted(const std::string& token) {
  if (token.starts_with('"')) return rt::Unquote(token);
  if (token.find_first_of("\"'`") != std::string::npos) return std::nullopt;
  return token;
}

// Whether a trailing comment marks its requirement indirect: its first word
// is "indirect", or begins with "indirect;".
bool IsIndirect(std::string_view comment) {
  const std::size_t start = comment.find_first_not_of(" \t\r");
  if (start == std::string_view::npos) return false;
  const std::string_view word = comment.substr(start, comment.find_first_of(" \t\r", start) - start);
  return word == "indirect" || word.starts_with("indirect;");
}

bool Is(const Token& token, std::string_view punct) { return token.punct && token.text == punct; }

// Where a line outside blocks opens a block: the index of a "(" that ends
// the line, or of a "()" that does (an empty block); none when every
// parenthesis stands in the middle of the line.
std::optional<std::size_t> BlockStart(const std::vector<Token>& tokens) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (!Is(tokens[i], "(")) continue;
    if (i + 1 == tokens.size() || (i + 2 == tokens.size() && Is(tokens[i + 1], ")"))) return i;
  }
  return std::nullopt;
}

// Reads the lines in order and keeps what module and require directives say.
class Parser {
 public:
  rt::error Read(const Line& line, std::size_t number) {
    const std::vector<Token>& tokens = line.tokens;
    if (tokens.empty()) return nullptr;
    if (block_ && Is(tokens[0], ")")) {
      block_.reset();
      return tokens.size() > 1 ? yerror::New("syntax error (expected newline after closing paren)") : nullptr;
    }
    if (block_) return Directive(*block_, tokens, line.comment);
    const std::optional<std::size_t> paren = BlockStart(tokens);
    if (!paren) return Directive(tokens[0].text, {tokens.begin() + 1, tokens.end()}, line.comment);
    if (*paren + 1 == tokens.size()) {
      // Only a block of one verb is read; others are passed over.
      block_ = *paren == 1 ? tokens[0].text : "";
      block_line_ = number;
    }
    return nullptr;
  }

  rt::Result<GoMod> End() {
    if (block_) return {{}, yerror::Newf("line %d: syntax error (unterminated block)", block_line_)};
    return {std::move(mod_), nullptr};
  }

 private:
  rt::error Directive(std::string_view verb, const std::vector<Token>& args, const std::string& comment) {
    if (verb == "module") return Module(args);
    if (verb == "require") return Require(args, comment);
    return nullptr;
  }

  rt::error Module(const std::vector<Token>& args) {
    if (module_seen_) return yerror::New("repeated module statement");
    if (args.size() != 1) return yerror::New("usage: module module/path");
    std::optional<std::string> path = Unquoted(args[0].text);
    if (!path) return yerror::Newf("invalid quoted string %s", args[0].text);
    module_seen_ = true;
    mod_.Module = std::move(*path);
    return nullptr;
  }

  rt::error Require(const std::vector<Token>& args, const std::string& comment) {
    if (args.size() != 2) return yerror::New("usage: require module/path v1.2.3");
    std::optional<std::string> path = Unquoted(args[0].text), version = Unquoted(args[1].text);
    if (!path) return yerror::Newf("invalid quoted string %s", args[0].text);
    if (!version || version->empty()) return yerror::Newf("invalid module version %s", args[1].text);
    mod_.Require.push_back({std::move(*path), std::move(*version), IsIndirect(comment)});
    return nullptr;
  }

  GoMod mod_;
  bool module_seen_ = false;
  std::optional<std::string> block_;  // the verb of the open block; "" for one passed over
  std::size_t block_line_ = 0;
};

}  // namespace

rt::Result<GoMod> ParseGoMod(std::string_view text) {
  Parser parser;
  std::size_t number = 1;
  for (std::size_t start = 0; start <= text.size(); ++number) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    auto [line, err] = Lex(text.substr(start, end - start));
    if (!err) err = parser.Read(line, number);
    if (err) return {{}, yerror::Newf("line %d: %v", number, err)};
    start = end + 1;
  }
  return parser.End();
}

}  // namespace utils
