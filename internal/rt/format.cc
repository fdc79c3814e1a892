#include "internal/rt/format.h"

namespace rt {
// Placeholder until the formatter lands.
std::string SprintfList(std::string_view format, std::span<const Any> args) { return std::string(format); }
std::string SprintList(std::span<const Any> args) { return ""; }
std::string SprintlnList(std::span<const Any> args) { return "\n"; }
std::string FormatFloat(double f, char fmt, int prec, int bit_size) { return ""; }
}  // namespace rt
