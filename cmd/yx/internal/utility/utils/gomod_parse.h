// The module path and the requirements of a go.mod text, read with the Go
// tool chain's syntax: one-line and block directives, "//" comments,
// double-quoted paths and versions, "// indirect" markers. Directives other
// than module and require are passed over.
//
//   auto [mod, err] = utils::ParseGoMod(yfile::GetContents("go.mod"));
//   if (!err) for (const utils::GoModRequire& r : mod.Require) use(r.Path, r.Version);
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/rt/error.h"

namespace utils {

struct GoModRequire {
  std::string Path;
  std::string Version;
  bool Indirect = false;  // marked "// indirect"
};

struct GoMod {
  std::string Module;  // empty when the text has no module directive
  std::vector<GoModRequire> Require;  // in the order written
};

// The module path and the requirements of text. A syntax fault (a quote or
// block left open, a character Go does not accept, a "/*" comment) and a
// malformed module or require directive are errors naming the line.
rt::Result<GoMod> ParseGoMod(std::string_view text);

}  // namespace utils
