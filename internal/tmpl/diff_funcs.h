// The functions the differential check installs on both sides (the Go
// program installs the same under the same names).
#pragma once

#include "internal/tmpl/set.h"

namespace tmpl::difftest {

FuncMap DiffFuncs();

}  // namespace tmpl::difftest
