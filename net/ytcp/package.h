// The framing of packages: the option checks and the header.
#pragma once

#include "internal/rt/error.h"
#include "net/ytcp/ytcp.h"

namespace ytcp::detail {

inline constexpr rt::Int kMaxHeaderSize = 4;
inline constexpr rt::Int kMaxDataSize = 2147483647;

// The option with its defaults filled in, or the reason it cannot frame
// packages: a header size outside 1 to 4, a data size that is negative,
// above 2147483647 or more than the header can announce.
rt::Result<PkgOption> ResolvePkgOption(const PkgOption& option);

}  // namespace ytcp::detail
