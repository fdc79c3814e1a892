// Pid-to-port files: in a folder of this user only, a file named by a
// process id holding the TCP port that process listens on.
#pragma once

#include <optional>
#include <string>
#include "internal/rt/slice.h"

#include "internal/rt/error.h"
#include "internal/rt/scalar.h"

namespace yproc::detail {

// The candidate folders, in order of preference.
rt::Strings MappingFolderCandidates();

// The first candidate that is, or can be made, a folder of this user that
// only this user may enter (mode 0700) and that is writable. A candidate
// that exists as anything else (another user's folder, a link, a file) is
// passed over.
rt::Result<std::string> ChooseMappingFolder(const rt::Strings& candidates);

// The port in folder's file for pid, when that file is a regular file of
// this user that no one else may write, holding a port number alone.
std::optional<rt::Int> ReadPortFile(const std::string& folder, rt::Int pid);

}  // namespace yproc::detail
