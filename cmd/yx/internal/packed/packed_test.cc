/*
 * Unpacks the embedded templates and checks that they are complete, that their Go imports resolve,
 * and that their files can be looked up by path. The first two tests unpack each pack of
 * kTemplates directly; the last one goes through the default resource. ImportPaths is a line
 * scanner rather than a Go parser, and it supplies the paths that the import test sorts into own,
 * framework and standard library.
 */
#include "cmd/yx/internal/packed/packed.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "cmd/yx/internal/settings/settings.h"
#include "os/yres/yres.h"

namespace {

struct Template {
  std::string_view name;
  std::string_view (*pack)();
  rt::Int entries;
};

// The counts are exact and include folder entries, so adding or removing a template file means
// changing the number here.
const Template kTemplates[] = {
    {"template-single", packed::TemplateSinglePack, 76},
    {"template-mono", packed::TemplateMonoPack, 177},
};

// The quoted import paths of a Go file's import declarations.
std::vector<std::string> ImportPaths(std::string_view text) {
  std::vector<std::string> paths;
  bool in_block = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a newline ends at the text's size; `start` then passes the size and the
    // loop stops.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    const bool single = line.starts_with("import ") && !line.starts_with("import (");
    if (line.starts_with("import (")) {
      in_block = true;
      continue;
    }
    // The closing parenthesis line is then skipped by the next test, as it is neither in the block
    // nor a single import.
    if (in_block && line.starts_with(")")) in_block = false;
    if (!in_block && !single) continue;
    const std::size_t open = line.find('"');
    // A missing opening quote is passed on as npos, because searching from npos + 1 would wrap
    // round to position 0. Text before the quote is ignored, so an aliased import such as f "os"
    // still yields os.
    const std::size_t close = open == std::string_view::npos ? open : line.find('"', open + 1);
    if (close != std::string_view::npos) paths.emplace_back(line.substr(open + 1, close - open - 1));
  }
  return paths;
}

TEST(Packed, EachPackHoldsItsTemplateFolderWithEveryEntry) {
  for (const Template& t : kTemplates) {
    auto [files, err] = yres::UnpackContent(t.pack());
    ASSERT_EQ(err, nullptr) << t.name;
    EXPECT_EQ(files.Len(), t.entries) << t.name;
    std::set<std::string> names;
    for (const auto& file : files) {
      const std::string& name = file->Name();
      EXPECT_TRUE(name == t.name || name.starts_with(std::string(t.name) + "/")) << name;
      names.insert(name);
    }
    // The count alone would still match if one entry were doubled and another missing; the set of
    // names rules that out.
    EXPECT_EQ(static_cast<rt::Int>(names.size()), t.entries) << t.name << ": an entry is there twice";
    // Folder entries are explicit, empty ones kept by a .gitkeep file.
    EXPECT_TRUE(names.contains(std::string(t.name))) << t.name;
    EXPECT_TRUE(names.contains(std::string(t.name) + "/utility/.gitkeep")) << t.name;
  }
}

// Own packages are imported through the template's module path T, the
// framework's through M + "/v2/"; nothing else but the standard library.
TEST(Packed, GoFilesImportOwnPackagesThroughTheTemplateModule) {
  const std::set<std::string> standard = {"context", "os", "time"};
  const std::string framework = std::string(settings::ModulePath()) + "/v2/";
  // Cuts the module path after its last slash: "github.com/yondo/yx" gives "github.com/yondo/", so
  // the own prefix of the first template is "github.com/yondo/template-single/".
  const std::string host = std::string(settings::ModulePath()).substr(0, settings::ModulePath().rfind('/') + 1);
  for (const Template& t : kTemplates) {
    const std::string own = host + std::string(t.name) + "/";
    auto [files, err] = yres::UnpackContent(t.pack());
    ASSERT_EQ(err, nullptr);
    int go_files = 0, own_imports = 0;
    for (const auto& file : files) {
      if (!file->Name().ends_with(".go")) continue;
      ++go_files;
      const rt::Bytes content = file->Content();
      const std::string text(content.begin(), content.end());
      for (const std::string& path : ImportPaths(text)) {
        if (path.starts_with(own)) {
          ++own_imports;
          // The imported folder is part of the template.
          const std::string folder = std::string(t.name) + "/" + path.substr(own.size());
          // Matches against the explicit folder entries, so a package folder without an entry of
          // its own counts as lacking even if files lie beneath it.
          bool found = false;
          for (const auto& f : files) found = found || f->Name() == folder;
          EXPECT_TRUE(found) << file->Name() << " imports \"" << path << "\", which the template lacks";
          continue;
        }
        EXPECT_TRUE(path.starts_with(framework) || standard.contains(path))
            << file->Name() << " imports \"" << path << "\"";
      }
    }
    // Without these two checks the test would pass on a pack in which no Go file or own import was
    // found.
    EXPECT_GT(go_files, 0) << t.name;
    EXPECT_GT(own_imports, 0) << t.name;
  }
}

TEST(Packed, AddTemplatesFillsTheDefaultResource) {
  packed::AddTemplates();
  for (std::string_view path : {"template-single/go.mod", "template-mono/app/svc-template/manifest/sql/user.sql",
                                "template-mono/app/job-template/internal/cmd/cmd.go"}) {
    EXPECT_TRUE(yres::Contains(path)) << path;
  }
  const rt::Bytes go_mod = yres::Get("template-single/go.mod")->Content();
  EXPECT_EQ(std::string(go_mod.begin(), go_mod.end()),
            "module github.com/yondo/template-single\n\ngo 1.19\n\nrequire github.com/yondo/yx/v2 v2.5.0\n");
}

}  // namespace
