#include "database/ysql/pg_cancel.h"

#include <libpq-fe.h>

namespace ysql {

PgCanceller::PgCanceller(PGconn* conn) : cancel_(PQgetCancel(conn)) {}

PgCanceller::~PgCanceller() {
  if (cancel_ != nullptr) PQfreeCancel(cancel_);
}

void PgCanceller::Set(bool running) {
  std::lock_guard lock(mu_);
  running_ = running;
}

void PgCanceller::Cancel() {
  std::lock_guard lock(mu_);
  if (!running_ || cancel_ == nullptr) return;
  char message[256];
  // A failed request leaves the statement to run to its end; the caller
  // learns of it from the statement's outcome.
  (void)PQcancel(cancel_, message, sizeof message);
}

}  // namespace ysql
