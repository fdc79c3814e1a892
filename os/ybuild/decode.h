// Decoding the stamped build text.
#pragma once

#include <string_view>

#include "internal/rt/any.h"

namespace ybuild::detail {

// The build variables of text. Empty text gives none. Text that is not
// base64 gives none and is reported to the internal log; JSON that does
// not decode is reported there too and what was decoded stays. Otherwise
// "yxVersion" and "goVersion" are set to the framework's and the
// compiler's versions. Numbers stay number texts.
rt::AnyMap Decode(std::string_view text);

// The text the link step put in; empty when it put none.
std::string_view LinkedText();

}  // namespace ybuild::detail
