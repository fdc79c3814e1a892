/*
 * Records a finished statement on its trace span. Attributes describe the node and the statement,
 * and a "db.execution" event carries the text, cost, rows and type. For a statement inside a
 * transaction, the event also gets the transaction number found in the context.
 */
#include <cstdint>

#include "database/ydb/commit_internal.h"
#include "database/ydb/db.h"
#include "database/ydb/tx.h"
#include "internal/rt/format.h"
#include "net/ytrace/ytrace.h"

namespace ydb::detail {

// Writes id only when it returns true, so a caller's start value survives a miss.
bool TransactionIdOf(const rt::Context& ctx, const Sql& sql, std::uint64_t* id) {
  if (!sql.IsTransaction) return false;
  const rt::Any held = ctx.Value(transactionIdKeyForContext());
  const auto* n = held.As<std::uint64_t>();
  if (!n) return false;
  *id = *n;
  return true;
}

void FinishSpan(const rt::Context& ctx, const ytrace::Span& span, Core& core, const Sql& sql,
                FormattedSql& format) {
  // Returning first spares the formatting and the label building when the span would not be used.
  if (ytrace::IsUsingDefaultProvider() || !ytrace::IsTracingInternal()) return;
  if (sql.Error) span.SetStatus(ytrace::StatusCode::Error, rt::Sprintf("%+v", sql.Error));
  const ConfigNode node = core.db()->GetConfig();
  std::vector<ytrace::Attribute> labels = ytrace::CommonLabels();
  labels.push_back({"db.type", node.Type});
  labels.push_back({"db.statement", format.Text()});
  // Drops labels with an empty value; type, statement and link bypass it and are written even when
  // empty.
  const auto add_set = [&](const char* key, const std::string& value) {
    if (!value.empty()) labels.push_back({key, value});
  };
  add_set("db.host", node.Host);
  add_set("db.port", node.Port);
  add_set("db.name", node.Name);
  add_set("db.user", node.User);
  labels.push_back({"db.link", core.FilteredLink()});
  add_set("db.group", core.GetGroup());
  span.SetAttributes(labels);

  // The cost is End minus Start: 1000 and 1012 give "12 ms".
  std::vector<ytrace::Attribute> event = {
      {"db.execution.sql", format.Text()},
      {"db.execution.cost", rt::Sprintf("%d ms", sql.End - sql.Start)},
      {"db.execution.rows", rt::Sprintf("%d", sql.RowsAffected)},
  };
  if (std::uint64_t id = 0; TransactionIdOf(ctx, sql, &id)) {
    event.push_back({"db.execution.txid", rt::Sprintf("%d", id)});
  }
  event.push_back({"db.execution.type", sql.Type});
  span.AddEvent("db.execution", std::move(event));
}

}  // namespace ydb::detail
