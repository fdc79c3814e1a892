// `yx gen dao` run in sandbox projects over real SQLite files; every
// generated project builds and vets against the stub of the framework's
// module, offline.
#include <filesystem>
#include <csignal>
#include <map>
#include <random>
#include <set>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cmd/yx/internal/yxtest/process.h"
#include "cmd/yx/internal/yxtest/yxtest.h"
#include "internal/testutil/testutil.h"

namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kMixedTable =
    "CREATE TABLE user (id INTEGER PRIMARY KEY, name VARCHAR(45) NOT NULL, price DECIMAL(10,2), "
    "created DATETIME, doc JSON, raw BLOB, flag BOOLEAN);";

// A schema file of the Sakila fixture in the shared folder beside the
// source tree (beside the work trees of a checkout with several); "" when
// it is missing.
std::string SakilaSchema(const std::string& file) {
  return yxtest::Sandbox::Read(std::string(YX_SOURCE_ROOT) + "/testdata/sakila/" + file);
}

// A project "demo" wired to the stub, with the folder "internal" and the
// sqlite3 program on its PATH.
class GenDao : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.Write("go.mod", "module demo\n\ngo 1.19\n");
    box_.UseStub();
    box_.Folder("work/internal");
    ASSERT_TRUE(box_.Link("sqlite3")) << "sqlite3 is not installed";
  }

  // Runs the SQL on the project's test.db.
  void Sql(const std::string& statements) const {
    const yxtest::Outcome run = box_.Exec(box_.Root() + "/bin/sqlite3", {"test.db"}, statements);
    ASSERT_EQ(run.status, 0) << run.err;
  }

  yxtest::Outcome Gen(std::vector<std::string> args) const {
    args.insert(args.begin(), {"gen", "dao"});
    return box_.Yx(args);
  }
  // A run over test.db that ends well.
  yxtest::Outcome ExpectGen(std::vector<std::string> args) const {
    args.insert(args.begin(), {"-l", "sqlite:./test.db"});
    yxtest::Outcome run = Gen(args);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_THAT(run.out, ::testing::EndsWith("done!\n")) << run.out << run.err;
    return run;
  }
  void ExpectBuilds() const {
    const yxtest::Outcome run = box_.Shell("go build ./... && go vet ./...");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
  }

  std::string Read(const std::string& rel) const { return yxtest::Sandbox::Read(box_.Work() + "/" + rel); }
  bool Exists(const std::string& rel) const { return fs::exists(box_.Work() + "/" + rel); }
  // Every file below internal/, with its bytes.
  std::map<std::string, std::string> Generated() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(box_.Work() + "/internal")) {
      if (entry.is_regular_file()) files[fs::relative(entry.path(), box_.Work())] = Read(fs::relative(entry.path(), box_.Work()));
    }
    return files;
  }

  yxtest::Sandbox box_;
};

TEST_F(GenDao, NewProjectGetsFourFilesPerTableThatBuild) {
  Sql(std::string(kMixedTable) + "CREATE TABLE order_test (id INTEGER PRIMARY KEY, total NUMERIC);");
  const yxtest::Outcome run = ExpectGen({});
  for (const char* file : {"internal/dao/user.go", "internal/dao/internal/user.go", "internal/model/do/user.go",
                           "internal/model/entity/user.go", "internal/dao/order_test_table.go",
                           "internal/dao/internal/order_test_table.go", "internal/model/do/order_test_table.go",
                           "internal/model/entity/order_test_table.go"}) {
    EXPECT_THAT(run.out, HasSubstr("generated: " + std::string(file) + "\n")) << file;
    EXPECT_TRUE(Exists(file)) << file;
  }
  EXPECT_THAT(Read("internal/model/entity/user.go"),
              AllOf(HasSubstr("// User is the golang structure for table user.\n"),
                    ContainsRegex("Price +float64 +`json:\"price\" *`"), ContainsRegex("Created +\\*ytime.Time "),
                    ContainsRegex("Doc +string "), ContainsRegex("Raw +\\[\\]byte "),
                    HasSubstr("\"github.com/yondo/yx/v2/os/ytime\"")));
  EXPECT_THAT(Read("internal/model/do/user.go"),
              AllOf(ContainsRegex("y\\.Meta +`orm:\"table:user, do:true\"`"), ContainsRegex("Price +interface\\{\\}"),
                    ContainsRegex("Created +\\*ytime.Time"), ContainsRegex("Raw +\\[\\]byte"),
                    HasSubstr("\"github.com/yondo/yx/v2/frame/y\"")));
  // The link's own group stays out of the code: the group option names it.
  EXPECT_THAT(Read("internal/dao/internal/user.go"),
              AllOf(ContainsRegex("group: +\"default\""), ContainsRegex("table: +\"user\""),
                    ContainsRegex("Price: +\"price\"")));
  // The table whose name ends in _test is usable from the project.
  box_.Write("cmd/app/main.go", R"(package main

import (
	"context"
	"fmt"

	"demo/internal/dao"
	"demo/internal/model/do"
	"demo/internal/model/entity"
)

func main() {
	fmt.Println(entity.OrderTest{}.Total, do.OrderTest{}, dao.OrderTest.Table(), dao.User.Ctx(context.Background()))
}
)");
  ExpectBuilds();
}

TEST_F(GenDao, OptionsShapeTheEntity) {
  Sql(std::string(kMixedTable) + "CREATE TABLE sys_t_user (id INTEGER PRIMARY KEY, at DATETIME, doc JSON);");
  struct Case {
    std::vector<std::string> args;
    std::string file;
    std::vector<std::string> holds;  // patterns
    std::string lacks;
  };
  const Case cases[] = {
      {{"-t", "user", "-s"}, "internal/model/entity/user.go", {"\"time\"", "Created +time\\.Time +`"}, "ytime"},
      {{"-t", "user", "-n"}, "internal/model/entity/user.go",
       {"Doc +\\*yjson\\.Json", "\"github.com/yondo/yx/v2/encoding/yjson\""}, "Doc  string"},
      {{"-t", "user", "-k"}, "internal/model/entity/user.go", {"\tName +string +//"}, "`"},
      {{"-t", "user", "-k", "-c"}, "internal/model/entity/user.go", {"\tName +string +`description:\"\"`"}, "json:"},
      {{"-t", "user", "-j", "Snake", "-m"}, "internal/model/entity/user.go", {"`json:\"price\" *`\n"}, ""},
      {{"-t", "sys_t_user", "-r", "sys_,t_", "-f", "app_"},
       "internal/model/entity/app_user.go",
       {"// AppUser is the golang structure for table app_user\\.", "type AppUser struct"},
       "sys_t_user"},
  };
  for (const Case& c : cases) {
    ExpectGen(c.args);
    const std::string text = Read(c.file);
    for (const std::string& pattern : c.holds) EXPECT_THAT(text, ContainsRegex(pattern)) << c.args[2];
    if (!c.lacks.empty()) {
      EXPECT_THAT(text, Not(HasSubstr(c.lacks))) << c.args[2];
    }
    ExpectBuilds();
  }
  EXPECT_THAT(Read("internal/model/do/app_user.go"),
              HasSubstr("// AppUser is the golang structure of table sys_t_user for DAO operations like Where/Data."));
}

TEST_F(GenDao, WithTimeEveryMaintainedBannerCarriesOneTime) {
  Sql(std::string(kMixedTable) + "CREATE TABLE shop (id INTEGER PRIMARY KEY);");
  ExpectGen({"-w"});
  std::set<std::string> times;
  for (const char* file : {"internal/dao/internal/user.go", "internal/dao/internal/shop.go", "internal/model/do/user.go",
                           "internal/model/do/shop.go", "internal/model/entity/user.go", "internal/model/entity/shop.go"}) {
    const std::string text = Read(file);
    const std::string marker = "DO NOT EDIT. Created at ";
    const std::size_t at = text.find(marker);
    ASSERT_NE(at, std::string::npos) << file;
    const std::string line = text.substr(at + marker.size(), text.find('\n', at) - at - marker.size());
    EXPECT_THAT(line, ::testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}")) << file;
    times.insert(line);
  }
  EXPECT_EQ(times.size(), 1u);
  EXPECT_THAT(Read("internal/dao/user.go"), Not(HasSubstr("Created at")));
  ExpectGen({});
  EXPECT_THAT(Read("internal/model/do/user.go"), HasSubstr("DO NOT EDIT.\n"));
}

TEST_F(GenDao, IndexFileIsWrittenOnceAndRerunsKeepEveryByte) {
  Sql(kMixedTable);
  ExpectGen({});
  const std::string index = "internal/dao/user.go";
  const std::string edited = Read(index) + "\n// Custom says hello.\nfunc (d *userDao) Hello() string { return \"hi\" }\n";
  box_.Write(index, edited);
  const auto before = Generated();
  const yxtest::Outcome again = ExpectGen({});
  EXPECT_THAT(again.out, Not(HasSubstr("generated: " + index + "\n")));
  EXPECT_EQ(Generated(), before);
  ExpectBuilds();
  ExpectGen({"-v"});
  EXPECT_THAT(Read(index), Not(HasSubstr("Hello")));
  EXPECT_THAT(Read(index), HasSubstr("// Fill with you ideas below."));
}

TEST_F(GenDao, TableListKeepsOrderAndExcludesTheFirstEqualName) {
  Sql("CREATE TABLE a (id INTEGER PRIMARY KEY); CREATE TABLE b (id INTEGER PRIMARY KEY); CREATE TABLE c (id INTEGER);");
  const yxtest::Outcome run = ExpectGen({"-t", "a,a,b", "-x", "a"});
  const std::string entity_a = "generated: internal/model/entity/a.go\n";
  const std::size_t first = run.out.find(entity_a);
  ASSERT_NE(first, std::string::npos) << run.out;
  EXPECT_EQ(run.out.find(entity_a, first + 1), std::string::npos) << run.out;
  EXPECT_LT(first, run.out.find("generated: internal/model/entity/b.go\n"));
  EXPECT_FALSE(Exists("internal/model/entity/c.go"));
  ExpectBuilds();
}

TEST_F(GenDao, ConfigurationListRunsEachElementFromTheCommandLineValues) {
  Sql("CREATE TABLE user (id INTEGER PRIMARY KEY); CREATE TABLE shop (id INTEGER PRIMARY KEY);");
  box_.Write("config.yaml", "yxcli:\n  gen:\n    dao: []\n");
  yxtest::Outcome run = Gen({"-l", "sqlite:./test.db"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "done!\n");

  box_.Write("config.yaml",
             "yxcli:\n  gen:\n    dao:\n"
             "    - link: \"sqlite:./test.db\"\n      tables: \"user\"\n      prefix: \"first_\"\n"
             "    - link: \"sqlite:./test.db\"\n      tables: \"shop\"\n");
  run = Gen({"-g", "shop_group"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_THAT(run.out, AllOf(HasSubstr("generated: internal/model/entity/first_user.go\n"),
                             HasSubstr("generated: internal/model/entity/shop.go\n"), ::testing::EndsWith("done!\n")));
  EXPECT_FALSE(Exists("internal/model/entity/first_shop.go"));
  EXPECT_THAT(Read("internal/dao/internal/shop.go"), ContainsRegex("group: +\"shop_group\""));
  ExpectBuilds();
}

TEST_F(GenDao, ClearKeepsIndexFilesAndRemovesMaintainedFilesOfGoneTables) {
  Sql("CREATE TABLE user (id INTEGER PRIMARY KEY); CREATE TABLE gone (id INTEGER PRIMARY KEY);");
  ExpectGen({});
  box_.Write("internal/dao/user.go", Read("internal/dao/user.go") + "\nfunc (d *userDao) Hello() string { return \"hi\" }\n");
  box_.Write("internal/model/entity/notes.go", "package entity\n\n// Notes are the developer's own.\ntype Notes struct{}\n");
  Sql("DROP TABLE gone;");
  ExpectGen({"-a"});
  EXPECT_THAT(Read("internal/dao/user.go"), HasSubstr("Hello()"));
  for (const char* file : {"internal/dao/internal/gone.go", "internal/model/do/gone.go", "internal/model/entity/gone.go"}) {
    EXPECT_FALSE(Exists(file)) << file;
  }
  EXPECT_TRUE(Exists("internal/model/entity/notes.go"));
  EXPECT_TRUE(Exists("internal/dao/internal/user.go"));
  // The index file of the gone table is the developer's: it stays, and so
  // the project needs its internal type back before it builds.
  EXPECT_TRUE(Exists("internal/dao/gone.go"));
}

TEST_F(GenDao, ClearInAFreshProjectWritesTheFiles) {
  Sql("CREATE TABLE user (id INTEGER PRIMARY KEY);");
  const yxtest::Outcome run = ExpectGen({"-a"});
  EXPECT_THAT(run.out, HasSubstr("generated: internal/model/entity/user.go\n"));
  ExpectBuilds();
}

TEST_F(GenDao, TableWithEmptyNewNameIsSkipped) {
  Sql("CREATE TABLE user_ (id INTEGER PRIMARY KEY); CREATE TABLE user_info (id INTEGER PRIMARY KEY);");
  const yxtest::Outcome run = ExpectGen({"-r", "user_"});
  EXPECT_THAT(run.out, AllOf(HasSubstr("table \"user_\" has an empty name after prefix removal, skipped\n"),
                             HasSubstr("generated: internal/model/entity/info.go\n")));
  for (const char* dir : {"internal/dao", "internal/dao/internal", "internal/model/do", "internal/model/entity"}) {
    EXPECT_FALSE(Exists(std::string(dir) + "/.go")) << dir;
  }
  ExpectBuilds();
}

TEST_F(GenDao, TablesSharingANewNameEndTheRunBeforeAnyWrite) {
  Sql("CREATE TABLE a_user (id INTEGER PRIMARY KEY); CREATE TABLE b_user (name TEXT);");
  const yxtest::Outcome run = Gen({"-l", "sqlite:./test.db", "-r", "a_,b_"});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.out + run.err, HasSubstr("tables \"a_user\" and \"b_user\" both become \"User\""));
  EXPECT_TRUE(fs::is_empty(box_.Work() + "/internal"));
}

TEST_F(GenDao, MissingPathEndsTheRun) {
  const yxtest::Outcome run = Gen({"-p", "nonexist", "-l", "sqlite:./test.db"});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.out + run.err, HasSubstr("path \"nonexist\" does not exist"));
}

// Quotes and backslashes in column names reach the literals and tags
// with Go's escapes.
TEST_F(GenDao, ColumnNamesWithQuotesGiveCodeThatBuilds) {
  Sql("CREATE TABLE odd (id INTEGER PRIMARY KEY, \"a\"\"b\" TEXT, \"c\\d\" TEXT);");
  ExpectGen({"-c", "-j", "AsWritten"});
  EXPECT_THAT(Read("internal/dao/internal/odd.go"), HasSubstr("\"a\\\"b\""));
  EXPECT_THAT(Read("internal/model/entity/odd.go"), HasSubstr("json:\"c\\\\d\""));
  ExpectBuilds();
}

TEST_F(GenDao, SakilaSchemaGivesAProjectThatBuilds) {
  const std::string schema = SakilaSchema("sqlite-sakila-schema.sql");
  ASSERT_FALSE(schema.empty()) << "the Sakila fixture is missing from testdata/sakila";
  Sql(schema);
  const yxtest::Outcome run = ExpectGen({});
  EXPECT_THAT(run.out, AllOf(HasSubstr("generated: internal/model/entity/film_actor.go\n"),
                             HasSubstr("generated: internal/dao/internal/payment.go\n")));
  ExpectBuilds();
}

// The SQL of n tables of a few columns each.
std::string ManyTables(int n) {
  std::string sql = "BEGIN;";
  for (int i = 0; i < n; ++i) {
    sql += "CREATE TABLE t" + std::to_string(i) +
           " (id INTEGER PRIMARY KEY, name VARCHAR(45) NOT NULL, price DECIMAL(10,2), at DATETIME, note TEXT);";
  }
  return sql + "COMMIT;";
}

TEST_F(GenDao, KilledRunLeavesEveryFileAbsentOrComplete) {
  Sql(ManyTables(500));
  std::random_device seed_source;
  const unsigned seed = seed_source();
  std::mt19937 random(seed);
  const std::size_t kill_after = std::uniform_int_distribution<std::size_t>(0, 1999)(random);
  {
    yxtest::Running run(box_, yxtest::Program(), {"gen", "dao", "-l", "sqlite:./test.db"});
    auto count = [&] {
      const std::string out = run.Output();
      std::size_t n = 0;
      for (std::size_t at = out.find("generated:"); at != std::string::npos; at = out.find("generated:", at + 1)) ++n;
      return n;
    };
    testutil::WaitFor([&] { return count() >= kill_after || run.Output().find("done!") != std::string::npos; },
                      std::chrono::minutes(5));
    run.Signal(SIGKILL);
    run.Wait();
  }
  const auto interrupted = Generated();
  ExpectGen({});
  const auto complete = Generated();
  for (const auto& [file, bytes] : interrupted) {
    if (!file.ends_with(".go")) continue;  // a temporary file of the killed run
    ASSERT_TRUE(complete.contains(file)) << "seed " << seed << ": stray " << file;
    EXPECT_EQ(bytes, complete.at(file)) << "seed " << seed << ": half-written " << file;
  }
  ExpectBuilds();
}

// A custom type's module that go.mod lacks comes through "go get" from the
// module proxy; an import path that would read as an option is refused.
TEST_F(GenDao, CustomImportIsFetchedWithGoGet) {
  const std::string proxy = box_.ServeStub({"v2.5.0"});
  const std::string module = "example.com/money";
  const std::string source = box_.Folder("money");
  box_.Write(source + "/go.mod", "module " + module + "\n\ngo 1.19\n");
  box_.Write(source + "/money.go", "// Package money holds amounts.\npackage money\n\n// Amount is an amount.\ntype Amount int64\n");
  yxtest::WriteProxyModule(proxy, module, "v1.0.0", source);
  Sql("CREATE TABLE shop (id INTEGER PRIMARY KEY, price DECIMAL(10,2), cost NUMERIC);");
  box_.Write("config.yaml",
             "yxcli:\n  gen:\n    dao:\n      typeMapping:\n        decimal:\n          type: money.Amount\n"
             "          import: " + module + "\n        numeric:\n          type: \"\"\n          import: " + module + "\n");
  ExpectGen({});
  EXPECT_THAT(Read("go.mod"), HasSubstr(module + " v1.0.0"));
  EXPECT_THAT(Read("internal/model/entity/shop.go"),
              AllOf(HasSubstr("\"" + module + "\""), ContainsRegex("Price +money\\.Amount"), ContainsRegex("Cost +string")));  // an empty type: the local one
  ExpectBuilds();

  box_.Write("config.yaml",
             "yxcli:\n  gen:\n    dao:\n      typeMapping:\n        decimal:\n          type: money.Amount\n"
             "          import: \"-x=1\"\n");
  const yxtest::Outcome refused = Gen({"-l", "sqlite:./test.db"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_THAT(refused.out + refused.err, HasSubstr("invalid import path \"-x=1\""));
}

}  // namespace
