/*
 * Keeps named groups of connection nodes in one process-wide registry and parses the link of each
 * node as it enters. Writers hold the registry's lock exclusively while they store nodes with
 * their pool keys, release it, and then empty Instances(); readers hold it shared and hand out
 * copies. Log text is made from a copy with Pass cleared and Link masked, never from the node
 * itself.
 */
#include "database/ydb/config.h"

#include <mutex>

#include "database/ydb/state.h"
#include "internal/json/json.h"
#include "internal/rt/format.h"
#include "internal/utils/text.h"
#include "text/yregex/yregex.h"
#include "text/ystr/ystr.h"
#include "util/yconv/yconv.h"

namespace ydb {
namespace detail {
namespace {

// Seven groups, so a match has eight entries, the whole text first. In
// "mysql:root:pw@tcp(h:1)/shop?debug=1" they are mysql, root, pw, tcp, h:1, shop and debug=1.
constexpr std::string_view kLinkPattern = R"((\w+):([\w\-]*):(.*?)@(\w+?)\((.+?)\)/{0,1}([^\?]*)\?{0,1}(.*))";
constexpr std::string_view kTypePattern = R"(([a-z]+):(.+))";

void ParseExtra(ConfigNode& node) {
  if (node.Extra.empty()) return;
  auto [params, err] = ystr::Parse(node.Extra);
  if (err || params.Len() == 0) return;
  (void)yconv::Scan(rt::Any(params), &node);
}

// The node parsed, with the key of the pool it gets: the key of the node
// with the charset a pool takes when none is set.
StoredNode Store(ConfigNode node) {
  ParseConfigNode(node);
  ConfigNode pooled = node;
  // Only the copy behind the key gets the default: the stored node keeps its empty Charset, yet
  // shares its key with an otherwise equal node set to utf8.
  if (pooled.Charset.empty()) pooled.Charset = "utf8";
  std::string key = NodeKey(pooled);
  return {std::move(node), std::move(key)};
}

void ClearInstances() { Instances().Clear(); }

}  // namespace

ymap::StrAnyMap& Instances() {
  static auto* m = new ymap::StrAnyMap(true);
  return *m;
}

Registry& Configs() {
  static Registry* r = new Registry;
  return *r;
}

void ParseConfigNodeLink(ConfigNode& node) {
  if (!node.Link.empty()) {
    auto [m, err] = yregex::MatchString(kLinkPattern, node.Link);
    if (!err && m.Len() == 8) {
      node.Type = m[1];
      node.User = m[2];
      node.Pass = m[3];
      node.Protocol = m[4];
      const std::string address = m[5];
      const auto colon = address.find(':');
      // Exactly one colon means host and port. An address with none or several goes whole into
      // Name, as does any address of protocol "file", and the text after the slash is then not
      // used.
      const bool host_port = colon != std::string::npos && address.find(':', colon + 1) == std::string::npos;
      if (host_port && node.Protocol != "file") {
        node.Host = address.substr(0, colon);
        node.Port = address.substr(colon + 1);
        node.Name = m[6];
      } else {
        node.Name = address;
      }
      if (!m[7].empty()) node.Extra = m[7];
      // The empty Link tells ParseConfigNode that the match succeeded, so it skips the split into
      // type and rest.
      node.Link.clear();
    }
  }
  // Runs before the defaults, so they fill only what Extra left empty.
  ParseExtra(node);
  if (node.Charset.empty()) node.Charset = "utf8";
  if (node.Protocol.empty()) node.Protocol = "tcp";
}

void ParseConfigNode(ConfigNode& node) {
  if (!node.Link.empty()) ParseConfigNodeLink(node);
  // A link that did not match is split only while Type is empty: "pgsql:host=h" becomes Type
  // "pgsql" and Link "host=h".
  if (node.Link.empty() || !node.Type.empty()) return;
  auto [m, err] = yregex::MatchString(kTypePattern, node.Link);
  if (err || m.Len() != 3) return;
  node.Type = utils::Trim(m[1]);
  node.Link = utils::Trim(m[2]);
}

std::string NodeKey(const ConfigNode& node) { return rt::Sprintf("%+v", node); }

}  // namespace detail

// Cuts from the first colon after any "://" up to the last "@": "root:pw@tcp(h)" becomes
// "root@tcp(h)". With a type in front, "mysql:root:pw@tcp(h)" becomes "mysql@tcp(h)", so the user
// goes as well.
std::string MaskLinkPassword(std::string_view link) {
  const auto at = link.rfind('@');
  if (at == std::string_view::npos) return std::string(link);
  const auto scheme = link.find("://");
  const std::size_t start = scheme != std::string_view::npos && scheme < at ? scheme + 3 : 0;
  const auto colon = link.find(':', start);
  if (colon == std::string_view::npos || colon > at) return std::string(link);
  return std::string(link.substr(0, colon)) + std::string(link.substr(at));
}

namespace {
ConfigNode LogCopy(const ConfigNode& node) {
  ConfigNode out = node;
  out.Pass.clear();
  out.Link = MaskLinkPassword(node.Link);
  return out;
}

std::string Without(std::string text, std::string_view part) {
  if (const auto at = text.find(part); at != std::string::npos) text.erase(at, part.size());
  return text;
}
}  // namespace

std::string NodeLogText(const ConfigNode& node) {
  auto [bytes, err] = json::Marshal(rt::Any(LogCopy(node)));
  if (err) return err->Error();
  return Without(std::string(bytes.begin(), bytes.end()), R"(,"pass":"")");
}

std::string NodeLogDump(const ConfigNode& node) {
  return Without(rt::Sprintf("%#v", LogCopy(node)), R"(, Pass:"")");
}

void SetConfigGroup(std::string_view group, ConfigGroup nodes) {
  {
    detail::Registry& r = detail::Configs();
    std::unique_lock lock(r.mu);
    rt::Slice<detail::StoredNode> stored = rt::Slice<detail::StoredNode>::Make(0, nodes.Len());
    for (ConfigNode& node : nodes) {
      stored.Append(detail::Store(node));
      node = stored[stored.Len() - 1].node;
    }
    r.groups.Set(std::string(group), std::move(stored));
  }
  // Comes after the store: with the order reversed, an entry added to Instances() in between would
  // outlive the change.
  detail::ClearInstances();
}

void AddConfigNode(std::string_view group, const ConfigNode& node) {
  {
    detail::Registry& r = detail::Configs();
    std::unique_lock lock(r.mu);
    rt::Slice<detail::StoredNode>& list = r.groups.Ref(std::string(group));
    list.Append(detail::Store(node));
  }
  detail::ClearInstances();
}

ConfigGroup GetConfig(std::string_view group) {
  detail::Registry& r = detail::Configs();
  std::shared_lock lock(r.mu);
  ConfigGroup out = ConfigGroup::Make(0, 0);
  if (const auto* list = r.groups.Find(std::string(group))) {
    for (const auto& s : *list) out.Append(s.node);
  }
  return out;
}

bool IsConfigured() {
  detail::Registry& r = detail::Configs();
  std::shared_lock lock(r.mu);
  // Counts groups, not nodes, so a group stored without nodes counts too.
  return r.groups.Len() > 0;
}

}  // namespace ydb
