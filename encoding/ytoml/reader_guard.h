// The text toml++ is given. Its whitespace test is undefined for the
// characters U+FC46 to U+FEFE, so they never reach it raw: in basic
// strings they become the escapes that stand for them, in comments a
// question mark; anywhere else the text is refused.
#pragma once

#include <string>
#include <string_view>

#include "internal/rt/error.h"

namespace ytoml::detail {

rt::Result<std::string> GuardedText(std::string_view text);

}  // namespace ytoml::detail
