/*
 * Feeds small Go sources held in string literals to the analysis and compares the resulting
 * service text, heads, receiver names and errors with tables of expected values. ServiceText runs
 * the whole path from AnalyseFile to serviceFileText for the tests of generated text; the others
 * call one function directly. The last two tests cover the edit of main.go and the naming of
 * service files.
 */
#include "cmd/yx/internal/cmd/gen_service_analysis.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cmd/yx/internal/cmd/gen_service_main.h"
#include "internal/testutil/testutil.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct SourceFile {
  // Appears as the file name in parse errors, as in "user.go:3:9".
  std::string name;
  std::string content;
};

// The service file text for the logic files, the service package named
// "service".
std::string ServiceText(const std::vector<SourceFile>& files) {
  cmd::CGenServiceInput in;
  // The same pattern as the default in the field's metadata, set by hand because the input is
  // built here without the command line.
  in.StPattern = R"(^s([A-Z]\w+)$)";
  // One package takes all the files, so aliases and services met in a.go still count when b.go is
  // read; the cases with two files depend on that.
  cmd::srcPackage package(in.StPattern);
  for (const SourceFile& file : files) {
    // An error is returned as text, so a failing analysis shows up in the caller's substring
    // checks with its message.
    if (rt::error err = package.AnalyseFile(file.name, file.content)) return "error: " + err->Error();
  }
  auto [text, err] = cmd::serviceFileText(package.ServiceFileInput(in, "service/user.go", "user", "service"));
  return err ? "error: " + err->Error() : text;
}

// The expected strings are the text before gofmt, which is why import lines and continued doc
// comments have no indentation. In the alias case a.go claims model for demo/a/model, so
// demo/b/model in b.go becomes model0 and its head reads "B(m *model0.Order)". In the case of one
// path under two aliases, m1 is recorded first and m2 must vanish from the import and the head
// alike.
TEST(ServiceAnalysis, WhatTheServiceFileDeclares) {
  const struct Case {
    std::string name;
    std::vector<SourceFile> files;
    // Substrings the text must contain, and substrings it must not. Tabs and line breaks in them
    // count, so a change of layout in the generator fails here too.
    std::vector<std::string> present, absent;
  } cases[] = {
      {"exported methods of matching records only",
       {{"user.go", "package user\n\nimport \"context\"\n\ntype sUser struct{}\ntype userCache struct{}\n\n"
                    "func (s *sUser) GetOne(ctx context.Context, id int) (string, error) { return \"\", nil }\n"
                    "func (s sUser) List() []string { return nil }\n"
                    "func (s *sUser) check() {}\n"
                    "func (c *userCache) Get() {}\n"}},
       {"IUser interface {\n\tGetOne(ctx context.Context, id int) (string, error)\n\tList() []string\n}\n",
        "localUser IUser\n", "func User() IUser {\n\tif localUser == nil {\n\t\tpanic(\"implement not found for "
        "interface IUser, forgot register?\")\n\t}\n\treturn localUser\n}\n\nfunc RegisterUser(i IUser) {\n\tlocalUser = "
        "i\n}\n\n",
        "import (\n\"context\"\n)\n"},
       {"check", "Get()", "UserCache"}},
      {"a record without methods has an empty interface",
       {{"empty.go", "package user\n\ntype sEmpty struct {\n}\n"}},
       {"IEmpty interface {}\n", "localEmpty IEmpty\n", "func Empty() IEmpty {", "func RegisterEmpty(i IEmpty) {"},
       {}},
      {"a head over several lines is one, below its two-line doc comment",
       {{"user.go", "package user\n\ntype sUser struct{}\n\n// GetOne gives one.\n// It never fails.\n"
                    "func (s *sUser) GetOne(\n\tid int,\n) (string, error) {\n\treturn \"\", nil\n}\n"}},
       {"IUser interface {\n\t// GetOne gives one.\n// It never fails.\nGetOne(id int) (string, error)\n}"},
       {}},
      {"the second path under a taken alias becomes alias0 in its heads",
       {{"a.go", "package user\n\nimport \"demo/a/model\"\n\ntype sUser struct{}\n\n"
                 "func (s *sUser) A(m *model.User) {}\n"},
        {"b.go", "package user\n\nimport \"demo/b/model\"\n\n"
                 "func (s *sUser) B(m *model.Order) {}\n"}},
       {"import (\n\"demo/a/model\"\nmodel0 \"demo/b/model\"\n)\n", "A(m *model.User)\n\tB(m *model0.Order)\n"},
       {}},
      {"one path under two aliases keeps the first alias",
       {{"a.go", "package user\n\nimport m1 \"demo/model\"\n\ntype sUser struct{}\n\nfunc (s *sUser) A(x m1.T) {}\n"},
        {"b.go", "package user\n\nimport m2 \"demo/model\"\n\nfunc (s *sUser) B(x m2.T) {}\n"}},
       {"import (\nm1 \"demo/model\"\n)\n", "A(x m1.T)\n\tB(x m1.T)\n"},
       {"m2"}},
      {"imports used only in bodies or continuation lines are left out",
       {{"user.go", "package user\n\nimport (\n\t\"fmt\"\n\t\"time\"\n\t_ \"embed\"\n)\n\ntype sUser struct{}\n\n"
                    "func (s *sUser) A(\n\td time.Duration) {\n\tfmt.Println(d)\n}\n"}},
       {"import (\n\n)\n", "A(d time.Duration)"},
       {"\"fmt\"", "\"time\"", "embed"}},
      {"the service package's own qualifier goes; a head on service.IUser drops User's holder",
       {{"user.go", "package user\n\nimport \"demo/internal/service\"\n\ntype sUser struct{}\n\n"
                    "func (s *sUser) Other() *service.IOther { return nil }\n"
                    "func (s *sUser) Self() service.IUser { return nil }\n"}},
       {"IUser interface {\n\tOther() IOther\n\tSelf() IUser\n}\n"},
       {"localUser", "func User()", "service."}},
      {"a comment stripped from a head's line",
       {{"user.go", "package user\n\ntype sUser struct{}\n\nfunc (s *sUser) A() {} // the A\n"}},
       {"IUser interface {\n\tA()\n}"},
       {"the A"}},
  };
  for (const Case& c : cases) {
    const std::string text = ServiceText(c.files);
    for (const std::string& want : c.present) EXPECT_THAT(text, HasSubstr(want)) << c.name;
    for (const std::string& refused : c.absent) EXPECT_THAT(text, Not(HasSubstr(refused))) << c.name;
  }
}

// The order follows from the sources: Order is declared first, User is met at its method before
// its own type, then Admin at its method. The second file adds Book and Cart, while its method on
// sOrder joins the existing Order entry and moves nothing.
TEST(ServiceAnalysis, ServicesFollowTheOrderOfFilesAndDeclarations) {
  const std::string text =
      ServiceText({{"a.go", "package p\n\ntype sOrder struct{}\nfunc (s *sUser) A() {}\ntype sUser struct{}\n"
                            "func (s *sAdmin) A() {}\n"},
                   {"b.go", "package p\n\ntype sBook struct{}\nfunc (s *sCart) A() {}\nfunc (s *sOrder) B() {}\n"}});
  const std::vector<std::string> order = {"Order", "User", "Admin", "Book", "Cart"};
  // The four kinds of declaration that must share one order. The leading line break ties the
  // search to the start of a line, so a mention inside another line does not count.
  for (const std::string& section : {std::string("\nI%s interface"), std::string("\nlocal%s I"),
                                     std::string("\nfunc %s() I"), std::string("\nfunc Register%s(")}) {
    std::size_t last = 0;
    for (const std::string& name : order) {
      const std::size_t at = text.find(rt::Sprintf(section, name));
      // Must stop the test here: npos is the largest value, so a missing declaration would pass
      // the comparison below as if it came last.
      ASSERT_NE(at, std::string::npos) << section << name << text;
      EXPECT_GT(at, last) << section << name;
      last = at;
    }
  }
}

TEST(ServiceAnalysis, Failures) {
  const struct Case {
    std::string pattern;
    std::string content;
    std::string error;
  } cases[] = {
      {R"(^s([A-Z]\w+)$)", "/* licence\n   of the file\n*/\npackage user\n", "user.go:2:4: expected 'package', found of"},
      {R"(^s([A-Z]\w+)$)", "package user\n\nimport m\n", "user.go:3:9: expected 'STRING', found newline"},
      {R"(^s([A-Z]\w+$)", "package user\n", "regexp.Compile failed for pattern"},
  };
  for (const Case& c : cases) {
    // The pattern is fixed at construction, so each case needs its own package.
    cmd::srcPackage package(c.pattern);
    EXPECT_THAT(testutil::ErrorText(package.AnalyseFile("user.go", c.content)), HasSubstr(c.error)) << c.content;
  }
}

// In the first head the tab before "id" survives: removing the line break leaves a single tab, and
// only runs of two or more blanks are made one. The tab after "(" goes through the separate rule
// for opening parentheses.
TEST(ServiceAnalysis, HeadsAndReceivers) {
  const struct {
    const char* head;
    const char* normalised;
  } heads[] = {
      {"GetOne(\n\tctx context.Context,\n\tid int,\n) (string, error)", "GetOne(ctx context.Context,\tid int) (string, error)"},
      {"  A(a   int,  b int)  ", "A(a int, b int)"},
      {"B(\n x int)", "B(x int)"},
  };
  for (const auto& h : heads) EXPECT_EQ(cmd::normaliseHead(h.head).value, h.normalised) << h.head;
  // Covers a named pointer, a named value, a receiver without a name, and one with extra blanks
  // and two stars; all the stars are trimmed.
  for (const char* receiver : {"s *sUser", "s sUser", "*sUser", " s  **sUser "}) {
    EXPECT_EQ(cmd::receiverRecordName(receiver), "sUser") << receiver;
  }
  // Blanks alone split into no parts, which gives an empty name instead of an access past the end.
  EXPECT_EQ(cmd::receiverRecordName("  "), "");
}

// The new line goes below the first group of the first import block, set off by a blank line, and
// the second block stays as it is. A main that already has the import, has no parenthesised block
// or is empty is left alone.
TEST(MainImport, TheLogicImportLandsInTheFirstBlock) {
  const std::string line = "_ \"demo/internal/logic\"";
  const struct Case {
    std::string main, want;  // want empty: nothing changes
  } cases[] = {
      {"package main\n\nimport (\n\t_ \"demo/internal/packed\"\n)\n",
       "package main\n\nimport (\n\t_ \"demo/internal/packed\"\n\n\t_ \"demo/internal/logic\"\n)\n"},
      {"package main\n\nimport (\n\t_ \"demo/internal/packed\"\n\n\t\"fmt\"\n)\n\nimport (\n\t\"os\"\n)\n",
       "package main\n\nimport (\n\t_ \"demo/internal/packed\"\n\n\t_ \"demo/internal/logic\"\n\n\n\t\"fmt\"\n)\n\n"
       "import (\n\t\"os\"\n)\n"},
      {"package main\n\nimport (\n\t_ \"demo/internal/logic\"\n)\n", ""},
      {"package main\n\nimport \"fmt\"\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    auto [text, err] = cmd::mainWithImport(c.main, line);
    ASSERT_EQ(err, nullptr);
    // No change comes back as an empty optional, which value_or turns into the empty string that
    // the table uses for it.
    EXPECT_EQ(text.value_or(""), c.want) << c.main;
  }
}

// The lower-case "camel" row shows that case names are compared without regard to case, and
// "nosuch" and the empty name show the fallback. For this input SnakeFirstUpper gives the same
// result as Snake, so its row cannot tell the two apart.
TEST(FileNameCase, EveryCaseAndTheSnakeFallback) {
  const struct {
    const char* case_name;
    const char* want;
  } cases[] = {
      {"Lower", "userinfo"},           {"camel", "UserInfo"},         {"CamelLower", "userInfo"},
      {"Snake", "user_info"},          {"SnakeScreaming", "USER_INFO"}, {"SnakeFirstUpper", "user_info"},
      {"Kebab", "user-info"},          {"KebabScreaming", "USER-INFO"}, {"nosuch", "user_info"},
      {"", "user_info"},
  };
  for (const auto& c : cases) EXPECT_EQ(cmd::getDstFileNameCase("userInfo", c.case_name), c.want) << c.case_name;
}

}  // namespace
