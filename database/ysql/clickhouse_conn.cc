#include <curl/curl.h>

#include <atomic>
#include <mutex>

#include "database/ysql/clickhouse_batch.h"
#include "database/ysql/clickhouse_driver.h"
#include "database/ysql/clickhouse_error.h"
#include "database/ysql/clickhouse_literal.h"
#include "database/ysql/clickhouse_source.h"
#include "database/ysql/clickhouse_tsv.h"
#include "internal/rt/format.h"

namespace ysql {

namespace {

class ClickhouseRows final : public DriverRows {
 public:
  explicit ClickhouseRows(ClickhouseTable table) : table_(std::move(table)) {}
  const std::vector<ColumnInfo>& Columns() const override { return table_.columns; }
  rt::Result<bool> Next(Values& row) override {
    if (next_ >= table_.rows.size()) return {false, nullptr};
    row = std::move(table_.rows[next_++]);
    return {true, nullptr};
  }
  rt::error Close() override {
    table_.rows.clear();
    next_ = 0;
    return nullptr;
  }

 private:
  ClickhouseTable table_;
  std::size_t next_ = 0;
};

std::size_t Collect(char* data, std::size_t size, std::size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

ExecResult NoCounts() {
  ExecResult r;
  r.rows_affected = {0, nullptr};
  r.last_insert_id = {0, rt::NewError("clickhouse: LastInsertId is not supported by this driver")};
  return r;
}

class ClickhouseConn final : public DriverConn {
 public:
  ClickhouseConn(CURL* curl, const ClickhouseSource& source) : curl_(curl), source_(source) {
    url_ = source.Url();
    url_ += url_.find('?') == std::string::npos ? '?' : '&';
    // The whole answer is made before it is sent, so that a failure gives
    // an error status instead of a body cut short.
    url_ += "default_format=TabSeparatedWithNamesAndTypes&wait_end_of_query=1";
  }
  ~ClickhouseConn() override { curl_easy_cleanup(curl_); }

  rt::Result<ExecResult> Exec(const std::string& sql, const Values& args) override {
    auto [text, err] = ClickhouseBind(sql, args);
    if (err) return {{}, err};
    if (in_batch_ && batch_.Add(text)) return {NoCounts(), nullptr};
    auto [body, perr] = Post(text);
    if (perr) return {{}, perr};
    return {NoCounts(), nullptr};
  }
  rt::Result<std::unique_ptr<DriverRows>> Query(const std::string& sql, const Values& args) override {
    auto [text, err] = ClickhouseBind(sql, args);
    if (err) return {nullptr, err};
    auto [body, perr] = Post(text);
    if (perr) return {nullptr, perr};
    auto [table, derr] = DecodeClickhouseTsv(body);
    if (derr) return {nullptr, derr};
    return {std::make_unique<ClickhouseRows>(std::move(table)), nullptr};
  }
  rt::Result<std::unique_ptr<DriverStmt>> Prepare(const std::string& sql) override;
  rt::error Begin() override {
    if (in_batch_) return rt::NewError("clickhouse: a batch is open on this connection already");
    in_batch_ = true;
    return nullptr;
  }
  rt::error Commit() override {
    if (!in_batch_) return rt::NewError("clickhouse: commit without a batch");
    in_batch_ = false;
    const std::vector<std::string> statements = batch_.Statements();
    batch_.Clear();
    for (const std::string& sql : statements) {
      auto [body, err] = Post(sql);
      if (err) return err;
    }
    return nullptr;
  }
  rt::error Rollback() override {
    if (!in_batch_) return rt::NewError("clickhouse: rollback without a batch");
    in_batch_ = false;
    batch_.Clear();
    return nullptr;
  }
  rt::error Ping() override {
    auto [body, err] = Post("SELECT 1");
    return err;
  }
  bool Usable() const override { return usable_; }
  void Cancel() override {
    if (running_.load()) cancelled_.store(true);
  }

 private:
  static int Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<ClickhouseConn*>(self)->cancelled_.load() ? 1 : 0;
  }

  // Sends sql as one request and gives the body of a successful answer.
  rt::Result<std::string> Post(const std::string& sql) {
    std::string body;
    char message[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl_, CURLOPT_POST, 1L);
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, sql.data());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(sql.size()));
    curl_easy_setopt(curl_, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(curl_, CURLOPT_USERNAME, source_.user.c_str());
    curl_easy_setopt(curl_, CURLOPT_PASSWORD, source_.password.c_str());
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, message);
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    cancelled_.store(false);
    running_.store(true);
    const CURLcode code = curl_easy_perform(curl_);
    running_.store(false);
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, nullptr);
    if (code == CURLE_ABORTED_BY_CALLBACK) {
      usable_ = false;
      return {{}, rt::NewError("clickhouse: the request was canceled")};
    }
    if (code != CURLE_OK) {
      usable_ = false;
      return {{}, rt::NewError(rt::Sprintf("clickhouse: %s: %s", std::string(curl_easy_strerror(code)),
                                           std::string(message)))};
    }
    long status = 0;
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) return {{}, ClickhouseResponseError(status, body)};
    return {std::move(body), nullptr};
  }

  CURL* curl_;
  const ClickhouseSource source_;
  std::string url_;
  std::atomic<bool> running_{false};
  std::atomic<bool> cancelled_{false};
  bool usable_ = true;
  bool in_batch_ = false;
  ClickhouseBatch batch_;
};

class ClickhouseStmt final : public DriverStmt {
 public:
  ClickhouseStmt(ClickhouseConn* conn, std::string sql) : conn_(conn), sql_(std::move(sql)) {}
  rt::Result<ExecResult> Exec(const Values& args) override { return conn_->Exec(sql_, args); }
  rt::Result<std::unique_ptr<DriverRows>> Query(const Values& args) override { return conn_->Query(sql_, args); }
  rt::error Close() override { return nullptr; }

 private:
  ClickhouseConn* conn_;
  const std::string sql_;
};

rt::Result<std::unique_ptr<DriverStmt>> ClickhouseConn::Prepare(const std::string& sql) {
  // The server prepares nothing: the statement is kept on the client.
  return {std::make_unique<ClickhouseStmt>(this, sql), nullptr};
}

class ClickhouseConnector final : public Connector {
 public:
  explicit ClickhouseConnector(ClickhouseSource source) : source_(std::move(source)) {}
  rt::Result<std::unique_ptr<DriverConn>> Connect() override {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return {nullptr, rt::NewError("clickhouse: connect: libcurl gave no handle")};
    return {std::make_unique<ClickhouseConn>(curl, source_), nullptr};
  }

 private:
  const ClickhouseSource source_;
};

class ClickhouseDriver final : public Driver {
 public:
  rt::Result<std::shared_ptr<Connector>> OpenConnector(const std::string& source) override {
    auto [parsed, err] = ParseClickhouseSource(source);
    if (err) return {nullptr, err};
    return {std::make_shared<ClickhouseConnector>(std::move(parsed)), nullptr};
  }
};

}  // namespace

std::shared_ptr<Driver> NewClickhouseDriver() { return std::make_shared<ClickhouseDriver>(); }

}  // namespace ysql
