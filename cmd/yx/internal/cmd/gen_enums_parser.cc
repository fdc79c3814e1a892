#include "cmd/yx/internal/cmd/gen_enums_parser.h"

#include <utility>

#include "cmd/yx/internal/settings/settings.h"
#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "encoding/yjson/yjson.h"
#include "internal/rt/any.h"
#include "internal/rt/format.h"
#include "internal/rt/map.h"
#include "os/yproc/yproc.h"
#include "text/ystr/ystr.h"
#include "util/yconv/yconv.h"

namespace cmd {
namespace {

// The value as the registry receives it: booleans, integers and floats as
// JSON numbers, every other kind as text. A float is the float64 nearest
// to its exact value, which as text would be a fraction.
rt::Any ExportedValue(const EnumItem& item) {
  switch (item.Kind) {
    case golang::ConstKind::Bool:
      return rt::Any(yconv::Bool(item.Value));
    case golang::ConstKind::Int:
      return rt::Any(yconv::Int64(item.Value));
    case golang::ConstKind::Float:
      return rt::Any(item.Float64);
    default:
      return rt::Any(item.Value);
  }
}

}  // namespace

EnumsParser::EnumsParser(const std::vector<golang::GoPackage>& graph, const std::set<std::string>& standard,
                         rt::Strings prefixes)
    : standard_(standard), prefixes_(std::move(prefixes)) {
  for (const golang::GoPackage& p : graph) {
    packages_.emplace(p.ImportPath, &p);
    evaluator_.AddPackage(p);
  }
}

bool EnumsParser::Selected(std::string_view import_path) const {
  if (prefixes_.Empty()) return true;
  for (const std::string& prefix : prefixes_)
    if (import_path.starts_with(prefix)) return true;
  return false;
}

void EnumsParser::ParsePackage(const golang::GoPackage& pkg) {
  if (standard_.contains(pkg.ImportPath) || !parsedPkg_.insert(pkg.ImportPath).second) return;
  if (!Selected(pkg.ImportPath)) return;
  auto [constants, err] = evaluator_.ExportedConstants(pkg.ImportPath);
  if (err) mlog::Debugf("enums of package %s: %s", pkg.ImportPath, err->Error());
  for (const golang::SkippedConstant& s : constants.skipped)
    mlog::Debugf("constant %s.%s is not collected: %s", pkg.ImportPath, s.name, s.reason);
  for (golang::ConstantInfo& c : constants.constants) {
    if (c.type.find('/') == std::string::npos) continue;
    std::string value = c.kind == golang::ConstKind::String ? std::move(c.text) : std::move(c.exact);
    enums_.push_back(EnumItem{std::move(c.name), std::move(value), c.kind, std::move(c.type), c.float64});
  }
  for (const std::string& path : pkg.Imports) {
    const auto found = packages_.find(path);
    if (found != packages_.end()) ParsePackage(*found->second);
  }
}

std::string EnumsParser::Export() const {
  auto groups = rt::Map<std::string, rt::AnyList>::Make();
  for (const EnumItem& item : enums_) groups.Ref(item.Type).Append(ExportedValue(item));
  return yjson::MustEncodeString(rt::Any(groups));
}

rt::Result<const std::set<std::string>*> StandardPackages() {
  static const rt::Result<std::set<std::string>> listed = []() -> rt::Result<std::set<std::string>> {
    auto [out, err] = yproc::ShellExec(rt::Background(), "go list std");
    if (err) return {{}, err};
    std::set<std::string> names;
    for (std::string& line : ystr::SplitAndTrim(out, "\n")) names.insert(std::move(line));
    return {std::move(names), nullptr};
  }();
  if (listed.err) return {nullptr, listed.err};
  return {&listed.value, nullptr};
}

std::string EnumsBootFile(std::string_view package, std::string_view json) {
  const std::string rule = "// " + std::string(80, '=');
  // A raw string literal can hold neither a backquote nor a byte order mark.
  const bool raw = json.find('`') == std::string_view::npos && json.find("\xEF\xBB\xBF") == std::string_view::npos;
  const std::string literal = raw ? "`" + std::string(json) + "`" : rt::Quote(json);
  return rule + "\n// Code generated and maintained by Yondo CLI tool. DO NOT EDIT.\n" + rule + "\n\npackage " +
         std::string(package) + "\n\nimport (\n\t\"" + settings::ModulePathV2() + "/util/ytag\"\n)\n\nfunc init() {\n" +
         "\tytag.SetGlobalEnums(" + literal + ")\n}";
}

}  // namespace cmd
