/*
 * Writes one executed statement to the core's logger as a single entry, at error level with the
 * error's text when it failed and at debug level otherwise.
 */
#include <cstdint>

#include "database/ydb/commit_internal.h"
#include "database/ydb/db.h"
#include "internal/rt/format.h"
#include "os/ylog/ylog.h"

namespace ydb::detail {

void WriteSqlLog(const rt::Context& ctx, Core& core, const Sql& sql, FormattedSql& format) {
  rt::Ptr<ylog::ILogger> logger = core.GetLogger();
  if (!logger) return;
  std::string prefix;
  // The prefix stays empty unless TransactionIdOf reports an id.
  if (std::uint64_t id = 0; TransactionIdOf(ctx, sql, &id)) prefix = rt::Sprintf("[txid:%d] ", id);
  // The padding lines entries up: 5 ms and 2 rows print as "[  5 ms]" and "[rows:2  ]".
  std::string line = rt::Sprintf("[%3d ms] [%s] [%s] [rows:%-3d] %s%s", sql.End - sql.Start, sql.Group, sql.Schema,
                                 sql.RowsAffected, prefix, format.Text());
  if (sql.Error) {
    line += "\nError: ";
    line += sql.Error->Error();
    logger->Error(ylog::Call(ctx), {line});
  } else {
    logger->Debug(ylog::Call(ctx), {line});
  }
}

}  // namespace ydb::detail
