// API items: declared by the request records of the API version folders,
// handled by the methods of the controller files.
#include <string>
#include <string_view>

#include "cmd/yx/internal/cmd/gen_ctrl_internal.h"
#include "cmd/yx/internal/utility/utils/utils.h"
#include "os/yfile/yfile.h"
#include "text/yregex/yregex.h"
#include "text/ystr/ystr.h"

namespace cmd::genctrl {
namespace {

// The name needs at least one character before Req: "type GetListReq struct {" captures GetList,
// while "type Req struct {" does not match.
constexpr std::string_view kRequestRecordPattern = R"(type\s+(\w+)Req\s+struct\s+{)";
// Matches lazily up to the first closing parenthesis; an import written without parentheses is not
// matched.
constexpr std::string_view kImportBlockPattern = R"(import\s+\(([\s\S]+?)\))";
// Captures the request's qualifier and name, then the response's. The head must name its results
// and have the request as last parameter: one with "req *v1.GetListReq) (res *v1.GetListRes, err
// error) {" gives v1 and GetList twice.
constexpr std::string_view kMethodHeadPattern =
    R"(func\s+\(.+?\)\s+\w+\(.+?\*(\w+)\.(\w+)Req\)\s+\(.+?\*(\w+)\.(\w+)Res,\s+\w+\s+error\)\s+{)";

// The text after the last "/" (all of it without one).
std::string_view LastElement(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// One line of an import block.
struct importItem {
  std::string Path;
  std::string Alias;
};

std::vector<importItem> ImportItemsOf(std::string_view block) {
  std::vector<importItem> imports;
  for (const std::string& line : ystr::SplitAndTrim(block, "\n")) {
    const rt::Strings parts = ystr::SplitAndTrim(line, " ");
    // Two parts are an alias and a path, as in userv1 "demo/api/user/v1"; a single part is a path
    // without alias.
    if (parts.Len() == 2) {
      imports.push_back({ystr::Trim(parts[1], "\""), parts[0]});
    } else if (parts.Len() > 0) {
      imports.push_back({ystr::Trim(parts[0], "\""), ""});
    }
  }
  return imports;
}

std::string ResolveQualifier(const std::vector<importItem>& imports, std::string_view qualifier) {
  for (const importItem& import : imports) {
    // An alias hides the path's last element: the import above answers to userv1 and not to v1.
    // The first match wins.
    if (import.Alias.empty() ? LastElement(import.Path) == qualifier : import.Alias == qualifier) return import.Path;
  }
  return "";
}

}  // namespace

// Items from the API folders and from the controllers are compared by this text alone, so both
// readers must fill the fields alike, for example demo/api/user/v1,user,v1,GetList.
std::string apiItem::String() const { return Import + "," + Module + "," + Version + "," + MethodName; }

apiItems getSubItemsByModuleAndVersion(const apiItems& items, std::string_view module, std::string_view version) {
  apiItems sub;
  for (const apiItem& item : items) {
    if (item.Module == module && item.Version == version) sub.push_back(item);
  }
  return sub;
}

std::string Ver(std::string_view version) { return ystr::UcFirst(version); }

// A path without a slash has no parent and gives an empty string.
std::string ModuleImportPath(std::string_view version_import) {
  const std::size_t slash = version_import.rfind('/');
  return std::string(slash == std::string_view::npos ? std::string_view() : version_import.substr(0, slash));
}

rt::Result<apiItems> ApiItemsOfSource(std::string_view text, const apiItem& folder) {
  auto [matches, err] = yregex::MatchAllString(kRequestRecordPattern, text);
  if (err) return {{}, err};
  apiItems items;
  for (const rt::Strings& match : matches) {
    // The folder item serves as a prototype: import, module and version are copied, and just the
    // method name differs per match.
    apiItem item = folder;
    item.MethodName = match[1];
    items.push_back(std::move(item));
  }
  return {std::move(items), nullptr};
}

rt::Result<apiItems> HandledItemsOfController(std::string_view text, std::string_view module) {
  auto [block, err] = yregex::MatchString(kImportBlockPattern, text);
  // A file without a parenthesised import block handles no items, which is not an error.
  if (err || block.Len() < 2) return {{}, err};
  const std::vector<importItem> imports = ImportItemsOf(block[1]);
  auto [heads, heads_err] = yregex::MatchAllString(kMethodHeadPattern, text);
  if (heads_err) return {{}, heads_err};
  apiItems items;
  for (const rt::Strings& head : heads) {
    // An unresolved qualifier leaves import and version empty, so the item equals none read from
    // the API folders, where the version is a folder name.
    std::string path = ystr::Trim(ResolveQualifier(imports, head[1]), "\"");
    // The version comes from the path, not the qualifier, so an aliased import still gives v1. It
    // is copied out before path is moved from below.
    std::string version(LastElement(path));
    items.push_back({std::move(path), std::string(module), std::move(version), head[2]});
  }
  return {std::move(items), nullptr};
}

rt::Result<apiItems> getApiItemsInSrc(std::string_view module_folder) {
  auto [entries, err] = yfile::ScanDir(module_folder, "*");
  if (err) return {{}, err};
  apiItems items;
  for (const std::string& version_folder : entries) {
    // Skips files lying directly in the module folder, among them the interface file that the
    // generator writes there.
    if (!yfile::IsDir(version_folder)) continue;
    auto [files, files_err] = yfile::ScanDir(version_folder, "*.go");
    if (files_err) return {{}, files_err};
    const apiItem folder{ystr::Trim(utils::GetImportPath(version_folder), "\""), yfile::Basename(module_folder),
                         yfile::Basename(version_folder), ""};
    for (const std::string& file : files) {
      if (yfile::IsDir(file)) continue;
      auto [found, match_err] = ApiItemsOfSource(yfile::GetContents(file), folder);
      if (match_err) return {{}, match_err};
      items.insert(items.end(), found.begin(), found.end());
    }
  }
  return {std::move(items), nullptr};
}

rt::Result<apiItems> getApiItemsInDst(std::string_view ctrl_folder) {
  // Before a module's first run there is no controller folder; the empty list then makes all its
  // API items count as unhandled.
  if (!yfile::Exists(ctrl_folder)) return {{}, nullptr};
  auto [files, err] = yfile::ScanDirFile(ctrl_folder, "*.go", true);
  if (err) return {{}, err};
  apiItems items;
  for (const std::string& file : files) {
    // The module is the name of the folder holding the file:
    // internal/controller/user/user_v1_get_list.go belongs to user.
    auto [found, match_err] = HandledItemsOfController(yfile::GetContents(file), yfile::Basename(yfile::Dir(file)));
    if (match_err) return {{}, match_err};
    items.insert(items.end(), found.begin(), found.end());
  }
  return {std::move(items), nullptr};
}

// The generator and the clearer both find a method's file through this name, so they must keep
// sharing it. Module user, version v1 and method GetList give user_v1_get_list.go.
std::string MethodFilePath(std::string_view ctrl_folder, const apiItem& item) {
  return yfile::Join(ctrl_folder, item.Module + "_" + item.Version + "_" + ystr::CaseSnake(item.MethodName) + ".go");
}

}  // namespace cmd::genctrl
