// The scanner's loop, a template over the sink that receives what it finds:
// the files that scan into a sink of their own include it.
//
// A sink has these members, called in the order of the text (offsets into
// the scanned data; a string's range includes its quotes, escaped says that
// it holds an escape or a byte above 0x7F):
//   void Open(TokenKind kind, std::size_t begin);   // '[' or '{' at begin
//   void Close(std::size_t end);                     // just after ']' or '}'
//   void Key(std::size_t begin, std::size_t end, bool escaped);
//   void Scalar(TokenKind kind, std::size_t begin, std::size_t end, bool escaped);
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/json/errors.h"
#include "internal/json/plain_bytes.h"
#include "internal/json/quote.h"
#include "internal/json/scanner.h"

namespace json::detail {

inline bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Each step returns false once result_ holds the outcome.
template <class Sink>
class Scanner {
 public:
  Scanner(std::string_view d, ScanMode mode, bool at_eof, Sink& sink) : d_(d), mode_(mode), at_eof_(at_eof), sink_(sink) {}

  ScanResult Run() {
    for (;;) {
      if (!ValueStart()) return result_;
      if (!AfterValue()) return result_;
      if (open_.empty()) return result_;
    }
  }

 private:
  bool AtEnd() const { return i_ >= d_.size(); }
  void SkipSpace() {
    while (i_ < d_.size() && IsSpace(d_[i_])) ++i_;
  }

  bool Fail(unsigned char c, std::string_view context, std::size_t offset) {
    result_.err = std::make_shared<SyntaxError>("invalid character " + QuoteChar(c) + " " + std::string(context),
                                                static_cast<std::int64_t>(offset));
    return false;
  }
  bool FailHere(std::string_view context) { return Fail(static_cast<unsigned char>(d_[i_]), context, i_ + 1); }

  // The input ended inside a value. Go's scanner then steps over one blank:
  // where a blank is not allowed (blank_context), that is the error;
  // elsewhere the input ended too early.
  bool Ended(std::string_view blank_context = {}) {
    if (mode_ == ScanMode::kFirstValue) {
      result_.truncated = true;
      return false;
    }
    if (!blank_context.empty()) return Fail(' ', blank_context, d_.size());
    result_.err = std::make_shared<SyntaxError>("unexpected end of JSON input", static_cast<std::int64_t>(d_.size()));
    return false;
  }

  bool Push(TokenKind kind) {
    const unsigned char c = static_cast<unsigned char>(d_[i_]);
    const std::size_t begin = i_++;
    open_.push_back(kind);
    if (open_.size() > kMaxDepth) return Fail(c, "exceeded max depth", i_);
    sink_.Open(kind, begin);
    return true;
  }

  void Close() {
    sink_.Close(++i_);
    open_.pop_back();
  }

  // Reads one value, or opens containers until a scalar or an empty
  // container has been read.
  bool ValueStart() {
    for (;;) {
      SkipSpace();
      if (AtEnd()) return Ended();
      switch (d_[i_]) {
        case '{':
          if (!Push(TokenKind::Object)) return false;
          SkipSpace();
          if (AtEnd()) return Ended();
          if (d_[i_] == '}') {
            Close();
            return true;
          }
          if (!Key()) return false;
          continue;
        case '[':
          if (!Push(TokenKind::Array)) return false;
          SkipSpace();
          if (AtEnd()) return Ended();
          if (d_[i_] == ']') {
            Close();
            return true;
          }
          continue;
        case '"': return String(false);
        case 't': return Literal("true", TokenKind::True);
        case 'f': return Literal("false", TokenKind::False);
        case 'n': return Literal("null", TokenKind::Null);
        default:
          if (d_[i_] == '-' || IsDigit(d_[i_])) return Number();
          return FailHere("looking for beginning of value");
      }
    }
  }

  // After a value: closes finished containers and moves to the next
  // element; at the top level checks what follows the value.
  bool AfterValue() {
    for (;;) {
      if (open_.empty()) return TopLevelEnd();
      SkipSpace();
      if (AtEnd()) return Ended();
      const char c = d_[i_];
      if (open_.back() == TokenKind::Array) {
        if (c == ',') {
          ++i_;
          return true;
        }
        if (c != ']') return FailHere("after array element");
        Close();
        continue;
      }
      if (c == ',') {
        ++i_;
        return Key();
      }
      if (c != '}') return FailHere("after object key:value pair");
      Close();
    }
  }

  bool TopLevelEnd() {
    if (mode_ == ScanMode::kFirstValue) {
      result_.end = i_;
      return true;
    }
    SkipSpace();
    if (!AtEnd()) return FailHere("after top-level value");
    return true;
  }

  // An object key and its colon.
  bool Key() {
    SkipSpace();
    if (AtEnd()) return Ended();
    if (d_[i_] != '"') return FailHere("looking for beginning of object key string");
    if (!String(true)) return false;
    SkipSpace();
    if (AtEnd()) return Ended();
    if (d_[i_] != ':') return FailHere("after object key");
    ++i_;
    return true;
  }

  bool String(bool key) {
    const std::size_t begin = i_++;
    bool escaped = false;
    for (;;) {
      i_ = PlainEnd(d_, i_);
      if (AtEnd()) return Ended();
      const unsigned char c = static_cast<unsigned char>(d_[i_]);
      if (c == '"') break;
      if (c >= 0x80) {
        escaped = true;
        ++i_;
        continue;
      }
      if (c != '\\') return FailHere("in string literal");
      escaped = true;
      if (++i_ >= d_.size()) return Ended("in string escape code");
      switch (d_[i_]) {
        case 'b': case 'f': case 'n': case 'r': case 't': case '\\': case '/': case '"':
          ++i_;
          continue;
        case 'u':
          ++i_;
          for (int k = 0; k < 4; ++k, ++i_) {
            if (AtEnd()) return Ended("in \\u hexadecimal character escape");
            if (!IsHex(d_[i_])) return FailHere("in \\u hexadecimal character escape");
          }
          continue;
        default:
          return FailHere("in string escape code");
      }
    }
    ++i_;
    if (key) {
      sink_.Key(begin, i_, escaped);
    } else {
      sink_.Scalar(TokenKind::String, begin, i_, escaped);
    }
    return true;
  }

  bool Digits() {
    while (i_ < d_.size() && IsDigit(d_[i_])) ++i_;
    return true;
  }

  // A required digit after '-', '.' or the exponent mark.
  bool Digit(std::string_view context) {
    if (AtEnd()) return Ended(context);
    if (!IsDigit(d_[i_])) return FailHere(context);
    return Digits();
  }

  bool Number() {
    const std::size_t begin = i_;
    if (d_[i_] == '-') {
      ++i_;
      if (AtEnd()) return Ended("in numeric literal");
      if (!IsDigit(d_[i_])) return FailHere("in numeric literal");
    }
    if (d_[i_++] != '0') Digits();
    if (i_ < d_.size() && d_[i_] == '.') {
      ++i_;
      if (!Digit("after decimal point in numeric literal")) return false;
    }
    if (i_ < d_.size() && (d_[i_] == 'e' || d_[i_] == 'E')) {
      ++i_;
      if (i_ < d_.size() && (d_[i_] == '+' || d_[i_] == '-')) ++i_;
      if (!Digit("in exponent of numeric literal")) return false;
    }
    if (AtEnd() && open_.empty() && mode_ == ScanMode::kFirstValue && !at_eof_) {
      result_.truncated = true;  // more digits may follow
      return false;
    }
    sink_.Scalar(TokenKind::Number, begin, i_, false);
    return true;
  }

  bool Literal(std::string_view word, TokenKind kind) {
    const std::size_t begin = i_++;
    for (std::size_t k = 1; k < word.size(); ++k, ++i_) {
      if (AtEnd() || d_[i_] != word[k]) {
        const std::string context =
            "in literal " + std::string(word) + " (expecting '" + std::string(1, word[k]) + "')";
        return AtEnd() ? Ended(context) : FailHere(context);
      }
    }
    sink_.Scalar(kind, begin, i_, false);
    return true;
  }

  std::string_view d_;
  ScanMode mode_;
  bool at_eof_;
  Sink& sink_;
  std::size_t i_ = 0;
  std::vector<TokenKind> open_;
  ScanResult result_;
};


template <class Sink>
ScanResult ScanInto(std::string_view data, ScanMode mode, bool at_eof, Sink& sink) {
  return Scanner<Sink>(data, mode, at_eof, sink).Run();
}

}  // namespace json::detail
