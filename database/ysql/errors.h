// The errors of the connection layer that callers compare with, and the
// error kind that carries a database server's own code.
//
//   if (err == ysql::ErrNoRows()) { ... }
//   if (auto* s = err.As<ysql::ServerError>()) rt::Sprintf("[%d]%s", s->Code(), s->Message());
#pragma once

#include <cstdint>
#include <string>

#include "internal/rt/error.h"

namespace ysql {

// "sql: no rows in result set": a single-row read found no row.
const rt::error& ErrNoRows();
// "sql: transaction has already been committed or rolled back".
const rt::error& ErrTxDone();
// "sql: database is closed": the pool was closed.
const rt::error& ErrPoolClosed();
// "sql: Rows are closed" and "sql: statement is closed": a call on rows or
// a statement after Close.
const rt::error& ErrRowsClosed();
const rt::error& ErrStmtClosed();
// "driver: bad connection": what an adapter reports when its connection
// broke before the statement was sent; the layer then tries once more on
// a fresh connection.
const rt::error& ErrBadConn();

// An error that a database reported with its numeric code. Error() is the
// adapter's text around the database's message.
class ServerError : public rt::ErrorBase {
 public:
  ServerError(std::int64_t code, std::string message, std::string text)
      : code_(code), message_(std::move(message)), text_(std::move(text)) {}
  std::string Error() const override { return text_; }
  const rt::Type* GoType() const override;
  std::int64_t Code() const { return code_; }
  const std::string& Message() const { return message_; }

 private:
  std::int64_t code_;
  std::string message_;
  std::string text_;
};

}  // namespace ysql
