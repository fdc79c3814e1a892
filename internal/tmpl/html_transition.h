// How template text moves the context: the transition function of the HTML
// mode over the text between actions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "internal/tmpl/html_context.h"

namespace tmpl::html {

// The context after the longest prefix of s that one step of the
// transition function consumes, and the length of that prefix. Inside an
// attribute value the step ends at the value's end, and the value's text is
// read with its character references decoded.
std::pair<Context, std::size_t> ContextAfterText(Context c, std::string_view s);

// One step of the transition function of c's own state over s.
std::pair<Context, std::size_t> Transition(Context c, std::string_view s);

// The end tag of c's special element (script, style, textarea, title):
// the text context at its "</", or c over all of s when there is none.
std::pair<Context, std::size_t> SpecialTagEnd(Context c, std::string_view s);

// The characters that end an attribute value with that delimiter.
std::string_view DelimEnds(Delim d);

// Where the text before a step that left the text state ends: at the "<"
// of the tag or comment the step entered, the last one in s[from:end].
std::size_t TextEnd(std::string_view s, std::size_t from, std::size_t end);

// The state of an attribute value of kind a.
State AttrStartState(Attr a);

// Walks the template text s from context c. Where the text must change to
// be safe ("<" that starts no tag becomes "&lt;"; HTML comments, and script
// and style comments outside attributes, are dropped), the changed text is
// put in *rewritten and *changed is set. Returns the context after s.
Context EscapeTextNode(Context c, std::string_view s, std::string* rewritten, bool* changed);

// Whether a script element of this type attribute holds script.
bool IsJSType(std::string_view mime_type);

}  // namespace tmpl::html
