// Users with a detail record and a list of scores, each score with a
// subject, on the SQLite file of the model tests.
#pragma once

#include <string>
#include <vector>

#include "database/ydb/model_fixture_test.h"
#include "internal/rt/record.h"

namespace reltest {

inline constexpr const char* kRel = "example.com/app/rel";

struct RelSubject {
  YX_RECORD(RelSubject, kRel);
  YX_FIELD(Id, "", rt::Int);
  YX_FIELD(Title, "", std::string);
};

struct RelScore {
  YX_RECORD(RelScore, kRel);
  YX_FIELD(Id, "", rt::Int);
  YX_FIELD(Uid, "", rt::Int);
  YX_FIELD(Score, "", rt::Int);
  YX_FIELD(SubjectId, "", rt::Int);
  // The id column of the subject is matched with this score's SubjectId: score 10 holds 100 and so
  // gets maths.
  YX_FIELD(Subject, R"(orm:"with:id=subject_id")", rt::Ptr<RelSubject>);
};

struct RelDetail {
  YX_RECORD(RelDetail, kRel);
  YX_FIELD(Uid, "", rt::Int);
  YX_FIELD(Address, "", std::string);
};

// Detail is a single record and Scores a list, so both shapes of relation are covered; each
// matches the related uid with this user's Id.
struct RelUser {
  YX_RECORD(RelUser, kRel);
  YX_FIELD(Id, "", rt::Int);
  YX_FIELD(Name, "", std::string);
  YX_FIELD(Detail, R"(orm:"with:uid=id")", rt::Ptr<RelDetail>);
  YX_FIELD(Scores, R"(orm:"with:uid=id, order:id")", rt::Slice<rt::Ptr<RelScore>>);
};

// Builds the four tables and their rows before each test, and gives helpers to run SQL and to look
// at the recorded queries.
class RelationTest : public ydbtest::ModelTest {
 public:
  void SetUp() override {
    // The base goes first, since Exec and rec_ used below come from it.
    ModelTest::SetUp();
    Exec("CREATE TABLE rel_user(id INTEGER PRIMARY KEY, name TEXT)");
    Exec("CREATE TABLE rel_detail(uid INTEGER PRIMARY KEY, address TEXT)");
    Exec("CREATE TABLE rel_score(id INTEGER PRIMARY KEY, uid INTEGER, score INTEGER, subject_id INTEGER)");
    Exec("CREATE TABLE rel_subject(id INTEGER PRIMARY KEY, title TEXT)");
    // The rows cover full, partial and missing relations: user 1 has a detail and two scores, user
    // 2 a detail and one score, user 3 neither.
    Exec("INSERT INTO rel_user VALUES(1,'ann'),(2,'bob'),(3,'cid')");
    Exec("INSERT INTO rel_detail VALUES(1,'north'),(2,'south')");
    Exec("INSERT INTO rel_score VALUES(10,1,80,100),(11,1,90,101),(12,2,70,100)");
    Exec("INSERT INTO rel_subject VALUES(100,'maths'),(101,'music')");
    // Drops the calls made by the setup, so tests see only their own queries.
    rec_->Clear();
  }

  ydb::Result Rows(const std::string& sql) {
    auto [res, err] = db_->Query(rt::Background(), sql);
    // EXPECT is used because gtest's ASSERT macros cannot stand in a function that returns a
    // value.
    EXPECT_EQ(err, nullptr) << sql << ": " << testutil::ErrorText(err);
    return res;
  }

  // The queries sent since the last Clear that read the table.
  std::vector<ysqltest::Call> QueriesOf(const std::string& table) const {
    std::vector<ysqltest::Call> out;
    for (const ysqltest::Call& c : rec_->Calls()) {
      // The name must appear in backticks, so handwritten SQL without them is not counted, nor is
      // a longer table name that merely contains this one.
      if (c.kind == "query" && c.sql.find("`" + table + "`") != std::string::npos) out.push_back(c);
    }
    return out;
  }

  static std::vector<std::int64_t> ScoreIds(const RelUser& u) {
    std::vector<std::int64_t> ids;
    // A null score is listed as -1, which keeps its position visible in the comparison.
    for (const rt::Ptr<RelScore>& s : u.Scores) ids.push_back(s ? s->Id.v : -1);
    return ids;
  }
};

}  // namespace reltest
