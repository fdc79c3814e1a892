// yx gen pbentity over real SQLite files; every generated file goes through
// the real protoc.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cmd/yx/internal/cmd/gen_pbentity_test_support.h"
#include "cmd/yx/internal/yxtest/yxtest.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Runs the generator as a separate command in a sandbox directory and checks its exit status,
// printed text and generated files. The fixture gives each test a go.mod and a database built from
// this schema; a test then adds configuration or other inputs, runs the command and reads the
// output folder back into a map. The three tables cover different paths: user has a DATETIME
// column and so needs the timestamp import, note has none, and sys_t_login carries two prefixes to
// strip. Tests that expect success check the status first, because the files they look up exist
// only after a completed run.
constexpr const char* kSchema = R"(
CREATE TABLE user (id INTEGER PRIMARY KEY, name VARCHAR(20), score DOUBLE, created_at DATETIME);
CREATE TABLE note (id INTEGER, body TEXT, flag BOOLEAN);
CREATE TABLE sys_t_login (id INTEGER, ip VARCHAR(15));
)";

// Reads from the source tree through a compile-time root, so the result does not depend on the
// sandbox's current directory.
std::string Sakila(const std::string& dialect) {
  return yxtest::Sandbox::Read(std::string(YX_SOURCE_ROOT) + "/testdata/sakila/" +
                               dialect + "-sakila-schema.sql");
}

// Every file of the folder, by name, with its bytes.
std::map<std::string, std::string> Files(const std::string& folder) {
  // The map orders entries by name, so comparing two results does not depend on directory order. A
  // missing folder throws and so fails the test.
  std::map<std::string, std::string> out;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    out[e.path().filename().string()] = yxtest::Sandbox::Read(e.path().string());
  }
  return out;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  // Advancing by one character also counts overlapping matches: "aa" occurs twice in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class GenPbEntity : public ::testing::Test {
 protected:
  void SetUp() override {
    // Commands start in this directory, so relative links, output paths and the go.mod lookup
    // resolve against it.
    box_.dir = box_.Work();
    // The module line must come first; it yields the package path demo/api/pbentity when no
    // package option is given.
    box_.Write("go.mod", "module demo\n\ngo 1.19\n");
    genpbentitytest::MakeSqlite(box_.Work() + "/test.db", kSchema);
  }

  // protoc parses every proto file of the folder, the well-known types
  // included; its output, empty on success.
  std::string Protoc(const std::string& folder) {
    // Returned as text, so a missing tool shows up as a mismatch with the expected empty string.
    if (!box_.Link("protoc")) return "protoc is not installed (scripts/setup installs it)";
    // protoc needs some output option to run; the descriptor set is discarded because only
    // acceptance matters.
    std::string command = "protoc --proto_path=" + folder + " --descriptor_set_out=/dev/null";
    // The names go into a shell command unquoted, so table names used here must contain no blanks
    // or shell characters.
    for (const auto& [name, text] : Files(folder)) command += " " + name;
    const yxtest::Outcome run = box_.Shell(command);
    return run.status == 0 ? "" : run.out + run.err;
  }

  yxtest::Sandbox box_;
};

TEST_F(GenPbEntity, OneFilePerTableThatProtocAccepts) {
  yxtest::Outcome run = box_.Yx({"gen", "pbentity", "-l", "sqlite:./test.db"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(Count(run.out, "generated: "), 3u) << run.out;
  EXPECT_THAT(run.out, HasSubstr("generated: manifest/protobuf/pbentity/user.proto\n"));
  EXPECT_THAT(run.out, HasSubstr("done!"));

  const std::string folder = box_.Work() + "/manifest/protobuf/pbentity";
  const auto files = Files(folder);
  ASSERT_EQ(files.size(), 3u);
  const std::string& user = files.at("user.proto");
  EXPECT_THAT(user, HasSubstr("\npackage pbentity;\n\noption go_package = \"demo/api/pbentity\";\n\n"
                              "import \"google/protobuf/timestamp.proto\";\n\nmessage User {\n"));
  EXPECT_THAT(user, HasSubstr("    google.protobuf.Timestamp CreatedAt = 4   ; //"));
  const std::string& note = files.at("note.proto");
  // Three blank lines remain when both the option text and the import are absent: each leaves its
  // line break, and one more precedes the message.
  EXPECT_THAT(note, HasSubstr("option go_package = \"demo/api/pbentity\";\n\n\n\nmessage Note {\n"));
  EXPECT_THAT(note, Not(HasSubstr("import")));
  // bool is padded to the six columns of string, the widest type in this table.
  EXPECT_THAT(note, HasSubstr("    bool   Flag = 3   ; //"));
  EXPECT_THAT(files.at("sys_t_login.proto"), HasSubstr("message SysTLogin {"));
  EXPECT_EQ(Protoc(folder), "");

  // A rerun writes the same bytes.
  run = box_.Yx({"gen", "pbentity", "-l", "sqlite:./test.db"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(Files(folder), files);
}

TEST_F(GenPbEntity, PrefixesNameCasesOptionAndPackage) {
  // The driver type is the first lower-case word before a colon.
  const yxtest::Outcome run =
      box_.Yx({"gen", "pbentity", "-l", "SQLITE:sqlite:./test.db", "-p", "out", "-t", "user, sys_t_login,", "-f",
               "app_", "-r", "sys_,t_", "-n", "Snake", "-j", "none", "-k", "example.com/demo/pb/entity", "-o",
               "option java_package = \"com.example\";"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const auto files = Files(box_.Work() + "/out");
  // The blank after the comma and the trailing comma in the table list produce no extra file.
  ASSERT_EQ(files.size(), 2u);
  const std::string& user = files.at("app_user.proto");
  EXPECT_THAT(user, HasSubstr("package entity;\n\noption go_package = \"example.com/demo/pb/entity\";\n"
                              "option java_package = \"com.example\";\nimport \"google/protobuf/timestamp.proto\";\n"));
  EXPECT_THAT(user, HasSubstr("message AppUser {\n"));
  // With the JSON case "none" the number gets no padding, hence "= 4;" rather than "= 4   ;".
  EXPECT_THAT(user, HasSubstr(" created_at = 4; //"));
  // Both prefixes are removed in turn, sys_t_login to t_login to login, before app_ is added to
  // the file and message names.
  EXPECT_THAT(files.at("app_login.proto"), HasSubstr("message AppLogin {\n    int32  id = 1; //"));
  EXPECT_EQ(Protoc(box_.Work() + "/out"), "");
}

TEST_F(GenPbEntity, RunsOfAConfigurationList) {
  box_.Write("config.yaml", R"(yxcli:
  gen:
    pbentity:
      - link: "sqlite:./test.db"
        tables: "user"
        path: "out/one"
      - link: "sqlite:./test.db"
        tables: "note"
        prefix: "x_"
        path: "out/two"
)");
  // An option of the command line applies to every element.
  const yxtest::Outcome run = box_.Yx({"gen", "pbentity", "-j", "none"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  // The closing line is printed once for the whole command, not once per list element.
  EXPECT_EQ(Count(run.out, "done!"), 1u) << run.out;
  EXPECT_EQ(Files(box_.Work() + "/out/one").size(), 1u);
  EXPECT_THAT(box_.Read(box_.Work() + "/out/one/user.proto"), HasSubstr("    int32                     Id        = 1; //"));
  EXPECT_THAT(box_.Read(box_.Work() + "/out/two/x_note.proto"), HasSubstr("message XNote {"));
  // Each element sets its own path, so the default output folder must not appear.
  EXPECT_FALSE(fs::exists(box_.Work() + "/manifest"));
}

TEST_F(GenPbEntity, WithoutALinkTheConfiguredDatabase) {
  box_.Write("config.yaml", "database:\n  default:\n    link: \"sqlite:./test.db\"\n");
  yxtest::Outcome run = box_.Yx({"gen", "pbentity", "-t", "note"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_THAT(box_.Read(box_.Work() + "/manifest/protobuf/pbentity/note.proto"), HasSubstr("message Note {"));

  // Neither a link nor a database configuration: the command fails.
  box_.Write("config.yaml", "other: 1\n");
  // A different table from the first run, so that the note.proto already written cannot hide what
  // this run does.
  run = box_.Yx({"gen", "pbentity", "-t", "user"});
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_THAT(run.out, Not(HasSubstr("done!")));
  EXPECT_FALSE(fs::exists(box_.Work() + "/manifest/protobuf/pbentity/user.proto"));
}

TEST_F(GenPbEntity, FailuresEndWithTheirMessage) {
  fs::create_directories(box_.Work() + "/sub");
  box_.Write("sub/go.mod", "// generated\nmodule demo\n");
  box_.Write("blocker", "a file where the folder should be");
  // These bytes lack SQLite's file header. SQLite reports that when the file is first read, not
  // when it is opened, so the error surfaces in a fetch rather than in initialization.
  box_.Write("garbage.db", std::string(512, 'x'));
  // The link is relative to each case's directory, hence "../test.db" for the subfolders. Naming a
  // table moves the garbage file's failure from listing tables to fetching columns.
  const struct {
    const char* name;
    const char* dir;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"no go.mod", "empty", {"-l", "sqlite:../test.db"}, "go.mod does not exist in current working directory"},
      {"go.mod opening with a comment", "sub", {"-l", "sqlite:../test.db"}, "module name does not found in go.mod"},
      {"link without a type", ".", {"-l", "./test.db"}, "database initialization failed"},
      {"unknown driver", ".", {"-l", "nodriver:./test.db"}, "database initialization failed"},
      {"file that is no database", ".", {"-l", "sqlite:./garbage.db"}, "fetching tables failed: \n "},
      {"columns of a file that is no database", ".", {"-l", "sqlite:./garbage.db", "-t", "user"},
       "fetching tables fields failed for table 'user':\n"},
      {"folder is a file", ".", {"-l", "sqlite:./test.db", "-p", "blocker", "-t", "user"},
       "writing content to 'blocker/user.proto' failed: "},
  };
  fs::create_directories(box_.Work() + "/empty");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    box_.dir = box_.Work() + "/" + c.dir;
    std::vector<std::string> args = {"gen", "pbentity"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const yxtest::Outcome run = box_.Yx(args);
    EXPECT_EQ(run.status, 1);
    // Both streams are joined, so the check does not depend on which one carries the message.
    EXPECT_THAT(run.out + run.err, HasSubstr(c.message));
    EXPECT_THAT(run.out, Not(HasSubstr("done!")));
  }
}

TEST_F(GenPbEntity, SakilaInSqliteCompiles) {
  genpbentitytest::MakeSqlite(box_.Work() + "/sakila.db", Sakila("sqlite"));
  const yxtest::Outcome run = box_.Yx({"gen", "pbentity", "-l", "sqlite:./sakila.db", "-p", "sakila"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const auto files = Files(box_.Work() + "/sakila");
  // The count is tied to the schema file and must change with its tables.
  EXPECT_EQ(files.size(), 16u);
  EXPECT_THAT(files.at("film.proto"), HasSubstr("message Film {"));
  EXPECT_EQ(Protoc(box_.Work() + "/sakila"), "");
}

}  // namespace
