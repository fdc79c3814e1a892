#include "os/yenv/yenv.h"

#include <cerrno>

#include "errors/yerror/yerror.h"
#include "internal/platform/platform.h"
#include "internal/rt/env.h"
#include "internal/rt/panic.h"

namespace yenv {

EnvMap Map() {
  return MapFromEnv(rt::Environ());
}

rt::Ptr<yvar::Var> Get(std::string_view name) {
  if (std::optional<std::string> value = rt::LookupEnv(name)) return yvar::New(std::move(*value));
  return nullptr;
}

rt::Ptr<yvar::Var> Get(std::string_view name, const rt::Any& def) {
  rt::Ptr<yvar::Var> v = Get(name);
  return v ? v : yvar::New(def);
}

rt::error Set(std::string_view name, std::string_view value) {
  const bool valid = !name.empty() && name.find_first_of(std::string_view("=\0", 2)) == std::string_view::npos &&
                     value.find('\0') == std::string_view::npos;
  if (!valid) {
    return yerror::Wrapf(std::make_shared<platform::Errno>(EINVAL),
                         "set environment key-value failed with key \"%s\", value \"%s\"", name, value);
  }
  rt::Setenv(name, value);
  return nullptr;
}

void MustSet(std::string_view name, std::string_view value) {
  if (rt::error err = Set(name, value)) rt::Throw(err);
}

EnvMap MapFromEnv(const rt::Strings& entries) {
  EnvMap map = EnvMap::Make(entries.Len());
  for (const std::string& entry : entries) {
    const std::size_t eq = entry.find('=');
    if (eq == std::string::npos) continue;
    map.Set(entry.substr(0, eq), entry.substr(eq + 1));
  }
  return map;
}

rt::Strings MapToEnv(const EnvMap& map) {
  rt::Strings out = rt::Strings::Make(0, map.Len());
  for (const auto& [name, value] : map) out.Append(name + "=" + value);
  return out;
}

rt::Strings Filter(const rt::Strings& entries) { return MapToEnv(MapFromEnv(entries)); }

}  // namespace yenv
