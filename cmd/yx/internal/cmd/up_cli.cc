/*
 * Replaces the running executable by a downloaded build. The address is put together from a base
 * and a file name for this platform, the file is fetched to a temporary path beside the
 * executable, and its size is checked before it is handed to the self-update. The temporary file
 * is removed after the install attempt, whatever its result.
 */
#include <fstream>
#include <optional>
#include <string>

#include "cmd/yx/internal/cmd/up.h"
#include "cmd/yx/internal/settings/settings.h"
#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "cmd/yx/internal/utility/selfupdate/selfupdate.h"
#include "cmd/yx/internal/utility/utils/download.h"
#include "errors/yerror/yerror.h"
#include "internal/platform/platform.h"
#include "internal/rt/env.h"
#include "os/yfile/yfile.h"

namespace cmd {
namespace {

// The smallest download taken for a build of the tool.
constexpr std::int64_t kMinBinarySize = 1024 * 1024;

// This build's operating system and architecture as the Go tool chain
// names them.
#if defined(_WIN32)
constexpr std::string_view kGoOS = "windows";
#elif defined(__APPLE__)
constexpr std::string_view kGoOS = "darwin";
#else
constexpr std::string_view kGoOS = "linux";
#endif
#if defined(__x86_64__) || defined(_M_X64)
constexpr std::string_view kGoArch = "amd64";
#elif defined(__aarch64__) || defined(_M_ARM64)
constexpr std::string_view kGoArch = "arm64";
#elif defined(__i386__) || defined(_M_IX86)
constexpr std::string_view kGoArch = "386";
#else
constexpr std::string_view kGoArch = "arm";
#endif

// The base address of the releases: YX_CLI_RELEASE_ADDRESS when set, else
// the build setting.
std::string ReleaseBase() {
  // A variable that is set but empty counts as unset and falls through to the build setting.
  if (std::optional<std::string> value = rt::LookupEnv("YX_CLI_RELEASE_ADDRESS"); value && !value->empty()) {
    return *value;
  }
  return std::string(settings::ReleaseAddress());
}

// Installs the downloaded file over the running executable.
rt::error Install(const std::string& temporary) {
  // Binary mode keeps Windows from translating line-end bytes inside the executable.
  std::ifstream in(temporary, std::ios::binary);
  if (!in) return yerror::Newf("open file \"%s\" failed", temporary);
  return selfupdate::Apply(in);
}

}  // namespace

rt::error doUpgradeCLI(const rt::Context& ctx) {
  mlog::Print("start upgrading cli...");
  std::string address = ReleaseBase();
  if (!address.ends_with("/")) address += "/";
  // A 64-bit x86 Linux build asks for "yx_linux_amd64", so the published files must follow this
  // naming.
  address += rt::Sprintf("yx_%s_%s%s", kGoOS, kGoArch, platform::kExeExtension);
  const std::string temporary = yfile::SelfPath() + "~";
  mlog::Printf("start downloading \"%s\" to \"%s\", it may take some time", address, temporary);
  if (rt::error err = utils::HTTPDownloadFileWithPercent(address, temporary)) return err;
  // A file of exactly 1048576 bytes passes and one of 1048575 does not.
  if (!yfile::IsFile(temporary) || yfile::Size(temporary) < kMinBinarySize) {
    mlog::Fatalf("download \"%s\" to \"%s\" failed", address, temporary);
  }
  // The error is held until the end so that the temporary file is also removed when the install
  // fails.
  rt::error err = Install(temporary);
  if (!err) mlog::Printf("new version cli binary is successfully installed to \"%s\"", yfile::SelfPath());
  mlog::Printf("remove temporary buffer file \"%s\"", temporary);
  (void)yfile::Remove(temporary);
  return err;
}

}  // namespace cmd
