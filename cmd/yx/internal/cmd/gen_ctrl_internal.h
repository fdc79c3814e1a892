// The parts of `gen ctrl` that its files share: API items, the readers of
// API and controller files, and the generators.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/rt/error.h"
#include "internal/rt/map.h"

namespace cmd::genctrl {

// One API method: a record type "<MethodName>Req" of a version folder.
struct apiItem {
  std::string Import;      // import path of the version folder: demo/api/user/v1
  std::string Module;      // module folder name: user
  std::string Version;     // version folder name and package name: v1
  std::string MethodName;  // request type name without "Req": GetList

  // The four fields joined with ",": the item's identity.
  std::string String() const;
};
using apiItems = std::vector<apiItem>;

// The items of the module and version, in order.
apiItems getSubItemsByModuleAndVersion(const apiItems& items, std::string_view module, std::string_view version);

// The items a Go file of a version folder declares: one per match of
// `type\s+(\w+)Req\s+struct\s+{`, with the given import path, module and
// version.
rt::Result<apiItems> ApiItemsOfSource(std::string_view text, const apiItem& folder);
// The items the controller file of module handles: methods whose one-line
// head takes *<qualifier>.<Name>Req and returns *<q>.<Name>Res and an error,
// the qualifier resolved through the file's first parenthesised import
// block (by alias, else by last path element; unresolved gives no path).
rt::Result<apiItems> HandledItemsOfController(std::string_view text, std::string_view module);

// The items of the version folders of an API module folder.
rt::Result<apiItems> getApiItemsInSrc(std::string_view module_folder);
// The items the "*.go" files below a controller module folder handle; a
// folder that does not exist has none.
rt::Result<apiItems> getApiItemsInDst(std::string_view ctrl_folder);

// Names derived from an item.
std::string Ver(std::string_view version);                 // v1 -> V1
std::string ModuleImportPath(std::string_view version_import);  // demo/api/user/v1 -> demo/api/user
// The framework's module path followed by suffix.
std::string FrameworkPath(std::string_view suffix);
// The banner line of "// " and 81 "=".
extern const std::string kBannerLine;
// The three banner lines of a maintained file, each ended by a line break.
std::string DoNotEditBanner();

// A template with every key replaced by its value, without leading blanks.
std::string FillTemplate(std::string_view tpl, const rt::Map<std::string, std::string>& values);
// Replaces the file's content atomically (its folder made first).
rt::error WriteFile(std::string_view path, std::string_view content);
// Puts a new file with the content in place whole, only when nothing is at
// the path; the error says "exists" otherwise.
rt::error CreateFile(std::string_view path, std::string_view content);

struct apiInterfaceGenerator {
  rt::error Generate(std::string_view module_folder, const apiItems& items) const;
  rt::error doGenerate(std::string_view module_folder, std::string_view module, const apiItems& items) const;
};

struct controllerGenerator {
  rt::error Generate(std::string_view ctrl_folder, const apiItems& items) const;
  rt::error doGenerateCtrlNewByModuleAndVersion(std::string_view ctrl_folder, std::string_view module,
                                                std::string_view version, std::string_view module_import) const;
  rt::error doGenerateCtrlItem(std::string_view ctrl_folder, const apiItem& item) const;
};

struct controllerClearer {
  rt::error Clear(std::string_view ctrl_folder, const apiItems& items) const;
  rt::error doClear(std::string_view ctrl_folder, const apiItem& item) const;
};

struct apiSdkGenerator {
  rt::error Generate(const apiItems& items, std::string_view sdk_folder, bool std_version, bool no_v1) const;
  rt::error doGenerateSdkPkgFile(std::string_view sdk_folder) const;
  rt::error doGenerateSdkIClient(std::string_view sdk_folder, std::string_view version_import, std::string_view module,
                                 std::string_view version, bool no_v1) const;
  rt::error doGenerateSdkImplementer(const apiItems& items, std::string_view sdk_folder,
                                     std::string_view version_import, bool std_version, std::string_view module,
                                     std::string_view version, bool no_v1) const;
};

// The method file of an item in the controller module folder:
// <module>_<version>_<snake method>.go.
std::string MethodFilePath(std::string_view ctrl_folder, const apiItem& item);

// One module: its interface file, its controllers, clearing and the SDK.
rt::error generateByModule(std::string_view module_folder, std::string_view ctrl_folder, std::string_view sdk_path,
                           bool std_version, bool no_v1, bool clear);
rt::error generateByWatchFile(std::string_view watch_file, std::string_view sdk_path, bool std_version, bool no_v1,
                              bool clear);

}  // namespace cmd::genctrl
