/*
 * Checks the conversions of a result on rows built in memory, without a database. A helper makes
 * rows from a list of ids and numbers their names in row order, so that a test can tell which of
 * several rows with equal ids was kept. The tests cover chunking, grouping and lookup by key,
 * columns and documents, and the filling of records.
 */
#include "database/ydb/result.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/rt/format.h"

namespace {

struct Item {
  YX_RECORD(Item, "example.com/app/model");
  YX_FIELD(Id, R"(orm:"id")", rt::Int);
  YX_FIELD(Name, R"(orm:"name")", std::string);
};

// Rows of (id, name) with the ids given.
ydb::Result Rows(const std::vector<int>& ids) {
  ydb::Result res;
  int n = 0;
  for (int id : ids) {
    ydb::Record r;
    r.Set("id", yvar::New(std::int64_t(id)));
    // The names count up from n0 regardless of the id: the ids 3, 3, 4 give n0, n1, n2.
    r.Set("name", yvar::New("n" + std::to_string(n++)));
    res.Append(r);
  }
  return res;
}

// Reads the names out of a grouped value, whose entries must hold ydb::Record and not maps.
std::vector<std::string> Names(const rt::AnyList& records) {
  std::vector<std::string> out;
  for (const rt::Any& r : records) out.push_back(r.Get<ydb::Record>().Get("name")->String());
  return out;
}

TEST(Result, Chunks) {
  const ydb::Result res = Rows({1, 2, 3, 4, 5});
  const std::vector<ydb::Result> chunks = res.Chunk(2);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].Len(), 2);
  EXPECT_EQ(chunks[1].Len(), 2);
  // Five rows in groups of two leave one row for the last group.
  EXPECT_EQ(chunks[2].Len(), 1);
  EXPECT_EQ(chunks[2][0].Get("id")->Int(), 5);
  // Sizes below 1 and a result without rows both give no groups at all, rather than one empty
  // group.
  EXPECT_TRUE(res.Chunk(0).empty());
  EXPECT_TRUE(res.Chunk(-1).empty());
  EXPECT_TRUE(ydb::Result().Chunk(3).empty());
}

TEST(Result, MapKeyValueGroupsWhenAKeyRepeats) {
  const auto grouped = Rows({1, 1, 2}).MapKeyValue("id");
  ASSERT_EQ(grouped.Len(), 2u);
  EXPECT_EQ(Names(grouped.Get("1")->Interfaces()), (std::vector<std::string>{"n0", "n1"}));
  // Key 2 occurs once, but since key 1 repeats it is held as a list too.
  EXPECT_EQ(Names(grouped.Get("2")->Interfaces()), (std::vector<std::string>{"n2"}));
  const auto single = Rows({1, 2}).MapKeyValue("id");
  ASSERT_EQ(single.Len(), 2u);
  // No key repeats here, so the Var holds the record directly.
  EXPECT_EQ(single.Get("2")->Val().Get<ydb::Record>().Get("name")->String(), "n1");
  EXPECT_EQ(Rows({1}).MapKeyValue("nosuch").Len(), 0u);
}

TEST(Result, KeyedLookupsKeepTheLaterRow) {
  const ydb::Result res = Rows({3, 3, 4});
  // Both rows n0 and n1 have id 3, and the later one replaces the earlier.
  EXPECT_EQ(res.MapKeyInt("id").Get(3).Get("name").Get<std::string>(), "n1");
  EXPECT_EQ(res.MapKeyUint("id").Get(4).Get("name").Get<std::string>(), "n2");
  EXPECT_EQ(res.MapKeyStr("id").Get("3").Get("name").Get<std::string>(), "n1");
  EXPECT_EQ(res.RecordKeyInt("id").Get(3).Get("name")->String(), "n1");
  EXPECT_EQ(res.RecordKeyUint("id").Len(), 2u);
  // The names are distinct, so no row is replaced and all three remain.
  EXPECT_EQ(res.RecordKeyStr("name").Len(), 3u);
  EXPECT_EQ(res.MapKeyStr("nosuch").Len(), 0u);
}

TEST(Result, ArraysListsAndDocuments) {
  ydb::Result res = Rows({1, 2});
  // This row has a name but no id, to show what a missing column gives.
  ydb::Record gap;
  gap.Set("name", yvar::New("gap"));
  res.Append(gap);
  // Without a name, Array takes the first column of the first row, here the id.
  const yvar::Vars ids = res.Array();
  ASSERT_EQ(ids.Len(), 3u);
  EXPECT_EQ(ids[1]->Int(), 2);
  // A row without the column still takes its place in the list, as null, so positions go on
  // matching the rows.
  EXPECT_EQ(ids[2], nullptr);
  EXPECT_EQ(res.Array("name")[2]->String(), "gap");
  EXPECT_EQ(ydb::Result().Array().Len(), 0u);
  EXPECT_EQ(ydb::Result().List().Len(), 0u);
  EXPECT_EQ(Rows({1}).Json(), R"([{"id":1,"name":"n0"}])");
  EXPECT_EQ(Rows({1}).List()[0].Get("name").Get<std::string>(), "n0");
  // Converting the result to text gives the same document as Json.
  EXPECT_EQ(yconv::String(rt::Any(Rows({1}))), R"([{"id":1,"name":"n0"}])");
  EXPECT_EQ(Rows({1, 2}).Size(), 2);
  EXPECT_TRUE(ydb::Result().IsEmpty());
}

TEST(Result, Structs) {
  rt::Slice<Item> items;
  ASSERT_EQ(Rows({4, 5}).Structs(&items), nullptr);
  ASSERT_EQ(items.Len(), 2u);
  EXPECT_EQ(items[1].Id, 5);
  EXPECT_EQ(items[1].Name, "n1");
  // The same call fills a list of references, where each element must refer to a record of its
  // own.
  rt::Slice<rt::Ptr<Item>> ptrs;
  ASSERT_EQ(Rows({6}).Structs(&ptrs), nullptr);
  ASSERT_EQ(ptrs.Len(), 1u);
  EXPECT_EQ(ptrs[0]->Id, 6);
}

}  // namespace
