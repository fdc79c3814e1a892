// SQLite database files for the tests and the benchmark of `gen pbentity`,
// made with the SQLite library itself.
#pragma once

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace genpbentitytest {

// Creates (or extends) the database file at path by running the SQL text;
// throws with SQLite's message when a statement fails.
inline void MakeSqlite(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw std::runtime_error("open " + path + ": " + message);
  }
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error("exec on " + path + ": " + message);
}

}  // namespace genpbentitytest
