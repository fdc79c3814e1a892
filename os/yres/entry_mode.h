// File modes of zip entries: Go's file mode bits to and from the Unix mode
// kept in an entry's external attributes, and the MS-DOS attributes of
// entries written elsewhere.
#pragma once

#include <cstdint>
#include <string_view>

#include "internal/fileinfo/fileinfo.h"

namespace yres::detail {

// The external attributes of an entry made on Unix: the Unix mode in the
// high 16 bits, and the MS-DOS folder bit for folders.
std::uint32_t ZipAttributes(fileinfo::FileMode mode);

// The mode of an entry from the system that made it (libzip's ZIP_OPSYS_*)
// and its external attributes; a name ending in "/" is a folder whatever
// they say.
fileinfo::FileMode EntryMode(std::uint8_t opsys, std::uint32_t attributes, std::string_view name);

}  // namespace yres::detail
