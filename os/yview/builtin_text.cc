// Text functions: markup, URL coding, sub-texts, replacement, masking and
// case. Each works on the text of its last argument, the piped value.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "encoding/yurl/yurl.h"
#include "internal/rt/format.h"
#include "internal/rt/func.h"
#include "internal/rt/utf8.h"
#include "internal/tmpl/html_escapers.h"
#include "os/yview/builtin_entities.h"
#include "os/yview/builtin_families.h"
#include "text/ystr/ystr.h"
#include "util/yconv/yconv.h"

namespace yview::detail {
namespace {

using Any = rt::Any;
using Text = rt::Func<std::string(Any)>;

// The integer of an argument (a machine integer as it is, 0 for none, a
// decimal text cut to its integer part) held to the range of int.
int IntOf(const Any& value) {
  const std::int64_t v = yconv::Int64(value);
  // Without the clamp the cast would keep the low 32 bits alone: 4294967297 would turn into 1
  // instead of 2147483647.
  return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Going byte by byte is fine for UTF-8, as the five characters are ASCII and cannot occur inside a
// longer sequence. An entity already in the text is encoded again through its ampersand.
std::string HtmlEncode(Any html) {
  const std::string s = yconv::String(html);
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '\'': out += "&#39;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&#34;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string HtmlDecode(Any html) { return DecodeHtmlEntities(yconv::String(html)); }

std::string UrlEncode(Any url) { return yurl::Encode(yconv::String(url)); }

// Malformed coding does not stop the render: the error's message takes the place of the text.
std::string UrlDecode(Any url) {
  auto [text, err] = yurl::Decode(yconv::String(url));
  return err ? err->Error() : text;
}

// Templates give start and length first and pipe the text in last, so the arguments are reordered
// here.
std::string SubStr(Any start, Any length, Any str) {
  return ystr::SubStrRune(yconv::String(str), IntOf(start), IntOf(length));
}

// A negative length ends in an error, while 0 is passed on.
rt::Result<std::string> StrLimit(Any length, Any suffix, Any str) {
  const int limit = IntOf(length);
  if (limit < 0) return {"", rt::NewError(rt::Sprintf("strlimit: negative length %d", limit))};
  return {ystr::StrLimitRune(yconv::String(str), limit, yconv::String(suffix)), nullptr};
}

std::string Concat(rt::Variadic<Any> values) {
  std::string out;
  for (const Any& v : values) out += yconv::String(v);
  return out;
}

std::string Replace(Any search, Any replace, Any str) {
  return ystr::Replace(yconv::String(str), yconv::String(search), yconv::String(replace));
}

// The share is checked against the characters before the first '@', or the whole text when there
// is none. For five characters, 120 percent gives 5 * 120 / 100 = 6 and is refused; for three it
// gives 360 / 100 = 3, cut to an integer, and passes.
rt::Result<std::string> HideStr(Any percent, Any hide, Any str) {
  const std::string text = yconv::String(str);
  const int share = IntOf(percent);
  const std::int64_t n = rt::DecodeRunes(std::string_view(text).substr(0, text.find('@'))).size();
  if (n * share / 100 > n) {
    return {"", rt::NewError(rt::Sprintf("hidestr: %d percent of %d characters masks more than there are", share, n))};
  }
  return {ystr::HideStr(text, share, yconv::String(hide)), nullptr};
}

// The result is ordinary text to the engine, so with auto-encoding on the span's own tags come out
// escaped as well.
std::string Highlight(Any key, Any color, Any str) {
  return ystr::Replace(yconv::String(str), yconv::String(key),
                       rt::Sprintf("<span style=\"color:%v;\">%v</span>", color, key));
}

}  // namespace

// Functions registered as Checked can report an error besides their text; the others have text as
// their sole result. An entry already in funcs under one of these names is replaced.
void AddTextFuncs(tmpl::FuncMap& funcs) {
  using Sub = rt::Func<std::string(Any, Any, Any)>;
  using Checked = rt::Func<rt::Result<std::string>(Any, Any, Any)>;
  funcs["text"] = Text([](Any html) { return tmpl::html::StripTags(yconv::String(html)); });
  for (const char* name : {"html", "htmlencode", "encode"}) funcs[name] = Text(HtmlEncode);
  for (const char* name : {"htmldecode", "decode"}) funcs[name] = Text(HtmlDecode);
  for (const char* name : {"url", "urlencode"}) funcs[name] = Text(UrlEncode);
  funcs["urldecode"] = Text(UrlDecode);
  funcs["substr"] = Sub(SubStr);
  funcs["strlimit"] = Checked(StrLimit);
  funcs["concat"] = rt::Func<std::string(rt::Variadic<Any>)>(Concat);
  funcs["replace"] = Sub(Replace);
  funcs["hidestr"] = Checked(HideStr);
  funcs["highlight"] = Sub(Highlight);
  funcs["toupper"] = Text([](Any str) { return ystr::ToUpper(yconv::String(str)); });
  funcs["tolower"] = Text([](Any str) { return ystr::ToLower(yconv::String(str)); });
  funcs["nl2br"] = Text([](Any str) { return ystr::Nl2Br(yconv::String(str)); });
}

}  // namespace yview::detail
