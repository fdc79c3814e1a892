/*
 * Runs a program found by name as a child in a given folder and waits for its result, with the
 * module upgrade built on top as a go get call.
 */
#include "cmd/yx/internal/cmd/up_go.h"

#include <string>

#include "errors/yerror/yerror.h"
#include "os/yproc/yproc.h"

namespace cmd {

rt::error RunIn(const rt::Context& ctx, std::string_view folder, std::string_view program, const rt::Strings& args) {
  const std::string path = yproc::SearchBinary(program);
  if (path.empty()) return yerror::Newf("program \"%s\" not found", program);
  yproc::ProcessPtr p = yproc::NewProcess(path, args);
  p->Dir = std::string(folder);
  return p->Run(ctx);
}

rt::error GoGetLatest(const rt::Context& ctx, std::string_view folder, std::string_view module) {
  return RunIn(ctx, folder, "go", {"get", "-u", std::string(module) + "@latest"});
}

}  // namespace cmd
