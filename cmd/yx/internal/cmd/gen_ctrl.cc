/*
 * Turns API definitions into interface, controller and SDK Go files, one module folder at a time.
 * Ctrl either hands one changed file to the watch-file path or runs generateByModule on the
 * folders it finds in the source folder. That step compares the items the API declares with those
 * the controllers handle: the first list's surplus gets controllers, the second's may be cleared.
 * The first error ends the run, and files written before it stay.
 */
#include "cmd/yx/internal/cmd/gen_ctrl.h"

#include <string>
#include <string_view>

#include "cmd/yx/internal/cmd/gen_ctrl_internal.h"
#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "container/yset/yset.h"
#include "os/yfile/yfile.h"
#include "util/ytag/ytag.h"

namespace cmd {

void RegisterGenCtrlTexts() {
  ytag::Sets({
      {"CGenCtrlConfig", "yxcli.gen.ctrl"},
      {"CGenCtrlUsage", "yx gen ctrl [OPTION]"},
      {"CGenCtrlBrief", "parse api definitions to generate controller/sdk go files"},
      {"CGenCtrlEg", "\nyx gen ctrl\n"},
      {"CGenCtrlBriefSrcFolder", "source folder path to be parsed. default: api"},
      {"CGenCtrlBriefDstFolder",
       "destination folder path storing automatically generated go files. default: internal/controller"},
      {"CGenCtrlBriefWatchFile",
       "used in file watcher, it re-generates go files only if given file is under srcFolder"},
      {"CGenCtrlBriefSdkPath", "also generate SDK go files for api definitions to specified directory"},
      {"CGenCtrlBriefSdkStdVersion", "use standard version prefix for generated sdk request path"},
      {"CGenCtrlBriefSdkNoV1", "do not add version suffix for interface module name if version is v1"},
      {"CGenCtrlBriefClear",
       "auto delete generated and unimplemented controller go files if api definitions are missing"},
  });
}

namespace genctrl {
namespace {

// The items of from whose texts are not among those of others, in order.
apiItems ItemsNotIn(const apiItems& from, const apiItems& others) {
  // Items match by their whole String() text, so a method that moved from v1 to v2 counts as
  // missing. With GetList and GetOne in from and GetList in others, GetOne comes back.
  yset::StrSet texts;
  for (const apiItem& item : others) texts.Add(item.String());
  apiItems missing;
  for (const apiItem& item : from) {
    if (!texts.Contains(item.String())) missing.push_back(item);
  }
  return missing;
}

}  // namespace

rt::error generateByModule(std::string_view module_folder, std::string_view ctrl_folder, std::string_view sdk_path,
                           bool std_version, bool no_v1, bool clear) {
  // Both lists are read before anything is written, so in_dst describes the controllers as they
  // were before this run adds its own.
  auto [in_src, src_err] = getApiItemsInSrc(module_folder);
  if (src_err) return src_err;
  auto [in_dst, dst_err] = getApiItemsInDst(ctrl_folder);
  if (dst_err) return dst_err;
  if (rt::error err = apiInterfaceGenerator{}.Generate(module_folder, in_src)) return err;
  // The interface file lists all of in_src, but controllers are generated just for the items that
  // no method handles yet.
  if (const apiItems todo = ItemsNotIn(in_src, in_dst); !todo.empty()) {
    if (rt::error err = controllerGenerator{}.Generate(ctrl_folder, todo)) return err;
  }
  if (clear) {
    // The arguments are swapped here: these are methods still handled by a controller but no
    // longer declared by the API.
    if (rt::error err = controllerClearer{}.Clear(ctrl_folder, ItemsNotIn(in_dst, in_src))) return err;
  }
  // The SDK is built from the full in_src, not from the new items alone.
  if (!sdk_path.empty()) return apiSdkGenerator{}.Generate(in_src, sdk_path, std_version, no_v1);
  return nullptr;
}

}  // namespace genctrl

rt::Result<rt::Ptr<CGenCtrlOutput>> CGenCtrl::Ctrl(const rt::Context& ctx, CGenCtrlInput in) {
  // Watch-file mode returns before the source folder is looked at; SrcFolder and DstFolder play no
  // part in it.
  if (!in.WatchFile.empty()) {
    const rt::error err =
        genctrl::generateByWatchFile(in.WatchFile, in.SdkPath, in.SdkStdVersion, in.SdkNoV1, in.Clear);
    mlog::Print("done!");
    return {nullptr, err};
  }
  if (!yfile::Exists(in.SrcFolder)) mlog::Fatalf("source folder path \"%s\" does not exist", in.SrcFolder);
  auto [entries, err] = yfile::ScanDir(in.SrcFolder, "*");
  if (err) return {nullptr, err};
  for (const std::string& entry : entries) {
    if (!yfile::IsDir(entry)) continue;
    // The module folder's name carries over to the destination: with the default folders, api/user
    // is generated into internal/controller/user. SdkPath is the same for all modules.
    if (rt::error module_err =
            genctrl::generateByModule(entry, yfile::Join(in.DstFolder, yfile::Basename(entry)), in.SdkPath,
                                      in.SdkStdVersion, in.SdkNoV1, in.Clear)) {
      return {nullptr, module_err};
    }
  }
  mlog::Print("done!");
  return {nullptr, nullptr};
}

}  // namespace cmd
