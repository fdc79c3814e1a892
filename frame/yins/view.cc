/*
 * Hands out one view per name, set up from the configuration on first use. View looks the name up
 * in the named-instance map and runs Build on a miss, which takes the yview instance and applies
 * the map chosen by SettingsOf.
 */
#include <string>

#include "frame/yins/internal.h"
#include "frame/yins/yins.h"
#include "internal/instance/instance.h"
#include "internal/intlog/intlog.h"
#include "internal/utils/text.h"
#include "os/ycfg/ycfg.h"
#include "os/yview/yview.h"

namespace yins {
namespace {

constexpr std::string_view kViewerNode = "viewer";
constexpr std::string_view kInstanceKeyPrefix = "yx.core.component.viewer";

// What the named-instance map keeps per name.
struct sharedView {
  YX_RECORD(sharedView, "github.com/yondo/yx/frame/yins");
  rt::Ptr<yview::View> view;
};

// The view's settings: the map under the viewer node's entry of the name,
// else the viewer node itself.
rt::AnyMap SettingsOf(const ycfg::Config& cfg, const rt::Context& ctx, std::string_view name) {
  std::string node_key(kViewerNode);
  // A failure here is just logged, and the lookups below go on with the key "viewer".
  if (auto [data, err] = cfg.Data(ctx); err) {
    intlog::Printf(ctx, "retrieve config data map failed: %+v", err);
  } else if (auto [key, value] = utils::MapPossibleItemByKey(data, kViewerNode); !key.empty()) {
    node_key = key;
  }
  rt::AnyMap settings = cfg.MustGet(ctx, node_key + "." + std::string(name)).Map();
  // An entry that is missing or empty counts as none: "third" without an entry gets the settings
  // of the whole node.
  if (settings.Len() == 0) settings = cfg.MustGet(ctx, node_key).Map();
  return settings;
}

rt::Ptr<yview::View> Build(std::string_view name) {
  const rt::Context ctx = rt::Background();
  rt::Ptr<yview::View> view = yview::Instance(name);
  const rt::Ptr<ycfg::Config> cfg = ycfg::Instance();
  // Without a configuration the view is returned, and then kept, with the settings it already has.
  if (!cfg->Available(ctx)) return view;
  if (const rt::AnyMap settings = SettingsOf(*cfg, ctx, name); settings.Len() > 0) {
    // A rejected map throws before View has anything to keep, so the next call runs Build again.
    detail::Raise(view->SetConfigWithMap(settings));
  }
  return view;
}

}  // namespace

rt::Ptr<yview::View> View(std::string_view name) {
  const std::string key(name.empty() ? "default" : name);
  const rt::Any kept = instance::GetOrSetFuncLock(std::string(kInstanceKeyPrefix) + "." + key, [&]() -> rt::Any {
    auto held = rt::New<sharedView>();
    held->view = Build(key);
    return rt::Any(std::move(held));
  });
  return kept.Get<rt::Ptr<sharedView>>()->view;
}

}  // namespace yins
