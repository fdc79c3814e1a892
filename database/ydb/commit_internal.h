// The pieces of the commit step shared by its files.
#pragma once

#include <string>
#include <utility>

#include "database/ydb/commit.h"
#include "internal/rt/context.h"
#include "os/ytime/std_time.h"

namespace ytrace {
class Span;
}

namespace ydb {
class Core;
}

namespace ydb::detail {

// ctx with a deadline timeout from now when timeout is above 0, and what
// releases it (empty without one).
std::pair<rt::Context, rt::CancelFunc> WithTimeoutOf(const rt::Context& ctx, ytime::Duration timeout);

// Format of the record, filled in from its text and arguments when first
// asked for: only the log line, a recorded span and an error need it.
class FormattedSql {
 public:
  explicit FormattedSql(Sql& sql) : sql_(sql) {}
  const std::string& Text();

 private:
  Sql& sql_;
  bool made_ = false;
};

// The transaction number ctx holds, when the statement runs in a transaction.
bool TransactionIdOf(const rt::Context& ctx, const Sql& sql, std::uint64_t* id);

// Records the statement on the span when tracing is configured for it.
void FinishSpan(const rt::Context& ctx, const ytrace::Span& span, Core& core, const Sql& sql,
                FormattedSql& format);
// Writes the SQL log line of the statement to the object's logger.
void WriteSqlLog(const rt::Context& ctx, Core& core, const Sql& sql, FormattedSql& format);

}  // namespace ydb::detail
