/*
 * Turns the rows of a result into other shapes: lists of maps, documents, columns, chunks, keyed
 * lookups and lists of records. The list of maps is the common step for JSON, XML and the filling
 * of records, so a change to List shows in all of them. The keyed lookups share one walk over the
 * rows and differ in how they convert the key and in what they store for a row. All of these
 * methods are const and leave the rows as they are.
 */
#include "database/ydb/result.h"

#include "encoding/yjson/yjson.h"
#include "internal/json/json.h"

namespace ydb {
namespace {

// A null reference becomes an empty Any, so the key converters can be given a null column as well.
rt::Any held(const rt::Ptr<yvar::Var>& v) { return v ? v->Val() : rt::Any(); }

// Calls f(key, row) for every row that has the column, key being the
// column's value converted by to.
template <class To, class F>
void forEachKeyed(const std::vector<Record>& rows, std::string_view column, To to, F f) {
  for (const Record& row : rows) {
    if (row.Has(column)) f(to(held(row.Get(column))), row);
  }
}

// Builds a map from the converted key to of(row). Set overwrites, which is why the last row of a
// key wins.
template <class K, class V, class To, class Of>
rt::Map<K, V> keyed(const std::vector<Record>& rows, std::string_view column, To to, Of of) {
  rt::Map<K, V> out = rt::Map<K, V>::Make();
  forEachKeyed(rows, column, to, [&](const K& key, const Record& row) { out.Set(key, of(row)); });
  return out;
}

rt::AnyMap mapOf(const Record& row) { return row.Map(); }
Record itself(const Record& row) { return row; }

}  // namespace

rt::Slice<rt::AnyMap> Result::List() const {
  rt::Slice<rt::AnyMap> out = rt::Slice<rt::AnyMap>::Make(0, rows_.size());
  for (const Record& row : rows_) out.Append(row.Map());
  return out;
}

std::string Result::Json() const {
  auto [bytes, err] = yjson::NewWithTag(rt::Any(List()), "json")->ToJson();
  return rt::ToString(bytes);
}

std::string Result::Xml(std::string_view root) const {
  auto [bytes, err] = yjson::NewWithTag(rt::Any(List()), "json")->ToXml(root);
  return rt::ToString(bytes);
}

rt::Result<rt::Bytes> Result::MarshalJSON() const { return json::Marshal(rt::Any(List())); }

rt::Any Result::Interfaces() const {
  rt::AnyList out = rt::AnyList::Make(0, rows_.size());
  // The entries are the records themselves, not the maps that List makes of them.
  for (const Record& row : rows_) out.Append(rt::Any(row));
  return rt::Any(out);
}

yvar::Vars Result::Array(std::string_view column) const {
  yvar::Vars out = yvar::Vars::Make(0, rows_.size());
  if (rows_.empty()) return out;
  std::string name(column);
  // The name is taken once, from the first row, and then used for all rows, even if another row
  // has its columns in a different order. A first row without columns has no Column(0) to ask for.
  if (name.empty() && !rows_[0].IsEmpty()) name = rows_[0].Column(0);
  for (const Record& row : rows_) out.Append(row.Get(name));
  return out;
}

std::vector<Result> Result::Chunk(rt::Int size) const {
  std::vector<Result> out;
  // A size of 0 would keep the loop below from advancing, and a negative one would turn into a
  // huge unsigned step.
  if (size < 1) return out;
  const auto n = static_cast<std::size_t>(size.v);
  for (std::size_t i = 0; i < rows_.size(); i += n) {
    // The end is capped at the number of rows. With 5 rows and size 2 the groups start at 0, 2 and
    // 4, and the last ends at min(6, 5) = 5.
    const auto end = rows_.begin() + static_cast<std::ptrdiff_t>(std::min(i + n, rows_.size()));
    out.emplace_back(std::vector<Record>(rows_.begin() + static_cast<std::ptrdiff_t>(i), end));
  }
  return out;
}

rt::Map<std::string, rt::Ptr<yvar::Var>> Result::MapKeyValue(std::string_view column) const {
  // The rows are grouped first, because whether any key repeats is known only after the last row.
  rt::Map<std::string, rt::AnyList> groups = rt::Map<std::string, rt::AnyList>::Make();
  bool several = false;
  forEachKeyed(rows_, column, yconv::String, [&](const std::string& key, const Record& row) {
    rt::AnyList& group = groups.Ref(key);
    group.Append(rt::Any(row));
    several = several || group.Len() > 1;
  });
  auto out = rt::Map<std::string, rt::Ptr<yvar::Var>>::Make(groups.Len());
  // The choice holds for the whole map: for the ids 1, 1, 2 the key "2" also maps to a list, with
  // one row in it. Without a repeat, group[0] is the row itself.
  for (const auto& [key, group] : groups) out.Set(key, yvar::New(several ? rt::Any(group) : group[0]));
  return out;
}

rt::Map<std::string, rt::AnyMap> Result::MapKeyStr(std::string_view column) const {
  return keyed<std::string, rt::AnyMap>(rows_, column, yconv::String, mapOf);
}
rt::Map<rt::Int, rt::AnyMap> Result::MapKeyInt(std::string_view column) const {
  return keyed<rt::Int, rt::AnyMap>(rows_, column, yconv::Int, mapOf);
}
rt::Map<rt::Uint, rt::AnyMap> Result::MapKeyUint(std::string_view column) const {
  return keyed<rt::Uint, rt::AnyMap>(rows_, column, yconv::Uint, mapOf);
}
rt::Map<std::string, Record> Result::RecordKeyStr(std::string_view column) const {
  return keyed<std::string, Record>(rows_, column, yconv::String, itself);
}
rt::Map<rt::Int, Record> Result::RecordKeyInt(std::string_view column) const {
  return keyed<rt::Int, Record>(rows_, column, yconv::Int, itself);
}
rt::Map<rt::Uint, Record> Result::RecordKeyUint(std::string_view column) const {
  return keyed<rt::Uint, Record>(rows_, column, yconv::Uint, itself);
}

rt::error Result::Structs(const yconv::Pointer& target) const {
  return yconv::StructsTag(rt::Any(List()), target, "orm");
}

}  // namespace ydb
