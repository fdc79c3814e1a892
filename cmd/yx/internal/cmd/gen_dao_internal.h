// The steps of one `gen dao` run after its tables are known: names, field
// types, the aligned layouts, the templates and the files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cmd/yx/internal/cmd/gen_dao.h"
#include "cmd/yx/internal/utility/utils/utils.h"
#include "database/ydb/db.h"
#include "internal/rt/context.h"
#include "internal/rt/ptr.h"
#include "internal/rt/slice.h"

namespace cmd::gendao {

// What a run hands to the file generators.
struct CGenDaoInternalInput {
  CGenDaoInput In;  // after the type mapping has been merged
  rt::Ptr<ydb::DB> DB;
  rt::Strings TableNames;     // as the database has them, in run order
  rt::Strings NewTableNames;  // the names identifiers and file names come from
};

// The start-up values: the generation time of every file as
// "YYYY-MM-DD hh:mm:ss" and the default type mapping.
const std::string& CreatedAt();
const TypeMappings& DefaultTypeMapping();
// The run's mapping with every default entry it lacks added.
TypeMappings MergeTypeMapping(const TypeMappings& run);

// Names of a table with new name N.
struct TableNames {
  std::string CamelCase;       // struct names
  std::string CamelLowerCase;  // variable names
  std::string DaoFile;         // base name of the two data-access files
  std::string ModelFile;       // data-object and entity file name, with ".go"
};
TableNames NamesOf(std::string_view new_name);

// The error naming two tables whose files or types would meet.
rt::error CheckDistinctNames(const rt::Strings& tables, const rt::Strings& new_names);

// The columns of a field map in ascending index order.
std::vector<ydb::TableField> ColumnsInOrder(const ydb::TableFieldMap& fields);

// Text as the body of a Go interpreted string literal.
std::string GoEscape(std::string_view text);
// A column comment on one line.
std::string formatComment(std::string_view comment);
// The JSON name of a column in the case named by json_case.
std::string getJsonTagFromCase(std::string_view name, std::string_view json_case);

// The two column blocks of the internal data-access file.
std::string generateColumnDefinitionForDao(const std::vector<ydb::TableField>& columns);
std::string generateColumnNamesForDao(const std::vector<ydb::TableField>& columns);

struct generateStructDefinitionInput {
  const CGenDaoInternalInput* Run = nullptr;
  std::string TableName;
  std::string StructName;
  std::vector<ydb::TableField> Columns;
  bool IsDo = false;
};
// One field's Go type and the custom import its mapping asks for.
struct FieldType {
  std::string Type;
  std::string Import;
};
FieldType fieldTypeOf(const rt::Context& ctx, const ydb::TableField& field, const CGenDaoInternalInput& run);
// The struct text and the custom imports of its columns.
struct StructDefinition {
  std::string Text;
  rt::Strings Imports;
};
StructDefinition generateStructDefinition(const rt::Context& ctx, const generateStructDefinitionInput& in);
// The data-object form of a struct text: plain and qualified field types
// become interface{}, pointer and bracketed ones stay.
std::string doFieldTypes(std::string_view struct_text);

// The import block of a data-object or entity file.
std::string getImportPartContent(const rt::Context& ctx, std::string_view struct_text, bool is_do,
                                 const rt::Strings& custom_imports);

// Built-in templates.
extern const std::string_view kTemplateDaoIndex;
const std::string& TemplateDaoInternal();
extern const std::string_view kTemplateDo;
extern const std::string_view kTemplateEntity;
// The file's content when path names a non-empty file, else the built-in.
std::string getTemplateFromPathOrDefault(std::string_view path, std::string_view builtin);
// Every placeholder of the list replaced, then the two time placeholders,
// and the whole text trimmed.
std::string FillTemplate(std::string_view tpl, const std::vector<std::pair<std::string, std::string>>& values,
                         const CGenDaoInput& in);

// A file of a run, and the format of the message that ends the process
// when it cannot be written (its path and the error).
struct PendingFile {
  utils::GoSource Source;
  std::string_view WriteFailure;
};
// The files of a run, written through one formatter process at its end.
using PendingFiles = std::vector<PendingFile>;
// Formats every file in one formatter process, then writes each whose
// bytes differ from the file's and prints "generated:" and its path.
void WriteFiles(const PendingFiles& files);
void generateDao(const rt::Context& ctx, const CGenDaoInternalInput& in, PendingFiles& files);
void generateDo(const rt::Context& ctx, const CGenDaoInternalInput& in, PendingFiles& files);
void generateEntity(const rt::Context& ctx, const CGenDaoInternalInput& in, PendingFiles& files);

// Removes the maintained Go files ("DO NOT EDIT") below the folder that are
// not among keep; a missing folder has nothing to remove.
void doClear(std::string_view folder, const PendingFiles& keep);

}  // namespace cmd::gendao
