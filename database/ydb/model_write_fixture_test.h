// Tables for the model's writes on the model fixture's SQLite file, and the
// writes the recorder saw.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/ydb/model_fixture_test.h"
#include "os/ytime/ytime.h"

namespace ydbtest {

// Stands for the time of the operation among expected arguments.
inline const ysql::Value kNow = std::string("<now>");

// One write as the database received it.
struct Sent {
  std::string sql;
  ysql::Values args;
  friend bool operator==(const Sent&, const Sent&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const Sent& s) {
  os << s.sql << " [";
  for (const ysql::Value& v : s.args) {
    std::visit([&](const auto& x) {
      using T = std::decay_t<decltype(x)>;
      if constexpr (std::is_same_v<T, std::string> || std::is_arithmetic_v<T>) {
        os << x;
      } else if constexpr (std::is_same_v<T, ytime::StdTime>) {
        os << "time";
      } else {
        os << "?";
      }
    }, v);
    os << " ";
  }
  return os << "]";
}

class WriteTest : public ModelTest {
 public:
  void SetUp() override {
    ModelTest::SetUp();
    Exec("DROP TABLE user");
    Exec("CREATE TABLE user(id INTEGER PRIMARY KEY, name TEXT, updated_at TEXT)");
    Exec("CREATE TABLE stamped(id INTEGER PRIMARY KEY, name TEXT, created_at TEXT, updated_at TEXT)");
    Exec("CREATE TABLE soft(id INTEGER PRIMARY KEY, name TEXT, deleted_at TEXT)");
    Exec("CREATE TABLE t(id INTEGER PRIMARY KEY, views INTEGER)");
    Exec("CREATE TABLE plain(id INTEGER PRIMARY KEY, name TEXT, age INTEGER)");
    Exec("INSERT INTO user VALUES(1,'ann',NULL),(2,'bob',NULL)");
    Exec("INSERT INTO soft VALUES(1,'ann',NULL),(2,'bob',NULL),(3,'gone','2020-01-01')");
    Exec("INSERT INTO t VALUES(1,10),(2,20)");
    rec_->Clear();
    before_ = ytime::Now();
  }

  // The writes sent since the last Clear, the times of the operations
  // replaced by kNow once checked to lie within the test.
  std::vector<Sent> Writes() {
    const ytime::StdTime after = ytime::Now();
    std::vector<Sent> out;
    for (const ysqltest::Call& c : rec_->Calls()) {
      if (c.kind != "exec" || c.sql.starts_with("PRAGMA")) continue;
      Sent s{c.sql, c.args};
      for (ysql::Value& v : s.args) {
        if (const auto* t = std::get_if<ytime::StdTime>(&v)) {
          EXPECT_FALSE(t->Before(before_) || t->After(after)) << c.sql;
          v = kNow;
        }
      }
      out.push_back(std::move(s));
    }
    return out;
  }

  // The times written by the writes since the last Clear, in order.
  std::vector<ytime::StdTime> TimesSent() {
    std::vector<ytime::StdTime> out;
    for (const ysqltest::Call& c : rec_->Calls()) {
      for (const ysql::Value& v : c.args) {
        if (const auto* t = std::get_if<ytime::StdTime>(&v)) out.push_back(*t);
      }
    }
    return out;
  }

  // The rows of a query, each as its values' texts joined by "|".
  std::vector<std::string> Rows(const std::string& sql) {
    auto [res, err] = db_->Query(rt::Background(), sql);
    EXPECT_EQ(err, nullptr) << sql << ": " << testutil::ErrorText(err);
    std::vector<std::string> out;
    for (const ydb::Record& row : res) {
      std::string line;
      for (std::size_t i = 0; i < row.Len(); ++i) {
        if (i > 0) line += "|";
        line += row.Value(i) ? row.Value(i)->String() : "NULL";
      }
      out.push_back(line);
    }
    return out;
  }

  static std::int64_t CodeOf(const rt::error& err) { return yerror::Code(err).Code(); }

  ytime::StdTime before_;
};

// What the write tests use unqualified.
namespace writes {
using ydbtest::kNow;
using ydbtest::Sent;
using ModelPtr = rt::Ptr<ydb::Model>;
using testutil::ErrorText;

inline rt::AnyMap Map(std::initializer_list<std::pair<const std::string, rt::Any>> items) { return rt::AnyMap(items); }
}  // namespace writes

}  // namespace ydbtest
