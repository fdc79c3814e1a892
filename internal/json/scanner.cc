#include "internal/json/scanner.h"

#include "internal/json/scanner_core.h"

namespace json::detail {

namespace {

// Lists the values as tokens: each container's token counts its elements
// (or members) and learns where it ends.
class TokenSink {
 public:
  explicit TokenSink(std::vector<Token>& tokens) : tokens_(tokens) {}

  void Open(TokenKind kind, std::size_t begin) {
    CountElement();
    open_.push_back(tokens_.size());
    tokens_.push_back(Token{kind, false, 0, 0, begin, 0});
  }
  void Close(std::size_t end) {
    Token& t = tokens_[open_.back()];
    t.end = end;
    t.next = tokens_.size();
    open_.pop_back();
  }
  void Key(std::size_t begin, std::size_t end, bool escaped) {
    ++tokens_[open_.back()].count;
    Add(TokenKind::String, begin, end, escaped);
  }
  void Scalar(TokenKind kind, std::size_t begin, std::size_t end, bool escaped) {
    CountElement();
    Add(kind, begin, end, escaped);
  }

 private:
  // Counts one more element of the array the value is in.
  void CountElement() {
    if (!open_.empty() && tokens_[open_.back()].kind == TokenKind::Array) ++tokens_[open_.back()].count;
  }
  void Add(TokenKind kind, std::size_t begin, std::size_t end, bool escaped) {
    tokens_.push_back(Token{kind, escaped, 0, tokens_.size() + 1, begin, end});
  }

  std::vector<Token>& tokens_;
  std::vector<std::size_t> open_;  // the tokens of the open containers
};

// Checks only.
struct NoSink {
  void Open(TokenKind, std::size_t) {}
  void Close(std::size_t) {}
  void Key(std::size_t, std::size_t, bool) {}
  void Scalar(TokenKind, std::size_t, std::size_t, bool) {}
};

}  // namespace

ScanResult Scan(std::string_view data, ScanMode mode, bool at_eof, std::vector<Token>* tokens) {
  if (!tokens) {
    NoSink none;
    return ScanInto(data, mode, at_eof, none);
  }
  TokenSink sink(*tokens);
  return ScanInto(data, mode, at_eof, sink);
}

}  // namespace json::detail
