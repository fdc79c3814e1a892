/*
 * Keeps one process-wide table from names to managers and works out the options of a manager that
 * is given none. Instance fills the table through New, which calls DefaultOptions, so the folder
 * search runs when a name is first asked for and its result stays with that manager.
 */
#include "container/ymap/ymap.h"
#include "i18n/yi18n/yi18n.h"
#include "os/yfile/yfile.h"

namespace yi18n {

namespace {

constexpr std::string_view kDefaultName = "default";
// The folders DefaultOptions tries, in order.
constexpr std::string_view kSearchedFolders[] = {"manifest/i18n", "manifest/config/i18n", "i18n"};
// An entry of this name marks the framework's own source folder "i18n".
constexpr std::string_view kOwnSourceEntry = "yi18n";

ymap::StrAnyMap& Managers() {
  // Never deleted, so the table outlives the destruction of other statics at exit.
  static auto* managers = new ymap::StrAnyMap(true);
  return *managers;
}

}  // namespace

rt::Ptr<Manager> Instance(std::string_view name) {
  const std::string key(name.empty() ? kDefaultName : name);
  return Managers().GetOrSetFuncLock(key, [] { return rt::Any(New()); }).Get<rt::Ptr<Manager>>();
}

Options DefaultOptions() {
  Options options{};
  for (std::string_view folder : kSearchedFolders) {
    auto [found, err] = yfile::Search(folder);
    if (err) continue;
    if (!yfile::Exists(yfile::Join(found, kOwnSourceEntry))) options.Path = std::move(found);
    // The first folder found ends the search either way; an own-source folder just leaves Path
    // empty.
    break;
  }
  options.Language = std::string(DefaultLanguage);
  options.Delimiters = {std::string(DefaultLeftDelimiter), std::string(DefaultRightDelimiter)};
  return options;
}

}  // namespace yi18n
