// Options not given on the command line, filled from a command's
// configuration node.
#pragma once

#include <string>

#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/any.h"
#include "os/ycmd/parser.h"

namespace ycmd {

// For every declared name of the parser without a value, the entry of
// values under that name (exact key, else the loose match), as text.
void FillOptions(Parser& parser, const rt::AnyMap& values);

// FillOptions from the node of the default configuration under pattern,
// when pattern is set and that configuration is available.
rt::error FillFromConfig(const rt::Context& ctx, const std::string& pattern, Parser& parser);

}  // namespace ycmd
