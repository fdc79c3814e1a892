/*
 * Checks the constant evaluator on small Go packages written to a temporary folder, and the
 * rounding of exact rationals to floating point on its own. The Evaluate fixture writes the
 * sources, registers them with its evaluator and reads back constants or skip reasons; a package
 * has to be added before its constants are asked for. Most cases are tables of declarations with
 * the expected text.
 */
#include "internal/golang/constant.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "internal/golang/constant_value.h"
#include "internal/testutil/temp_folder.h"
#include "internal/testutil/testutil.h"

namespace golang {
namespace {

// Evaluates the exported constants of one package written from text.
class Evaluate : public testutil::TempFolder {
 protected:
  // Builds the package record by hand instead of calling ListPackages, so these tests do not run
  // the go command.
  void AddPackage(const std::string& path, const std::string& name, const std::string& src) {
    Write(path + "/" + name + ".go", src);
    GoPackage p{};
    p.ImportPath = path;
    p.Name = name;
    p.Dir = At(path);
    p.GoFiles = rt::Strings{name + ".go"};
    ev_->AddPackage(p);
  }

  PackageConstants Constants(const std::string& path) {
    auto [pkg, err] = ev_->ExportedConstants(path);
    EXPECT_FALSE(err) << testutil::ErrorText(err);
    return pkg;
  }

  // "type kind exact" of one constant, or "skipped: reason".
  std::string One(const std::string& decls, const std::string& name = "X") {
    // A new evaluator for each call, since every call registers the same import path with
    // different source.
    ev_.emplace();
    // The blank variable uses the unsafe import, which Go would otherwise reject as unused in
    // cases that never mention it.
    AddPackage("demo/internal/consts", "consts", "package consts\n\nimport \"unsafe\"\n\nvar _ = unsafe.Sizeof(0)\n\n" + decls + "\n");
    PackageConstants pkg = Constants("demo/internal/consts");
    for (const ConstantInfo& c : pkg.constants)
      if (c.name == name) return c.type + " " + std::string(ConstKindName(c.kind)) + " " + c.exact;
    for (const SkippedConstant& s : pkg.skipped)
      if (s.name == name) return "skipped: " + s.reason;
    return "absent";
  }

  // Built in place at once, so a test can call AddPackage without going through One first.
  std::optional<ConstEvaluator> ev_{std::in_place};
};

TEST_F(Evaluate, GivesGoTypesValues) {
  struct Case {
    std::string decls;
    std::string want;
  };
  // Typed floats are rounded to their type: 1.0 / 3 becomes the nearest double, a fraction over
  // 2^54, and 16777217, which is 2^24 + 1, ties to the even 16777216 as float32. In the iota case
  // X is the third entry, so iota is 2 and the value is 1 << 30. Invalid runes each turn into
  // U+FFFD, three bytes in UTF-8, and the raw string has length 3 because its carriage return is
  // dropped.
  const std::vector<Case> cases = {
      {"type Size float64\nconst X Size = 1.5", "demo/internal/consts.Size Float 3/2"},
      {"type Size float64\nconst (\n\t_ = iota\n\tA\n\tX Size = 1 << (10 * (iota + 1))\n)", "demo/internal/consts.Size Float 1073741824"},
      {"type Size float64\nconst X Size = 1.0 / 3", "demo/internal/consts.Size Float 6004799503160661/18014398509481984"},
      {"const X uint64 = 1<<64 - 1", "uint64 Int 18446744073709551615"},
      {"const X = 1 << 1074", "untyped int skipped"},
      {"const X = 2.5e-1 + 0x1p-2i", "untyped complex Complex (1/4 + 1/4i)"},
      {"const X float32 = 16777217", "float32 Float 16777216"},
      {"const X = string(rune(-1)) + string(rune(0xD800))", "string String \"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"const X = len(`a\r\nb`)", "int Int 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decls);
    std::string got = One(c.decls);
    // A want containing "skipped" checks only the prefix of the result; the rest of that text is
    // not compared.
    if (c.want.find("skipped") != std::string::npos)
      EXPECT_EQ(got.rfind("skipped: ", 0), 0u) << got;
    else
      EXPECT_EQ(got, c.want);
  }
  // Exported means an upper-case letter first, in any script.
  EXPECT_EQ(One("const Ünit = 1", "Ünit"), "untyped int Int 1");
  EXPECT_EQ(One("const ünit = 1", "ünit"), "absent");
}

// "const Y = Y1 + 1 ... const Yn = 1": a chain of n constants.
std::string Chain(int n) {
  // Chain(3) gives Y = Y1 + 1, Y1 = Y2 + 1, Y2 = Y3 + 1 and Y3 = 1. Each name is declared after
  // its use, so Y has no value until the whole chain has been followed.
  std::string s = "const Y = Y1 + 1\n";
  for (int i = 1; i < n; ++i) s += "const Y" + std::to_string(i) + " = Y" + std::to_string(i + 1) + " + 1\n";
  return s + "const Y" + std::to_string(n) + " = 1\n";
}

TEST_F(Evaluate, SkipsWhatItCannotKnowAndWhatIsBroken) {
  struct Case {
    std::string decls;
    std::string reason;
  };
  // Shift and multiplication share one precedence level in Go, so 1 << 511 * 4 means (1 << 511) *
  // 4, which is 2^513. The chain of 5000 must end in a skip reason rather than exhaust the stack.
  const std::vector<Case> cases = {
      {"const X = 1 << 1000000000", "invalid shift count"},
      {"const X = 1 << -1", "negative shift count"},
      {"const X = 1.5 << 2", "must be integer"},
      {"const X = 1 / 0", "division by zero"},
      {"const X int8 = 128", "cannot use 128"},
      {"const X uint = -1", "cannot use -1"},
      {"const X = -uint8(1)", "overflows uint8"},
      {"const X = int(1.5)", "cannot convert"},
      {"const X = Y\nconst Y = X", "initialization cycle"},
      {"const X = unsafe.Sizeof(struct{ a int }{})", "needs full type information"},
      {"var v [3]int\nconst X = len(v)", "needs full type information"},
      {"const X = C.int(1)", "undefined: C"},
      {"const X = \"a\" + 1", "mismatched types untyped string and untyped int"},
      {"const X = Missing", "undefined: Missing"},
      {"type T struct{}\nconst X T = 1", "needs full type information: a composite type"},
      {"const X = iota + nil", "nil is not constant"},
      {"const X = 1 << 511 * 4", "constant overflow"},
      {"const X = Y\n" + Chain(5000), "nested too deeply"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decls);
    std::string got = One(c.decls);
    EXPECT_EQ(got.rfind("skipped: ", 0), 0u) << got;
    // Only a part of the reason is compared, so the wording around it may change.
    EXPECT_NE(got.find(c.reason), std::string::npos) << got;
  }
}

TEST_F(Evaluate, FollowsQualifiedAndDotImportsAcrossPackagesAndSkipsCgoNames) {
  AddPackage("example.com/units", "units", "package units\n\ntype Unit int\n\nconst (\n\tMeter Unit = iota + 1\n\tKilo = Meter * 1000\n)\n");
  // The same package is imported twice, by dot and as u, and both ways must lead to one type.
  // Meter is 1 and Kilo 1000, so A is 1001; E is 2 * 3 = 6.
  AddPackage("demo/p", "p",
             "package p\n\nimport (\n\t\"C\"\n\t. \"example.com/units\"\n\tu \"example.com/units\"\n)\n\n"
             "const (\n\tA = Kilo + Meter\n\tB u.Unit = 3\n\tD = C.FLAG\n\tE = u.Unit(2) * B\n)\n");
  PackageConstants pkg = Constants("demo/p");
  std::vector<std::string> got;
  for (const ConstantInfo& c : pkg.constants) got.push_back(c.name + " " + c.type + " " + c.exact);
  EXPECT_EQ(got, (std::vector<std::string>{"A example.com/units.Unit 1001", "B example.com/units.Unit 3", "E example.com/units.Unit 6"}));
  // The cgo name costs only D; its neighbours in the same const group keep their values.
  ASSERT_EQ(pkg.skipped.size(), 1u);
  EXPECT_EQ(pkg.skipped[0].name, "D");
  EXPECT_EQ(pkg.skipped[0].reason, "needs full type information: cgo name C.FLAG");
  auto [none, err] = ev_->ExportedConstants("demo/unknown");
  EXPECT_EQ(testutil::ErrorText(err), "package demo/unknown is not known");
}

TEST(ConstValue, Float64IsTheNearestDouble) {
  struct Case {
    mpq_class q;
    double want;
  };
  // 9007199254740993 is 2^53 + 1, halfway between two doubles, and goes down to the even one;
  // 9007199254740995 goes up for the same reason. 2^-1074 is the smallest positive double, and
  // 2^-1076, a quarter of it, rounds to zero.
  const std::vector<Case> cases = {
      {mpq_class(3, 2), 1.5},
      {mpq_class(1, 3), 0.3333333333333333},
      {mpq_class(-2, 3), -0.6666666666666666},
      {mpq_class("9007199254740993"), 9007199254740992.0},  // a tie goes to even
      {mpq_class("9007199254740995"), 9007199254740996.0},
      {mpq_class(mpz_class(1), mpz_class(1) << 1074), 4.9406564584124654e-324},
      {mpq_class(mpz_class(1), mpz_class(1) << 1076), 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.q.get_str());
    EXPECT_EQ(ConstValue::Float(c.q).Float64(), c.want);
  }
  EXPECT_FALSE(RoundToFloat64(mpq_class(mpz_class(1) << 1024)));
  // This is 2^128 - 2^103, exactly halfway between the largest float32 and 2^128. The tie rounds
  // up and out of range, while the integer just below it still rounds down to the largest float32.
  EXPECT_FALSE(RoundToFloat32(mpq_class("340282356779733661637539395458142568448")));
  EXPECT_TRUE(RoundToFloat32(mpq_class("340282356779733661637539395458142568447")));
}

}  // namespace
}  // namespace golang
