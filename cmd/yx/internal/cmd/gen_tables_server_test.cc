// `yx gen dao` and `yx gen pbentity` against the MariaDB and PostgreSQL
// servers of the tests: each test reads a database (MariaDB) or schema
// (PostgreSQL) of its own; every generated Go project builds and vets
// against the stub of the framework's module, offline, and protoc accepts
// every generated proto file.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cmd/yx/internal/yxtest/yxtest.h"
#include "contrib/drivers/mysql/server_fixture_test.h"
#include "contrib/drivers/pgsql/pgsql_fixture_test.h"

namespace {

using ::testing::AllOf;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;

// A project "demo" wired to the stub, with the folder "internal".
class Project {
 public:
  Project() {
    box_.Write("go.mod", "module demo\n\ngo 1.19\n");
    box_.UseStub();
    box_.Folder("work/internal");
  }

  // A run of gen dao (or another generator) that ends well.
  yxtest::Outcome ExpectGen(std::vector<std::string> args, const std::string& generator = "dao") const {
    args.insert(args.begin(), {"gen", generator});
    yxtest::Outcome run = box_.Yx(args);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_THAT(run.out, ::testing::EndsWith("done!\n")) << run.out << run.err;
    return run;
  }
  void ExpectBuilds() const {
    const yxtest::Outcome run = box_.Shell("go build ./... && go vet ./...");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
  }
  // gen pbentity over the database into the folder "sakila", whose every
  // file protoc must accept (the well-known types included).
  void ExpectSakilaProtoAccepted(std::vector<std::string> args) const {
    args.insert(args.end(), {"-p", "sakila"});
    const yxtest::Outcome run = ExpectGen(args, "pbentity");
    EXPECT_THAT(run.out, AllOf(HasSubstr("generated: sakila/film_actor.proto\n"),
                               HasSubstr("generated: sakila/payment.proto\n")));
    ASSERT_TRUE(box_.Link("protoc")) << "protoc is not installed (scripts/setup installs it)";
    const yxtest::Outcome protoc = box_.Shell("cd sakila && protoc --proto_path=. --descriptor_set_out=/dev/null *.proto");
    EXPECT_EQ(protoc.status, 0) << protoc.out << protoc.err;
  }
  std::string Read(const std::string& rel) const { return yxtest::Sandbox::Read(box_.Work() + "/" + rel); }
  void Write(const std::string& rel, const std::string& content) const { box_.Write(rel, content); }

 private:
  yxtest::Sandbox box_;
};

// A column whose name holds a double quote and whose comment holds
// backquotes and double quotes: the literals and tags of its code must
// still be Go.
constexpr const char* kOddComment = "uses `x` and \"y\"";

void ExpectOddColumnBuilds(const Project& project, std::vector<std::string> args) {
  args.insert(args.end(), {"-c", "-j", "AsWritten"});
  project.ExpectGen(args);
  EXPECT_THAT(project.Read("internal/dao/internal/odd.go"), HasSubstr("\"a\\\"b\""));
  EXPECT_THAT(project.Read("internal/model/entity/odd.go"),
              AllOf(HasSubstr("json:\"a\\\"b\""), HasSubstr("description:\"uses 'x' and \\\"y\\\"\""),
                    HasSubstr("// uses `x` and \"y\"")));
  project.ExpectBuilds();
}

void ExpectSakilaBuilds(const Project& project, const std::vector<std::string>& args) {
  const yxtest::Outcome run = project.ExpectGen(args);
  EXPECT_THAT(run.out, AllOf(HasSubstr("generated: internal/model/entity/film_actor.go\n"),
                             HasSubstr("generated: internal/dao/internal/payment.go\n"),
                             HasSubstr("generated: internal/model/do/customer.go\n")));
  EXPECT_THAT(project.Read("internal/model/entity/payment.go"), ContainsRegex("Amount +float64 "));
  project.ExpectBuilds();
}

class GenFromMariaDB : public mysql::Server {
 protected:
  // The options of a gen dao run over the test's database.
  std::vector<std::string> GenArgs() const { return {"-l", "mysql:" + source_.String()}; }

  Project project_;
};

TEST_F(GenFromMariaDB, SakilaGivesAProjectThatBuilds) {
  if (link_.empty()) return;
  LoadSakila();
  ExpectSakilaBuilds(project_, GenArgs());
}

TEST_F(GenFromMariaDB, SakilaGivesProtoFilesThatProtocAccepts) {
  if (link_.empty()) return;
  LoadSakila();
  project_.ExpectSakilaProtoAccepted(GenArgs());
}

TEST_F(GenFromMariaDB, QuotesInColumnNamesAndCommentsGiveCodeThatBuilds) {
  if (link_.empty()) return;
  auto [pool, err] = ysql::Pool::Open("mysql", source_.String());
  ASSERT_EQ(err, nullptr);
  Exec(pool, std::string("CREATE TABLE odd (id INT PRIMARY KEY, `a\"b` TEXT COMMENT '") + kOddComment +
                 "') COMMENT '" + kOddComment + "'");
  (void)pool->Close();
  ExpectOddColumnBuilds(project_, GenArgs());
}

class GenFromPostgreSQL : public pgsql::PgsqlServer {
 protected:
  // The options of a gen dao run over the test's schema. A link has no
  // place for the schema the catalogue reads (its options reach the
  // server as settings), so the run takes the group "default" of the
  // project's configuration: the "pgsql:" link and the schema.
  std::vector<std::string> GenArgs() const {
    auto [s, err] = ysql::ParsePgSource(source_);
    EXPECT_EQ(err, nullptr);
    project_.Write("config.yaml", "database:\n  default:\n    link: \"pgsql:" + s.Get("user") + ":" +
                                      s.Get("password") + "@tcp(" + s.Get("host") + ":" + s.Get("port") + ")/" +
                                      s.Get("dbname") + "\"\n    namespace: \"" + ns_ + "\"\n");
    return {"-g", "default"};
  }

  Project project_;
};

TEST_F(GenFromPostgreSQL, SakilaGivesAProjectThatBuilds) {
  if (source_.empty()) return;
  const std::string sakila = pgsql::SakilaIn(ns_);
  ASSERT_GT(sakila.size(), 10000u) << "the Sakila schema is missing";
  AdminExec(sakila);
  ExpectSakilaBuilds(project_, GenArgs());
}

TEST_F(GenFromPostgreSQL, SakilaGivesProtoFilesThatProtocAccepts) {
  if (source_.empty()) return;
  AdminExec(pgsql::SakilaIn(ns_));
  (void)GenArgs();  // gen pbentity has no group option: it reads the group "default"
  project_.ExpectSakilaProtoAccepted({});
}

TEST_F(GenFromPostgreSQL, QuotesInColumnNamesAndCommentsGiveCodeThatBuilds) {
  if (source_.empty()) return;
  const std::string odd = ns_ + ".odd";
  AdminExec("CREATE TABLE " + odd + " (id integer PRIMARY KEY, \"a\"\"b\" text); COMMENT ON COLUMN " + odd +
            ".\"a\"\"b\" IS '" + kOddComment + "'; COMMENT ON TABLE " + odd + " IS '" + kOddComment + "'");
  ExpectOddColumnBuilds(project_, GenArgs());
}

}  // namespace
