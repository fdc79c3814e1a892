// The relation keys of an attribute's "orm" tag and the names of its With.
#include <string>
#include <string_view>
#include <vector>

#include "database/ydb/relation.h"
#include "internal/rt/map.h"
#include "internal/utils/text.h"

namespace ydb {

// The text "with:uid=id, order:id desc" splits into "with:uid=id,", "order:id" and "desc"; the
// last has no colon and extends order to "id desc".
parseWithTagInFieldStructOutput parseWithTagInFieldStruct(std::string_view ormTag) {
  rt::Map<std::string, std::string> values = rt::Map<std::string, std::string>::Make();
  std::string key;
  for (const std::string& part : utils::SplitAndTrim(ormTag, " ")) {
    const std::size_t colon = part.find(':');
    if (colon != std::string::npos && part.find(':', colon + 1) == std::string::npos) {
      key = part.substr(0, colon);
      values.Set(key, utils::Trim(std::string_view(part).substr(colon + 1)));
      continue;
    }
    // Words before the first key gather under the empty key, which is not read below.
    std::string& value = values.Ref(key);
    value += ' ';
    value += part;
  }
  auto value = [&](std::string_view name) {
    const std::string* v = values.Find(name);
    // The comma between two keys is still on the value here: "uid=id," becomes "uid=id".
    return v ? utils::TrimRight(*v, ",") : std::string();
  };
  return {value("with"), value("where"), value("order")};
}

std::pair<std::string, std::string> withRelationPair(std::string_view with) {
  const std::vector<std::string> parts = utils::SplitAndTrim(with, "=");
  // Blank pieces are dropped by the split, so a text of only "=" ends here.
  if (parts.empty()) return {};
  if (parts.size() == 1) return {parts[0], std::string(with)};
  return {parts[0], parts[1]};
}

}  // namespace ydb
