// Internal utilities shared by the framework packages.
//
//   utils::FormatEnvKey("yx.ycfg.path");      // "YX_YCFG_PATH"
//   utils::IsInt(rt::Any(5));                  // true
//   utils::SplitAndTrim(" a , b ", ",");       // "a", "b"
#pragma once

#include "internal/utils/keys.h"
#include "internal/utils/kinds.h"
#include "internal/utils/text.h"
