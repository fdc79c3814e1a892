/*
 * Turns template values into script source, either as text inside a string or regexp literal or as
 * a whole JavaScript value. ReplaceJS does the literal cases with one scan over a table chosen by
 * the caller, each table built at compile time on top of the previous one. EscapeJSValue instead
 * goes through JSON, after giving JS and JSStr values their own shortcuts, and then adjusts the
 * result where JSON and script differ.
 */
#include "internal/tmpl/html_js.h"

#include <array>

#include "internal/json/json.h"
#include "internal/rt/format.h"
#include "internal/rt/utf8.h"
#include "internal/rt/value.h"
#include "internal/tmpl/html_content.h"
#include "internal/tmpl/html_escapers.h"

namespace tmpl::html {
namespace {

using Table = std::array<std::string_view, 0x80>;

// Entries not set here stay empty, which ReplaceJS reads as "copy the character unchanged".
constexpr Table MakeLowTable() {
  Table t{};
  constexpr std::string_view kControls[0x20] = {
      "\\u0000", "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005", "\\u0006", "\\u0007",
      "\\u0008", "\\t",     "\\n",     "\\u000b", "\\f",     "\\r",     "\\u000e", "\\u000f",
      "\\u0010", "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017",
      "\\u0018", "\\u0019", "\\u001a", "\\u001b", "\\u001c", "\\u001d", "\\u001e", "\\u001f",
  };
  for (int i = 0; i < 0x20; ++i) t[i] = kControls[i];
  return t;
}

// HTML's special characters are written as \u escapes, so that the result
// may also stand in an attribute without further escaping.
constexpr Table MakeStringTable(bool backslash) {
  Table t = MakeLowTable();
  t['"'] = "\\u0022";
  t['&'] = "\\u0026";
  t['\''] = "\\u0027";
  t['+'] = "\\u002b";
  t['/'] = "\\/";
  t['<'] = "\\u003c";
  t['>'] = "\\u003e";
  t['`'] = "\\u0060";
  if (backslash) t['\\'] = "\\\\";
  return t;
}

constexpr Table MakeRegexpTable() {
  Table t = MakeStringTable(true);
  t['$'] = "\\$";
  t['('] = "\\(";
  t[')'] = "\\)";
  t['*'] = "\\*";
  t['-'] = "\\-";
  t['.'] = "\\.";
  t['?'] = "\\?";
  t['['] = "\\[";
  t[']'] = "\\]";
  t['^'] = "\\^";
  t['{'] = "\\{";
  t['|'] = "\\|";
  t['}'] = "\\}";
  return t;
}

constexpr Table kStringTable = MakeStringTable(true);
constexpr Table kStringNormTable = MakeStringTable(false);
constexpr Table kRegexpTable = MakeRegexpTable();

// EscapeJSValue tests the first and last character with this, so 42 and true get blanks around
// them while quoted strings, arrays and objects do not.
bool IsJSIdentPart(char32_t r) {
  return r == '$' || r == '_' || (r >= '0' && r <= '9') || (r >= 'A' && r <= 'Z') || (r >= 'a' && r <= 'z');
}

// The hook is tested before each step, so a pointer type with its own MarshalJSON is not followed
// past it. A nil pointer is returned as it is.
rt::Any IndirectToJSONMarshaler(const rt::Any& a) {
  if (a.IsNil()) return a;
  rt::Value v = rt::Value::Of(a);
  while (!v.type()->hooks.MarshalJSON && v.kind() == rt::Kind::Ptr && !v.IsNil()) v = v.Elem();
  return v.Interface();
}

}  // namespace

std::string ReplaceJS(std::string_view s, JSTable table) {
  const Table& t = table == JSTable::kString       ? kStringTable
                   : table == JSTable::kStringNorm ? kStringNormTable
                                                   : kRegexpTable;
  std::string b;
  // Input before this offset is already in b. A replacement moves it past the character replaced,
  // so it stays 0 only if nothing was replaced, and the input is then copied whole.
  std::size_t written = 0;
  for (std::size_t i = 0; i < s.size();) {
    auto [r, w] = rt::DecodeRune(s.substr(i));
    std::string_view repl;
    if (r < 0x80) repl = t[r];
    else if (r == 0x2028) repl = "\\u2028";
    else if (r == 0x2029) repl = "\\u2029";
    if (!repl.empty()) {
      b.append(s.substr(written, i - written));
      b += repl;
      written = i + w;
    }
    i += w;
  }
  if (written == 0) return std::string(s);
  b.append(s.substr(written));
  return b;
}

std::string EscapeJSString(std::string_view s) { return ReplaceJS(s, JSTable::kString); }

std::string EscapeJSRegexp(std::string_view s) {
  // No replacement is empty, so the result is empty only for empty input.
  std::string r = ReplaceJS(s, JSTable::kRegexp);
  // An empty regexp between slashes would start a line comment.
  if (r.empty()) return "(?:)";
  return r;
}

std::string EscapeJSValue(std::span<const rt::Any> args) {
  rt::Any a;
  if (args.size() == 1) {
    a = IndirectToJSONMarshaler(args[0]);
    if (const auto* js = a.As<JS>()) return js->v;
    if (const auto* str = a.As<JSStr>()) return "\"" + str->v + "\"";
    // A type with String but no MarshalJSON is marshalled as its text, and so becomes a quoted
    // string.
    if (!a.IsNil() && !a.type()->hooks.MarshalJSON && a.type()->hooks.String) a = a.type()->hooks.String(a.data());
  } else {
    std::vector<rt::Any> shown;
    shown.reserve(args.size());
    // Unlike Stringify, this keeps nil arguments. The joined text is one string, so 1 and 2 give
    // the quoted string "1 2", and no arguments give an empty one.
    for (const rt::Any& arg : args) shown.push_back(IndirectToJSONMarshaler(arg));
    a = rt::SprintList(shown);
  }
  auto [bytes, err] = json::Marshal(a);
  if (err) {
    // The blank keeps the comment from joining a preceding "/" into "//".
    std::string msg = err->Error();
    std::string safe;
    for (std::size_t i = 0; i < msg.size(); ++i) {
      if (msg.compare(i, 2, "*/") == 0) {
        safe += "* /";
        ++i;
      } else {
        safe += msg[i];
      }
    }
    return " /* " + safe + " */null ";
  }
  std::string_view b(reinterpret_cast<const char*>(bytes.data()), bytes.Len());
  // A marshaler that writes nothing must not leave `x=y/*z` behind.
  if (b.empty()) return " null ";
  // Names and numbers must not run into keywords (in, instanceof, ...).
  bool pad = IsJSIdentPart(rt::DecodeRune(b).value) || IsJSIdentPart(rt::DecodeLastRune(b).value);
  std::string out;
  if (pad) out += ' ';
  std::size_t written = 0;
  // JSON allows U+2028 and U+2029 in strings; script does not.
  for (std::size_t i = 0; i < b.size();) {
    auto [r, w] = rt::DecodeRune(b.substr(i));
    if (r == 0x2028 || r == 0x2029) {
      out.append(b.substr(written, i - written));
      out += r == 0x2028 ? "\\u2028" : "\\u2029";
      written = i + w;
    }
    i += w;
  }
  // The early return needs both conditions, since with padding the leading blank is already in
  // out. The tail must go in before the closing blank.
  if (written == 0 && !pad) return std::string(b);
  out.append(b.substr(written));
  if (pad) out += ' ';
  return out;
}

}  // namespace tmpl::html
