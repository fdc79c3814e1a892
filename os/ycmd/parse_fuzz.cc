// Any declarations and argument list must parse without a crash. The input
// is split at zero bytes: the first piece declares the options (keys
// separated by ";", a key ending in "=" takes a value), the rest are the
// arguments. What a parse records holds up: positional arguments come from
// the list in order, every option is stored under declared names only and
// under all names of its key at once, and a strict parse either fails or
// agrees with the lenient one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/command/command.h"
#include "internal/utils/text.h"
#include "os/ycmd/parser.h"

namespace {

std::vector<std::string> SplitAt(std::string_view input, char sep) {
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = input.find(sep, start);
    parts.emplace_back(input.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// Whether the texts of part occur in whole in the same order.
bool InOrderWithin(const rt::Strings& part, const std::vector<std::string>& whole) {
  auto at = whole.begin();
  return std::all_of(part.begin(), part.end(), [&](const std::string& p) {
    at = std::find(at, whole.end(), p);
    return at != whole.end() && (++at, true);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> pieces = SplitAt(std::string_view(reinterpret_cast<const char*>(data), size), '\0');
  auto declarations = ycmd::Declarations::Make();
  for (std::string key : SplitAt(pieces[0], ';')) {
    const bool takes_value = !key.empty() && key.back() == '=';
    if (takes_value) key.pop_back();
    declarations.Set(key, takes_value);
  }
  const std::vector<std::string> args(pieces.begin() + 1, pieces.end());
  const rt::Strings list(args);

  auto [lenient, err] = ycmd::ParseArgs(list, declarations);
  if (err || !InOrderWithin(lenient->GetArgAll(), args)) __builtin_trap();
  const rt::Map<std::string, std::string> options = lenient->GetOptAll();
  std::vector<std::vector<std::string>> keys;
  for (const auto& [key, takes_value] : declarations) keys.push_back(utils::SplitAndTrim(key, ","));
  for (const auto& entry : options) {
    const std::string& name = entry.first;  // a lambda cannot capture a structured binding in clang 14
    const bool declared = std::any_of(keys.begin(), keys.end(), [&](const std::vector<std::string>& names) {
      return std::find(names.begin(), names.end(), name) != names.end();
    });
    if (!declared) __builtin_trap();
  }
  // A key none of whose names another key shares has all its names set
  // to one value, or none.
  for (const std::vector<std::string>& names : keys) {
    const bool shared = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
      std::size_t holders = 0;
      for (const std::vector<std::string>& other : keys) {
        holders += std::any_of(other.begin(), other.end(), [&](const std::string& o) { return utils::EqualFold(n, o); });
      }
      return holders > 1;
    });
    if (shared || names.empty()) continue;
    const std::string* first = options.Find(std::string_view(names[0]));
    for (const std::string& n : names) {
      const std::string* value = options.Find(std::string_view(n));
      if ((value == nullptr) != (first == nullptr) || (value && *value != *first)) __builtin_trap();
    }
  }
  auto [strict, strict_err] = ycmd::ParseArgs(list, declarations, {false, true});
  if (static_cast<bool>(strict_err) != strict.IsNil()) __builtin_trap();
  if (!strict_err && (strict->GetArgAll() != lenient->GetArgAll() || strict->GetOptAll() != options)) __builtin_trap();

  // Without declarations the process-wide reader parses the same list (an
  // empty one has it read the process's own command line).
  if (args.empty()) return 0;
  auto [raw, raw_err] = ycmd::ParseArgs(list, nullptr);
  const command::Parsed parsed = command::ParseUsingDefaultAlgorithm(args);
  if (raw_err || raw->GetArgAll().ToVector() != parsed.args || raw->GetOptAll().Len() != parsed.options.size()) {
    __builtin_trap();
  }
  (void)raw->MarshalJSON();
  return 0;
}
