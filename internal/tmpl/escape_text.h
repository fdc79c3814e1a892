// The escapers of the predefined functions html and js, as Go's
// text/template writes them (urlquery is yurl::Encode).
#pragma once

#include <string>
#include <string_view>

namespace tmpl {

// & ' < > " as entities, NUL as U+FFFD.
std::string HtmlEscape(std::string_view s);
// \ ' " < > & = and control characters escaped for a JavaScript string;
// characters that do not print as \uXXXX.
std::string JsEscape(std::string_view s);

}  // namespace tmpl
