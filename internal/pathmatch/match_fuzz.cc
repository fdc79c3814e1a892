// Any pattern, matched against any name (the input is split at its first
// NUL byte): a malformed pattern is malformed whatever the name, and a
// pattern that escapes every character of the name matches exactly it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "internal/pathmatch/pathmatch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find('\0');
  const std::string_view pattern = input.substr(0, cut);
  const std::string_view name = cut == std::string_view::npos ? "" : input.substr(cut + 1);

  const auto [matched, err] = pathmatch::Match(pattern, name);
  const auto [matched_empty, err_empty] = pathmatch::Match(pattern, "");
  if ((err == nullptr) != (err_empty == nullptr)) __builtin_trap();
  if (err && (matched || matched_empty)) __builtin_trap();

  std::string escaped;
  for (char c : name) (escaped += '\\') += c;
  const auto [self, self_err] = pathmatch::Match(escaped, name);
  if (!self || self_err) __builtin_trap();
  return 0;
}
