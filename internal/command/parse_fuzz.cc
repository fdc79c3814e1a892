// Any argument list (the input split at zero bytes) must parse without a
// crash into positional arguments taken in order from the list and options
// that the shared state then gives back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/command/command.h"

namespace {

std::vector<std::string> SplitAtZeroBytes(std::string_view input) {
  std::vector<std::string> args;
  for (std::size_t start = 0;;) {
    const std::size_t end = input.find('\0', start);
    args.emplace_back(input.substr(start, end - start));
    if (end == std::string_view::npos) return args;
    start = end + 1;
  }
}

// Whether every element of part occurs in whole, in the same order.
bool InOrderWithin(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  auto at = whole.begin();
  for (const std::string& p : part) {
    at = std::find(at, whole.end(), p);
    if (at == whole.end()) return false;
    ++at;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> args = SplitAtZeroBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  const command::Parsed parsed = command::ParseUsingDefaultAlgorithm(args);
  if (parsed.args.size() + parsed.options.size() > args.size() || !InOrderWithin(parsed.args, args)) {
    __builtin_trap();
  }
  command::Init(args);
  if (command::GetArgAll() != parsed.args || command::GetOptAll() != parsed.options) __builtin_trap();
  for (const auto& [name, value] : parsed.options) {
    if (!command::ContainsOpt(name) || command::GetOpt(name, "-") != value) __builtin_trap();
    (void)command::GetOptWithEnv(name);
  }
  return 0;
}
