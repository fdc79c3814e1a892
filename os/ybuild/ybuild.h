// The build information stamped into a program when it is linked: the
// base64 form of a JSON object, decoded once when it is first asked for.
//
//   ybuild::Info().Git        // the commit text the build put in
//   ybuild::Get("builtTime")  // an Any; nil when absent
#pragma once

#include <string>
#include <string_view>

#include "internal/rt/any.h"
#include "internal/rt/map.h"
#include "internal/rt/record.h"

namespace ybuild {

// The framework's version text.
inline constexpr std::string_view kVersion = "v2.5.0";

struct BuildInfo {
  YX_RECORD(BuildInfo, "github.com/yondo/yx/os/ybuild");
  YX_FIELD(Yondo, "", std::string);   // "yxVersion"
  YX_FIELD(Golang, "", std::string);  // "goVersion"
  YX_FIELD(Git, "", std::string);     // "builtGit"
  YX_FIELD(Time, "", std::string);    // "builtTime"
  YX_FIELD(Data, "", rt::AnyMap);     // every build variable
};

// The four texts (empty for an absent key) and the variables.
BuildInfo Info();
// The build variable, else def (nil when none is given).
rt::Any Get(std::string_view name, const rt::Any& def = rt::Any());

}  // namespace ybuild
