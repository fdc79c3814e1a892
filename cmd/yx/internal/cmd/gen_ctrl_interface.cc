// The interface file of an API module: one interface per version listing
// one method per API item, rewritten on every run.
#include <string>
#include <string_view>

#include "cmd/yx/internal/cmd/gen_ctrl_internal.h"
#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "container/ymap/list_map.h"
#include "container/yset/yset.h"
#include "os/yfile/yfile.h"
#include "text/ystr/ystr.h"

namespace cmd::genctrl {
namespace {

constexpr std::string_view kInterfaceFileTemplate = R"(
{Banner}
package {Module}

import (
{ImportPaths}
)

{Interfaces}
)";

// The map's keys serve as an ordered set, so ten items of one version folder give a single import
// line. The lone tab is the blank line between "context" and the API imports.
std::string ImportLines(const apiItems& items) {
  ymap::ListMap lines(false);
  lines.Set(std::string("\t\"context\""), true);
  lines.Set(std::string("\t"), true);
  for (const apiItem& item : items) lines.Set(rt::Sprintf("\t\"%s\"", item.Import), true);
  rt::Strings joined;
  for (const rt::Any& line : lines.Keys()) joined.Append(line.Get<std::string>());
  return ystr::Join(joined, "\n");
}

// The first item of a module and version writes the block for its whole group and marks the group
// done, so later members are skipped. Items v1 GetList, v1 GetOne and v2 GetList of user give
// IUserV1 with two methods and IUserV2 with one.
std::string InterfaceBlocks(const apiItems& items) {
  std::string blocks;
  yset::StrSet done;
  for (const apiItem& item : items) {
    if (done.Contains(item.String())) continue;
    rt::Strings methods;
    for (const apiItem& sub : getSubItemsByModuleAndVersion(items, item.Module, item.Version)) {
      methods.Append(rt::Sprintf("\t%s(ctx context.Context, req *%s.%sReq) (res *%s.%sRes, err error)",
                                     sub.MethodName, sub.Version, sub.MethodName, sub.Version, sub.MethodName));
      done.Add(sub.String());
    }
    blocks += rt::Sprintf("type %s interface {", "I" + ystr::CaseCamel(item.Module) + Ver(item.Version));
    blocks += "\n" + ystr::Join(methods, "\n") + "\n}\n\n";
  }
  return blocks;
}

}  // namespace

rt::error apiInterfaceGenerator::Generate(std::string_view module_folder, const apiItems& items) const {
  // A module without request records gets no interface file, and one that is already there is left
  // untouched. This check also guards the front() call below.
  if (items.empty()) return nullptr;
  return doGenerate(module_folder, items.front().Module, items);
}

rt::error apiInterfaceGenerator::doGenerate(std::string_view module_folder, std::string_view module,
                                            const apiItems& items) const {
  const std::string path = yfile::Join(module_folder, std::string(module) + ".go");
  // FillTemplate drops the line break that opens the raw string, so the file starts with the
  // banner. It leaves {Interfaces} standing, since that key is not in its map; the next step fills
  // it.
  std::string content = FillTemplate(kInterfaceFileTemplate, {{"{Banner}", DoNotEditBanner()},
                                                              {"{Module}", std::string(module)},
                                                              {"{ImportPaths}", ImportLines(items)}});
  content = ystr::ReplaceByMap(content, {{"{Interfaces}", InterfaceBlocks(items)}});
  const rt::error err = WriteFile(path, content);
  mlog::Printf("generated: %s", path);
  return err;
}

}  // namespace cmd::genctrl
