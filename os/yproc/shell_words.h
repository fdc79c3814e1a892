// Splitting a command text into words the way cmd.exe is handed them.
#pragma once

#include <string_view>

#include "internal/rt/slice.h"

namespace yproc {

// The words of command, cut at blanks: a word that starts with a double
// or a single quote opens a run of words that ends with the word ending in
// that quote (not after a backslash), and the run without its two quotes is
// one word; a run still open at the end is dropped. Quotes inside a word
// stay, and the word that opens a run never closes it.
rt::Strings ParseCommand(std::string_view command);

}  // namespace yproc
