// The escapers the HTML mode puts at the end of each action's pipeline, one
// per kind of place in a page, and the template functions that call them.
// Each turns its arguments into text as the text mode prints them (the
// safe-content types of html_content.h keeping their kind), then makes the
// text safe for its place.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "internal/rt/any.h"
#include "internal/tmpl/html_content.h"

namespace tmpl::html {

// What the filters write in place of a value they refuse.
inline constexpr std::string_view kFilterFailsafe = "ZgotmplZ";

// The text of the arguments and its kind: one argument of a safe-content
// type (through pointers) keeps its kind; otherwise the arguments are
// printed as Go's fmt.Sprint prints them, nil interfaces left out.
std::pair<std::string, ContentType> Stringify(std::span<const rt::Any> args);

// The value a chain of pointers leads to, stopping at a value whose type
// has a String or Error method.
rt::Any IndirectToStringerOrError(const rt::Any& a);

// The escapers over one text, for callers that have the text already.
std::string EscapeHTML(std::string_view s);
std::string EscapeURL(std::string_view s, bool normalize);
std::string EscapeJSString(std::string_view s);
std::string EscapeJSRegexp(std::string_view s);
bool IsSafeURL(std::string_view s);
// The text of markup without its tags and comments.
std::string StripTags(std::string_view html);

// The template functions, by the names the escaping pass calls them by.
struct EscaperFunc {
  std::string_view name;
  std::string (*fn)(std::span<const rt::Any> args);
};
std::span<const EscaperFunc> EscaperFuncs();

// The template function name of the escaper that a predefined function
// ("html", "urlquery") may stand in for, or empty.
std::string_view EquivalentPredefined(std::string_view escaper);

}  // namespace tmpl::html
