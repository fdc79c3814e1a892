/*
 * Parses INI text into a map from section name to that section's keys, and can pass the map on as
 * JSON. Decode goes line by line, carrying the current section along; blank lines, comments and
 * anything before the first section add nothing. Values are kept as strings.
 */
#include <string>
#include <string_view>

#include "encoding/yini/yini.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/json/json.h"
#include "internal/utils/text.h"

namespace yini {
namespace {

// The name between the line's first "[" and its first "]", when the line
// opens a section.
bool SectionName(std::string_view line, std::string_view* name) {
  const std::size_t open = line.find('[');
  const std::size_t close = line.find(']');
  // For "[db]" open is 0 and close is 3, giving "db"; close < 2 refuses "[]".
  if (open == std::string_view::npos || close == std::string_view::npos || open >= close || close < 2) {
    return false;
  }
  *name = line.substr(open + 1, close - open - 1);
  return true;
}

}  // namespace

rt::Result<rt::AnyMap> Decode(const rt::Bytes& data) {
  const std::string_view text = rt::View(data);
  rt::AnyMap result = rt::AnyMap::Make();
  rt::AnyMap keys;
  std::string section;
  bool in_section = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = utils::TrimSpace(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;

    std::string_view name;
    if (SectionName(line, &name)) {
      // Repeating the current section's header keeps the keys read so far; another name starts a
      // new map.
      if (!in_section || name != section) {
        section = std::string(name);
        keys = rt::AnyMap::Make();
      }
      in_section = true;
    }
    if (!in_section) continue;

    // The first "=" divides the line: a=b=c gives key a and value b=c.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    keys.Set(std::string(utils::TrimSpace(line.substr(0, eq))), std::string(utils::TrimSpace(line.substr(eq + 1))));
    // Reached only when a key is read, so a section without keys gets no entry.
    result.Set(section, keys);
  }
  // Empty text ends here too, whereas a section without keys is no error.
  if (!in_section) {
    return {rt::AnyMap(), yerror::NewCode(ycode::CodeInvalidParameter, "failed to parse INI file, section not found")};
  }
  return {result, nullptr};
}

rt::Result<rt::Bytes> ToJson(const rt::Bytes& data) {
  auto [m, err] = Decode(data);
  if (err) return {rt::Bytes(), err};
  return json::Marshal(m);
}

}  // namespace yini
