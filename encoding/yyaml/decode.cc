#include <yaml-cpp/yaml.h>

#include <string>

#include "encoding/yyaml/core_schema.h"
#include "encoding/yyaml/yyaml.h"
#include "errors/yerror/yerror.h"
#include "internal/json/json.h"
#include "util/yconv/yconv.h"

namespace yyaml {
namespace {

constexpr std::string_view kStrTag = "tag:yaml.org,2002:str";

// A scalar by its tag: quoted ("!") and !!str scalars are text, the others
// are read by the core schema.
rt::Any ScalarOf(const YAML::Node& node) {
  const std::string& tag = node.Tag();
  if (tag == "!" || tag == kStrTag) return node.Scalar();
  return detail::ResolvePlain(node.Scalar());
}

rt::Any ValueOf(const YAML::Node& node);

rt::AnyMap MapOf(const YAML::Node& node) {
  rt::AnyMap m = rt::AnyMap::Make(node.size());
  for (const auto& entry : node) {
    const YAML::Node& key = entry.first;
    const std::string name = key.IsScalar() ? yconv::String(ScalarOf(key)) : YAML::Dump(key);
    m.Set(name, ValueOf(entry.second));
  }
  return m;
}

rt::Any ValueOf(const YAML::Node& node) {
  switch (node.Type()) {
    case YAML::NodeType::Map: return MapOf(node);
    case YAML::NodeType::Sequence: {
      rt::AnyList list = rt::AnyList::Make(0, node.size());
      for (const auto& item : node) list.Append(ValueOf(item));
      return list;
    }
    case YAML::NodeType::Scalar: return ScalarOf(node);
    case YAML::NodeType::Null:
    case YAML::NodeType::Undefined: break;
  }
  return rt::Any();
}

}  // namespace

rt::Result<rt::AnyMap> Decode(const rt::Bytes& data) {
  YAML::Node root;
  try {
    root = YAML::Load(std::string(rt::View(data)));
  } catch (const YAML::Exception& e) {
    return {rt::AnyMap(), yerror::Wrap(yerror::New(e.what()), "YAML decoding failed")};
  }
  if (root.IsNull()) return {rt::AnyMap::Make(), nullptr};
  if (!root.IsMap()) {
    return {rt::AnyMap(), yerror::Wrap(yerror::New("the top value is not a mapping"), "YAML decoding failed")};
  }
  return {MapOf(root), nullptr};
}

rt::Result<rt::Bytes> ToJson(const rt::Bytes& data) {
  auto [m, err] = Decode(data);
  if (err) return {rt::Bytes(), err};
  return json::Marshal(m);
}

}  // namespace yyaml
