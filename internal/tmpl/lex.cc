/*
 * Splits template text into items by alternating between two modes: plain text up to a left
 * delimiter, then the action or comment that follows it. The methods share a window, start_ to
 * pos_, over the input: scanning moves pos_ forward, and Emit or Ignore then closes the window and
 * brings the line count up to date. A scanning method that fails appends an Error item and returns
 * false, which travels up to Run and stops the loop, so the result ends in either Eof or Error.
 * Item texts are views into the input, which must outlive them.
 */
#include "internal/tmpl/lex.h"

#include <algorithm>

#include "internal/rt/format.h"
#include <unicode/uchar.h>

#include "internal/rt/utf8.h"

namespace tmpl::detail {

namespace {

constexpr std::string_view kLeftComment = "/*";
constexpr std::string_view kRightComment = "*/";
constexpr int kTrimMarkerLen = 2;  // the marker and the blank beside it

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The blank is required so that "{{-3}}" still holds the number -3, while "{{- 3}}" trims. The
// right-hand marker follows the same rule with the blank in front.
bool HasLeftTrimMarker(std::string_view s) { return s.size() >= 2 && s[0] == '-' && IsSpace(s[1]); }
bool HasRightTrimMarker(std::string_view s) { return s.size() >= 2 && IsSpace(s[0]) && s[1] == '-'; }

// Counts the blanks at the end of s, which is the text in front of a "{{-".
std::size_t RightTrimLength(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && IsSpace(s[n - 1])) --n;
  return s.size() - n;
}

// Counts the blanks at the start of s, which is the text behind a "-}}".
std::size_t LeftTrimLength(std::string_view s) {
  std::size_t n = 0;
  while (n < s.size() && IsSpace(s[n])) ++n;
  return n;
}

// Words outside the table are identifiers. "true" and "false", as well as break and continue where
// they are not allowed, are settled afterwards in LexIdentifier.
ItemType Keyword(std::string_view word) {
  static constexpr std::pair<std::string_view, ItemType> kKeywords[] = {
      {"block", ItemType::Block}, {"break", ItemType::Break},     {"continue", ItemType::Continue},
      {"define", ItemType::Define}, {"else", ItemType::Else},     {"end", ItemType::End},
      {"if", ItemType::If},       {"range", ItemType::Range},     {"nil", ItemType::Nil},
      {"template", ItemType::Template}, {"with", ItemType::With},
  };
  for (const auto& [k, type] : kKeywords)
    if (k == word) return type;
  return ItemType::Identifier;
}

// Between calls start_ is never past pos_, and line_ is the line on which start_ lies. Emit and
// Ignore are the two places that move start_, and they keep both facts true.
class Lexer {
 public:
  Lexer(std::string_view input, const LexOptions& options) : in_(input), o_(options) {}

  std::vector<Item> Run() {
    // LexText returns false at the end of the input, and the && then keeps LexAction from running
    // without a delimiter in front of it.
    while (LexText() && LexAction()) {
    }
    return std::move(items_);
  }

 private:
  // The rune at pos_ (a byte >= 0x80 starts a multi-byte rune), -1 at the end.
  char32_t Peek(std::size_t* size = nullptr) const {
    if (pos_ >= in_.size()) {
      if (size) *size = 0;
      // The size is 0 here, so adding it to pos_ at the end of the input moves nothing.
      return static_cast<char32_t>(-1);
    }
    auto [r, n] = rt::DecodeRune(in_.substr(pos_));
    if (size) *size = n;
    return r;
  }
  static bool IsEof(char32_t r) { return r == static_cast<char32_t>(-1); }
  static bool IsAlphaNumeric(char32_t r) { return r == '_' || IsLetter(r) || IsDigit(r); }

  void Emit(ItemType type) {
    Item item{type, static_cast<Pos>(start_), line_, in_.substr(start_, pos_ - start_), {}};
    line_ += static_cast<int>(std::count(item.text.begin(), item.text.end(), '\n'));
    items_.push_back(std::move(item));
    start_ = pos_;
  }
  // Drops the window but still counts its newlines, so skipped comments and trimmed blanks do not
  // shift later line numbers.
  void Ignore() {
    line_ += static_cast<int>(std::count(in_.begin() + start_, in_.begin() + pos_, '\n'));
    start_ = pos_;
  }
  // Returns false so that a caller can report and stop in one return statement. The items found
  // before the error stay in the list.
  bool Error(std::string message) {
    items_.push_back(Item{ItemType::Error, static_cast<Pos>(start_), line_, {}, std::move(message)});
    return false;
  }
  bool Accept(std::string_view valid) {
    if (pos_ < in_.size() && valid.find(in_[pos_]) != std::string_view::npos) {
      ++pos_;
      return true;
    }
    return false;
  }
  void AcceptRun(std::string_view valid) {
    while (Accept(valid)) {
    }
  }
  // The bounds check comes first because substr throws when the position is past the end.
  bool StartsWith(std::size_t at, std::string_view s) const { return at <= in_.size() && in_.substr(at).starts_with(s); }

  // At a right delimiter, and whether a trim marker comes before it.
  bool AtRightDelim(bool* trim) const {
    *trim = HasRightTrimMarker(in_.substr(pos_)) && StartsWith(pos_ + kTrimMarkerLen, o_.right_delim);
    // The trimmed form has to be tested on its own: " -}}" begins with a blank, so looking for the
    // delimiter at pos_ alone would miss it.
    return *trim || StartsWith(pos_, o_.right_delim);
  }

  // Text up to the next left delimiter; false at the end of the input.
  bool LexText() {
    const std::size_t x = in_.find(o_.left_delim, pos_);
    if (x == std::string_view::npos) {
      pos_ = in_.size();
      if (pos_ > start_) Emit(ItemType::Text);
      Emit(ItemType::Eof);
      return false;
    }
    pos_ = x;
    std::size_t trim = 0;
    // In "a  {{- x" the two blanks are measured, pos_ steps back over them so that the Text item
    // is "a", then forward again so that Ignore drops them and counts their newlines. Text made up
    // of blanks alone yields no item.
    if (HasLeftTrimMarker(in_.substr(pos_ + o_.left_delim.size())))
      trim = RightTrimLength(in_.substr(start_, pos_ - start_));
    pos_ -= trim;
    if (pos_ > start_) Emit(ItemType::Text);
    pos_ += trim;
    Ignore();
    return true;
  }

  // From a left delimiter to the end of its action or comment.
  bool LexAction() {
    pos_ += o_.left_delim.size();
    const bool trim = HasLeftTrimMarker(in_.substr(pos_));
    const std::size_t after_marker = trim ? kTrimMarkerLen : 0;
    if (StartsWith(pos_ + after_marker, kLeftComment)) {
      pos_ += after_marker;
      Ignore();
      return LexComment();
    }
    Emit(ItemType::LeftDelim);
    pos_ += after_marker;
    Ignore();
    paren_depth_ = 0;
    return LexInsideAction();
  }

  bool LexComment() {
    pos_ += kLeftComment.size();
    const std::size_t x = in_.find(kRightComment, pos_);
    if (x == std::string_view::npos) return Error("unclosed comment");
    pos_ = x + kRightComment.size();
    bool trim = false;
    if (!AtRightDelim(&trim)) return Error("comment ends before closing delimiter");
    if (o_.emit_comments) Emit(ItemType::Comment);
    if (trim) pos_ += kTrimMarkerLen;
    pos_ += o_.right_delim.size();
    if (trim) pos_ += LeftTrimLength(in_.substr(pos_));
    // Drops the delimiter and any trimmed blanks, and the comment itself too when it was not
    // emitted.
    Ignore();
    return true;
  }

  // The caller has already found the delimiter here. The marker is dropped before the item is
  // emitted and the blanks behind it afterwards, so "{{x -}}  b" gives a RightDelim of just "}}"
  // and then the text "b".
  bool LexRightDelim() {
    const bool trim = HasRightTrimMarker(in_.substr(pos_));
    if (trim) {
      pos_ += kTrimMarkerLen;
      Ignore();
    }
    pos_ += o_.right_delim.size();
    Emit(ItemType::RightDelim);
    if (trim) {
      pos_ += LeftTrimLength(in_.substr(pos_));
      Ignore();
    }
    return true;
  }

  bool LexInsideAction() {
    for (;;) {
      bool trim = false;
      // Tested before any rune is read, since a custom right delimiter may begin with a character
      // that has its own meaning inside an action.
      if (AtRightDelim(&trim)) {
        if (paren_depth_ == 0) return LexRightDelim();
        return Error("unclosed left paren");
      }
      std::size_t size = 0;
      const char32_t r = Peek(&size);
      if (IsEof(r)) return Error("unclosed action");
      // The range check protects the cast: U+0120 cut down to one byte would be 0x20 and pass for
      // a blank.
      if (r < 0x80 && IsSpace(static_cast<char>(r))) {
        if (!LexSpace()) continue;
        continue;
      }
      // The rune is consumed before the switch, so the quote and field methods start just behind
      // it. Numbers and identifiers step back, because their scanners read the first character
      // themselves.
      pos_ += size;
      bool ok = true;
      switch (r) {
        case '=':
          Emit(ItemType::Assign);
          break;
        case ':':
          if (!Accept("=")) return Error("expected :=");
          Emit(ItemType::Declare);
          break;
        case '|':
          Emit(ItemType::Pipe);
          break;
        case '"':
          ok = LexQuote('"', ItemType::String, "unterminated quoted string");
          break;
        case '`':
          ok = LexRawQuote();
          break;
        case '$':
          ok = LexFieldOrVariable(ItemType::Variable);
          break;
        case '\'':
          ok = LexQuote('\'', ItemType::CharConstant, "unterminated character constant");
          break;
        case '(':
          Emit(ItemType::LeftParen);
          ++paren_depth_;
          break;
        case ')':
          Emit(ItemType::RightParen);
          if (--paren_depth_ < 0) return Error("unexpected right paren U+0029 ')'");
          break;
        default:
          // A dot followed by a digit starts a number, as in ".5"; otherwise it is a field or the
          // bare dot.
          if (r == '.' && !(pos_ < in_.size() && in_[pos_] >= '0' && in_[pos_] <= '9')) {
            ok = LexFieldOrVariable(ItemType::Field);
          } else if (r == '.' || r == '+' || r == '-' || (r >= '0' && r <= '9')) {
            pos_ -= size;
            ok = LexNumber();
          } else if (IsAlphaNumeric(r)) {
            pos_ -= size;
            ok = LexIdentifier();
          } else if (r < 0x80 && rt::IsPrint(r)) {
            Emit(ItemType::Char);
          } else {
            return Error("unrecognized character in action: " + rt::Sprintf("%#U", static_cast<std::int32_t>(r)));
          }
      }
      if (!ok) return false;
    }
  }

  // Blanks inside an action; a blank that begins " -}}" is left for it.
  bool LexSpace() {
    int spaces = 0;
    while (pos_ < in_.size() && IsSpace(in_[pos_])) {
      ++pos_;
      ++spaces;
    }
    // Looks at the last blank taken. In "x  -}}" that blank is handed back, a Space of one blank
    // is emitted, and the next round sees " -}}" whole.
    if (HasRightTrimMarker(in_.substr(pos_ - 1)) && StartsWith(pos_ - 1 + kTrimMarkerLen, o_.right_delim)) {
      --pos_;
      if (spaces == 1) return false;  // the blank is part of " -}}"
    }
    Emit(ItemType::Space);
    return true;
  }

  // Tells whether a word may end here, without consuming anything. "x+y" fails because "+" is not
  // in the list.
  bool AtTerminator() const {
    const char32_t r = Peek();
    if (IsEof(r)) return true;
    if (r < 0x80 && IsSpace(static_cast<char>(r))) return true;
    switch (r) {
      case '.': case ',': case '|': case ':': case ')': case '(':
        return true;
    }
    // Compares just the first rune of the delimiter, so with "}}" a single "}" also ends a word.
    return !o_.right_delim.empty() && rt::DecodeRune(o_.right_delim).value == r;
  }

  bool BadCharacter() {
    return Error("bad character " + rt::Sprintf("%#U", static_cast<std::int32_t>(Peek())));
  }

  bool LexIdentifier() {
    std::size_t size = 0;
    while (IsAlphaNumeric(Peek(&size))) pos_ += size;
    if (!AtTerminator()) return BadCharacter();
    const std::string_view word = in_.substr(start_, pos_ - start_);
    ItemType type = Keyword(word);
    // These two are not in the keyword table, so Keyword has returned Identifier for them.
    if (word == "true" || word == "false") type = ItemType::Bool;
    if ((type == ItemType::Break && !o_.break_ok) || (type == ItemType::Continue && !o_.continue_ok))
      type = ItemType::Identifier;
    Emit(type);
    return true;
  }

  // After "$" or ".": the name, if any.
  bool LexFieldOrVariable(ItemType type) {
    // A lone "$" is a Variable and a lone "." a Dot. As a dot also ends a name, "$x.y" becomes
    // Variable "$x" and then Field ".y".
    if (AtTerminator()) {
      Emit(type == ItemType::Variable ? ItemType::Variable : ItemType::Dot);
      return true;
    }
    std::size_t size = 0;
    while (IsAlphaNumeric(Peek(&size))) pos_ += size;
    if (!AtTerminator()) return BadCharacter();
    Emit(type);
    return true;
  }

  // Starts behind the opening quote. A backslash takes the next byte with it, so an escaped quote
  // does not close the literal, but a newline ends it with an error even after a backslash. The
  // item keeps its quotes and escapes undecoded.
  bool LexQuote(char quote, ItemType type, const char* unterminated) {
    for (;;) {
      if (pos_ >= in_.size()) return Error(unterminated);
      const char c = in_[pos_++];
      if (c == '\\') {
        if (pos_ < in_.size() && in_[pos_] != '\n') {
          ++pos_;
          continue;
        }
        return Error(unterminated);
      }
      if (c == '\n') return Error(unterminated);
      if (c == quote) break;
    }
    Emit(type);
    return true;
  }

  bool LexRawQuote() {
    const std::size_t end = in_.find('`', pos_);
    if (end == std::string_view::npos) return Error("unterminated raw quoted string");
    pos_ = end + 1;
    Emit(ItemType::RawString);
    return true;
  }

  bool ScanNumber() {
    Accept("+-");
    // The length of this set later tells the base: 11 characters is decimal, which allows an "e"
    // exponent, and 23 is hexadecimal, where "e" is a digit and the exponent letter is "p".
    std::string_view digits = "0123456789_";
    if (Accept("0")) {
      if (Accept("xX")) digits = "0123456789abcdefABCDEF_";
      else if (Accept("oO")) digits = "01234567_";
      else if (Accept("bB")) digits = "01_";
    }
    AcceptRun(digits);
    if (Accept(".")) AcceptRun(digits);
    if (digits.size() == 11 && Accept("eE")) {
      Accept("+-");
      AcceptRun("0123456789_");
    }
    if (digits.size() == 23 && Accept("pP")) {
      Accept("+-");
      AcceptRun("0123456789_");
    }
    Accept("i");
    std::size_t size = 0;
    // The stray letter is consumed before failing so that the message shows it: "3x" is reported
    // whole, not as "3".
    if (IsAlphaNumeric(Peek(&size))) {
      pos_ += size;
      return false;
    }
    return true;
  }

  bool LexNumber() {
    auto bad = [&] { return Error("bad number syntax: " + rt::Quote(in_.substr(start_, pos_ - start_))); };
    if (!ScanNumber()) return bad();
    // A sign right after a number can only begin an imaginary part: "1+2i" is one Complex item,
    // while "1+2" is bad number syntax.
    if (pos_ < in_.size() && (in_[pos_] == '+' || in_[pos_] == '-')) {
      if (!ScanNumber() || in_[pos_ - 1] != 'i') return bad();
      Emit(ItemType::Complex);
    } else {
      Emit(ItemType::Number);
    }
    return true;
  }

  std::string_view in_;
  // Held by reference, so the options must live until Run returns.
  const LexOptions& o_;
  std::vector<Item> items_;
  std::size_t start_ = 0;
  std::size_t pos_ = 0;
  int line_ = 1;
  int paren_depth_ = 0;
};

}  // namespace

// Setting bit 0x20 maps ASCII capitals onto small letters, and the neighbours "@" and "[" still
// land outside a to z.
bool IsLetter(char32_t r) { return r < 0x80 ? (r | 0x20) >= 'a' && (r | 0x20) <= 'z' : u_isalpha(static_cast<UChar32>(r)); }
bool IsDigit(char32_t r) { return r < 0x80 ? r >= '0' && r <= '9' : u_isdigit(static_cast<UChar32>(r)); }

std::vector<Item> Lex(std::string_view text, const LexOptions& options) { return Lexer(text, options).Run(); }

std::string ItemString(const Item& item) {
  switch (item.type) {
    case ItemType::Eof:
      return "EOF";
    case ItemType::Error:
      return item.message;
    default:
      break;
  }
  // Relies on the enum order: Block and the types declared after it print in angle brackets. Dot
  // is among them, so it prints as "<.>".
  if (item.type >= ItemType::Block) return "<" + std::string(item.text) + ">";
  // Ten runes are still shown in full; from eleven on, the first ten are quoted and the dots
  // follow the closing quote.
  if (rt::RuneCount(item.text) > 10) return rt::Sprintf("%.10q...", item.text);
  return rt::Quote(item.text);
}

}  // namespace tmpl::detail
