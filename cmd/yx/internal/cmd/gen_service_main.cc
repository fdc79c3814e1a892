#include "cmd/yx/internal/cmd/gen_service_main.h"

#include <algorithm>
#include <vector>

#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "cmd/yx/internal/utility/utils/utils.h"
#include "os/yfile/yfile.h"
#include "text/yregex/yregex.h"
#include "text/ystr/ystr.h"

namespace cmd {

std::string initializationFilePath(std::string_view src_folder) {
  return yfile::Join(src_folder, ystr::ToLower(yfile::Basename(src_folder)) + ".go");
}

rt::error generateInitializationFile(const rt::Strings& import_paths, const CGenServiceInput& in) {
  const std::string path = initializationFilePath(in.SrcFolder);
  if (!utils::IsFileDoNotEdit(path)) {
    mlog::Debugf("ignore file as it is manually maintained: %s", path);
    return nullptr;
  }
  std::string imports;
  for (const std::string& import_path : import_paths) imports += rt::Sprintf("%s_ \"%s\"%s", "\t", import_path, "\n");
  const std::string rule = "// " + std::string(74, '=');
  const std::string text = "\n" + rule + "\n// Code generated and maintained by Yondo CLI tool. DO NOT EDIT.\n" + rule +
                           "\n\npackage " + ystr::ToLower(yfile::Basename(in.SrcFolder)) + "\n\nimport(\n\t" +
                           imports + "\n)\n";
  mlog::Printf("generating init go file: %s", path);
  if (rt::error err = yfile::PutContents(path, text)) return err;
  utils::GoFmt(path);
  return nullptr;
}

rt::Result<std::optional<std::string>> mainWithImport(std::string_view main_text, std::string_view import_line) {
  if (main_text.empty() || main_text.find(import_line) != std::string_view::npos) return {std::nullopt, nullptr};
  constexpr std::string_view kBlock = R"(import \(([\s\S]+?)\))";
  auto [block, err] = yregex::MatchString(kBlock, main_text);
  if (err || block.IsNil()) return {std::nullopt, err};
  std::vector<std::string> lines = ystr::Split(block[1], "\n").ToVector();
  auto first_other = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    const std::string trimmed = ystr::Trim(line);
    return !trimmed.empty() && !trimmed.starts_with("_");
  });
  if (first_other != lines.end()) {
    lines.insert(first_other, rt::Sprintf("\t%s\n\n", import_line));
  } else {
    // Only blank imports: the line closes the block, so the logic packages
    // are registered here too.
    lines.push_back(rt::Sprintf("\t%s\n", import_line));
  }
  const std::string group = ystr::Join(rt::Strings(lines), "\n");
  // The first block only: cut the text at the block's end.
  const std::size_t start = main_text.find(block[0]);
  return {std::string(main_text.substr(0, start)) + rt::Sprintf("import (%s)", group) +
              std::string(main_text.substr(start + block[0].size())),
          nullptr};
}

namespace {

// Whether the folder holds a Go file that builds into its package: a folder
// without one is no package, and importing it would break the program.
bool holdsPackage(std::string_view folder) {
  auto [files, err] = yfile::ScanDirFile(folder, "*.go");
  return !err && std::any_of(files.begin(), files.end(),
                             [](const std::string& file) { return !file.ends_with("_test.go"); });
}

}  // namespace

rt::error checkAndUpdateMain(std::string_view src_folder) {
  if (!holdsPackage(src_folder)) return nullptr;
  // The folder's import path, taken from the folder itself: the
  // initialisation file need not exist, and nothing is made for it.
  const std::string import_line = rt::Sprintf("_ \"%s\"", utils::GetImportPath(src_folder));
  const std::string main_path = yfile::Join(yfile::Dir(yfile::Dir(src_folder)), "main.go");
  auto [text, err] = mainWithImport(yfile::GetContents(main_path), import_line);
  if (err || !text) return err;
  mlog::Print("update main.go");
  rt::error write_err = yfile::PutContents(main_path, *text);
  utils::GoFmt(main_path);
  return write_err;
}

}  // namespace cmd
