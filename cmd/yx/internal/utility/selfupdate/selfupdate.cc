/*
 * Swaps a program on disk for new bytes in a single rename. Apply resolves the target, reads the
 * whole update into memory and has IsPlatformExecutable compare its ELF header with constants
 * fixed when this code was built. Only then does WriteBeside create a temporary file, so a
 * rejected update never touches the disk. A failure after that point removes the temporary file
 * again and leaves the target as it was.
 */
#include "cmd/yx/internal/utility/selfupdate/selfupdate.h"

#include <elf.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <istream>
#include <iterator>

#include "errors/yerror/yerror.h"
#include "os/yfile/yfile.h"

namespace selfupdate {
namespace {

#if defined(__x86_64__)
constexpr std::uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr std::uint16_t kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr std::uint16_t kMachine = EM_386;
#elif defined(__arm__)
constexpr std::uint16_t kMachine = EM_ARM;
#else
#error "the machine of this build is not known to the self-update"
#endif

using Header = std::conditional_t<sizeof(void*) == 8, Elf64_Ehdr, Elf32_Ehdr>;
constexpr unsigned char kClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kData = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

// Reads errno, so it must run straight after the failed call; the rename error below is built
// before unlink, which could overwrite errno.
rt::error Errno(std::string_view what, std::string_view path) {
  return yerror::Newf("%s \"%s\" failed: %s", what, path, std::strerror(errno));
}

// Writes content to a new file beside target with mode 0755, flushed to
// disk; its path.
rt::Result<std::string> WriteBeside(const std::string& target, std::string_view content) {
  // A rename works only within one filesystem, hence the target's own folder. For /opt/bin/tool
  // the template is /opt/bin/.tool.new.XXXXXX, and mkstemp fills in the X's in place.
  std::string path = yfile::Join(yfile::Dir(target), "." + yfile::Basename(target) + ".new.XXXXXX");
  const int fd = ::mkstemp(path.data());
  if (fd < 0) return {"", Errno("creating a temporary file", path)};
  yfile::File file(fd, path);
  rt::error err = file.Write(content).err;
  // mkstemp creates the file with mode 0600, and fchmod is not subject to the umask.
  if (!err && ::fchmod(fd, 0755) != 0) err = Errno("setting the mode of", path);
  if (!err) err = file.Sync();
  // The file is closed even after an earlier failure, whose error then takes precedence over one
  // from closing.
  if (rt::error close_err = file.Close(); !err) err = close_err;
  if (err) {
    ::unlink(path.c_str());
    return {"", err};
  }
  return {path, nullptr};
}

// The path with every link resolved; "" when it does not exist.
std::string Resolved(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return "";
  std::string out = resolved;
  ::free(resolved);
  return out;
}

}  // namespace

bool IsPlatformExecutable(std::string_view content) {
  if (content.size() < sizeof(Header)) return false;
  Header h;
  // Copied out because the bytes of content need not be aligned for a Header.
  std::memcpy(&h, content.data(), sizeof h);
  return std::memcmp(h.e_ident, ELFMAG, SELFMAG) == 0 && h.e_ident[EI_CLASS] == kClass &&
         h.e_ident[EI_DATA] == kData && h.e_ident[EI_VERSION] == EV_CURRENT && h.e_machine == kMachine &&
         (h.e_type == ET_EXEC || h.e_type == ET_DYN);
}

rt::error Apply(std::istream& update, const Options& options) {
  const std::string given = options.TargetPath.empty() ? yfile::SelfPath() : options.TargetPath;
  // rename would replace a link itself, not the file it names.
  const std::string target = Resolved(given);
  if (target.empty()) return yerror::Newf("the executable \"%s\" to replace does not exist", given);
  const std::string content{std::istreambuf_iterator<char>(update), std::istreambuf_iterator<char>()};
  if (update.bad()) return yerror::Newf("reading the update of \"%s\" failed", target);
  if (!IsPlatformExecutable(content)) {
    return yerror::Newf("the update of \"%s\" is no executable of this platform", target);
  }
  auto [temporary, err] = WriteBeside(target, content);
  if (err) return err;
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    rt::error rename_err = Errno("renaming the update over", target);
    ::unlink(temporary.c_str());
    return rename_err;
  }
  return nullptr;
}

}  // namespace selfupdate
