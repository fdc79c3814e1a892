/*
 * Defines EscapeForHtml so that each call fails with one fixed error.
 */
#include "internal/tmpl/html_escape.h"

namespace tmpl {

rt::error EscapeForHtml(Set&, std::string_view) { return rt::NewError("html mode is not available"); }

}  // namespace tmpl
