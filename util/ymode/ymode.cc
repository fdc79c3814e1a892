/*
 * Settles the run mode on first use and keeps it: a non-empty option wins, else the build kind and
 * the source file decide.
 */
#include "util/ymode/ymode.h"

#include "internal/command/command.h"
#include "os/yfile/yfile.h"

namespace ymode {
namespace {

#ifdef NDEBUG
constexpr bool kReleaseBuild = true;
#else
constexpr bool kReleaseBuild = false;
#endif

}  // namespace

const std::string& Mode() {
  static const std::string mode = [] {
    std::string opt = command::GetOptWithEnv("yx.ymode");
    if (!opt.empty()) return opt;
    // The build kind is tested first, so a release build does not look for the file at all.
    return std::string(!kReleaseBuild && yfile::Exists(__FILE__) ? "develop" : "product");
  }();
  return mode;
}

bool IsDevelop() { return Mode() == "develop"; }

}  // namespace ymode
