/*
 * Applies settings to a view, given as a Config or as a map of options. The map form fills a copy
 * of the view's present Config and hands it to SetConfig, so both forms take effect along the same
 * path.
 */
#include <optional>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/intlog/intlog.h"
#include "os/yview/internal.h"
#include "os/yview/yview.h"
#include "util/yconv/yconv.h"
#include "util/yutil/yutil.h"

namespace yview {

namespace {

// value as a list of texts, when it is one.
std::optional<rt::Strings> TextList(const rt::Any& value) {
  if (const rt::Strings* texts = value.As<rt::Strings>()) return *texts;
  const rt::AnyList* list = value.As<rt::AnyList>();
  if (!list) return std::nullopt;
  rt::Strings texts;
  for (const rt::Any& item : *list) {
    const std::string* text = item.As<std::string>();
    // One item of another type rejects the whole list: "a" and 1 give nullopt, not a list of "a".
    if (!text) return std::nullopt;
    texts.Append(*text);
  }
  return texts;
}

}  // namespace

rt::error View::SetConfig(const Config& c) {
  // A refused folder ends the call before the data is assigned and config is replaced.
  for (const std::string& folder : c.Paths)
    if (rt::error err = AddPath(folder)) return err;
  Assigns(c.Data);
  config = c;
  detail::ClearTemplates();
  intlog::Printf(rt::Background(), "SetConfig: %+v", config);
  return nullptr;
}

rt::error View::SetConfigWithMap(const rt::AnyMap& m) {
  if (m.Empty()) return yerror::NewCode(ycode::CodeInvalidParameter, "configuration cannot be empty");
  // The caller's map stays unchanged; the extra place is for a "paths" entry added below.
  rt::AnyMap copy = rt::AnyMap::Make(m.Len() + 1);
  for (const auto& [key, value] : m) copy.Set(key, value);
  // "path" stands for "paths" when no "paths" is given.
  if (auto [paths_key, paths] = yutil::MapPossibleItemByKey(copy, "paths"); paths.IsNil()) {
    // A single text becomes a list of one; a value that is neither text nor a list of texts adds
    // nothing.
    auto [path_key, path] = yutil::MapPossibleItemByKey(copy, "path");
    if (const std::string* one = path.As<std::string>()) copy.Set("paths", rt::Strings{*one});
    else if (auto list = TextList(path)) copy.Set("paths", *list);
  }
  Config c = config;
  const rt::Ptr<yi18n::Manager> manager = c.I18nManager;
  if (rt::error err = yconv::Struct(rt::Any(copy), &c)) return err;
  // Put back after the conversion, so the map cannot replace the manager.
  c.I18nManager = manager;
  return SetConfig(c);
}

}  // namespace yview
