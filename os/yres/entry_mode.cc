/*
 * Converts between Go's file mode bits and the external attributes of a zip entry. ZipAttributes
 * builds a Unix mode and puts it in the high half, while EntryMode chooses the Unix or MS-DOS
 * reading by the system recorded with the entry. Both directions use the same two tables: file
 * kinds, of which one applies, and special bits, which combine.
 */
#include "os/yres/entry_mode.h"

#include <zip.h>

#include "os/yfile/yfile.h"

namespace yres::detail {

namespace {

// The kind is a number in this field, not a set of flags: a socket, 0140000, contains the bit of a
// folder, 0040000. It has to be compared whole under the mask.
constexpr std::uint32_t kUnixTypeMask = 0170000;
constexpr std::uint32_t kUnixSocket = 0140000;
constexpr std::uint32_t kUnixSymlink = 0120000;
constexpr std::uint32_t kUnixRegular = 0100000;
constexpr std::uint32_t kUnixBlockDevice = 0060000;
constexpr std::uint32_t kUnixDir = 0040000;
constexpr std::uint32_t kUnixCharDevice = 0020000;
constexpr std::uint32_t kUnixFifo = 0010000;
constexpr std::uint32_t kUnixSetuid = 04000;
constexpr std::uint32_t kUnixSetgid = 02000;
constexpr std::uint32_t kUnixSticky = 01000;

constexpr std::uint32_t kMsdosDir = 0x10;
constexpr std::uint32_t kMsdosReadOnly = 0x01;

// The Unix kind bits and the Go mode bits they stand for.
struct Kind {
  std::uint32_t unix_bits;
  fileinfo::FileMode go_bits;
};
// UnixMode takes the first match, so the character device must stand before the block device,
// whose single bit it also carries.
constexpr Kind kKinds[] = {
    {kUnixDir, yfile::ModeDir},
    {kUnixSymlink, yfile::ModeSymlink},
    {kUnixFifo, yfile::ModeNamedPipe},
    {kUnixSocket, yfile::ModeSocket},
    {kUnixCharDevice, yfile::ModeDevice | yfile::ModeCharDevice},
    {kUnixBlockDevice, yfile::ModeDevice},
};
constexpr Kind kSpecialBits[] = {
    {kUnixSetuid, yfile::ModeSetuid},
    {kUnixSetgid, yfile::ModeSetgid},
    {kUnixSticky, yfile::ModeSticky},
};

std::uint32_t UnixMode(fileinfo::FileMode mode) {
  std::uint32_t unix_mode = mode & yfile::ModePerm;
  std::uint32_t kind = kUnixRegular;
  for (const Kind& k : kKinds) {
    // Every bit of the row is required: ModeDevice alone fails the character device row and goes
    // on to the block device.
    if ((mode & k.go_bits) == k.go_bits) {
      kind = k.unix_bits;
      break;
    }
  }
  unix_mode |= kind;
  for (const Kind& k : kSpecialBits) {
    if (mode & k.go_bits) unix_mode |= k.unix_bits;
  }
  return unix_mode;
}

fileinfo::FileMode FromUnixMode(std::uint32_t unix_mode) {
  fileinfo::FileMode mode = unix_mode & yfile::ModePerm;
  for (const Kind& k : kKinds) {
    // Regular files have no row because Go marks them by the absence of kind bits: 0100644 becomes
    // 0644.
    if ((unix_mode & kUnixTypeMask) == k.unix_bits) mode |= k.go_bits;
  }
  for (const Kind& k : kSpecialBits) {
    if (unix_mode & k.unix_bits) mode |= k.go_bits;
  }
  return mode;
}

fileinfo::FileMode FromMsdosAttributes(std::uint32_t attributes) {
  fileinfo::FileMode mode = (attributes & kMsdosDir) ? (yfile::ModeDir | 0777) : 0666;
  // Clearing the three write bits turns 0777 into 0555 and 0666 into 0444.
  if (attributes & kMsdosReadOnly) mode &= ~fileinfo::FileMode{0222};
  return mode;
}

}  // namespace

std::uint32_t ZipAttributes(fileinfo::FileMode mode) {
  // A folder with 0755 has the Unix mode 040755, which is 0x41ED, and ends up as 0x41ED0010.
  std::uint32_t attributes = UnixMode(mode) << 16;
  if (mode & yfile::ModeDir) attributes |= kMsdosDir;
  return attributes;
}

fileinfo::FileMode EntryMode(std::uint8_t opsys, std::uint32_t attributes, std::string_view name) {
  fileinfo::FileMode mode = 0;
  switch (opsys) {
    case ZIP_OPSYS_UNIX:
    case ZIP_OPSYS_OS_X:
      mode = FromUnixMode(attributes >> 16);
      break;
    case ZIP_OPSYS_DOS:
    case ZIP_OPSYS_WINDOWS_NTFS:
    case ZIP_OPSYS_VFAT:
      mode = FromMsdosAttributes(attributes);
      break;
    // Attributes from other systems are not interpreted, so the mode stays 0 unless the name marks
    // a folder.
    default:
      break;
  }
  if (name.ends_with('/')) mode |= yfile::ModeDir;
  return mode;
}

}  // namespace yres::detail
