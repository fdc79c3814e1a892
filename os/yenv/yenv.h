// The process environment as the framework sees it: variables read and set
// through the runtime's locked environment layer, and lists of "NAME=value"
// entries turned into maps and back.
//
//   yenv::Get("HOME")->String()             // the text; Get gives nil when unset
//   yenv::Get("PORT", 8080)->Int()          // 8080 when PORT is unset
//   yenv::Filter({"A=1", "B=2", "A=3"})     // A=3 and B=2, in no fixed order
#pragma once

#include <string>
#include <string_view>

#include "container/yvar/yvar.h"
#include "internal/rt/any.h"
#include "internal/rt/error.h"
#include "internal/rt/map.h"
#include "internal/rt/ptr.h"
#include "internal/rt/slice.h"

namespace yenv {

using EnvMap = rt::Map<std::string, std::string>;

// Every variable of the process, name to value.
EnvMap Map();

// A Var holding the variable's value when it is set (also to empty text),
// else nil; with a default, a Var of def instead of nil.
rt::Ptr<yvar::Var> Get(std::string_view name);
rt::Ptr<yvar::Var> Get(std::string_view name, const rt::Any& def);

// Sets a variable of the process. A name that is empty or holds "=" or a
// NUL byte, or a value with a NUL byte, cannot be set: the error says so
// and names both.
rt::error Set(std::string_view name, std::string_view value);
// Set, panicking with its error.
void MustSet(std::string_view name, std::string_view value);

// The entries as a map: each split at its first "=" (an entry that starts
// with "=" has the empty name), entries without "=" skipped, the last entry
// of a name winning. Names compare exactly.
EnvMap MapFromEnv(const rt::Strings& entries);
// "name=value" for every entry of the map, in no fixed order.
rt::Strings MapToEnv(const EnvMap& map);
// One entry per name, the last of each name, in no fixed order.
rt::Strings Filter(const rt::Strings& entries);

}  // namespace yenv
