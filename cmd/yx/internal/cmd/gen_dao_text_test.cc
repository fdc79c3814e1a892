// The text-only steps of `gen dao`: names, layouts, templates and imports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cmd/yx/internal/cmd/gen_dao_internal.h"
#include "internal/testutil/temp_folder.h"

namespace cmd::gendao {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

ydb::TableField Column(rt::Int index, std::string name, std::string type, std::string comment = "") {
  ydb::TableField f{};
  f.Index = index;
  f.Name = std::move(name);
  f.Type = std::move(type);
  f.Comment = std::move(comment);
  return f;
}

// A run whose every column type is mapped, so no database is asked.
CGenDaoInternalInput MappedRun(const TypeMappings& extra = {}) {
  CGenDaoInternalInput run;
  run.In.JsonCase = "CamelLower";
  TypeMappings mapping = TypeMappings::Make();
  mapping.Set("int", TypeMapping{"int", ""});
  mapping.Set("varchar", TypeMapping{"string", ""});
  mapping.Set("datetime", TypeMapping{"datetime", ""});
  mapping.Set("json", TypeMapping{"json", ""});
  mapping.Set("blob", TypeMapping{"[]byte", ""});
  for (const auto& [k, v] : extra) mapping.Set(k, v);
  run.In.TypeMapping = MergeTypeMapping(mapping);
  return run;
}

TEST(GenDaoText, NamesOfTables) {
  struct Case {
    std::string name, camel, camel_lower, dao_file, model_file;
  };
  const Case cases[] = {
      {"user_detail", "UserDetail", "userDetail", "user_detail", "user_detail.go"},
      {"app_user", "AppUser", "appUser", "app_user", "app_user.go"},
      {"order_test", "OrderTest", "orderTest", "order_test_table", "order_test_table.go"},
      {"_user_", "User", "User", "user", "_user_.go"},
      {"UserInfo", "UserInfo", "userInfo", "user_info", "user_info.go"},
  };
  for (const Case& c : cases) {
    const TableNames names = NamesOf(c.name);
    EXPECT_EQ(names.CamelCase, c.camel) << c.name;
    EXPECT_EQ(names.CamelLowerCase, c.camel_lower) << c.name;
    EXPECT_EQ(names.DaoFile, c.dao_file) << c.name;
    EXPECT_EQ(names.ModelFile, c.model_file) << c.name;
  }
}

TEST(GenDaoText, DistinctNames) {
  EXPECT_EQ(CheckDistinctNames({"a", "b"}, {"user", "order"}), nullptr);
  struct Case {
    rt::Strings new_names;
  };
  const Case clashes[] = {{{"user", "user"}}, {{"user_info", "UserInfo"}}, {{"user-info", "user_info"}}};
  for (const Case& c : clashes) {
    rt::error err = CheckDistinctNames({"t1", "t2"}, c.new_names);
    ASSERT_NE(err, nullptr) << c.new_names[0] << " " << c.new_names[1];
    EXPECT_THAT(err->Error(), HasSubstr("\"t1\" and \"t2\""));
  }
}

TEST(GenDaoText, JsonCases) {
  struct Case {
    std::string json_case, want;
  };
  const Case cases[] = {
      {"Camel", "UserName"},        {"CamelLower", "userName"},       {"camellower", "userName"},
      {"Snake", "user_name"},       {"SnakeScreaming", "USER_NAME"},  {"SnakeFirstUpper", "user_name"},
      {"Kebab", "user-name"},       {"KebabScreaming", "USER-NAME"},  {"other", "user_name"},
  };
  for (const Case& c : cases) EXPECT_EQ(getJsonTagFromCase("user_name", c.json_case), c.want) << c.json_case;
}

TEST(GenDaoText, FormatCommentAndGoEscape) {
  EXPECT_EQ(formatComment("  first\nsecond\r\nthird\\nfourth  "), "first second  third fourth");
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"a\"b", "a\\\"b"},
      {"back\\slash", "back\\\\slash"},
      {"tab\tnl\n", "tab\\tnl\\n"},
      {std::string("nul\x01", 4), "nul\\x01"},
      {"中文", "中文"},
  };
  for (const Case& c : cases) EXPECT_EQ(GoEscape(c.in), c.want) << c.in;
}

TEST(GenDaoText, ColumnBlocksAreAligned) {
  const std::vector<ydb::TableField> columns = {Column(0, "id", "int", "key"), Column(1, "user_name", "varchar", "name\nof user")};
  EXPECT_EQ(generateColumnDefinitionForDao(columns),
            "Id        string // key           \n"
            "    UserName  string // name of user");
  EXPECT_EQ(generateColumnNamesForDao({Column(0, "id", "int"), Column(1, "a\"b", "int")}),
            "Id: \"id\",    \n"
            "            Ab: \"a\\\"b\",");
}

TEST(GenDaoText, ColumnsInOrderFollowIndex) {
  ydb::TableFieldMap fields = ydb::TableFieldMap::Make();
  fields.Set("b", Column(1, "b", "int"));
  fields.Set("c", Column(2, "c", "int"));
  fields.Set("a", Column(0, "a", "int"));
  std::vector<std::string> names;
  for (const ydb::TableField& f : ColumnsInOrder(fields)) names.push_back(f.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
}

// The shapes of the tag with the options that shape it.
TEST(GenDaoText, StructTags) {
  struct Case {
    bool no_json, description, no_comment;
    std::string want;
  };
  const Case cases[] = {
      {false, false, false,
       "type User struct {\n"
       "    Id       int    `json:\"id\"       `// key        \n"
       "    UserName string `json:\"userName\" `// says \"hi\"  \n"
       "}"},
      {false, true, false,
       "type User struct {\n"
       "    Id       int    `json:\"id\"       description:\"key\"`        // key        \n"
       "    UserName string `json:\"userName\" description:\"says \\\"hi\\\"\"`// says \"hi\"  \n"
       "}"},
      {true, true, true,
       "type User struct {\n"
       "    Id       int    `description:\"key\"`          \n"
       "    UserName string `description:\"says \\\"hi\\\"\"`  \n"
       "}"},
      {true, false, false,
       "type User struct {\n"
       "    Id       int    // key        \n"
       "    UserName string // says \"hi\"  \n"
       "}"},
  };
  for (const Case& c : cases) {
    CGenDaoInternalInput run = MappedRun();
    run.In.NoJsonTag = c.no_json;
    run.In.DescriptionTag = c.description;
    run.In.NoModelComment = c.no_comment;
    const StructDefinition def = generateStructDefinition(
        rt::Background(), {&run, "user", "User", {Column(0, "id", "int", "key"), Column(1, "user_name", "varchar", "says \"hi\"")}, false});
    EXPECT_EQ(def.Text, c.want) << c.no_json << c.description << c.no_comment;
  }
}

// A backquote cannot stand in a raw tag: the description holds a single
// quote, the comment keeps the backquote; names are written with Go's escapes.
TEST(GenDaoText, TagsHoldNoBackquoteAndEscapeNames) {
  CGenDaoInternalInput run = MappedRun();
  run.In.DescriptionTag = true;
  run.In.JsonCase = "none";
  const StructDefinition def = generateStructDefinition(
      rt::Background(), {&run, "t", "T", {Column(0, "a\"b", "int", "uses `x` and \"y\"")}, false});
  EXPECT_THAT(def.Text, HasSubstr("json:\"a\\\"b\""));
  EXPECT_THAT(def.Text, HasSubstr("description:\"uses 'x' and \\\"y\\\"\"`"));
  EXPECT_THAT(def.Text, HasSubstr("// uses `x` and \"y\""));
}

TEST(GenDaoText, FieldTypesFromMappingAndRewrites) {
  struct Case {
    std::string db_type;
    bool std_time, yjson;
    std::string want;
  };
  const Case cases[] = {
      {"decimal(10,2)", false, false, "float64"},
      {"decimal(10,2) unsigned", false, false, "float64"},
      {"numeric", false, false, "float64"},
      {"int unsigned", false, false, "int"},
      {"datetime", false, false, "*ytime.Time"},
      {"datetime", true, false, "time.Time"},
      {"json", false, false, "string"},
      {"json", false, true, "*yjson.Json"},
      {"DECIMAL(4,1)", false, false, "float64"},  // the type is lowered, not the keys
      {"bits", false, false, "int64"},
  };
  for (const Case& c : cases) {
    CGenDaoInternalInput run = MappedRun({{"bits", TypeMapping{"int64-bytes", ""}}});
    run.In.StdTime = c.std_time;
    run.In.YJsonSupport = c.yjson;
    EXPECT_EQ(fieldTypeOf(rt::Background(), Column(0, "c", c.db_type), run).Type, c.want) << c.db_type;
  }
}

TEST(GenDaoText, MergeTypeMappingRunEntriesWin) {
  TypeMappings run = TypeMappings::Make();
  run.Set("decimal", TypeMapping{"decimal.Decimal", "github.com/shopspring/decimal"});
  run.Set("DECIMAL", TypeMapping{"never", ""});
  const TypeMappings merged = MergeTypeMapping(run);
  EXPECT_EQ(merged.Get("decimal").Type, "decimal.Decimal");
  EXPECT_EQ(merged.Get("money").Type, "float64");
  EXPECT_EQ(merged.Len(), 5u);
  EXPECT_TRUE(run.Find("money") == nullptr) << "the run's own map stays as given";
  EXPECT_EQ(MergeTypeMapping({}).Len(), 4u);
}

TEST(GenDaoText, DataObjectFieldTypes) {
  const std::string text =
      "type User struct {\n"
      "y.Meta `orm:\"table:user, do:true\"`\n"
      "    Id        int          // \n"
      "    Name      string       // name\n"
      "    Created   *ytime.Time  // at\n"
      "    Data      []byte       // raw\n"
      "    Tags      map[string]int // tags\n"
      "    Price     decimal.Decimal // p\n"
      "}";
  EXPECT_EQ(doFieldTypes(text),
            "type User struct {\n"
            "y.Meta `orm:\"table:user, do:true\"`\n"
            "    Id interface{} // \n"
            "    Name interface{} // name\n"
            "    Created   *ytime.Time  // at\n"
            "    Data      []byte       // raw\n"
            "    Tags      map[string]int // tags\n"
            "    Price interface{} // p\n"
            "}");
}

TEST(GenDaoText, DataObjectStructCarriesMeta) {
  CGenDaoInternalInput run = MappedRun();
  run.In.NoModelComment = true;  // forced on for data objects
  const StructDefinition def = generateStructDefinition(
      rt::Background(), {&run, "sys_user", "User", {Column(0, "id", "int", "key")}, true});
  EXPECT_EQ(def.Text, "type User struct {\ny.Meta `orm:\"table:sys_user, do:true\"`\n    Id int // key  \n}");
}

TEST(GenDaoText, ImportBlocks) {
  struct Case {
    std::string text;
    bool is_do;
    std::string want;
  };
  const Case cases[] = {
      {"A int", false, ""},
      {"A *ytime.Time", false, "import(\n\"github.com/yondo/yx/v2/os/ytime\"\n)"},
      {"A time.Time", false, "import(\n\"time\"\n)"},
      {"A time.Time\nB *yjson.Json", true,
       "import(\n\"github.com/yondo/yx/v2/frame/y\"\n\"time\"\n\"github.com/yondo/yx/v2/encoding/yjson\"\n)"},
  };
  for (const Case& c : cases) EXPECT_EQ(getImportPartContent(rt::Background(), c.text, c.is_do, {}), c.want) << c.text;
}

class GenDaoTemplateFiles : public testutil::TempFolder {};

TEST_F(GenDaoTemplateFiles, FromFilesOrBuiltIn) {
  const std::string empty = Write("empty.tpl", "");
  const std::string own = Write("own.tpl", "package dao // {TplTableName}");
  EXPECT_EQ(getTemplateFromPathOrDefault("", "builtin"), "builtin");
  EXPECT_EQ(getTemplateFromPathOrDefault(At("missing.tpl"), "builtin"), "builtin");
  EXPECT_EQ(getTemplateFromPathOrDefault(empty, "builtin"), "builtin");
  EXPECT_EQ(getTemplateFromPathOrDefault(own, "builtin"), "package dao // {TplTableName}");
}

TEST(GenDaoText, FillTemplateBannersAndTime) {
  CGenDaoInput in;
  const std::string rule81 = "// " + std::string(81, '=');
  const std::string rule74 = "// " + std::string(74, '=');
  const std::string without = FillTemplate(kTemplateDo, {{"{TplTableName}", "t"}}, in);
  EXPECT_TRUE(without.starts_with(rule81 + "\n// Code generated and maintained by Yondo CLI tool. DO NOT EDIT. \n" + rule81 + "\n"))
      << without;
  in.WithTime = true;
  const std::string with = FillTemplate(TemplateDaoInternal(), {}, in);
  EXPECT_TRUE(with.starts_with(rule74 + "\n// Code generated and maintained by Yondo CLI tool. DO NOT EDIT. Created at " +
                               CreatedAt() + "\n" + rule74 + "\n"))
      << with;
  EXPECT_TRUE(FillTemplate(kTemplateDaoIndex, {}, in)
                  .starts_with(rule81 + "\n// This is auto-generated by Yondo CLI tool only once. Fill this file as you wish.\n" +
                               rule81 + "\n"));
  EXPECT_THAT(FillTemplate("{TplDatetimeStr}", {}, in), Not(HasSubstr("{")));
  EXPECT_THAT(CreatedAt(), ::testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"));
}

}  // namespace
}  // namespace cmd::gendao
