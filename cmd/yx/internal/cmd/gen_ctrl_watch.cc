// Watch-file mode: the one module of a changed API file, guarded by the
// watch-file lock shared with `gen service`.
#include <string>
#include <string_view>

#include "cmd/yx/internal/cmd/gen_ctrl_internal.h"
#include "cmd/yx/internal/cmd/watch_lock.h"
#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "os/yfile/yfile.h"
#include "text/yregex/yregex.h"

namespace cmd::genctrl {

rt::error generateByWatchFile(std::string_view watch_file, std::string_view sdk_path, bool std_version, bool no_v1,
                              bool clear) {
  // The lock is a local object, so its scope spans the whole run, including generateByModule at
  // the end.
  const WatchFileLock lock(genCtrlFileLockSeconds);
  if (lock.HeldByOther()) {
    mlog::Debug("another \"gen service\" process is running, exit");
    return nullptr;
  }
  // For api/user/v1/user.go the three steps up give api/user/v1, api/user and api; the controllers
  // then go to internal/controller/user beside the api folder.
  const std::string apiVersionPath = yfile::Dir(watch_file);
  const std::string apiModuleFolderPath = yfile::Dir(apiVersionPath);
  const std::string api_folder = yfile::Dir(apiModuleFolderPath);
  if (yfile::Basename(api_folder) != "api") return nullptr;
  // A watch file that no longer exists skips this test, so deleting an API file still regenerates
  // its module; an existing one must hold a request record.
  if (yfile::Exists(watch_file) &&
      !yregex::IsMatchString(R"(type\s+(\w+)Req\s+struct\s+{)", yfile::GetContents(watch_file))) {
    return nullptr;
  }
  const std::string ctrl_folder =
      yfile::Join(yfile::Dir(api_folder), "internal", "controller", yfile::Basename(apiModuleFolderPath));
  return generateByModule(apiModuleFolderPath, ctrl_folder, sdk_path, std_version, no_v1, clear);
}

}  // namespace cmd::genctrl
