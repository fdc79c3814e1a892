// Text tests shared by the model's files.
#pragma once

#include <string_view>

namespace ydb::detail {

// Whether s holds sub, ASCII letters compared without regard to case.
bool containsFold(std::string_view s, std::string_view sub);
// The number of "?" in s.
std::size_t countPlaceholders(std::string_view s);

}  // namespace ydb::detail
