// Children that `init` and `up` run in a project folder: the folder is
// their working folder and every value one argument of its own, so no
// name or path is read by a shell.
//
//   rt::error err = cmd::RunIn(ctx, "my app", "go", {"mod", "tidy"});
#pragma once

#include <string_view>

#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/slice.h"

namespace cmd {

// Runs the program (looked up on PATH when it holds no path separator)
// with args in folder, with this process's standard streams, and waits;
// "exit status N" and the like when it fails, or "program \"%s\" not
// found" when it is nowhere on PATH.
rt::error RunIn(const rt::Context& ctx, std::string_view folder, std::string_view program, const rt::Strings& args);

// "go get -u <module>@latest" in folder.
rt::error GoGetLatest(const rt::Context& ctx, std::string_view folder, std::string_view module);

}  // namespace cmd
