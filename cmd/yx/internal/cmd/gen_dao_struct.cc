/*
 * Turns database columns into the aligned Go text that the templates take in: struct definitions
 * with tags and comments, and the two column blocks of the data-access file. ColumnsInOrder fixes
 * the column order, and fieldTypeOf picks each Go type from the type mapping or else from the
 * database driver. generateStructDefinition lays out complete rows and then cuts out the parts
 * that the options turn off. For data objects, doFieldTypes afterwards rewrites the finished text,
 * so it depends on the row format made here.
 */
#include <algorithm>
#include <string>

#include "cmd/yx/internal/cmd/gen_dao_internal.h"
#include "internal/rt/format.h"
#include "internal/rt/panic.h"
#include "internal/tablewriter/tablewriter.h"
#include "text/yregex/yregex.h"
#include "text/ystr/ystr.h"

namespace cmd::gendao {
namespace {

// Stands for a backquote of a trailing comment while a struct text is laid
// out, so that the tag fix-ups leave the comment as it was; one display
// column wide, like the backquote.
constexpr char kCommentBackquote = '\x01';

// A pattern's matches removed; the patterns are fixed and valid.
std::string RemoveMatches(std::string_view pattern, std::string_view text) {
  return yregex::ReplaceString(pattern, "", text).value;
}

// The rows laid out in aligned columns, the first text of each row after
// indent: every text is marked in front by "#" (the first after indent,
// the others after a blank), the marks and the two blanks before each go
// after the layout.
std::string AlignedRows(const tablewriter::Rows& rows, std::string_view indent) {
  tablewriter::Rows marked;
  for (const rt::Strings& row : rows) {
    rt::Strings texts;
    for (std::size_t i = 0; i < row.Len(); ++i) {
      // The mark shields blanks that belong to a text: " string" becomes " # string", and only
      // what stands before and including the mark is removed later.
      texts.Append((i == 0 ? std::string(indent) : std::string(" ")) + "#" + row[i]);
    }
    marked.push_back(texts);
  }
  return ystr::Replace(tablewriter::RenderAligned(marked), "  #", "");
}

// Text for a raw-string struct tag's quoted value: Go's escapes, and a
// backquote, which a raw string cannot hold, as a single quote.
std::string TagValue(std::string_view text) { return ystr::Replace(GoEscape(text), "`", "'"); }

// A line break left in a column comment would end the Go comment and put the rest of it into the
// code.
std::string OneLine(std::string_view comment) {
  return ystr::Trim(ystr::Replace(ystr::Replace(comment, "\n", " "), "\r", " "));
}

std::string MappingKey(std::string_view type) {
  // "decimal(10,2) unsigned" matches with "decimal" as the first group, which is the key. Without
  // brackets the type is cut at its first blank, so "int unsigned" gives "int" and "varchar" stays
  // whole.
  auto [match, err] = yregex::MatchString(R"((.+?)\((.+)\))", type);
  if (!err && match.Len() == 3) return ystr::Trim(match[1]);
  return std::string(type.substr(0, std::min(type.find(' '), type.size())));
}

}  // namespace

std::vector<ydb::TableField> ColumnsInOrder(const ydb::TableFieldMap& fields) {
  std::vector<ydb::TableField> columns;
  for (const auto& [name, field] : fields) columns.push_back(field);
  // Map order says nothing about column order, so the index decides; columns with equal indexes
  // keep the order in which the map gave them.
  std::stable_sort(columns.begin(), columns.end(),
                   [](const ydb::TableField& a, const ydb::TableField& b) { return a.Index < b.Index; });
  return columns;
}

std::string GoEscape(std::string_view text) {
  const std::string quoted = rt::Quote(text);
  // Quote adds one quotation mark at each end, so the result has at least two characters and empty
  // text gives an empty body.
  return quoted.substr(1, quoted.size() - 2);
}

// Besides real line breaks, this replaces the two characters backslash and n, which a comment may
// hold as text. The trim comes last because a replacement can leave a blank at either end.
std::string formatComment(std::string_view comment) { return ystr::Trim(ystr::Replace(OneLine(comment), "\\n", " ")); }

std::string getJsonTagFromCase(std::string_view name, std::string_view json_case) {
  using CaseFunc = std::string (*)(std::string_view);
  static const std::pair<std::string_view, CaseFunc> kCases[] = {
      {"camel", ystr::CaseCamel},
      {"camellower", ystr::CaseCamelLower},
      {"kebab", ystr::CaseKebab},
      {"kebabscreaming", ystr::CaseKebabScreaming},
      {"snake", ystr::CaseSnake},
      {"snakefirstupper", [](std::string_view s) { return ystr::CaseSnakeFirstUpper(s); }},
      {"snakescreaming", ystr::CaseSnakeScreaming},
  };
  // The setting is compared in lower case, so "CamelLower" works as well; an unknown or empty case
  // falls through and returns the column name unchanged.
  const std::string wanted = ystr::ToLower(json_case);
  for (const auto& [case_name, func] : kCases) {
    if (wanted == case_name) return func(name);
  }
  return std::string(name);
}

std::string generateColumnDefinitionForDao(const std::vector<ydb::TableField>& columns) {
  tablewriter::Rows rows;
  for (const ydb::TableField& field : columns) {
    rows.push_back({ystr::CaseCamel(field.Name), " string", "// " + OneLine(field.Comment)});
  }
  return ystr::Trim(AlignedRows(rows, "    "));
}

std::string generateColumnNamesForDao(const std::vector<ydb::TableField>& columns) {
  tablewriter::Rows rows;
  for (const ydb::TableField& field : columns) {
    rows.push_back({ystr::CaseCamel(field.Name) + ":", "\"" + GoEscape(field.Name) + "\","});
  }
  // Trim takes the indent off the first row only; the following rows keep theirs.
  return ystr::Trim(AlignedRows(rows, "            "));
}

FieldType fieldTypeOf(const rt::Context& ctx, const ydb::TableField& field, const CGenDaoInternalInput& run) {
  FieldType out;
  const TypeMappings& mapping = run.In.TypeMapping;
  if (!mapping.Empty()) {
    const std::string key = MappingKey(field.Type);
    // Only the column's type is lowered here, so the mapping is looked up by lower-case keys.
    if (const TypeMapping* found = key.empty() ? nullptr : mapping.Find(ystr::ToLower(key))) {
      out.Type = found->Type;
      out.Import = found->Import;
    }
  }
  // A mapping entry without a type ends up here as well: the driver then decides the type, while
  // the entry's import is kept.
  if (out.Type.empty()) {
    auto [local, err] = run.DB->CheckLocalTypeForField(ctx, field.Type, rt::Any{});
    if (err) rt::Throw(err);
    out.Type = local;
  }
  // These names are not Go types but kinds that the driver or a mapping may give, so a column
  // mapped to "json" also follows the YJsonSupport option.
  if (out.Type == "date" || out.Type == "datetime") {
    out.Type = run.In.StdTime ? "time.Time" : "*ytime.Time";
  } else if (out.Type == "json" || out.Type == "jsonb") {
    out.Type = run.In.YJsonSupport ? "*yjson.Json" : "string";
  } else if (out.Type == "int64-bytes") {
    out.Type = "int64";
  } else if (out.Type == "uint64-bytes") {
    out.Type = "uint64";
  }
  return out;
}

StructDefinition generateStructDefinition(const rt::Context& ctx, const generateStructDefinitionInput& in) {
  const CGenDaoInput& opts = in.Run->In;
  const bool json_tag = in.IsDo ? false : !opts.NoJsonTag;
  const bool description_tag = in.IsDo ? false : opts.DescriptionTag;
  // Data objects ignore the tag and comment options. Their comments have to stay, because
  // doFieldTypes recognises a field by the "//" after its type.
  const bool comment = in.IsDo ? true : !opts.NoModelComment;
  StructDefinition out;
  tablewriter::Rows rows;
  for (const ydb::TableField& field : in.Columns) {
    const FieldType type = fieldTypeOf(ctx, field, *in.Run);
    if (!type.Import.empty()) out.Imports.Append(type.Import);
    const std::string note = formatComment(field.Comment);
    std::string trailing = "// " + note;
    std::replace(trailing.begin(), trailing.end(), '`', kCommentBackquote);
    // The backquote that opens the tag is in the JSON text and the one that closes it in the
    // description text, so both remain in the row when a tag is cut out below.
    rt::Strings texts{
        ystr::CaseCamel(field.Name),
        type.Type,
        "`json:\"" + TagValue(getJsonTagFromCase(field.Name, opts.JsonCase)) + "\"",
        "description:\"" + TagValue(note) + "\"`",
        trailing,
    };
    for (std::string& text : texts) {
      if (!json_tag) text = RemoveMatches(R"(json:".+")", text);
      if (!description_tag) text = RemoveMatches(R"(description:".*")", text);
      // An empty column comment leaves "// ", whose blank is enough for the pattern to match, so
      // no bare comment mark remains.
      if (!comment) text = RemoveMatches(R"(//.+)", text);
    }
    rows.push_back(texts);
  }
  std::string fields = AlignedRows(rows, "    ");
  // With both tags cut out, a row holds just two backquotes; dropping the blank after each lets
  // them meet as an empty pair, which is then removed. With only a description, the same step
  // joins the opening backquote to it.
  fields = ystr::Replace(ystr::Replace(fields, "` ", "`"), "``", "");
  // Comment backquotes may return only now, after the replacements above that would have changed
  // them.
  std::replace(fields.begin(), fields.end(), kCommentBackquote, '`');
  out.Text = "type " + in.StructName + " struct {\n";
  // This line needs the frame/y import, which getImportPartContent adds for each data object.
  if (in.IsDo) out.Text += "y.Meta `orm:\"table:" + TagValue(in.TableName) + ", do:true\"`\n";
  out.Text += fields + "}";
  return out;
}

std::string doFieldTypes(std::string_view struct_text) {
  // "Id int64 // key" becomes "Id interface{} // key", while "*ytime.Time" is matched but returned
  // as it was. "[]byte" never matches because the type group allows no brackets, and the y.Meta
  // line is passed over because a backquote follows its name.
  return yregex::ReplaceStringFuncMatch(R"(([A-Z]\w*?)\s+([\w\*\.]+?)\s+(//))", struct_text,
                                        [](const rt::Strings& match) {
                                          const std::string& type = match[2];
                                          if (type.starts_with("*") || type.starts_with("map")) return match[0];
                                          return match[1] + " interface{} " + match[3];
                                        })
      .value;
}

}  // namespace cmd::gendao
