/*
 * Moves a parse context over template text, piece by piece, and rewrites the text where it must
 * change. EscapeTextNode loops over ContextAfterText, which first bounds the piece by an end tag
 * or an attribute delimiter; Transition then picks the step function for the current state. A step
 * takes the context by value and returns the next one with the number of bytes consumed, so the
 * context alone carries what is known from one piece to the next. A step that fails returns an
 * error context and consumes the rest of its text, and Transition never leaves that state.
 */
#include "internal/tmpl/html_transition.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "internal/rt/format.h"
#include "internal/rt/utf8.h"
#include "internal/tmpl/html_content.h"
#include "internal/tmpl/html_css.h"
#include "internal/tmpl/html_entity.h"

namespace tmpl::html {
namespace {

using Step = std::pair<Context, std::size_t>;

constexpr std::string_view kSpaces = "\t\n\f\r ";

bool IsAsciiAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiAlnum(char c) { return IsAsciiAlpha(c) || (c >= '0' && c <= '9'); }

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool EqualFoldAscii(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

std::size_t EatWhiteSpace(std::string_view s, std::size_t i) {
  while (i < s.size() && kSpaces.find(s[i]) != std::string_view::npos) ++i;
  return i;
}

// Go's %q of a text, as the error texts quote what they saw.
std::string Quote(std::string_view s) { return rt::Sprintf("%q", std::string(s)); }
// Go's %.32q: at most 32 characters of the text, quoted.
std::string Quote32(std::string_view s) { return rt::Sprintf("%.32q", std::string(s)); }

Context BadHTML(std::string description) { return Context::Failed(ErrorCode::kBadHTML, std::move(description)); }

// The end of the attribute name starting at s[i], or an error for a
// character that has no place in one.
std::pair<std::size_t, Context> EatAttrName(std::string_view s, std::size_t i) {
  // Stopping at once gives back i, an empty name, which is no error here: Tag rejects it, while
  // AttrNameStep accepts it because the name began in an earlier text.
  for (std::size_t j = i; j < s.size(); ++j) {
    switch (s[j]) {
      case ' ': case '\t': case '\n': case '\f': case '\r': case '=': case '>':
        return {j, Context{}};
      case '\'': case '"': case '<':
        return {std::string_view::npos,
                BadHTML(Quote(s.substr(j, 1)) + " in attribute name: " + Quote32(s))};
      default:
        break;
    }
  }
  // The name reaches the end of the text and may go on in the next one; callers tell this apart by
  // comparing with s.size().
  return {s.size(), Context{}};
}

Element ElementOf(std::string_view lower_name) {
  if (lower_name == "script") return Element::kScript;
  if (lower_name == "style") return Element::kStyle;
  if (lower_name == "textarea") return Element::kTextarea;
  if (lower_name == "title") return Element::kTitle;
  return Element::kNone;
}

std::pair<std::size_t, Element> EatTagName(std::string_view s, std::size_t i) {
  // Returning i unchanged means that no tag name starts here; Text relies on that to treat the "<"
  // as plain text.
  if (i == s.size() || !IsAsciiAlpha(s[i])) return {i, Element::kNone};
  std::size_t j = i + 1;
  while (j < s.size()) {
    char x = s[j];
    if (IsAsciiAlnum(x)) {
      ++j;
      continue;
    }
    // "x-y" and "x:y" are names; "x-", "-y" and "x--y" are not.
    if ((x == ':' || x == '-') && j + 1 < s.size() && IsAsciiAlnum(s[j + 1])) {
      j += 2;
      continue;
    }
    break;
  }
  // The whole name is looked up, so "scripts" is no special element, while "SCRIPT" is one.
  return {j, ElementOf(Lower(s.substr(i, j - i)))};
}

State ElementContentState(Element e) {
  switch (e) {
    case Element::kScript: return State::kJS;
    case Element::kStyle: return State::kCSS;
    case Element::kTextarea:
    case Element::kTitle: return State::kRCDATA;
    case Element::kNone: break;
  }
  return State::kText;
}

std::string_view EndMarker(Element e) {
  switch (e) {
    case Element::kScript: return "script";
    case Element::kStyle: return "style";
    case Element::kTextarea: return "textarea";
    case Element::kTitle: return "title";
    case Element::kNone: break;
  }
  return "";
}

// Where the end tag "</tag" followed by a separator starts in s, or npos.
std::size_t IndexTagEnd(std::string_view s, std::string_view tag) {
  constexpr std::string_view kPrefix = "</";
  constexpr std::string_view kSeparators = "> \t\n\f/";
  // res is the offset in the original text of what is left in s, which shrinks from the front. For
  // "a</b></style>" and "style", the first "</" is at 1 and does not match, so res becomes 3; the
  // next is at 2 of the remainder, and the result is 5.
  std::size_t res = 0;
  while (!s.empty()) {
    std::size_t i = s.find(kPrefix);
    if (i == std::string_view::npos) return i;
    s.remove_prefix(i + kPrefix.size());
    if (tag.size() <= s.size() && EqualFoldAscii(tag, s.substr(0, tag.size()))) {
      s.remove_prefix(tag.size());
      // A separator must be present: "</styles>" does not match, and neither does "</style" at the
      // very end of the text.
      if (!s.empty() && kSeparators.find(s[0]) != std::string_view::npos) return res + i;
      res += tag.size();
    }
    res += i + kPrefix.size();
  }
  return std::string_view::npos;
}

Step Text(Context c, std::string_view s) {
  std::size_t k = 0;
  while (true) {
    std::size_t i = s.find('<', k);
    // A "<" that is the last character stays text, since nothing after it shows that a tag starts.
    if (i == std::string_view::npos || i + 1 == s.size()) return {c, s.size()};
    if (s.substr(i).starts_with("<!--")) {
      Context cmt;
      cmt.state = State::kHTMLCmt;
      return {cmt, i + 4};
    }
    ++i;
    bool end = false;
    if (s[i] == '/') {
      if (i + 1 == s.size()) return {c, s.size()};
      end = true;
      ++i;
    }
    auto [j, e] = EatTagName(s, i);
    if (j != i) {
      Context tag;
      tag.state = State::kTag;
      // An end tag carries no element, so the ">" that closes it leads to plain text and not back
      // into script or style.
      tag.element = end ? Element::kNone : e;
      return {tag, j};
    }
    // No name followed, so the search resumes right after the "<" or "</". In "<<b" the first "<"
    // is passed over and the second one opens the tag.
    k = j;
  }
}

Step Tag(Context c, std::string_view s) {
  std::size_t i = EatWhiteSpace(s, 0);
  if (i == s.size()) return {c, s.size()};
  // The element stays in the context along with its content state, because SpecialTagEnd needs it
  // to find the matching end tag.
  if (s[i] == '>') {
    Context content;
    content.state = ElementContentState(c.element);
    content.element = c.element;
    return {content, i + 1};
  }
  auto [j, err] = EatAttrName(s, i);
  if (j == std::string_view::npos) return {err, s.size()};
  // Blanks and ">" are already handled and quotes have failed in EatAttrName, so an empty name
  // here means a stray "=". A "/" counts as a name: in "<br/>" it passes through AfterName, which
  // finds no "=" and returns to the tag state.
  if (i == j) {
    return {BadHTML("expected space, attr name, or end of tag, but got " + Quote(s.substr(i))), s.size()};
  }
  std::string name = Lower(s.substr(i, j - i));
  Attr attr = Attr::kNone;
  // The type attribute of a script gets its own kind, so that ContextAfterText can decide from its
  // value whether the element holds script.
  if (c.element == Element::kScript && name == "type") {
    attr = Attr::kScriptType;
  } else {
    switch (AttrType(name)) {
      case ContentType::kURL: attr = Attr::kURL; break;
      case ContentType::kCSS: attr = Attr::kStyle; break;
      case ContentType::kJS: attr = Attr::kScript; break;
      case ContentType::kSrcset: attr = Attr::kSrcset; break;
      default: break;
    }
  }
  Context next;
  // A name that touches the end of the text may be continued, so AttrNameStep takes over from
  // there; the kind was chosen from the part seen so far and is kept.
  next.state = j == s.size() ? State::kAttrName : State::kAfterName;
  next.element = c.element;
  next.attr = attr;
  return {next, j};
}

Step AttrNameStep(Context c, std::string_view s) {
  auto [i, err] = EatAttrName(s, 0);
  if (i == std::string_view::npos) return {err, s.size()};
  // This may consume nothing, as when the text starts with "=". The change of state alone then
  // counts as progress for EscapeTextNode.
  if (i != s.size()) c.state = State::kAfterName;
  return {c, i};
}

Step AfterName(Context c, std::string_view s) {
  std::size_t i = EatWhiteSpace(s, 0);
  if (i == s.size()) return {c, s.size()};
  if (s[i] != '=') {
    // The tag ends, or the attribute has no value.
    c.state = State::kTag;
    // The character at i is left for Tag to read, as it may be the ">" or the start of the next
    // attribute.
    return {c, i};
  }
  c.state = State::kBeforeValue;
  return {c, i + 1};
}

Step BeforeValue(Context c, std::string_view s) {
  std::size_t i = EatWhiteSpace(s, 0);
  if (i == s.size()) return {c, s.size()};
  // Without a quote, the character at i already belongs to the value and is not consumed. In "a=>"
  // the value is empty, and ContextAfterText ends it at the ">" without moving.
  Delim delim = Delim::kSpaceOrTagEnd;
  if (s[i] == '\'') {
    delim = Delim::kSingleQuote;
    ++i;
  } else if (s[i] == '"') {
    delim = Delim::kDoubleQuote;
    ++i;
  }
  c.state = AttrStartState(c.attr);
  c.delim = delim;
  return {c, i};
}

Step HTMLComment(Context c, std::string_view s) {
  if (std::size_t i = s.find("-->"); i != std::string_view::npos) return {Context{}, i + 3};
  return {c, s.size()};
}

Step URLStep(Context c, std::string_view s) {
  // Once a "#" or "?" has been seen the part stays kQueryOrFrag, as the other branch applies only
  // to kNone. "/a" gives kPreQuery, and a later "?q=" moves it on.
  if (s.find_first_of("#?") != std::string_view::npos) {
    c.url_part = UrlPart::kQueryOrFrag;
  } else if (s.size() != EatWhiteSpace(s, 0) && c.url_part == UrlPart::kNone) {
    // A URL attribute may have blanks around the URL.
    c.url_part = UrlPart::kPreQuery;
  }
  return {c, s.size()};
}

bool IsJSIdentPart(char c) { return c == '$' || c == '_' || IsAsciiAlnum(c); }

// Unicode's white space, as script reads blanks between tokens.
bool IsUnicodeSpace(char32_t r) {
  switch (r) {
    case '\t': case '\n': case '\v': case '\f': case '\r': case ' ': case 0x85: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
  }
  return r >= 0x2000 && r <= 0x200A;
}

// s without its trailing blanks.
std::string_view TrimJSSpaceRight(std::string_view s) {
  // Blanks such as U+2028 take several bytes in UTF-8, so the text is decoded from its end rather
  // than compared byte by byte.
  while (!s.empty()) {
    const rt::DecodedRune last = rt::DecodeLastRune(s);
    if (!IsUnicodeSpace(last.value)) break;
    s.remove_suffix(last.width);
  }
  return s;
}

bool IsRegexpPrecederKeyword(std::string_view w) {
  static constexpr std::string_view kWords[] = {"break", "case",       "continue", "delete", "do",
                                                "else",  "finally",    "in",       "instanceof",
                                                "return", "throw",     "try",      "typeof", "void"};
  return std::find(std::begin(kWords), std::end(kWords), w) != std::end(kWords);
}

// Whether a "/" after the script s starts a regexp or is a division.
JsCtx NextJSCtx(std::string_view s, JsCtx preceding) {
  s = TrimJSSpaceRight(s);
  // Blanks alone decide nothing, so the answer from the text before them stands.
  if (s.empty()) return preceding;
  char c = s.back();
  std::size_t n = s.size();
  switch (c) {
    case '+':
    case '-': {
      // "++" and "--" end an operand; an odd run ends in an operator.
      std::size_t start = n - 1;
      while (start > 0 && s[start - 1] == c) --start;
      // In "x++" the run has length 2, so a slash after it divides; in "x+" or "x+++" the last
      // sign still waits for an operand, and a slash there starts a regexp.
      return (n - start) % 2 == 1 ? JsCtx::kRegexp : JsCtx::kDivOp;
    }
    case '.':
      // "42." is a number.
      if (n != 1 && s[n - 2] >= '0' && s[n - 2] <= '9') return JsCtx::kDivOp;
      return JsCtx::kRegexp;
    case ',': case '<': case '>': case '=': case '*': case '%': case '&': case '|': case '^': case '?':
    case '!': case '~': case '(': case '[': case ':': case ';': case '{': case '}':
      return JsCtx::kRegexp;
    // Names, numbers, ")" and "]" end an operand. For the brackets the trailing word is empty and
    // matches no keyword. The word is taken whole, so "return" asks for a regexp but "myreturn"
    // does not.
    default: {
      std::size_t j = n;
      while (j > 0 && IsJSIdentPart(s[j - 1])) --j;
      if (IsRegexpPrecederKeyword(s.substr(j))) return JsCtx::kRegexp;
      return JsCtx::kDivOp;
    }
  }
}

Step JSStep(Context c, std::string_view s) {
  std::size_t i = s.find_first_of("\"`'/");
  if (i == std::string_view::npos) {
    c.js_ctx = NextJSCtx(s, c.js_ctx);
    return {c, s.size()};
  }
  // This must come before the switch, because the "/" case depends on what stands just before the
  // slash. In "a/b" the "a" makes it a division; in "=/b/" the "=" makes it a regexp.
  c.js_ctx = NextJSCtx(s.substr(0, i), c.js_ctx);
  switch (s[i]) {
    case '"':
      c.state = State::kJSDqStr;
      c.js_ctx = JsCtx::kRegexp;
      break;
    case '\'':
      c.state = State::kJSSqStr;
      c.js_ctx = JsCtx::kRegexp;
      break;
    case '`':
      c.state = State::kJSBqStr;
      c.js_ctx = JsCtx::kRegexp;
      break;
    default:  // '/'
      if (i + 1 < s.size() && s[i + 1] == '/') {
        c.state = State::kJSLineCmt;
        // Both characters of the opening are consumed; EscapeTextNode counts back two from the end
        // of this step to find where the comment starts.
        ++i;
      } else if (i + 1 < s.size() && s[i + 1] == '*') {
        c.state = State::kJSBlockCmt;
        ++i;
      } else if (c.js_ctx == JsCtx::kRegexp) {
        c.state = State::kJSRegexp;
      } else if (c.js_ctx == JsCtx::kDivOp) {
        // A division sign is followed by an operand, so a slash coming next would start a regexp.
        c.js_ctx = JsCtx::kRegexp;
      } else {
        // NextJSCtx settles on one of the two for any text that is not blank, so this is reached
        // only when blanks at most precede the slash and the incoming context was undecided.
        return {Context::Failed(ErrorCode::kSlashAmbig, "'/' could start a division or regexp: " + Quote32(s.substr(i))),
                s.size()};
      }
      break;
  }
  return {c, i + 1};
}

Step JSDelimited(Context c, std::string_view s) {
  std::string_view specials = "\\\"";
  if (c.state == State::kJSSqStr) specials = "\\'";
  if (c.state == State::kJSBqStr) specials = "\\`";
  if (c.state == State::kJSRegexp) specials = "\\/[]";
  std::size_t k = 0;
  // Only the regexp specials include the brackets, so this stays false in strings. In "[/]/" the
  // first slash is inside the set and is skipped, and the second one ends the regexp, 4 bytes
  // consumed.
  bool in_charset = false;
  while (true) {
    std::size_t i = s.find_first_of(specials, k);
    if (i == std::string_view::npos) break;
    switch (s[i]) {
      case '\\':
        // Step over the escaped character, so that an escaped quote or slash does not end the
        // literal. A backslash at the end of the text fails, since the context has no place to
        // remember a pending escape.
        ++i;
        if (i == s.size()) {
          return {Context::Failed(ErrorCode::kPartialEscape, "unfinished escape sequence in JS string: " + Quote(s)),
                  s.size()};
        }
        break;
      case '[':
        in_charset = true;
        break;
      case ']':
        in_charset = false;
        break;
      default:  // the closing delimiter
        if (!in_charset) {
          c.state = State::kJS;
          // A finished string or regexp is an operand, so a slash after it divides.
          c.js_ctx = JsCtx::kDivOp;
          return {c, i + 1};
        }
        break;
    }
    k = i + 1;
  }
  if (in_charset) {
    return {Context::Failed(ErrorCode::kPartialCharset, "unfinished JS regexp charset: " + Quote(s)), s.size()};
  }
  return {c, s.size()};
}

Step BlockComment(Context c, std::string_view s) {
  std::size_t i = s.find("*/");
  if (i == std::string_view::npos) return {c, s.size()};
  // js_ctx is left alone: a slash after the comment is judged by the token before it.
  c.state = c.state == State::kJSBlockCmt ? State::kJS : State::kCSS;
  return {c, i + 2};
}

Step LineComment(Context c, std::string_view s) {
  std::size_t i = std::string_view::npos;
  if (c.state == State::kJSLineCmt) {
    // Script also ends a line at U+2028 and U+2029, which are matched here as whole UTF-8
    // sequences; CSS has the form feed instead.
    for (std::size_t j = 0; j < s.size() && i == std::string_view::npos; ++j) {
      if (s[j] == '\n' || s[j] == '\r' || s.substr(j).starts_with("\u2028") || s.substr(j).starts_with("\u2029")) i = j;
    }
  } else {
    i = s.find_first_of("\n\f\r");
  }
  if (i == std::string_view::npos) return {c, s.size()};
  // The line end itself belongs to what follows the comment.
  c.state = c.state == State::kJSLineCmt ? State::kJS : State::kCSS;
  // Because the line end is not consumed, it survives when EscapeTextNode drops the comment, and
  // script that relies on it to end a statement still works. The step may have length 0.
  return {c, i};
}

bool EndsWithCSSKeyword(std::string_view s, std::string_view kw) {
  if (s.size() < kw.size() || !EqualFoldAscii(s.substr(s.size() - kw.size()), kw)) return false;
  if (s.size() == kw.size()) return true;
  // The keyword must not be the end of a longer name.
  char c = s[s.size() - kw.size() - 1];
  // Bytes from 0x80 up are parts of non-ASCII name characters. "a:url" therefore ends in the
  // keyword, but "my-url" and "curl" do not.
  bool nmchar = IsAsciiAlnum(c) || c == '-' || c == '_' || static_cast<unsigned char>(c) >= 0x80;
  return !nmchar;
}

Step CSSStep(Context c, std::string_view s) {
  std::size_t k = 0;
  while (true) {
    std::size_t i = s.find_first_of("(\"'/", k);
    if (i == std::string_view::npos) return {c, s.size()};
    switch (s[i]) {
      case '(': {
        std::string_view left = s.substr(0, i);
        while (!left.empty() && kSpaces.find(left.back()) != std::string_view::npos) left.remove_suffix(1);
        if (EndsWithCSSKeyword(left, "url")) {
          // Blanks after the parenthesis are skipped first, since a quote behind them decides
          // which delimiter ends the URL: the quote itself, or a blank or ")" when there is none.
          std::size_t j = EatWhiteSpace(s, i + 1);
          if (j != s.size() && s[j] == '"') {
            c.state = State::kCSSDqURL;
            ++j;
          } else if (j != s.size() && s[j] == '\'') {
            c.state = State::kCSSSqURL;
            ++j;
          } else {
            c.state = State::kCSSURL;
          }
          return {c, j};
        }
        break;
      }
      case '/':
        if (i + 1 < s.size()) {
          if (s[i + 1] == '/') {
            c.state = State::kCSSLineCmt;
            return {c, i + 2};
          }
          if (s[i + 1] == '*') {
            c.state = State::kCSSBlockCmt;
            return {c, i + 2};
          }
        }
        break;
      case '"':
        c.state = State::kCSSDqStr;
        return {c, i + 1};
      case '\'':
        c.state = State::kCSSSqStr;
        return {c, i + 1};
    }
    k = i + 1;
  }
}

Step CSSString(Context c, std::string_view s) {
  std::string_view end_and_esc;
  switch (c.state) {
    case State::kCSSDqStr:
    case State::kCSSDqURL: end_and_esc = "\\\""; break;
    case State::kCSSSqStr:
    case State::kCSSSqURL: end_and_esc = "\\'"; break;
    default: end_and_esc = "\\\t\n\f\r )"; break;  // an unquoted url(...)
  }
  std::size_t k = 0;
  while (true) {
    std::size_t i = s.find_first_of(end_and_esc, k);
    if (i == std::string_view::npos) {
      // The rest holds no backslash, or the search would have stopped at it, so there is no escape
      // left to decode and n counts bytes of s itself.
      auto [next, n] = URLStep(c, DecodeCSS(s.substr(k)));
      return {next, k + n};
    }
    if (s[i] == '\\') {
      ++i;
      if (i == s.size()) {
        return {Context::Failed(ErrorCode::kPartialEscape, "unfinished escape sequence in CSS string: " + Quote(s)),
                s.size()};
      }
    } else {
      c.state = State::kCSS;
      return {c, i + 1};
    }
    // Record how far into a URL the text up to this escape has come before scanning on. Plain
    // strings go through this too, as they share this step with url(...).
    c = URLStep(c, DecodeCSS(s.substr(0, i + 1))).first;
    k = i + 1;
  }
}

}  // namespace

Step SpecialTagEnd(Context c, std::string_view s) {
  if (c.element != Element::kNone) {
    // The position returned is that of the "</" itself, which is left for Text to read as an end
    // tag.
    if (std::size_t i = IndexTagEnd(s, EndMarker(c.element)); i != std::string_view::npos) return {Context{}, i};
  }
  return {c, s.size()};
}

State AttrStartState(Attr a) {
  switch (a) {
    case Attr::kScript: return State::kJS;
    case Attr::kStyle: return State::kCSS;
    case Attr::kURL: return State::kURL;
    case Attr::kSrcset: return State::kSrcset;
    case Attr::kNone:
    case Attr::kScriptType: break;
  }
  return State::kAttr;
}

Step Transition(Context c, std::string_view s) {
  switch (c.state) {
    case State::kText: return Text(c, s);
    case State::kTag: return Tag(c, s);
    case State::kAttrName: return AttrNameStep(c, s);
    case State::kAfterName: return AfterName(c, s);
    case State::kBeforeValue: return BeforeValue(c, s);
    case State::kHTMLCmt: return HTMLComment(c, s);
    case State::kRCDATA: return SpecialTagEnd(c, s);
    // A plain attribute value has no inner structure to follow; only its delimiter matters, and
    // ContextAfterText looks for that.
    case State::kAttr: return {c, s.size()};
    case State::kURL:
    case State::kSrcset: return URLStep(c, s);
    case State::kJS: return JSStep(c, s);
    case State::kJSDqStr:
    case State::kJSSqStr:
    case State::kJSBqStr:
    case State::kJSRegexp: return JSDelimited(c, s);
    case State::kJSBlockCmt:
    case State::kCSSBlockCmt: return BlockComment(c, s);
    case State::kJSLineCmt:
    case State::kCSSLineCmt: return LineComment(c, s);
    case State::kCSS: return CSSStep(c, s);
    case State::kCSSDqStr:
    case State::kCSSSqStr:
    case State::kCSSDqURL:
    case State::kCSSSqURL:
    case State::kCSSURL: return CSSString(c, s);
    case State::kError:
    case State::kDead: break;
  }
  return {c, s.size()};
}

bool IsJSType(std::string_view mime_type) {
  static constexpr std::string_view kTypes[] = {
      "application/ecmascript", "application/javascript", "application/json",   "application/ld+json",
      "application/x-ecmascript", "application/x-javascript", "module",        "text/ecmascript",
      "text/javascript",        "text/javascript1.0",     "text/javascript1.1", "text/javascript1.2",
      "text/javascript1.3",     "text/javascript1.4",     "text/javascript1.5", "text/jscript",
      "text/livescript",        "text/x-ecmascript",      "text/x-javascript",
  };
  // " Text/JavaScript; charset=utf-8" is cut at the ";", lowered and trimmed to "text/javascript",
  // which is in the list. An empty type is not in the list and yields false.
  mime_type = mime_type.substr(0, mime_type.find(';'));  // parameters do not count
  std::string t = Lower(mime_type);
  std::string_view v = t;
  // Unlike kSpaces, this set includes the vertical tab.
  constexpr std::string_view kBlanks = " \t\n\v\f\r";
  while (!v.empty() && kBlanks.find(v.front()) != std::string_view::npos) v.remove_prefix(1);
  while (!v.empty() && kBlanks.find(v.back()) != std::string_view::npos) v.remove_suffix(1);
  return std::find(std::begin(kTypes), std::end(kTypes), v) != std::end(kTypes);
}

std::string_view DelimEnds(Delim d) {
  switch (d) {
    case Delim::kDoubleQuote: return "\"";
    case Delim::kSingleQuote: return "'";
    case Delim::kSpaceOrTagEnd: return " \t\n\f\r>";
    case Delim::kNone: break;
  }
  return "";
}

std::size_t TextEnd(std::string_view s, std::size_t from, std::size_t end) {
  // The last "<" is the one that opened the tag or comment, as neither a tag name nor "<!--" has a
  // further "<" behind it. In "a < b <i" the range ends at 8 and the result is 6.
  std::size_t lt = s.substr(from, end - from).rfind('<');
  return lt == std::string_view::npos ? end : from + lt;
}

Step ContextAfterText(Context c, std::string_view s) {
  if (c.delim == Delim::kNone) {
    // The end tag is looked for before the state's own rules apply, so "</script>" ends the
    // element even in the middle of a script string or comment, as it does in a browser.
    auto [c1, i] = SpecialTagEnd(c, s);
    // An end tag of the special element right here: nothing to consume.
    if (i == 0) return {c1, 0};
    // Only the text before any end tag is read in c's state.
    return Transition(c, s.substr(0, i));
  }

  // Inside an attribute value.
  std::size_t i = s.find_first_of(DelimEnds(c.delim));
  if (i == std::string_view::npos) i = s.size();
  if (c.delim == Delim::kSpaceOrTagEnd) {
    // Browsers differ on these in an unquoted value.
    if (std::size_t j = s.substr(0, i).find_first_of("\"'<=`"); j != std::string_view::npos) {
      return {BadHTML(Quote(s.substr(j, 1)) + " in unquoted attr: " + Quote(s.substr(0, i))), s.size()};
    }
  }
  if (i == s.size()) {
    // The value goes on: read it as the browser does, references decoded.
    std::string decoded = UnescapeEntities(s);
    std::string_view u = decoded;
    // Steps are counted in decoded bytes, which do not match positions in s; that is why the
    // result is s.size() and not their sum. The loop ends only if a step of length 0 changes to a
    // state that moves on, as LineComment does.
    while (!u.empty()) {
      auto [c1, n] = Transition(c, u);
      c = c1;
      u.remove_prefix(n);
    }
    return {c, s.size()};
  }
  // The end of the value is in this text, so its content is not walked: whatever state it would
  // reach is dropped on leaving the value.
  Element element = c.element;
  // A script element whose type is no script type holds no script.
  if (c.state == State::kAttr && c.element == Element::kScript && c.attr == Attr::kScriptType &&
      !IsJSType(s.substr(0, i))) {
    element = Element::kNone;
  }
  // A blank or ">" that ends an unquoted value is not consumed, because Tag has to see the ">" to
  // enter the element's content.
  if (c.delim != Delim::kSpaceOrTagEnd) ++i;  // the closing quote
  // Leaving the value keeps only the state and the element.
  Context tag;
  tag.state = State::kTag;
  tag.element = element;
  return {tag, i};
}

Context EscapeTextNode(Context c, std::string_view s, std::string* rewritten, bool* changed) {
  std::string& b = *rewritten;
  b.clear();
  // Everything in s before this offset is already in b or dropped on purpose. It stays 0 while
  // nothing has changed, and the caller then has to use s, not *rewritten.
  std::size_t written = 0;
  std::size_t i = 0;
  while (i != s.size()) {
    auto [c1, nread] = ContextAfterText(c, s.substr(i));
    std::size_t i1 = i + nread;
    if (c.state == State::kText || c.state == State::kRCDATA) {
      // The "<" that starts a tag or comment stays.
      const std::size_t end = c1.state != c.state ? TextEnd(s, i, i1) : i1;
      // In "a < b <i" the step enters a tag and end is 6, so only the "<" at 2 is escaped, giving
      // "a &lt; b <i". Without a change of state the whole piece is covered.
      for (std::size_t j = i; j < end; ++j) {
        // A doctype declaration starts no tag for Text but must stay markup. Fewer than 9
        // characters left never match.
        if (s[j] == '<' && !EqualFoldAscii(s.substr(j, 9), "<!DOCTYPE")) {
          b.append(s.substr(written, j - written));
          b += "&lt;";
          written = j + 1;
        }
      }
    } else if (IsComment(c.state) && c.delim == Delim::kNone) {
      // A dropped script comment still separates tokens, a block comment
      // with a line end as a line end.
      if (c.state == State::kJSBlockCmt) {
        std::string_view body = s.substr(written, i1 - written);
        bool line_end = body.find_first_of("\n\r") != std::string_view::npos ||
                        body.find("\u2028") != std::string_view::npos || body.find("\u2029") != std::string_view::npos;
        b += line_end ? '\n' : ' ';
      } else if (c.state == State::kCSSBlockCmt) {
        b += ' ';
      }
      written = i1;
    }
    if (c.state != c1.state && IsComment(c1.state) && c1.delim == Delim::kNone) {
      // Keep what precedes the comment's opening "<!--", "/*" or "//".
      std::size_t cs = i1 - (c1.state == State::kHTMLCmt ? 4 : 2);
      b.append(s.substr(written, cs - written));
      written = i1;
    }
    // A step of length 0 is fine when the state changes, as at "</title>" in a title's text, which
    // only switches to the text state.
    if (i == i1 && c.state == c1.state) {
      // The transition function always moves; this guards against a loop.
      c = Context::Failed(ErrorCode::kBadHTML, "no progress in template text at " + Quote32(s.substr(i)));
      break;
    }
    c = c1;
    i = i1;
  }
  *changed = written != 0 && c.state != State::kError;
  // Copies the tail behind the last change. Comments inside attribute values are not dropped, so a
  // text ending in one keeps its tail.
  if (*changed && (!IsComment(c.state) || c.delim != Delim::kNone)) b.append(s.substr(written));
  return c;
}

}  // namespace tmpl::html
