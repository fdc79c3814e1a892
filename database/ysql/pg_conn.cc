/*
 * Connects to a PostgreSQL server through libpq and runs statements for the connection layer. A
 * source is parsed and sorted once into connection options, which each new connection reuses.
 * Direct, prepared and transaction statements pass through PgConn::Send, which checks the
 * connection, encodes the arguments, lets a cancel request through only while libpq is at work,
 * and turns a bad result into an error. Results arrive complete and as text, so rows are read
 * without touching the connection again; a prepared statement, in contrast, needs its connection
 * to outlive it.
 */
#include <libpq-fe.h>

#include <map>
#include <set>
#include <unordered_map>

#include "database/ysql/errors.h"
#include "database/ysql/pg_cancel.h"
#include "database/ysql/pg_driver.h"
#include "database/ysql/pg_source.h"
#include "database/ysql/pg_value.h"
#include "internal/rt/format.h"

namespace ysql {

namespace {

using ResultPtr = std::unique_ptr<PGresult, decltype(&PQclear)>;

ResultPtr Own(PGresult* r) { return ResultPtr(r, &PQclear); }

// libpq ends its messages with a newline, which would otherwise land in the middle of a composed
// error text.
std::string TrimEnd(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

// The keys libpq takes as connection options.
const std::set<std::string, std::less<>>& LibpqKeys() {
  // Built on first use and never freed, so the reference stays valid until the process ends. The
  // names come from the linked libpq itself, so a key that a newer library adds is passed on as an
  // option without a change here.
  static const auto* keys = [] {
    auto* set = new std::set<std::string, std::less<>>();
    PQconninfoOption* options = PQconndefaults();
    for (PQconninfoOption* o = options; o != nullptr && o->keyword != nullptr; ++o) set->insert(o->keyword);
    PQconninfoFree(options);
    return set;
  }();
  return *keys;
}

// Letters, digits, "_" and "." only: the key is written unescaped into "-c key=value", where a
// blank would start another switch. The dot admits names with a prefix, such as app.user.
bool IsSettingName(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.') return false;
  }
  return true;
}

// A value in libpq's "options": blanks and backslashes escaped.
std::string OptionValue(std::string_view v) {
  std::string out;
  for (char c : v) {
    if (c == '\\' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') out += '\\';
    out += c;
  }
  return out;
}

// The connection options of a source: libpq's keys with their last values,
// and every other key as a session setting in "options".
struct ConnectOptions {
  std::vector<std::string> keys;
  std::vector<std::string> values;
};

// Sorts the pairs into two maps, where a later pair overwrites an earlier one of the same key. The
// source "host=h timezone=UTC search_path=app" gives host=h and options="-c search_path=app -c
// timezone=UTC"; the settings come out in key order, not source order.
rt::Result<ConnectOptions> ConnectOptionsOf(const PgSource& source) {
  std::map<std::string, std::string> known;
  std::map<std::string, std::string> settings;
  rt::Int position = 0;
  for (const auto& [key, value] : source.pairs) {
    // Counts from 1, so the error can point at a pair without showing any of its text.
    ++position;
    if (LibpqKeys().count(key) != 0) {
      known[key] = value;
    } else if (IsSettingName(key)) {
      settings[key] = value;
    } else {
      // Not named: a broken source may have split a password into keys.
      return {{}, rt::NewError(rt::Sprintf("postgres: source: key %d is neither a connection option nor a setting name",
                                           position))};
    }
  }
  // Switches the source gave in its own "options" stay in front, and the settings are appended
  // after them. The lookup adds an empty entry when there was none, which is why it is erased
  // below if nothing fills it.
  std::string options = known["options"];
  for (const auto& [key, value] : settings) {
    if (!options.empty()) options += ' ';
    options += "-c " + key + "=" + OptionValue(value);
  }
  if (options.empty()) {
    known.erase("options");
  } else {
    known["options"] = options;
  }
  // Only a default: an encoding named in the source is already in the map and stays.
  known.try_emplace("client_encoding", "UTF8");
  ConnectOptions out;
  for (auto& [key, value] : known) {
    out.keys.push_back(key);
    out.values.push_back(std::move(value));
  }
  return {std::move(out), nullptr};
}

// A server's error from a result, or the connection's message.
rt::error ResultError(PGconn* conn, const PGresult* r) {
  const char* state = r != nullptr ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  const char* primary = r != nullptr ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  // Errors that libpq raises itself, such as a lost connection, carry no SQLSTATE. They become a
  // plain error with the result's message or, when that is missing or empty, the connection's.
  if (state == nullptr || primary == nullptr) {
    std::string message = TrimEnd(r != nullptr && *PQresultErrorMessage(r) != '\0' ? PQresultErrorMessage(r)
                                                                                   : PQerrorMessage(conn));
    return rt::NewError("postgres: " + message);
  }
  const char* severity = PQresultErrorField(r, PG_DIAG_SEVERITY);
  std::int64_t code = 0;
  // Reads the state as a decimal number: "23505" gives 23505, while "42P01" stops at the P and
  // gives 0. The full state remains in the text either way.
  for (const char* c = state; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') {
      code = 0;
      break;
    }
    code = code * 10 + (*c - '0');
  }
  std::string text = rt::Sprintf("%s: %s (SQLSTATE %s)", std::string(severity != nullptr ? severity : "ERROR"),
                                 std::string(primary), std::string(state));
  return std::make_shared<ServerError>(code, primary, std::move(text));
}

class PgConn;

class PgRows final : public DriverRows {
 public:
  PgRows(ResultPtr result, std::vector<ColumnInfo> columns, std::vector<PgOid> oids)
      : result_(std::move(result)), columns_(std::move(columns)), oids_(std::move(oids)) {}
  const std::vector<ColumnInfo>& Columns() const override { return columns_; }
  rt::Result<bool> Next(Values& row) override {
    // After Close the result is gone and this reports the end of the rows instead of reading freed
    // memory.
    if (result_ == nullptr || next_ >= PQntuples(result_.get())) return {false, nullptr};
    row.resize(columns_.size());
    for (int i = 0; i < static_cast<int>(columns_.size()); ++i) {
      // PQgetvalue gives an empty string for a null as well, so only this check tells NULL from
      // ''.
      if (PQgetisnull(result_.get(), next_, i)) {
        row[i] = Null{};
      } else {
        row[i] = PgDecode(oids_[i], std::string_view(PQgetvalue(result_.get(), next_, i),
                                                     static_cast<std::size_t>(PQgetlength(result_.get(), next_, i))));
      }
    }
    ++next_;
    return {true, nullptr};
  }
  rt::error Close() override {
    result_.reset();
    return nullptr;
  }

 private:
  ResultPtr result_;
  std::vector<ColumnInfo> columns_;
  std::vector<PgOid> oids_;
  int next_ = 0;
};

class PgConn final : public DriverConn {
 public:
  // Takes ownership of conn, which must already be connected: the canceller draws its cancel
  // handle from it here.
  explicit PgConn(PGconn* conn) : conn_(conn), canceller_(conn) {}
  ~PgConn() override { PQfinish(conn_); }

  rt::Result<ExecResult> Exec(const std::string& sql, const Values& args) override {
    return ExecWith(args, [&](const PgParams& p) {
      // Without arguments the simple protocol is used, which accepts several statements in one
      // string, as in "CREATE ...; INSERT ...", and gives the last one's result. PQexecParams
      // takes a single statement. The final 0 asks for results in text form.
      return args.empty() ? PQexec(conn_, sql.c_str())
                          : PQexecParams(conn_, sql.c_str(), p.Count(), p.types.data(), p.values.data(),
                                         p.lengths.data(), p.formats.data(), 0);
    });
  }
  rt::Result<std::unique_ptr<DriverRows>> Query(const std::string& sql, const Values& args) override {
    return QueryWith(args, [&](const PgParams& p) {
      return PQexecParams(conn_, sql.c_str(), p.Count(), p.types.data(), p.values.data(), p.lengths.data(),
                          p.formats.data(), 0);
    });
  }
  rt::Result<std::unique_ptr<DriverStmt>> Prepare(const std::string& sql) override;
  rt::error Begin() override { return Simple("BEGIN"); }
  rt::error Commit() override { return Simple("COMMIT"); }
  rt::error Rollback() override { return Simple("ROLLBACK"); }
  // An empty statement still makes a round trip to the server, and Send accepts its
  // PGRES_EMPTY_QUERY answer as success.
  rt::error Ping() override { return Simple(""); }
  // Reads the status libpq remembers, without a round trip: a connection the server has dropped
  // looks usable until an operation on it fails. Ping finds out actively.
  bool Usable() const override { return PQstatus(conn_) == CONNECTION_OK; }
  void Cancel() override { canceller_.Cancel(); }

  // run(params) sends the statement and gives its result.
  template <class Run>
  rt::Result<ExecResult> ExecWith(const Values& args, Run&& run) {
    auto [r, err] = Send(args, run);
    if (err) return {{}, err};
    ExecResult out;
    const char* tuples = PQcmdTuples(r.get());
    // PQcmdTuples gives "2" after an UPDATE of two rows, and an empty string for commands that
    // count nothing, such as CREATE TABLE, which becomes 0.
    out.rows_affected = {*tuples == '\0' ? 0 : std::strtoll(tuples, nullptr, 10), nullptr};
    out.last_insert_id = {0, rt::NewError("postgres: LastInsertId is not supported by this driver")};
    return {std::move(out), nullptr};
  }
  template <class Run>
  rt::Result<std::unique_ptr<DriverRows>> QueryWith(const Values& args, Run&& run) {
    auto [r, err] = Send(args, run);
    if (err) return {nullptr, err};
    const int n = PQnfields(r.get());
    std::vector<ColumnInfo> columns(static_cast<std::size_t>(n));
    std::vector<PgOid> oids(static_cast<std::size_t>(n));
    // The column descriptions are copied out before the result moves into PgRows, since the names
    // PQfname returns belong to the result.
    for (int i = 0; i < n; ++i) {
      oids[i] = PQftype(r.get(), i);
      columns[i].name = PQfname(r.get(), i);
      columns[i].database_type = TypeName(oids[i]);
      columns[i].scan_type = PgScanType(oids[i]);
    }
    return {std::make_unique<PgRows>(std::move(r), std::move(columns), std::move(oids)), nullptr};
  }
  void Deallocate(const std::string& name) { Own(PQexec(conn_, ("DEALLOCATE " + name).c_str())); }

 private:
  template <class Run>
  rt::Result<ResultPtr> Send(const Values& args, Run&& run) {
    // Reported before anything is sent, so ErrBadConn from here means the statement did not run.
    if (PQstatus(conn_) != CONNECTION_OK) return {Own(nullptr), ErrBadConn()};
    auto [params, err] = PgParams::From(args);
    if (err) return {Own(nullptr), err};
    ResultPtr r = Own(nullptr);
    {
      // Covers just the libpq call. The guard's end takes the canceller's lock and so waits for a
      // cancel request still being sent; without that, the request could go out while the next
      // statement runs.
      PgCanceller::Running running(canceller_);
      r = Own(run(params));
    }
    const ExecStatusType status = PQresultStatus(r.get());
    // Any other status is an error, COPY included. A null result, as when memory runs out, is
    // caught first and leaves ResultError with the connection's message.
    if (r == nullptr || (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY)) {
      return {Own(nullptr), ResultError(conn_, r.get())};
    }
    return {std::move(r), nullptr};
  }
  rt::error Simple(const char* sql) {
    auto [r, err] = Exec(sql, {});
    return err;
  }
  // The upper-case catalogue name of a type, read from pg_type once per
  // connection when the built-in table lacks it.
  std::string TypeName(PgOid oid) {
    std::string name = PgTypeName(oid);
    if (!name.empty()) return name;
    // Types such as enums get their oid in each database, so the cache belongs to the connection.
    // The lookup runs only after the statement's own result is complete, when the connection is
    // free for another command.
    auto found = type_names_.find(oid);
    if (found != type_names_.end()) return found->second;
    const std::string text = std::to_string(oid);
    const char* values[] = {text.c_str()};
    ResultPtr r = Own(PQexecParams(conn_, "SELECT typname FROM pg_catalog.pg_type WHERE oid = $1::oid", 1, nullptr,
                                   values, nullptr, nullptr, 0));
    if (PQresultStatus(r.get()) == PGRES_TUPLES_OK && PQntuples(r.get()) == 1) {
      name = PQgetvalue(r.get(), 0, 0);
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    type_names_.emplace(oid, name);
    return name;
  }

  PGconn* conn_;
  PgCanceller canceller_;
  std::unordered_map<PgOid, std::string> type_names_;
  // Number of the last prepared statement. It only grows, even when preparing fails, so a name is
  // not used twice on a connection.
  int prepared_ = 0;

  friend class PgStmt;
};

class PgStmt final : public DriverStmt {
 public:
  // conn is borrowed and must outlive the statement.
  PgStmt(PgConn* conn, std::string name) : conn_(conn), name_(std::move(name)) {}
  rt::Result<ExecResult> Exec(const Values& args) override {
    return conn_->ExecWith(args, [&](const PgParams& p) { return Run(p); });
  }
  rt::Result<std::unique_ptr<DriverRows>> Query(const Values& args) override {
    return conn_->QueryWith(args, [&](const PgParams& p) { return Run(p); });
  }
  rt::error Close() override {
    // The name is emptied as it is taken, so a second Close sends nothing. The outcome of
    // DEALLOCATE is not reported.
    if (!name_.empty()) conn_->Deallocate(std::exchange(name_, {}));
    return nullptr;
  }

 private:
  // No parameter types go along: they were settled when the statement was prepared.
  PGresult* Run(const PgParams& p) {
    return PQexecPrepared(conn_->conn_, name_.c_str(), p.Count(), p.values.data(), p.lengths.data(),
                          p.formats.data(), 0);
  }
  PgConn* conn_;
  std::string name_;
};

rt::Result<std::unique_ptr<DriverStmt>> PgConn::Prepare(const std::string& sql) {
  const std::string name = "yx_stmt_" + std::to_string(++prepared_);
  // Passing no types lets the server infer them from the SQL. Going through Send gives preparation
  // the same connection check, cancelling and error text as running a statement.
  auto [r, err] = Send({}, [&](const PgParams&) { return PQprepare(conn_, name.c_str(), sql.c_str(), 0, nullptr); });
  if (err) return {nullptr, err};
  return {std::make_unique<PgStmt>(this, name), nullptr};
}

class PgConnector final : public Connector {
 public:
  explicit PgConnector(ConnectOptions options) : options_(std::move(options)) {}
  rt::Result<std::unique_ptr<DriverConn>> Connect() override {
    // The pointers refer to the strings in options_, which stay unchanged for the connector's
    // life. libpq finds the end of both arrays by the null entry added below.
    std::vector<const char*> keys, values;
    for (std::size_t i = 0; i < options_.keys.size(); ++i) {
      keys.push_back(options_.keys[i].c_str());
      values.push_back(options_.values[i].c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // expand_dbname 0: a dbname is a name, never another source.
    PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 0);
    if (conn == nullptr) return {nullptr, rt::NewError("postgres: connect: out of memory")};
    // A failed attempt still returns an object, which holds the message and has to be finished;
    // the message is copied out first because PQfinish frees it.
    if (PQstatus(conn) != CONNECTION_OK) {
      std::string message = TrimEnd(PQerrorMessage(conn));
      PQfinish(conn);
      return {nullptr, rt::NewError("postgres: connect: " + message)};
    }
    // Notices ("table does not exist, skipping") are the server's remarks,
    // not output of the program.
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
    return {std::make_unique<PgConn>(conn), nullptr};
  }

 private:
  const ConnectOptions options_;
};

class PgDriver final : public Driver {
 public:
  // Only reads the source, without contacting the server: a malformed source fails here, a wrong
  // password or host at the first Connect.
  rt::Result<std::shared_ptr<Connector>> OpenConnector(const std::string& source) override {
    auto [parsed, err] = ParsePgSource(source);
    if (err) return {nullptr, err};
    auto [options, oerr] = ConnectOptionsOf(parsed);
    if (oerr) return {nullptr, oerr};
    return {std::make_shared<PgConnector>(std::move(options)), nullptr};
  }
};

}  // namespace

std::shared_ptr<Driver> NewPgDriver() { return std::make_shared<PgDriver>(); }

}  // namespace ysql
