// The HTML mode's escaper: rewrites the trees a template reaches so that
// each action's output is escaped for the context it lands in.
#pragma once

#include <string_view>

#include "internal/rt/error.h"
#include "internal/tmpl/set.h"

namespace tmpl {

// Escapes the template name of set and every template it calls, adding
// the functions and the copies of trees it needs to set, and naming each
// escaped tree in set.escaped. Called once per name, under the set's lock,
// before the first render of that name.
rt::error EscapeForHtml(Set& set, std::string_view name);

}  // namespace tmpl
