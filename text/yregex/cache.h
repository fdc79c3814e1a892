// The pattern cache behind every yregex function.
#pragma once

#include <cstdint>
#include <string_view>

#include "internal/rt/error.h"

namespace re2 {
class RE2;
}

namespace yregex {

// A compiled pattern; the cache keeps every one it hands out alive until the
// process ends, so callers share it without counting references.
using Regexp = const re2::RE2*;

// The compiled pattern from the cache, compiling and storing it on a miss;
// a pattern that does not compile gives the compile error and is not stored.
rt::Result<Regexp> getRegexp(std::string_view pattern);

// How many compilations the cache has run since the process started.
std::uint64_t CompileCount();

}  // namespace yregex
