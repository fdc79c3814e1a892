#include "internal/tmpl/html_escapers.h"

#include <array>
#include <vector>

#include "internal/rt/format.h"
#include "internal/rt/utf8.h"
#include "internal/rt/value.h"
#include "internal/tmpl/html_css.h"
#include "internal/tmpl/html_js.h"
#include "internal/tmpl/html_transition.h"

namespace tmpl::html {
namespace {

// The value a chain of non-nil pointers leads to.
rt::Any Indirect(const rt::Any& a) {
  if (a.IsNil() || a.kind() != rt::Kind::Ptr) return a;
  rt::Value v = rt::Value::Of(a);
  while (v.kind() == rt::Kind::Ptr && !v.IsNil()) v = v.Elem();
  return v.Interface();
}

// The text of one safe-content value, with its kind.
std::pair<std::string, ContentType> ContentOf(const rt::Any& a) {
  if (const auto* s = a.As<std::string>()) return {*s, ContentType::kPlain};
  if (const auto* s = a.As<CSS>()) return {s->v, ContentType::kCSS};
  if (const auto* s = a.As<HTML>()) return {s->v, ContentType::kHTML};
  if (const auto* s = a.As<HTMLAttr>()) return {s->v, ContentType::kHTMLAttr};
  if (const auto* s = a.As<JS>()) return {s->v, ContentType::kJS};
  if (const auto* s = a.As<JSStr>()) return {s->v, ContentType::kJSStr};
  if (const auto* s = a.As<URL>()) return {s->v, ContentType::kURL};
  if (const auto* s = a.As<Srcset>()) return {s->v, ContentType::kSrcset};
  return {std::string(), ContentType::kUnsafe};
}

// Replaces the characters of s that table names (by code point, below its
// size); with bad_runes false also the non-characters U+FDD0..U+FDEF and
// U+FFF0..U+FFFF, which unquoted attribute values must not hold.
template <std::size_t N>
std::string ReplaceHTML(std::string_view s, const std::array<std::string_view, N>& table, bool bad_runes) {
  std::string b;
  std::size_t written = 0;
  for (std::size_t i = 0; i < s.size();) {
    auto [r, w] = rt::DecodeRune(s.substr(i));
    if (r < N) {
      if (!table[r].empty()) {
        b.append(s.substr(written, i - written));
        b += table[r];
        written = i + w;
      }
    } else if (!bad_runes && ((r >= 0xFDD0 && r <= 0xFDEF) || (r >= 0xFFF0 && r <= 0xFFFF))) {
      b.append(s.substr(written, i - written));
      b += rt::Sprintf("&#x%x;", static_cast<std::int64_t>(r));
      written = i + w;
    }
    i += w;
  }
  if (written == 0) return std::string(s);
  b.append(s.substr(written));
  return b;
}

constexpr std::size_t kHTMLTableSize = '>' + 1;
using HTMLTable = std::array<std::string_view, kHTMLTableSize>;
using NospaceTable = std::array<std::string_view, '`' + 1>;

constexpr HTMLTable MakeHTMLTable(bool amp) {
  HTMLTable t{};
  t[0] = "\uFFFD";
  t['"'] = "&#34;";
  if (amp) t['&'] = "&amp;";
  t['\''] = "&#39;";
  t['+'] = "&#43;";
  t['<'] = "&lt;";
  t['>'] = "&gt;";
  return t;
}

// Unquoted attribute values also end at blanks, "=" and "`" (which some
// browsers take for a quote), and replace NUL by a reference.
constexpr NospaceTable MakeNospaceTable(bool amp) {
  NospaceTable t{};
  const HTMLTable html = MakeHTMLTable(amp);
  for (std::size_t i = 0; i < html.size(); ++i) t[i] = html[i];
  t[0] = "&#xfffd;";
  t['\t'] = "&#9;";
  t['\n'] = "&#10;";
  t['\v'] = "&#11;";
  t['\f'] = "&#12;";
  t['\r'] = "&#13;";
  t[' '] = "&#32;";
  t['='] = "&#61;";
  t['`'] = "&#96;";
  return t;
}

// The "Norm" tables keep "&", so that the entities of safe HTML stay as
// they are.
constexpr HTMLTable kHTMLTable = MakeHTMLTable(true);
constexpr HTMLTable kHTMLNormTable = MakeHTMLTable(false);
constexpr NospaceTable kNospaceTable = MakeNospaceTable(true);
constexpr NospaceTable kNospaceNormTable = MakeNospaceTable(false);

using Args = std::span<const rt::Any>;

std::string HTMLEscaper(Args args) {
  auto [s, t] = Stringify(args);
  if (t == ContentType::kHTML) return s;
  return ReplaceHTML(s, kHTMLTable, true);
}

std::string AttrEscaper(Args args) {
  auto [s, t] = Stringify(args);
  if (t == ContentType::kHTML) return ReplaceHTML(StripTags(s), kHTMLNormTable, true);
  return ReplaceHTML(s, kHTMLTable, true);
}

std::string RCDATAEscaper(Args args) {
  auto [s, t] = Stringify(args);
  if (t == ContentType::kHTML) return ReplaceHTML(s, kHTMLNormTable, true);
  return ReplaceHTML(s, kHTMLTable, true);
}

std::string NospaceEscaper(Args args) {
  auto [s, t] = Stringify(args);
  // An empty unquoted value would make the text after it the value.
  if (s.empty()) return std::string(kFilterFailsafe);
  if (t == ContentType::kHTML) return ReplaceHTML(StripTags(s), kNospaceNormTable, false);
  return ReplaceHTML(s, kNospaceTable, false);
}

std::string CommentEscaper(Args) { return std::string(); }

std::string HTMLNameFilter(Args args) {
  auto [s, t] = Stringify(args);
  if (t == ContentType::kHTMLAttr) return s;
  // An empty name would make the value that follows belong to the
  // attribute before it.
  if (s.empty()) return std::string(kFilterFailsafe);
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (AttrType(s) != ContentType::kPlain) return std::string(kFilterFailsafe);
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return std::string(kFilterFailsafe);
  }
  return s;
}

std::string URLFilter(Args args) {
  auto [s, t] = Stringify(args);
  if (t == ContentType::kURL) return s;
  if (!IsSafeURL(s)) return "#" + std::string(kFilterFailsafe);
  return s;
}

std::string URLProcessor(bool norm, Args args) {
  auto [s, t] = Stringify(args);
  return EscapeURL(s, norm || t == ContentType::kURL);
}

std::string URLEscaper(Args args) { return URLProcessor(false, args); }
std::string URLNormalizer(Args args) { return URLProcessor(true, args); }

bool IsHTMLSpace(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool IsHTMLSpaceOrAsciiAlnum(char c) {
  return IsHTMLSpace(c) || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// One image candidate of a srcset, s[left:right]: its URL normalised when
// safe and its descriptor plain, else the failsafe URL.
void FilterSrcsetElement(std::string_view s, std::size_t left, std::size_t right, std::string& b) {
  std::size_t start = left;
  while (start < right && IsHTMLSpace(s[start])) ++start;
  std::size_t end = right;
  for (std::size_t i = start; i < right; ++i) {
    if (IsHTMLSpace(s[i])) {
      end = i;
      break;
    }
  }
  std::string_view url = s.substr(start, end - start);
  if (IsSafeURL(url)) {
    bool metadata_ok = true;
    for (std::size_t i = end; i < right; ++i) metadata_ok = metadata_ok && IsHTMLSpaceOrAsciiAlnum(s[i]);
    if (metadata_ok) {
      b.append(s.substr(left, start - left));
      b += EscapeURL(url, true);
      b.append(s.substr(end, right - end));
      return;
    }
  }
  b += "#";
  b += kFilterFailsafe;
}

std::string SrcsetEscaper(Args args) {
  auto [s, t] = Stringify(args);
  if (t == ContentType::kSrcset) return s;
  std::string b;
  if (t == ContentType::kURL) {
    // Normalising drops the blanks that would separate a descriptor; a
    // comma would start another candidate.
    for (char c : EscapeURL(s, true)) {
      if (c == ',') b += "%2c";
      else b += c;
    }
    return b;
  }
  std::size_t written = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == ',') {
      FilterSrcsetElement(s, written, i, b);
      b += ',';
      written = i + 1;
    }
  }
  FilterSrcsetElement(s, written, s.size(), b);
  return b;
}

std::string JSStrEscaper(Args args) {
  auto [s, t] = Stringify(args);
  return ReplaceJS(s, t == ContentType::kJSStr ? JSTable::kStringNorm : JSTable::kString);
}

std::string JSRegexpEscaper(Args args) {
  auto [s, t] = Stringify(args);
  return EscapeJSRegexp(s);
}

std::string CSSEscaper(Args args) { return EscapeCSS(Stringify(args).first); }

std::string CSSValueFilter(Args args) {
  auto [s, t] = Stringify(args);
  if (t == ContentType::kCSS) return s;
  return FilterCSSValue(s);
}

// The arguments of a predefined escaper called with several of them, as
// one text.
std::string EvalArgs(Args args) {
  if (args.size() == 1) {
    if (const auto* s = args[0].As<std::string>()) return *s;
  }
  std::vector<rt::Any> shown;
  shown.reserve(args.size());
  for (const rt::Any& a : args) shown.push_back(IndirectToStringerOrError(a));
  return rt::SprintList(shown);
}

constexpr std::array kFuncs = std::to_array<EscaperFunc>({
    {"_eval_args_", EvalArgs},
    {"_html_template_attrescaper", AttrEscaper},
    {"_html_template_commentescaper", CommentEscaper},
    {"_html_template_cssescaper", CSSEscaper},
    {"_html_template_cssvaluefilter", CSSValueFilter},
    {"_html_template_htmlescaper", HTMLEscaper},
    {"_html_template_htmlnamefilter", HTMLNameFilter},
    {"_html_template_jsregexpescaper", JSRegexpEscaper},
    {"_html_template_jsstrescaper", JSStrEscaper},
    {"_html_template_jsvalescaper", EscapeJSValue},
    {"_html_template_nospaceescaper", NospaceEscaper},
    {"_html_template_rcdataescaper", RCDATAEscaper},
    {"_html_template_srcsetescaper", SrcsetEscaper},
    {"_html_template_urlescaper", URLEscaper},
    {"_html_template_urlfilter", URLFilter},
    {"_html_template_urlnormalizer", URLNormalizer},
});

}  // namespace

rt::Any IndirectToStringerOrError(const rt::Any& a) {
  if (a.IsNil()) return a;
  rt::Value v = rt::Value::Of(a);
  while (!v.type()->hooks.String && !v.type()->hooks.Error && v.kind() == rt::Kind::Ptr && !v.IsNil()) v = v.Elem();
  return v.Interface();
}

std::pair<std::string, ContentType> Stringify(Args args) {
  if (args.size() == 1) {
    auto content = ContentOf(Indirect(args[0]));
    if (content.second != ContentType::kUnsafe) return content;
  }
  std::vector<rt::Any> shown;
  shown.reserve(args.size());
  for (const rt::Any& a : args) {
    // Nil interfaces are left out rather than printed as "<nil>".
    if (!a.IsNil()) shown.push_back(IndirectToStringerOrError(a));
  }
  return {rt::SprintList(shown), ContentType::kPlain};
}

std::string EscapeHTML(std::string_view s) { return ReplaceHTML(s, kHTMLTable, true); }

std::string StripTags(std::string_view html) {
  std::string b;
  Context c;
  std::size_t i = 0;
  bool all_text = true;
  // The transition function keeps `<div title="1>2">` and `I <3 Ponies!`
  // apart.
  while (i != html.size()) {
    if (c.delim == Delim::kNone) {
      // The content of special elements is skipped as RCDATA is, not read
      // as script or style.
      auto [d, nread] = c.element != Element::kNone && !IsInTag(c.state) ? SpecialTagEnd(c, html.substr(i))
                                                                           : Transition(c, html.substr(i));
      std::size_t i1 = i + nread;
      if (c.state == State::kText || c.state == State::kRCDATA) {
        // The text up to the start of the tag or comment.
        const std::size_t j = d.state != c.state ? TextEnd(html, i, i1) : i1;
        b.append(html.substr(i, j - i));
      } else {
        all_text = false;
      }
      c = d;
      i = i1;
      continue;
    }
    std::size_t i1 = html.find_first_of(DelimEnds(c.delim), i);
    if (i1 == std::string_view::npos) break;
    if (c.delim != Delim::kSpaceOrTagEnd) ++i1;  // the closing quote
    Context tag;
    tag.state = State::kTag;
    tag.element = c.element;
    c = tag;
    i = i1;
  }
  if (all_text) return std::string(html);
  if (c.state == State::kText || c.state == State::kRCDATA) b.append(html.substr(i));
  return b;
}

std::span<const EscaperFunc> EscaperFuncs() { return kFuncs; }

std::string_view EquivalentPredefined(std::string_view escaper) {
  if (escaper == "_html_template_attrescaper" || escaper == "_html_template_htmlescaper" ||
      escaper == "_html_template_rcdataescaper") {
    return "html";
  }
  if (escaper == "_html_template_urlescaper" || escaper == "_html_template_urlnormalizer") return "urlquery";
  return "";
}

}  // namespace tmpl::html
