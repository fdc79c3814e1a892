// `yx gen enums` run as a user runs it, on projects built with the real Go
// tool chain against the stub of the framework's module.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmd/yx/internal/yxtest/yxtest.h"
#include "encoding/yjson/yjson.h"
#include "internal/rt/any.h"

namespace {

using ::testing::HasSubstr;

constexpr const char* kMain = "package main\n\nimport _ \"demo/internal/consts\"\n\nfunc main() {}\n";

// A sandbox holding module demo (with the stub wired in), its main.go
// importing demo/internal/consts, and that package's source.
class Project {
 public:
  explicit Project(const std::string& consts, const std::string& main = kMain) {
    box.Write("go.mod", "module demo\n\ngo 1.19\n");
    box.UseStub();
    box.Write("main.go", main);
    box.Write("internal/consts/consts.go", "package consts\n\n" + consts);
  }

  // The text the boot file at rel hands to SetGlobalEnums, as written
  // between its parentheses.
  std::string Registered(const std::string& rel = "internal/boot/boot_enums.go") const {
    const std::string file = yxtest::Sandbox::Read(box.Work() + "/" + rel);
    const std::string call = "\tytag.SetGlobalEnums(";
    const std::size_t at = file.find(call);
    if (at == std::string::npos) return "no call in: " + file;
    const std::size_t from = at + call.size();
    return file.substr(from, file.rfind(")\n}") - from);
  }

  // go build ./... and go vet ./... of the project.
  void ExpectBuildsAndVets() const {
    for (const char* step : {"build", "vet"}) {
      const yxtest::Outcome run = box.Exec(yxtest::GoFolder() + "/go", {step, "./..."});
      EXPECT_EQ(run.status, 0) << "go " << step << ":\n" << run.out << run.err;
    }
  }

  yxtest::Sandbox box;
};

TEST(GenEnums, DemoProjectGetsABootFileThatBuildsAndIsTheSameOnEveryRun) {
  Project p("type Status int\n\nconst (\n\tStatusA Status = iota\n\tStatusB\n)\n");
  const yxtest::Outcome run = p.box.Yx({"gen", "enums"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "scanning for enums: " + p.box.Work() +
                         "\ngenerated enums go file: internal/boot/boot_enums.go\ndone!\n");
  const std::string rule = "// " + std::string(80, '=');
  const std::string path = p.box.Work() + "/internal/boot/boot_enums.go";
  const std::string first = yxtest::Sandbox::Read(path);
  EXPECT_EQ(first, rule + "\n// Code generated and maintained by Yondo CLI tool. DO NOT EDIT.\n" + rule +
                       "\n\npackage boot\n\nimport (\n\t\"github.com/yondo/yx/v2/util/ytag\"\n)\n\nfunc init() {\n"
                       "\tytag.SetGlobalEnums(`{\"demo/internal/consts.Status\":[0,1]}`)\n}");
  p.ExpectBuildsAndVets();
  ASSERT_EQ(p.box.Yx({"gen", "enums"}).status, 0);
  EXPECT_EQ(yxtest::Sandbox::Read(path), first);
}

TEST(GenEnums, CollectsWhatTheProjectsPackagesDeclare) {
  struct Case {
    std::string name;
    std::string consts;
    std::vector<std::string> args;
    std::string registered;
    std::string main = kMain;
  };
  const std::vector<Case> cases = {
      {"string", "type Color string\n\nconst Red Color = \"red\"\n", {}, R"(`{"demo/internal/consts.Color":["red"]}`)"},
      {"float", "type Size float64\n\nconst Half Size = 1.5\n", {}, R"(`{"demo/internal/consts.Size":[1.5]}`)"},
      {"untyped", "const A = 1\n\nconst B int = 2\n", {}, "`{}`"},
      {"main's type", "", {}, "`{}`",
       "package main\n\nimport _ \"demo/internal/consts\"\n\ntype Local int\n\nconst LocalA Local = 1\n\nfunc main() {}\n"},
      {"other prefix", "type Status int\n\nconst StatusA Status = 1\n", {"-x", "other.io"}, "`{}`"},
      {"own prefix", "type Status int\n\nconst StatusA Status = 1\n", {"-x", "demo"},
       R"(`{"demo/internal/consts.Status":[1]}`)"},
      {"type error elsewhere",
       "type Kind int\n\nconst (\n\tKindA Kind = iota\n\tKindB\n)\n\nvar wrong int = \"text\"\n\nconst Bad Kind = Missing\n",
       {}, R"(`{"demo/internal/consts.Kind":[0,1]}`)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project p(c.consts, c.main);
    std::vector<std::string> args{"gen", "enums"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const yxtest::Outcome run = p.box.Yx(args);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(p.Registered(), c.registered);
  }
}

TEST(GenEnums, FollowsAReplacedModuleAndADotImport) {
  Project p(
      "import (\n\t. \"example.com/units\"\n\tu \"example.com/units\"\n)\n\n"
      "type Length u.Unit\n\nconst (\n\tTwo Unit = Meter * 2\n\tKm Length = Length(u.Kilo) + 1\n)\n");
  p.box.Write("go.mod", "module demo\n\ngo 1.19\n\nrequire example.com/units v0.0.0\n\nreplace example.com/units => ../units\n");
  p.box.UseStub();
  p.box.Write(p.box.Root() + "/units/go.mod", "module example.com/units\n\ngo 1.19\n");
  p.box.Write(p.box.Root() + "/units/units.go",
              "package units\n\ntype Unit int\n\nconst (\n\tMeter Unit = iota + 1\n\tKilo = Meter * 1000\n)\n");
  const yxtest::Outcome run = p.box.Yx({"gen", "enums"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(p.Registered(), R"(`{"demo/internal/consts.Length":[1001],"example.com/units.Unit":[2,1000,1]}`)");
  p.ExpectBuildsAndVets();
}

TEST(GenEnums, SourceFolderAndOutputPathOptions) {
  yxtest::Sandbox box;
  box.Write("sub/go.mod", "module demo\n\ngo 1.19\n");
  box.UseStub("sub/go.mod");
  box.Write("sub/main.go", "package main\n\ntype Local int\n\nfunc main() {}\n");
  const yxtest::Outcome run = box.Yx({"gen", "enums", "-s", "sub", "-p", "out/e.go"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("scanning for enums: " + box.Work() + "/sub\n"));
  EXPECT_THAT(run.out, HasSubstr("generated enums go file: out/e.go\n"));
  const std::string file = yxtest::Sandbox::Read(box.Work() + "/sub/out/e.go");
  EXPECT_THAT(file, HasSubstr("\n\npackage out\n\n"));
  EXPECT_THAT(file, HasSubstr("ytag.SetGlobalEnums(`{}`)"));
}

TEST(GenEnums, OptionsFromTheConfigurationNode) {
  Project p("type Status int\n\nconst StatusA Status = 1\n");
  p.box.Write("hack/config.yaml", "yxcli:\n  gen:\n    enums:\n      path: cfg/e.go\n      prefixes: [other.io]\n");
  const yxtest::Outcome run = p.box.Yx({"gen", "enums"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("generated enums go file: cfg/e.go\n"));
  EXPECT_EQ(p.Registered("cfg/e.go"), "`{}`");
}

TEST(GenEnums, FailuresEndWithStatusOne) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    bool without_go;
    std::string text;
    std::string go_mod;  // replaces the project's when given
  };
  const std::vector<Case> cases = {
      {"missing folder", {"-s", "nope"}, false, "source folder path \"nope\" does not exist"},
      {"no go tool chain", {}, true, "the go command was not found"},
      {"broken go.mod", {}, false, "go.mod:3: unknown directive: bogus", "module demo\n\nbogus line\n"},
      {"unwritable path", {"-p", "main.go/boot.go"}, false, "main.go/boot.go"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project p("type Status int\n\nconst StatusA Status = 1\n");
    if (c.without_go) p.box.path = {p.box.Folder("empty")};
    if (!c.go_mod.empty()) p.box.Write("go.mod", c.go_mod);
    std::vector<std::string> args{"gen", "enums"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const yxtest::Outcome run = p.box.Yx(args);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_THAT(run.out + run.err, HasSubstr(c.text));
    EXPECT_THAT(run.out, ::testing::Not(HasSubstr("done!")));
  }
}

TEST(GenEnums, ValuesThatNoRawLiteralHoldsBuildAndRegisterWhatYjsonEncodes) {
  struct Case {
    std::string literal;  // as the Go source writes it
    std::string value;
  };
  for (const Case& c : {Case{R"("re`d")", "re`d"}, Case{R"("\ufeffx")", "\xEF\xBB\xBFx"}}) {
    SCOPED_TRACE(c.literal);
    Project p("type Color string\n\nconst Red Color = " + c.literal + "\n",
              "package main\n\nimport (\n\t\"fmt\"\n\n\t_ \"demo/internal/boot\"\n\t\"demo/internal/consts\"\n"
              "\t\"github.com/yondo/yx/v2/util/ytag\"\n)\n\n"
              "func main() { fmt.Print(ytag.GetEnumsByType(\"demo/internal/consts.Color\"), consts.Red) }\n");
    const yxtest::Outcome run = p.box.Yx({"gen", "enums"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    p.ExpectBuildsAndVets();
    const yxtest::Outcome program = p.box.Exec(yxtest::GoFolder() + "/go", {"run", "."});
    ASSERT_EQ(program.status, 0) << program.err;
    EXPECT_EQ(program.out, yjson::MustEncodeString(rt::Any(rt::AnyList{c.value})) + c.value);
  }
}

}  // namespace
