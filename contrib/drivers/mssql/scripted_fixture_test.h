// Database objects over a scripted recording adapter: every statement a
// driver sends is kept as text with its arguments, and queries are
// answered from the rows the test pushes. No server runs; the tests check
// the statements' text and what the driver makes of the answers.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "database/ydb/ydb.h"
#include "database/ysql/ysqltest/ysqltest.h"
#include "internal/testutil/testutil.h"

namespace ysqltest {

// A call as a failed comparison shows it: its kind, text and argument count.
inline void PrintTo(const Call& call, std::ostream* os) {
  *os << call.kind << " \"" << call.sql << "\" with " << call.args.size() << " arguments";
}

}  // namespace ysqltest

namespace scripted {

// A text column of a catalogue answer.
inline ysql::ColumnInfo TextColumn(std::string name) { return {std::move(name), "VARCHAR", rt::TypeOf<std::string>()}; }

// Rows of text columns.
inline ysqltest::ScriptRows TextRows(const std::vector<std::string>& columns,
                                     const std::vector<std::vector<std::string>>& rows) {
  ysqltest::ScriptRows out;
  for (const std::string& c : columns) out.columns.push_back(TextColumn(c));
  for (const auto& row : rows) {
    ysql::Values values;
    for (const std::string& v : row) values.emplace_back(v);
    out.rows.push_back(std::move(values));
  }
  return out;
}

inline ysqltest::ScriptResult Affected(std::int64_t n) { return {{n, nullptr}, {0, nullptr}}; }

class ScriptedDb : public ::testing::Test {
 protected:
  // wireName is the adapter the driver opens its pools with, type the
  // node's database type.
  void Open(const std::string& wireName, const std::string& type) {
    rec_ = ysqltest::Recorder::RegisterScripted(wireName);
    rec_->Clear();
    ydb::ConfigNode node{};
    node.Type = type;
    node.User = "u";
    node.Pass = "p";
    node.Host = "127.0.0.1";
    node.Port = "1";
    node.Name = "d";
    // A group of its own each time, so that no column cache of an earlier
    // run answers for the script.
    static int runs = 0;
    const std::string group =
        type + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + std::to_string(++runs);
    ydb::SetConfigGroup(group, ydb::ConfigGroup{node});
    auto [db, err] = ydb::NewByGroup(group);
    ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
    db_ = db;
  }

  // The statements sent, in order, without begin, commit and rollback.
  std::vector<ysqltest::Call> Sent() const {
    std::vector<ysqltest::Call> out;
    for (const ysqltest::Call& c : rec_->Calls()) {
      if (!c.sql.empty()) out.push_back(c);
    }
    return out;
  }

  std::shared_ptr<ysqltest::Recorder> rec_;
  rt::Ptr<ydb::DB> db_;
};

}  // namespace scripted
