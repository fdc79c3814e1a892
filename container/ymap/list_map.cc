/*
 * Keeps entries in a linked list in the order their keys were first stored, with an index from
 * each key to its list node, so a lookup needs no walk. An entry must be in both, which is why Set
 * and Remove change the two together under the write lock. A zero map has no state until its first
 * Set or Clear, so the readers check for it.
 */
#include "container/ymap/list_map.h"

#include "container/ymap/hash_map.h"
#include "internal/rt/json_string.h"
#include "util/yconv/yconv.h"

namespace ymap {

void ListMap::Set(rt::Any key, rt::Any value) {
  std::unique_lock lock(mu_);
  if (!state_) state_ = std::make_shared<State>();
  if (const Order::iterator* at = state_->index.Find(key)) {
    (*at)->second = std::move(value);  // the entry keeps its place
    return;
  }
  // The key is copied here because the next line still needs it for the index. There std::prev
  // gives the node just added, and list iterators stay valid while other entries come and go.
  state_->order.emplace_back(key, std::move(value));
  state_->index.Set(std::move(key), std::prev(state_->order.end()));
}

std::pair<rt::Any, bool> ListMap::Search(const rt::Any& key) const {
  std::shared_lock lock(mu_);
  if (!state_) return {rt::Any(), false};
  const Order::iterator* at = state_->index.Find(key);
  if (!at) return {rt::Any(), false};
  return {(*at)->second, true};
}

rt::Any ListMap::Remove(const rt::Any& key) {
  std::unique_lock lock(mu_);
  if (!state_) return rt::Any();
  const Order::iterator* at = state_->index.Find(key);
  if (!at) return rt::Any();
  // Copied out because at points into the index, whose entry is deleted before the node is erased.
  Order::iterator node = *at;
  rt::Any value = std::move(node->second);
  state_->index.Delete(key);
  state_->order.erase(node);
  return value;
}

rt::Int ListMap::Size() const {
  std::shared_lock lock(mu_);
  return state_ ? static_cast<std::int64_t>(state_->order.size()) : 0;
}

rt::AnyList ListMap::Keys() const {
  std::shared_lock lock(mu_);
  rt::AnyList out = rt::AnyList::Make(0, state_ ? state_->order.size() : 0);
  if (state_) {
    for (const Node& n : state_->order) out.Append(n.first);
  }
  return out;
}

rt::AnyList ListMap::Values() const {
  std::shared_lock lock(mu_);
  rt::AnyList out = rt::AnyList::Make(0, state_ ? state_->order.size() : 0);
  if (state_) {
    for (const Node& n : state_->order) out.Append(n.second);
  }
  return out;
}

void ListMap::IteratorAsc(const WalkFunc& f) const {
  std::shared_lock lock(mu_);
  if (!state_) return;
  for (const Node& n : state_->order) {
    if (!f(n.first, n.second)) return;
  }
}

void ListMap::IteratorDesc(const WalkFunc& f) const {
  std::shared_lock lock(mu_);
  if (!state_) return;
  for (auto it = state_->order.rbegin(); it != state_->order.rend(); ++it) {
    if (!f(it->first, it->second)) return;
  }
}

void ListMap::Clear() {
  std::unique_lock lock(mu_);
  state_ = std::make_shared<State>();
}

rt::Result<rt::Bytes> ListMap::MarshalJSON() const {
  std::string out = "{";
  bool first = true;
  rt::error failed;
  // The walk holds the read lock, and returning false at the first value that cannot be written
  // ends it; the partial text is then dropped.
  IteratorAsc([&](const rt::Any& k, const rt::Any& v) {
    auto [text, err] = detail::MarshalData(v);
    if (err) {
      failed = err;
      return false;
    }
    if (!first) out += ',';
    first = false;
    rt::AppendJSONString(out, yconv::String(k), true);
    out += ':';
    out += rt::View(text);
    return true;
  });
  if (failed) return {rt::Bytes(), failed};
  out += '}';
  return {rt::BytesOf(out), nullptr};
}

std::string ListMap::String() const { return detail::TextOf(MarshalJSON()); }

}  // namespace ymap
