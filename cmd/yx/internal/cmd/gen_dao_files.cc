/*
 * Builds the Go sources of a run in memory and brings them to disk in one pass at the end.
 * generateDao, generateDo and generateEntity read the columns of each table, fill a template with
 * names, imports and struct text, and append the result to a shared PendingFiles list. WriteFiles
 * then formats and writes that list, and doClear uses it to know which files to spare, so the
 * generators have to fill it before either is called. A database or go.mod failure ends the
 * process inside a generator, before that list is written.
 */
#include <algorithm>
#include <set>
#include <string>

#include "cmd/yx/internal/cmd/gen_dao_internal.h"
#include "cmd/yx/internal/settings/settings.h"
#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "cmd/yx/internal/utility/utils/goimports.h"
#include "cmd/yx/internal/utility/utils/gomod_parse.h"
#include "os/yfile/yfile.h"
#include "os/yproc/yproc.h"
#include "text/ystr/ystr.h"

namespace cmd::gendao {
namespace {

constexpr std::string_view kWriteFailureQuoted = "writing content to \"%s\" failed: %v";
constexpr std::string_view kWriteFailure = "writing content to '%s' failed: %v";

using Values = std::vector<std::pair<std::string, std::string>>;

// The failure format receives the table first and the error second, so a caller's text needs its
// two verbs in that order.
std::vector<ydb::TableField> FieldsOf(const rt::Context& ctx, const CGenDaoInternalInput& in,
                                      const std::string& table, std::string_view failure) {
  auto [fields, err] = in.DB->TableFields(ctx, table);
  if (err) mlog::Fatalf(failure, table, err);
  return ColumnsInOrder(fields);
}

// The go.mod of the project, read once per process.
const utils::GoMod& ProjectGoMod() {
  // The static is filled on the first call, so a run without custom imports needs no go.mod. It is
  // not read again after GoGet: an import added during this process still counts as missing when a
  // later table asks for it.
  static const utils::GoMod mod = [] {
    const std::string path = utils::GetModPath();
    if (path.empty()) mlog::Fatal("go.mod not found in current project");
    auto [parsed, err] = utils::ParseGoMod(yfile::GetContents(path));
    if (err) mlog::Fatalf("parse go.mod failed: %+v", err);
    return parsed;
  }();
  return mod;
}

// Whether the go.mod already provides the import: the project's own
// packages, those of a requirement, and the standard library (whose paths
// have no dot in their first element, which a module path needs).
bool Provided(const utils::GoMod& mod, std::string_view path) {
  // The min covers a path without a slash, where find gives npos and the whole path is the first
  // element. "github.com/a/b" gives "github.com", which has a dot and goes on to the checks below;
  // "encoding/json" gives "encoding" and counts as standard library.
  const std::string_view first = path.substr(0, std::min(path.find('/'), path.size()));
  if (first.find('.') == std::string_view::npos) return true;
  // An empty module name would be contained in every path, hence the test for it first.
  if (!mod.Module.empty() && ystr::Contains(path, mod.Module)) return true;
  for (const utils::GoModRequire& require : mod.Require) {
    if (ystr::Contains(path, require.Path)) return true;
  }
  return false;
}

// A custom import that would read as an option of "go get" or holds white
// space ends the process.
void CheckImportPath(const std::string& path) {
  // The path is also put unescaped between quotes in the import block, where a line break would
  // split the import line.
  if (path.starts_with("-") || ystr::ContainsAny(path, " \t\r\n\v\f")) {
    mlog::Fatalf("invalid import path \"%s\" in typeMapping", path);
  }
}

// Adds the module of a custom import with "go get"; the path reaches it as
// an argument, never as shell text.
void GoGet(const rt::Context& ctx, const std::string& path) {
  const std::string go = yproc::SearchBinary("go");
  if (go.empty()) mlog::Fatal("command \"go\" not found in your environment");
  if (rt::error err = yproc::NewProcess(go, {"get", path})->Run(ctx)) mlog::Fatalf("%+v", err);
}

}  // namespace

std::string getTemplateFromPathOrDefault(std::string_view path, std::string_view builtin) {
  if (!path.empty()) {
    std::string content = yfile::GetContents(path);
    if (!content.empty()) return content;
  }
  return std::string(builtin);
}

std::string FillTemplate(std::string_view tpl, const Values& values, const CGenDaoInput& in) {
  std::string text(tpl);
  // Each pair is applied to the whole text in list order, so text inserted by one pair is searched
  // by the later ones. The closing brace belongs to the key: "{TplTableName}" does not match
  // inside "{TplTableNameCamelCase}".
  for (const auto& [key, value] : values) text = ystr::Replace(text, key, value);
  text = ystr::Replace(text, "{TplDatetimeStr}", CreatedAt());
  // Without WithTime the placeholder vanishes, so a template that does not use "{TplDatetimeStr}"
  // gives the same text on every run and WriteFiles can leave the file alone.
  text = ystr::Replace(text, "{TplCreatedAtDatetimeStr}", in.WithTime ? "Created at " + CreatedAt() : "");
  return ystr::Trim(text);
}

std::string getImportPartContent(const rt::Context& ctx, std::string_view struct_text, bool is_do,
                                 const rt::Strings& custom_imports) {
  rt::Strings imports;
  if (is_do) imports.Append(settings::ModulePathV2() + "/frame/y");
  // "ytime.Time" contains "time.Time", so the longer name has to be tested first; otherwise a
  // struct with only ytime fields would import the unused "time", which Go refuses to compile.
  if (ystr::Contains(struct_text, "ytime.Time")) {
    imports.Append(settings::ModulePathV2() + "/os/ytime");
  } else if (ystr::Contains(struct_text, "time.Time")) {
    imports.Append("time");
  }
  if (ystr::Contains(struct_text, "yjson.Json")) imports.Append(settings::ModulePathV2() + "/encoding/yjson");
  if (!is_do && !custom_imports.Empty()) {
    const utils::GoMod& mod = ProjectGoMod();
    for (const std::string& path : custom_imports) {
      CheckImportPath(path);
      if (!Provided(mod, path)) GoGet(ctx, path);
      imports.Append(path);
    }
  }
  // With an empty result the placeholder disappears from the template instead of leaving an empty
  // import block.
  if (imports.Empty()) return "";
  std::string block = "import(\n";
  for (const std::string& path : imports) block += "\"" + path + "\"\n";
  return block + ")";
}

void generateDao(const rt::Context& ctx, const CGenDaoInternalInput& in, PendingFiles& files) {
  const std::string dir = yfile::Join(in.In.Path, in.In.DaoPath);
  const std::string internal_dir = yfile::Join(dir, "internal");
  // A given prefix is joined with the configured path, so "app" and "dao" become "app/dao";
  // without one the import path is derived from the directory.
  const std::string import_prefix = in.In.ImportPrefix.empty() ? utils::GetImportPath(dir)
                                                               : in.In.ImportPrefix + "/" + in.In.DaoPath;
  const std::string index_tpl = getTemplateFromPathOrDefault(in.In.TplDaoIndexPath, kTemplateDaoIndex);
  const std::string internal_tpl = getTemplateFromPathOrDefault(in.In.TplDaoInternalPath, TemplateDaoInternal());
  for (std::size_t i = 0; i < in.TableNames.Len(); ++i) {
    const std::string& table = in.TableNames[i];
    const std::vector<ydb::TableField> columns =
        FieldsOf(ctx, in, table, "fetching tables fields failed for table \"%s\": %+v");
    const TableNames names = NamesOf(in.NewTableNames[i]);
    const Values common{
        {"{TplImportPrefix}", import_prefix},
        {"{TplTableName}", table},
        {"{TplTableNameCamelCase}", names.CamelCase},
        {"{TplTableNameCamelLowerCase}", names.CamelLowerCase},
    };
    const std::string index_path = yfile::Join(dir, names.DaoFile + ".go");
    // An existing index file is left as it is unless OverwriteDao is set, which keeps manual edits
    // in it. It is then absent from files too, so in doClear it survives only if it is not marked
    // as maintained. The internal file below is queued on every run.
    if (in.In.OverwriteDao || !yfile::Exists(index_path)) {
      files.push_back({{index_path, FillTemplate(index_tpl, common, in.In)}, kWriteFailure});
    }
    // The column and group placeholders are filled only in the internal template; the index
    // template sees the common values alone.
    Values internal = common;
    internal.push_back({"{TplGroupName}", in.In.Group});
    internal.push_back({"{TplColumnDefine}", generateColumnDefinitionForDao(columns)});
    internal.push_back({"{TplColumnNames}", generateColumnNamesForDao(columns)});
    files.push_back(
        {{yfile::Join(internal_dir, names.DaoFile + ".go"), FillTemplate(internal_tpl, internal, in.In)}, kWriteFailure});
  }
}

namespace {

// The data-object or entity files of every table.
void generateModels(const rt::Context& ctx, const CGenDaoInternalInput& in, bool is_do, PendingFiles& files) {
  const std::string dir = yfile::Join(in.In.Path, is_do ? in.In.DoPath : in.In.EntityPath);
  const std::string tpl = is_do ? getTemplateFromPathOrDefault(in.In.TplDaoDoPath, kTemplateDo)
                                : getTemplateFromPathOrDefault(in.In.TplDaoEntityPath, kTemplateEntity);
  for (std::size_t i = 0; i < in.TableNames.Len(); ++i) {
    const std::string& table = in.TableNames[i];
    const TableNames names = NamesOf(in.NewTableNames[i]);
    const StructDefinition def = generateStructDefinition(
        ctx, {&in, table, names.CamelCase, FieldsOf(ctx, in, table, "fetching tables fields failed for table '%s':\n%v"),
              is_do});
    // This has to come before the imports are chosen, because getImportPartContent looks at the
    // final struct text. With StdTime a time.Time field becomes interface{} here, and "time" must
    // then not be imported; a *ytime.Time field stays and still needs its import.
    const std::string struct_text = is_do ? doFieldTypes(def.Text) : def.Text;
    // The data object shows the table name as the database has it, the entity the new name.
    const Values values{
        {"{TplTableName}", is_do ? table : in.NewTableNames[i]},
        {"{TplTableNameCamelCase}", names.CamelCase},
        {"{TplPackageImports}", getImportPartContent(ctx, struct_text, is_do, def.Imports)},
        {"{TplStructDefine}", struct_text},
    };
    files.push_back({{yfile::Join(dir, names.ModelFile), FillTemplate(tpl, values, in.In)},
                     is_do ? kWriteFailureQuoted : kWriteFailure});
  }
}

}  // namespace

void generateDo(const rt::Context& ctx, const CGenDaoInternalInput& in, PendingFiles& files) {
  generateModels(ctx, in, true, files);
}

void generateEntity(const rt::Context& ctx, const CGenDaoInternalInput& in, PendingFiles& files) {
  generateModels(ctx, in, false, files);
}

void doClear(std::string_view folder, const PendingFiles& keep) {
  if (!yfile::Exists(folder)) return;
  auto [listed, err] = yfile::ScanDirFile(folder, "*.go", true);
  if (err) mlog::Fatal(err->Error());
  std::set<std::string> kept;
  // Paths are compared as plain strings, so the kept ones are made absolute to match the form of
  // the listed ones.
  for (const PendingFile& file : keep) kept.insert(yfile::Abs(file.Source.path));
  for (const std::string& path : listed) {
    if (kept.contains(path) || !utils::IsFileDoNotEdit(path)) continue;
    // A file that cannot be removed is reported and the loop goes on with the rest, unlike a
    // failed listing, which ends the process.
    if (rt::error remove_err = yfile::Remove(path)) mlog::Print(remove_err->Error());
  }
}

void WriteFiles(const PendingFiles& files) {
  std::vector<utils::GoSource> sources;
  for (const PendingFile& file : files) sources.push_back(file.Source);
  // The results are read by position: sources, formatted and files share one index.
  const std::vector<utils::Formatted> formatted = utils::FormatGoSources(sources);
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& path = sources[i].path;
    // A format error is only printed; the content returned for that file still goes through the
    // comparison and write below.
    if (formatted[i].err) mlog::Printf("error format \"%s\" go files: %v", path, formatted[i].err);
    // A missing file is written whatever its content, and one with equal bytes is not touched, so
    // its modification time stays. The "generated:" line is printed in both cases.
    if (!yfile::IsFile(path) || yfile::GetContents(path) != formatted[i].content) {
      if (rt::error err = yfile::PutContents(path, formatted[i].content)) mlog::Fatalf(files[i].WriteFailure, path, err);
    }
    mlog::Printf("generated: %s", path);
  }
}

}  // namespace cmd::gendao
