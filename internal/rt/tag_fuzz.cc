// Reading any input as a field tag must not crash and must move forward;
// every text survives quoting and unquoting.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "internal/rt/format.h"
#include "internal/rt/tag.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::set<std::string_view> keys;
  rt::TagPair pair;
  for (std::string_view rest = input; rt::NextTagPair(rest, pair);) {
    if (pair.key.empty() || pair.quoted.size() < 2 || pair.quoted.data() + pair.quoted.size() > rest.data()) {
      __builtin_trap();
    }
    const std::optional<std::string> value = rt::Unquote(pair.quoted);
    // Looking a key up finds its first pair.
    if (keys.insert(pair.key).second && rt::LookupTag(input, pair.key) != value) __builtin_trap();
  }
  (void)rt::LookupTag(input, "json");
  (void)rt::Unquote(input);
  if (rt::Unquote(rt::Quote(input)) != input) __builtin_trap();
  return 0;
}
