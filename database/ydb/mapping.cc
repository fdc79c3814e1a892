#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "database/ydb/db.h"
#include "internal/utils/text.h"

namespace ydb {
namespace {

// A name compared the way `utils::EqualFoldWithoutChars` compares: without
// symbols and ignoring case. Plain ASCII names, the usual kind, are told
// apart by their length and bytes alone; others go through Unicode folding.
struct LooseName {
  explicit LooseName(std::string_view name) : bare(utils::RemoveSymbols(name)) {
    ascii = std::all_of(bare.begin(), bare.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  }
  bool Matches(const LooseName& other) const {
    if (!ascii || !other.ascii) return utils::EqualFold(bare, other.bare);
    return bare.size() == other.bare.size() &&
           std::equal(bare.begin(), bare.end(), other.bare.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
  }
  std::string bare;
  bool ascii = true;
};

}  // namespace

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
  // Each column's loose name, made once: a loose key is compared with every
  // column, in column order, as `utils::MapPossibleItemByKey` compares them.
  std::vector<std::pair<std::string_view, LooseName>> bare;
  bare.reserve(ordered.size());
  for (const TableField* field : ordered) {
    columns.Set(field->Name, rt::Any());
    bare.emplace_back(field->Name, LooseName(field->Name));
  }

  std::vector<std::string> loose;
  for (const auto& [key, value] : data) {
    if (!columns.Contains(key)) loose.push_back(key);
  }
  for (const std::string& key : loose) {
    const LooseName loose_key(key);
    const auto found = std::find_if(bare.begin(), bare.end(),
                                    [&](const auto& column) { return column.second.Matches(loose_key); });
    if (found == bare.end()) continue;
    const std::string column(found->first);
    if (!data.Contains(column)) data.Set(column, data.Get(key));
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
