// How `gen ctrl` fills its templates and writes its files.
#include <sys/stat.h>

#include <string>
#include <string_view>

#include "cmd/yx/internal/cmd/gen_ctrl_internal.h"
#include "cmd/yx/internal/settings/settings.h"
#include "os/yfile/yfile.h"
#include "text/ystr/ystr.h"

namespace cmd::genctrl {
namespace {

// 0666 less the process's umask, read once: what a new file gets that the
// tool creates the ordinary way.
yfile::FileMode NewFilePerm() {
  static const yfile::FileMode perm = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<yfile::FileMode>(yfile::DefaultPermOpen & ~mask);
  }();
  return perm;
}

}  // namespace

const std::string kBannerLine = "// " + std::string(81, '=');

std::string DoNotEditBanner() {
  return kBannerLine + "\n// Code generated and maintained by Yondo CLI tool. DO NOT EDIT. \n" + kBannerLine + "\n";
}

std::string FrameworkPath(std::string_view suffix) { return std::string(settings::ModulePath()) + std::string(suffix); }

std::string FillTemplate(std::string_view tpl, const rt::Map<std::string, std::string>& values) {
  return ystr::TrimLeft(ystr::ReplaceByMap(tpl, values));
}

rt::error WriteFile(std::string_view path, std::string_view content) { return yfile::PutContents(path, content); }

rt::error CreateFile(std::string_view path, std::string_view content) {
  return yfile::PutContentsNew(path, content, NewFilePerm());
}

}  // namespace cmd::genctrl
