// Pools on SQLite files in a test's own folder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "database/ysql/ysql.h"
#include "internal/testutil/temp_folder.h"
#include "internal/testutil/testutil.h"

namespace ysql {

class SqliteFile : public testutil::TempFolder {
 protected:
  // A pool on the file a.db of the folder, with the source's options after
  // the path.
  std::shared_ptr<Pool> OpenPool(const std::string& options = "") {
    auto [pool, err] = Pool::Open("sqlite", At("a.db") + options);
    EXPECT_EQ(err, nullptr) << testutil::ErrorText(err);
    return pool;
  }

  static void MustExec(Pool& pool, const std::string& sql, const rt::AnyList& args = {}) {
    auto [r, err] = pool.ExecContext(rt::Background(), sql, args);
    ASSERT_EQ(err, nullptr) << sql << ": " << testutil::ErrorText(err);
  }

  // The first column of the single row of sql.
  static Value One(Pool& pool, const std::string& sql, const rt::AnyList& args = {}) {
    Values row;
    rt::error err = pool.QueryRowContext(rt::Background(), sql, args)->Scan(row);
    EXPECT_EQ(err, nullptr) << sql << ": " << testutil::ErrorText(err);
    return row.empty() ? Value{} : row[0];
  }
};

}  // namespace ysql
