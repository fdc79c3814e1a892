// What a template prints for a value.
#pragma once

#include "internal/rt/any.h"
#include "internal/rt/value.h"

namespace tmpl::detail {

// The value as fmt is to print it: through a pointer to what it points to
// (a nil one stays), "<no value>" for no value, the pointer when only the
// pointer has String or Error; ok is false for funcs and channels, which
// print nothing useful.
rt::Any Printable(const rt::Value& v, bool* ok);

}  // namespace tmpl::detail
