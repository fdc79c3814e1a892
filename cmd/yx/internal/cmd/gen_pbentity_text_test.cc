// The proto texts of `gen pbentity` without a database: type table, cases,
// comments, the aligned field lines, the file around a message, the file
// name and the package from go.mod.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cmd/yx/internal/cmd/gen_pbentity_internal.h"

namespace cmd::genpbentity {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

ydb::TableField Field(rt::Int index, std::string name, std::string type, std::string comment = "") {
  ydb::TableField f{};
  f.Index = index;
  f.Name = std::move(name);
  f.Type = std::move(type);
  f.Comment = std::move(comment);
  return f;
}

CGenPbEntityInput Input(std::string nameCase = "Camel", std::string jsonCase = "CamelLower") {
  CGenPbEntityInput in{};
  in.NameCase = std::move(nameCase);
  in.JsonCase = std::move(jsonCase);
  return in;
}

TEST(GenPbEntityText, ProtoTypeOfALocalType) {
  const struct {
    const char* local;
    const char* proto;
  } cases[] = {
      {"date", "google.protobuf.Timestamp"},
      {"uint", "uint32"},
      {"[]int64", "repeated int64"},
      {"uint64-bytes", "repeated uint64"},
      {"float32", "float"},
      {"[]byte", "bytes"},
      {"jsonb", "string"},
      // Anything else is a string.
      {"decimal", "string"},
      {"", "string"},
      {"Int", "string"},
  };
  for (const auto& c : cases) EXPECT_EQ(protoType(c.local), c.proto) << c.local;
}

TEST(GenPbEntityText, FormatCaseByNameIgnoringCase) {
  const struct {
    const char* caseName;
    const char* want;
  } cases[] = {
      {"Camel", "UserNameId"},
      {"camel", "UserNameId"},
      {"CamelLower", "userNameId"},
      {"CAMELLOWER", "userNameId"},
      {"Kebab", "user-name-id"},
      {"KebabScreaming", "USER-NAME-ID"},
      {"Snake", "user_name_id"},
      {"SnakeFirstUpper", "user_name_id"},
      {"SnakeScreaming", "USER_NAME_ID"},
      {"none", ""},
      {"None", ""},
      {"Unknown", "user_nameId"},
      {"", "user_nameId"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatCase("user_nameId", c.caseName), c.want) << c.caseName;
}

TEST(GenPbEntityText, CommentOnOneLine) {
  const struct {
    const char* in;
    const char* want;
  } cases[] = {
      {"plain", "plain"},
      {"  first\nsecond\r\nthird  ", "first second third"},
      {R"(one\ntwo)", "one two"},
      {"a \t  b", "a b"},
      {"\n\n", ""},
      {"", ""},
      {"用户 名", "用户 名"},
  };
  for (const auto& c : cases) EXPECT_EQ(pbEntityComment(c.in), c.want) << c.in;
}

TEST(GenPbEntityText, NumberPartPadsForTheJsonNameByFieldNumber) {
  const struct {
    rt::Int number;
    const char* jsonCase;
    const char* want;
  } cases[] = {
      {1, "CamelLower", "= 1   ;"},   {9, "CamelLower", "= 9   ;"},     {10, "CamelLower", "= 10  ;"},
      {99, "Snake", "= 99  ;"},      {100, "CamelLower", "= 100 ;"},   {1000, "CamelLower", "= 1000 ;"},
      {1, "none", "= 1;"},           {42, "NONE", "= 42;"},
  };
  for (const auto& c : cases) {
    const rt::Strings cells = pbEntityFieldCells(c.number, Field(1, "user_id", "int"), "int", Input("Camel", c.jsonCase));
    ASSERT_EQ(cells.Len(), 4u);
    EXPECT_EQ(cells[2], c.want) << c.number << " " << c.jsonCase;
  }
}

TEST(GenPbEntityText, FieldCellsTakeTypeNameAndComment) {
  const rt::Strings cells =
      pbEntityFieldCells(3, Field(7, "created_at", "datetime", "made\\nat"), "datetime", Input("Snake"));
  EXPECT_EQ(cells, (rt::Strings{"google.protobuf.Timestamp", "created_at", "= 3   ;", "// made at"}));
  EXPECT_EQ(pbEntityFieldCells(1, Field(1, "Odd_Name", "x"), "x", Input("Unknown"))[1], "Odd_Name");
}

TEST(GenPbEntityText, FieldLinesAlignByDisplayWidth) {
  const rt::Slice<rt::Strings> rows = {
      {"int32", "Id", "= 1   ;", "// 编号"},
      {"google.protobuf.Timestamp", "CreatedAt", "= 10  ;", "// at"},
  };
  EXPECT_EQ(alignFieldLines(rows),
            "    int32                     Id        = 1   ; // 编号  \n"
            "    google.protobuf.Timestamp CreatedAt = 10  ; // at    \n");
  EXPECT_EQ(alignFieldLines({}), "");
}

TEST(GenPbEntityText, MessageNumbersFieldsInColumnOrderOverGaps) {
  // The layer's own local-type check, without a connection.
  CGenPbEntityInternalInput in{Input(), rt::Ptr<ydb::DB>(std::make_shared<ydb::Core>()), "user", "user"};
  ydb::TableFieldMap fields = ydb::TableFieldMap::Make();
  fields.Set("name", Field(5, "name", "varchar(45)", "the\nname"));
  fields.Set("id", Field(2, "id", "int(10) unsigned"));
  fields.Set("created_at", Field(11, "created_at", "datetime"));
  fields.Set("score", Field(30, "score", "double"));
  EXPECT_EQ(generateEntityMessageDefinition("User", fields, in),
            "message User {\n"
            "    uint32                    Id        = 1   ; //           \n"
            "    string                    Name      = 2   ; // the name  \n"
            "    google.protobuf.Timestamp CreatedAt = 3   ; //           \n"
            "    double                    Score     = 4   ; //           \n"
            "}");
  EXPECT_EQ(generateEntityMessageDefinition("Empty", {}, in), "message Empty {\n}");
}

TEST(GenPbEntityText, FileAroundTheMessage) {
  const std::string rule = "// " + std::string(74, '=') + "\n";
  const std::string head = rule + "// Code generated and maintained by Yondo CLI tool. DO NOT EDIT.\n" + rule +
                           "\nsyntax = \"proto3\";\n\npackage pbentity;\n\noption go_package = \"demo/api/pbentity\";\n";
  EXPECT_EQ(pbEntityFileContent("demo/api/pbentity", "", "message User {\n    string Name = 1   ; //   \n}"),
            head + "\n\n\nmessage User {\n    string Name = 1   ; //   \n}");
  const std::string stamped =
      pbEntityFileContent("demo/api/pbentity", "option java_package = \"x\";",
                          "message User {\n    google.protobuf.Timestamp At = 1   ; //   \n}");
  EXPECT_EQ(stamped, head + "option java_package = \"x\";\nimport \"google/protobuf/timestamp.proto\";\n\n" +
                         "message User {\n    google.protobuf.Timestamp At = 1   ; //   \n}");
  EXPECT_THAT(pbEntityFileContent("demos", "", "message A {\n}"), HasSubstr("\npackage demos;\n"));
}

TEST(GenPbEntityText, FileNameOfAName) {
  const struct {
    const char* name;
    const char* want;
  } cases[] = {
      {"app_user", "app_user.proto"},
      {"AppUser", "app_user.proto"},
      {"_user_", "user.proto"},
      {"user.detail", "user_detail.proto"},
      {"-user-", "user.proto"},
      {"user-login", "user_login.proto"},
  };
  for (const auto& c : cases) EXPECT_EQ(pbEntityFileName(c.name), c.want) << c.name;
}

TEST(GenPbEntityText, PackageFromGoMod) {
  const struct {
    const char* goMod;
    const char* want;
  } cases[] = {
      {"module demo\n\ngo 1.19\n", "demo/api/pbentity"},
      {"module   github.com/a/b  \r\ngo 1.19\n", "github.com/a/b/api/pbentity"},
      {"module demo", "demo/api/pbentity"},
      {"// a comment\nmodule demo\n", ""},
      {"\nmodule demo\n", ""},
      {"go 1.19\n", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(packageFromGoMod(c.goMod), c.want) << c.goMod;
}

}  // namespace
}  // namespace cmd::genpbentity
