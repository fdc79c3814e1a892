// Stopping a running PostgreSQL statement from another thread: libpq's
// cancel request, sent on a connection of its own, and only while an
// operation of the connection is running.
//
//   ysql::PgCanceller canceller(conn);
//   { ysql::PgCanceller::Running run(canceller); PQexec(conn, "SELECT pg_sleep(10)"); }
//   // from another thread meanwhile: canceller.Cancel();
#pragma once

#include <mutex>

typedef struct pg_conn PGconn;
typedef struct pg_cancel PGcancel;

namespace ysql {

class PgCanceller {
 public:
  explicit PgCanceller(PGconn* conn);
  ~PgCanceller();
  PgCanceller(const PgCanceller&) = delete;
  PgCanceller& operator=(const PgCanceller&) = delete;

  // Marks an operation as running for its lifetime.
  class Running {
   public:
    explicit Running(PgCanceller& c) : c_(c) { c_.Set(true); }
    ~Running() { c_.Set(false); }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

   private:
    PgCanceller& c_;
  };

  // Asks the server to stop the running statement; nothing when none runs.
  void Cancel();

 private:
  void Set(bool running);

  std::mutex mu_;
  PGcancel* cancel_;
  bool running_ = false;
};

}  // namespace ysql
