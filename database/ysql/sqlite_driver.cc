#include "database/ysql/sqlite_driver.h"

#include <sqlite3.h>

#include <list>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "database/ysql/errors.h"
#include "database/ysql/sqlite_source.h"
#include "internal/rt/format.h"
#include "internal/rt/typeof.h"

namespace ysql {

namespace {

// A statement of a connection: one of its cache, or one made for a single
// use (a text of several statements, or one whose cached form is busy).
struct SqliteStatement {
  std::string sql;
  sqlite3_stmt* stmt = nullptr;
  bool in_use = false;
  bool cached = false;
};

// A statement outside the cache, given back by finalizing it.
SqliteStatement* OneUse(const std::string& sql, sqlite3_stmt* stmt) {
  // The statement starts in use and outside the cache, so Give deletes it. stmt may be null, when
  // the text holds no statement.
  return new SqliteStatement{sql, stmt, true, false};
}

// Tells whether anything follows a statement: for "SELECT 1; " the tail is 9 and the space left is
// blank. A comment does not count as blank.
bool IsBlank(std::string_view s) { return s.find_first_not_of(" \t\r\n;") == std::string_view::npos; }

// The program type a declared column type's affinity scans into, or null
// when the declaration decides nothing (none, or numeric affinity).
const rt::Type* AffinityType(const char* declared) {
  if (declared == nullptr || *declared == '\0') return nullptr;
  std::string upper(declared);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto has = [&](const char* part) { return upper.find(part) != std::string::npos; };
  // The order of the tests decides when several parts match, and INT wins over the rest. BIGINT
  // gives int64 and VARCHAR(10) gives string, while DECIMAL(10,2) matches nothing and leaves the
  // choice to the first row's value.
  if (has("INT")) return rt::TypeOf<std::int64_t>();
  if (has("CHAR") || has("CLOB") || has("TEXT")) return rt::TypeOf<std::string>();
  if (has("BLOB")) return rt::TypeOf<rt::Bytes>();
  if (has("REAL") || has("FLOA") || has("DOUB")) return rt::TypeOf<double>();
  return nullptr;
}

// The program type of a value by its storage class.
const rt::Type* StorageType(int type) {
  switch (type) {
    case SQLITE_INTEGER: return rt::TypeOf<std::int64_t>();
    case SQLITE_FLOAT: return rt::TypeOf<double>();
    case SQLITE_TEXT: return rt::TypeOf<std::string>();
    case SQLITE_BLOB: return rt::TypeOf<rt::Bytes>();
    default: return rt::TypeOf<rt::Any>();
  }
}

Value ColumnValue(sqlite3_stmt* st, int i) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return static_cast<std::int64_t>(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT: return sqlite3_column_double(st, i);
    case SQLITE_TEXT: {
      // The text is fetched before its length, because fetching may convert the value and change
      // the byte count. It is copied with that length, which keeps embedded zero bytes and
      // outlasts the next step.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
      return text == nullptr ? std::string() : std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
    }
    case SQLITE_BLOB: {
      const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(st, i));
      const auto n = static_cast<std::size_t>(sqlite3_column_bytes(st, i));
      // SQLite returns a null pointer for an empty blob, so the empty case is made without
      // touching data. It stays distinct from Null.
      return n == 0 ? rt::Bytes::Make(0) : rt::Bytes(data, data + n);
    }
    default: return Null{};
  }
}

class SqliteConn;

class SqliteRows final : public DriverRows {
 public:
  SqliteRows(SqliteConn* conn, SqliteStatement* st, int first_step);
  ~SqliteRows() override { (void)Close(); }
  const std::vector<ColumnInfo>& Columns() const override { return columns_; }
  rt::Result<bool> Next(Values& row) override;
  rt::error Close() override;

 private:
  SqliteConn* conn_;
  SqliteStatement* st_;
  int step_;           // the last step's outcome
  bool pending_;       // the row of that step is not delivered yet
  std::vector<ColumnInfo> columns_;
};

class SqliteConn final : public DriverConn {
 public:
  static rt::Result<std::unique_ptr<DriverConn>> Open(const SqliteSource& source);
  explicit SqliteConn(sqlite3* db) : db_(db) {}
  ~SqliteConn() override {
    // The cached statements are finalized before the handle they belong to is closed.
    for (SqliteStatement& s : cache_) sqlite3_finalize(s.stmt);
    sqlite3_close_v2(db_);
  }

  rt::Result<ExecResult> Exec(const std::string& sql, const Values& args) override;
  rt::Result<std::unique_ptr<DriverRows>> Query(const std::string& sql, const Values& args) override;
  rt::Result<std::unique_ptr<DriverStmt>> Prepare(const std::string& sql) override;
  rt::error Begin() override { return Simple("BEGIN"); }
  rt::error Commit() override { return Simple("COMMIT"); }
  rt::error Rollback() override { return Simple("ROLLBACK"); }
  rt::error Ping() override { return nullptr; }
  bool Usable() const override { return !broken_; }
  // SQLite allows this call from another thread while a statement runs. The running step then
  // fails with SQLITE_INTERRUPT, which Fail does not count as breaking the connection.
  void Cancel() override { sqlite3_interrupt(db_); }

  // The statement for sql (its first one; tail is where the rest starts).
  rt::Result<SqliteStatement*> Take(const std::string& sql, const char* op, std::size_t& tail);
  void Give(SqliteStatement* st);
  // The connection's error after a call that returned rc, in op.
  // The engine's own message, as the server reports it.
  rt::error Fail(int rc);

 private:
  rt::error Simple(const std::string& sql) {
    auto [r, err] = Exec(sql, {});
    return err;
  }
  rt::error Bind(sqlite3_stmt* st, const Values& args, std::size_t& next, const char* op);
  // Runs one statement to its end.
  rt::error Run(sqlite3_stmt* st, const Values& args, std::size_t& next, bool all_args);

  sqlite3* db_;
  // Set by Fail and not cleared again, so a connection that was broken once stays unusable.
  bool broken_ = false;
  // Most recently used first.
  std::list<SqliteStatement> cache_;
  // Finds a cached statement by its exact text. The iterators, and the pointers Take hands out,
  // stay valid because a list does not move its nodes when others are added, removed or spliced.
  std::unordered_map<std::string, std::list<SqliteStatement>::iterator> index_;
};

// Holds just the text, not a compiled statement: each run looks it up in the connection's cache
// again and compiles it anew if it was evicted. That is why Close has nothing to free.
class SqliteStmt final : public DriverStmt {
 public:
  SqliteStmt(SqliteConn* conn, std::string sql) : conn_(conn), sql_(std::move(sql)) {}
  rt::Result<ExecResult> Exec(const Values& args) override { return conn_->Exec(sql_, args); }
  rt::Result<std::unique_ptr<DriverRows>> Query(const Values& args) override { return conn_->Query(sql_, args); }
  rt::error Close() override { return nullptr; }

 private:
  SqliteConn* conn_;
  std::string sql_;
};

rt::error SqliteConn::Fail(int rc) {
  // Extended codes keep the primary code in the low byte: SQLITE_IOERR_READ is 266, and 266 & 0xff
  // is 10, SQLITE_IOERR.
  const int primary = rc & 0xff;
  if (primary == SQLITE_IOERR || primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ||
      primary == SQLITE_NOMEM || primary == SQLITE_CANTOPEN) {
    broken_ = true;
  }
  // Code and message come from the connection's latest call, so Fail has to run before anything
  // else uses the handle, Give included.
  const int code = sqlite3_extended_errcode(db_);
  std::string message = sqlite3_errmsg(db_);
  return std::make_shared<ServerError>(code, message, message);
}

rt::Result<SqliteStatement*> SqliteConn::Take(const std::string& sql, const char* op, std::size_t& tail) {
  // Stays so for a cache hit, since only texts of a single statement are cached.
  tail = sql.size();
  auto found = index_.find(sql);
  if (found != index_.end() && !found->second->in_use) {
    // Splicing moves the node to the front without copying it, so the iterator in index_ still
    // holds.
    cache_.splice(cache_.begin(), cache_, found->second);
    found->second->in_use = true;
    return {&*found->second, nullptr};
  }
  sqlite3_stmt* stmt = nullptr;
  const char* rest = nullptr;
  const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                    &stmt, &rest);
  if (rc != SQLITE_OK) return {nullptr, Fail(rc)};
  tail = rest == nullptr ? sql.size() : static_cast<std::size_t>(rest - sql.data());
  const bool single = IsBlank(std::string_view(sql).substr(tail));
  // Three cases stay out of the cache: a text with more statements after the first, a text whose
  // cached statement is busy, as when a query runs again while its earlier rows are open, and a
  // text with no statement at all.
  if (!single || found != index_.end() || stmt == nullptr) return {OneUse(sql, stmt), nullptr};
  if (cache_.size() >= kSqliteStmtCacheSize) {
    // Evict the least recently used statement not in use.
    for (auto it = cache_.end(); it != cache_.begin();) {
      --it;
      if (it->in_use) continue;
      // The index entry goes first, because its key is read from the node that is erased below.
      index_.erase(it->sql);
      sqlite3_finalize(it->stmt);
      cache_.erase(it);
      break;
    }
    // All cached statements are in use, so nothing could be evicted and this one serves a single
    // use.
    if (cache_.size() >= kSqliteStmtCacheSize) return {OneUse(sql, stmt), nullptr};
  }
  cache_.push_front(SqliteStatement{sql, stmt, true, true});
  index_.emplace(sql, cache_.begin());
  return {&cache_.front(), nullptr};
}

void SqliteConn::Give(SqliteStatement* st) {
  if (st->stmt != nullptr) {
    // The reset ends the statement's run, and with it the locks a half-read query holds. It does
    // not drop the bound values, hence the second call.
    sqlite3_reset(st->stmt);
    sqlite3_clear_bindings(st->stmt);
  }
  // st is gone after this branch; a cached statement stays compiled and may from now on be reused
  // or evicted.
  if (!st->cached) {
    sqlite3_finalize(st->stmt);
    delete st;
    return;
  }
  st->in_use = false;
}

rt::error SqliteConn::Bind(sqlite3_stmt* st, const Values& args, std::size_t& next, const char* op) {
  const int n = sqlite3_bind_parameter_count(st);
  // next counts the arguments that earlier statements of the text took. With 3 arguments, next at
  // 2 and 2 parameters here, 1 is left, and the error says expected 4, got 3.
  if (args.size() - next < static_cast<std::size_t>(n)) {
    return rt::NewError(rt::Sprintf("sqlite: %s: expected %d arguments, got %d", op,
                                    rt::Int(static_cast<std::int64_t>(next) + n),
                                    rt::Int(static_cast<std::int64_t>(args.size()))));
  }
  for (int i = 1; i <= n; ++i) {
    const Value& v = args[next++];
    int rc = SQLITE_OK;
    if (const auto* s = std::get_if<std::string>(&v)) {
      // SQLITE_TRANSIENT makes SQLite copy the bytes. Rows are stepped after Query has returned,
      // when the caller's arguments may be gone.
      rc = sqlite3_bind_text64(st, i, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else if (const auto* b = std::get_if<rt::Bytes>(&v)) {
      // An empty blob may have a null data pointer, which sqlite3_bind_blob64 would bind as NULL.
      rc = b->Len() == 0 ? sqlite3_bind_zeroblob(st, i, 0)
                         : sqlite3_bind_blob64(st, i, b->data(), b->Len(), SQLITE_TRANSIENT);
    } else if (const auto* x = std::get_if<std::int64_t>(&v)) {
      rc = sqlite3_bind_int64(st, i, *x);
    } else if (const auto* u = std::get_if<std::uint64_t>(&v)) {
      // SQLite integers are signed, so 9223372036854775807 is the largest that fits; one more
      // would turn negative in the cast. next is already past this argument, so the message counts
      // from 1.
      if (*u > static_cast<std::uint64_t>(INT64_MAX)) {
        return rt::NewError(rt::Sprintf("sqlite: %s: argument %d: %d is beyond the 64-bit integers SQLite keeps",
                                        op, rt::Int(next), *u));
      }
      rc = sqlite3_bind_int64(st, i, static_cast<sqlite3_int64>(*u));
    } else if (const auto* f = std::get_if<double>(&v)) {
      rc = sqlite3_bind_double(st, i, *f);
    } else if (const auto* flag = std::get_if<bool>(&v)) {
      rc = sqlite3_bind_int(st, i, *flag ? 1 : 0);
    } else if (const auto* t = std::get_if<ytime::StdTime>(&v)) {
      const std::string text = t->Format("2006-01-02 15:04:05.999999999-07:00");
      rc = sqlite3_bind_text64(st, i, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else if (const auto* d = std::get_if<Decimal>(&v)) {
      rc = sqlite3_bind_text64(st, i, d->Text.data(), d->Text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else if (const auto* id = std::get_if<Uuid>(&v)) {
      rc = sqlite3_bind_blob64(st, i, id->Bytes.data(), id->Bytes.size(), SQLITE_TRANSIENT);
    } else {
      rc = sqlite3_bind_null(st, i);
    }
    if (rc != SQLITE_OK) return Fail(rc);
  }
  return nullptr;
}

rt::error SqliteConn::Run(sqlite3_stmt* st, const Values& args, std::size_t& next, bool all_args) {
  if (rt::error err = Bind(st, args, next, "exec")) return err;
  // Checked for the last statement only, since an earlier one rightly leaves arguments for those
  // that follow.
  if (all_args && next != args.size()) {
    return rt::NewError(rt::Sprintf("sqlite: exec: expected %d arguments, got %d", rt::Int(next),
                                    rt::Int(static_cast<std::int64_t>(args.size()))));
  }
  int rc;
  // Rows are stepped over and dropped; the statement has to reach SQLITE_DONE to finish its work.
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
  }
  return rc == SQLITE_DONE ? nullptr : Fail(rc);
}

rt::Result<ExecResult> SqliteConn::Exec(const std::string& sql, const Values& args) {
  std::size_t tail = 0;
  auto [st, err] = Take(sql, "exec", tail);
  if (err) return {{}, err};
  std::size_t next = 0;
  const bool single = IsBlank(std::string_view(sql).substr(tail));
  if (st->stmt != nullptr) err = Run(st->stmt, args, next, single);
  // Given back whether or not the run failed; err is looked at afterwards.
  Give(st);
  // The statements after the first, each prepared for this run.
  const char* rest = sql.data() + tail;
  const char* end = sql.data() + sql.size();
  // Each statement takes its arguments where the last one stopped. With two statements of one
  // parameter each and arguments 7 and 9, the first takes 7 and leaves next at 1, and the second
  // takes 9. The first error ends the loop, and what ran before it is not undone here.
  while (!err && !IsBlank(std::string_view(rest, end - rest))) {
    sqlite3_stmt* more = nullptr;
    const int rc = sqlite3_prepare_v2(db_, rest, static_cast<int>(end - rest), &more, &rest);
    if (rc != SQLITE_OK) {
      err = Fail(rc);
      break;
    }
    // What was left compiles to nothing, such as a comment.
    if (more == nullptr) break;
    err = Run(more, args, next, IsBlank(std::string_view(rest, end - rest)));
    sqlite3_finalize(more);
  }
  if (err) return {{}, err};
  ExecResult r;
  // SQLite keeps both values per connection, so they are read before anything else runs on it.
  // After several statements the count is that of the last insert, update or delete, not the sum.
  r.rows_affected = {static_cast<std::int64_t>(sqlite3_changes64(db_)), nullptr};
  r.last_insert_id = {static_cast<std::int64_t>(sqlite3_last_insert_rowid(db_)), nullptr};
  return {std::move(r), nullptr};
}

rt::Result<std::unique_ptr<DriverRows>> SqliteConn::Query(const std::string& sql, const Values& args) {
  std::size_t tail = 0;
  auto [st, err] = Take(sql, "query", tail);
  if (err) return {nullptr, err};
  if (st->stmt == nullptr || !IsBlank(std::string_view(sql).substr(tail))) {
    Give(st);
    return {nullptr, rt::NewError("sqlite: query: the text must hold exactly one statement")};
  }
  std::size_t next = 0;
  err = Bind(st->stmt, args, next, "query");
  if (!err && next != args.size()) {
    err = rt::NewError(rt::Sprintf("sqlite: query: expected %d arguments, got %d", rt::Int(next),
                                   rt::Int(static_cast<std::int64_t>(args.size()))));
  }
  if (err) {
    Give(st);
    return {nullptr, err};
  }
  // The first step is taken here so that an error in running the query comes back from Query
  // itself, and so that the first row can tell the types of undeclared columns.
  const int rc = sqlite3_step(st->stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    err = Fail(rc);
    Give(st);
    return {nullptr, err};
  }
  return {std::make_unique<SqliteRows>(this, st, rc), nullptr};
}

rt::Result<std::unique_ptr<DriverStmt>> SqliteConn::Prepare(const std::string& sql) {
  std::size_t tail = 0;
  auto [st, err] = Take(sql, "prepare", tail);
  if (err) return {nullptr, err};
  // Compiling reports a bad statement right away and, for a single statement, leaves it in the
  // cache for the first run. Just the first statement of a longer text is checked here.
  Give(st);
  return {std::make_unique<SqliteStmt>(this, sql), nullptr};
}

rt::Result<std::unique_ptr<DriverConn>> SqliteConn::Open(const SqliteSource& source) {
  sqlite3* db = nullptr;
  // SQLITE_OPEN_NOMUTEX turns off the connection's own lock, so two threads must not run
  // statements on it at the same time.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX |
                    (source.uri ? SQLITE_OPEN_URI : 0);
  const int rc = sqlite3_open_v2(source.path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a handle, which holds the message and must be closed. The
    // message is therefore copied before the close.
    std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    std::string text = rt::Sprintf("sqlite: open %q: %s", source.path, message);
    return {nullptr, std::make_shared<ServerError>(rc, std::move(message), std::move(text))};
  }
  sqlite3_extended_result_codes(db, 1);
  auto conn = std::make_unique<SqliteConn>(db);
  for (const std::string& pragma : source.pragmas) {
    auto [r, err] = conn->Exec("pragma " + pragma, {});
    if (err) {
      return {nullptr, rt::NewError(rt::Sprintf("sqlite: open %q: pragma %s: %s", source.path, pragma,
                                                err->Error()))};
    }
  }
  return {std::move(conn), nullptr};
}

SqliteRows::SqliteRows(SqliteConn* conn, SqliteStatement* st, int first_step)
    : conn_(conn), st_(st), step_(first_step), pending_(first_step == SQLITE_ROW) {
  sqlite3_stmt* s = st_->stmt;
  const int n = sqlite3_column_count(s);
  columns_.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    ColumnInfo c;
    c.name = sqlite3_column_name(s, i);
    const char* declared = sqlite3_column_decltype(s, i);
    if (declared != nullptr) c.database_type = declared;
    c.scan_type = AffinityType(declared);
    if (c.scan_type == nullptr) {
      // Without a declared type the first row's value decides, so later rows may hold other types.
      // With no row at all the type is rt::Any.
      c.scan_type = StorageType(pending_ ? sqlite3_column_type(s, i) : SQLITE_NULL);
    }
    columns_.push_back(std::move(c));
  }
}

rt::Result<bool> SqliteRows::Next(Values& row) {
  if (st_ == nullptr) return {false, nullptr};
  // The row stepped to in Query is delivered first without another step. For a query of two rows,
  // the first call delivers, the second steps and delivers, and the third steps to SQLITE_DONE. No
  // step follows that, as SQLite would start the query over.
  if (!pending_ && step_ == SQLITE_ROW) step_ = sqlite3_step(st_->stmt);
  pending_ = false;
  if (step_ == SQLITE_DONE) return {false, nullptr};
  if (step_ != SQLITE_ROW) return {false, conn_->Fail(step_)};
  const int n = static_cast<int>(columns_.size());
  row.resize(columns_.size());
  for (int i = 0; i < n; ++i) row[static_cast<std::size_t>(i)] = ColumnValue(st_->stmt, i);
  return {true, nullptr};
}

rt::error SqliteRows::Close() {
  // The exchange leaves st_ null, so a second Close, or the destructor after one, does not give
  // the statement back twice. Next reports the end from then on.
  if (st_ != nullptr) conn_->Give(std::exchange(st_, nullptr));
  return nullptr;
}

class SqliteConnector final : public Connector {
 public:
  explicit SqliteConnector(SqliteSource source) : source_(std::move(source)) {}
  rt::Result<std::unique_ptr<DriverConn>> Connect() override { return SqliteConn::Open(source_); }

 private:
  const SqliteSource source_;
};

class SqliteDriver final : public Driver {
 public:
  rt::Result<std::shared_ptr<Connector>> OpenConnector(const std::string& source) override {
    // A malformed source fails here, while a file that cannot be opened shows only at Connect.
    auto [parsed, err] = ParseSqliteSource(source);
    if (err) return {nullptr, err};
    return {std::make_shared<SqliteConnector>(std::move(parsed)), nullptr};
  }
};

}  // namespace

std::shared_ptr<Driver> NewSqliteDriver() { return std::make_shared<SqliteDriver>(); }

}  // namespace ysql
