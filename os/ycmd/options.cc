/*
 * Answers lookups on the process-wide option reader with a new Var, or nil when nothing is found.
 * The environment variants try the command line first, then the environment, then the default.
 */
#include <string>

#include "internal/command/command.h"
#include "internal/rt/env.h"
#include "internal/utils/keys.h"
#include "os/ycmd/parser.h"

namespace ycmd {
namespace {

rt::Ptr<yvar::Var> VarOf(std::string text) { return rt::New<yvar::Var>(rt::Any(std::move(text))); }

}  // namespace

rt::Ptr<yvar::Var> GetOpt(std::string_view name) { return GetOpt(name, ""); }

rt::Ptr<yvar::Var> GetOpt(std::string_view name, std::string_view def) {
  // Presence is checked apart from the value, so an option given with empty text wins over the
  // default.
  if (command::ContainsOpt(name)) return VarOf(command::GetOpt(name));
  if (!def.empty()) return VarOf(std::string(def));
  return nullptr;
}

rt::Ptr<yvar::Var> GetOptWithEnv(std::string_view key) {
  if (rt::Ptr<yvar::Var> v = GetOpt(utils::FormatCmdKey(key))) return v;
  if (auto value = rt::LookupEnv(utils::FormatEnvKey(key))) return VarOf(std::move(*value));
  return nullptr;
}

rt::Ptr<yvar::Var> GetOptWithEnv(std::string_view key, const rt::Any& def) {
  if (rt::Ptr<yvar::Var> v = GetOptWithEnv(key)) return v;
  // An empty default still yields a Var here, unlike in GetOpt above.
  return rt::New<yvar::Var>(def);
}

rt::Strings GetArgAll() { return rt::Strings(command::GetArgAll()); }

rt::Map<std::string, std::string> GetOptAll() {
  const auto& options = command::GetOptAll();
  auto out = rt::Map<std::string, std::string>::Make(options.size());
  for (const auto& [name, value] : options) out.Set(name, value);
  return out;
}

}  // namespace ycmd
