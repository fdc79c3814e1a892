// One table's proto file of `gen pbentity`: the message text, its aligned
// field lines and the file around it.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cmd/yx/internal/cmd/gen_pbentity_internal.h"
#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "internal/tablewriter/tablewriter.h"
#include "os/yctx/yctx.h"
#include "os/yfile/yfile.h"
#include "text/yregex/yregex.h"
#include "text/ystr/ystr.h"

namespace cmd::genpbentity {
namespace {

constexpr std::string_view kTimestamp = "google.protobuf.Timestamp";

// The text padded with blanks on the right to the display width.
void AppendPadded(std::string& out, std::string_view text, rt::Int width) {
  out += text;
  out.append(static_cast<std::size_t>(std::max<rt::Int>(0, width - tablewriter::DisplayWidth(text))), ' ');
}

}  // namespace

std::string protoType(std::string_view localType) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kTypes = {{
      {"string", "string"},
      {"date", kTimestamp},
      {"datetime", kTimestamp},
      {"int", "int32"},
      {"uint", "uint32"},
      {"int64", "int64"},
      {"uint64", "uint64"},
      {"[]int", "repeated int32"},
      {"[]int64", "repeated int64"},
      {"[]uint64", "repeated uint64"},
      {"int64-bytes", "repeated int64"},
      {"uint64-bytes", "repeated uint64"},
      {"float32", "float"},
      {"float64", "double"},
      {"[]byte", "bytes"},
      {"bool", "bool"},
      {"json", "string"},
      {"jsonb", "string"},
  }};
  for (const auto& [local, proto] : kTypes) {
    if (local == localType) return std::string(proto);
  }
  return "string";
}

std::string formatCase(std::string_view text, std::string_view caseName) {
  using CaseFunc = std::string (*)(std::string_view);
  static constexpr std::array<std::pair<std::string_view, CaseFunc>, 7> kCases = {{
      {"Camel", &ystr::CaseCamel},
      {"CamelLower", &ystr::CaseCamelLower},
      {"Kebab", &ystr::CaseKebab},
      {"KebabScreaming", &ystr::CaseKebabScreaming},
      {"Snake", &ystr::CaseSnake},
      {"SnakeFirstUpper", [](std::string_view s) { return ystr::CaseSnakeFirstUpper(s); }},
      {"SnakeScreaming", &ystr::CaseSnakeScreaming},
  }};
  for (const auto& [name, apply] : kCases) {
    if (ystr::Equal(caseName, name)) return apply(text);
  }
  if (ystr::Equal(caseName, "none")) return "";
  return std::string(text);
}

std::string pbEntityComment(std::string_view comment) {
  std::string text = ystr::Replace(ystr::Replace(comment, "\n", " "), "\r", " ");
  text = ystr::Replace(ystr::Trim(text), "\\n", " ");
  auto [collapsed, err] = yregex::ReplaceString(R"(\s{2,})", " ", text);
  if (err) rt::Throw(err);
  return collapsed;
}

rt::Strings pbEntityFieldCells(rt::Int number, const ydb::TableField& field, std::string_view localType,
                               const CGenPbEntityInput& in) {
  // The JSON name itself is not written (proto3 derives one); only its
  // padding is, so that the ";" of fields up to 999 line up.
  std::string numberPart = "= " + std::to_string(number);
  if (!formatCase(field.Name, in.JsonCase).empty()) numberPart.append(number < 10 ? 3 : number < 100 ? 2 : 1, ' ');
  numberPart += ';';
  return {protoType(localType), formatCase(field.Name, in.NameCase), numberPart, "// " + pbEntityComment(field.Comment)};
}

rt::Strings generateMessageFieldForPbEntity(rt::Int number, const ydb::TableField& field,
                                            const CGenPbEntityInternalInput& in) {
  auto [localType, err] = in.DB->CheckLocalTypeForField(yctx::GetInitCtx(), field.Type, rt::Any{});
  if (err) rt::Throw(err);
  return pbEntityFieldCells(number, field, localType, in.in);
}

std::string alignFieldLines(const rt::Slice<rt::Strings>& rows) {
  std::vector<rt::Int> widths;
  for (const rt::Strings& row : rows) {
    widths.resize(std::max(widths.size(), row.Len()), 0);
    for (std::size_t i = 0; i < row.Len(); ++i) widths[i] = std::max(widths[i], tablewriter::DisplayWidth(row[i]));
  }
  std::string out;
  for (const rt::Strings& row : rows) {
    out += "    ";
    for (std::size_t i = 0; i < row.Len(); ++i) {
      if (i > 0) out += ' ';
      AppendPadded(out, row[i], widths[i]);
    }
    out += "  \n";
  }
  return out;
}

std::string generateEntityMessageDefinition(std::string_view name, const ydb::TableFieldMap& fields,
                                            const CGenPbEntityInternalInput& in) {
  std::vector<const ydb::TableField*> ordered;
  for (const auto& [column, field] : fields) ordered.push_back(&field);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const ydb::TableField* a, const ydb::TableField* b) { return a->Index < b->Index; });
  rt::Slice<rt::Strings> rows;
  rt::Int number = 0;
  for (const ydb::TableField* field : ordered) rows.Append(generateMessageFieldForPbEntity(++number, *field, in));
  return "message " + std::string(name) + " {\n" + alignFieldLines(rows) + "}";
}

std::string pbEntityFileContent(std::string_view package, std::string_view option, std::string_view message) {
  const std::string rule = "// " + std::string(74, '=') + "\n";
  const std::size_t slash = package.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? package : package.substr(slash + 1);
  const bool timestamp = message.find(kTimestamp) != std::string_view::npos;
  std::string text = rule + "// Code generated and maintained by Yondo CLI tool. DO NOT EDIT.\n" + rule;
  text += "\nsyntax = \"proto3\";\n\npackage " + std::string(name) + ";\n\noption go_package = \"" +
          std::string(package) + "\";\n";
  text += std::string(option) + "\n";
  text += timestamp ? "import \"google/protobuf/timestamp.proto\";\n" : "\n";
  text += "\n" + std::string(message);
  return ystr::Trim(text);
}

std::string pbEntityFileName(std::string_view name) {
  return ystr::Trim(ystr::CaseSnake(name), "-_.") + ".proto";
}

void generatePbEntityContentFile(const rt::Context& ctx, const CGenPbEntityInternalInput& in) {
  auto [fields, err] = in.DB->TableFields(ctx, in.TableName);
  if (err) mlog::Fatalf("fetching tables fields failed for table '%s':\n%v", in.TableName, err);
  const std::string name = in.in.Prefix + in.NewTableName;
  const std::string message = generateEntityMessageDefinition(ystr::CaseCamel(name), fields, in);
  const std::string path = yfile::Join(in.in.Path, pbEntityFileName(name));
  if (rt::error write_err = yfile::PutContents(path, pbEntityFileContent(in.in.Package, in.in.Option, message))) {
    mlog::Fatalf("writing content to '%s' failed: %v", path, write_err);
  }
  mlog::Printf("generated: %s", path);
}

}  // namespace cmd::genpbentity
