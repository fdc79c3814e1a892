// gRPC controllers for the services of the generated "*_grpc.pb.go" files.
#include <string>

#include "cmd/yx/internal/cmd/gen_pb_internal.h"
#include "cmd/yx/internal/utility/utils/utils.h"
#include "os/yfile/yfile.h"
#include "text/yregex/yregex.h"
#include "text/ystr/ystr.h"

namespace cmd::genpb {
namespace {

// The three placeholders are filled in by doGenerateController. The embedded Unimplemented server
// gives Controller the whole service interface, so the Go code compiles even where a method has no
// stub.
constexpr std::string_view kRegistration =
    "\npackage {Package}\n\ntype Controller struct {\n\t{Version}.Unimplemented{Name}Server\n}\n\n"
    "func Register(s *grpcx.GrpcServer) {\n\t{Version}.Register{Name}Server(s.Server, &Controller{})\n}\n";

// A method line of a service interface as the controller writes it. Unary
// methods get named parameters and results of the version package; the
// streaming forms get the stream types qualified and named, and return
// only an error; any other line is kept.
generateCtrlMethod Method(const std::string& line, const std::string& v) {
  // Both defaults hold for a line that none of the patterns below match: the name is the text
  // before the first "(", or the whole line without one, and the definition is the line itself.
  generateCtrlMethod method{line.substr(0, line.find('(')), line};
  // A match yields the whole text plus three groups, hence the length of 4. With v "v1",
  // "SayHello(context.Context, *HelloRequest) (*HelloReply, error)" becomes "SayHello(ctx
  // context.Context, req *v1.HelloRequest) (res *v1.HelloReply, err error)".
  if (auto [m, err] = yregex::MatchString(R"(^(\w+)\(context\.Context, \*(\w+)\) \(\*(\w+), error\)$)", line);
      m.Len() == 4) {
    method.Definition =
        m[1] + "(ctx context.Context, req *" + v + "." + m[2] + ") (res *" + v + "." + m[3] + ", err error)";
  } else if (auto [s, s_err] = yregex::MatchString(R"(^(\w+)\(\*(\w+), (\w+)\) error$)", line); s.Len() == 4) {
    method.Definition = s[1] + "(req *" + v + "." + s[2] + ", stream " + v + "." + s[3] + ") error";
    method.Streaming = true;
  } else if (auto [b, b_err] = yregex::MatchString(R"(^(\w+)\((\w+)\) error$)", line); b.Len() == 3) {
    method.Definition = b[1] + "(stream " + v + "." + b[2] + ") error";
    method.Streaming = true;
  }
  return method;
}

std::string Stub(const generateCtrlMethod& method) {
  // The returned values must agree with the results in the definition: a streaming method has only
  // an error, a unary one also has a response, which is nil here.
  const std::string_view result =
      method.Streaming ? "yerror.NewCode(ycode.CodeNotImplemented)" : "nil, yerror.NewCode(ycode.CodeNotImplemented)";
  return "\nfunc (*Controller) " + method.Definition + " {\n\treturn " + std::string(result) + "\n}\n";
}

// The texts of the Go files directly in the folder, in name order, joined
// by line breaks.
rt::Result<std::string> FolderText(const std::string& folder) {
  auto [files, err] = yfile::ScanDirFile(folder, "*.go", false);
  if (err) return {"", err};
  rt::Strings texts;
  for (const std::string& file : files) texts.Append(yfile::GetContents(file));
  return {ystr::Join(texts, "\n"), nullptr};
}

}  // namespace

std::vector<generateCtrl> parseControllerText(std::string_view text, std::string_view package,
                                              std::string_view version) {
  std::vector<generateCtrl> out;
  // The lazy body ends at the first closing brace. "type GreeterServer interface {" gives the name
  // "Greeter", because the pattern takes "Server" off the end.
  auto [services, err] = yregex::MatchAllString(R"(type (\w+)Server interface {([\s\S]+?)})", text);
  for (const rt::Strings& service : services) {
    generateCtrl ctrl{service[1], std::string(package), std::string(version), {}};
    for (const std::string& raw : ystr::Split(service[2], "\n")) {
      const std::string line = ystr::Trim(raw);
      // Only exported methods pass. The test for a capital first letter also drops comment lines
      // and the unexported mustEmbedUnimplementedGreeterServer().
      if (line.empty() || line[0] < 'A' || line[0] > 'Z' || yregex::IsMatchString("^//.+", line)) continue;
      ctrl.Methods.push_back(Method(line, ctrl.Version));
    }
    // An Unsafe...Server interface matches the pattern too, but holds just an unexported method,
    // so it is dropped here and gets no controller.
    if (!ctrl.Methods.empty()) out.push_back(std::move(ctrl));
  }
  return out;
}

// Package and version come from the path alone: "api/my-app/v1/x_grpc.pb.go" gives package
// "my_app" and version "v1". The hyphen is replaced because a Go package name cannot contain one.
rt::Result<std::vector<generateCtrl>> parseControllers(std::string_view file_path) {
  if (!yfile::IsFile(file_path)) return {{}, rt::NewError("file \"" + std::string(file_path) + "\" does not exist")};
  const std::string folder = yfile::Dir(file_path);
  return {parseControllerText(yfile::GetContents(file_path), ystr::Replace(yfile::Basename(yfile::Dir(folder)), "-", "_"),
                              yfile::Basename(folder)),
          nullptr};
}

rt::error generateController(std::string_view api_folder, std::string_view ctrl_folder) {
  auto [files, err] = yfile::ScanDirFile(api_folder, "*_grpc.pb.go", true);
  if (err) return err;
  // All files are parsed before the first controller is written, so a parse error leaves the
  // controller folder untouched.
  std::vector<generateCtrl> ctrls;
  for (const std::string& file : files) {
    auto [found, parse_err] = parseControllers(file);
    if (parse_err) return parse_err;
    ctrls.insert(ctrls.end(), found.begin(), found.end());
  }
  // Without services the function returns before the controller folder is used, so that folder
  // need not exist for messages alone.
  if (ctrls.empty()) return nullptr;
  for (const generateCtrl& ctrl : ctrls) {
    if (rt::error gen_err = doGenerateController(ctrl_folder, ctrl)) return gen_err;
  }
  return utils::ReplaceGeneratedContentYXV2(ctrl_folder);
}

rt::error doGenerateController(std::string_view ctrl_folder, const generateCtrl& ctrl) {
  const std::string folder = yfile::Join(ctrl_folder, ctrl.Package);
  const std::string file = yfile::Join(folder, ctrl.Package + ".go");
  if (rt::error err = yfile::Mkdir(folder)) return err;
  // This is recorded before the file is written, since the formatting decision at the end still
  // needs to know whether the file was new.
  const bool created = !yfile::Exists(file);
  if (created) {
    std::string text(kRegistration);
    text = ystr::Replace(ystr::Replace(ystr::Replace(text, "{Package}", ctrl.Package), "{Version}", ctrl.Version),
                         "{Name}", ctrl.Name);
    if (rt::error err = yfile::PutContents(file, text)) return err;
  }
  // The folder is read after the registration file is written, so the text searched below includes
  // it, along with any other Go file in which a developer has placed methods.
  auto [existing, err] = FolderText(folder);
  if (err) return err;
  rt::Strings stubs;
  for (const generateCtrlMethod& method : ctrl.Methods) {
    // This is a plain text search, not a parse, so a mention in a comment such as "// Upload()
    // comes later." also suppresses the stub.
    if (existing.find(method.Name + "(") == std::string::npos) stubs.Append(Stub(method));
  }
  if (!stubs.Empty()) {
    // Stubs are appended, which keeps the code already in the file.
    if (rt::error append_err = yfile::PutContentsAppend(file, ystr::Join(stubs, "\n"))) return append_err;
  }
  // A run that adds nothing skips the formatter and leaves the file as it was.
  if (!stubs.Empty() || created) utils::GoFmt(file);
  return nullptr;
}

}  // namespace cmd::genpb
