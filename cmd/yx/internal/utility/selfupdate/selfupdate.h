// Replacing an executable, the running one by default, with a new build:
// the new content goes to a temporary file beside it, is checked to be an
// executable of this platform, gets mode 0755 and is renamed over the old
// file, so the path holds the old or the new program and never a part of
// one. A running process keeps its own copy.
//
//   std::ifstream in("/tmp/yx~", std::ios::binary);
//   rt::error err = selfupdate::Apply(in);
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "internal/rt/error.h"

namespace selfupdate {

struct Options {
  // The executable to replace; empty: the running one, links resolved.
  std::string TargetPath;
};

// Replaces the target with the content read from update. Nothing changes
// unless the whole content was read and is an executable of this
// platform's format (on Linux: ELF of this build's class, byte order and
// machine, of an executable or position-independent type).
rt::error Apply(std::istream& update, const Options& options = {});

// Whether content starts as an executable of this platform.
bool IsPlatformExecutable(std::string_view content);

}  // namespace selfupdate
