#include "cmd/yx/internal/cmd/init.h"

#include <string>
#include <vector>

#include "cmd/yx/internal/cmd/up_go.h"
#include "cmd/yx/internal/settings/settings.h"
#include "cmd/yx/internal/utility/allyes/allyes.h"
#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "cmd/yx/internal/utility/utils/utils.h"
#include "os/ycmd/ycmd.h"
#include "os/yfile/yfile.h"
#include "os/yres/yres.h"
#include "text/ystr/ystr.h"
#include "util/ytag/ytag.h"

namespace cmd {
namespace {

constexpr std::string_view kTemplateSingle = "template-single";
constexpr std::string_view kTemplateMono = "template-mono";

// Whether the run may write into the folder: true without asking when it
// is missing or empty or all-yes mode is on; else the answer "y" (any
// letter case). overwriting tells whether the question was answered so.
bool MayWrite(const std::string& folder, bool& overwriting) {
  overwriting = false;
  if (!yfile::Exists(folder) || yfile::IsEmpty(folder) || allyes::Check()) return true;
  const std::string answer =
      ycmd::Scanf("the folder \"%s\" is not empty, files might be overwrote, continue? [y/n]: ", folder);
  overwriting = ystr::Equal(answer, "y");
  return overwriting;
}

// ".git", and in an overwriting run every line of the exported .gitignore
// that begins with ".".
rt::Result<std::vector<std::string>> IgnoreList(const std::string& folder, bool overwriting) {
  std::vector<std::string> ignored{".git"};
  const std::string gitignore = yfile::Join(folder, ".gitignore");
  if (!overwriting || !yfile::Exists(gitignore)) return {ignored, nullptr};
  rt::error err = yfile::ReadLines(gitignore, [&](std::string_view line) -> rt::error {
    if (line.starts_with(".")) ignored.emplace_back(line);
    return nullptr;
  });
  return {ignored, err};
}

// Replaces the template's module path by the project's name in every file
// whose path holds no entry of the ignore list.
rt::error RenameModule(const std::string& folder, std::string_view template_name,
                       const std::vector<std::string>& ignored) {
  const std::string module = TemplateModulePath(template_name);
  const std::string project = yfile::Basename(yfile::RealPath(folder));
  return yfile::ReplaceDirFunc(
      [&](const std::string& path, const std::string& content) -> std::string {
        for (const std::string& entry : ignored) {
          if (path.find(entry) != std::string::npos) return content;
        }
        return ystr::Replace(content, module, project);
      },
      folder, "*", true);
}

// "go get -u M/v2@latest" and "go mod tidy" in folder; a failure ends the tool.
void UpdateFramework(const rt::Context& ctx, const std::string& folder) {
  mlog::Print("update yondo...");
  if (rt::error err = GoGetLatest(ctx, folder, settings::ModulePathV2())) mlog::Fatalf("%+v", err);
  if (rt::error err = utils::GoModTidy(ctx, folder)) mlog::Fatalf("%+v", err);
}

}  // namespace

void RegisterInitTexts() {
  ytag::Sets({
      {"cInitBrief", "create and initialize an empty Yondo project"},
      {"cInitEg", "\nyx init my-project\nyx init my-mono-repo -m\n"},
      {"cInitNameBrief",
       "\nname for the project. It will create a folder with NAME in current directory.\n"
       "The NAME will also be the module name for the project.\n"},
  });
}

std::string TemplateModulePath(std::string_view template_name) {
  const std::string_view module = settings::ModulePath();
  return std::string(module.substr(0, module.rfind('/') + 1)) + std::string(template_name);
}

rt::Result<rt::Ptr<cInitOutput>> cInit::Index(const rt::Context& ctx, cInitInput in) {
  bool overwriting = false;
  if (!MayWrite(in.Name, overwriting)) return {rt::New<cInitOutput>(), nullptr};
  mlog::Print("initializing...");
  const std::string_view template_name = in.Mono ? kTemplateMono : kTemplateSingle;
  if (rt::error err =
          yres::Instance()->Export(template_name, in.Name, {.RemovePrefix = std::string(template_name)})) {
    return {nullptr, err};
  }
  auto [ignored, ignore_err] = IgnoreList(in.Name, overwriting);
  if (ignore_err) return {nullptr, ignore_err};
  if (rt::error err = RenameModule(in.Name, template_name, ignored)) return {nullptr, err};
  if (in.Update) UpdateFramework(ctx, in.Name);
  mlog::Print("initialization done! ");
  if (!in.Mono) {
    const std::string run = "yx run main.go";
    mlog::Printf("you can now run \"%s\" to start your journey, enjoy!",
                 in.Name == "." ? run : rt::Sprintf("cd %s && %s", in.Name, run));
  }
  return {rt::New<cInitOutput>(), nullptr};
}

}  // namespace cmd
