/*
 * Renders a mode as text, kind letters first and then nine permission characters: bit 31 with 0755
 * gives drwxr-xr-x.
 */
#include "os/yfile/yfile.h"

namespace yfile {

std::string FileModeString(FileMode mode) {
  constexpr std::string_view kKinds = "dalTLDpSugct?";  // bit 31 down
  constexpr std::string_view kPerms = "rwxrwxrwx";
  std::string out;
  for (std::size_t i = 0; i < kKinds.size(); ++i) {
    if (mode & (FileMode{1} << (31 - i))) out += kKinds[i];
  }
  // Several kind letters may stand together; the dash means none was set.
  if (out.empty()) out = "-";
  for (std::size_t i = 0; i < kPerms.size(); ++i) out += (mode & (FileMode{1} << (8 - i))) ? kPerms[i] : '-';
  return out;
}

}  // namespace yfile
