/*
 * Hands out one database object per group name, building it from the configuration on first use.
 * Database looks the group up in the named-instance map and runs Build on a miss. Build registers
 * the configured groups with ydb first and creates the object after that, because ydb::NewByGroup
 * works from the registry. Errors on the way leave Build as a throw.
 */
#include <string>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "frame/yins/internal.h"
#include "frame/yins/yins.h"
#include "internal/instance/instance.h"
#include "internal/intlog/intlog.h"
#include "internal/rt/panic.h"
#include "internal/utils/text.h"
#include "os/ycfg/ycfg.h"
#include "os/ylog/ylog.h"
#include "util/yconv/yconv.h"

namespace yins {
namespace {

using detail::Raise;

constexpr std::string_view kDatabaseNode = "database";
constexpr std::string_view kLoggerNode = "logger";
// Differs from the prefix of the views, since both kinds share one instance map and each reads its
// entries back as its own type.
constexpr std::string_view kInstanceKeyPrefix = "yx.core.component.database";

// What the named-instance map keeps per group.
struct sharedDB {
  YX_RECORD(sharedDB, "github.com/yondo/yx/frame/yins");
  rt::Ptr<ydb::DB> db;
};

// This text goes to the internal log, so nodes are written through ydb::NodeLogDump; the test
// Logs.NoPassword checks that no password appears there.
std::string Dump(const ydb::ConfigGroup& nodes) {
  std::string out = "ydb.ConfigGroup{";
  for (rt::Int i = 0; i < nodes.Len(); ++i) {
    if (i > 0) out += ", ";
    out += ydb::NodeLogDump(nodes[i]);
  }
  return out + "}";
}

// The nodes of one entry of the database node: one per map of a list, one
// for a map, none otherwise.
ydb::ConfigGroup NodesOf(const rt::Any& value) {
  ydb::ConfigGroup nodes = ydb::ConfigGroup::Make(0, 0);
  if (const auto* list = value.As<rt::AnyList>()) {
    for (const rt::Any& item : *list) {
      if (auto node = detail::parseDBConfigNode(item)) nodes.Append(*node);
    }
  } else if (auto node = detail::parseDBConfigNode(value)) {
    nodes.Append(*node);
  }
  return nodes;
}

// The first registration of a group wins. That covers groups set by the program and also those
// added by an earlier Build: after Database() has registered "other", Database("other") finds it
// here and leaves it alone.
void AddUnlessConfigured(const rt::Context& ctx, const std::string& group, const ydb::ConfigGroup& nodes) {
  const ydb::ConfigGroup existing = ydb::GetConfig(group);
  if (existing.Len() > 0) {
    intlog::PrintFunc(ctx, [&] {
      return rt::Sprintf("ignore configuration as it already exists for group: %s, %s\n%s, %s", group,
                         Dump(existing), group, Dump(nodes));
    });
    return;
  }
  intlog::PrintFunc(ctx, [&] { return rt::Sprintf("add configuration for group: %s, %s", group, Dump(nodes)); });
  ydb::SetConfigGroup(group, nodes);
}

// A failed lookup and an empty value both give an empty map, so callers cannot tell them apart.
rt::AnyMap MapAt(const ycfg::Config& cfg, const rt::Context& ctx, std::string_view pattern) {
  auto [v, err] = cfg.Get(ctx, pattern);
  if (err || v.IsEmpty()) return {};
  return v.Map();
}

rt::Ptr<ydb::DB> Build(std::string_view group) {
  const rt::Context ctx = rt::Background();
  const rt::Ptr<ycfg::Config> cfg = ycfg::Instance();
  std::string node_key(kDatabaseNode);
  // An error here is not raised: the key stays "database", and a lookup that finds nothing is
  // dealt with below.
  if (auto [data, err] = cfg->Data(ctx); !err) {
    if (auto [key, value] = utils::MapPossibleItemByKey(data, kDatabaseNode); !key.empty()) node_key = key;
  }
  const rt::AnyMap node_map = MapAt(*cfg, ctx, node_key);
  // An empty node is acceptable once the program has configured ydb itself. Otherwise a file
  // adapter that cannot find its file gives the more exact error, and the general one follows for
  // the remaining cases.
  if (node_map.Len() == 0 && !ydb::IsConfigured()) {
    if (auto file = std::dynamic_pointer_cast<ycfg::AdapterFile>(cfg->GetAdapter().shared())) {
      if (auto [path, perr] = file->GetFilePath(); perr) {
        Raise(yerror::WrapCode(ycode::CodeMissingConfiguration, perr,
                               "configuration not found, did you miss the configuration file or misspell the "
                               "configuration file name"));
      }
    }
    Raise(yerror::NewCodef(ycode::CodeMissingConfiguration,
                           "database initialization failed: configuration missing for database node \"%s\"",
                           kDatabaseNode));
  }
  for (const auto& [key, value] : node_map) {
    // The logger's settings live beside the groups; they are no group.
    if (utils::EqualFoldWithoutChars(key, kLoggerNode)) continue;
    // Plain values beside the groups, such as a prefix, give no nodes and are passed over.
    const ydb::ConfigGroup nodes = NodesOf(value);
    if (nodes.Len() > 0) AddUnlessConfigured(ctx, key, nodes);
  }
  // The node may itself describe one database, as with a link directly under "database"; it then
  // becomes the default group. Without the test for a link or host, a node that just holds groups
  // could add an empty default node.
  if (auto whole = detail::parseDBConfigNode(rt::Any(node_map)); whole && (!whole->Link.empty() || !whole->Host.empty())) {
    ydb::ConfigGroup nodes = ydb::ConfigGroup::Make(0, 1);
    nodes.Append(*whole);
    AddUnlessConfigured(ctx, std::string(ydb::DefaultGroupName), nodes);
  }
  auto [db, err] = ydb::NewByGroup(group);
  Raise(err);
  rt::AnyMap logger_map = MapAt(*cfg, ctx, rt::Sprintf("%s.%s", node_key, kLoggerNode));
  // With no logger entry, the settings are looked for in the database node itself.
  if (logger_map.Len() == 0) logger_map = node_map;
  if (logger_map.Len() > 0) {
    if (auto logger = std::dynamic_pointer_cast<ylog::Logger>(db->GetLogger().shared())) {
      Raise(logger->SetConfigWithMap(logger_map));
    }
  }
  return db;
}

}  // namespace

namespace detail {

std::optional<ydb::ConfigNode> parseDBConfigNode(const rt::Any& value) {
  const auto* map = value.As<rt::AnyMap>();
  if (!map) return std::nullopt;
  ydb::ConfigNode node{};
  Raise(yconv::Scan(value, &node));
  // The link is looked up again under a loosely matched key, and a match replaces what Scan
  // stored.
  if (auto [key, link] = utils::MapPossibleItemByKey(*map, "Link"); !key.empty()) node.Link = yconv::String(link);
  return node;
}

}  // namespace detail

rt::Ptr<ydb::DB> Database(std::string_view name) {
  // An empty name and the default group's name give the same key, hence the same object.
  const std::string group(name.empty() ? ydb::DefaultGroupName : name);
  const rt::Any kept = instance::GetOrSetFuncLock(std::string(kInstanceKeyPrefix) + "." + group, [&]() -> rt::Any {
    auto held = rt::New<sharedDB>();
    held->db = Build(group);
    return rt::Any(std::move(held));
  });
  return kept.Get<rt::Ptr<sharedDB>>()->db;
}

}  // namespace yins
