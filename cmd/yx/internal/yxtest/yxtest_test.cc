// The harness against the real Go tool chain: the stub builds in module
// mode through a replace, from a module proxy written as files, and in
// GOPATH mode.
#include "cmd/yx/internal/yxtest/yxtest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

using ::testing::HasSubstr;

// Code in the shape the generators write: a data-access object, an entity
// and a data object over every package of the stub.
constexpr const char* kDao = R"(package dao

import (
	"context"

	"github.com/yondo/yx/v2/database/ydb"
	"github.com/yondo/yx/v2/frame/y"
)

type UserDao struct {
	table string
	group string
}

func (dao *UserDao) DB() ydb.DB { return y.DB(dao.group) }

func (dao *UserDao) Ctx(ctx context.Context) *ydb.Model {
	return dao.DB().Model(dao.table).Safe().Ctx(ctx)
}

func (dao *UserDao) Transaction(ctx context.Context, f func(ctx context.Context, tx ydb.TX) error) error {
	return dao.Ctx(ctx).Transaction(ctx, f)
}
)";
// Together with kDao this draws in the stub's ydb, y, yjson and ytime packages, so a build fails
// if one of them lacks a name used here.
constexpr const char* kEntity = R"(package entity

import (
	"github.com/yondo/yx/v2/encoding/yjson"
	"github.com/yondo/yx/v2/frame/y"
	"github.com/yondo/yx/v2/os/ytime"
)

type User struct {
	y.Meta   `orm:"table:user, do:true"`
	Id       interface{}
	CreateAt *ytime.Time
	Profile  *yjson.Json
}
)";

// A skip in SetUp also keeps the test body from running, so the tests below can count on a go
// program.
class StubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (yxtest::GoFolder().empty()) GTEST_SKIP() << "the Go tool chain is not installed";
  }
  // Writes the project's code below folder.
  static void WriteCode(const yxtest::Sandbox& box, const std::string& folder) {
    // The callers pass absolute folders, so Write takes the path as it is and makes the missing
    // parents.
    box.Write(folder + "/internal/dao/user.go", kDao);
    box.Write(folder + "/internal/model/entity/user.go", kEntity);
  }
};

TEST_F(StubTest, ModuleBuildsThroughReplace) {
  yxtest::Sandbox box;
  box.Write("go.mod", "module demo\n\ngo 1.19\n");
  // This appends to the go.mod just written; the other way round, Write would truncate it and lose
  // the requirement.
  box.UseStub();
  WriteCode(box, box.Work());
  const yxtest::Outcome run = box.Shell("go build ./... && go vet ./...");
  EXPECT_EQ(run.status, 0) << run.err;
}

TEST_F(StubTest, GopathModeBuildsTheProjectAndTheWholeStub) {
  yxtest::Sandbox box;
  // The project has to lie below gopath/src to be found in GOPATH mode. The folder itself comes
  // into being only with WriteCode, which must therefore precede the run.
  box.dir = box.UseGopath() + "/demo";
  WriteCode(box, box.dir);
  // The second vet pattern also covers stub packages that the project does not import. A
  // successful build and vet print nothing on standard output, so "off" is all that is expected
  // there.
  const yxtest::Outcome run = box.Shell("go env GO111MODULE && go build ./... && go vet ./... github.com/yondo/yx/v2/...");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "off\n");
}

TEST_F(StubTest, ProxyServesEachVersionOffline) {
  yxtest::Sandbox box;
  box.ServeStub({"v2.5.0", "v2.6.0"});
  box.Write("go.mod", "module demo\n\ngo 1.19\n");
  WriteCode(box, box.Work());

  yxtest::Outcome run = box.Shell("go list -m -versions github.com/yondo/yx/v2");
  // The versions come from the proxy's list file, to which ServeStub added one line for each.
  EXPECT_EQ(run.out, "github.com/yondo/yx/v2 v2.5.0 v2.6.0\n") << run.err;
  // The go.mod starts without a requirement; go get adds it, fetching the zip from the proxy
  // folder.
  run = box.Shell("go get github.com/yondo/yx/v2@v2.5.0 && go build ./... && go vet ./...");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(box.Read(box.Work() + "/go.mod"), HasSubstr("github.com/yondo/yx/v2 v2.5.0"));
  // With both versions listed, latest means the higher one, so the requirement moves from v2.5.0
  // to v2.6.0.
  run = box.Shell("go get github.com/yondo/yx/v2@latest && go build ./...");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(box.Read(box.Work() + "/go.mod"), HasSubstr("github.com/yondo/yx/v2 v2.6.0"));
}

TEST_F(StubTest, ProxyEscapesUpperCaseModulePaths) {
  yxtest::Sandbox box;
  // The module's source lies beside the work folder, not in it, so that ./... of the demo module
  // does not take it in.
  const std::string source = box.Folder("money");
  box.Write(source + "/go.mod", "module example.com/Money\n\ngo 1.19\n");
  box.Write(source + "/money.go", "package money\n\n// Cents is an amount.\ntype Cents int64\n");
  const std::string proxy = box.Folder("proxy");
  yxtest::WriteProxyModule(proxy, "example.com/Money", "v1.0.0", source);
  box.env = {"GOPROXY=file://" + proxy, "GOSUMDB=off"};
  box.Write("go.mod", "module demo\n\ngo 1.19\n");
  // The import path ends in "Money" but the package is named money, which is the name the code
  // uses.
  box.Write("main.go", "package main\n\nimport \"example.com/Money\"\n\nvar _ money.Cents\n\nfunc main() {}\n");
  const yxtest::Outcome run = box.Shell("go get example.com/Money@v1.0.0 && go build ./...");
  EXPECT_EQ(run.status, 0) << run.err;
  // The folder name on disk is the escaped one, while go get was given the plain path.
  EXPECT_TRUE(std::filesystem::exists(proxy + "/example.com/!money/@v/v1.0.0.zip"));
}

TEST(Sandbox, EnvironmentEntriesReplaceTheDefaults) {
  if (yxtest::GoFolder().empty()) GTEST_SKIP() << "the Go tool chain is not installed";
  yxtest::Sandbox box;
  // The second GOPROXY replaces the first, which had replaced the default "off"; GONOSUMDB has no
  // default and is appended.
  box.env = {"GOPROXY=file:///first", "GOPROXY=file:///second", "GONOSUMDB=example.com"};
  // Run directly: a shell in between would settle the duplicates itself.
  const yxtest::Outcome run = box.Exec(yxtest::GoFolder() + "/go", {"env", "GOPROXY", "GONOSUMDB"});
  EXPECT_EQ(run.out, "file:///second\nexample.com\n") << run.err;
}

}  // namespace
