#include <algorithm>
#include <vector>

#include "database/ydb/db.h"
#include "internal/utils/text.h"

namespace ydb {

rt::Result<rt::AnyMap> Core::mappingAndFilterData(const rt::Context& ctx, std::string_view schema,
                                                  std::string_view table, rt::AnyMap data, bool filter) {
  auto [fields, err] = db_->TableFields(ctx, guessPrimaryTableName(table), schema);
  if (err) return {{}, err};
  // The column names in column order, so the first loose match is the first column.
  std::vector<const TableField*> ordered;
  ordered.reserve(fields.Len());
  for (const auto& [name, field] : fields) ordered.push_back(&field);
  std::sort(ordered.begin(), ordered.end(), [](const TableField* a, const TableField* b) { return a->Index < b->Index; });
  rt::AnyMap columns = rt::AnyMap::Make(ordered.size());
  for (const TableField* field : ordered) columns.Set(field->Name, rt::Any());

  std::vector<std::string> loose;
  for (const auto& [key, value] : data) {
    if (!columns.Contains(key)) loose.push_back(key);
  }
  for (const std::string& key : loose) {
    const std::string found = utils::MapPossibleItemByKey(columns, key).first;
    if (found.empty()) continue;
    if (!data.Contains(found)) data.Set(found, data.Get(key));
    data.Delete(key);
  }
  if (filter) {
    for (const std::string& key : loose) {
      if (!columns.Contains(key)) data.Delete(key);
    }
  }
  return {std::move(data), nullptr};
}

}  // namespace ydb
