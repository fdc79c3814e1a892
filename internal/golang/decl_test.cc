/*
 * Tests ParseDecls through the DeclFile or error it returns. Small handwritten sources pin down
 * the declaration lists, the repetition of constant entries, the shape of expression trees and the
 * wording and place of errors. A last test runs the parser over real Go packages, where it checks
 * just that nothing is rejected. ASSERT is used where a later line would index or dereference what
 * the check covers.
 */
#include "internal/golang/decl.h"

#include "internal/golang/constant_tool_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "internal/testutil/testutil.h"

namespace golang {
namespace {

// Much of this source exists to be skipped: bodies, nested struct types, type parameters. If a
// skip stopped one token early or late, the declarations after it would go missing or fail to
// parse.
TEST(DeclParser, ReadsPackageImportsAndEveryDeclaration) {
  const char* src = R"(package demo

import (
	"fmt"
	m "math"
	. "strings"
	_ "embed"
)

type (
	A int
	B = m.X
	C[T any] struct{ v T }
	D [4]int
	E interface{ M() int }
	F func(a, b int) (int, error)
	G map[string][]chan<- int
	H *C[int]
	I (string)
)

const X, Y = 1, 2

var v, w = func() struct{ a int } { return struct{ a int }{1} }(), 3
var z struct{ a int }

func (a A) Method() {}
func Generic[T any](t T) struct{ x T } { return struct{ x T }{t} }
func Asm(x int) int
func init() { if x := 1; x > 0 { fmt.Println("}") } }
)";
  auto [f, err] = ParseDecls("demo.go", src);
  ASSERT_FALSE(err) << testutil::ErrorText(err);
  EXPECT_EQ(f.package, "demo");
  ASSERT_EQ(f.imports.size(), 4u);
  EXPECT_EQ(f.imports[0].name, "");
  EXPECT_EQ(f.imports[0].path, "fmt");
  EXPECT_EQ(f.imports[1].name, "m");
  EXPECT_EQ(f.imports[2].name, ".");
  EXPECT_EQ(f.imports[3].name, "_");
  // ref is the name of the type referred to; it and qualifier are compared just for kinds that
  // name a type.
  struct Want {
    const char* name;
    bool alias;
    TypeRef::Kind kind;
    const char* qualifier;
    const char* ref;
  };
  const std::vector<Want> want = {
      {"A", false, TypeRef::Kind::Predeclared, "", "int"}, {"B", true, TypeRef::Kind::Qualified, "m", "X"},
      {"C", false, TypeRef::Kind::Composite, "", ""},      {"D", false, TypeRef::Kind::Composite, "", ""},
      {"E", false, TypeRef::Kind::Composite, "", ""},      {"F", false, TypeRef::Kind::Composite, "", ""},
      {"G", false, TypeRef::Kind::Composite, "", ""},      {"H", false, TypeRef::Kind::Composite, "", ""},
      {"I", false, TypeRef::Kind::Predeclared, "", "string"},
  };
  ASSERT_EQ(f.types.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(f.types[i].name, want[i].name);
    EXPECT_EQ(f.types[i].alias, want[i].alias);
    EXPECT_EQ(f.types[i].rhs.kind, want[i].kind);
    if (want[i].kind != TypeRef::Kind::Composite) {
      EXPECT_EQ(f.types[i].rhs.qualifier, want[i].qualifier);
      EXPECT_EQ(f.types[i].rhs.name, want[i].ref);
    }
  }
  // v's initialiser holds nested braces and a call before the comma, yet both names and the
  // following z must come out.
  EXPECT_EQ(f.vars, (std::vector<std::string>{"v", "w", "z"}));
  // Method is absent because methods are not listed. The "}" printed in init is a string literal
  // and must not close the body early.
  EXPECT_EQ(f.funcs, (std::vector<std::string>{"Generic", "Asm", "init"}));
  ASSERT_EQ(f.consts.size(), 2u);
  EXPECT_EQ(f.consts[1].name, "Y");
  ASSERT_NE(f.consts[1].Value(), nullptr);
  EXPECT_EQ(f.consts[1].Value()->text, "2");
}

// The group's entries number 0 to 4, with "_" taking 2 and the pairs C, D and E, F sharing 3 and
// 4. G opens a new declaration, so its iota is back to 0.
TEST(DeclParser, RepeatsTheLastSpecOfAConstGroupWithItsIota) {
  auto [f, err] = ParseDecls("c.go", "package c\nconst (\n\tA T = iota * 2\n\tB\n\t_\n\tC, D = 1, 2\n\tE, F\n)\nconst G = iota\n");
  ASSERT_FALSE(err) << testutil::ErrorText(err);
  struct Want {
    const char* name;
    int iota;
    std::size_t index;
    Expr::Kind kind;
  };
  // The kind shows which expression was repeated: B and "_" get A's product, while E and F get the
  // literals of C and D.
  const std::vector<Want> want = {{"A", 0, 0, Expr::Kind::Binary}, {"B", 1, 0, Expr::Kind::Binary}, {"_", 2, 0, Expr::Kind::Binary},
                                  {"C", 3, 0, Expr::Kind::Literal}, {"D", 3, 1, Expr::Kind::Literal}, {"E", 4, 0, Expr::Kind::Literal},
                                  {"F", 4, 1, Expr::Kind::Literal}, {"G", 0, 0, Expr::Kind::Ident}};
  ASSERT_EQ(f.consts.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(f.consts[i].name, want[i].name);
    EXPECT_EQ(f.consts[i].iota, want[i].iota);
    EXPECT_EQ(f.consts[i].index, want[i].index);
    ASSERT_NE(f.consts[i].Value(), nullptr);
    EXPECT_EQ(f.consts[i].Value()->kind, want[i].kind);
  }
  // B repeats A's type along with its value; C gives its own value without a type, so T does not
  // carry over to it.
  EXPECT_EQ(f.consts[1].type->name, "T");
  EXPECT_EQ(f.consts[3].type->kind, TypeRef::Kind::None);
}

// The expected grouping is ((-a) + ((b*c) << 2)) == d || ((!e) && (T(f).g)).
TEST(DeclParser, BuildsOperatorTreesByPrecedence) {
  auto [f, err] = ParseDecls("p.go", "package p\nconst X = -a + b*c<<2 == d || !e && T(f).g\n");
  ASSERT_FALSE(err) << testutil::ErrorText(err);
  const Expr& root = *f.consts[0].Value();
  ASSERT_EQ(root.kind, Expr::Kind::Binary);
  EXPECT_EQ(root.tok, Token::LOr);
  const Expr& eq = root.operands[0];
  EXPECT_EQ(eq.tok, Token::Eql);
  const Expr& sum = eq.operands[0];
  EXPECT_EQ(sum.tok, Token::Add);
  EXPECT_EQ(sum.operands[0].kind, Expr::Kind::Unary);
  // In Go a shift ranks with multiplication, above addition. Hence "<<" sits under "+", and "*",
  // coming first at the same level, sits under "<<".
  EXPECT_EQ(sum.operands[1].tok, Token::Shl);
  EXPECT_EQ(sum.operands[1].operands[0].tok, Token::Mul);
  const Expr& land = root.operands[1];
  EXPECT_EQ(land.tok, Token::LAnd);
  EXPECT_EQ(land.operands[1].kind, Expr::Kind::Selector);
  EXPECT_EQ(land.operands[1].operands[0].kind, Expr::Kind::Call);
}

TEST(DeclParser, ReportsSyntaxErrorsWithTheirPlace) {
  struct Case {
    std::string src;
    std::string error;
  };
  // Places count from 1. In the third case the tab is column 1 and A is column 2, so the newline
  // where a value was expected is column 3. The 2000 parentheses fail at the 250th, when the depth
  // reaches 501, so the missing closing ones never come into play.
  const std::vector<Case> cases = {
      {"import \"x\"", "1:1: expected 'package', found 'import'"},
      {"package p\nconst X = (1 + \n", "expected operand, found 'EOF'"},
      {"package p\nconst (\n\tA\n)\n", "3:3: missing init expr for const declaration"},
      {"package p\nfunc f() {\n", "expected closing bracket, found 'EOF'"},
      {"package p\nimport \"\"\n", "2:8: invalid import path: \"\""},
      {"package p\nvar x = 1\nimport \"y\"\n", "3:1: imports must appear before other declarations"},
      {"package p\nconst X = " + std::string(2000, '(') + "1", "expression nested too deeply"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.src);
    auto [f, err] = ParseDecls("bad.go", c.src);
    ASSERT_TRUE(err);
    // rfind with start 0 can match just at the beginning, so this checks the file name as a
    // prefix. The rest is searched for as a fragment, since some cases leave out the place.
    EXPECT_EQ(err->Error().rfind("bad.go:", 0), 0u) << err->Error();
    EXPECT_NE(err->Error().find(c.error), std::string::npos) << err->Error();
  }
}

}  // namespace
}  // namespace golang

namespace golang {
namespace {

// Every Go file of the fixtures and of a few standard packages parses.
TEST(DeclParser, ParsesRealSources) {
  std::vector<std::string> folders = {tooltest::SourceDir()};
  const std::string goroot = tooltest::GoRoot();
  for (const char* pkg : {"math", "time", "os", "syscall", "net/http", "go/types", "runtime"}) folders.push_back(goroot + "/src/" + pkg);
  int files = 0;
  for (const std::string& folder : folders) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      // Test data of the standard packages holds broken files on purpose.
      const bool go_testdata = entry.path().string().find("/testdata/") != std::string::npos && folder != folders[0];
      // The first folder holds the fixtures and is exempt from the testdata filter, whatever its
      // own path contains.
      if (entry.path().extension() != ".go" || go_testdata) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::string src((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // The full path goes in as the file name, so a failure message says which source was
      // rejected.
      auto [f, err] = ParseDecls(entry.path().string(), src);
      EXPECT_FALSE(err) << testutil::ErrorText(err);
      ++files;
    }
  }
  // Keeps the test from passing on nothing, should the folders be nearly empty or the filter drop
  // too much.
  EXPECT_GT(files, 500);
}

}  // namespace
}  // namespace golang
