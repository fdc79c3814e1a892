#include "os/ybuild/ybuild.h"

#include "internal/rt/format.h"
#include "os/ybuild/decode.h"

namespace ybuild {
namespace {

const rt::AnyMap& Variables() {
  static const rt::AnyMap* data = new rt::AnyMap(detail::Decode(detail::LinkedText()));
  return *data;
}

std::string Text(std::string_view key) {
  const rt::Any v = Get(key);
  return v.IsNil() ? "" : rt::Sprint(v);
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

rt::Any Get(std::string_view name, const rt::Any& def) {
  const rt::Any* v = Variables().Find(std::string(name));
  return v != nullptr ? *v : def;
}

}  // namespace ybuild
