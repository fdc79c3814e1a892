/*
 * Tests how database configuration nodes are parsed and stored, how objects built from a group
 * choose nodes and open pools, and what they cache and log. Nodes go into a registry shared by the
 * whole process, so each test writes under its own group names, and a build by group name reads
 * them back. Checks that depend on an untouched registry, on environment variables or on captured
 * output run in a child process that the parent test starts and judges by its exit status. The
 * pool tests run on a SQLite driver whose recorder lets them count the statements sent, which is
 * how caching is proved.
 */
#include "database/ydb/ydb.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

#include "database/ydb/test_driver_test.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/env.h"
#include "internal/rt/format.h"
#include "internal/testutil/temp_folder.h"
#include "internal/testutil/testutil.h"
#include "os/ycache/ycache.h"
#include "os/yctx/yctx.h"
#include "os/ylog/ylog.h"
#include "util/yconv/yconv.h"

namespace {

using ydb::ConfigNode;

// The parser works on the node in place, so the result holds the link's parts together with
// whatever defaults the parser fills in.
ConfigNode Parsed(const std::string& link) {
  ConfigNode n{};
  n.Link = link;
  ydb::detail::ParseConfigNode(n);
  return n;
}

// The defaults give an unweighted node without a role. The name matters for pool tests: it is the
// database file for SQLite nodes, and the draw counts read it back as a number.
ConfigNode Node(std::string type, std::string role = "", rt::Int weight = 0, std::string name = "n") {
  ConfigNode n{};
  n.Type = std::move(type);
  n.Role = std::move(role);
  n.Weight = weight;
  n.Name = std::move(name);
  return n;
}

std::string Text(const rt::error& err) { return testutil::ErrorText(err); }

TEST(Link, FieldsOfEachForm) {
  struct Case {
    std::string link;
    ConfigNode want;
  };
  // Builds the expected node. Charset is fixed at "utf8" because the parser sets it although none
  // of these links mentions it.
  auto node = [](std::string type, std::string user, std::string pass, std::string protocol, std::string host,
                 std::string port, std::string name, std::string extra, std::string link) {
    ConfigNode n{};
    n.Type = type, n.User = user, n.Pass = pass, n.Protocol = protocol, n.Host = host, n.Port = port;
    n.Name = name, n.Extra = extra, n.Link = link, n.Charset = "utf8";
    return n;
  };
  // A password may itself contain "@": "root:p@ss@tcp(h:3306)" must split at the last one before
  // the protocol, giving "p@ss". When the text after the type does not have the full form, as in
  // "sqlite:/data/db.sqlite3", only the type is cut off, the rest stays in Link and the protocol
  // becomes "tcp". A link that was fully split leaves Link empty.
  const std::vector<Case> cases = {
      {"mysql:root:12345678@tcp(127.0.0.1:3306)/test?loc=Local&parseTime=true",
       node("mysql", "root", "12345678", "tcp", "127.0.0.1", "3306", "test", "loc=Local&parseTime=true", "")},
      {"mysql:root:p@ss@tcp(h:3306)/db", node("mysql", "root", "p@ss", "tcp", "h", "3306", "db", "", "")},
      {"mysql:root:@tcp(h:3306)/db", node("mysql", "root", "", "tcp", "h", "3306", "db", "", "")},
      {"sqlite::@file(/data/db.sqlite3)", node("sqlite", "", "", "file", "", "", "/data/db.sqlite3", "", "")},
      {"sqlite:/data/db.sqlite3", node("sqlite", "", "", "tcp", "", "", "", "", "/data/db.sqlite3")},
      // An address without exactly one colon becomes the name; the name after it is ignored.
      {"pgsql:u:p@unix(/run/pg.sock)/ignored", node("pgsql", "u", "p", "unix", "", "", "/run/pg.sock", "", "")},
      {"x:u:p@tcp(a:b:c)/db", node("x", "u", "p", "tcp", "", "", "a:b:c", "", "")},
  };
  for (const Case& c : cases) {
    // Comparing the printed form covers the fields together, so a value that lands in the wrong
    // field fails the case too, and the message shows both nodes.
    EXPECT_EQ(rt::Sprintf("%+v", Parsed(c.link)), rt::Sprintf("%+v", c.want)) << c.link;
  }
}

TEST(Link, ExtraFillsFieldsByKey) {
  // Keys in the extra part are matched to node fields. "30s" becomes 30,000,000,000 nanoseconds,
  // and the unknown key "nosuch" must not stop the known ones from being applied.
  const ConfigNode n = Parsed("mysql:u:p@tcp(h:1)/d?maxIdle=5&maxLifeTime=30s&nosuch=1&maxOpen=x");
  EXPECT_EQ(n.MaxIdleConnCount, 5);
  EXPECT_EQ(n.MaxConnLifeTime.v, 30'000'000'000);
}

TEST(Node, FilledFromMapsWithDurationsAsTextOrNumbers) {
  ConfigNode n{};
  // A duration given as text is parsed with its unit, so "1m" is 60,000,000,000, while a bare
  // number such as 5000 is taken as nanoseconds. A numeric 1 also counts as true for a boolean
  // field.
  ASSERT_EQ(yconv::Scan(rt::Any(rt::AnyMap{{"host", "h"}, {"maxLifeTime", "1m"}, {"queryTimeout", 5000},
                                           {"dryRun", true}, {"timeMaintainDisabled", 1}}),
                        &n),
            nullptr);
  EXPECT_EQ(n.Host, "h");
  EXPECT_EQ(n.MaxConnLifeTime.v, 60'000'000'000);
  EXPECT_EQ(n.QueryTimeout.v, 5000);
  EXPECT_TRUE(n.DryRun);
  EXPECT_TRUE(n.TimeMaintainDisabled);
  // The log text writes durations as plain nanosecond counts, not in the text form they may have
  // been given in.
  EXPECT_NE(ydb::NodeLogText(n).find(R"("maxLifeTime":60000000000)"), std::string::npos) << ydb::NodeLogText(n);
}

TEST(Registry, Child) {
  // The registry is empty only in a fresh process, since other tests add groups to it. Run
  // directly, this test therefore skips itself.
  if (!testutil::InChild("Registry.Child")) GTEST_SKIP() << "runs as a child of Registry.EmptyFails";
  EXPECT_FALSE(ydb::IsConfigured());
  auto [db, err] = ydb::NewByGroup();
  EXPECT_EQ(yerror::Code(err).Code(), 56);
  EXPECT_EQ(Text(err), "database configuration is empty, please set the database configuration before using");
}

TEST(Registry, EmptyFails) {
  // A failed expectation in the child makes its exit status nonzero, and its output is then shown
  // here.
  const testutil::ChildRun run = testutil::RunThisTestInChild("Registry.Child", {});
  EXPECT_EQ(run.status, 0) << run.output;
}

TEST(Registry, ErrorsOfBuilding) {
  // Both nodes are slaves, so the group exists but has no master to build on. The type "xx" below
  // has no registered driver, which gives a different error from a missing group.
  ydb::SetConfigGroup("slaves", {Node("default", "slave"), Node("default", "slave")});
  ydb::AddConfigNode("xx", Node("xx"));
  struct Case {
    std::string group;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"nogroup",
       "database configuration node \"nogroup\" is not found, did you misspell group name \"nogroup\" or miss the "
       "database configuration?"},
      {"xx",
       "cannot find database driver for specified database type \"xx\", did you misspell type name \"xx\" or forget "
       "importing the database driver? possible reference: "},
      {"slaves", "at least one master node configuration's need to make sense"},
  };
  for (const Case& c : cases) {
    auto [db, err] = ydb::NewByGroup(c.group);
    EXPECT_EQ(db, nullptr);
    EXPECT_EQ(yerror::Code(err).Code(), 56) << c.group;
    // Only the start of the message is compared, as long as the expected text, because the driver
    // error continues after "possible reference: ".
    EXPECT_EQ(Text(err).substr(0, c.want.size()), c.want);
  }
  // The slave choice fails alike once an object of the group exists.
  ydb::SetConfigGroup("later", {Node("default")});
  // The object is built while the group still has a master. Replacing the group afterwards makes
  // both Slave and Master fail, because the nodes are looked up at each request and not fixed when
  // the object is built.
  auto [db, err] = ydb::NewByGroup("later");
  ASSERT_EQ(err, nullptr);
  ydb::SetConfigGroup("later", {Node("default", "slave")});
  EXPECT_EQ(Text(db->Slave().err), "at least one master node configuration's need to make sense");
  EXPECT_EQ(Text(db->Master().err), "at least one master node configuration's need to make sense");
  ydb::SetConfigGroup("gone", {Node("default")});
  auto [gone_db, gerr] = ydb::NewByGroup("gone");
  ASSERT_EQ(gerr, nullptr);
}

TEST(Registry, StoresCopiesParsed) {
  ConfigNode n{};
  n.Link = "mysql:u:pw@tcp(h:1)/d";
  // The registry parses its own copy: the caller's node keeps its Link, while the stored one has
  // Host filled and Link emptied.
  ydb::AddConfigNode("copies", n);
  EXPECT_EQ(n.Link, "mysql:u:pw@tcp(h:1)/d");
  const ydb::ConfigGroup g = ydb::GetConfig("copies");
  ASSERT_EQ(g.Len(), 1);
  EXPECT_EQ(g[0].Host, "h");
  EXPECT_EQ(g[0].Link, "");
  // Asking for an unknown group gives an empty group, not an error.
  EXPECT_EQ(ydb::GetConfig("absent").Len(), 0);
  EXPECT_TRUE(ydb::IsConfigured());
}

TEST(Ctx, KeysAreOfTheFrameworkKeyType) {
  ydb::SetConfigGroup("ctx", {Node("default")});
  auto [db, err] = ydb::NewByGroup("ctx");
  ASSERT_EQ(err, nullptr);
  ydb::Core& core = *db->GetCore();
  const rt::Context ctx = core.InjectInternalCtxData(rt::Background());
  EXPECT_NE(core.GetInternalCtxDataFromCtx(ctx), nullptr);
  EXPECT_EQ(core.GetInternalCtxDataFromCtx(ctx)->GetDB().get(), db.get());
  // Injecting into a context that already carries the record must keep that record, so nested
  // calls share one.
  EXPECT_EQ(core.InjectInternalCtxData(ctx).Value(ydb::CtxKeyInternalCtxData()),
            ctx.Value(ydb::CtxKeyInternalCtxData()));
  // The key has its own type, so a plain string with the same text finds nothing. This keeps
  // values set by other code from colliding with the framework's.
  EXPECT_TRUE(ctx.Value(rt::Any(std::string("InternalCtxData"))).IsNil());
  EXPECT_FALSE(core.GetIgnoreResultFromCtx(ctx));
  const rt::Context ignoring = core.InjectIgnoreResult(ctx);
  EXPECT_TRUE(core.GetIgnoreResultFromCtx(ignoring));
  EXPECT_TRUE(ignoring.Value(rt::Any(std::string("IgnoreResult"))).IsNil());
}

TEST(Core, Accessors) {
  ConfigNode n = Node("default");
  n.Prefix = "p_";
  n.Name = "base";
  ydb::SetConfigGroup("acc", {n});
  auto [db, err] = ydb::NewByGroup("acc");
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(db->GetGroup(), "acc");
  EXPECT_EQ(db->GetPrefix(), "p_");
  // The schema is taken from the node's Name.
  EXPECT_EQ(db->GetSchema(), "base");
  EXPECT_FALSE(db->GetDebug());
  db->SetDebug(true);
  EXPECT_TRUE(db->GetDebug());
  EXPECT_FALSE(db->GetDryRun());
  db->SetDryRun(true);
  EXPECT_TRUE(db->GetDryRun());
  EXPECT_NE(db->GetCache(), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<ylog::Logger>(db->GetLogger().shared()), nullptr);
  EXPECT_NE(db->GetLogger().get(), nullptr);
  EXPECT_EQ(db->GetCore()->db(), db.get());
  EXPECT_NE(dynamic_cast<ydb::DriverWrapperDB*>(db.get()), nullptr);
  EXPECT_EQ(db->PingMaster(), nullptr);
  EXPECT_EQ(db->PingSlave(), nullptr);
  // For the "default" type there is no pool and no error either, so a null error alone does not
  // prove that a pool was returned.
  auto [pool, perr] = db->Master();
  EXPECT_EQ(pool, nullptr);
  EXPECT_EQ(perr, nullptr);
}

TEST(DryRun, Child) {
  if (!testutil::InChild("DryRun.Child")) GTEST_SKIP() << "runs as a child of DryRun.OptionForAll";
  ydb::Init();
  ydb::SetConfigGroup("dry", {Node("default")});
  auto [db, err] = ydb::NewByGroup("dry");
  ASSERT_EQ(err, nullptr);
  // The expectation is read from the same variable that the parent sets, so one child test serves
  // both "true" and "false".
  EXPECT_EQ(db->GetDryRun(), rt::Getenv("YX_YDB_DRYRUN") == "true");
}

TEST(DryRun, OptionForAll) {
  // Each value needs its own process because the option is taken from the environment the child
  // starts with.
  for (const char* value : {"true", "false"}) {
    const testutil::ChildRun run =
        testutil::RunThisTestInChild("DryRun.Child", {std::string("YX_YDB_DRYRUN=") + value});
    EXPECT_EQ(run.status, 0) << value << "\n" << run.output;
  }
}

TEST(Instance, KeptRetriedAndRebuilt) {
  // The first call fails since the group does not exist yet. That failure must not be remembered:
  // once the group is set, the same name succeeds.
  auto [none, err] = ydb::Instance("inst");
  EXPECT_NE(err, nullptr);
  ydb::SetConfigGroup("inst", {Node("default")});
  auto [a, aerr] = ydb::Instance("inst");
  ASSERT_EQ(aerr, nullptr);
  auto [a2, a2err] = ydb::Instance("inst");
  EXPECT_EQ(a.get(), a2.get());
  // Changing the configuration drops the kept objects even if the new nodes are equal to the old,
  // so the next call builds a new one. AddConfigNode below has the same effect. The earlier
  // objects are still held here, so a new one cannot reuse their address and the pointer
  // comparisons are sound.
  ydb::SetConfigGroup("inst", {Node("default")});
  auto [b, berr] = ydb::Instance("inst");
  ASSERT_EQ(berr, nullptr);
  EXPECT_NE(a.get(), b.get());
  ydb::AddConfigNode("inst", Node("default"));
  auto [c, cerr] = ydb::Instance("inst");
  EXPECT_NE(b.get(), c.get());
}

// Fixture for tests that open real pools. The base SetUp must come first because the database
// files are placed in the temporary folder; the recorder then sees the statements sent through the
// test driver.
class Pools : public testutil::TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    rec_ = ydbtest::RegisterSqliteDriver();
  }
  ConfigNode SqliteNode(const std::string& file = "a.db") {
    ConfigNode n = Node("sqlitetest", "", 0, At(file));
    return n;
  }
  rt::Ptr<ydb::DB> Build(const std::string& group, const ydb::ConfigGroup& nodes) {
    ydb::SetConfigGroup(group, nodes);
    auto [db, err] = ydb::NewByGroup(group);
    EXPECT_EQ(err, nullptr) << Text(err);
    return db;
  }
  // Catalogue reads sent to the database so far.
  int CatalogueReads() {
    int n = 0;
    // The total covers everything recorded so far, so tests take a figure beforehand and compare
    // differences.
    for (const auto& call : rec_->Calls()) n += call.sql.starts_with("PRAGMA table_info") ? 1 : 0;
    return n;
  }
  std::shared_ptr<ysqltest::Recorder> rec_;
};

// Counts how often each node of the group (named "0", "1", ...) serves a
// master or slave request.
std::vector<int> Draws(const std::string& group, const ydb::ConfigGroup& nodes, bool master, int n) {
  ydb::SetConfigGroup(group, nodes);
  auto [db, err] = ydb::NewByGroup(group);
  EXPECT_EQ(err, nullptr);
  std::vector<int> counts(nodes.Len());
  for (int i = 0; i < n; ++i) {
    // Each round makes a new choice among the nodes. The pool tells which node it was opened for,
    // and that name is the index into the counts, so it has to be a number below the group's size.
    auto [pool, perr] = db->GetCore()->getSqlDb(master);
    EXPECT_EQ(perr, nullptr) << Text(perr);
    // After a failed request the counts so far are returned, as there is no pool to ask for its
    // name.
    if (!pool) return counts;
    counts[std::stoi(ydbtest::OpenedFor(pool.get()))]++;
  }
  return counts;
}

TEST_F(Pools, ChoiceByWeightAndRole) {
  const int n = 10000;
  auto w = [](rt::Int weight, std::string name, std::string role = "") {
    return Node("sqlitetest", role, weight, name);
  };
  // Weights 1 and 3: near 1:3; a uniform choice gives about 5000 each.
  std::vector<int> c = Draws("w13", {w(1, "0"), w(3, "1")}, true, n);
  // Of 10,000 draws about 2,500 and 7,500 are expected. The two bounds accept ratios between 2 and
  // 4, which random variation practically never leaves but an even split does.
  EXPECT_GT(c[1], 2 * c[0]) << c[0] << ":" << c[1];
  EXPECT_LT(c[1], 4 * c[0]) << c[0] << ":" << c[1];
  // When all weights are 0 the nodes are chosen evenly. The expected count is 5,000 each, and the
  // margin of 500 is about ten standard deviations.
  c = Draws("w00", {w(0, "0"), w(0, "1")}, true, n);
  EXPECT_GT(c[0], 4500);
  EXPECT_GT(c[1], 4500);
  // Slaves serve only slave requests; a slave request without slaves gets a master.
  const ydb::ConfigGroup roles = {w(1, "0", "master"), w(1, "1", "slave"), w(1, "2", "Slave")};
  // Roles are compared with case: "Slave" is not a slave, so node 2 is drawn for master requests
  // and node 1 gets all 200 slave requests.
  c = Draws("roles", roles, false, 200);
  EXPECT_EQ(c[1], 200);
  c = Draws("roles", roles, true, 200);
  EXPECT_EQ(c[1], 0);
  EXPECT_GT(c[0], 0);
  EXPECT_GT(c[2], 0);
  c = Draws("noslave", {w(1, "0")}, false, 10);
  EXPECT_EQ(c[0], 10);
}

TEST_F(Pools, LimitsDefaultsAndLaterSetters) {
  rt::Ptr<ydb::DB> db = Build("limits", {SqliteNode()});
  auto [pool, err] = db->Master();
  ASSERT_EQ(err, nullptr) << Text(err);
  ASSERT_NE(pool, nullptr);
  ysql::PoolStats s = pool->Stats();
  // The node sets no limits, so these are the defaults applied on opening: 10 idle connections, 0
  // for the open limit and a lifetime of 30 seconds.
  EXPECT_EQ(s.MaxIdleConnections, 10);
  EXPECT_EQ(s.MaxOpenConnections, 0);
  EXPECT_EQ(s.MaxLifetime.v, 30'000'000'000);
  auto [again, aerr] = db->Slave();
  // The group has no slave, so the slave request falls back to the same node and gets the pool
  // already open for it.
  EXPECT_EQ(again.get(), pool.get());

  // The setters act on pools opened later. The existing pool keeps its idle limit of 10, while the
  // one opened below for another schema starts with the new values.
  db->SetMaxIdleConnCount(3);
  db->SetMaxOpenConnCount(4);
  db->SetMaxConnLifeTime(ytime::Duration{5'000'000'000});
  EXPECT_EQ(pool->Stats().MaxIdleConnections, 10);
  auto [other, oerr] = db->Master("b.db");
  ASSERT_EQ(oerr, nullptr) << Text(oerr);
  EXPECT_NE(other.get(), pool.get());
  s = other->Stats();
  EXPECT_EQ(s.MaxIdleConnections, 3);
  EXPECT_EQ(s.MaxOpenConnections, 4);
  EXPECT_EQ(s.MaxLifetime.v, 5'000'000'000);
}

TEST_F(Pools, NodesDifferingInAnyFieldGetTheirOwnPool) {
  ConfigNode base = SqliteNode();
  rt::Ptr<ydb::DB> db = Build("fields", {base});
  auto [first, err] = db->Master();
  ASSERT_EQ(err, nullptr);
  // Pools are looked up by the node's whole content. Even a field that does not affect the
  // connection itself, such as Weight, leads to a different pool.
  std::vector<std::function<void(ConfigNode&)>> changes = {
      [](ConfigNode& n) { n.Prefix = "x"; },     [](ConfigNode& n) { n.Timezone = "UTC"; },
      [](ConfigNode& n) { n.QueryTimeout.v = 1; }, [](ConfigNode& n) { n.DeletedAt = "d"; },
      [](ConfigNode& n) { n.Weight = 2; },
  };
  for (const auto& change : changes) {
    ConfigNode n = base;
    change(n);
    ydb::SetConfigGroup("fields", {n});
    auto [pool, perr] = db->Master();
    ASSERT_EQ(perr, nullptr);
    EXPECT_NE(pool.get(), first.get());
  }
  // Putting the original node back finds the first pool again, so pools of earlier configurations
  // stay open and are reused.
  ydb::SetConfigGroup("fields", {base});
  auto [same, serr] = db->Master();
  EXPECT_EQ(same.get(), first.get());
}

TEST_F(Pools, DebugAndDryRunOfTheNodeSwitchOnOnly) {
  ConfigNode n = SqliteNode();
  n.Debug = true;
  n.DryRun = true;
  rt::Ptr<ydb::DB> db = Build("switches", {n});
  // Building the object does not apply the node's switches; they take effect when Master first
  // opens a pool for that node.
  EXPECT_FALSE(db->GetDebug());
  (void)db->Master();
  EXPECT_TRUE(db->GetDebug());
  EXPECT_TRUE(db->GetDryRun());
}

TEST_F(Pools, ContextRecordTakesTheNodeAndGetConfigReadsIt) {
  rt::Ptr<ydb::DB> db = Build("ctxnode", {SqliteNode()});
  const rt::Context ctx = db->GetCore()->InjectInternalCtxData(rt::Background());
  (void)db->Master("other.db");
  // Asking for another schema must not alter the node seen through the context: it still names the
  // group's own file.
  EXPECT_EQ(db->GetCore()->GetInternalCtxDataFromCtx(ctx)->GetConfigNode().Name, At("a.db"));
}

TEST_F(Pools, TableFieldsReadOncePerKey) {
  rt::Ptr<ydb::DB> db = Build("default", {SqliteNode()});
  auto [pool, err] = db->Master();
  ASSERT_EQ(err, nullptr);
  ASSERT_EQ(pool->ExecContext(rt::Background(), "CREATE TABLE user(id INTEGER, name TEXT)").err, nullptr);
  const rt::Context ctx = rt::Background();

  // An empty table name is not an error and gives no fields. A name with a comma or an inner space
  // is refused, since it could mean several tables or an alias.
  auto [none, nerr] = db->TableFields(ctx, "");
  EXPECT_EQ(nerr, nullptr);
  EXPECT_EQ(none.Len(), 0);
  for (const std::string bad : {"a, b", "a b"}) {
    auto [f, ferr] = db->TableFields(ctx, bad);
    EXPECT_EQ(yerror::Code(ferr).Code(), 53);
    EXPECT_EQ(Text(ferr), "function TableFields supports only single table operations");
  }
  const int before = CatalogueReads();
  // Surrounding spaces and backquotes are removed before the cache key is formed, so this call and
  // the bare name share one entry and cause one read.
  auto [quoted, qerr] = db->TableFields(ctx, " `user` ");
  ASSERT_EQ(qerr, nullptr) << Text(qerr);
  auto [bare, berr] = db->TableFields(ctx, "user");
  EXPECT_EQ(CatalogueReads() - before, 1);
  EXPECT_EQ(bare.Len(), 2);
  EXPECT_EQ(bare.Get("name").Type, "TEXT");
  // Index counts columns from 0, so the second column has 1.
  EXPECT_EQ(bare.Get("name").Index, 1);

  // The entry sits under the group, schema and table.
  ydb::SetConfigGroup("defaultx", {SqliteNode()});
  auto [x, xerr] = ydb::NewByGroup("defaultx");
  ASSERT_EQ(xerr, nullptr);
  (void)x->TableFields(ctx, "user");
  EXPECT_EQ(CatalogueReads() - before, 2);
  // "defaultx" begins with "default", so clearing by a loose name prefix would wrongly remove its
  // entries as well. The count staying at 2 shows that only the cleared group has to read again,
  // which brings it to 3.
  ASSERT_EQ(db->GetCore()->ClearTableFieldsAll(ctx), nullptr);
  (void)x->TableFields(ctx, "user");
  EXPECT_EQ(CatalogueReads() - before, 2) << "the entries of defaultx stay";
  (void)db->TableFields(ctx, "user");
  EXPECT_EQ(CatalogueReads() - before, 3);
  // Clears a single table's entry. The next read, with the schema given explicitly, goes to the
  // database once more and makes 4.
  ASSERT_EQ(db->GetCore()->ClearTableFields(ctx, "user", db->GetSchema()), nullptr);
  (void)db->TableFields(ctx, "user", db->GetSchema());
  EXPECT_EQ(CatalogueReads() - before, 4);
  // A failed read keeps nothing.
  auto [missing, merr] = db->TableFields(ctx, "missing(");
  EXPECT_NE(merr, nullptr);
  (void)db->TableFields(ctx, "missing(");
  // Both failing calls reach the database, which takes the count from 4 to 6; a cached failure
  // would have left it at 5.
  EXPECT_EQ(CatalogueReads() - before, 6);
}

TEST_F(Pools, SixteenTasksReadEachTableOnce) {
  rt::Ptr<ydb::DB> db = Build("many", {SqliteNode()});
  auto [pool, err] = db->Master();
  ASSERT_EQ(err, nullptr);
  constexpr int kTables = 200;
  for (int i = 0; i < kTables; ++i) {
    ASSERT_EQ(pool->ExecContext(rt::Background(), "CREATE TABLE t" + std::to_string(i) + "(a INTEGER)").err,
              nullptr);
  }
  const int before = CatalogueReads();
  std::vector<std::thread> tasks;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 16; ++t) {
    tasks.emplace_back([&, t] {
      for (int i = 0; i < kTables; ++i) {
        // Each task starts 13 tables further on, from 0 up to 195, so tasks overlap on the same
        // tables at different moments. Callers that meet on one table must share a single read, or
        // the final count would exceed 200.
        auto [f, ferr] = db->TableFields(rt::Background(), "t" + std::to_string((i + t * 13) % kTables));
        if (ferr || f.Len() != 1) ++wrong;
      }
    });
  }
  for (auto& t : tasks) t.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(CatalogueReads() - before, kTables);
}

// With the open limit at 1, a transaction holding the connection asks for
// the columns of a table while another task's read of another table waits
// for that connection: the transaction's read finishes.
TEST_F(Pools, ReadWaitingForAConnectionHoldsUpNoOtherTable) {
  ConfigNode n = SqliteNode();
  n.MaxOpenConnCount = 1;
  rt::Ptr<ydb::DB> db = Build("held", {n});
  auto [pool, err] = db->Master();
  ASSERT_EQ(err, nullptr);
  ASSERT_EQ(pool->ExecContext(rt::Background(), "CREATE TABLE a(x INTEGER)").err, nullptr);
  ASSERT_EQ(pool->ExecContext(rt::Background(), "CREATE TABLE b(y INTEGER)").err, nullptr);
  auto [tx, terr] = pool->BeginTx(rt::Background());
  ASSERT_EQ(terr, nullptr);
  const int started = ydbtest::ReadsStarted();
  std::thread other([&] { (void)db->TableFields(rt::Background(), "a"); });
  // Waits until the other task's read has really started. Otherwise the read inside the
  // transaction might run first and the test would pass without the contention it is about.
  ASSERT_TRUE(testutil::WaitFor([&] { return ydbtest::ReadsStarted() > started; }));
  auto in_tx = std::async(std::launch::async, [&] {
    // The context carries the transaction, so this read uses the connection already held instead
    // of waiting for the only one allowed.
    return db->TableFields(ydbtest::WithTx(rt::Background(), tx), "b");
  });
  // The bounded wait turns a deadlock into a test failure. The result is asserted only after the
  // commit has freed the connection and the other task has been joined, so that both reads can end
  // either way.
  const bool finished = in_tx.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  ASSERT_EQ(tx->Commit(), nullptr);
  other.join();
  ASSERT_TRUE(finished) << "the read inside the transaction waited for the other table's read";
  auto [f, ferr] = in_tx.get();
  EXPECT_EQ(ferr, nullptr);
  EXPECT_EQ(f.Len(), 1);
}

// Objects built and dropped give their caches (and the caches' sweep jobs) back.
TEST_F(Pools, DroppedObjectsFreeTheirCaches) {
  // Weak pointers watch the caches without keeping them alive. Each round's own reference to its
  // object ends with the round, so only the kept instance could still hold a cache.
  std::vector<std::weak_ptr<ycache::Cache>> caches;
  for (int i = 0; i < 50; ++i) {
    ydb::AddConfigNode("churn" + std::to_string(i), SqliteNode());
    auto [db, err] = ydb::Instance("churn" + std::to_string(i));
    ASSERT_EQ(err, nullptr);
    (void)db->Master();
    caches.push_back(db->GetCache().shared());
  }
  ydb::AddConfigNode("churn-end", SqliteNode());  // empties the kept objects
  for (const auto& c : caches) EXPECT_TRUE(c.expired());
}

TEST(Logs, Child) {
  if (!testutil::InChild("Logs.Child")) GTEST_SKIP() << "runs as a child of Logs.NoPassword";
  ydbtest::RegisterSqliteDriver();
  ConfigNode native = Node("sqlitetest", "", 0, "/tmp/ydb-logs-never-made.db");
  // The password is placed in both Link and Pass, so that a leak through either field would show
  // up in the output.
  native.Link = "sqlitetest:root:Sup3rSecret@tcp(h:1)/d";
  native.Pass = "Sup3rSecret";
  ydb::SetConfigGroup("logs", {native});
  auto [db, err] = ydb::NewByGroup("logs");
  ASSERT_EQ(err, nullptr);
  (void)db->Master();
  ConfigNode link_kept = Node("sqlitetest", "", 0, ":memory:");
  link_kept.Link = "root:Sup3rSecret@tcp(h:1)/d";
  link_kept.Pass = "Sup3rSecret";
  // Builds straight from the node without storing it in the registry, so Link is not split up and
  // reaches the logging code with the password still inside.
  auto [db2, err2] = ydb::newDBByConfigNode(link_kept, "logs2");
  ASSERT_EQ(err2, nullptr);
  (void)db2->Open(link_kept);
  EXPECT_EQ(ydb::NodeLogText(link_kept).find("Sup3rSecret"), std::string::npos);
  EXPECT_EQ(ydb::NodeLogDump(link_kept).find("Sup3rSecret"), std::string::npos);
  // Only the password is cut from the link; user and address stay readable, as in
  // "root@tcp(h:1)/d".
  EXPECT_NE(ydb::NodeLogText(link_kept).find(R"("link":"root@tcp(h:1)/d")"), std::string::npos);
}

TEST(Logs, NoPassword) {
  const testutil::ChildRun run = testutil::RunThisTestInChild("Logs.Child", {"YX_DEBUG=1"});
  EXPECT_EQ(run.status, 0) << run.output;
  // The connection message must be present first. Without it, the missing password would prove
  // nothing, since the child might not have logged at all.
  EXPECT_NE(run.output.find("open new connection:"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Sup3rSecret"), std::string::npos) << run.output;
}

}  // namespace
