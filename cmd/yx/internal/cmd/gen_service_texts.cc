// The help texts of `gen service` and the cases of its file names.
#include <utility>

#include "cmd/yx/internal/cmd/gen_service.h"
#include "text/ystr/ystr.h"
#include "util/ytag/ytag.h"

namespace cmd {

// Registers the help texts of `gen service` as pairs of key and text through ytag, and converts a
// name to the file name form the user picked. The two parts are tied together: the case names
// listed under CGenServiceBriefFileNameCase are the ones getDstFileNameCase looks up, so a case
// added to or dropped from one has to change in the other as well.
void RegisterGenServiceTexts() {
  ytag::Sets({
      {"CGenServiceConfig", "yxcli.gen.service"},
      {"CGenServiceUsage", "yx gen service [OPTION]"},
      {"CGenServiceBrief", "parse struct and associated functions from packages to generate service go file"},
      {"CGenServiceEg", "\nyx gen service\nyx gen service -f Snake\n"},
      {"CGenServiceBriefSrcFolder", "source folder path to be parsed. default: internal/logic"},
      {"CGenServiceBriefDstFolder",
       "destination folder path storing automatically generated go files. default: internal/service"},
      {"CGenServiceBriefFileNameCase",
       "\ndestination file name storing automatically generated go files, cases are as follows:\n"
       "| Case            | Example            |\n"
       "|---------------- |--------------------|\n"
       "| Lower           | anykindofstring    |\n"
       "| Camel           | AnyKindOfString    |\n"
       "| CamelLower      | anyKindOfString    |\n"
       "| Snake           | any_kind_of_string | default\n"
       "| SnakeScreaming  | ANY_KIND_OF_STRING |\n"
       "| SnakeFirstUpper | rgb_code_md5       |\n"
       "| Kebab           | any-kind-of-string |\n"
       "| KebabScreaming  | ANY-KIND-OF-STRING |\n"},
      {"CGenServiceBriefWatchFile",
       "used in file watcher, it re-generates all service go files only if given file is under srcFolder"},
      {"CGenServiceBriefStPattern",
       R"(regular expression matching struct name for generating service. default: ^s([A-Z]\\\\w+)$)"},
      {"CGenServiceBriefPackages", "produce go files only for given source packages(source folders)"},
      {"CGenServiceBriefImportPrefix",
       "custom import prefix to calculate import path for generated importing go file of logic"},
      {"CGenServiceBriefClear", "delete all generated go files that are not used any further"},
  });
}

// Goes through the table in order and applies the converter of the first row that matches. The
// comparison ignores letter case, so "kebab" picks the row "Kebab".
std::string getDstFileNameCase(std::string_view name, std::string_view case_name) {
  using CaseFunc = std::string (*)(std::string_view);
  // The lambdas capture nothing, which is what lets them convert to the plain function pointer
  // CaseFunc; one with a capture would not compile here.
  static const std::pair<std::string_view, CaseFunc> kCases[] = {
      {"Lower", [](std::string_view s) { return ystr::ToLower(s); }},
      {"Camel", [](std::string_view s) { return ystr::CaseCamel(s); }},
      {"CamelLower", [](std::string_view s) { return ystr::CaseCamelLower(s); }},
      {"SnakeScreaming", [](std::string_view s) { return ystr::CaseSnakeScreaming(s); }},
      {"SnakeFirstUpper", [](std::string_view s) { return ystr::CaseSnakeFirstUpper(s); }},
      {"Kebab", [](std::string_view s) { return ystr::CaseKebab(s); }},
      {"KebabScreaming", [](std::string_view s) { return ystr::CaseKebabScreaming(s); }},
  };
  for (const auto& [case_text, to_case] : kCases) {
    if (ystr::Equal(case_name, case_text)) return to_case(name);
  }
  // "Snake" has no row of its own, so it ends here together with an empty or misspelt case name:
  // AnyKindOfString with the case "Snak" becomes any_kind_of_string, and no error is reported.
  return ystr::CaseSnake(name);
}

}  // namespace cmd
