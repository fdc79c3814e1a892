/*
 * Reads YAML text into a map and, through ToJson, into JSON. yaml-cpp parses the whole text first;
 * a Reader then walks the node graph, with ValueOf and Container calling each other for nested
 * maps and sequences. The first error stays in err_ and makes the loops stop, so values returned
 * after it are partial and Decode checks err() before using them.
 */
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <string>
#include <vector>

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

// Builds the values of a node graph. Aliases make it a graph: one that
// holds itself is refused, and so is one whose aliases would unfold into
// far more values than the text holds.
class Reader {
 public:
  // The floor of 1 << 20 values leaves small documents room for aliases. Above 16384 bytes the
  // allowance grows by 64 values per byte.
  explicit Reader(std::size_t text_size) : budget_(std::max<std::size_t>(1 << 20, 64 * text_size)) {}

  rt::Any ValueOf(const YAML::Node& node) {
    if (err_) return rt::Any();
    // Counts visits, not nodes, so a node reached through ten aliases is paid for ten times. The
    // count wraps below zero here, but err_ then stops later calls before this line.
    if (budget_-- == 0) {
      err_ = yerror::New("the document's aliases unfold into too many values");
      return rt::Any();
    }
    switch (node.Type()) {
      case YAML::NodeType::Map:
      case YAML::NodeType::Sequence: return Container(node);
      case YAML::NodeType::Scalar: return ScalarOf(node);
      case YAML::NodeType::Null:
      case YAML::NodeType::Undefined: break;
    }
    return rt::Any();
  }

  rt::AnyMap MapOf(const YAML::Node& node) {
    rt::AnyMap m = rt::AnyMap::Make(node.size());
    for (const auto& entry : node) {
      const YAML::Node& key = entry.first;
      if (!key.IsScalar() && !key.IsNull()) {
        err_ = yerror::New("a mapping key is no scalar");
        return m;
      }
      // A plain key is resolved before it becomes text, so 0x10 is first the integer 16, while a
      // quoted one stays as written. A null key becomes empty text.
      m.Set(key.IsNull() ? std::string() : yconv::String(ScalarOf(key)), ValueOf(entry.second));
      if (err_) return m;
    }
    return m;
  }

  const rt::error& err() const { return err_; }

 private:
  rt::Any Container(const YAML::Node& node) {
    // Looks just at the containers on the path down. An alias to a finished sibling is allowed;
    // one to an enclosing node would recurse without end.
    for (const YAML::Node& open : open_) {
      if (open.is(node)) {
        err_ = yerror::New("an alias refers to a node that holds it");
        return rt::Any();
      }
    }
    open_.push_back(node);
    rt::Any value;
    if (node.IsMap()) {
      value = MapOf(node);
    } else {
      rt::AnyList list = rt::AnyList::Make(0, node.size());
      for (const auto& item : node) {
        list.Append(ValueOf(item));
        if (err_) break;
      }
      value = list;
    }
    // Must pair with the push: a finished container left in open_ would make a later alias to it
    // look like a cycle.
    open_.pop_back();
    return value;
  }

  std::vector<YAML::Node> open_;  // the containers being read, outermost first
  std::size_t budget_;
  rt::error err_;
};

}  // namespace

rt::Result<rt::AnyMap> Decode(const rt::Bytes& data) {
  YAML::Node root;
  // yaml-cpp reports malformed text by throwing, which is turned into an error value here.
  try {
    root = YAML::Load(std::string(rt::View(data)));
  } catch (const YAML::Exception& e) {
    return {rt::AnyMap(), yerror::Wrap(yerror::New(e.what()), "YAML decoding failed")};
  }
  // Text without content, or a lone null, counts as an empty mapping and not as an error.
  if (root.IsNull()) return {rt::AnyMap::Make(), nullptr};
  if (!root.IsMap()) {
    return {rt::AnyMap(), yerror::Wrap(yerror::New("the top value is not a mapping"), "YAML decoding failed")};
  }
  Reader reader(data.Len());
  rt::Any top = reader.ValueOf(root);
  if (reader.err()) return {rt::AnyMap(), yerror::Wrap(reader.err(), "YAML decoding failed")};
  // The root is a mapping and no error is set, so Container took the branch that yields an AnyMap.
  return {top.Get<rt::AnyMap>(), nullptr};
}

rt::Result<rt::Bytes> ToJson(const rt::Bytes& data) {
  auto [m, err] = Decode(data);
  if (err) return {rt::Bytes(), err};
  return json::Marshal(m);
}

}  // namespace yyaml
