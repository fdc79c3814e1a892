/*
 * Tests the model's inserts against a database: which rows each shape of data leaves behind, which
 * statement texts and arguments are sent, and which inputs are refused. Most tests are tables of
 * cases, each holding a callback that sets up or runs the insert and the results expected from it.
 * The cases share the fixture's tables and its record of sent statements, so the loops reset what
 * the previous case left before running the next. The last test calls formatDoInsertOption
 * directly and compares the settings it returns, without running an insert.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "database/ydb/model_write_fixture_test.h"
#include "errors/ycode/ycode.h"

namespace {

using namespace ydbtest::writes;

// Both fields have concrete types, so a Person writes id and name together; it has no age, which
// therefore reads NULL in the table.
struct Person {
  YX_RECORD(Person, "example.com/app/model");
  YX_FIELD(Id, R"(orm:"id")", rt::Int);
  YX_FIELD(Name, R"(orm:"name")", std::string);
};

// A data object: its absent fields are left out of the write.
struct PlainForDao {
  YX_RECORD(PlainForDao, "example.com/app/model");
  YX_FIELD(Id, R"(orm:"id")", rt::Any);
  YX_FIELD(Name, R"(orm:"name")", rt::Any);
  YX_FIELD(Age, R"(orm:"age")", rt::Any);
};

// A record that offers its rows as a list.
struct People {
  YX_RECORD(People, "example.com/app/model");
  // Returns two records from one object, so a single Data(People{}) is expected to insert two
  // rows, 7|g and 8|h.
  rt::AnyList Interfaces() const {
    Person a{};
    a.Id = 7, a.Name = "g";
    Person b{};
    b.Id = 8, b.Name = "h";
    return {rt::Any(a), rt::Any(b)};
  }
  YX_METHOD(Interfaces);
};

class ModelInsert : public ydbtest::WriteTest {};

// Runs every shape through Data and then Insert without arguments, so the rows come from what Data
// stored on the model.
TEST_F(ModelInsert, DataOfEveryShapeInsertsItsRows) {
  Person p{};
  p.Id = 5, p.Name = "e";
  ydb::Result result;
  {
    // Builds a result of one record by hand. The cases use it twice, as a whole result and as the
    // single record result[0], and both must give 6|f|NULL.
    ydb::Record r;
    r.Set("id", yvar::New(rt::Int(6)));
    r.Set("name", yvar::New(std::string("f")));
    result.Append(r);
  }
  // Age stays unset, so the insert has to leave the column out and the row reads 9|i|NULL.
  PlainForDao partial{};
  partial.Id = rt::Any(rt::Int(9));
  partial.Name = rt::Any(std::string("i"));
  struct Case {
    const char* name;
    std::function<ModelPtr(ModelPtr)> data;
    std::vector<std::string> rows;  // of plain after the insert
  };
  // Expected rows list id, name and age joined by "|". The map case spells its key "NAME" and
  // still has to fill the name column, giving 1|a|NULL.
  const std::vector<Case> cases = {
      {"pairs", [](ModelPtr m) { return m->Data("id", rt::Int(1), "name", "a"); }, {"1|a|NULL"}},
      {"map", [](ModelPtr m) { return m->Data(Map({{"id", rt::Any(rt::Int(1))}, {"NAME", rt::Any(std::string("a"))}})); },
       {"1|a|NULL"}},
      {"list of maps",
       [](ModelPtr m) {
         return m->Data(rt::Slice<rt::AnyMap>{Map({{"id", rt::Any(rt::Int(1))}}), Map({{"id", rt::Any(rt::Int(2))}})});
       },
       {"1|NULL|NULL", "2|NULL|NULL"}},
      {"record", [p](ModelPtr m) { return m->Data(p); }, {"5|e|NULL"}},
      {"reference to a record", [p](ModelPtr m) { return m->Data(rt::New<Person>(p)); }, {"5|e|NULL"}},
      {"list of records", [p](ModelPtr m) { return m->Data(rt::Slice<Person>{p}); }, {"5|e|NULL"}},
      {"result", [result](ModelPtr m) { return m->Data(result); }, {"6|f|NULL"}},
      {"database record", [result](ModelPtr m) { return m->Data(result[0]); }, {"6|f|NULL"}},
      {"record offering its items", [](ModelPtr m) { return m->Data(People{}); }, {"7|g|NULL", "8|h|NULL"}},
      {"data objects leave out absent fields", [partial](ModelPtr m) { return m->Data(rt::Slice<PlainForDao>{partial}); },
       {"9|i|NULL"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Several cases insert the same id, such as 5 or 1, and the comparison reads the whole table,
    // so it must start empty each time.
    Exec("DELETE FROM plain");
    auto [res, err] = c.data(M({"plain"}))->Insert();
    ASSERT_EQ(err, nullptr) << ErrorText(err);
    EXPECT_EQ(Rows("SELECT * FROM plain ORDER BY id"), c.rows);
  }
}

// Compares the exact SQL and arguments sent, then reads the table back with the case's own query.
// Where kNow is expected, the argument is a time taken during the insert.
TEST_F(ModelInsert, StatementTextsAndArguments) {
  struct Case {
    const char* name;
    std::function<rt::Result<ydb::SqlResult>(ModelInsert&)> run;
    // One entry for each statement, in the order sent, so a batched insert lists several.
    std::vector<Sent> sent;
    std::vector<std::string> rows;
    std::string query;
  };
  const std::vector<Case> cases = {
      {"one time in both soft columns, over the data's own",
       [](ModelInsert& t) {
         // The data's "old" must be overwritten in place, while updated_at joins as a new last
         // column. The query finds the row only if both columns hold the same time.
         return t.M({"stamped"})->Insert(Map({{"id", rt::Any(rt::Int(1))}, {"name", rt::Any(std::string("a"))},
                                                {"created_at", rt::Any(std::string("old"))}}));
       },
       {{"INSERT INTO `stamped`(`id`,`name`,`created_at`,`updated_at`) VALUES(?,?,?,?) ",
         {std::int64_t(1), std::string("a"), kNow, kNow}}},
       {"1|a"},
       "SELECT id, name FROM stamped WHERE created_at = updated_at"},
      {"unscoped writes the data's own",
       [](ModelInsert& t) {
         // Without the soft columns, "old" survives and updated_at is absent from the statement,
         // so it reads NULL.
         return t.M({"stamped"})->Unscoped()->Insert(
             Map({{"id", rt::Any(rt::Int(1))}, {"created_at", rt::Any(std::string("old"))}}));
       },
       {{"INSERT INTO `stamped`(`id`,`created_at`) VALUES(?,?) ", {std::int64_t(1), std::string("old")}}},
       {"1|old|NULL"},
       "SELECT id, created_at, updated_at FROM stamped"},
      {"fields narrow the data, not the soft columns",
       [](ModelInsert& t) {
         // The id is filtered out although the data has it, yet both times are still written; the
         // row's id of 1 then comes from the table itself.
         return t.M({"stamped"})->Fields("name")->Insert(
             Map({{"id", rt::Any(rt::Int(1))}, {"name", rt::Any(std::string("a"))}}));
       },
       {{"INSERT INTO `stamped`(`name`,`created_at`,`updated_at`) VALUES(?,?,?) ", {std::string("a"), kNow, kNow}}},
       {"1|a"},
       "SELECT id, name FROM stamped WHERE created_at IS NOT NULL AND updated_at IS NOT NULL"},
      {"batches of rows, one time for all",
       [](ModelInsert& t) {
         rt::Slice<rt::AnyMap> rows;
         // Three rows in batches of two make two statements, with ids 1 and 2 and then 3. The
         // query yields 1 distinct time + 3 rows - 1 = 3; a second distinct time would make it 4.
         for (rt::Int i = 1; i <= 3; ++i) rows.Append(Map({{"id", rt::Any(i)}}));
         return t.M({"stamped"})->Batch(2)->Insert(rows);
       },
       {{"INSERT INTO `stamped`(`id`,`created_at`,`updated_at`) VALUES(?,?,?),(?,?,?) ",
         {std::int64_t(1), kNow, kNow, std::int64_t(2), kNow, kNow}},
        {"INSERT INTO `stamped`(`id`,`created_at`,`updated_at`) VALUES(?,?,?) ", {std::int64_t(3), kNow, kNow}}},
       {"3"},
       "SELECT COUNT(DISTINCT created_at) + COUNT(*) - 1 FROM stamped"},
      {"keys that are no columns dropped",
       [](ModelInsert& t) {
         // The unknown key nosuch must vanish before the statement is built, leaving one column
         // and one argument.
         return t.M({"plain"})->Insert(Map({{"id", rt::Any(rt::Int(1))}, {"nosuch", rt::Any(rt::Int(2))}}));
       },
       {{"INSERT INTO `plain`(`id`) VALUES(?) ", {std::int64_t(1)}}},
       {"1"},
       "SELECT id FROM plain"},
      {"omit empty data drops empty values",
       [](ModelInsert& t) {
         // The empty string and the zero both count as empty, so only id is sent and the other two
         // columns read NULL.
         return t.M({"plain"})->OmitEmptyData()->Insert(
             Map({{"id", rt::Any(rt::Int(1))}, {"name", rt::Any(std::string())}, {"age", rt::Any(rt::Int(0))}}));
       },
       {{"INSERT INTO `plain`(`id`) VALUES(?) ", {std::int64_t(1)}}},
       {"1|NULL|NULL"},
       "SELECT * FROM plain"},
      {"replace",
       [](ModelInsert& t) { return t.M({"user"})->Unscoped()->Replace("id", rt::Int(1), "name", "new"); },
       {{"REPLACE INTO `user`(`id`,`name`) VALUES(?,?) ", {std::int64_t(1), std::string("new")}}},
       {"1|new", "2|bob"},
       "SELECT id, name FROM user ORDER BY id"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The user table is not emptied here, because the replace case relies on rows it already
    // holds: row 1 becomes new and row 2 stays bob.
    Exec("DELETE FROM stamped");
    Exec("DELETE FROM plain");
    // Cleared after the deletes, so that Writes holds only the statements of the case itself.
    rec_->Clear();
    before_ = ytime::Now();
    auto [res, err] = c.run(*this);
    ASSERT_EQ(err, nullptr) << ErrorText(err);
    EXPECT_EQ(Writes(), c.sent);
    const std::vector<ytime::StdTime> times = TimesSent();
    // Every time sent must equal the first, across both soft columns and all batches. A case that
    // sends no times skips the loop, so times[0] is not read from an empty list.
    for (const ytime::StdTime& time : times) EXPECT_TRUE(time == times[0]) << "one time per operation";
    EXPECT_EQ(Rows(c.query), c.rows);
  }
}

// The first insert into the table gets id 1. The second asks for id 1 again, which must fail on
// the duplicate key and return 0 beside the error.
TEST_F(ModelInsert, InsertAndGetIdGivesTheNewRowsId) {
  auto [id, err] = M({"plain"})->InsertAndGetId(Map({{"name", rt::Any(std::string("x"))}}));
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  EXPECT_EQ(id, 1);
  auto [again, derr] = M({"plain"})->InsertAndGetId(Map({{"id", rt::Any(rt::Int(1))}}));
  EXPECT_NE(derr, nullptr);
  EXPECT_EQ(again, 0);
}

// Each case must fail before a statement is sent. Code 54 goes with missing data and 53 with a
// value of an unsupported kind.
TEST_F(ModelInsert, RefusedInsertsWriteNothing) {
  struct Case {
    const char* name;
    std::function<rt::Result<ydb::SqlResult>(ModelInsert&)> run;
    std::int64_t code;
    std::string text;
  };
  // The two Save cases carry valid data, so they get past the row checks and fail only when
  // formatDoInsertOption looks at the on-duplicate settings.
  const std::vector<Case> cases = {
      {"no data", [](ModelInsert& t) { return t.M({"plain"})->Insert(); }, 54, "inserting into table with empty data"},
      {"data of another kind", [](ModelInsert& t) { return t.M({"plain"})->Insert(rt::Int(5)); }, 53,
       "unsupported data list type: int"},
      {"empty list", [](ModelInsert& t) { return t.M({"plain"})->Insert(rt::Slice<rt::AnyMap>{}); }, 54,
       "data list cannot be empty"},
      {"excluded columns of another kind",
       [](ModelInsert& t) { return t.M({"plain"})->OnDuplicateEx(rt::Int(3))->Save("id", rt::Int(1)); }, 53,
       "unsupported OnDuplicateEx parameter type \"int\""},
      {"on-duplicate columns of another kind",
       [](ModelInsert& t) { return t.M({"plain"})->OnDuplicate(2.5)->Save("id", rt::Int(1)); }, 53,
       "unsupported OnDuplicate parameter type \"float64\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [res, err] = c.run(*this);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(CodeOf(err), c.code);
    EXPECT_EQ(err->Error(), c.text);
    EXPECT_TRUE(Writes().empty());
  }
  // Checked once after the loop, since no case may have left a row behind.
  EXPECT_TRUE(Rows("SELECT * FROM plain").empty());
}

// Absent values are left out of lists only for lists of data objects.
TEST_F(ModelInsert, OmitNilAppliesToListsOfDataObjects) {
  PlainForDao partial{};
  partial.Id = rt::Any(rt::Int(1));
  ModelPtr objects = M({"plain"})->Data(rt::Slice<PlainForDao>{partial});
  // Data itself turns the internal option on for a list of data objects. Masking before the
  // comparison keeps other option bits from mattering.
  EXPECT_EQ(objects->option & ydb::optionOmitNilDataInternal, ydb::optionOmitNilDataInternal);
  auto [r1, e1] = objects->Insert();
  ASSERT_EQ(e1, nullptr) << ErrorText(e1);
  // The same kind of list made of maps keeps its absent name even with OmitNilData, so the second
  // statement has two columns where the first has one.
  rt::Slice<rt::AnyMap> maps{Map({{"id", rt::Any(rt::Int(2))}, {"name", rt::Any()}})};
  auto [r2, e2] = M({"plain"})->OmitNilData()->Insert(maps);
  ASSERT_EQ(e2, nullptr) << ErrorText(e2);
  std::vector<std::string> texts;
  for (const Sent& s : Writes()) texts.push_back(s.sql);
  EXPECT_EQ(texts, (std::vector<std::string>{"INSERT INTO `plain`(`id`) VALUES(?) ",
                                              "INSERT INTO `plain`(`id`,`name`) VALUES(?,?) "}));
}

// A text followed by as many values as it has placeholders stays a text: two marks, with 1 and "x"
// kept in extraArgs.
TEST_F(ModelInsert, DataTextWithPlaceholdersKeepsItsArguments) {
  ModelPtr m = M({"plain"})->Data("a=? AND b=?", 1, "x");
  EXPECT_EQ(yconv::String(m->data), "a=? AND b=?");
  ASSERT_EQ(m->extraArgs.Len(), 2u);
  EXPECT_EQ(yconv::String(m->extraArgs[1]), "x");
  // Three values with no placeholder in the first cannot be read as key and value pairs, so Data
  // panics.
  EXPECT_THROW(M({"plain"})->Data("a", 1, "b"), rt::Panic);
}

// On a safe model Data has to return a separate model, and writing through it must not alter the
// map the caller passed in.
TEST_F(ModelInsert, DataOnASafeModelLeavesItAndTheCallersMapAlone) {
  rt::AnyMap given = Map({{"ID", rt::Any(rt::Int(1))}, {"nosuch", rt::Any(rt::Int(2))}});
  ModelPtr base = M({"plain"})->Safe();
  ModelPtr with = base->Data(given);
  EXPECT_FALSE(base->data);
  auto [res, err] = with->Insert();
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  // Runs the same model a second time. Replace is used because id 1 already exists by now, and the
  // table must still hold one row.
  auto [again, aerr] = with->Replace();
  ASSERT_EQ(aerr, nullptr) << ErrorText(aerr);
  // The insert renames ID and drops nosuch in what it sends, so both keys still being here shows
  // it worked on another map.
  EXPECT_EQ(given.Len(), 2u);
  EXPECT_TRUE(given.Contains("ID") && given.Contains("nosuch"));
  EXPECT_EQ(Rows("SELECT id FROM plain"), std::vector<std::string>{"1"});
}

// Each case applies its settings to a model with batch size 7 and checks the text or the map that
// comes out.
TEST_F(ModelInsert, SaveOptionFromTheOnDuplicateSettings) {
  struct Case {
    const char* name;
    std::function<ModelPtr(ModelPtr)> set;
    std::string str;
    std::map<std::string, std::string> map;  // column to the text of its value
  };
  const std::vector<Case> cases = {
      {"none", [](ModelPtr m) { return m; }, "", {}},
      {"text of names", [](ModelPtr m) { return m->OnDuplicate("name, age"); }, "", {{"age", "age"}, {"name", "name"}}},
      {"list of names", [](ModelPtr m) { return m->OnDuplicate("name", "age"); }, "", {{"age", "age"}, {"name", "name"}}},
      {"map with a raw value", [](ModelPtr m) { return m->OnDuplicate(Map({{"views", rt::Any(ydb::Raw("views+1"))}})); },
       "", {{"views", "views+1"}}},
      {"raw text", [](ModelPtr m) { return m->OnDuplicate(ydb::Raw("name=VALUES(name)")); }, "name=VALUES(name)", {}},
      {"excluded columns", [](ModelPtr m) { return m->OnDuplicateEx("id"); }, "", {{"age", "age"}, {"name", "name"}}},
      {"excluded from the named", [](ModelPtr m) { return m->OnDuplicate("id,name")->OnDuplicateEx("id"); }, "",
       {{"name", "name"}}},
      {"excluded by a map's keys",
       [](ModelPtr m) { return m->OnDuplicateEx(Map({{"id", rt::Any()}, {"age", rt::Any()}})); }, "", {{"name", "name"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelPtr m = c.set(M({"plain"})->Batch(7));
    // The column list matters only where exclusions stand alone: excluding id from these three
    // leaves name and age. The other cases take their names from OnDuplicate.
    auto [opt, err] = m->formatDoInsertOption(ydb::InsertOptionSave, {"id", "name", "age"});
    ASSERT_EQ(err, nullptr) << ErrorText(err);
    EXPECT_EQ(opt.BatchCount, 7);
    EXPECT_EQ(opt.OnDuplicateStr, c.str);
    std::map<std::string, std::string> got;
    // Values are compared as text, so a raw value shows as views+1 and a plain name as itself.
    for (const auto& [k, v] : opt.OnDuplicateMap) got[k] = yconv::String(v);
    EXPECT_EQ(got, c.map);
    // The same settings must have no effect on a plain insert, whatever the case set.
    auto [plain, perr] = m->formatDoInsertOption(ydb::InsertOptionDefault, {"id"});
    EXPECT_TRUE(plain.OnDuplicateStr.empty() && plain.OnDuplicateMap.Len() == 0);
  }
}

}  // namespace
