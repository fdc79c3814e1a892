/*
 * Answers lookups from one map of build variables that lasts as long as the program; Info fills
 * its texts through the same Get that callers use.
 */
#include "os/ybuild/ybuild.h"

#include "os/ybuild/decode.h"

namespace ybuild {
namespace {

const rt::AnyMap& Variables() {
  // Never deleted, so code running during static destruction can still look variables up.
  static const rt::AnyMap* data = new rt::AnyMap(detail::Decode(detail::LinkedText()));
  return *data;
}

std::string Text(std::string_view key) {
  const rt::Ptr<yvar::Var> v = Get(key);
  return v ? v->String() : "";
}

}  // namespace

BuildInfo Info() {
  BuildInfo info{};
  info.Yondo = Text("yxVersion");
  info.Golang = Text("goVersion");
  info.Git = Text("builtGit");
  info.Time = Text("builtTime");
  info.Data = Variables();
  return info;
}

rt::Ptr<yvar::Var> Get(std::string_view name) {
  const rt::Any* v = Variables().Find(std::string(name));
  return v != nullptr ? yvar::New(*v) : nullptr;
}

rt::Ptr<yvar::Var> Get(std::string_view name, const rt::Any& def) {
  rt::Ptr<yvar::Var> v = Get(name);
  return v ? v : yvar::New(def);
}

}  // namespace ybuild
