/*
 * Checks ParseImports through its public interface on small literal sources: what it returns for a
 * good file head, and the exact text of the error for a bad one. Places are pinned as offset, line
 * and column, so a slip in the scanner's line counting shows up here too.
 */
#include "internal/golang/imports.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "internal/testutil/testutil.h"

namespace golang {
namespace {

TEST(ParseImports, NamesPathsAndTheirPlaces) {
  auto [file, err] = ParseImports("a.go", "// doc\npackage user\n\nimport (\n\tstd \"fmt\"\n\t_ `embed`\n)\nimport . \"x/y\"\nfunc F() {}\n");
  ASSERT_FALSE(err) << err->Error();
  EXPECT_EQ(file.package_name, "user");
  struct Want {
    std::string_view name, path;
    Position pos;
  };
  const std::vector<Want> want = {{"std", "\"fmt\"", {35, 5, 6}}, {"_", "`embed`", {44, 6, 4}}, {".", "\"x/y\"", {63, 8, 10}}};
  ASSERT_EQ(file.imports.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(file.imports[i].name, want[i].name);
    EXPECT_EQ(file.imports[i].path, want[i].path);
    EXPECT_EQ(file.imports[i].pos, want[i].pos) << i;
  }
}

TEST(ParseImports, ErrorsNameTheFileAndTheEarliestPlace) {
  struct Case {
    std::string_view filename, src, want;
  };
  const Case cases[] = {
      {"a.go", "import \"fmt\"\n", "a.go:1:1: expected 'package', found 'import'"},
      {"", "package a\nimport \"a b\"\n", "2:8: invalid import path: \"a b\""},
      {"b.go", "package a\nimport (\n\t\"fmt\"\n", "b.go:3:8: expected ')', found 'EOF'"},
      {"c.go", "package a\nimport \"\\q\"\n", "c.go:2:10: unknown escape sequence"},
  };
  for (const Case& c : cases) {
    auto [file, err] = ParseImports(c.filename, c.src);
    EXPECT_EQ(testutil::ErrorText(err), c.want) << c.src;
    EXPECT_TRUE(file.imports.empty());
  }
}

}  // namespace
}  // namespace golang
