// The help texts of `gen pbentity`.
#include "cmd/yx/internal/cmd/gen_pbentity.h"
#include "util/ytag/ytag.h"

namespace cmd {

// Gives ytag the texts under keys, so other code can name a text by its key alone. The header of
// `gen service` does the same with its own keys, written in braces in the field metadata, as in
// {CGenServiceBrief}. A key is matched by its spelling, so one renamed here must be renamed
// wherever it is used.
void RegisterGenPbEntityTexts() {
  // The node name "yxcli.gen.pbentity" stands both as its own entry and inside the long
  // configuration text, so change the two together. In the raw literals, line breaks, tabs and
  // leading blanks are part of the text, and the YAML sample depends on its indentation. A raw
  // literal ends at the first closing parenthesis followed directly by a double quote; the sample
  // links are fine because a slash follows their parenthesis.
  ytag::Sets({
      {"CGenPbEntityConfig", "yxcli.gen.pbentity"},
      {"CGenPbEntityBrief", "generate entity message files in protobuf3 format"},
      {"CGenPbEntityEg", R"(
yx gen pbentity
yx gen pbentity -l "mysql:root:12345678@tcp(127.0.0.1:3306)/test"
yx gen pbentity -p ./protocol/demos/entity -t user,user_detail,user_login
yx gen pbentity -r user_ -k github.com/yondo/yx/example/protobuf
yx gen pbentity -r user_
)"},
      {"CGenPbEntityAd", R"(
CONFIGURATION SUPPORT
    Options are also supported by configuration file.
    It's suggested using configuration file instead of command line arguments making producing.
    The configuration node name is "yxcli.gen.pbentity", which also supports multiple databases, for example(config.yaml):
	yxcli:
	  gen:
	    pbentity:
	    - link:    "mysql:root:12345678@tcp(127.0.0.1:3306)/test"
	      path:    "protocol/demos/entity"
	      tables:  "order,products"
	      package: "demos"
	    - link:    "mysql:root:12345678@tcp(127.0.0.1:3306)/primary"
	      path:    "protocol/demos/entity"
	      prefix:  "primary_"
	      tables:  "user, userDetail"
	      package: "demos"
	      option: |
	        option go_package    = "protobuf/demos";
	        option java_package  = "protobuf/demos";
	        option php_namespace = "protobuf/demos";
)"},
      {"CGenPbEntityBriefPath", "directory path for generated files storing"},
      {"CGenPbEntityBriefPackage", "package path for all entity proto files"},
      {"CGenPbEntityBriefLink", "database configuration, the same as the ORM configuration of Yondo"},
      {"CGenPbEntityBriefTables", "generate models only for given tables, multiple table names separated with ','"},
      {"CGenPbEntityBriefPrefix", "add specified prefix for all entity names and entity proto files"},
      {"CGenPbEntityBriefRemovePrefix", "remove specified prefix of the table, multiple prefix separated with ','"},
      {"CGenPbEntityBriefNameCase", R"(
case for message attribute names, default is "Camel":
| Case            | Example            |
|---------------- |--------------------|
| Camel           | AnyKindOfString    | default
| CamelLower      | anyKindOfString    |
| Snake           | any_kind_of_string |
| SnakeScreaming  | ANY_KIND_OF_STRING |
| SnakeFirstUpper | rgb_code_md5       |
| Kebab           | any-kind-of-string |
| KebabScreaming  | ANY-KIND-OF-STRING |
)"},
      {"CGenPbEntityBriefJsonCase", R"(
case for message json tag, cases are the same as "nameCase", default "CamelLower".
set it to "none" to ignore json tag generating.
)"},
      {"CGenPbEntityBriefOption", "extra protobuf options"},
  });
}

}  // namespace cmd
