/*
 * Checks the shared driver helpers with a small driver over plain SQLite files. Registering the
 * driver, building a database object from a configuration group and asking that object for its
 * tables covers the way from RegisterDriver to CatalogueQuery. The refusal test builds no object:
 * it calls OpenPool directly under an unknown wire name and reads the error. Type and group names
 * differ between the tests, as both are set through free functions and not on a per-test object.
 */
#include "database/ydb/driver_conventions.h"

#include <gtest/gtest.h>

#include <atomic>

#include "database/ydb/ydb.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/testutil/temp_folder.h"
#include "internal/testutil/testutil.h"

namespace {

// A driver following the conventions over plain SQLite files; it counts
// the objects it makes.
class ConventionDriver : public ydb::DriverBase<ConventionDriver> {
 public:
  using DriverBase::DriverBase;
  // One counter serves the whole process, so a test compares it before and after a step and does
  // not expect a fixed value.
  static std::atomic<int>& Made() {
    static std::atomic<int> n{0};
    return n;
  }
  // Only objects made through New are counted. The driver passed to RegisterDriver comes from
  // rt::New and leaves the count alone.
  rt::Result<rt::Ptr<ydb::DB>> New(const ydb::Core& core, const ydb::ConfigNode& node) override {
    ++Made();
    return DriverBase::New(core, node);
  }
  // The source is the bare file path in node.Name; the filtered link is only what an error would
  // show.
  rt::Result<ydb::PoolPtr> Open(const ydb::ConfigNode& node) override {
    return ydb::OpenPool(wire, node.Name, ydb::FilteredNodeLink(node));
  }
  std::pair<std::string, std::string> GetChars() override { return {"`", "`"}; }
  rt::Result<rt::Strings> Tables(const rt::Context& ctx, std::string_view schema) override {
    // Two rows of two columns make the flattening order visible: the first row gives 1, a and the
    // second 2, b.
    auto [res, err] = ydb::CatalogueQuery(*this, ctx, schema, "SELECT 1, 'a' UNION ALL SELECT 2, 'b'");
    if (err) return {{}, err};
    return {ydb::ValueTexts(res), nullptr};
  }
  inline static std::string wire = "sqlite";
};

class DriverConventions : public testutil::TempFolder {
 protected:
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed build
  // therefore still returns, and the caller has to check the pointer itself.
  rt::Ptr<ydb::DB> Build(const std::string& type, const std::string& group) {
    ydb::ConfigNode node{};
    node.Type = type;
    node.Name = At("a.db");
    ydb::SetConfigGroup(group, {node});
    auto [db, err] = ydb::NewByGroup(group);
    EXPECT_EQ(err, nullptr) << testutil::ErrorText(err);
    return db;
  }
};

TEST_F(DriverConventions, OneObjectServesEveryName) {
  const auto driver = rt::New<ConventionDriver>();
  ydb::RegisterDriver(driver, {"conv-a", "conv-b"});
  // Read after the registration, so the difference covers just the two builds below, one New for
  // each.
  const int before = ConventionDriver::Made();
  const auto a = Build("conv-a", "conv_group_a");
  const auto b = Build("conv-b", "conv_group_b");
  EXPECT_EQ(ConventionDriver::Made() - before, 2);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Each object is wrapped, so the column cache and connection log apply.
  EXPECT_NE(dynamic_cast<ydb::DriverWrapperDB*>(a.get()), nullptr);
  EXPECT_NE(dynamic_cast<ydb::DriverWrapperDB*>(b.get()), nullptr);
  EXPECT_NE(a.get(), b.get());
}

TEST_F(DriverConventions, CatalogueStatementRunsThroughTheObject) {
  ydb::RegisterDriver(rt::New<ConventionDriver>(), {"conv-c"});
  const auto db = Build("conv-c", "conv_group_c");
  auto [tables, err] = db->Tables(rt::Background());
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  EXPECT_EQ(tables, (rt::Strings{"1", "a", "2", "b"}));
}

TEST(DriverConventionsOpen, RefusalNamesDriverAndSourceWithoutPassword) {
  ydb::ConfigNode node{};
  node.User = "root";
  node.Pass = "Sup3rSecret";
  node.Protocol = "tcp";
  node.Host = "127.0.0.1";
  node.Port = "3306";
  node.Name = "test";
  EXPECT_EQ(ydb::FilteredNodeLink(node), "root@tcp(127.0.0.1:3306)/test");
  // The source holds the password and the shown source does not, so searching the message tells
  // which of the two reached it.
  auto [pool, err] = ydb::OpenPool("no-such-wire", "root:Sup3rSecret@tcp(127.0.0.1:3306)/test",
                                   ydb::FilteredNodeLink(node));
  EXPECT_EQ(pool, nullptr);
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(yerror::Code(err), ycode::CodeDbOperationError);
  const std::string text = err->Error();
  EXPECT_TRUE(text.starts_with(R"(sql.Open failed for driver "no-such-wire" by source "root@tcp(127.0.0.1:3306)/test": )"))
      << text;
  EXPECT_EQ(text.find("Sup3rSecret"), std::string::npos) << text;
  // The connection layer's own error is kept underneath.
  EXPECT_NE(yerror::Unwrap(err), nullptr);
}

}  // namespace
