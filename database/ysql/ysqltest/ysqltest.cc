/*
 * Provides a driver that notes the calls made through it and either passes them to a real adapter
 * or answers them from a script. The driver makes connectors, these make connections, and
 * connections make statements, all holding the same Recorder. A null inner object at any of these
 * levels means scripted mode. Connections opened from one driver thus share one call log and one
 * queue of answers, in the order in which calls arrive.
 */
#include "database/ysql/ysqltest/ysqltest.h"

#include "internal/rt/format.h"

namespace ysqltest {

namespace {

// Serves rows from its own copy of a script answer, so the rows stay valid after the answer has
// left the queue.
class ScriptedRows final : public ysql::DriverRows {
 public:
  explicit ScriptedRows(ScriptRows rows) : rows_(std::move(rows)) {}
  const std::vector<ysql::ColumnInfo>& Columns() const override { return rows_.columns; }
  rt::Result<bool> Next(ysql::Values& row) override {
    // The end is false without an error, and further calls keep giving the same.
    if (next_ >= rows_.rows.size()) return {false, nullptr};
    row = rows_.rows[next_++];
    return {true, nullptr};
  }
  rt::error Close() override { return nullptr; }

 private:
  ScriptRows rows_;
  std::size_t next_ = 0;
};

// A connection that records and then passes on to inner, or answers from
// the script when there is no inner.
class RecordingConn final : public ysql::DriverConn {
 public:
  RecordingConn(std::shared_ptr<Recorder> rec, std::unique_ptr<ysql::DriverConn> inner)
      : rec_(std::move(rec)), inner_(std::move(inner)) {}

  rt::Result<ysql::ExecResult> Exec(const std::string& sql, const ysql::Values& args) override {
    // Recorded before the call is passed on, so calls that fail are in the log too.
    rec_->Record({"exec", sql, args});
    return inner_ ? inner_->Exec(sql, args) : ScriptedExec();
  }
  rt::Result<std::unique_ptr<ysql::DriverRows>> Query(const std::string& sql, const ysql::Values& args) override {
    rec_->Record({"query", sql, args});
    return inner_ ? inner_->Query(sql, args) : ScriptedQuery();
  }
  rt::Result<std::unique_ptr<ysql::DriverStmt>> Prepare(const std::string& sql) override;
  rt::error Begin() override { return Plain("begin", &ysql::DriverConn::Begin); }
  rt::error Commit() override { return Plain("commit", &ysql::DriverConn::Commit); }
  rt::error Rollback() override { return Plain("rollback", &ysql::DriverConn::Rollback); }
  // Pings are passed on without being recorded, so they do not appear among the calls a test
  // compares.
  rt::error Ping() override { return inner_ ? inner_->Ping() : nullptr; }
  bool Usable() const override { return inner_ ? inner_->Usable() : true; }
  void Cancel() override {
    if (inner_) inner_->Cancel();
  }

  rt::Result<ysql::ExecResult> ScriptedExec() {
    // Takes one answer from the queue, whatever its type: an answer of the wrong type is used up
    // as well and is not kept for a later query.
    std::optional<Answer> a = rec_->Next();
    // An exhausted script is no error: an exec then reports 0 rows affected and a last insert id
    // of 0.
    if (!a) return {ysql::ExecResult{{0, nullptr}, {0, nullptr}}, nullptr};
    if (auto* err = std::get_if<rt::error>(&*a)) return {{}, *err};
    if (auto* r = std::get_if<ScriptResult>(&*a)) return {ysql::ExecResult{r->rows_affected, r->last_insert_id}, nullptr};
    // Only rows are left at this point, which cannot answer an exec, so a script out of step with
    // the calls shows up as an error.
    return {{}, rt::NewError("ysqltest: the script answers an exec with rows")};
  }
  rt::Result<std::unique_ptr<ysql::DriverRows>> ScriptedQuery() {
    std::optional<Answer> a = rec_->Next();
    // Without an answer a query succeeds with no columns and no rows.
    if (!a) return {std::make_unique<ScriptedRows>(ScriptRows{}), nullptr};
    if (auto* err = std::get_if<rt::error>(&*a)) return {nullptr, *err};
    if (auto* r = std::get_if<ScriptRows>(&*a)) return {std::make_unique<ScriptedRows>(*r), nullptr};
    return {nullptr, rt::NewError("ysqltest: the script answers a query with a write result")};
  }

 private:
  rt::error Plain(const char* kind, rt::error (ysql::DriverConn::*op)()) {
    // Begin, Commit and Rollback are logged with their kind alone. In scripted mode they succeed
    // without taking an answer, so a pushed error waits for the next exec or query.
    rec_->Record({kind, "", {}});
    return inner_ ? ((*inner_).*op)() : nullptr;
  }

  std::shared_ptr<Recorder> rec_;
  std::unique_ptr<ysql::DriverConn> inner_;
};

// Records under the same kinds as direct calls, "exec" and "query", with the SQL kept from
// Prepare; the log tells a prepared call only by the "prepare" entry before it.
class RecordingStmt final : public ysql::DriverStmt {
 public:
  RecordingStmt(std::shared_ptr<Recorder> rec, RecordingConn* conn, std::string sql,
                std::unique_ptr<ysql::DriverStmt> inner)
      : rec_(std::move(rec)), conn_(conn), sql_(std::move(sql)), inner_(std::move(inner)) {}
  rt::Result<ysql::ExecResult> Exec(const ysql::Values& args) override {
    rec_->Record({"exec", sql_, args});
    return inner_ ? inner_->Exec(args) : conn_->ScriptedExec();
  }
  rt::Result<std::unique_ptr<ysql::DriverRows>> Query(const ysql::Values& args) override {
    rec_->Record({"query", sql_, args});
    return inner_ ? inner_->Query(args) : conn_->ScriptedQuery();
  }
  rt::error Close() override { return inner_ ? inner_->Close() : nullptr; }

 private:
  std::shared_ptr<Recorder> rec_;
  // Borrowed, not owned: the connection must outlive the statement, which calls it when there is
  // no inner statement.
  RecordingConn* conn_;
  std::string sql_;
  std::unique_ptr<ysql::DriverStmt> inner_;
};

rt::Result<std::unique_ptr<ysql::DriverStmt>> RecordingConn::Prepare(const std::string& sql) {
  rec_->Record({"prepare", sql, {}});
  std::unique_ptr<ysql::DriverStmt> inner;
  if (inner_) {
    auto [made, err] = inner_->Prepare(sql);
    // A failed prepare stays in the log, but no statement is made.
    if (err) return {nullptr, err};
    inner = std::move(made);
  }
  return {std::make_unique<RecordingStmt>(rec_, this, sql, std::move(inner)), nullptr};
}

class RecordingConnector final : public ysql::Connector {
 public:
  RecordingConnector(std::shared_ptr<Recorder> rec, std::shared_ptr<ysql::Connector> inner)
      : rec_(std::move(rec)), inner_(std::move(inner)) {}
  rt::Result<std::unique_ptr<ysql::DriverConn>> Connect() override {
    std::unique_ptr<ysql::DriverConn> conn;
    // In scripted mode the connection is made with no inner one, and connecting cannot fail here.
    if (inner_) {
      auto [made, err] = inner_->Connect();
      if (err) return {nullptr, err};
      conn = std::move(made);
    }
    return {std::make_unique<RecordingConn>(rec_, std::move(conn)), nullptr};
  }

 private:
  std::shared_ptr<Recorder> rec_;
  std::shared_ptr<ysql::Connector> inner_;
};

class RecordingDriver final : public ysql::Driver {
 public:
  RecordingDriver(std::shared_ptr<Recorder> rec, std::string target) : rec_(std::move(rec)), target_(std::move(target)) {}
  rt::Result<std::shared_ptr<ysql::Connector>> OpenConnector(const std::string& source) override {
    std::shared_ptr<ysql::Connector> inner;
    if (!target_.empty()) {
      // The target is looked up when a source is opened, not at registration, so the adapter may
      // be registered after the recorder.
      std::shared_ptr<ysql::Driver> d = ysql::LookupDriver(target_);
      if (!d) return {nullptr, rt::NewError(rt::Sprintf("ysqltest: no adapter %q to pass on to", target_))};
      auto [made, err] = d->OpenConnector(source);
      if (err) return {nullptr, err};
      // If there was no target, inner is still null, and the connector passes that on to its
      // connections.
      inner = std::move(made);
    }
    return {std::make_shared<RecordingConnector>(rec_, std::move(inner)), nullptr};
  }

 private:
  std::shared_ptr<Recorder> rec_;
  std::string target_;
};

}  // namespace

std::shared_ptr<Recorder> Recorder::Register(const std::string& wireName, const std::string& target) {
  auto rec = std::make_shared<Recorder>();
  // The driver and the caller share the recorder, so a test can read the log while the pool still
  // uses it.
  ysql::Register(wireName, std::make_shared<RecordingDriver>(rec, target));
  return rec;
}

std::shared_ptr<Recorder> Recorder::RegisterScripted(const std::string& wireName) {
  auto rec = std::make_shared<Recorder>();
  ysql::Register(wireName, std::make_shared<RecordingDriver>(rec, ""));
  return rec;
}

void Recorder::Push(Answer answer) {
  // The one mutex guards both the script and the log, as calls may come from several connections
  // at once.
  std::lock_guard lock(mu_);
  script_.push_back(std::move(answer));
}

std::vector<Call> Recorder::Calls() const {
  std::lock_guard lock(mu_);
  // Returns a copy made under the lock, so calls recorded later do not change what the test holds.
  return calls_;
}

void Recorder::Clear() {
  std::lock_guard lock(mu_);
  // Only the log is emptied; answers still waiting in the script stay for the calls that follow.
  calls_.clear();
}

void Recorder::Record(Call call) {
  std::lock_guard lock(mu_);
  calls_.push_back(std::move(call));
}

std::optional<Answer> Recorder::Next() {
  std::lock_guard lock(mu_);
  // Tells an exhausted script apart from a scripted answer and leaves the default to the caller.
  if (script_.empty()) return std::nullopt;
  // Answers leave in the order they were pushed, and each is given out once.
  Answer a = std::move(script_.front());
  script_.pop_front();
  return a;
}

}  // namespace ysqltest
