// yx gen pb with the real protoc, protoc-gen-go and protoc-gen-go-grpc; the
// generated code builds in GOPATH mode against Debian's protobuf and gRPC
// sources and the stub of the framework.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "cmd/yx/internal/yxtest/yxtest.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// The service has one method of each gRPC kind: unary, bidirectional, server streaming and client
// streaming. The fields of HelloRequest cover a keyed comment above with another behind,
// backquotes inside a comment, and two comment lines without a key.
constexpr const char* kGreeter = R"(syntax = "proto3";

package greeter.v1;

option go_package = "demo/api/greeter/v1";

service Greeter {
  rpc SayHello (HelloRequest) returns (HelloReply);
  rpc Chat (stream HelloRequest) returns (stream HelloReply);
  rpc Listen (HelloRequest) returns (stream HelloReply);
  rpc Upload (stream HelloRequest) returns (HelloReply);
}

message HelloRequest {
  // v: required
  string name = 1; // dc: user name
  string at = 2; // a `quoted` comment
  // first
  // second
  string note = 3;
}

message HelloReply {
  string message = 1;
}
)";

// There is no service here, so this file yields a record with tags but no controller.
constexpr const char* kExtra = R"(syntax = "proto3";

package extra.v1;

option go_package = "demo/api/extra/v1";

message Item {
  // v: required
  string id = 1;
}
)";

constexpr const char* kProtoTools[] = {"protoc", "protoc-gen-go", "protoc-gen-go-grpc"};

// Every file below folder with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  // Comparing two of these maps checks the set of files as well as their bytes, so an added or
  // removed file fails the comparison too.
  std::map<std::string, std::string> out;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
    if (e.is_regular_file()) out[e.path().string()] = yxtest::Sandbox::Read(e.path().string());
  }
  return out;
}

// The search resumes one character after each hit, so overlapping occurrences count separately:
// "aa" occurs twice in "aaa".
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class GenPb : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running, so a machine without the tools reports
  // skipped tests instead of failures.
  void SetUp() override {
    if (yxtest::GoFolder().empty()) GTEST_SKIP() << "the Go tool chain is not installed";
    for (const char* tool : kProtoTools) {
      if (!box_.Link(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
    }
  }

  // A project of import path demo in GOPATH mode with the proto folder,
  // the API folder and the controller folder.
  void MakeProject() {
    // The folder is set first because the paths below are built on it. Its name "demo" below the
    // GOPATH source folder is also the start of the go_package paths in the proto texts.
    box_.dir = box_.UseGopath() + "/demo";
    box_.Write(box_.dir + "/manifest/protobuf/greeter/v1/greeter.proto", kGreeter);
    fs::create_directories(box_.dir + "/api");
    fs::create_directories(box_.dir + "/internal/controller");
  }

  yxtest::Sandbox box_;
};

// The steps build on one another in a single project: a first run, a build, a rerun that must
// change nothing, then a run after the service has gained a method.
TEST_F(GenPb, TagsControllersAndABuildingProject) {
  MakeProject();
  // A method named anywhere in the controller folder gets no stub.
  box_.Write(box_.dir + "/internal/controller/greeter/notes.go", "package greeter\n\n// Upload() comes later.\n");
  // A proto file removed after the first run leaves its Go file, which
  // later runs rewrite without protoc.
  const std::string extra = box_.Write(box_.dir + "/manifest/protobuf/extra/v1/extra.proto", kExtra);
  yxtest::Outcome run = box_.Yx({"gen", "pb"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("protoc --proto_path=" + box_.dir + "/manifest/protobuf --go_out=paths=source_relative:" +
                                 box_.dir + "/api --go-grpc_out=paths=source_relative:" + box_.dir + "/api " + box_.dir +
                                 "/manifest/protobuf/greeter/v1/greeter.proto\n"));
  EXPECT_THAT(run.out, HasSubstr("done!"));

  const std::string pb = box_.Read(box_.dir + "/api/greeter/v1/greeter.pb.go");
  // The generated json tag stays in front, then the comment above the field and the one behind it
  // follow in that order. The trailing comment itself stays on the line.
  EXPECT_THAT(pb, HasSubstr(R"(json:"name,omitempty" v:"required" dc:"user name"` // dc: user name)"));
  EXPECT_THAT(pb, HasSubstr(R"(json:"at,omitempty" dc:"a 'quoted' comment"`)"));
  // The two comment lines are joined with nothing between them.
  EXPECT_THAT(pb, HasSubstr(R"(json:"note,omitempty" dc:"firstsecond"`)"));

  const std::string ctrl = box_.Read(box_.dir + "/internal/controller/greeter/greeter.go");
  EXPECT_THAT(ctrl, HasSubstr("type Controller struct {\n\tv1.UnimplementedGreeterServer\n}"));
  EXPECT_THAT(ctrl, HasSubstr("func Register(s *grpcx.GrpcServer) {\n\tv1.RegisterGreeterServer(s.Server, &Controller{})\n}"));
  EXPECT_THAT(ctrl, HasSubstr("func (*Controller) SayHello(ctx context.Context, req *v1.HelloRequest) (res *v1.HelloReply, err error) {"));
  EXPECT_THAT(ctrl, HasSubstr("func (*Controller) Chat(stream v1.Greeter_ChatServer) error {\n\treturn yerror.NewCode(ycode.CodeNotImplemented)\n}"));
  EXPECT_THAT(ctrl, HasSubstr("func (*Controller) Listen(req *v1.HelloRequest, stream v1.Greeter_ListenServer) error {"));
  EXPECT_THAT(ctrl, Not(HasSubstr("Upload(")));
  // Four methods less Upload, which notes.go mentions, leave three stubs.
  EXPECT_EQ(Count(ctrl, "func (*Controller) "), 3u) << ctrl;

  // Upload has no method of its own at this point, so the build also shows that the embedded
  // server supplies it.
  run = box_.Shell("go build ./... && go vet ./...");
  EXPECT_EQ(run.status, 0) << run.out << run.err;

  // A rerun changes no byte of the generated and rewritten files.
  fs::remove(extra);
  // The snapshots are taken after the proto file is removed and before the rerun, so they hold the
  // state that the rerun must reproduce.
  const auto api = Snapshot(box_.dir + "/api"), controllers = Snapshot(box_.dir + "/internal/controller");
  // This makes sure that the comparison covers a file protoc no longer regenerates. Its tags are
  // already in place when it is rewritten, so a key added twice would show up as a difference.
  ASSERT_EQ(api.count(box_.dir + "/api/extra/v1/extra.pb.go"), 1u);
  run = box_.Yx({"gen", "pb"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(Snapshot(box_.dir + "/api"), api);
  EXPECT_EQ(Snapshot(box_.dir + "/internal/controller"), controllers);

  // A new method gets the only new stub.
  std::string proto = kGreeter;
  // The first "}" followed by a blank line and "message" closes the service. Only that one
  // character is replaced, by the new method and a brace, so the rest of the text stays as it was.
  proto.replace(proto.find("}\n\nmessage"), 1, "  rpc Bye (HelloRequest) returns (HelloReply);\n}");
  box_.Write(box_.dir + "/manifest/protobuf/greeter/v1/greeter.proto", proto);
  run = box_.Yx({"gen", "pb"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string again = box_.Read(box_.dir + "/internal/controller/greeter/greeter.go");
  // The three earlier stubs remain and Bye adds the fourth. A higher count would mean that
  // existing methods had been stubbed again.
  EXPECT_EQ(Count(again, "func (*Controller) "), 4u) << again;
  EXPECT_THAT(again, HasSubstr("func (*Controller) Bye(ctx context.Context, req *v1.HelloRequest) (res *v1.HelloReply, err error) {"));
  run = box_.Shell("go build ./... && go vet ./...");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
}

// MakeProject is not called, so there is no manifest, api or controller folder. The Go file is
// expected beside the proto file in the working folder.
TEST_F(GenPb, WorkingFolderOfProtoFilesWithoutTheFolders) {
  box_.Write("hello.proto",
             "syntax = \"proto3\";\npackage hello;\noption go_package = \"demo/hello\";\n"
             "message Hi {\n  string name = 1; // dc: the name\n}\n");
  const yxtest::Outcome run = box_.Yx({"gen", "pb"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_THAT(box_.Read(box_.Work() + "/hello.pb.go"), HasSubstr(R"(dc:"the name")"));
  // The proto file has no service, so no controller folder may appear.
  EXPECT_FALSE(fs::exists(box_.Work() + "/internal"));
}

// Each case leaves out one requirement and provides the ones checked before it, so the message can
// be traced to that single gap.
TEST_F(GenPb, FailuresBeforeProtocRunsNameWhatIsMissing) {
  struct Case {
    const char* name;
    std::vector<std::string> folders;
    bool protoc;
    const char* message;
  } cases[] = {
      {"no protoc", {"manifest/protobuf", "api", "internal/controller"}, false,
       "command \"protoc\" not found in your environment, please install protoc first: https://"},
      {"no proto folder", {"api", "internal/controller"}, true, "proto files folder \"manifest/protobuf\" does not exist"},
      {"no api folder", {"manifest/protobuf", "internal/controller"}, true, "output api folder \"api\" does not exist"},
      {"no controller folder", {"manifest/protobuf", "api"}, true,
       "output controller folder \"internal/controller\" does not exist"},
      {"no proto files", {"manifest/protobuf", "api", "internal/controller"}, true,
       "no proto files found in folder \"manifest/protobuf\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new sandbox for each case keeps the folders and the linked tool of one case from
    // satisfying the next.
    yxtest::Sandbox box;
    // The Go plug-ins are left out on purpose: these failures must come before protoc would need
    // them.
    if (c.protoc) box.Link("protoc");
    for (const std::string& folder : c.folders) fs::create_directories(box.Work() + "/" + folder);
    const yxtest::Outcome run = box.Yx({"gen", "pb"});
    EXPECT_EQ(run.status, 1);
    // Both streams are joined, so the test does not depend on which of them carries the message.
    EXPECT_THAT(run.out + run.err, HasSubstr(c.message));
  }
}

}  // namespace
