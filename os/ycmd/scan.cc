#include <cstdio>
#include <string>

#include "internal/utils/text.h"
#include "os/ycmd/parser.h"

namespace ycmd::detail {

std::string Prompt(std::string_view prompt) {
  std::fwrite(prompt.data(), 1, prompt.size(), stdout);
  std::fflush(stdout);
  std::string line;
  for (int c; (c = std::getchar()) != EOF;) {
    line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return utils::Trim(line);
}

}  // namespace ycmd::detail
