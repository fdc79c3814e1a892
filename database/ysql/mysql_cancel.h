// The stop of a running MySQL statement: "KILL QUERY" for the connection's
// thread, sent on a side connection by a helper thread (Cancel must be
// quick), and when the side connection cannot be had the statement's own
// socket is shut down, so the call returns in either case.
//
//   MysqlCancel cancel(source);
//   { MysqlCancel::Running run(cancel, mysql); mysql_real_query(...); }  // cancel.Fire() from any thread
//   cancel.Fired();  // the connection is then given up
#pragma once

#include <mysql.h>

#include <mutex>
#include <thread>

#include "database/ysql/mysql_source.h"

namespace ysql {

// Opens a connection for source; the error's text holds no password.
rt::Result<MYSQL*> MysqlConnect(const MysqlSource& source);

class MysqlCancel {
 public:
  // The side connection is made for source, within a few seconds.
  explicit MysqlCancel(const MysqlSource& source);
  ~MysqlCancel();

  // Marks one blocking call on conn; its end waits for a stop under way.
  class Running {
   public:
    Running(MysqlCancel& cancel, MYSQL* conn);
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

   private:
    MysqlCancel& cancel_;
  };

  // Starts stopping the running call; a no-op when none runs or a stop is
  // under way.
  void Fire();
  // Whether a stop was started; the connection cannot be trusted after one.
  bool Fired() const;

 private:
  MysqlSource side_;
  mutable std::mutex mu_;
  bool running_ = false;
  unsigned long thread_ = 0;  // the server's id of the running call's connection
  my_socket socket_ = 0;
  bool fired_ = false;
  std::thread killer_;
};

}  // namespace ysql
