// `yx gen ctrl` run in sandbox projects that build against the stub of the
// framework's module and the stub of its HTTP client.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cmd/yx/internal/cmd/gen_ctrl_internal.h"
#include "cmd/yx/internal/yxtest/yxtest.h"
#include "internal/testutil/testutil.h"

namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kUserV1 = R"(package v1

type GetUserListReq struct {
	Page int
}

type GetUserListRes struct {
	List []string
}
)";

constexpr const char* kMethodFile = "internal/controller/user/user_v1_get_user_list.go";

// A project "demo" with api/user/v1/user.go, wired to both stubs.
class GenCtrl : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.Write("go.mod", "module demo\n\ngo 1.19\n");
    box_.UseStub();
    const std::string client = fs::path(yxtest::StubFolder()).parent_path() / "httpclient_stub";
    box_.Write("go.mod", Read("go.mod") + "\nrequire github.com/yondo/yx/contrib/sdk/httpclient/v2 v2.5.0\n\n" +
                             "replace github.com/yondo/yx/contrib/sdk/httpclient/v2 => " + client + "\n");
    box_.Write("api/user/v1/user.go", kUserV1);
  }

  std::string Read(const std::string& rel) const { return yxtest::Sandbox::Read(box_.Work() + "/" + rel); }
  bool Exists(const std::string& rel) const { return fs::exists(box_.Work() + "/" + rel); }

  yxtest::Outcome Gen(std::vector<std::string> args) const {
    args.insert(args.begin(), {"gen", "ctrl"});
    return box_.Yx(args);
  }
  void ExpectGen(const std::vector<std::string>& args) const {
    const yxtest::Outcome run = Gen(args);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    ASSERT_THAT(run.out, HasSubstr("done!")) << run.out;
  }
  void ExpectBuilds() const {
    const yxtest::Outcome run = box_.Shell("go build ./... && go vet ./...");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
  }

  // Every file below the working folder but go.mod and go.sum, with its bytes.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(box_.Work())) {
      const std::string rel = fs::relative(entry.path(), box_.Work());
      if (entry.is_regular_file() && rel != "go.mod" && rel != "go.sum") files[rel] = Read(rel);
    }
    return files;
  }

  yxtest::Sandbox box_;
};

TEST_F(GenCtrl, NewProjectGetsControllersAndSdkThatBuild) {
  const yxtest::Outcome run = Gen({"-k", "sdk"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_THAT(run.out, AllOf(HasSubstr("generated: " + box_.Work() + "/api/user/user.go\n"),
                             HasSubstr("generated: internal/controller/user/user_new.go\n"),
                             HasSubstr("generated: " + std::string(kMethodFile) + "\n"),
                             HasSubstr("generated: sdk/sdk.iclient.go\n"), HasSubstr("done!\n")));
  EXPECT_THAT(Read(kMethodFile),
              AllOf(HasSubstr("func (c *ControllerV1) GetUserList(ctx context.Context, req *v1.GetUserListReq) (res "
                              "*v1.GetUserListRes, err error) {\n"
                              "\treturn nil, yerror.NewCode(ycode.CodeNotImplemented)\n}"),
                    HasSubstr("\t\"github.com/yondo/yx/v2/errors/ycode\"\n")));
  EXPECT_EQ(Read("api/user/user.go"),
            "// " + std::string(81, '=') + "\n// Code generated and maintained by Yondo CLI tool. DO NOT EDIT. \n// " +
                std::string(81, '=') +
                "\n\npackage user\n\nimport (\n\t\"context\"\n\t\n\t\"demo/api/user/v1\"\n)\n\n"
                "type IUserV1 interface {\n"
                "\tGetUserList(ctx context.Context, req *v1.GetUserListReq) (res *v1.GetUserListRes, err error)\n"
                "}\n\n\n");
  EXPECT_THAT(Read("internal/controller/user/user_new.go"),
              AllOf(HasSubstr("import (\n\t\"demo/api/user\"\n)\n"), HasSubstr("type ControllerV1 struct{}\n"),
                    HasSubstr("func NewV1() user.IUserV1 {\n\treturn &ControllerV1{}\n}\n")));
  EXPECT_EQ(Read("internal/controller/user/user.go"), "package user\n\n");
  EXPECT_THAT(Read("sdk/sdk_user_v1.go"),
              AllOf(HasSubstr("func (i *implementer) UserV1() user.IUserV1 {\n"),
                    HasSubstr("prefix = ystr.TrimRight(i.config.URL, \"/\") + \"\"\n"),
                    HasSubstr("func (i *implementerUserV1) GetUserList(ctx context.Context, req *v1.GetUserListReq) "
                              "(res *v1.GetUserListRes, err error) {\n\terr = i.Request(ctx, req, &res)\n")));
  // A program of the project reaches the API through the SDK.
  box_.Write("cmd/client/main.go", R"(package main

import (
	"context"

	"demo/api/user/v1"
	"demo/sdk"

	"github.com/yondo/yx/contrib/sdk/httpclient/v2"
)

func main() {
	client := sdk.New(httpclient.Config{URL: "127.0.0.1:8000"})
	_, _ = client.UserV1().GetUserList(context.Background(), &v1.GetUserListReq{})
}
)");
  ExpectBuilds();

  const auto before = Files();
  const yxtest::Outcome again = Gen({"-k", "sdk"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_THAT(again.out, AllOf(Not(HasSubstr("sdk.iclient.go")), Not(HasSubstr(kMethodFile)),
                               HasSubstr("generated: sdk/sdk_user_v1.go\n")));
  EXPECT_EQ(Files(), before);
}

TEST_F(GenCtrl, SecondVersionGetsItsInterfaceAndAnAppendedConstructor) {
  ExpectGen({});
  const std::string first_new_file = Read("internal/controller/user/user_new.go");
  box_.Write("api/user/v2/user.go", R"(package v2

type GetOneReq struct {
	Id int
}
type GetOneRes struct{}
)");
  ExpectGen({});
  EXPECT_THAT(Read("api/user/user.go"),
              AllOf(HasSubstr("type IUserV1 interface {\n"), HasSubstr("type IUserV2 interface {\n"),
                    HasSubstr("\tGetOne(ctx context.Context, req *v2.GetOneReq) (res *v2.GetOneRes, err error)\n"),
                    HasSubstr("\t\"demo/api/user/v1\"\n\t\"demo/api/user/v2\"\n)")));
  const std::string new_file = Read("internal/controller/user/user_new.go");
  EXPECT_EQ(new_file, first_new_file + "type ControllerV2 struct{}\n\nfunc NewV2() user.IUserV2 {\n"
                                       "\treturn &ControllerV2{}\n}\n\n");
  EXPECT_TRUE(Exists("internal/controller/user/user_v2_get_one.go"));
  ExpectBuilds();
}

TEST_F(GenCtrl, ClearRemovesOnlyUntouchedMethodFilesOfGoneItems) {
  box_.Write("api/user/v1/one.go", "package v1\n\ntype GetOneReq struct {\n\tId int\n}\ntype GetOneRes struct{}\n");
  ExpectGen({});
  const std::string implemented = R"(package user

import (
	"context"

	"demo/api/user/v1"
)

func (c *ControllerV1) GetOne(ctx context.Context, req *v1.GetOneReq) (res *v1.GetOneRes, err error) {
	res = &v1.GetOneRes{}
	return res, nil
}
)";
  box_.Write("internal/controller/user/user_v1_get_one.go", implemented);
  box_.Write("api/user/v1/user.go", "package v1\n");
  box_.Write("api/user/v1/one.go", "package v1\n");

  const yxtest::Outcome run = Gen({"-c"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("remove unimplemented and of no api definitions controller file: " +
                                 std::string(kMethodFile) + "\n"));
  EXPECT_FALSE(Exists(kMethodFile));
  EXPECT_EQ(Read("internal/controller/user/user_v1_get_one.go"), implemented);
}

// A method file the handled-item search does not recognise still belongs
// to the developer.
TEST_F(GenCtrl, ExistingMethodFileIsNeverReplaced) {
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"head over two lines", R"(package user

import (
	"context"

	"demo/api/user/v1"
)

func (c *ControllerV1) GetUserList(ctx context.Context,
	req *v1.GetUserListReq) (res *v1.GetUserListRes, err error) {
	return &v1.GetUserListRes{List: []string{"a"}}, nil
}
)"},
      {"one-line imports", R"(package user

import "context"
import "demo/api/user/v1"

func (c *ControllerV1) GetUserList(ctx context.Context, req *v1.GetUserListReq) (res *v1.GetUserListRes, err error) {
	return &v1.GetUserListRes{}, nil
}
)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(box_.Work() + "/internal");
    ExpectGen({});
    box_.Write(kMethodFile, c.text);
    const yxtest::Outcome run = Gen({});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, Not(HasSubstr(kMethodFile)));
    EXPECT_EQ(Read(kMethodFile), c.text);
    ExpectBuilds();
  }
}

TEST_F(GenCtrl, SdkOptions) {
  const struct {
    std::vector<std::string> args;
    std::string implementer_has;
    std::string iclient_has;
  } cases[] = {
      {{"-k", "sdk"}, "type implementerUserV1 struct {\n", "\tUserV1() user.IUserV1\n}"},
      {{"-k", "sdk", "-n"}, "func (i *implementer) User() user.IUserV1 {\n", "\tUser() user.IUserV1\n}"},
      {{"-k", "sdk", "-v"}, "prefix = ystr.TrimRight(i.config.URL, \"/\") + \"/api/v1\"\n", "UserV1() user.IUserV1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    fs::remove_all(box_.Work() + "/sdk");
    ExpectGen(c.args);
    EXPECT_THAT(Read("sdk/sdk_user_v1.go"), HasSubstr(c.implementer_has));
    EXPECT_THAT(Read("sdk/sdk.iclient.go"), AllOf(HasSubstr(c.iclient_has), HasSubstr("\t\"demo/api/user\"\n)")));
    ExpectBuilds();
  }
}

TEST_F(GenCtrl, ClientInterfaceFileGrowsAndKeepsHandEditedLines) {
  ExpectGen({"-k", "sdk"});
  const std::string hand_line = "\t// Admin() user.IUserV1 comes later\n";
  std::string edited = Read("sdk/sdk.iclient.go");
  edited.insert(edited.find("}"), hand_line);
  box_.Write("sdk/sdk.iclient.go", edited);
  box_.Write("api/user/v2/user.go", "package v2\n\ntype GetOneReq struct {\n\tId int\n}\ntype GetOneRes struct{}\n");

  const yxtest::Outcome run = Gen({"-k", "sdk"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("updated: sdk/sdk.iclient.go\n"));
  EXPECT_THAT(Read("sdk/sdk.iclient.go"),
              HasSubstr("import (\n\t\"demo/api/user\"\n)\n\ntype iClient interface {\n\tUserV1() user.IUserV1\n" +
                        hand_line + "\tUserV2() user.IUserV2\n}"));
  EXPECT_THAT(Read("sdk/sdk_user_v2.go"), HasSubstr("func (i *implementer) UserV2() user.IUserV2 {\n"));
  ExpectBuilds();
}

TEST_F(GenCtrl, WatchFileGeneratesOnlyForAVersionFileOfTheApiFolder) {
  box_.Write("api/user/user.go", "package user\n\ntype StrayReq struct {}\n");
  box_.Write("internal/logic/user/user.go", "package user\n\ntype ListReq struct {}\n");
  box_.Write("api/user/v1/types.go", "package v1\n\ntype Page struct{}\n");
  const struct {
    const char* watch_file;
    bool generates;
  } cases[] = {
      {"api/user/user.go", false},             // the interface file itself
      {"internal/logic/user/user.go", false},  // outside api/<module>/<version>
      {"api/user/v1/types.go", false},         // no request record
      {"api/user/v1/gone.go", true},           // removed since the change
      {"api/user/v1/user.go", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.watch_file);
    fs::remove_all(box_.Work() + "/internal/controller");
    // The controllers go to internal/controller whatever -d says.
    const yxtest::Outcome run = Gen({"-w", c.watch_file, "-d", "elsewhere"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("done!"));
    EXPECT_EQ(Exists(kMethodFile), c.generates);
    EXPECT_FALSE(Exists("elsewhere"));
    EXPECT_FALSE(fs::exists(box_.Root() + "/tmp/yx.cli.gen.service.lock"));
  }
}

TEST_F(GenCtrl, WatchFileRunFindsTheLockOfAnotherRun) {
  const std::string lock = box_.Root() + "/tmp/yx.cli.gen.service.lock";
  const std::string stamp = std::to_string(::time(nullptr) + 60);
  box_.Write(lock, stamp);
  const yxtest::Outcome run = Gen({"-w", "api/user/v1/user.go", "--debug"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, AllOf(HasSubstr("another \"gen service\" process is running, exit"), HasSubstr("done!")));
  EXPECT_FALSE(Exists(kMethodFile));
  EXPECT_EQ(yxtest::Sandbox::Read(lock), stamp);
}

// A `gen ctrl` run holds the lock while it reads an API file that a test
// feeds through a pipe; a `gen service` run in that time finds the lock.
TEST_F(GenCtrl, WatchFileLockIsSharedWithGenService) {
  const std::string fifo = box_.Work() + "/api/user/v1/zz.go";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  box_.Write("internal/logic/user/user.go", "package user\n\ntype sUser struct{}\n");
  yxtest::Outcome ctrl;
  std::thread first([&] { ctrl = Gen({"-w", "api/user/v1/user.go"}); });
  const std::string lock = box_.Root() + "/tmp/yx.cli.gen.service.lock";
  const bool locked = testutil::WaitFor([&] { return !yxtest::Sandbox::Read(lock).empty(); });
  const yxtest::Outcome service = box_.Yx({"gen", "service", "-w", "internal/logic/user/user.go", "--debug"});
  // The pipe opens for writing once the first run has opened it for reading.
  int fd = -1;
  const bool reading = testutil::WaitFor([&] { return (fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; });
  if (reading) {
    EXPECT_EQ(::write(fd, "package v1\n", 11), 11);
    ::close(fd);
  } else {
    fs::remove(fifo);  // a run that has not reached it yet reads nothing
  }
  first.join();
  ASSERT_TRUE(locked && reading);
  EXPECT_EQ(service.status, 0) << service.err;
  EXPECT_THAT(service.out, HasSubstr("another \"gen service\" process is running, exit"));
  EXPECT_FALSE(Exists("internal/service/user.go"));
  EXPECT_EQ(ctrl.status, 0) << ctrl.err;
  EXPECT_TRUE(Exists(kMethodFile));
  EXPECT_FALSE(fs::exists(lock));
}

TEST_F(GenCtrl, MissingSourceFolderEndsTheRun) {
  const yxtest::Outcome run = Gen({"-s", "nope"});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.out + run.err, HasSubstr("source folder path \"nope\" does not exist"));
}

// ---- The readers of API and controller files ----

using cmd::genctrl::apiItem;

std::vector<std::string> Texts(const cmd::genctrl::apiItems& items) {
  std::vector<std::string> texts;
  for (const apiItem& item : items) texts.push_back(item.String());
  return texts;
}

TEST(ApiItemsOfSource, OnlyStandAloneRequestRecordsCount) {
  auto [items, err] = cmd::genctrl::ApiItemsOfSource(R"(package v1
type GetListReq struct {
}
// type InCommentReq struct {}
type (
	GroupedReq struct{}
)
type Req struct {}
type NotReqs struct {}
type	TabbedReq	struct	{}
)",
                                                     {"demo/api/user/v1", "user", "v1", ""});
  ASSERT_EQ(err, nullptr);
  EXPECT_THAT(Texts(items), ::testing::ElementsAre("demo/api/user/v1,user,v1,GetList",
                                                   "demo/api/user/v1,user,v1,InComment",
                                                   "demo/api/user/v1,user,v1,Tabbed"));
}

TEST(HandledItemsOfController, QualifierResolvedByAliasOrLastElement) {
  const struct {
    const char* name;
    const char* text;
    std::vector<std::string> want;
  } cases[] = {
      {"last element", "import (\n\t\"context\"\n\t\"demo/api/user/v1\"\n)\n"
                       "func (c *ControllerV1) GetList(ctx context.Context, req *v1.GetListReq) (res *v1.GetListRes, err error) {",
       {"demo/api/user/v1,user,v1,GetList"}},
      {"alias", "import (\n\tapi \"demo/api/user/v2\"\n)\n"
                "func (c *C) Other(ctx context.Context, req *api.GetListReq) (res *api.GetListRes, err error) {",
       {"demo/api/user/v2,user,v2,GetList"}},
      {"unresolved", "import (\n\t\"context\"\n)\n"
                     "func (c *C) GetList(ctx context.Context, req *v1.GetListReq) (res *v1.GetListRes, err error) {",
       {",user,,GetList"}},
      {"one-line import", "import \"demo/api/user/v1\"\n"
                          "func (c *C) GetList(ctx context.Context, req *v1.GetListReq) (res *v1.GetListRes, err error) {",
       {}},
      {"head over lines", "import (\n\t\"demo/api/user/v1\"\n)\n"
                          "func (c *C) GetList(ctx context.Context,\n\treq *v1.GetListReq) (res *v1.GetListRes, err error) {",
       {}},
  };
  for (const auto& c : cases) {
    auto [items, err] = cmd::genctrl::HandledItemsOfController(c.text, "user");
    ASSERT_EQ(err, nullptr) << c.name;
    EXPECT_EQ(Texts(items), c.want) << c.name;
  }
}

}  // namespace
