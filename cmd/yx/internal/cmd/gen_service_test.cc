// `yx gen service` run as a user runs it, on projects that the real Go tool
// chain builds afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cmd/yx/internal/yxtest/yxtest.h"
#include "internal/testutil/testutil.h"

namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kMarked = "// Code generated and maintained by Yondo CLI tool. DO NOT EDIT.\n";

// A user's logic file: sUser with GetOne (over several lines, below a
// two-line doc comment), List and the unexported check; sEmpty without
// methods; the record userCache outside the pattern. Both records register
// themselves.
constexpr const char* kUserLogic = R"(package user

import (
	"context"
	"fmt"

	"demo/internal/service"

	"github.com/yondo/yx/v2/os/ytime"
)

type sUser struct{}

type sEmpty struct {
}

type userCache struct{}

func init() {
	service.RegisterUser(&sUser{})
	service.RegisterEmpty(&sEmpty{})
}

func (c *userCache) Get() string { return "" }

// GetOne returns the user of the id.
// It never fails.
func (s *sUser) GetOne(ctx context.Context,
	id int,
) (string, error) {
	return s.check(id), nil
}

func (s *sUser) List(ctx context.Context, since *ytime.Time) ([]string, error) {
	return nil, nil
}

func (s *sUser) check(id int) string { return fmt.Sprintf("user-%d", id) }
)";

// main.go whose import block holds only a blank import; the service
// package comes in by a declaration of its own.
constexpr const char* kMain = R"(package main

import (
	_ "demo/internal/packed"
)

import "demo/internal/service"

func main() {
	name, _ := service.User().GetOne(nil, 7)
	println(name)
}
)";

// A logic package whose heads are on one line each.
std::string OneLineLogic(const std::string& package, const std::string& record, const std::string& doc) {
  return "package " + package + "\n\nimport \"context\"\n\ntype " + record + " struct{}\n\n// " + doc + "\nfunc (s *" +
         record + ") Get(ctx context.Context, id int) (string, error) { return \"\", nil }\n\nfunc (s *" + record +
         ") Put(ctx context.Context, name string) error { return nil }\n";
}

std::int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

class GenService : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.Write("go.mod", "module demo\n\ngo 1.19\n");
    box_.UseStub();
  }
  std::string At(const std::string& rel) const { return box_.Work() + "/" + rel; }
  std::string Read(const std::string& rel) const { return yxtest::Sandbox::Read(At(rel)); }
  bool Exists(const std::string& rel) const { return fs::exists(At(rel)); }
  // The modification time in nanoseconds, to see that a file was not written.
  std::int64_t WrittenAt(const std::string& rel) const {
    struct stat st {};
    if (stat(At(rel).c_str(), &st) != 0) return -1;
    return std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
  }
  std::string LockPath() const { return box_.Root() + "/tmp/yx.cli.gen.service.lock"; }
  void ExpectBuilds() const {
    const yxtest::Outcome build = box_.Shell("go build ./... && go vet ./...");
    EXPECT_EQ(build.status, 0) << build.out << build.err;
  }

  yxtest::Sandbox box_;
};

TEST_F(GenService, NewProjectGetsItsServiceInitFileAndMainImportAndRuns) {
  box_.Write("internal/logic/user/user.go", kUserLogic);
  box_.Write("internal/packed/packed.go", "package packed\n");
  box_.Write("main.go", kMain);

  const yxtest::Outcome run = box_.Yx({"gen", "service"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("generating service go file: internal/service/user.go\n"));
  EXPECT_THAT(run.out, HasSubstr("generating init go file: internal/logic/logic.go\n"));
  EXPECT_THAT(run.out, HasSubstr("gofmt go files in \"internal/service\"\n"));
  EXPECT_THAT(run.out, HasSubstr("update main.go\n"));
  EXPECT_THAT(run.out, EndsWith("done!\n"));

  const std::string service = Read("internal/service/user.go");
  for (const char* want : {
           "// Code generated and maintained by Yondo CLI tool. DO NOT EDIT.\n"
           "// You can delete these comments if you wish manually maintain this interface file.\n",
           "\tIUser interface {\n"
           "\t\t// GetOne returns the user of the id.\n"
           "\t\t// It never fails.\n"
           "\t\tGetOne(ctx context.Context, id int) (string, error)\n"
           "\t\tList(ctx context.Context, since *ytime.Time) ([]string, error)\n"
           "\t}\n",
           "\tIEmpty interface{}\n",
           "\tlocalUser  IUser\n",
           "func User() IUser {\n\tif localUser == nil {\n"
           "\t\tpanic(\"implement not found for interface IUser, forgot register?\")\n",
           "func RegisterUser(i IUser) {\n\tlocalUser = i\n}\n",
           "func Empty() IEmpty {",
           "func RegisterEmpty(i IEmpty) {",
           "\"github.com/yondo/yx/v2/os/ytime\"",
       }) {
    EXPECT_THAT(service, HasSubstr(want));
  }
  for (const char* refused : {"check", "userCache", "UserCache", "\"fmt\""}) EXPECT_THAT(service, Not(HasSubstr(refused)));
  EXPECT_THAT(Read("internal/logic/logic.go"),
              HasSubstr(std::string(kMarked) + "// " + std::string(74, '=') +
                        "\n\npackage logic\n\nimport (\n\t_ \"demo/internal/logic/user\"\n)\n"));
  // goimports joins the service import into the block afterwards.
  EXPECT_THAT(Read("main.go"), HasSubstr("import (\n\t_ \"demo/internal/packed\"\n\n\t_ \"demo/internal/logic\"\n"));
  ExpectBuilds();
  // The logic package registered through main.go's import.
  const yxtest::Outcome program = box_.Shell("go run .");
  EXPECT_EQ(program.status, 0) << program.err;
  EXPECT_THAT(program.err, HasSubstr("user-7"));

  const std::string main_before = Read("main.go");
  const std::int64_t main_written = WrittenAt("main.go");
  const std::string service_before = service, init_before = Read("internal/logic/logic.go");
  const yxtest::Outcome again = box_.Yx({"gen", "service"});
  ASSERT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_THAT(again.out, Not(HasSubstr("update main.go")));
  EXPECT_THAT(again.out, EndsWith("done!\n"));
  EXPECT_EQ(Read("main.go"), main_before);
  EXPECT_EQ(WrittenAt("main.go"), main_written);
  EXPECT_EQ(Read("internal/service/user.go"), service_before);
  EXPECT_EQ(Read("internal/logic/logic.go"), init_before);
}

// A fresh project keeps an empty logic folder: importing it from main.go
// would make a program that no longer builds.
TEST_F(GenService, AnEmptyLogicFolderLeavesMainAlone) {
  box_.Write("internal/logic/.gitkeep", "");
  box_.Write("internal/packed/packed.go", "package packed\n");
  box_.Write("main.go", "package main\n\nimport (\n\t_ \"demo/internal/packed\"\n\n\t\"fmt\"\n)\n\nfunc main() { fmt.Println() }\n");
  const std::string main_before = Read("main.go");

  const yxtest::Outcome run = box_.Yx({"gen", "service"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_THAT(run.out, Not(HasSubstr("update main.go")));
  EXPECT_THAT(run.out, EndsWith("done!\n"));
  EXPECT_EQ(Read("main.go"), main_before);
  ExpectBuilds();
}

TEST_F(GenService, EditingOnlyADocCommentLeavesTheServiceFileAlone) {
  box_.Write("internal/logic/user/user.go", OneLineLogic("user", "sUser", "Get gives one."));
  ASSERT_EQ(box_.Yx({"gen", "service"}).status, 0);
  const std::string before = Read("internal/service/user.go");
  const std::int64_t written = WrittenAt("internal/service/user.go");
  ASSERT_THAT(before, HasSubstr("// Get gives one.\n"));

  box_.Write("internal/logic/user/user.go", OneLineLogic("user", "sUser", "Get gives the user of the id."));
  const yxtest::Outcome run = box_.Yx({"gen", "service"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("not dirty, ignore generating service go file: internal/service/user.go\n"));
  EXPECT_THAT(run.out, Not(HasSubstr("gofmt go files")));
  EXPECT_EQ(Read("internal/service/user.go"), before);
  EXPECT_EQ(WrittenAt("internal/service/user.go"), written);
  ExpectBuilds();

  // A changed head is dirty.
  box_.Write("internal/logic/user/user.go",
             OneLineLogic("user", "sUser", "Get.") + "\nfunc (s *sUser) Count() int { return 0 }\n");
  const yxtest::Outcome changed = box_.Yx({"gen", "service"});
  EXPECT_THAT(changed.out, HasSubstr("generating service go file: internal/service/user.go\n"));
  EXPECT_THAT(Read("internal/service/user.go"), HasSubstr("\t\tCount() int\n"));
}

TEST_F(GenService, RerunsGiveOneSetOfBytesWithTheSectionsInOneOrder) {
  box_.Write("internal/logic/shop/a.go",
             OneLineLogic("shop", "sOrder", "Get.") + "\ntype sUser struct{}\n\ntype sAdmin struct{}\n");
  box_.Write("internal/logic/shop/b.go", "package shop\n\ntype sBook struct{}\n\ntype sCart struct{}\n");
  std::string first;
  for (int i = 0; i < 10; ++i) {
    fs::remove(At("internal/service/shop.go"));
    const yxtest::Outcome run = box_.Yx({"gen", "service"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string text = Read("internal/service/shop.go");
    if (i == 0) first = text;
    ASSERT_EQ(text, first) << "run " << i;
  }
  const std::vector<std::pair<std::string, std::string>> sections = {
      {"\tI", " "}, {"\tlocal", " "}, {"func ", "() I"}, {"func Register", "(i I"}};
  for (const auto& [before, after] : sections) {
    std::size_t last = 0;
    for (const std::string name : {"Order", "User", "Admin", "Book", "Cart"}) {
      const std::size_t at = first.find(before + name + after);
      ASSERT_NE(at, std::string::npos) << before << name << first;
      EXPECT_GT(at, last) << before << name;
      last = at;
    }
  }
  ExpectBuilds();
}

TEST_F(GenService, FileNameCases) {
  box_.Write("internal/logic/user_info/info.go", OneLineLogic("user_info", "sUserInfo", "Get."));
  const struct {
    const char* case_name;
    const char* file;
  } cases[] = {{"Camel", "internal/service/UserInfo.go"}, {"NoSuchCase", "internal/service/user_info.go"}};
  for (const auto& c : cases) {
    fs::remove_all(At("internal/service"));
    const yxtest::Outcome run = box_.Yx({"gen", "service", "-f", c.case_name});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr(std::string("generating service go file: ") + c.file + "\n"));
    EXPECT_THAT(Read(c.file), HasSubstr("IUserInfo interface {"));
  }
  ExpectBuilds();
}

TEST_F(GenService, HandMaintainedFilesStayAndStaleGeneratedOnesGoWithClear) {
  box_.Write("internal/logic/user/user.go", OneLineLogic("user", "sUser", "Get."));
  box_.Write("internal/logic/order/order.go", OneLineLogic("order", "sOrder", "Get."));
  box_.Folder("work/internal/logic/gone");  // a package folder without Go files
  box_.Write("internal/logic/gone/README.md", "moved\n");
  const std::string maintained = "package service\n\ntype IOrder interface{ Get() }\n";
  box_.Write("internal/service/order.go", maintained);
  box_.Write("internal/service/gone.go", std::string("package service\n\n") + kMarked);
  box_.Write("internal/service/old.go", "package service\n\n// kept by hand\n");
  const std::string manual_init = "package logic\n\nimport _ \"demo/internal/logic/user\"\n";
  box_.Write("internal/logic/logic.go", manual_init);

  const yxtest::Outcome run = box_.Yx({"gen", "service", "-l"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("ignore file as it is manually maintained: internal/service/order.go\n"));
  EXPECT_THAT(run.out, HasSubstr("remove no longer used service file: internal/service/gone.go\n"));
  EXPECT_THAT(run.out, Not(HasSubstr("old.go")));
  EXPECT_EQ(Read("internal/service/order.go"), maintained);
  EXPECT_FALSE(Exists("internal/service/gone.go"));
  EXPECT_TRUE(Exists("internal/service/old.go"));
  EXPECT_EQ(Read("internal/logic/logic.go"), manual_init);
  EXPECT_THAT(Read("internal/service/user.go"), HasSubstr("IUser interface {"));
}

TEST_F(GenService, PackagesNamesWhichServiceFilesAreWrittenButTheInitFileImportsAll) {
  box_.Write("internal/logic/user/user.go", OneLineLogic("user", "sUser", "Get."));
  box_.Write("internal/logic/order/order.go", OneLineLogic("order", "sOrder", "Get."));
  const std::string order_service = std::string("package service\n\n") + kMarked + "\ntype IOrder interface{}\n";
  box_.Write("internal/service/order.go", order_service);

  const yxtest::Outcome run = box_.Yx({"gen", "service", "-p", "user", "-l", "--debug"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("ignore source package \"order\" as it is not in desired packages: [user]"));
  EXPECT_EQ(Read("internal/service/order.go"), order_service);
  EXPECT_THAT(Read("internal/service/user.go"), HasSubstr("IUser interface {"));
  EXPECT_THAT(Read("internal/logic/logic.go"),
              HasSubstr("import (\n\t_ \"demo/internal/logic/order\"\n\t_ \"demo/internal/logic/user\"\n)\n"));
}

TEST_F(GenService, WatchFileRegeneratesItsPackageFromTheProjectRootAndDropsTheLock) {
  box_.Write("internal/logic/user/user.go", OneLineLogic("user", "sUser", "Get."));
  box_.Write("internal/logic/order/order.go", OneLineLogic("order", "sOrder", "Get."));
  box_.dir = box_.Folder("elsewhere");
  const yxtest::Outcome run = box_.Yx({"gen", "service", "-w", At("internal/logic/user/user.go")});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("generating service go file: internal/service/user.go\n"));
  EXPECT_TRUE(Exists("internal/service/user.go"));
  EXPECT_FALSE(Exists("internal/service/order.go"));
  EXPECT_FALSE(fs::exists(LockPath()));

  const std::string outside = box_.Write("elsewhere/x/y/z.go", "package y\n");
  const yxtest::Outcome ignored = box_.Yx({"gen", "service", "-w", outside});
  EXPECT_EQ(ignored.status, 0) << ignored.err;
  EXPECT_THAT(ignored.out,
              HasSubstr("ignore watch file \"" + outside + "\", not in source path \"internal/logic\""));
  EXPECT_FALSE(fs::exists(LockPath()));
  box_.dir = box_.Work();
  ExpectBuilds();
}

TEST_F(GenService, AStampYoungerThanTenSecondsHoldsTheLock) {
  box_.Write("internal/logic/user/user.go", OneLineLogic("user", "sUser", "Get."));
  const struct {
    std::optional<std::int64_t> offset;  // the stamp is now plus this; "abc" without
    bool held;
  } cases[] = {{0, true}, {3600, true}, {std::nullopt, false}, {-3600, false}};
  for (const auto& c : cases) {
    fs::remove_all(At("internal/service"));
    const std::int64_t stamped_at = NowSeconds();
    const std::string stamp = c.offset ? std::to_string(stamped_at + *c.offset) : "abc";
    box_.Write(LockPath(), stamp);
    const yxtest::Outcome run = box_.Yx({"gen", "service", "-w", "internal/logic/user/user.go", "--debug"});
    EXPECT_EQ(run.status, 0) << stamp << run.out << run.err;
    // A machine so busy that the run started ten seconds after the stamp
    // saw a stale lock: nothing to judge then.
    if (c.offset == 0 && NowSeconds() - stamped_at >= 10) continue;
    EXPECT_EQ(run.out.find("another \"gen service\" process is running, exit") != std::string::npos, c.held)
        << stamp << run.out;
    EXPECT_EQ(Exists("internal/service/user.go"), !c.held) << stamp;
    if (c.held) {
      EXPECT_EQ(yxtest::Sandbox::Read(LockPath()), stamp);
    } else {
      EXPECT_FALSE(fs::exists(LockPath())) << stamp;
    }
  }
}

TEST_F(GenService, ASecondWatchRunWhileTheFirstHoldsTheLockExits) {
  box_.Write("internal/logic/user/user.go", OneLineLogic("user", "sUser", "Get."));
  box_.Write("internal/logic/order/order.go", OneLineLogic("order", "sOrder", "Get."));
  // The first run waits inside its formatting until the test lets it go on
  // (the sandbox's PATH has no system folders).
  const std::string paused = box_.Folder("paused");
  const std::string mark = box_.Root() + "/formatting", release = box_.Root() + "/release";
  box_.Write(paused + "/goimports", "#!/bin/sh\n: > '" + mark + "'\nwhile [ ! -e '" + release +
                                        "' ]; do /bin/sleep 0.05; done\nexec '" + box_.Root() + "/bin/goimports' \"$@\"\n");
  fs::permissions(paused + "/goimports", fs::perms::owner_all);
  box_.path.insert(box_.path.begin(), paused);

  yxtest::Outcome first;
  std::thread first_run([&] { first = box_.Yx({"gen", "service", "-w", "internal/logic/user/user.go"}); });
  const bool formatting = testutil::WaitFor([&] { return fs::exists(mark); });
  const std::string stamp = yxtest::Sandbox::Read(LockPath());
  const yxtest::Outcome second =
      formatting ? box_.Yx({"gen", "service", "-w", "internal/logic/order/order.go", "--debug"}) : yxtest::Outcome{};
  const std::int64_t second_ended = NowSeconds();
  box_.Write(release, "");
  first_run.join();
  ASSERT_TRUE(formatting) << first.out << first.err;

  ASSERT_NE(stamp, "");
  EXPECT_EQ(second.status, 0) << second.err;
  // The lock counts for ten seconds from its stamp: a second run that a
  // busy machine started later found it stale, which is no fault.
  if (second_ended - std::stoll(stamp) < 10) {
    EXPECT_THAT(second.out, HasSubstr("another \"gen service\" process is running, exit"));
    EXPECT_FALSE(Exists("internal/service/order.go"));
  }
  EXPECT_EQ(first.status, 0) << first.out << first.err;
  EXPECT_TRUE(Exists("internal/service/user.go"));
  EXPECT_FALSE(fs::exists(LockPath()));
}

TEST_F(GenService, ALogicFileWhoseHeadDoesNotParseEndsTheRun) {
  box_.Write("internal/logic/user/user.go",
             "/* Licence of the file,\n   over three lines.\n*/\npackage user\n\ntype sUser struct{}\n");
  box_.Write("internal/logic/order/order.go", OneLineLogic("order", "sOrder", "Get."));
  // Also when the package is left out by packages.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"gen", "service"}, std::vector<std::string>{"gen", "service", "-p", "order"}}) {
    const yxtest::Outcome run = box_.Yx(args);
    EXPECT_EQ(run.status, 1) << args.size();
    EXPECT_THAT(run.out + run.err, HasSubstr("internal/logic/user/user.go:2:4: expected 'package', found over"));
    EXPECT_FALSE(Exists("internal/service/user.go"));
    EXPECT_THAT(run.out, Not(HasSubstr("done!")));
  }
}

TEST_F(GenService, AMissingSourceFolderIsFatal) {
  const yxtest::Outcome run = box_.Yx({"gen", "service", "-s", "internal/nosuch/"});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.out + run.err, HasSubstr("source folder path \"internal/nosuch\" does not exist"));
}

}  // namespace
