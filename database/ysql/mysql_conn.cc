/*
 * Carries out the layer's operations as libmariadb calls on one MYSQL handle. Statements without
 * arguments take the text path (RunText), those with arguments the prepared path (RunPrepared).
 * Either path leaves its counts in the connection's fields for Exec, or copies the whole result
 * into a MysqlRows, which then no longer needs the handle. Waiting for the server happens under a
 * Running mark, so that Cancel from another thread can reach it. Errors read from the handle or a
 * statement go through Fail, which also decides whether the connection can still be used.
 */
#include <algorithm>
#include <list>
#include <unordered_map>

#include "database/ysql/errors.h"
#include "database/ysql/mysql_cancel.h"
#include "database/ysql/mysql_driver.h"
#include "database/ysql/mysql_values.h"
#include "internal/rt/format.h"

namespace ysql {

namespace {

// Rows read whole when the statement ran.
class MysqlRows final : public DriverRows {
 public:
  MysqlRows() = default;
  std::vector<ColumnInfo> columns;
  std::vector<Values> rows;

  const std::vector<ColumnInfo>& Columns() const override { return columns; }
  rt::Result<bool> Next(Values& row) override {
    if (next_ >= rows.size()) return {false, nullptr};
    // The row is moved out, not copied, so it can be handed out only once.
    row = std::move(rows[next_++]);
    return {true, nullptr};
  }
  rt::error Close() override {
    // Jumps past the last row, so a later Next reports the end; the memory itself goes with the
    // object.
    next_ = rows.size();
    return nullptr;
  }

 private:
  std::size_t next_ = 0;
};

struct CachedStmt {
  std::string sql;
  MYSQL_STMT* stmt = nullptr;
};

// Each of these codes makes the connection unusable, but only 2006 also becomes ErrBadConn in
// Fail: a 2013 reaches the caller as a ServerError and WithRetry does not repeat the statement.
bool IsLostConnection(unsigned code) { return code == 2006 || code == 2013 || code == 2055; }

class MysqlConn final : public DriverConn {
 public:
  // source_ must stay declared before cancel_: members are initialized in declaration order, and
  // cancel_ reads *source_ after the parameter has been moved from.
  MysqlConn(std::shared_ptr<const MysqlSource> source, MYSQL* conn)
      : source_(std::move(source)), conn_(conn), cancel_(*source_) {}
  ~MysqlConn() override {
    // The cached statements belong to the handle, so they are closed while it still exists.
    for (CachedStmt& c : cache_) mysql_stmt_close(c.stmt);
    mysql_close(conn_);
  }

  rt::Result<ExecResult> Exec(const std::string& sql, const Values& args) override;
  rt::Result<std::unique_ptr<DriverRows>> Query(const std::string& sql, const Values& args) override;
  rt::Result<std::unique_ptr<DriverStmt>> Prepare(const std::string& sql) override;
  rt::error Begin() override { return Simple("START TRANSACTION"); }
  rt::error Commit() override { return Simple("COMMIT"); }
  rt::error Rollback() override { return Simple("ROLLBACK"); }
  rt::error Ping() override {
    MysqlCancel::Running run(cancel_, conn_);
    return mysql_ping(conn_) == 0 ? nullptr : Fail(mysql_errno(conn_), mysql_sqlstate(conn_), mysql_error(conn_));
  }
  // Neither flag is ever cleared, so a connection that has become unusable stays so, even if the
  // stop came too late to interrupt its statement.
  bool Usable() const override { return !broken_ && !cancel_.Fired(); }
  void Cancel() override { cancel_.Fire(); }

 private:
  // With no arguments Exec takes the text path, so the transaction commands use up no place in the
  // statement cache.
  rt::error Simple(const std::string& sql) { return Exec(sql, {}).err; }
  rt::error Fail(unsigned code, const char* state, const char* message);
  rt::error ConnFail() { return Fail(mysql_errno(conn_), mysql_sqlstate(conn_), mysql_error(conn_)); }
  rt::error StmtFail(MYSQL_STMT* st) { return Fail(mysql_stmt_errno(st), mysql_stmt_sqlstate(st), mysql_stmt_error(st)); }
  // Runs sql through the text protocol; rows (when not null) gets its result.
  rt::error RunText(const std::string& sql, MysqlRows* rows);
  rt::error DrainResults();
  // Runs sql as a prepared statement with args.
  rt::error RunPrepared(const std::string& sql, const Values& args, MysqlRows* rows);
  rt::Result<MYSQL_STMT*> Take(const std::string& sql);
  rt::error ReadStmtRows(MYSQL_STMT* st, MYSQL_RES* meta, MysqlRows* rows);

  std::shared_ptr<const MysqlSource> source_;
  MYSQL* conn_;
  MysqlCancel cancel_;
  bool broken_ = false;
  // Set by RunText or RunPrepared and read by Exec straight after; this works because a connection
  // runs one operation at a time.
  std::int64_t affected_ = 0;
  std::int64_t insert_id_ = 0;
  // Most recently used first.
  std::list<CachedStmt> cache_;
  // Finds a cache entry by its SQL text. List iterators stay valid when other entries are added,
  // moved or removed, so only the evicted entry's key has to be erased.
  std::unordered_map<std::string, std::list<CachedStmt>::iterator> index_;
};

// Holds just the SQL text and a borrowed connection. Each run goes back through the connection,
// which finds the prepared handle by text or prepares it again if it was evicted; Close therefore
// has nothing to release.
class MysqlStmt final : public DriverStmt {
 public:
  MysqlStmt(DriverConn* conn, std::string sql) : conn_(conn), sql_(std::move(sql)) {}
  rt::Result<ExecResult> Exec(const Values& args) override { return conn_->Exec(sql_, args); }
  rt::Result<std::unique_ptr<DriverRows>> Query(const Values& args) override { return conn_->Query(sql_, args); }
  rt::error Close() override { return nullptr; }

 private:
  DriverConn* conn_;
  std::string sql_;
};

// broken_ is set for 2006 as well, so Usable is already false when the layer turns to another
// connection.
rt::error MysqlConn::Fail(unsigned code, const char* state, const char* message) {
  if (IsLostConnection(code)) broken_ = true;
  // A connection that the server dropped while idle in the pool: the
  // statement never reached it, and the layer tries a fresh connection.
  if (code == 2006) return ErrBadConn();
  return std::make_shared<ServerError>(code, message, rt::Sprintf("Error %d (%s): %s", rt::Int(code), std::string(state), std::string(message)));
}

rt::error MysqlConn::RunText(const std::string& sql, MysqlRows* rows) {
  MysqlCancel::Running run(cancel_, conn_);
  if (mysql_real_query(conn_, sql.data(), sql.size()) != 0) return ConnFail();
  MYSQL_RES* res = mysql_store_result(conn_);
  // No result has two meanings: with zero fields the statement simply returns no rows, with fields
  // the reading of its rows failed.
  if (res == nullptr) {
    if (mysql_field_count(conn_) != 0) return ConnFail();
    // Both counts are taken before DrainResults, because moving on to a next result overwrites
    // them in the handle.
    affected_ = static_cast<std::int64_t>(mysql_affected_rows(conn_));
    insert_id_ = static_cast<std::int64_t>(mysql_insert_id(conn_));
    return DrainResults();
  }
  if (rows != nullptr) {
    const unsigned n = mysql_num_fields(res);
    const MYSQL_FIELD* fields = mysql_fetch_fields(res);
    for (unsigned i = 0; i < n; ++i) rows->columns.push_back(MysqlColumn(fields[i], *source_));
    rows->rows.reserve(mysql_num_rows(res));
    while (MYSQL_ROW r = mysql_fetch_row(res)) {
      // Values may contain zero bytes, so their sizes come from here and not from a terminator. A
      // NULL pointer leaves the default Value in the row.
      const unsigned long* lengths = mysql_fetch_lengths(res);
      Values row(n);
      for (unsigned i = 0; i < n; ++i) {
        if (r[i] != nullptr) row[i] = MysqlTextValue(fields[i], r[i], lengths[i], *source_);
      }
      rows->rows.push_back(std::move(row));
    }
  }
  mysql_free_result(res);
  affected_ = 0;
  return DrainResults();
}

// Reads off what is left after the first result; with results pending, the handle would refuse the
// next command as out of sync. For a procedure with two SELECTs, RunText keeps the first, this
// loop frees the second and passes the status result, then -1 ends it. A positive value is an
// error.
rt::error MysqlConn::DrainResults() {
  // A procedure's call ends with a status result after its own ones.
  int more;
  while ((more = mysql_next_result(conn_)) == 0) {
    if (MYSQL_RES* extra = mysql_store_result(conn_)) mysql_free_result(extra);
  }
  return more > 0 ? ConnFail() : nullptr;
}

// Gives the prepared handle for sql, preparing it on a miss. The cache keeps ownership: callers
// must not close the handle, and a later Take may evict it.
rt::Result<MYSQL_STMT*> MysqlConn::Take(const std::string& sql) {
  auto found = index_.find(sql);
  if (found != index_.end()) {
    // splice relinks the entry at the front without copying it, so the iterator in index_ stays
    // good.
    cache_.splice(cache_.begin(), cache_, found->second);
    return {found->second->stmt, nullptr};
  }
  MYSQL_STMT* st = mysql_stmt_init(conn_);
  if (st == nullptr) return {nullptr, ConnFail()};
  const my_bool update_max = 1;
  // Makes mysql_stmt_store_result work out each column's max_length, from which ReadStmtRows sizes
  // its buffers.
  mysql_stmt_attr_set(st, STMT_ATTR_UPDATE_MAX_LENGTH, &update_max);
  {
    // This mark ends with the block, before RunPrepared sets its own.
    MysqlCancel::Running run(cancel_, conn_);
    if (mysql_stmt_prepare(st, sql.data(), sql.size()) != 0) {
      rt::error err = StmtFail(st);
      mysql_stmt_close(st);
      return {nullptr, err};
    }
  }
  // Eviction waits until the new statement is prepared, so a failed prepare costs no cached one.
  // With 64 entries, the 65th text pushes out the last. The index key goes first, since it is
  // looked up through the entry's own string.
  if (cache_.size() >= kMysqlStmtCacheSize) {
    index_.erase(cache_.back().sql);
    mysql_stmt_close(cache_.back().stmt);
    cache_.pop_back();
  }
  cache_.push_front(CachedStmt{sql, st});
  index_.emplace(sql, cache_.begin());
  return {st, nullptr};
}

// The binding of one result column and the room it reads into.
struct ResultColumn {
  std::vector<char> buffer;
  unsigned long length = 0;
  my_bool is_null = 0;
  my_bool error = 0;
  long long integer = 0;
  double real = 0;
  float single = 0;
  MYSQL_TIME time{};
};

bool IsTimeType(enum_field_types t) { return MysqlIsDateType(t) || t == MYSQL_TYPE_TIME || t == MYSQL_TYPE_TIME2; }

rt::error MysqlConn::ReadStmtRows(MYSQL_STMT* st, MYSQL_RES* meta, MysqlRows* rows) {
  // Storing comes before binding because only then is the longest value of each column known.
  if (mysql_stmt_store_result(st) != 0) return StmtFail(st);
  const unsigned n = mysql_num_fields(meta);
  const MYSQL_FIELD* fields = mysql_fetch_fields(meta);
  // Sized once and not resized later: the binds keep pointers into these elements.
  std::vector<ResultColumn> cols(n);
  std::vector<MYSQL_BIND> binds(n);
  for (unsigned i = 0; i < n; ++i) {
    const MYSQL_FIELD& f = fields[i];
    MYSQL_BIND& b = binds[i];
    ResultColumn& c = cols[i];
    b.is_null = &c.is_null;
    b.length = &c.length;
    b.error = &c.error;
    switch (f.type) {
      case MYSQL_TYPE_TINY: case MYSQL_TYPE_SHORT: case MYSQL_TYPE_INT24:
      case MYSQL_TYPE_LONG: case MYSQL_TYPE_LONGLONG: case MYSQL_TYPE_YEAR:
        b.buffer_type = MYSQL_TYPE_LONGLONG;
        b.buffer = &c.integer;
        // Decides how the eight bytes are read back: the largest BIGINT UNSIGNED,
        // 18446744073709551615, sits in the signed field as -1, and the cast to uint64 below
        // restores it.
        b.is_unsigned = (f.flags & UNSIGNED_FLAG) != 0 || f.type == MYSQL_TYPE_YEAR;
        break;
      case MYSQL_TYPE_FLOAT:
        b.buffer_type = MYSQL_TYPE_FLOAT;
        b.buffer = &c.single;
        break;
      case MYSQL_TYPE_DOUBLE:
        b.buffer_type = MYSQL_TYPE_DOUBLE;
        b.buffer = &c.real;
        break;
      default:
        if (IsTimeType(f.type)) {
          b.buffer_type = f.type;
          b.buffer = &c.time;
          b.buffer_length = sizeof c.time;
          break;
        }
        // Whatever is left is fetched as bytes. If the longest value has 12 bytes the buffer gets
        // 12; the minimum of 1 keeps the pointer non-null when the column holds only empty values
        // or NULLs.
        c.buffer.resize(std::max<unsigned long>(f.max_length, 1));
        b.buffer_type = MYSQL_TYPE_BLOB;
        b.buffer = c.buffer.data();
        b.buffer_length = static_cast<unsigned long>(c.buffer.size());
    }
  }
  if (rows != nullptr) {
    for (unsigned i = 0; i < n; ++i) rows->columns.push_back(MysqlColumn(fields[i], *source_));
  }
  if (mysql_stmt_bind_result(st, binds.data()) != 0) return StmtFail(st);
  rows->rows.reserve(mysql_stmt_num_rows(st));
  int rc;
  while ((rc = mysql_stmt_fetch(st)) == 0 || rc == MYSQL_DATA_TRUNCATED) {
    Values row(n);
    for (unsigned i = 0; i < n; ++i) {
      const ResultColumn& c = cols[i];
      if (c.is_null) continue;
      const MYSQL_FIELD& f = fields[i];
      const MYSQL_BIND& b = binds[i];
      // The binding chosen above, not the column's type, tells which member of c holds the value.
      if (b.buffer_type == MYSQL_TYPE_LONGLONG) {
        row[i] = b.is_unsigned ? Value(static_cast<std::uint64_t>(c.integer)) : Value(static_cast<std::int64_t>(c.integer));
      } else if (b.buffer_type == MYSQL_TYPE_FLOAT) {
        row[i] = static_cast<double>(c.single);
      } else if (b.buffer_type == MYSQL_TYPE_DOUBLE) {
        row[i] = c.real;
      } else if (b.buffer == &c.time) {
        row[i] = MysqlTimeValue(f, c.time, *source_);
      } else {
        row[i] = MysqlTextValue(f, c.buffer.data(), c.length, *source_);
      }
    }
    rows->rows.push_back(std::move(row));
  }
  // The loop also ends on an error, and only MYSQL_NO_DATA means that the rows were read to the
  // end.
  if (rc != MYSQL_NO_DATA) return StmtFail(st);
  return nullptr;
}

rt::error MysqlConn::RunPrepared(const std::string& sql, const Values& args, MysqlRows* rows) {
  auto [st, err] = Take(sql);
  if (err) return err;
  const unsigned long wanted = mysql_stmt_param_count(st);
  // Checked before binding, because the library reads as many binds as the statement has
  // parameters, whatever the length of args. The connection stays usable and the statement stays
  // cached.
  if (wanted != args.size()) {
    return rt::NewError(rt::Sprintf("mysql: the statement takes %d arguments, got %d", rt::Int(wanted),
                                    rt::Int(static_cast<std::int64_t>(args.size()))));
  }
  // Must live until mysql_stmt_execute has returned, since the statement keeps pointers to the
  // bound values.
  MysqlParams params(args, *source_);
  if (mysql_stmt_bind_param(st, params.Binds()) != 0) return StmtFail(st);
  MysqlCancel::Running run(cancel_, conn_);
  if (mysql_stmt_execute(st) != 0) return StmtFail(st);
  MYSQL_RES* meta = mysql_stmt_result_metadata(st);
  // No metadata means that the statement returns no rows; the counts are read before the result is
  // freed.
  if (meta == nullptr) {
    affected_ = static_cast<std::int64_t>(mysql_stmt_affected_rows(st));
    insert_id_ = static_cast<std::int64_t>(mysql_stmt_insert_id(st));
    mysql_stmt_free_result(st);
    return nullptr;
  }
  // An Exec of a statement that returns rows still has to take them off the connection; they land
  // here and are dropped.
  MysqlRows ignored;
  err = ReadStmtRows(st, meta, rows != nullptr ? rows : &ignored);
  mysql_free_result(meta);
  // Runs after a failed read too, so that the cached statement can be executed again.
  mysql_stmt_free_result(st);
  affected_ = 0;
  return err;
}

rt::Result<ExecResult> MysqlConn::Exec(const std::string& sql, const Values& args) {
  // Empty args select the text path even if sql contains "?"; the server then reports the syntax
  // error, as the count check lies only on the prepared path.
  rt::error err = args.empty() ? RunText(sql, nullptr) : RunPrepared(sql, args, nullptr);
  if (err) return {{}, err};
  ExecResult r;
  r.rows_affected = {affected_, nullptr};
  r.last_insert_id = {insert_id_, nullptr};
  return {std::move(r), nullptr};
}

// For a statement that returns no rows this still succeeds, with no columns and a Next that is
// false at once.
rt::Result<std::unique_ptr<DriverRows>> MysqlConn::Query(const std::string& sql, const Values& args) {
  auto rows = std::make_unique<MysqlRows>();
  rt::error err = args.empty() ? RunText(sql, rows.get()) : RunPrepared(sql, args, rows.get());
  if (err) return {nullptr, err};
  return {std::move(rows), nullptr};
}

rt::Result<std::unique_ptr<DriverStmt>> MysqlConn::Prepare(const std::string& sql) {
  // Prepares now so that an error in sql shows here; st itself is not passed on, because MysqlStmt
  // looks it up by text on each run.
  auto [st, err] = Take(sql);
  if (err) return {nullptr, err};
  return {std::make_unique<MysqlStmt>(this, sql), nullptr};
}

class MysqlConnector final : public Connector {
 public:
  explicit MysqlConnector(MysqlSource source) : source_(std::make_shared<const MysqlSource>(std::move(source))) {}
  rt::Result<std::unique_ptr<DriverConn>> Connect() override {
    auto [conn, err] = MysqlConnect(*source_);
    if (err) return {nullptr, err};
    // The MysqlConn takes over conn and closes it. The source is shared with the other connections
    // and is const, so it needs no lock.
    return {std::make_unique<MysqlConn>(source_, conn), nullptr};
  }

 private:
  std::shared_ptr<const MysqlSource> source_;
};

class MysqlDriver final : public Driver {
 public:
  rt::Result<std::shared_ptr<Connector>> OpenConnector(const std::string& source) override {
    auto [parsed, err] = ParseMysqlSource(source);
    if (err) return {nullptr, err};
    return {std::make_shared<MysqlConnector>(std::move(parsed)), nullptr};
  }
};

}  // namespace

std::shared_ptr<Driver> NewMysqlDriver() { return std::make_shared<MysqlDriver>(); }

}  // namespace ysql
