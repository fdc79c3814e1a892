/*
 * Builds the argument list that runs a command text through the host's shell, and quotes one
 * argument for use inside such a text. The Windows half quotes in two layers, first for the
 * started program's own argument parsing and then for cmd.exe. The POSIX half needs one layer, for
 * /bin/sh.
 */
#include <algorithm>

#include "internal/platform/platform.h"

namespace platform {

#ifdef _WIN32

rt::Strings ShellCommand(std::string_view text) { return {"cmd.exe", "/c", std::string(text)}; }

namespace {

// One argument as CommandLineToArgvW reads it back: in double quotes when
// needed, backslashes doubled where they precede a quote.
std::string QuoteForArgv(std::string_view text) {
  if (!text.empty() && text.find_first_of(" \t\n\v\"") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : text) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // One backslash before a quote becomes 1 * 2 + 1 = 3; before another character the run stays
    // as it was.
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  // A trailing run is doubled, or it would escape the closing quote.
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

}  // namespace

std::string QuoteShellArg(std::string_view text) {
  std::string out;
  for (char c : QuoteForArgv(text)) {
    if (std::string_view("()%!^\"<>&|").find(c) != std::string_view::npos) out += '^';
    out += c;
  }
  return out;
}

#else

rt::Strings ShellCommand(std::string_view text) { return {"/bin/sh", "-c", std::string(text)}; }

namespace {

bool ShellSafe(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("@%_+=:,./-").find(c) != std::string_view::npos;
}

}  // namespace

std::string QuoteShellArg(std::string_view text) {
  if (!text.empty() && std::all_of(text.begin(), text.end(), ShellSafe)) return std::string(text);
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  out += '\'';
  return out;
}

#endif

}  // namespace platform
