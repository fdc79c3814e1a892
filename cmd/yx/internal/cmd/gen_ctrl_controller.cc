// The controller folder of an API module: the module file, the constructor
// file with one controller and constructor per version, and one method
// file per API item that no controller method handles. Files created here
// belong to the developer afterwards: none is ever replaced.
#include <string>
#include <string_view>

#include "cmd/yx/internal/cmd/gen_ctrl_internal.h"
#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "container/yset/yset.h"
#include "os/yfile/yfile.h"
#include "text/ystr/ystr.h"

namespace cmd::genctrl {
namespace {

constexpr std::string_view kModuleFileTemplate = "package {Module}\n\n";

constexpr std::string_view kCtrlNewFileTemplate = R"(
{Banner}
package {Module}

import (
	{ImportPath}
)

)";

constexpr std::string_view kCtrlNewBlockTemplate = R"(
type {CtrlName} struct{}

func {NewFuncName}() {InterfaceName} {
	return &{CtrlName}{}
}

)";

constexpr std::string_view kMethodFileTemplate = R"(
package {Module}

import (
	"context"

	"{YcodePath}"
	"{YerrorPath}"

	"{ImportPath}"
)

func (c *{CtrlName}) {MethodName}(ctx context.Context, req *{Version}.{MethodName}Req) (res *{Version}.{MethodName}Res, err error) {
	return nil, yerror.NewCode(ycode.CodeNotImplemented)
}
)";

std::string CtrlName(std::string_view version) { return "Controller" + Ver(version); }

// Writes a file that the run creates once; "generated: <path>" when it did.
rt::error CreateOnce(const std::string& path, std::string_view content) {
  if (yfile::Exists(path)) return nullptr;
  if (rt::error err = CreateFile(path, content)) return err;
  mlog::Printf("generated: %s", path);
  return nullptr;
}

// Whether a Go file directly in the folder holds the text.
rt::Result<bool> AnyGoFileContains(std::string_view folder, std::string_view text) {
  auto [files, err] = yfile::ScanDirFile(folder, "*.go");
  if (err) return {false, err};
  for (const std::string& file : files) {
    if (yfile::GetContents(file).find(text) != std::string::npos) return {true, nullptr};
  }
  return {false, nullptr};
}

}  // namespace

rt::error controllerGenerator::Generate(std::string_view ctrl_folder, const apiItems& items) const {
  yset::StrSet done;
  for (const apiItem& item : items) {
    if (done.Contains(item.String())) continue;
    const apiItems sub = getSubItemsByModuleAndVersion(items, item.Module, item.Version);
    if (rt::error err =
            doGenerateCtrlNewByModuleAndVersion(ctrl_folder, item.Module, item.Version, ModuleImportPath(item.Import))) {
      return err;
    }
    for (const apiItem& one : sub) {
      if (rt::error err = doGenerateCtrlItem(ctrl_folder, one)) return err;
      done.Add(one.String());
    }
  }
  return nullptr;
}

rt::error controllerGenerator::doGenerateCtrlNewByModuleAndVersion(std::string_view ctrl_folder,
                                                                   std::string_view module, std::string_view version,
                                                                   std::string_view module_import) const {
  const std::string mod(module);
  const std::string module_file = yfile::Join(ctrl_folder, mod + ".go");
  if (rt::error err = CreateOnce(module_file, FillTemplate(kModuleFileTemplate, {{"{Module}", mod}}))) return err;
  const std::string new_file = yfile::Join(ctrl_folder, mod + "_new.go");
  const std::string head = FillTemplate(kCtrlNewFileTemplate, {{"{Banner}", DoNotEditBanner()},
                                                               {"{Module}", mod},
                                                               {"{ImportPath}", rt::Sprintf("\"%s\"", module_import)}});
  if (rt::error err = CreateOnce(new_file, head)) return err;

  const std::string new_func = "New" + Ver(version);
  auto [declared, err] = AnyGoFileContains(ctrl_folder, rt::Sprintf("func %s()", new_func));
  if (err || declared) return err;
  const std::string block =
      FillTemplate(kCtrlNewBlockTemplate,
                   {{"{CtrlName}", CtrlName(version)},
                    {"{NewFuncName}", new_func},
                    {"{InterfaceName}", rt::Sprintf("%s.I%s%s", mod, ystr::CaseCamel(mod), Ver(version))}});
  // The whole new text replaces the file at once, so that it never holds
  // half a block.
  return WriteFile(new_file, yfile::GetContents(new_file) + block);
}

rt::error controllerGenerator::doGenerateCtrlItem(std::string_view ctrl_folder, const apiItem& item) const {
  const std::string path = MethodFilePath(ctrl_folder, item);
  // A method file that exists is the developer's, even when its head is
  // not one the handled-item search recognises.
  if (yfile::Exists(path)) return nullptr;
  const std::string content = FillTemplate(kMethodFileTemplate, {{"{Module}", item.Module},
                                                                 {"{YcodePath}", FrameworkPath("/v2/errors/ycode")},
                                                                 {"{YerrorPath}", FrameworkPath("/v2/errors/yerror")},
                                                                 {"{ImportPath}", item.Import},
                                                                 {"{CtrlName}", CtrlName(item.Version)},
                                                                 {"{MethodName}", item.MethodName},
                                                                 {"{Version}", item.Version}});
  if (rt::error err = CreateFile(path, content)) return err;
  mlog::Printf("generated: %s", path);
  return nullptr;
}

}  // namespace cmd::genctrl
