// The insert statements of the core.
#include <algorithm>
#include <string>

#include "container/ymap/list_map.h"
#include "database/ydb/insert_internal.h"
#include "database/ydb/quote.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"

namespace ydb {

// InsertOptionSave has no word of its own: it falls through to "INSERT", and what sets it apart is
// the clause DoInsert puts after the values.
std::string_view InsertOptionWord(InsertOption option) {
  if (option == InsertOptionReplace) return "REPLACE";
  if (option == InsertOptionIgnore) return "INSERT IGNORE";
  return "INSERT";
}

namespace detail {
namespace {

// The table's column names in their order.
rt::Result<rt::Strings> OrderedColumns(Core& core, const rt::Context& ctx, std::string_view table) {
  auto [fields, err] = core.db()->TableFields(ctx, table);
  if (err) return {{}, err};
  rt::Strings ordered = rt::Strings::Make(static_cast<std::size_t>(fields.Len()));
  for (const auto& [name, field] : fields) {
    const std::int64_t i = field.Index.v;
    // A field whose index falls outside the list is skipped, and the slot nobody fills stays an
    // empty string. Three fields with the indexes 0, 1 and 3 give {first, second, ""}. PresentKey
    // steps over such a gap, while fieldsToSequence turns it into an error.
    if (i >= 0 && i < static_cast<std::int64_t>(ordered.Len())) ordered[static_cast<std::size_t>(i)] = name;
  }
  return {ordered, nullptr};
}

// The positions of the columns the row has, two bytes each: a group key
// that is cheap to make for every row.
std::string PresentKey(const rt::Strings& ordered, const rt::AnyMap& row) {
  std::string key;
  for (std::size_t i = 0; i < ordered.Len(); ++i) {
    if (ordered[i].empty() || !row.Contains(ordered[i])) continue;
    // High byte first, so position 300 is written as 0x01 0x2C. Since the positions are walked in
    // ascending order, two rows with the same columns get the same key whatever the order of their
    // own keys. Two bytes hold positions up to 65535.
    key += static_cast<char>(i >> 8);
    key += static_cast<char>(i & 0xFF);
  }
  return key;
}

// The inverse of PresentKey. The key must have been made from the same ordered list, as the
// positions are used as indexes without a range check.
rt::Strings ColumnsOfKey(const rt::Strings& ordered, std::string_view key) {
  rt::Strings out = rt::Strings::Make(0, key.size() / 2);
  for (std::size_t k = 0; k + 1 < key.size(); k += 2) {
    // The casts keep a byte of 0x80 or more from being sign-extended where char is signed; 0x01
    // 0x2C comes back as 256 + 44 = 300.
    const std::size_t i = (static_cast<unsigned char>(key[k]) << 8) | static_cast<unsigned char>(key[k + 1]);
    out.Append(ordered[i]);
  }
  return out;
}

rt::Strings Present(const rt::Strings& ordered, const rt::AnyMap& row) {
  return ColumnsOfKey(ordered, PresentKey(ordered, row));
}

// An empty argument list with room for the next statement's arguments.
rt::AnyList ArgsFor(std::size_t rows_left, rt::Int batchCount, std::size_t columns) {
  // A batchCount of 0 or less means one statement for all that is left. With 5 rows of 2 columns
  // and a batchCount of 2 the lists get room for 4, 4 and 2 arguments.
  const std::size_t rows = batchCount.v > 0 ? std::min(rows_left, static_cast<std::size_t>(batchCount.v)) : rows_left;
  return rt::AnyList::Make(0, rows * columns);
}

}  // namespace

rt::Result<std::vector<InsertGroup>> GroupRowsByColumns(Core& core, const rt::Context& ctx, std::string_view table,
                                                        const rt::Slice<rt::AnyMap>& list) {
  std::vector<InsertGroup> groups;
  // An empty list returns before the table's fields are asked for, so it succeeds even for a table
  // that cannot be read.
  if (list.Len() == 0) return {groups, nullptr};
  auto [ordered, err] = OrderedColumns(core, ctx, table);
  if (err) return {groups, err};
  // Maps a present key to the position of its group in groups. A position stays valid when
  // push_back moves the vector's elements, which a pointer to a group would not.
  ymap::ListMap index(false);
  for (const rt::AnyMap& row : list) {
    std::string key = PresentKey(ordered, row);
    if (key.empty()) return {{}, yerror::NewCode(ycode::CodeMissingParameter, "data list cannot be empty")};
    rt::Any held(std::move(key));
    auto [found, present] = index.Search(held);
    if (!present) {
      found = rt::Any(rt::Int(static_cast<std::int64_t>(groups.size())));
      // The key now lives inside held, so it has to be read here, before held is moved into the
      // index.
      groups.push_back({ColumnsOfKey(ordered, *held.As<std::string>()), {}});
      index.Set(std::move(held), found);
    }
    groups[static_cast<std::size_t>(found.As<rt::Int>()->v)].rows.Append(row);
  }
  return {groups, nullptr};
}

rt::Result<SqlResult> InsertBatches(DB& db, const rt::Context& ctx, const LinkPtr& link, std::string_view word,
                                    std::string_view quotedTable, const InsertGroup& group, std::string_view clause,
                                    rt::Int batchCount) {
  auto [left, right] = db.GetChars();
  // The text up to VALUES is the same for each batch of the group, so it is built once and copied
  // into every statement.
  std::string head(word);
  head += " INTO ";
  head += quotedTable;
  head += '(';
  for (std::size_t i = 0; i < group.columns.Len(); ++i) {
    if (i > 0) head += ',';
    head += left;
    head += group.columns[i];
    head += right;
  }
  head += ") VALUES";

  SqlResult out;
  std::string values;
  const std::size_t rows = group.rows.Len();
  rt::AnyList args = ArgsFor(rows, batchCount, group.columns.Len());
  std::int64_t gathered = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    const rt::AnyMap& row = group.rows[r];
    if (gathered > 0) values += ',';
    values += '(';
    for (std::size_t i = 0; i < group.columns.Len(); ++i) {
      if (i > 0) values += ',';
      rt::Any value = row.Get(group.columns[i]);
      // A Raw value goes into the SQL text and adds no argument. The others add one '?' and one
      // argument together, which keeps the placeholders and args in step.
      if (const auto* raw = value.As<Raw>()) {
        values += raw->v;
      } else {
        values += '?';
        args.Append(std::move(value));
      }
    }
    values += ')';
    ++gathered;
    // A statement is sent when the batch is full or the last row is reached. Five rows with a
    // batchCount of 2 are sent at r = 1, 3 and 4. With 0 or a negative count gathered never equals
    // it, so only the last row sends.
    if (gathered != batchCount.v && r + 1 != rows) continue;
    std::string sql = head;
    sql += values;
    // The space is written even when the clause is empty, so a plain insert ends in ") ".
    sql += ' ';
    sql += clause;
    auto [result, err] = db.DoExec(ctx, link, sql, args);
    // On failure the caller gets the failing statement's own result, not the running sum, and the
    // batches before it have already been executed.
    if (err) return {result, err};
    auto [affected, aerr] = result.RowsAffected();
    if (aerr) return {result, yerror::WrapCode(ycode::CodeDbOperationError, aerr, "sql.Result.RowsAffected failed")};
    out.Result = result.Result;
    out.Affected += affected;
    values.clear();
    args = ArgsFor(rows - r - 1, batchCount, group.columns.Len());
    gathered = 0;
  }
  return {out, nullptr};
}

}  // namespace detail

rt::Result<rt::Strings> Core::fieldsToSequence(const rt::Context& ctx, std::string_view table,
                                               const rt::Strings& fields) {
  auto [ordered, err] = detail::OrderedColumns(*this, ctx, table);
  if (err) return {{}, err};
  // A position missing or given twice would drop columns without a word.
  for (const std::string& name : ordered) {
    if (name.empty()) {
      return {{}, yerror::NewCodef(ycode::CodeDbOperationError,
                                   "the columns of table %s have no dense positions from 0", std::string(table))};
    }
  }
  // Only the keys matter here, as PresentKey asks nothing but whether a name is contained. A field
  // listed twice collapses into one, and a name that is no column of the table drops out.
  rt::AnyMap wanted = rt::AnyMap::Make(fields.Len());
  for (const std::string& f : fields) wanted.Set(f, rt::Any());
  return {detail::Present(ordered, wanted), nullptr};
}

rt::Result<SqlResult> Core::DoInsert(const rt::Context& ctx, const LinkPtr& link, std::string_view table,
                                     const rt::Slice<rt::AnyMap>& list, const DoInsertOption& option) {
  auto [groups, err] = detail::GroupRowsByColumns(*this, ctx, table, list);
  if (err) return {SqlResult{}, err};
  if (groups.size() > 1) {
    SqlResult out;
    for (const detail::InsertGroup& group : groups) {
      // Each group holds one column set, so the nested call finds a single group and goes on to
      // send it. The Core:: qualifier keeps the call on this body even if a derived class
      // overrides DoInsert.
      auto [result, gerr] = Core::DoInsert(ctx, link, table, group.rows, option);
      // The groups sent before the failure stay executed, and out carries their summed count
      // without the failing group.
      if (gerr) return {out, gerr};
      out.Result = result.Result;
      out.Affected += result.Affected;
    }
    return {out, nullptr};
  }
  if (groups.empty()) return {SqlResult{}, nullptr};
  const detail::InsertGroup& group = groups.front();
  const std::string clause =
      option.InsertOption == InsertOptionSave ? formatOnDuplicate(group.columns, option) : std::string();
  return detail::InsertBatches(*db_, ctx, link, InsertOptionWord(option.InsertOption), QuotePrefixTableName(table),
                               group, clause, option.BatchCount);
}

}  // namespace ydb
