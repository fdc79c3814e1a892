// The process environment and command line. Every read and write of the
// environment goes through here, under one lock, because the C library's
// getenv and setenv must not race.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "internal/rt/slice.h"

namespace rt {

// The value of an environment variable, or nothing when it is not set.
std::optional<std::string> LookupEnv(std::string_view name);
// The value of an environment variable; empty text when it is not set.
std::string Getenv(std::string_view name);
void Setenv(std::string_view name, std::string_view value);
void Unsetenv(std::string_view name);
// A copy of the whole environment as "NAME=value" entries (Go's
// os.Environ).
Strings Environ();

// The process command line, the program path first (Go's os.Args). Read
// once.
const Strings& ProcessArgs();

}  // namespace rt
