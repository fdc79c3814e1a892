// The systems and architectures `build` can build for, in one fixed order.
#pragma once

#include <string>
#include <vector>

#include "internal/rt/slice.h"

namespace cmd {

// One target of a cross build.
struct Platform {
  std::string System;
  std::string Arch;
};

// The 30 targets, grouped by system, in the order they are built.
const std::vector<Platform>& BuildPlatforms();

// Whether value passes the filter: every value does when the filter is
// empty or starts with "all", else the value must equal one element.
bool PassesFilter(const rt::Strings& filter, const std::string& value);

}  // namespace cmd
