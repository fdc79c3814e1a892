/*
 * Builds each shared error on the first call of its function and returns a reference to that same
 * object from then on, so callers can compare with it at any time, even before main starts.
 */
#include "database/ysql/errors.h"

#include <memory>

#include "internal/rt/typeof.h"

namespace ysql {

namespace {
// Makes a new error on each call; that there is only one of each kind comes from the
// function-local static in the callers, which the language initializes once even when threads
// race.
const rt::error& Once(const char* text) {
  // Never destroyed: tasks still running at exit may compare with them.
  return *new rt::error(rt::NewError(text));
}
}  // namespace

const rt::error& ErrNoRows() {
  static const rt::error& err = Once("sql: no rows in result set");
  return err;
}

const rt::error& ErrTxDone() {
  static const rt::error& err = Once("sql: transaction has already been committed or rolled back");
  return err;
}

const rt::error& ErrPoolClosed() {
  static const rt::error& err = Once("sql: database is closed");
  return err;
}

const rt::error& ErrRowsClosed() {
  static const rt::error& err = Once("sql: Rows are closed");
  return err;
}

const rt::error& ErrStmtClosed() {
  static const rt::error& err = Once("sql: statement is closed");
  return err;
}

const rt::error& ErrBadConn() {
  static const rt::error& err = Once("driver: bad connection");
  return err;
}

const rt::Type* ServerError::GoType() const { return rt::ErrorTypeOf<ServerError>("*ysql.ServerError"); }

}  // namespace ysql
