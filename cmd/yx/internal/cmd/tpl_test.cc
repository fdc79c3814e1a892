// `yx tpl parse`, run in sandboxes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cmd/yx/internal/yxtest/yxtest.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Both delimiter rows also name a values file that does not exist, so they pass only if the
// delimiters are checked before the values are loaded. "{{" gives one part and "<,>,|" three,
// where a pair is needed.
TEST(TplParse, RefusesWhatItCannotDo) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"-p", "t.tpl", "-v", "v.json"}, "parameter output and replace should not be both empty"},
      {{"-p", "t.tpl", "-v", "none.json", "-r", "-d", "{{"}, "invalid delimiters: {{"},
      {{"-p", "t.tpl", "-v", "none.json", "-r", "-d", "<,>,|"}, "invalid delimiters: <,>,|"},
      {{"-p", "t.tpl", "-v", "none.json", "-r"}, "values file/folder \"none.json\" does not exist"},
      {{"-p", "t.tpl", "-v", "empty.json", "-r"}, "empty values loaded from values file/folder \"empty.json\""},
      {{"-p", "none.tpl", "-v", "v.json", "-r"}, "path \"none.tpl\" does not exist"},
  };
  for (const Case& c : cases) {
    yxtest::Sandbox box;
    box.Write("t.tpl", "{{.name}}");
    box.Write("v.json", R"({"name": "world"})");
    box.Write("empty.json", "{}");
    std::vector<std::string> args{"tpl", "parse"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const yxtest::Outcome run = box.Yx(args);
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_THAT(run.out + run.err, HasSubstr(c.message));
    // Most rows ask for replacement with -r, so this checks that a refused run leaves the
    // template's text as it was.
    EXPECT_EQ(yxtest::Sandbox::Read(box.Work() + "/t.tpl"), "{{.name}}") << c.message;
  }
}

// All rows must render to the same "world 2". The index is zero-based, so "index .list 1" picks
// the 2 of [1, 2]. The XML root element and the INI section become a level of their own, hence
// ".doc.name" in those two rows.
TEST(TplParse, ValuesOfEveryDataFormat) {
  struct Case {
    const char* file;
    const char* values;
    const char* tpl;
  } cases[] = {
      {"v.json", R"({"name": "world", "list": [1, 2]})", "{{.name}} {{index .list 1}}"},
      {"v.yaml", "name: world\nlist:\n  - 1\n  - 2\n", "{{.name}} {{index .list 1}}"},
      {"v.toml", "name = \"world\"\nlist = [1, 2]\n", "{{.name}} {{index .list 1}}"},
      {"v.xml", "<doc><name>world</name><n>2</n></doc>", "{{.doc.name}} {{.doc.n}}"},
      {"v.ini", "[doc]\nname=world\nn=2\n", "{{.doc.name}} {{.doc.n}}"},
  };
  for (const Case& c : cases) {
    yxtest::Sandbox box;
    box.Write(c.file, c.values);
    const std::string tpl = box.Write("t.tpl", c.tpl);
    const yxtest::Outcome run = box.Yx({"tpl", "parse", "-p", "t.tpl", "-v", c.file, "-r"});
    EXPECT_EQ(run.status, 0) << c.file << run.out << run.err;
    EXPECT_EQ(run.out, "parse and replace file \"" + tpl + "\"\ndone!\n") << c.file;
    EXPECT_EQ(yxtest::Sandbox::Read(tpl), "world 2") << c.file;
  }
}

// The file a.json sorts before b/c.yaml, so "key" ends as "second", while "only" survives because
// entries are merged key by key. The name notes.txt sorts last and would turn "key" into "ignored"
// if it were read. The blank in "${{, }}" has to be trimmed, or the closing delimiter would not
// match the template; the plain {{.key}} then stays as literal text.
TEST(TplParse, LaterValuesFileWinsAndDelimitersApply) {
  yxtest::Sandbox box;
  box.Write("values/a.json", R"({"key": "first", "only": "a"})");
  box.Write("values/b/c.yaml", "key: second\n");
  box.Write("values/notes.txt", "key: ignored\n");
  box.Write("t.tpl", "${{.key}} ${{.only}} {{.key}}");
  const yxtest::Outcome run =
      box.Yx({"tpl", "parse", "-p", "t.tpl", "-v", "values", "-o", "out/t.txt", "-d", "${{, }}"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(yxtest::Sandbox::Read(box.Work() + "/out/t.txt"), "second a {{.key}}");
}

// The first row drops y.txt by pattern, the second also drops sub/z.tpl by turning recursion off,
// and the third relies on the default pattern and recursion to take all three files.
TEST(TplParse, FolderToAnOutputFolder) {
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> outputs;
  } cases[] = {
      {{"-n", "*.tpl"}, {"out/sub/z.tpl", "out/x.tpl"}},
      {{"-n", "*.tpl", "-c", "false"}, {"out/x.tpl"}},
      {{"-r"}, {"out/sub/z.tpl", "out/x.tpl", "out/y.txt"}},
  };
  for (const Case& c : cases) {
    yxtest::Sandbox box;
    for (const char* rel : {"t/x.tpl", "t/y.txt", "t/sub/z.tpl"}) box.Write(rel, "{{.v}}");
    box.Write("v.json", R"({"v": "rendered"})");
    std::vector<std::string> args{"tpl", "parse", "-p", "t", "-v", "v.json", "-o", "out"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const yxtest::Outcome run = box.Yx(args);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    std::vector<std::string> outputs;
    for (const auto& e : fs::recursive_directory_iterator(box.Work() + "/out")) {
      if (!e.is_regular_file()) continue;
      outputs.push_back(fs::relative(e.path(), box.Work()));
      EXPECT_EQ(yxtest::Sandbox::Read(e.path()), "rendered") << e.path();
    }
    // Directory iteration has no specified order, so the paths are sorted before comparing;
    // "out/sub/z.tpl" comes before "out/x.tpl" because 's' is less than 'x'.
    std::sort(outputs.begin(), outputs.end());
    EXPECT_EQ(outputs, c.outputs);
    // With an output the templates stay as they were, replace or not.
    EXPECT_EQ(yxtest::Sandbox::Read(box.Work() + "/t/x.tpl"), "{{.v}}");
  }
}

}  // namespace
