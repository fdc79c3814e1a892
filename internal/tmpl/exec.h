// Execution: a tree rendered over the runtime layer's values with Go's
// rules, in a frozen set.
#pragma once

#include <string>

#include "internal/rt/any.h"
#include "internal/rt/error.h"
#include "internal/tmpl/set.h"

namespace tmpl::detail {

// Renders tree, one of set's, with data as dot, appending to out.
rt::error Render(const Set& set, const Tree& tree, const rt::Any& data, std::string& out);

}  // namespace tmpl::detail
