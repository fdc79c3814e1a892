// A small driver over the SQLite adapter for the tests: its pools go through
// a recording adapter, its catalogue reads are PRAGMA table_info, run in the
// transaction the context carries when there is one.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "database/ydb/ydb.h"
#include "database/ysql/ysql.h"
#include "database/ysql/ysqltest/ysqltest.h"

namespace ydbtest {

// The context key of a transaction the catalogue read joins.
struct TxKey {
  YX_RECORD(TxKey, "github.com/yondo/yx/database/ydb/ydbtest");
};

struct TxHolder {
  YX_RECORD(TxHolder, "github.com/yondo/yx/database/ydb/ydbtest");
  rt::Ptr<ysql::Tx> tx;
};

inline rt::Context WithTx(const rt::Context& ctx, rt::Ptr<ysql::Tx> tx) {
  auto held = rt::New<TxHolder>();
  held->tx = std::move(tx);
  return rt::WithValue(ctx, rt::Any(TxKey{}), rt::Any(std::move(held)));
}

// The name of the node each pool was opened for.
inline std::string OpenedFor(const ysql::Pool* pool, const std::string* name = nullptr) {
  static std::mutex mu;
  static auto* names = new std::map<const ysql::Pool*, std::string>;
  std::lock_guard lock(mu);
  if (name) (*names)[pool] = *name;
  return (*names)[pool];
}

// Catalogue reads started, counted before the read waits for a connection.
inline std::atomic<int>& ReadsStarted() {
  static std::atomic<int> n{0};
  return n;
}

class SqliteDB : public ydb::Core {
 public:
  SqliteDB(const ydb::Core& core, std::string wire) : Core(core), wire_(std::move(wire)) {}

  rt::Result<ydb::PoolPtr> Open(const ydb::ConfigNode& node) override {
    auto [pool, err] = ysql::Pool::Open(wire_, node.Name);
    if (pool) OpenedFor(pool.get(), &node.Name);
    return {pool, err};
  }

  std::pair<std::string, std::string> GetChars() override { return {"`", "`"}; }

  rt::Result<ydb::TableFieldMap> TableFields(const rt::Context& ctx, std::string_view table,
                                             std::string_view) override {
    ++ReadsStarted();
    const std::string sql = "PRAGMA table_info(" + std::string(table) + ")";
    rt::Result<rt::Ptr<ysql::Rows>> rows;
    const rt::Any tx = ctx.Value(rt::Any(TxKey{}));
    if (const auto* held = tx.As<rt::Ptr<TxHolder>>()) {
      rows = (*held)->tx->QueryContext(ctx, sql);
    } else {
      auto [pool, err] = db()->Master();
      if (err) return {{}, err};
      rows = pool->QueryContext(ctx, sql);
    }
    if (rows.err) return {{}, rows.err};
    ydb::TableFieldMap out = ydb::TableFieldMap::Make();
    while (rows.value->Next()) {
      const ysql::Values& row = rows.value->Current();
      ydb::TableField f{};
      f.Index = std::get<std::int64_t>(row[0]);
      f.Name = std::get<std::string>(row[1]);
      f.Type = std::get<std::string>(row[2]);
      out.Set(f.Name, f);
    }
    return {out, rows.value->Err()};
  }

 private:
  std::string wire_;
};

class SqliteDriver : public ydb::Driver {
 public:
  explicit SqliteDriver(std::string wire) : wire_(std::move(wire)) {}
  rt::Result<rt::Ptr<ydb::DB>> New(const ydb::Core& core, const ydb::ConfigNode&) override {
    return {rt::Ptr<ydb::DB>(std::make_shared<SqliteDB>(core, wire_)), nullptr};
  }

 private:
  std::string wire_;
};

// Registers the driver "sqlitetest" over a recorder "ydbrec" and gives the
// recorder.
inline std::shared_ptr<ysqltest::Recorder> RegisterSqliteDriver() {
  static auto rec = ysqltest::Recorder::Register("ydbrec");
  ydb::Register("sqlitetest", rt::Ptr<ydb::Driver>(std::make_shared<SqliteDriver>("ydbrec")));
  return rec;
}

}  // namespace ydbtest
