/*
 * Implements the ysql driver interfaces over ODBC: a driver turns a source into a connection
 * string, a connector opens connections from it, and a connection runs SQL directly or through
 * prepared statements. A run binds its arguments, executes while registered as the connection's
 * running call, and then yields a row count or rows fetched one at a time. Handles are shared:
 * rows and prepared statements hold a statement handle, which holds the connection handle, so
 * statements are freed before their connection. Failed calls become errors built from the driver's
 * diagnostics, and a lost connection marks the connection unusable.
 */
#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <mutex>
#include <optional>

#include "database/ysql/errors.h"
#include "database/ysql/odbc_diag.h"
#include "database/ysql/odbc_driver.h"
#include "database/ysql/odbc_placeholders.h"
#include "database/ysql/odbc_source.h"
#include "database/ysql/odbc_values.h"

namespace ysql {

namespace {

using odbc::DiagError;
using odbc::Succeeded;

// The process's one ODBC environment, made on first use and never freed.
rt::Result<SQLHENV> Environment() {
  // A static initializer, so concurrent first calls wait for one attempt. Its outcome is kept
  // either way: after a failure, later calls return the same error without trying again.
  static const rt::Result<SQLHENV> env = []() -> rt::Result<SQLHENV> {
    SQLHENV h = SQL_NULL_HENV;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h))) {
      return {SQL_NULL_HENV, rt::NewError("odbc: no environment handle from the driver manager")};
    }
    // The driver manager needs the version before it will allocate a connection handle from this
    // environment.
    const SQLRETURN rc = SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!Succeeded(rc)) return {SQL_NULL_HENV, DiagError("odbc", "environment", SQL_HANDLE_ENV, h, rc)};
    return {h, nullptr};
  }();
  return env;
}

// What a connection knows of its dialect.
struct DialectInfo {
  const char* name;
  // Without marks the SQL text goes to the driver unchanged.
  std::optional<PlaceholderStyle> marks;
};

DialectInfo InfoOf(OdbcDialect d) {
  switch (d) {
    case OdbcDialect::kSqlServer:
      return {"sqlserver", kSqlServerMarks};
    case OdbcDialect::kOracle:
      return {"oracle", kOracleMarks};
    default:
      return {"odbc", std::nullopt};
  }
}

// A connection handle, disconnected and freed once the connection and
// every statement on it are gone.
struct DbcHandle {
  SQLHDBC h = SQL_NULL_HDBC;
  bool connected = false;
  // SQLDisconnect has to come before the free, and connected keeps it from running on a handle
  // whose connect failed or was never tried.
  ~DbcHandle() {
    if (connected) SQLDisconnect(h);
    SQLFreeHandle(SQL_HANDLE_DBC, h);
  }
};

struct StmtHandle {
  std::shared_ptr<DbcHandle> dbc;
  SQLHSTMT h = SQL_NULL_HSTMT;
  // How many parameters the last run bound.
  std::size_t bound_params = 0;
  // The body runs before dbc is released, so the statement handle goes before its connection
  // handle even when this is the last owner.
  ~StmtHandle() { SQLFreeHandle(SQL_HANDLE_STMT, h); }
};
using StmtPtr = std::shared_ptr<StmtHandle>;

class OdbcConn;

// Marks stmt as the call running on its connection while it lives, so
// that Cancel reaches it.
class Running {
 public:
  Running(OdbcConn& conn, SQLHSTMT stmt);
  ~Running();
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

 private:
  OdbcConn& conn_;
};

// Rows and prepared statements keep a plain reference to this object, so it must outlive their
// use; sharing dbc_ keeps only the ODBC handle alive.
class OdbcConn final : public DriverConn {
 public:
  OdbcConn(std::shared_ptr<DbcHandle> dbc, DialectInfo info) : dbc_(std::move(dbc)), info_(info) {}

  rt::Result<ExecResult> Exec(const std::string& sql, const Values& args) override;
  rt::Result<std::unique_ptr<DriverRows>> Query(const std::string& sql, const Values& args) override;
  rt::Result<std::unique_ptr<DriverStmt>> Prepare(const std::string& sql) override;
  rt::error Begin() override;
  rt::error Commit() override { return EndTransaction(SQL_COMMIT, "commit"); }
  rt::error Rollback() override { return EndTransaction(SQL_ROLLBACK, "rollback"); }
  rt::error Ping() override;
  bool Usable() const override { return !broken_.load(); }
  void Cancel() override {
    // The lock is held through SQLCancel, so ~Running has to wait and the handle cannot be freed
    // under the call. The running call itself does not hold the lock, so Cancel can come from
    // another thread while it blocks.
    std::lock_guard lock(running_mu_);
    if (running_ != SQL_NULL_HSTMT) SQLCancel(running_);
  }

  // The statement text for the driver.
  OdbcStatementText Text(const std::string& sql) const {
    if (!info_.marks) return {sql, {}};
    return ToOdbcPlaceholders(sql, *info_.marks);
  }
  rt::Result<StmtPtr> NewStatement();
  // The error of a failed call on stmt; a lost connection marks this one
  // unusable.
  rt::error StmtError(std::string_view what, SQLHSTMT stmt, SQLRETURN rc) {
    // Read at once, since the next ODBC call on the same handle clears its diagnostics.
    const odbc::Diagnostics d = odbc::ReadDiagnostics(SQL_HANDLE_STMT, stmt);
    if (odbc::ConnectionLost(d.first_state)) broken_ = true;
    return DiagError(info_.name, what, d, rc);
  }
  // Runs a statement that changes rows and reads how many.
  rt::Result<ExecResult> Execute(SQLHSTMT stmt, SQLRETURN rc);

 private:
  friend class Running;
  rt::error EndTransaction(SQLSMALLINT completion, std::string_view what);
  rt::error ConnError(std::string_view what, SQLRETURN rc) {
    const odbc::Diagnostics d = odbc::ReadDiagnostics(SQL_HANDLE_DBC, dbc_->h);
    if (odbc::ConnectionLost(d.first_state)) broken_ = true;
    return DiagError(info_.name, what, d, rc);
  }

  std::shared_ptr<DbcHandle> dbc_;
  DialectInfo info_;
  std::atomic<bool> broken_{false};
  std::mutex running_mu_;
  // Guarded by running_mu_, and null while no call is running, which makes Cancel do nothing.
  // There is one slot, so calls on a connection must not overlap.
  SQLHSTMT running_ = SQL_NULL_HSTMT;
};

Running::Running(OdbcConn& conn, SQLHSTMT stmt) : conn_(conn) {
  std::lock_guard lock(conn_.running_mu_);
  conn_.running_ = stmt;
}
Running::~Running() {
  std::lock_guard lock(conn_.running_mu_);
  conn_.running_ = SQL_NULL_HSTMT;
}

rt::Result<StmtPtr> OdbcConn::NewStatement() {
  auto stmt = std::make_shared<StmtHandle>();
  stmt->dbc = dbc_;
  const SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, dbc_->h, &stmt->h);
  if (!Succeeded(rc)) return {nullptr, ConnError("statement", rc)};
  return {std::move(stmt), nullptr};
}

rt::Result<ExecResult> OdbcConn::Execute(SQLHSTMT stmt, SQLRETURN rc) {
  // A searched change that meets no row reports no data.
  if (!Succeeded(rc) && rc != SQL_NO_DATA) return {{}, StmtError("exec", stmt, rc)};
  SQLLEN count = 0;
  ExecResult result;
  // A failure to count leaves the statement itself successful: the error is stored in
  // rows_affected and Execute still returns a result.
  if (SQLRETURN crc = SQLRowCount(stmt, &count); !Succeeded(crc)) {
    result.rows_affected = {0, StmtError("rows affected", stmt, crc)};
  } else {
    // A driver gives -1 when it has no count; that becomes 0, while 3 stays 3.
    result.rows_affected = {count < 0 ? 0 : static_cast<std::int64_t>(count), nullptr};
  }
  result.last_insert_id = {0, rt::NewError(std::string(info_.name) + ": LastInsertId is not supported")};
  // Closes a cursor if the statement opened one, so that a prepared handle can be executed again;
  // with none open it does nothing.
  SQLFreeStmt(stmt, SQL_CLOSE);
  return {std::move(result), nullptr};
}

// The columns of a result with their SQL types.
struct Described {
  std::vector<ColumnInfo> columns;
  std::vector<SQLSMALLINT> types;
};
using DescribedPtr = std::shared_ptr<const Described>;

// Owns the bound arguments along with the statement handle, so they last as long as the rows.
// Describe must succeed before Columns or Next is used, as both rely on described_ being set;
// QueryOn sees to it.
class OdbcRows final : public DriverRows {
 public:
  OdbcRows(OdbcConn& conn, StmtPtr stmt, odbc::BoundArgs args, DescribedPtr described)
      : conn_(conn), stmt_(std::move(stmt)), args_(std::move(args)), described_(std::move(described)) {}
  ~OdbcRows() override { (void)Close(); }

  // Reads the columns unless they were given.
  rt::error Describe() {
    if (described_ != nullptr) return nullptr;
    auto d = std::make_shared<Described>();
    const SQLRETURN rc = odbc::DescribeColumns(stmt_->h, d->columns, d->types);
    if (!Succeeded(rc)) return conn_.StmtError("describe", stmt_->h, rc);
    described_ = std::move(d);
    return nullptr;
  }
  const DescribedPtr& Description() const { return described_; }
  const std::vector<ColumnInfo>& Columns() const override { return described_->columns; }
  rt::Result<bool> Next(Values& row) override {
    if (stmt_ == nullptr) return {false, ErrRowsClosed()};
    SQLRETURN rc;
    {
      Running running(conn_, stmt_->h);
      rc = SQLFetch(stmt_->h);
    }
    if (rc == SQL_NO_DATA) return {false, nullptr};
    if (!Succeeded(rc)) return {false, conn_.StmtError("fetch", stmt_->h, rc)};
    const Described& d = *described_;
    row.resize(d.columns.size());
    for (std::size_t i = 0; i < d.columns.size(); ++i) {
      // ODBC counts columns from 1, so i = 0 reads column 1. The ascending order matters, as
      // drivers need not support going back to an earlier column.
      rc = odbc::ReadColumn(stmt_->h, static_cast<SQLUSMALLINT>(i + 1), d.types[i], row[i]);
      if (!Succeeded(rc)) return {false, conn_.StmtError("read column " + d.columns[i].name, stmt_->h, rc)};
    }
    return {true, nullptr};
  }
  rt::error Close() override {
    if (stmt_ == nullptr) return nullptr;
    // The cursor is closed before the reference is dropped, because a prepared statement may own
    // the same handle and execute it next. A second Close finds stmt_ null and returns.
    SQLFreeStmt(stmt_->h, SQL_CLOSE);
    stmt_.reset();
    return nullptr;
  }

 private:
  OdbcConn& conn_;
  StmtPtr stmt_;
  odbc::BoundArgs args_;
  DescribedPtr described_;
};

// Runs execute (SQLExecDirect or SQLExecute) on stmt with args bound and
// gives its rows, with the columns of described when given.
template <class F>
rt::Result<std::unique_ptr<OdbcRows>> QueryOn(OdbcConn& conn, StmtPtr stmt, const Values& args, F&& execute,
                                              DescribedPtr described = nullptr) {
  // Parameters are bound by address, so bound has to live through execute; it then moves into the
  // rows.
  odbc::BoundArgs bound;
  if (SQLRETURN rc = bound.Bind(stmt->h, stmt->bound_params, args); !Succeeded(rc)) {
    return {nullptr, conn.StmtError("bind", stmt->h, rc)};
  }
  SQLRETURN rc;
  {
    Running running(conn, stmt->h);
    rc = execute(stmt->h);
  }
  if (!Succeeded(rc) && rc != SQL_NO_DATA) return {nullptr, conn.StmtError("query", stmt->h, rc)};
  auto rows = std::make_unique<OdbcRows>(conn, std::move(stmt), std::move(bound), std::move(described));
  if (rt::error err = rows->Describe()) return {nullptr, err};
  return {std::move(rows), nullptr};
}

rt::Result<ExecResult> OdbcConn::Exec(const std::string& sql, const Values& args) {
  const OdbcStatementText text = Text(sql);
  Values store;
  auto [arranged, aerr] = text.Arrange(args, store);
  if (aerr) return {{}, aerr};
  auto [stmt, err] = NewStatement();
  if (err) return {{}, err};
  odbc::BoundArgs bound;
  if (SQLRETURN rc = bound.Bind(stmt->h, stmt->bound_params, *arranged); !Succeeded(rc)) {
    return {{}, StmtError("bind", stmt->h, rc)};
  }
  SQLRETURN rc;
  {
    Running running(*this, stmt->h);
    rc = SQLExecDirect(stmt->h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.sql.c_str())), SQL_NTS);
  }
  return Execute(stmt->h, rc);
}

rt::Result<std::unique_ptr<DriverRows>> OdbcConn::Query(const std::string& sql, const Values& args) {
  const OdbcStatementText text = Text(sql);
  Values store;
  auto [arranged, aerr] = text.Arrange(args, store);
  if (aerr) return {nullptr, aerr};
  auto [stmt, err] = NewStatement();
  if (err) return {nullptr, err};
  auto [rows, qerr] = QueryOn(*this, std::move(stmt), *arranged, [&](SQLHSTMT h) {
    return SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.sql.c_str())), SQL_NTS);
  });
  return {std::move(rows), qerr};
}

class OdbcStmt final : public DriverStmt {
 public:
  OdbcStmt(OdbcConn& conn, OdbcStatementText text, StmtPtr stmt)
      : conn_(conn), text_(std::move(text)), stmt_(std::move(stmt)) {}

  rt::error PrepareOn(SQLHSTMT h) {
    const SQLRETURN rc = SQLPrepare(h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text_.sql.c_str())), SQL_NTS);
    return Succeeded(rc) ? nullptr : conn_.StmtError("prepare", h, rc);
  }
  rt::Result<ExecResult> Exec(const Values& args) override {
    if (stmt_ == nullptr) return {{}, ErrStmtClosed()};
    Values store;
    auto [arranged, aerr] = text_.Arrange(args, store);
    if (aerr) return {{}, aerr};
    auto [stmt, err] = Free();
    if (err) return {{}, err};
    odbc::BoundArgs bound;
    if (SQLRETURN rc = bound.Bind(stmt->h, stmt->bound_params, *arranged); !Succeeded(rc)) {
      return {{}, conn_.StmtError("bind", stmt->h, rc)};
    }
    SQLRETURN rc;
    {
      Running running(conn_, stmt->h);
      rc = SQLExecute(stmt->h);
    }
    return conn_.Execute(stmt->h, rc);
  }
  rt::Result<std::unique_ptr<DriverRows>> Query(const Values& args) override {
    if (stmt_ == nullptr) return {nullptr, ErrStmtClosed()};
    Values store;
    auto [arranged, aerr] = text_.Arrange(args, store);
    if (aerr) return {nullptr, aerr};
    auto [stmt, err] = Free();
    if (err) return {nullptr, err};
    // A prepared statement's columns stay those of its first result.
    auto [rows, qerr] = QueryOn(
        conn_, std::move(stmt), *arranged, [](SQLHSTMT h) { return SQLExecute(h); }, described_);
    // The first successful query stores its description, and later ones hand it to QueryOn, which
    // then skips asking the driver.
    if (rows != nullptr) described_ = rows->Description();
    return {std::move(rows), qerr};
  }
  rt::error Close() override {
    // Drops this statement's share only; rows still open keep the handle and can be read to their
    // end.
    stmt_.reset();
    return nullptr;
  }

 private:
  // The prepared handle when no open rows hold it, else a new handle with
  // the statement prepared again.
  rt::Result<StmtPtr> Free() {
    // A count of 1 means stmt_ is the sole owner. The first Query gets a copy that its rows keep,
    // making 2; a second Query before those rows close sees 2 and prepares anew. Closing the rows
    // brings the count back to 1.
    if (stmt_.use_count() == 1) return {stmt_, nullptr};
    auto [fresh, err] = conn_.NewStatement();
    if (err) return {nullptr, err};
    if (rt::error perr = PrepareOn(fresh->h)) return {nullptr, perr};
    // Not stored in stmt_, so this handle serves one run and is freed with its rows or at the end
    // of Exec.
    return {std::move(fresh), nullptr};
  }

  OdbcConn& conn_;
  OdbcStatementText text_;
  StmtPtr stmt_;
  DescribedPtr described_;
};

rt::Result<std::unique_ptr<DriverStmt>> OdbcConn::Prepare(const std::string& sql) {
  auto [stmt, err] = NewStatement();
  if (err) return {nullptr, err};
  // stmt is copied, so the handle has two owners until this function returns; then the new
  // statement holds it alone, as Free expects.
  auto prepared = std::make_unique<OdbcStmt>(*this, Text(sql), stmt);
  if (rt::error perr = prepared->PrepareOn(stmt->h)) return {nullptr, perr};
  return {std::move(prepared), nullptr};
}

rt::error OdbcConn::Begin() {
  // ODBC has no call to begin: with autocommit off, the next statement opens the transaction,
  // which lasts until SQLEndTran.
  const SQLRETURN rc =
      SQLSetConnectAttr(dbc_->h, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
  return Succeeded(rc) ? nullptr : ConnError("begin", rc);
}

// Ends the transaction first and restores autocommit second, whatever the first step gave, so
// later statements outside a transaction commit on their own again. If both steps fail, the error
// of the first is returned.
rt::error OdbcConn::EndTransaction(SQLSMALLINT completion, std::string_view what) {
  SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_->h, completion);
  // Read before the rollback below, which would replace the diagnostics.
  rt::error err = Succeeded(rc) ? nullptr : ConnError(what, rc);
  // Autocommit back on would commit a transaction still open.
  if (err && completion == SQL_COMMIT) SQLEndTran(SQL_HANDLE_DBC, dbc_->h, SQL_ROLLBACK);
  rc = SQLSetConnectAttr(dbc_->h, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
  if (!Succeeded(rc)) {
    // A connection left in manual commit would hold the next caller's
    // statements in a transaction.
    broken_ = true;
    if (!err) err = ConnError(what, rc);
  }
  return err;
}

rt::error OdbcConn::Ping() {
  SQLUINTEGER dead = SQL_CD_FALSE;
  // Asks for an attribute instead of running a statement. Only a clear report of a dead connection
  // counts; if the attribute cannot be read, the connection stays usable.
  const SQLRETURN rc = SQLGetConnectAttr(dbc_->h, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
  if (Succeeded(rc) && dead == SQL_CD_TRUE) {
    broken_ = true;
    return ErrBadConn();
  }
  return nullptr;
}

class OdbcConnector final : public Connector {
 public:
  OdbcConnector(OdbcSource source, std::string password, DialectInfo info)
      : source_(std::move(source)), password_(std::move(password)), info_(info) {}

  rt::Result<std::unique_ptr<DriverConn>> Connect() override {
    auto [env, eerr] = Environment();
    if (eerr) return {nullptr, eerr};
    auto dbc = std::make_shared<DbcHandle>();
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc->h))) {
      return {nullptr, DiagError(info_.name, "connect", SQL_HANDLE_ENV, env, SQL_ERROR)};
    }
    // Reads the diagnostics from the handle in dbc, so it can be used only until dbc is moved into
    // the connection below.
    auto fail = [&](SQLRETURN rc) {
      return rt::Result<std::unique_ptr<DriverConn>>{
          nullptr, DiagError(info_.name, "connect", SQL_HANDLE_DBC, dbc->h, rc, password_)};
    };
    SQLRETURN rc = SQL_SUCCESS;
    // The timeout has to be set before connecting; zero or less leaves the driver's default.
    if (source_.login_timeout_seconds > 0) {
      rc = SQLSetConnectAttr(dbc->h, SQL_ATTR_LOGIN_TIMEOUT,
                             reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(source_.login_timeout_seconds)), 0);
      if (!Succeeded(rc)) return fail(rc);
    }
    if (!source_.trace_file.empty()) {
      // The file is named before tracing is turned on, so the trace starts in it.
      rc = SQLSetConnectAttr(dbc->h, SQL_ATTR_TRACEFILE, const_cast<char*>(source_.trace_file.c_str()), SQL_NTS);
      if (Succeeded(rc)) {
        rc = SQLSetConnectAttr(dbc->h, SQL_ATTR_TRACE, reinterpret_cast<SQLPOINTER>(SQL_OPT_TRACE_ON), 0);
      }
      if (!Succeeded(rc)) return fail(rc);
    }
    SQLSMALLINT out_length = 0;
    rc = SQLDriverConnect(dbc->h, nullptr,
                          reinterpret_cast<SQLCHAR*>(const_cast<char*>(source_.connection_string.c_str())), SQL_NTS,
                          nullptr, 0, &out_length, SQL_DRIVER_NOPROMPT);
    if (!Succeeded(rc)) return fail(rc);
    dbc->connected = true;
    return {std::make_unique<OdbcConn>(std::move(dbc), info_), nullptr};
  }

 private:
  OdbcSource source_;
  std::string password_;
  DialectInfo info_;
};

class OdbcDriver final : public Driver {
 public:
  OdbcDriver(OdbcDialect dialect, bool translate) : dialect_(dialect), translate_(translate) {}

  rt::Result<std::shared_ptr<Connector>> OpenConnector(const std::string& source) override {
    // Starts as the source unchanged, which stands for connection-string drivers and for dialects
    // with no translation.
    rt::Result<OdbcSource> translated{OdbcSource{source}, nullptr};
    if (translate_ && dialect_ == OdbcDialect::kSqlServer) translated = SqlServerOdbcSource(source);
    if (translate_ && dialect_ == OdbcDialect::kOracle) translated = OracleOdbcSource(source);
    if (translated.err) return {nullptr, translated.err};
    // The password is masked wherever a driver's message repeats it.
    std::string password;
    for (const auto& [key, value] : ParseOdbcConnectionString(translated.value.connection_string).value) {
      // Keys are compared in upper case on a copy, so "Pwd" and "pwd" both match. The cast matters
      // because std::toupper is undefined for negative char values.
      std::string k = key;
      for (char& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (k == "PWD" || k == "PASSWORD") password = value;
    }
    return {std::make_shared<OdbcConnector>(std::move(translated.value), std::move(password), InfoOf(dialect_)),
            nullptr};
  }

 private:
  OdbcDialect dialect_;
  bool translate_;
};

}  // namespace

std::shared_ptr<Driver> NewOdbcDriver(OdbcDialect dialect) { return std::make_shared<OdbcDriver>(dialect, true); }

// Takes an ODBC connection string as it is; marks only picks the placeholder style and the name in
// errors.
std::shared_ptr<Driver> NewOdbcConnectionStringDriver(OdbcDialect marks) {
  return std::make_shared<OdbcDriver>(marks, false);
}

}  // namespace ysql
