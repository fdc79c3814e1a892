// The steps of `gen pbentity`, shared by its sources and tests.
#pragma once

#include <string>
#include <string_view>

#include "cmd/yx/internal/cmd/gen_pbentity.h"
#include "database/ydb/db.h"
#include "internal/rt/context.h"
#include "internal/rt/ptr.h"
#include "internal/rt/scalar.h"
#include "internal/rt/slice.h"

namespace cmd::genpbentity {

// What a run hands to the file writer for one table.
struct CGenPbEntityInternalInput {
  CGenPbEntityInput in;
  rt::Ptr<ydb::DB> DB;
  std::string TableName;     // as the database names it
  std::string NewTableName;  // prefixes removed, without Prefix
};

// One run: index -1 for the input as given, else the position of its
// element in the configuration list.
void doGenPbEntityForArray(const rt::Context& ctx, rt::Int index, CGenPbEntityInput in);

// Writes one table's proto file.
void generatePbEntityContentFile(const rt::Context& ctx, const CGenPbEntityInternalInput& in);

// The message text: "message <name> {", one aligned line per column in
// column order, "}".
std::string generateEntityMessageDefinition(std::string_view name, const ydb::TableFieldMap& fields,
                                            const CGenPbEntityInternalInput& in);

// The four cells of one field line: type, name, number part, comment.
rt::Strings generateMessageFieldForPbEntity(rt::Int number, const ydb::TableField& field,
                                            const CGenPbEntityInternalInput& in);

// The cells of one field line once the column's local type is known.
rt::Strings pbEntityFieldCells(rt::Int number, const ydb::TableField& field, std::string_view localType,
                               const CGenPbEntityInput& in);

// The text in the named case; "none" gives empty text, an unknown name the
// text unchanged.
std::string formatCase(std::string_view text, std::string_view caseName);

// The proto3 type of a local type name; "string" for one it does not know.
std::string protoType(std::string_view localType);

// A column comment on one line: line breaks and "\n" texts blanks, runs of
// white space one blank.
std::string pbEntityComment(std::string_view comment);

// The aligned field lines of a message, each ending in a line break.
std::string alignFieldLines(const rt::Slice<rt::Strings>& rows);

// The whole proto file of a message for the package path and the option
// text.
std::string pbEntityFileContent(std::string_view package, std::string_view option, std::string_view message);

// The package path from the go.mod text: its module path + "/api/pbentity";
// empty when the text does not begin with a module line.
std::string packageFromGoMod(std::string_view goMod);

// The proto file name of a name: snake case, "-", "_" and "." trimmed from
// both ends, ".proto".
std::string pbEntityFileName(std::string_view name);

}  // namespace cmd::genpbentity
