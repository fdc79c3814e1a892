/*
 * Drives the commit step on SQLite files in a temporary folder and checks what it leaves behind:
 * table rows, log lines, spans, error codes and the calls that reach the driver. Most tests build
 * an object with a group of its own, act through Exec, Query, Prepare or DoCommit, then count rows
 * through the pool so that the check itself writes no log line or span. Transaction numbers come
 * from a counter shared by the whole process, so they are compared with a value read beforehand.
 * Debug, dry run and providers are switched on only after the setup statements where these would
 * disturb the result.
 */
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "database/ydb/commit_fixture_test.h"
#include "database/ydb/schema.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/panic.h"
#include "crypto/ymd5/ymd5.h"
#include "os/ycache/ycache.h"

namespace {

using ydbtest::CommitStep;
using testutil::ErrorText;

std::int64_t CodeOf(const rt::error& err) { return yerror::Code(err).Code(); }

// Flattens attributes to one "key=value" line each, so a comparison covers their order and a
// failure prints both lists in full.
std::string Joined(const std::vector<ytrace::Attribute>& attributes) {
  std::string out;
  for (const auto& a : attributes) out += a.key + "=" + a.value + "\n";
  return out;
}

// Begins a transaction, inserts inside it and fails a statement outside it, then tells the three
// log lines apart by level, row count and number.
TEST_F(CommitStep, DebugLinesOfATransactionCarryItsNumberAndFailuresLogAsErrors) {
  rt::Ptr<ydb::DB> db = Build("log");
  MustExec(db, "CREATE TABLE t(id INTEGER)");
  db->SetDebug(true);
  const std::uint64_t before = ydb::transactionIdGenerator().load();
  rt::Ptr<ydb::TX> tx = Begin(db);
  ASSERT_TRUE(tx);
  EXPECT_EQ(ydb::transactionIdGenerator().load(), before + 1);
  // With the transaction in the context, a plain Exec on the database object runs inside it.
  const rt::Context ctx = ydb::WithTX(tx->GetCtx(), tx);
  auto [r, err] = db->Exec(ctx, "INSERT INTO t(id) VALUES(?)", {1});
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  // Runs on a bare context and so outside the open transaction, which is why its line must carry
  // no number.
  auto [bad, berr] = db->Exec(rt::Background(), "INSERT INTO nosuch(id) VALUES(?)", {2});
  EXPECT_NE(berr, nullptr);
  ASSERT_EQ(Finish(tx, true), nullptr);
  EXPECT_EQ(CountOf(db, "t"), 1);

  // With a counter at 7 before the begin, this matches a line such as "[  3 ms] [log] [...]
  // [rows:1  ] [txid:8] INSERT INTO t(id) VALUES(1)". The row count is padded with blanks on the
  // right.
  const std::regex insert(R"(\[ *\d+ ms\] \[log\] \[[^\]]*\] \[rows:1  \] \[txid:)" + std::to_string(before + 1) +
                          R"(\] INSERT INTO t\(id\) VALUES\(1\))");
  const std::regex begin(R"(\[ *\d+ ms\] \[log\] \[[^\]]*\] \[rows:0  \] \[txid:\d+\] BEGIN)");
  int inserts = 0, begins = 0;
  bool error_line = false;
  const std::string log = log_.str();
  for (const std::string& line : LogLines()) {
    if (std::regex_search(line, insert)) {
      ++inserts;
      EXPECT_NE(line.find("[DEBU]"), std::string::npos) << line;
    }
    if (std::regex_search(line, begin)) ++begins;
    if (line.find("INSERT INTO nosuch(id) VALUES(2)") != std::string::npos) {
      error_line = true;
      EXPECT_NE(line.find("[ERRO]"), std::string::npos) << line;
      EXPECT_EQ(line.find("[txid:"), std::string::npos) << line;
    }
  }
  EXPECT_EQ(inserts, 1) << log;
  EXPECT_EQ(begins, 1) << log;
  EXPECT_TRUE(error_line) << log;
  // The error text stands on a line of its own below the statement, so the search runs over the
  // whole log and not line by line.
  EXPECT_NE(log.find("INSERT INTO nosuch(id) VALUES(2)\nError: no such table: nosuch"),
            std::string::npos)
      << log;
}

// Checks the fields of a fresh transaction object, then that a failing begin returns an error and
// no transaction.
TEST_F(CommitStep, BeginMakesTheTransactionRecordAndTakesANumberEvenWhenItFails) {
  rt::Ptr<ydb::DB> db = Build("begin");
  auto [pool, perr] = db->Master();
  ASSERT_EQ(perr, nullptr);
  const std::uint64_t before = ydb::transactionIdGenerator().load();
  rt::Ptr<ydb::TX> tx = Begin(db);
  ASSERT_TRUE(tx);
  const auto core = std::static_pointer_cast<ydb::TXCore>(tx.shared());
  EXPECT_EQ(tx->GetDB(), db);
  EXPECT_EQ(core->master(), pool);
  EXPECT_FALSE(core->transactionId().empty());
  EXPECT_EQ(core->transactionCount(), 0);
  EXPECT_FALSE(tx->IsClosed());
  // The context holds the number itself, one above the value read before the begin.
  EXPECT_EQ(tx->GetCtx().Value(ydb::transactionIdKeyForContext()), rt::Any(before + 1));
  ASSERT_EQ(Finish(tx, false), nullptr);

  // A second begin on a pool that is closed fails, and still takes its number.
  ASSERT_EQ(pool->Close(), nullptr);
  ydb::DoCommitInput in;
  in.Db = pool;
  in.Type = std::string(ydb::kCommitBegin);
  auto [out, err] = db->DoCommit(rt::Background(), std::move(in));
  // 52 is the code that the step's wrapping gives to a failed database operation.
  EXPECT_EQ(CodeOf(err), 52);
  EXPECT_FALSE(out.Tx);
  // Two begins were tried and one succeeded, yet the counter has moved by two.
  EXPECT_EQ(ydb::transactionIdGenerator().load(), before + 2);
}

// Covers a statement that succeeds and one that fails, since neither may write a line.
TEST_F(CommitStep, NoLineWhileDebugIsOff) {
  rt::Ptr<ydb::DB> db = Build("quiet");
  MustExec(db, "CREATE TABLE t(id INTEGER)");
  (void)db->Exec(rt::Background(), "INSERT INTO nosuch(id) VALUES(1)");
  EXPECT_EQ(log_.str(), "");
}

// The table and its first row are made before dry run is switched on, otherwise they would be
// skipped as well.
TEST_F(CommitStep, DryRunSkipsOnlyWrites) {
  rt::Ptr<ydb::DB> db = Build("dry");
  MustExec(db, "CREATE TABLE t(id INTEGER)");
  MustExec(db, "INSERT INTO t(id) VALUES(7)");
  db->SetDryRun(true);
  db->SetDebug(true);
  auto [r, err] = db->Exec(rt::Background(), "INSERT INTO t(id) VALUES(1)");
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  // A skipped write hands back an empty result, which reports 0 rows and no error.
  auto [n, nerr] = r.RowsAffected();
  EXPECT_EQ(n, 0);
  EXPECT_EQ(nerr, nullptr);
  auto [rows, qerr] = db->Query(rt::Background(), "SELECT id FROM t");
  ASSERT_EQ(qerr, nullptr) << ErrorText(qerr);
  EXPECT_EQ(rows.Len(), 1);
  // The statement form of a write is skipped too.
  auto [stmt, perr] = db->Prepare(rt::Background(), "INSERT INTO t(id) VALUES(?)", true);
  ASSERT_EQ(perr, nullptr) << ErrorText(perr);
  // Preparing still reaches the database in dry run; only the execution of the prepared write is
  // left out.
  EXPECT_EQ(stmt->Exec({2}).err, nullptr);
  db->SetDryRun(false);
  // Just the row with id 7 is there, so neither of the two later inserts ran.
  EXPECT_EQ(CountOf(db, "t"), 1);
  EXPECT_NE(log_.str().find("[rows:0  ] INSERT INTO t(id) VALUES(1)"), std::string::npos) << log_.str();
  // For a read, the logged count is the number of records returned, here 1.
  EXPECT_NE(log_.str().find("[rows:1  ] SELECT id FROM t"), std::string::npos) << log_.str();
}

// Two rows go in while the result and the log both say 0. The delete without the flag then counts
// 2, so the zero comes from the flag and not from the driver.
TEST_F(CommitStep, IgnoreResultLeavesTheCountUnread) {
  rt::Ptr<ydb::DB> db = Build("ignore");
  MustExec(db, "CREATE TABLE t(id INTEGER)");
  db->SetDebug(true);
  const rt::Context ctx = db->GetCore()->InjectIgnoreResult(rt::Background());
  auto [r, err] = db->Exec(ctx, "INSERT INTO t(id) VALUES(1),(2)");
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  EXPECT_EQ(r.RowsAffected().value, 0);
  EXPECT_EQ(CountOf(db, "t"), 2);
  EXPECT_NE(log_.str().find("[rows:0  ] INSERT"), std::string::npos) << log_.str();
  auto [counted, cerr] = db->Exec(rt::Background(), "DELETE FROM t");
  EXPECT_EQ(counted.RowsAffected().value, 2);
}

// Covers three ways an error comes out: wrapped with its statement, passed on as it is, and
// raised.
TEST_F(CommitStep, ErrorsCarryTheFilledInStatementExceptNoRows) {
  rt::Ptr<ydb::DB> db = Build("errors");
  MustExec(db, "CREATE TABLE t(id INTEGER, name TEXT)");
  // The null link leaves the choice of a connection to DoQuery. The argument 1 takes the place of
  // the question mark in the expected text.
  auto [none, err] = db->DoQuery(rt::Background(), nullptr, "SELECT * FROM nosuch WHERE id=?", {1});
  EXPECT_EQ(CodeOf(err), 52);
  // The database's own message follows the statement.
  EXPECT_EQ(ErrorText(err), "SELECT * FROM nosuch WHERE id=1: no such table: nosuch");

  auto [stmt, perr] = db->Prepare(rt::Background(), "SELECT name FROM t WHERE id=?");
  ASSERT_EQ(perr, nullptr) << ErrorText(perr);
  ysql::Values row;
  // The table is empty, so the scan finds no row. The error must equal ErrNoRows itself and not a
  // wrapped form of it.
  EXPECT_EQ(stmt->QueryRow({1})->Scan(row), ysql::ErrNoRows());
  EXPECT_EQ(stmt->Close(), nullptr);

  ydb::DoCommitInput in;
  // The other fields can stay empty, because an unknown type raises before any of them is used.
  in.Type = "DB.Foo";
  try {
    (void)db->DoCommit(rt::Background(), std::move(in));
    ADD_FAILURE() << "an unknown commit type did not raise";
  } catch (const rt::Panic& p) {
    const rt::error raised = p.value().AsError();
    // An invalid parameter has code 53, which sets it apart from the 52 of a failed database
    // operation.
    EXPECT_EQ(CodeOf(raised), 53);
    EXPECT_EQ(ErrorText(raised), "invalid SqlType \"DB.Foo\"");
  }
}

// The step sends the statement as given, its values only as arguments.
TEST_F(CommitStep, HostileValuesTravelOnlyAsArguments) {
  rt::Ptr<ydb::DB> db = Build("hostile");
  MustExec(db, "CREATE TABLE t(id INTEGER, v TEXT)");
  // The length is given because a plain conversion would stop at the zero byte. The 11 covers 3
  // letters, that byte, 6 letters and the literal's closing zero.
  const std::vector<std::string> values = {"O'Hara", "a\\'; DROP TABLE t; --", std::string("nul\0inside", 11),
                                           "what?", "\"quoted\""};
  const std::string insert = "INSERT INTO t(id, v) VALUES(?, ?)";
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Cleared on each turn, so that the single recorded call belongs to this insert.
    rec_->Clear();
    MustExec(db, insert, {rt::Int(i), values[i]});
    const std::vector<ysqltest::Call> calls = rec_->Calls();
    ASSERT_EQ(calls.size(), 1u);
    // The driver receives the text with its question marks still in place and the value beside it,
    // unchanged.
    EXPECT_EQ(calls[0].sql, insert);
    EXPECT_EQ(calls[0].args.at(1), ysql::Value(values[i]));
  }
  // One placeholder takes a slice and matches each of its elements. The two values were stored
  // with ids 1 and 2, so the second row holds values[2].
  auto [rows, err] = db->Query(rt::Background(), "SELECT v FROM t WHERE v IN(?) ORDER BY id",
                               {rt::Slice<std::string>{values[1], values[2]}});
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  ASSERT_EQ(rows.Len(), 2);
  EXPECT_EQ(rows[1].Get("v")->String(), values[2]);
  // All five rows are still there, so the DROP TABLE inside one of the values was stored as text
  // and never ran.
  EXPECT_EQ(CountOf(db, "t"), static_cast<std::int64_t>(values.size()));
}

TEST_F(CommitStep, RowsBecomeRecordsInColumnOrder) {
  rt::Ptr<ydb::DB> db = Build("rows");
  MustExec(db, "CREATE TABLE t(id INTEGER, name TEXT, score REAL, note TEXT, data BLOB)");
  MustExec(db, "INSERT INTO t VALUES(1, 'a', 1.5, NULL, x'00ff'), (2, 'b', 2, 'n', NULL)");
  // Injected here first, so that the test holds the same data object the step writes the first
  // column's name into.
  const rt::Context ctx = db->GetCore()->InjectInternalCtxData(rt::Background());
  auto [rows, err] = db->Query(ctx, "SELECT id, name, score, note, data FROM t ORDER BY id");
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  ASSERT_EQ(rows.Len(), 2);
  EXPECT_EQ(db->GetCore()->GetInternalCtxDataFromCtx(ctx)->GetFirstResultColumn(), "id");
  const ydb::Record& first = rows[0];
  ASSERT_EQ(first.Len(), 5u);
  EXPECT_EQ(first.Column(0), "id");
  EXPECT_EQ(first.Value(0)->Val(), rt::Any(std::int64_t(1)));
  EXPECT_EQ(first.Value(2)->Val(), rt::Any(1.5));
  // A null column is there, without a value.
  EXPECT_EQ(first.Column(3), "note");
  EXPECT_FALSE(first.Value(3));
  const rt::Any data = first.Value(4)->Val();
  ASSERT_NE(data.As<rt::Bytes>(), nullptr);
  // The length 2 is needed, since the first byte is zero and would otherwise end the string at
  // once.
  EXPECT_EQ(std::string(data.As<rt::Bytes>()->begin(), data.As<rt::Bytes>()->end()), std::string("\x00\xff", 2));
  // The row was inserted with the integer 2, but SQLite stores it in a REAL column as a
  // floating-point number.
  EXPECT_EQ(rows[1].Value(2)->Val(), rt::Any(2.0));

  // No match gives an empty result and a null error, unlike the single-row form, which reports
  // ErrNoRows.
  auto [empty, eerr] = db->Query(rt::Background(), "SELECT id FROM t WHERE id > 9");
  EXPECT_EQ(eerr, nullptr);
  EXPECT_TRUE(empty.IsEmpty());
}

// Passes the master link explicitly while the context holds a transaction. The rollback at the end
// then shows which of the two carried the insert.
TEST_F(CommitStep, AContextsTransactionReplacesAGivenLink) {
  rt::Ptr<ydb::DB> db = Build("txlink");
  MustExec(db, "CREATE TABLE t(id INTEGER)");
  rt::Ptr<ydb::TX> tx = Begin(db);
  ASSERT_TRUE(tx);
  const rt::Context ctx = ydb::WithTX(tx->GetCtx(), tx);
  auto [master, merr] = db->GetCore()->MasterLink();
  ASSERT_EQ(merr, nullptr);
  auto [r, err] = db->DoExec(ctx, master, "INSERT INTO t(id) VALUES(1)");
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  // Asking for the master also yields the transaction's link as long as the context holds an open
  // one.
  auto [link, lerr] = db->GetCore()->GetLink(ctx, true);
  ASSERT_EQ(lerr, nullptr);
  EXPECT_TRUE(link->IsTransaction());
  ASSERT_EQ(Finish(tx, false), nullptr);
  // Had the insert gone through the given master link, it would have outlived the rollback and the
  // count would be 1.
  EXPECT_EQ(CountOf(db, "t"), 0);
}

// The table exists in the master's file alone, so success or failure of a statement tells which
// node served it.
TEST_F(CommitStep, PrepareTakesASlaveUnlessAskedAndDoPrepareTheMaster) {
  rt::Ptr<ydb::DB> db = Build("roles", "master.db", "slave.db");
  auto [master, merr] = db->Master();
  ASSERT_EQ(merr, nullptr);
  ASSERT_EQ(master->ExecContext(rt::Background(), "CREATE TABLE only_on_master(id INTEGER)").err, nullptr);
  const std::string sql = "SELECT id FROM only_on_master";
  auto [on_slave, serr] = db->Prepare(rt::Background(), sql);
  EXPECT_NE(serr, nullptr);
  // The last argument asks for the master, where the table is found.
  auto [asked, aerr] = db->Prepare(rt::Background(), sql, true);
  EXPECT_EQ(aerr, nullptr) << ErrorText(aerr);
  // With a null link DoPrepare goes to the master by default, where Prepare without its flag takes
  // the slave.
  auto [plain, perr] = db->DoPrepare(rt::Background(), nullptr, sql);
  EXPECT_EQ(perr, nullptr) << ErrorText(perr);
  auto [read, rerr] = db->Query(rt::Background(), sql);
  EXPECT_NE(rerr, nullptr) << "a query without a link reads the slave";
}

// The statement query forms keep their deadline while the caller reads the rows.
TEST_F(CommitStep, StatementRowsKeepTheirDeadlineUntilClosed) {
  ydb::ConfigNode n{};
  n.Type = "sqlitetest";
  n.Name = At("a.db");
  // 200 milliseconds, given in nanoseconds. It has to be set in the configuration before the
  // object is built from it.
  n.QueryTimeout = ytime::Duration{200'000'000};
  ydb::SetConfigGroup("deadline", {n});
  auto [db, berr] = ydb::NewByGroup("deadline");
  ASSERT_EQ(berr, nullptr);
  MustExec(db, "CREATE TABLE t(id INTEGER)");
  MustExec(db, "INSERT INTO t VALUES(1),(2),(3)");
  auto [stmt, perr] = db->Prepare(rt::Background(), "SELECT id FROM t ORDER BY id", true);
  ASSERT_EQ(perr, nullptr) << ErrorText(perr);

  const auto start = std::chrono::steady_clock::now();
  auto [rows, qerr] = stmt->Query();
  ASSERT_EQ(qerr, nullptr) << ErrorText(qerr);
  int read = 0;
  while (rows->Next()) {
    ++read;
    // Three pauses of 10 milliseconds spread the reading over time. A deadline released as soon as
    // Query returned would cut the rows short here.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // On a slow machine the deadline may really pass during the loop, so the outcome is checked only
  // when it ended in under 180 milliseconds.
  if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(180)) {
    EXPECT_EQ(rows->Err(), nullptr) << ErrorText(rows->Err());
    EXPECT_EQ(read, 3);
  }

  auto [late, lerr] = stmt->Query();
  ASSERT_EQ(lerr, nullptr) << ErrorText(lerr);
  // Deadlines expire in their order: once a later one has, so has the rows'.
  auto [probe, cancel_probe] = rt::WithTimeout(rt::Background(), ytime::Duration{200'000'000});
  ASSERT_TRUE(testutil::WaitFor([&] { return probe.Err() != nullptr; }));
  cancel_probe();
  // Not even the first of the three rows is given out once the deadline has passed, and Err then
  // names the reason.
  EXPECT_FALSE(late->Next());
  EXPECT_EQ(late->Err(), rt::ErrDeadlineExceeded()) << ErrorText(late->Err());
}

// Checks names, attributes and events of the spans, with a provider that is not the framework's
// default.
TEST_F(CommitStep, SpansRecordTheStatementOnAnInstalledProvider) {
  ydbtest::OwnProvider provider;
  rt::Ptr<ydb::DB> db = Build("spans");
  MustExec(db, "CREATE TABLE t(id INTEGER)");
  rt::Ptr<ydb::TX> tx = Begin(db);
  ASSERT_TRUE(tx);
  (void)db->Exec(ydb::WithTX(tx->GetCtx(), tx), "INSERT INTO t(id) VALUES(?)", {5});
  ASSERT_EQ(Finish(tx, true), nullptr);
  (void)db->Query(rt::Background(), "SELECT * FROM nosuch");

  const std::vector<ytrace::Span> spans = provider.Ended();
  // Finish commits directly on the SQL transaction and bypasses the commit step, so there is no
  // fifth span for it.
  ASSERT_EQ(spans.size(), 4u);
  std::vector<std::string> names;
  for (const auto& s : spans) names.push_back(s.Name());
  EXPECT_EQ(names, (std::vector<std::string>{"DB.ExecContext", "DB.Begin", "DB.ExecContext", "DB.QueryContext"}));
  const ytrace::Span& insert = spans[2];
  EXPECT_EQ(insert.Kind(), ytrace::SpanKind::Internal);
  EXPECT_EQ(insert.Scope(), (std::pair<std::string, std::string>{ydb::kPkgPath, "v2.5.0"}));
  // The order matters in this list: the common labels come first, then the database attributes in
  // the order they are added below.
  std::vector<ytrace::Attribute> want = ytrace::CommonLabels();
  want.push_back({"db.type", "sqlitetest"});
  want.push_back({"db.statement", "INSERT INTO t(id) VALUES(5)"});
  want.push_back({"db.name", At("a.db")});
  // User, protocol, host and port are all empty for this node, which leaves only the punctuation
  // in front of the file name.
  want.push_back({"db.link", "@(:)/" + At("a.db")});
  want.push_back({"db.group", "spans"});
  EXPECT_EQ(Joined(insert.Attributes()), Joined(want));
  const std::vector<ytrace::Event> events = insert.Events();
  ASSERT_EQ(events.size(), 1u);
  const ytrace::Event& event = events[0];
  EXPECT_EQ(event.name, "db.execution");
  std::vector<std::string> keys;
  for (const auto& a : event.attributes) keys.push_back(a.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"db.execution.sql", "db.execution.cost", "db.execution.rows",
                                            "db.execution.txid", "db.execution.type"}));
  // Index 2 is the row count and index 4 the commit type, following the key order checked above.
  EXPECT_EQ(event.attributes[2].value, "1");
  EXPECT_EQ(event.attributes[4].value, "DB.ExecContext");
  // Outside a transaction there is no number; a failure marks the span.
  const ytrace::Span& failed = spans[3];
  ASSERT_EQ(failed.Events().size(), 1u);
  // Four attributes instead of five, because the transaction number is left out.
  EXPECT_EQ(failed.Events()[0].attributes.size(), 4u);
  EXPECT_EQ(failed.Status(), ytrace::StatusCode::Error);
}

// Runs a failing query under the default provider and expects a span that ended but holds no
// attributes, events or error status.
TEST_F(CommitStep, TheFrameworksProviderOnlyEndsSpans) {
  // Relies on tests that install their own provider putting the earlier one back, as OwnProvider
  // does in its destructor.
  ASSERT_TRUE(ytrace::IsUsingDefaultProvider());
  rt::Ptr<ydb::DB> db = Build("plain");
  MustExec(db, "CREATE TABLE t(id INTEGER)");
  ydbtest::SpanRecorder recorder;
  // The recorder lives on the stack, so the shared pointer gets a deleter that does nothing. It
  // must be unregistered before the test returns, or the provider would keep a dangling pointer.
  auto own = std::shared_ptr<ydbtest::SpanRecorder>(&recorder, [](auto*) {});
  ytrace::GetTracerProvider()->RegisterSpanProcessor(own);
  (void)db->Query(rt::Background(), "SELECT * FROM nosuch");
  ytrace::GetTracerProvider()->UnregisterSpanProcessor(own);
  const std::vector<ytrace::Span> spans = recorder.Ended();
  // The CREATE statement ended before the recorder was registered, so only the query's span is
  // seen.
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_TRUE(spans[0].Ended());
  EXPECT_TRUE(spans[0].Attributes().empty());
  EXPECT_TRUE(spans[0].Events().empty());
  EXPECT_EQ(spans[0].Status(), ytrace::StatusCode::Unset);
}

// Compares the link text for a node with few fields set and for a full one.
TEST_F(CommitStep, FilteredLinkHoldsNoPassword) {
  ydb::ConfigNode n{};
  n.Type = "sqlitetest";
  n.Name = "test";
  n.Protocol = "tcp";
  auto [db, err] = ydb::newDBByConfigNode(n, "filtered");
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(db->GetCore()->FilteredLink(), "@tcp(:)/test");
  n.User = "root", n.Pass = "secret", n.Host = "h", n.Port = "1";
  auto [full, ferr] = ydb::newDBByConfigNode(n, "filtered");
  // User, host and port appear in the text while the password is dropped.
  EXPECT_EQ(full->GetCore()->FilteredLink(), "root@tcp(h:1)/test");
  const rt::Bytes json = full->GetCore()->MarshalJSON().value;
  const std::string text(json.begin(), json.end());
  EXPECT_NE(text.find("group:filtered"), std::string::npos) << text;
  // The JSON form of the object must leave the password out as well.
  EXPECT_EQ(text.find("secret"), std::string::npos) << text;
}

TEST_F(CommitStep, SchemaObjectsShareTheCallersCacheAndLogger) {
  rt::Ptr<ydb::DB> db = Build("schema");
  // Repeated so that the later calls, too, are shown to share the cache and logger.
  for (int i = 0; i < 3; ++i) {
    rt::Ptr<ydb::Schema> other = db->Schema("other.db");
    EXPECT_EQ(other->GetCache(), db->GetCache());
    EXPECT_EQ(other->GetLogger(), db->GetLogger());
    EXPECT_EQ(other->GetSchema(), "other.db");
  }
  // With the group's configuration emptied, the next Schema call raises, although db itself was
  // built earlier and still exists.
  ydb::SetConfigGroup("schema", {});
  EXPECT_THROW((void)db->Schema("x"), rt::Panic);
}

TEST_F(CommitStep, HasFieldComparesTrimmedNamesExactly) {
  rt::Ptr<ydb::DB> db = Build("fields");
  MustExec(db, "CREATE TABLE user(id INTEGER, Name TEXT)");
  MustExec(db, "CREATE TABLE empty_fields(id INTEGER)");
  struct Case {
    std::string field;
    bool want;
  };
  // Blanks and backticks around a name are removed before comparing, but case counts: Name is
  // found and name is not.
  for (const Case& c : std::vector<Case>{{"id", true}, {" `Name` ", true}, {"name", false}, {"nosuch", false}}) {
    auto [has, err] = db->GetCore()->HasField(rt::Background(), "user", c.field);
    EXPECT_EQ(err, nullptr) << ErrorText(err);
    EXPECT_EQ(has, c.want) << c.field;
  }
  // A table without any fields gives an error with code 65, which keeps it apart from a known
  // table that lacks the field.
  auto [has, err] = db->GetCore()->HasField(rt::Background(), "nosuch", "id");
  EXPECT_EQ(CodeOf(err), 65);
  EXPECT_EQ(ErrorText(err), "empty table fields for table \"nosuch\"");
}

TEST_F(CommitStep, SelectCacheKeysAndClearing) {
  rt::Ptr<ydb::DB> db = Build("keys");
  ydb::Core* core = db->GetCore();
  // A name given by the caller replaces group, schema, table and statement in the key.
  EXPECT_EQ(core->makeSelectCacheKey("mine", "s", "t", "SELECT 1", {}), "SelectCache:mine");
  // Without a name the key is built from group, schema and table plus a hash of statement and
  // arguments, so the same SQL with other arguments gets another entry.
  EXPECT_EQ(core->makeSelectCacheKey("", "s", "t", "SELECT ?", {1}),
            "SelectCache:keys@s#t:" + ymd5::MustEncryptString("SELECT ?, @PARAMS:[1]"));
  ASSERT_EQ(db->GetCache()->Set(rt::Background(), "a", 1, ytime::Duration{0}), nullptr);
  // The entry "a" belongs to no table, yet it goes too: clearing empties the whole cache, whatever
  // table is named.
  EXPECT_EQ(core->ClearCache(rt::Background(), "whatever"), nullptr);
  EXPECT_EQ(db->GetCache()->Size(rt::Background()).value, 0);
}

TEST_F(CommitStep, ContextsCarryOneOpenTransactionPerGroup) {
  rt::Ptr<ydb::DB> db = Build("ctx");
  rt::Ptr<ydb::TX> first = Begin(db);
  rt::Ptr<ydb::TX> second = Begin(db);
  ASSERT_TRUE(first && second);
  // The second call does not replace the first transaction, because one of the same group is
  // already bound and still open.
  const rt::Context ctx = ydb::WithTX(ydb::WithTX(rt::Background(), first), second);
  EXPECT_EQ(ctx.Value(rt::Any(std::string("TransactionObjectForGroup_ctx"))).IsNil(), false);
  // The lookup goes by group name, so the transaction is found under "ctx" and not under "other".
  rt::Ptr<ydb::TX> found = ydb::TXFromCtx(ctx, "ctx");
  EXPECT_EQ(found, first);
  EXPECT_FALSE(ydb::TXFromCtx(ctx, "other"));
  EXPECT_FALSE(ydb::TXFromCtx(rt::Background(), "ctx"));
  // Rebound to the context it was found in.
  EXPECT_FALSE(first->GetCtx().Value(rt::Any(std::string("TransactionObjectForGroup_ctx"))).IsNil());
  ASSERT_EQ(Finish(first, false), nullptr);
  // The context still holds the object, but a closed transaction is no longer handed out.
  EXPECT_FALSE(ydb::TXFromCtx(ctx, "ctx"));
  EXPECT_TRUE(first->IsClosed());
  EXPECT_EQ(Finish(second, false), nullptr);
}

}  // namespace
