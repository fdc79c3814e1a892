// One goimports run over many texts: each is written to a temporary file
// beside its target (a name not ending in ".go", so that goimports, reading
// the package's other files, never takes one for a source of the package),
// `goimports -l -w` formats them all, and the results are read back.
#pragma once

#include <string>
#include <vector>

#include "cmd/yx/internal/utility/utils/utils.h"
#include "internal/rt/error.h"

namespace utils {

// The formatted text of a source, or the text unchanged and why it could
// not be formatted.
struct Formatted {
  std::string content;
  rt::error err;
};

// One result per source, in order.
std::vector<Formatted> FormatGoSources(const std::vector<GoSource>& sources);

}  // namespace utils
