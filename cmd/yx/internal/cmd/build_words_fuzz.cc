// The words of arbitrary option text (extra, build, args): no crash, no
// word empty or holding white space, and together the words are the text
// without its white space, in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cmd/yx/internal/cmd/build_exec.h"

namespace {

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string joined, bare;
  for (const std::string& word : cmd::SplitWords(text)) {
    if (word.empty()) std::abort();
    for (char c : word) {
      if (IsWhiteSpace(c)) std::abort();
    }
    joined += word;
  }
  for (char c : text) {
    if (!IsWhiteSpace(c)) bare += c;
  }
  if (joined != bare) std::abort();
  return 0;
}
