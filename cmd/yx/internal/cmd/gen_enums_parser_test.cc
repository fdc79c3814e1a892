// The collection of `gen enums` over packages written as real files.
#include "cmd/yx/internal/cmd/gen_enums_parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "internal/testutil/temp_folder.h"

namespace cmd {
namespace {

using ::testing::HasSubstr;

class Collect : public testutil::TempFolder {
 protected:
  // A package of one file: path "demo/<name>", the source after its
  // package clause, and the imports the listing gives it.
  void Package(const std::string& name, const std::string& body, rt::Strings imports = {}) {
    const std::string path = "demo/" + name;
    Write(path + "/" + name + ".go", "package " + name + "\n\n" + body + "\n");
    golang::GoPackage p{};
    p.ImportPath = path;
    p.Name = name;
    p.Dir = At(path);
    p.GoFiles = rt::Strings{name + ".go"};
    p.Imports = std::move(imports);
    graph_.push_back(std::move(p));
  }

  // The JSON after a walk from the first package.
  std::string Export(const rt::Strings& prefixes = {}) {
    EnumsParser parser(graph_, standard_, prefixes);
    parser.ParsePackage(graph_.front());
    return parser.Export();
  }

  std::vector<golang::GoPackage> graph_;
  std::set<std::string> standard_;
};

TEST_F(Collect, ValuesByKindGroupedByType) {
  struct Case {
    std::string decls;
    std::string json;
  };
  const std::vector<Case> cases = {
      {"type Status int\nconst (\n\tStatusA Status = iota\n\tStatusB\n)", R"({"demo/consts.Status":[0,1]})"},
      {"type Size float64\nconst Half Size = 1.5", R"({"demo/consts.Size":[1.5]})"},
      {"type Size float64\nconst Third Size = 1.0 / 3", R"({"demo/consts.Size":[0.3333333333333333]})"},
      {"type Color string\nconst Red Color = \"red\"\nconst Quoted Color = \"a\\\"b\"", R"({"demo/consts.Color":["a\"b","red"]})"},
      {"type On bool\nconst Yes, No On = true, false", R"({"demo/consts.On":[false,true]})"},
      {"type Wave complex128\nconst W Wave = 1 + 2i", R"j({"demo/consts.Wave":["(1 + 2i)"]})j"},
      // Untyped, predeclared, unexported and uncomputable constants are left out.
      {"type T int\nconst A = 1\nconst B int = 2\nconst c T = 3\nconst D T = T(len([2]int{}))", "{}"},
      // Names in sorted order within a package; types in sorted order.
      {"type B int\ntype A string\nconst Z B = 2\nconst Y A = \"y\"\nconst X B = 1",
       R"({"demo/consts.A":["y"],"demo/consts.B":[1,2]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decls);
    graph_.clear();
    Package("consts", c.decls);
    EXPECT_EQ(Export(), c.json);
  }
}

TEST_F(Collect, WalkVisitsEachPackageOnceWithinThePrefixesAndOutsideTheStandardSet) {
  // a imports b (and a package the listing left out), b imports c, c
  // imports a again.
  Package("a", "type T int\nconst A T = 1", {"demo/b", "demo/missing"});
  Package("b", "import da \"demo/a\"\n\nconst B da.T = 2", {"demo/c"});
  Package("c", "import \"demo/a\"\n\nconst C a.T = 3", {"demo/a"});
  struct Case {
    rt::Strings prefixes;
    std::set<std::string> standard;
    std::string json;
  };
  const std::vector<Case> cases = {
      {{}, {}, R"({"demo/a.T":[1,2,3]})"},
      {{"demo/a", "demo/c"}, {}, R"({"demo/a.T":[1]})"},
      {{"demo/a", "demo/b"}, {}, R"({"demo/a.T":[1,2]})"},
      {{}, {"demo/b"}, R"({"demo/a.T":[1]})"},
      {{}, {"demo/c"}, R"({"demo/a.T":[1,2]})"},
      {{"other.io"}, {}, "{}"},
      {{}, {"demo/a"}, "{}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.standard) + " " + std::to_string(c.prefixes.Len()) + " prefixes");
    standard_ = c.standard;
    EXPECT_EQ(Export(c.prefixes), c.json);
  }
}

TEST(EnumsBootFile, RegistersTheJsonUnderTheRuleLines) {
  const std::string rule = "// " + std::string(80, '=');
  EXPECT_EQ(EnumsBootFile("boot", R"({"demo/consts.Status":[0,1]})"),
            rule + "\n// Code generated and maintained by Yondo CLI tool. DO NOT EDIT.\n" + rule +
                "\n\npackage boot\n\nimport (\n\t\"github.com/yondo/yx/v2/util/ytag\"\n)\n\nfunc init() {\n"
                "\tytag.SetGlobalEnums(`{\"demo/consts.Status\":[0,1]}`)\n}");
  // Neither a backquote nor a byte order mark can stand in a raw string literal.
  EXPECT_THAT(EnumsBootFile("boot", R"({"demo/consts.Color":["re`d"]})"),
              HasSubstr(R"(ytag.SetGlobalEnums("{\"demo/consts.Color\":[\"re`d\"]}"))"));
  EXPECT_THAT(EnumsBootFile("boot", "[\"\xEF\xBB\xBFx\"]"), HasSubstr(R"(ytag.SetGlobalEnums("[\"\ufeffx\"]"))"));
}

}  // namespace
}  // namespace cmd
