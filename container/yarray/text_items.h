// The reads both text arrays answer alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "internal/rt/any.h"
#include "internal/rt/map.h"
#include "internal/rt/slice.h"

namespace yarray::detail {

// The texts' yconv::Int64 values added up.
std::int64_t SumTexts(const rt::Strings& items);
std::string JoinTexts(const rt::Strings& items, std::string_view glue);
rt::Map<std::string, rt::Int> CountTexts(const rt::Strings& items);
rt::AnyList TextsAsAnys(const rt::Strings& items);
// Some item equals value under Unicode simple case folding.
bool ContainsFold(const rt::Strings& items, std::string_view value);

}  // namespace yarray::detail
