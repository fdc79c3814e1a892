// The stub of the framework's Go module wired into a sandbox.
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "cmd/yx/internal/yxtest/yxtest.h"

namespace yxtest {
namespace fs = std::filesystem;

const std::string& StubFolder() {
  // The string is never deleted, so the reference stays valid even while static objects are
  // destroyed at exit.
  static const std::string* const folder = new std::string(YX_STUB_FOLDER);
  return *folder;
}

void Sandbox::UseStub(std::string_view go_mod) const {
  const fs::path file = fs::path(Work()) / go_mod;
  // Appending keeps the module and go lines already there, so the go.mod has to be written before
  // this call.
  std::ofstream out(file, std::ios::app);
  out << "\nrequire " << kStubModule << " " << kStubVersion << "\n\nreplace " << kStubModule << " => " << StubFolder()
      << "\n";
  if (!out) throw std::runtime_error("appending the stub to " + file.string() + " failed");
}

std::string Sandbox::ServeStub(const std::vector<std::string>& versions) {
  const std::string proxy = Folder("proxy");
  for (const std::string& version : versions) WriteProxyModule(proxy, kStubModule, version, StubFolder());
  // Environment lets these entries replace its GOPROXY=off default, and they hold for every later
  // run of this sandbox.
  env.push_back("GOPROXY=file://" + proxy);
  env.push_back("GOSUMDB=off");
  return proxy;
}

std::string Sandbox::UseGopath() {
  const std::string src = Folder("gopath/src");
  const fs::path target = fs::path(src) / kStubModule;
  fs::create_directories(target.parent_path());
  // The copy makes target itself but not its parents, hence the call before it.
  fs::copy(StubFolder(), target, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  env.push_back("GO111MODULE=off");
  // The default -mod=mod has to go, since the go command rejects that flag outside module mode.
  env.push_back("GOFLAGS=");
  env.push_back("GOPATH=" + Root() + "/gopath:" + kDebianGoPath);
  return src;
}

}  // namespace yxtest
