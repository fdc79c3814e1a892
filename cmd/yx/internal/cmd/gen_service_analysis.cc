/*
 * Collects services, doc comments and imports from Go text, mostly by pattern matching; only the
 * import section goes through a parser. AnalyseFile runs its steps in a fixed order: comments are
 * taken from the raw text, then the text is stripped, its import aliases are made unique within
 * the package, and the method heads are read from the renamed text. The results add up in the
 * srcPackage members over the files fed to it, so the order of the files decides which alias wins
 * and how services are listed. ServiceFileInput then hands out copies of them.
 */
#include "cmd/yx/internal/cmd/gen_service_analysis.h"

#include <algorithm>
#include <cstddef>

#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "internal/golang/imports.h"
#include "text/yregex/yregex.h"
#include "text/ystr/ystr.h"

namespace cmd {
namespace {

// Group 1 is the receiver and group 2 the head up to the first blank and brace: "func (s *sUser)
// List() []string {" gives "s *sUser" and "List() []string". The head may span lines, the receiver
// may not.
constexpr std::string_view kMethodPattern = R"(func \((.+?)\) ([\s\S]+?) {)";
// The code reads group 1 (the whole run of comments), 6 (the receiver) and 7 (the head), so an
// added or removed parenthesis shifts those indexes. Exactly one whitespace character may follow a
// comment, so a blank line above the method detaches it.
constexpr std::string_view kCommentedMethodPattern = R"(((((//.*)|(/\*[\s\S]*?\*/))\s)+)func \((.+?)\) ([\s\S]+?) {)";
constexpr std::string_view kRecordPattern = R"(type (.+) struct\s*{)";

// A match with the offset where it starts.
struct Located {
  std::size_t offset;
  rt::Strings groups;  // the match, then its groups
};

// Every match of the pattern with its offset. Matches come left to right
// without overlapping, and the pattern has no anchors, so the first
// occurrence of a match's text after the previous match is where it
// matched.
rt::Result<std::vector<Located>> LocatedMatches(std::string_view pattern, std::string_view text) {
  auto [matches, err] = yregex::MatchAllString(pattern, text);
  if (err) return {{}, err};
  std::vector<Located> located;
  std::size_t from = 0;
  for (const rt::Strings& m : matches) {
    const std::size_t at = text.find(m[0], from);
    located.push_back({at, m});
    // Stepping past the match gives repeated texts their own offsets: for "ab" in "ab ab" the
    // first is found at 0, the search resumes at 2 and the second is found at 3.
    from = at + m[0].size();
  }
  return {std::move(located), nullptr};
}

// A head starts with the method's name, so its first byte decides: "GetOne(id int)" passes,
// "check()" and an empty head do not.
bool IsExported(std::string_view head) { return !head.empty() && head[0] >= 'A' && head[0] <= 'Z'; }

// The name an import goes by: its alias, or the last element of its path.
std::string AliasOf(const packageItem& item) {
  if (!item.Alias.empty()) return item.Alias;
  // Cuts the quotes off the path literal, which must therefore have both: "demo/a/model" in quotes
  // ends up as model.
  const std::string_view path = std::string_view(item.Path).substr(1, item.Path.size() - 2);
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Every use "alias.Name" after a non-word character renamed to "to.Name".
rt::error RenameAlias(std::string& text, std::string_view from, std::string_view to) {
  if (from == to) return nullptr;
  // With model to model0, "*model.User" becomes "*model0.User", while "mymodel.User" stays because
  // a word character stands before the alias. The braces in ${1} keep the group number apart from
  // the name after it, and doubling "$" keeps the name literal.
  auto [renamed, err] = yregex::ReplaceString(rt::Sprintf(R"(([^\w])%s(\.\w+))", yregex::Quote(from)),
                                              "${1}" + ystr::Replace(to, "$", "$$") + "${2}", text);
  if (err) return err;
  text = std::move(renamed);
  return nullptr;
}

}  // namespace

rt::Result<std::string> stripComments(std::string_view content) {
  // The dot stops before a line break, so the lines keep their numbers and the positions in parse
  // errors still fit the source.
  return yregex::ReplaceString(R"(/[/|\*](.*))", "", content);
}

rt::Result<std::string> normaliseHead(std::string_view head) {
  // Line breaks go first so that a trailing comma meets its parenthesis. "GetOne(\n\tid int,\n)
  // error" becomes "GetOne(\tid int,) error", then loses the comma, then the tab after "(", and
  // ends as "GetOne(id int) error".
  std::string text = ystr::Trim(ystr::Replace(head, "\n", ""));
  text = ystr::Replace(text, ",)", ")");
  auto [opened, err] = yregex::ReplaceString(R"(\(\s+)", "(", text);
  if (err) return {"", err};
  return yregex::ReplaceString(R"(\s{2,})", " ", opened);
}

std::string receiverRecordName(std::string_view receiver) {
  const rt::Strings parts = ystr::SplitAndTrim(receiver, " ");
  if (parts.Empty()) return "";
  return ystr::Trim(parts.Len() >= 2 ? parts[1] : parts[0], "*");
}

rt::Result<std::string> srcPackage::serviceOf(std::string_view record_name) const {
  auto [match, err] = yregex::MatchString(st_pattern_, record_name);
  if (err || match.IsNil()) return {"", err};
  // With the default pattern sUser gives User. A pattern without a group yields an empty name,
  // which callers treat as a refused record.
  return {match.Len() > 1 ? ystr::CaseCamel(match[1]) : std::string(), nullptr};
}

// A linear search over a vector keeps the order in which services were first met. The returned
// reference lasts only until the next service is added, as the vector may then move its elements.
rt::Strings& srcPackage::serviceHeads(const std::string& name) {
  for (serviceFunctions& service : srcPkgInterfaceMap_) {
    if (service.name == name) return service.heads;
  }
  srcPkgInterfaceMap_.push_back({name, rt::Strings()});
  return srcPkgInterfaceMap_.back().heads;
}

rt::error srcPackage::AnalyseFile(std::string_view file_name, std::string_view content) {
  // Matches against an empty string just to learn whether the pattern compiles; a file without
  // methods or records would otherwise never report a bad one.
  if (auto [_, err] = yregex::MatchString(st_pattern_, ""); err) return err;
  if (rt::error err = calculateCodeCommented(content)) return err;
  auto [stripped, strip_err] = stripComments(content);
  if (strip_err) return strip_err;
  auto [items, parse_err] = calculateImportedPackages(file_name, stripped);
  if (parse_err) return parse_err;
  if (rt::error err = renameImports(std::move(items), stripped)) return err;
  return calculateInterfaceFunctions(stripped);
}

rt::error srcPackage::calculateCodeCommented(std::string_view content) {
  auto [matches, err] = yregex::MatchAllString(kCommentedMethodPattern, content);
  if (err) return err;
  for (const rt::Strings& m : matches) {
    auto [head, head_err] = normaliseHead(m[7]);
    if (head_err) return head_err;
    if (!IsExported(head) || m[1].empty()) continue;
    auto [service, service_err] = serviceOf(receiverRecordName(m[6]));
    if (service_err) return service_err;
    // A key looks like "User-GetOne(id int) error". It is built from the normalised head, so a
    // method written over several lines gets the same key as one on a single line.
    if (!service.empty()) srcCodeCommentedMap_[service + "-" + head] = m[1];
  }
  return nullptr;
}

rt::Result<std::vector<packageItem>> srcPackage::calculateImportedPackages(std::string_view file_name,
                                                                           std::string_view stripped) const {
  auto [file, err] = golang::ParseImports(file_name, stripped);
  if (err) return {{}, err};
  std::vector<packageItem> items;
  for (const golang::ImportSpec& spec : file.imports) {
    // A blank import gives no name that a method head could use.
    if (spec.name == "_") continue;
    items.push_back({spec.name, spec.path, spec.name.empty() ? spec.path : spec.name + " " + spec.path});
  }
  return {std::move(items), nullptr};
}

rt::error srcPackage::renameImports(std::vector<packageItem> items, std::string& stripped) {
  for (packageItem& item : items) {
    const std::string alias = AliasOf(item);
    // Looks for the alias between "func" and a brace on one line, so a package such as fmt that
    // appears only on the lines of a body is not imported by the service file.
    if (!yregex::IsMatchString(rt::Sprintf(R"(func .+?([^\w])%s(\.\w+).+?{)", yregex::Quote(alias)), stripped)) {
      mlog::Debugf("ignore unused package: %s", item.RawImport);
      continue;
    }
    if (const auto recorded = importPathToAliasMap_.find(item.Path); recorded != importPathToAliasMap_.end()) {
      // The path already has an alias from an earlier import, so this file's text is changed to
      // that one and no second import is added.
      if (rt::error err = RenameAlias(stripped, alias, recorded->second)) return err;
      continue;
    }
    const auto taken = importAliasToPathMap_.find(alias);
    if (taken != importAliasToPathMap_.end() && taken->second == item.Path) continue;
    std::string name = alias;
    if (taken != importAliasToPathMap_.end()) {
      // If model already stands for demo/a/model, then demo/b/model tries model0, model1 and so on
      // until a name is free, and is imported under that name.
      for (int i = 0;; ++i) {
        name = rt::Sprintf("%s%d", alias, i);
        const auto other = importAliasToPathMap_.find(name);
        if (other == importAliasToPathMap_.end() || other->second == item.Path) break;
      }
      item.RawImport = rt::Sprintf("%s %s", name, item.Path);
      if (rt::error err = RenameAlias(stripped, alias, name)) return err;
    }
    // Both maps change together, so that path to alias and alias to path stay inverse to each
    // other.
    importAliasToPathMap_[name] = item.Path;
    importPathToAliasMap_[item.Path] = name;
    srcImportedPackages_.insert(item.RawImport);
  }
  return nullptr;
}

rt::error srcPackage::calculateInterfaceFunctions(std::string_view stripped) {
  auto [methods, err] = LocatedMatches(kMethodPattern, stripped);
  if (err) return err;
  auto [records, records_err] = LocatedMatches(kRecordPattern, stripped);
  if (records_err) return records_err;
  // Services are listed in the order of the file's declarations, methods
  // and records alike.
  std::size_t next_record = 0;
  // Moves next_record forward past the records declared before offset, so a record is handled once
  // over all calls. Asking for the heads creates an empty list, which is how a record without
  // methods still gets its interface.
  auto add_records_before = [&](std::size_t offset) -> rt::error {
    for (; next_record < records.size() && records[next_record].offset < offset; ++next_record) {
      auto [service, service_err] = serviceOf(records[next_record].groups[1]);
      if (service_err) return service_err;
      if (!service.empty()) (void)serviceHeads(service);
    }
    return nullptr;
  };
  for (const Located& method : methods) {
    if (rt::error records_before_err = add_records_before(method.offset)) return records_before_err;
    auto [head, head_err] = normaliseHead(method.groups[2]);
    if (head_err) return head_err;
    if (!IsExported(head)) continue;
    auto [service, service_err] = serviceOf(receiverRecordName(method.groups[1]));
    if (service_err) return service_err;
    if (!service.empty()) serviceHeads(service).Append(head);
  }
  // npos is the largest offset, so this adds the records declared after the last method.
  return add_records_before(std::string_view::npos);
}

generateServiceFilesInput srcPackage::ServiceFileInput(const CGenServiceInput& in, std::string dst_file_path,
                                                       std::string src_package_name,
                                                       std::string dst_package_name) const {
  return {
      .Input = in,
      .DstFilePath = std::move(dst_file_path),
      .SrcStructFunctions = srcPkgInterfaceMap_,
      .SrcImportedPackages = rt::Strings(srcImportedPackages_.begin(), srcImportedPackages_.end()),
      .SrcPackageName = std::move(src_package_name),
      .DstPackageName = std::move(dst_package_name),
      .SrcCodeCommentedMap = srcCodeCommentedMap_,
  };
}

}  // namespace cmd
