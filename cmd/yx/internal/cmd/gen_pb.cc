#include "cmd/yx/internal/cmd/gen_pb.h"

#include <string>

#include "cmd/yx/internal/cmd/gen_pb_internal.h"
#include "cmd/yx/internal/settings/settings.h"
#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "os/yfile/yfile.h"
#include "os/yproc/yproc.h"
#include "util/ytag/ytag.h"

namespace cmd {
namespace {

// The output folders of a run.
struct Folders {
  std::string proto;
  std::string api;
  std::string ctrl;  // empty: no controllers
};

// The proto, API and controller folders as real paths. Without the proto
// folder the working folder serves when it holds proto files itself; then
// the API files go beside them unless the API folder exists, and
// controllers are written only when their folder exists.
Folders Resolve(const CGenPbInput& in) {
  Folders f{yfile::RealPath(in.Path), yfile::RealPath(in.OutputApi), yfile::RealPath(in.OutputCtrl)};
  bool working_folder = false;
  if (f.proto.empty()) {
    auto [here, err] = yfile::ScanDirFile(yfile::Pwd(), "*.proto", false);
    if (err || here.Empty()) mlog::Fatalf("proto files folder \"%s\" does not exist", in.Path);
    f.proto = yfile::Pwd();
    working_folder = true;
  }
  if (f.api.empty()) {
    if (!working_folder) mlog::Fatalf("output api folder \"%s\" does not exist", in.OutputApi);
    f.api = f.proto;
  }
  if (f.ctrl.empty() && !working_folder) mlog::Fatalf("output controller folder \"%s\" does not exist", in.OutputCtrl);
  return f;
}

}  // namespace

void RegisterGenPbTexts() {
  ytag::Sets({
      {"CGenPbConfig", "yxcli.gen.pb"},
      {"CGenPbBrief", "parse proto files and generate protobuf go files"},
      {"CGenPbEg", "\nyx gen pb\nyx gen pb -p . -a . -p .\n"},
  });
}

rt::Result<rt::Ptr<CGenPbOutput>> CGenPb::Pb(const rt::Context& ctx, CGenPbInput in) {
  const std::string protoc = yproc::SearchBinary("protoc");
  if (protoc.empty()) {
    mlog::Fatalf("command \"protoc\" not found in your environment, please install protoc first: %s",
                 settings::ProtocAddress());
  }
  const Folders folders = Resolve(in);
  auto [files, err] = yfile::ScanDirFile(folders.proto, "*.proto", true);
  if (err) mlog::Fatal(err->Error());
  if (files.Empty()) mlog::Fatalf("no proto files found in folder \"%s\"", in.Path);
  if (rt::error chdir_err = yfile::Chdir(folders.proto)) mlog::Fatal(chdir_err->Error());
  for (const std::string& file : files) {
    // An argument vector: no path reaches a shell.
    yproc::ProcessPtr run = yproc::NewProcess(protoc, {
                                                          "--proto_path=" + yfile::Pwd(),
                                                          "--go_out=paths=source_relative:" + folders.api,
                                                          "--go-grpc_out=paths=source_relative:" + folders.api,
                                                          file,
                                                      });
    mlog::Print(run->String());
    if (rt::error run_err = run->Run(ctx)) mlog::Fatal(run_err->Error());
  }
  if (rt::error tag_err = genpb::generateStructTag(ctx, folders.api)) return {nullptr, tag_err};
  if (!folders.ctrl.empty()) {
    if (rt::error ctrl_err = genpb::generateController(folders.api, folders.ctrl)) return {nullptr, ctrl_err};
  }
  mlog::Print("done!");
  return {nullptr, nullptr};
}

}  // namespace cmd
