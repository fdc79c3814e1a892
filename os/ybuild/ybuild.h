// The build information stamped into a program when it is linked: the
// base64 form of a JSON object, decoded once when it is first asked for.
//
//   ybuild::Info().Git        // the commit text the build put in
//   ybuild::Get("builtTime")  // a Var; nil when the build put none in
#pragma once

#include <string>
#include <string_view>

#include "container/yvar/yvar.h"
#include "internal/rt/any.h"
#include "internal/rt/map.h"
#include "internal/rt/ptr.h"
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
// A Var of the build variable, else nil; with a default, a Var of def
// instead of nil.
rt::Ptr<yvar::Var> Get(std::string_view name);
rt::Ptr<yvar::Var> Get(std::string_view name, const rt::Any& def);

}  // namespace ybuild
