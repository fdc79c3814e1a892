// ANSI colour numbers for console text, and the one switch that leaves all
// text plain.
//
//   std::string tag = color::Paint(color::COLOR_RED, "[ERRO]");
//   rt::error err = color::Print(tag + " disk full\n");
//
// Text stays plain when the environment variable NO_COLOR exists (any
// value), when TERM is "dumb" or when standard output is not a terminal;
// this is decided once per process. The escape sequences are written as
// they are: a console that does not understand them shows them.
#pragma once

#include <string>
#include <string_view>

#include "internal/rt/error.h"
#include "internal/rt/scalar.h"

namespace color {

inline constexpr rt::Int COLOR_BLACK = 30;
inline constexpr rt::Int COLOR_RED = 31;
inline constexpr rt::Int COLOR_GREEN = 32;
inline constexpr rt::Int COLOR_YELLOW = 33;
inline constexpr rt::Int COLOR_BLUE = 34;
inline constexpr rt::Int COLOR_MAGENTA = 35;
inline constexpr rt::Int COLOR_CYAN = 36;
inline constexpr rt::Int COLOR_WHITE = 37;
inline constexpr rt::Int COLOR_HI_BLACK = 90;
inline constexpr rt::Int COLOR_HI_RED = 91;
inline constexpr rt::Int COLOR_HI_GREEN = 92;
inline constexpr rt::Int COLOR_HI_YELLOW = 93;
inline constexpr rt::Int COLOR_HI_BLUE = 94;
inline constexpr rt::Int COLOR_HI_MAGENTA = 95;
inline constexpr rt::Int COLOR_HI_CYAN = 96;
inline constexpr rt::Int COLOR_HI_WHITE = 97;

// Whether colour is shown at all (see above).
bool Enabled();

// Appends text wrapped in the sequences that set the colour number and
// reset it, or text alone when colour is off.
void AppendPainted(std::string& out, rt::Int number, std::string_view text);
std::string Paint(rt::Int number, std::string_view text);

// Writes text to standard output in full; the error names the failure.
rt::error Print(std::string_view text);

}  // namespace color
