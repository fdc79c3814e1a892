// Lexes and parses arbitrary text: errors are fine, crashes are not. Each
// tree that parses is copied and written back out as text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "internal/tmpl/parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  tmpl::detail::ParseRequest request;
  request.name = "fuzz";
  request.text = text;
  request.keep_comments = size % 2 == 0;
  auto [trees, err] = tmpl::detail::Parse(request);
  for (const auto& [name, tree] : trees) (void)tmpl::NodeString(*tree->Copy()->root);
  return 0;
}
