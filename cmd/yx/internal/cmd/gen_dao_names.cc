/*
 * Derives the Go identifiers and file names of a table from its new name, and holds the generation
 * time and default type mapping that a run starts from. CheckDistinctNames puts every table
 * through NamesOf and compares the results, so a clash is found with the same names the generators
 * use. The time and the defaults are made on first use and stay fixed for the process.
 */
#include <algorithm>
#include <string>

#include "cmd/yx/internal/cmd/gen_dao_internal.h"
#include "cmd/yx/internal/cmd/gen_dao_runs.h"
#include "os/ytime/ytime.h"
#include "text/ystr/ystr.h"

namespace cmd::gendao {
namespace {

// A Go file whose name ends in "_test" is a test file and left out of
// builds: such names get "_table" before the extension.
std::string OutOfTestFiles(std::string name) {
  if (name.ends_with("_test")) name += "_table";
  return name;
}

}  // namespace

const std::string& CreatedAt() {
  // One shared value gives every file of the process the same time, however long the run takes.
  static const std::string created_at = ytime::Now().Format("Y-m-d H:i:s");
  return created_at;
}

const TypeMappings& DefaultTypeMapping() {
  static const TypeMappings defaults = [] {
    TypeMappings m = TypeMappings::Make();
    for (const char* type : {"decimal", "money", "numeric", "smallmoney"}) m.Set(type, TypeMapping{"float64", ""});
    return m;
  }();
  return defaults;
}

TypeMappings MergeTypeMapping(const TypeMappings& run) {
  TypeMappings merged = TypeMappings::Make();
  for (const auto& [key, value] : DefaultTypeMapping()) merged.Set(key, value);
  // The run's entries go in last, so they replace a default with the same key.
  for (const auto& [key, value] : run) merged.Set(key, value);
  return merged;
}

TableNames NamesOf(std::string_view new_name) {
  // Only the data-access name loses outer "-", "_" and "." characters, and it does so before the
  // "_test" check, since trimming can bring that ending to the end.
  const std::string snake = ystr::CaseSnake(new_name);
  return TableNames{
      .CamelCase = ystr::CaseCamel(new_name),
      .CamelLowerCase = ystr::CaseCamelLower(new_name),
      .DaoFile = OutOfTestFiles(ystr::Trim(snake, "-_.")),
      .ModelFile = OutOfTestFiles(snake) + ".go",
  };
}

rt::error CheckDistinctNames(const rt::Strings& tables, const rt::Strings& new_names) {
  rt::Strings types, dao_files, model_files;
  for (const std::string& name : new_names) {
    TableNames names = NamesOf(name);
    types.Append(names.CamelCase);
    dao_files.Append(names.DaoFile + ".go");
    model_files.Append(names.ModelFile);
  }
  // Different new names can still meet once their case is converted, so types and both kinds of
  // file are checked separately.
  for (const rt::Strings* keys : {&types, &dao_files, &model_files}) {
    if (rt::error err = FindSharedName(tables, *keys)) return err;
  }
  return nullptr;
}

}  // namespace cmd::gendao
