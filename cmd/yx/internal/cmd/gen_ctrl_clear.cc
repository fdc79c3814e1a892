// Clearing: a method file whose API item is gone goes away while its body
// is still the one line that answers "not implemented".
#include <string>
#include <string_view>

#include "cmd/yx/internal/cmd/gen_ctrl_internal.h"
#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "os/yfile/yfile.h"
#include "text/yregex/yregex.h"
#include "text/ystr/ystr.h"

namespace cmd::genctrl {

rt::error controllerClearer::Clear(std::string_view ctrl_folder, const apiItems& items) const {
  for (const apiItem& item : items) {
    if (rt::error err = doClear(ctrl_folder, item)) return err;
  }
  return nullptr;
}

rt::error controllerClearer::doClear(std::string_view ctrl_folder, const apiItem& item) const {
  const std::string path = MethodFilePath(ctrl_folder, item);
  const std::string content = ystr::Trim(yfile::GetContents(path));
  auto [match, err] = yregex::MatchString(R"(.+?Req.+?Res.+?{([\s\S]+?)})", content);
  if (err || match.Len() < 2) return err;
  const std::string body = ystr::Trim(match[1]);
  if (body.find('\n') != std::string::npos || body.find("CodeNotImplemented") == std::string::npos) return nullptr;
  mlog::Printf("remove unimplemented and of no api definitions controller file: %s", path);
  return yfile::Remove(path);
}

}  // namespace cmd::genctrl
