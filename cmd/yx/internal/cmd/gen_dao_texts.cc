/*
 * Holds the command-line help of `gen dao` as data: a table from string keys to the usage,
 * examples, configuration notes and per-option descriptions, handed to the ytag registry in one
 * call. Nothing happens until the single function here is called, so start-up code has to call it
 * before a key is looked up or a file is generated. The same call also settles the time that
 * banners carry. The texts only describe options; editing a default or a case name here changes
 * the help, not what the generator does.
 */
#include "cmd/yx/internal/cmd/gen_dao.h"
#include "cmd/yx/internal/cmd/gen_dao_internal.h"
#include "util/ytag/ytag.h"

namespace cmd {

// Call this early in start-up, since the moment of the call becomes the time in the banners. The
// result of CreatedAt() is dropped on purpose: asking for it now fixes the value that FillTemplate
// later writes when WithTime is set, so a run that takes minutes still puts one identical time in
// each file instead of a spread of them.
void RegisterGenDaoTexts() {
  // The generation time of every file is the start-up time.
  (void)gendao::CreatedAt();
  // Keys are plain strings, so a misspelt one still compiles; rename a key only together with its
  // users. Adjacent literals join into one text, so a line ends only where "\n" is written, and
  // the spaces in the YAML sample are its nesting. The node name "yxcli.gen.dao" stands both in
  // CGenDaoConfig and in the prose of CGenDaoAd, and the two must agree. Type names in the
  // sample's typeMapping are lower case because the lookup lowers the column's type but not the
  // keys: DECIMAL(4,1) finds "decimal", never "DECIMAL".
  ytag::Sets({
      {"CGenDaoConfig", "yxcli.gen.dao"},
      {"CGenDaoUsage", "yx gen dao [OPTION]"},
      {"CGenDaoBrief", "automatically generate go files for dao/do/entity"},
      {"CGenDaoEg",
       "\n"
       "yx gen dao\n"
       "yx gen dao -l \"mysql:root:12345678@tcp(127.0.0.1:3306)/test\"\n"
       "yx gen dao -p ./model -g user-center -t user,user_detail,user_login\n"
       "yx gen dao -r user_\n"},
      {"CGenDaoAd",
       "\n"
       "CONFIGURATION SUPPORT\n"
       "    Options are also supported by configuration file.\n"
       "    It's suggested using configuration file instead of command line arguments making producing.\n"
       "    The configuration node name is \"yxcli.gen.dao\", which also supports multiple databases, for example(config.yaml):\n"
       "    yxcli:\n"
       "      gen:\n"
       "        dao:\n"
       "        - link:     \"mysql:root:12345678@tcp(127.0.0.1:3306)/test\"\n"
       "          tables:   \"order,products\"\n"
       "          jsonCase: \"CamelLower\"\n"
       "        - link:   \"mysql:root:12345678@tcp(127.0.0.1:3306)/primary\"\n"
       "          path:   \"./my-app\"\n"
       "          prefix: \"primary_\"\n"
       "          tables: \"user, userDetail\"\n"
       "          typeMapping:\n"
       "            decimal:\n"
       "              type:   decimal.Decimal\n"
       "              import: github.com/shopspring/decimal\n"
       "            numeric:\n"
       "              type: string\n"},
      {"CGenDaoBriefPath", "directory path for generated files"},
      {"CGenDaoBriefLink", "database configuration, the same as the ORM configuration of Yondo"},
      {"CGenDaoBriefTables", "generate models only for given tables, multiple table names separated with ','"},
      {"CGenDaoBriefTablesEx", "generate models excluding given tables, multiple table names separated with ','"},
      {"CGenDaoBriefPrefix", "add prefix for all table of specified link/database tables"},
      {"CGenDaoBriefRemovePrefix", "remove specified prefix of the table, multiple prefix separated with ','"},
      {"CGenDaoBriefStdTime", "use time.Time from stdlib instead of ytime.Time for generated time/date fields of tables"},
      {"CGenDaoBriefWithTime", "add created time for auto produced go files"},
      {"CGenDaoBriefDaoPath", "directory path for storing generated dao files under path"},
      {"CGenDaoBriefDoPath", "directory path for storing generated do files under path"},
      {"CGenDaoBriefEntityPath", "directory path for storing generated entity files under path"},
      {"CGenDaoBriefYJsonSupport",
       "use yJsonSupport to use *yjson.Json instead of string for generated json fields of tables"},
      {"CGenDaoBriefImportPrefix", "custom import prefix for generated go files"},
      {"CGenDaoBriefOverwriteDao", "overwrite all dao files both inside/outside internal folder"},
      {"CGenDaoBriefDescriptionTag", "add comment to description tag for each field"},
      {"CGenDaoBriefNoJsonTag", "no json tag will be added for each field"},
      {"CGenDaoBriefNoModelComment", "no model comment will be added for each field"},
      {"CGenDaoBriefClear", "delete all generated go files that do not exist in database"},
      {"CGenDaoBriefTypeMapping", "custom local type mapping for generated struct attributes relevant to fields of table"},
      {"CGenDaoBriefGroup",
       "\n"
       "specifying the configuration group name of database for generated ORM instance,\n"
       "it's not necessary and the default value is \"default\"\n"},
      {"CGenDaoBriefJsonCase",
       "\n"
       "generated json tag case for model struct, cases are as follows:\n"
       "| Case            | Example            |\n"
       "|---------------- |--------------------|\n"
       "| Camel           | AnyKindOfString    |\n"
       "| CamelLower      | anyKindOfString    | default\n"
       "| Snake           | any_kind_of_string |\n"
       "| SnakeScreaming  | ANY_KIND_OF_STRING |\n"
       "| SnakeFirstUpper | rgb_code_md5       |\n"
       "| Kebab           | any-kind-of-string |\n"
       "| KebabScreaming  | ANY-KIND-OF-STRING |\n"},
      {"CGenDaoBriefTplDaoIndexPath", "template file path for dao index file"},
      {"CGenDaoBriefTplDaoInternalPath", "template file path for dao internal file"},
      {"CGenDaoBriefTplDaoDoPathPath", "template file path for dao do file"},
      {"CGenDaoBriefTplDaoEntityPath", "template file path for dao entity file"},
  });
}

}  // namespace cmd
