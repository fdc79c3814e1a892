/*
 * Wraps text in escape sequences when standard output takes colour, and writes text straight to
 * the descriptor, past the stdio buffers.
 */
#include "internal/color/color.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "internal/rt/env.h"

namespace color {

bool Enabled() {
  static const bool enabled = !rt::LookupEnv("NO_COLOR").has_value() &&
                              rt::LookupEnv("TERM").value_or("") != "dumb" && ::isatty(STDOUT_FILENO) == 1;
  return enabled;
}

void AppendPainted(std::string& out, rt::Int number, std::string_view text) {
  if (!Enabled()) {
    out += text;
    return;
  }
  out += "\x1b[";
  out += std::to_string(static_cast<long long>(number));
  out += 'm';
  out += text;
  out += "\x1b[0m";
}

std::string Paint(rt::Int number, std::string_view text) {
  std::string out;
  AppendPainted(out, number, text);
  return out;
}

rt::error Print(std::string_view text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, p, left);
    // Interrupted before any byte was written: p and left are unchanged, so the same write is
    // repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return rt::NewError(std::string("write to standard output: ") + std::strerror(errno));
    // write may take fewer bytes than asked: 4 of 10 leaves 6 for the next round.
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return nullptr;
}

}  // namespace color
