/*
 * Works out which field of a record each key fills, keeps that answer per record type and tag
 * text, and writes values through it. PlanOf looks in a process-wide table and has MakePlan build
 * what is absent; Find then maps a key to a target, and Fill or Field follows the target's index
 * path inside a given record. A plan is not changed once it is in the table, and entries are not
 * removed, so plan and target pointers stay valid and can be read without the lock.
 */
#include "util/yconv/plan.h"

#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "internal/utils/text.h"
#include "os/ystructs/ystructs.h"
#include "util/yconv/fill.h"
#include "util/yconv/yconv.h"

namespace yconv {
namespace {

bool IsPublic(const std::string& name) { return !name.empty() && name[0] >= 'A' && name[0] <= 'Z'; }

// An unreachable name still gets a target, with an empty path; Fill then does nothing and reports
// no error.
FieldPlan::Target TargetOf(const rt::Type* record, const std::string& name) {
  FieldPlan::Target t{name, {}, false};
  if (const rt::FieldPath* found = record->FieldByName(name)) {
    t.path = found->index;
    t.reachable = true;
  }
  return t;
}

rt::Result<std::unique_ptr<FieldPlan>> MakePlan(const rt::Value& record, std::string_view priority_tag) {
  auto plan = std::make_unique<FieldPlan>();
  const rt::Type* t = record.type();
  plan->type = t;
  // The addresses handed out stay good while targets grows, because unordered_map does not move
  // its elements on a rehash. The other tables of the plan rely on this.
  const auto target = [&](const std::string& name) -> FieldPlan::Target* {
    auto it = plan->targets.find(name);
    if (it == plan->targets.end()) it = plan->targets.emplace(name, TargetOf(t, name)).first;
    return &it->second;
  };
  for (const rt::StructField& f : t->fields) {
    // Only the record's own fields enter names; those of an embedded record are found through the
    // tag map.
    if (IsPublic(f.name) && !f.embedded) plan->names.push_back({utils::RemoveSymbols(f.name), target(f.name)});
  }
  std::vector<std::string> tags = utils::SplitAndTrim(priority_tag, ",");
  for (const std::string& tag : StructTagPriority()) tags.push_back(tag);
  auto [tag_map, err] = ystructs::TagMapName(record, rt::Strings(tags));
  if (err) return {nullptr, err};
  std::unordered_map<const FieldPlan::Target*, std::string> loose_tags;  // one per field: the last tag met
  for (const auto& [tag, name] : tag_map) {
    FieldPlan::Target* to = target(name);
    to->tags.push_back(tag);
    plan->by_tag[tag] = to;
    // Only the first piece counts: "user_name,omitempty" is kept as "username". A field with
    // several tags is left with the last one.
    loose_tags[to] = utils::RemoveSymbols(utils::Split(tag, ",")[0]);
  }
  for (auto& [to, text] : loose_tags) plan->tags.push_back({std::move(text), to});
  return {std::move(plan), nullptr};
}

}  // namespace

const FieldPlan::Target* FieldPlan::Find(const std::string& key, const rt::Map<std::string, std::string>& mapping,
                                         Target& found) const {
  // An empty name in the mapping counts as no entry, and the key goes on to the tags.
  if (const std::string* name = mapping.Find(key); name && !name->empty()) {
    if (auto it = targets.find(*name); it != targets.end()) return &it->second;
    // The shared plan must not grow here, so the caller supplies the storage, and the pointer
    // returned is good only as long as found is.
    found = TargetOf(type, *name);  // a name the plan does not know
    return &found;
  }
  if (auto it = by_tag.find(key); it != by_tag.end()) return it->second;
  const std::string loose = utils::RemoveSymbols(key);
  for (const Loose& t : tags) {
    if (utils::EqualFold(loose, t.text)) return t.target;
  }
  for (const Loose& n : names) {
    if (utils::EqualFold(loose, n.text)) return n.target;
  }
  return nullptr;
}

const FieldPlan::Target* FieldPlan::Find(std::string_view key) const {
  Target unused;  // only a mapping's names need it
  return Find(std::string(key), {}, unused);
}

rt::error FieldPlan::Fill(const rt::Value& record, const Target& target, const rt::Any& value) const {
  if (!target.reachable) return nullptr;
  rt::Value v = record;
  for (std::size_t i = 0; i < target.path.size(); ++i) {
    // Index 0 applies to the record itself; each later step starts from an embedded field, which
    // may be a pointer.
    if (i > 0 && v.kind() == rt::Kind::Ptr) {
      if (v.IsNil()) {
        if (!v.CanSet()) return nullptr;
        v.AllocPtr();
      }
      v = v.Elem();
    }
    v = v.Field(static_cast<std::size_t>(target.path[i]));
  }
  try {
    return detail::BindField(v, target.name, value, {});
  } catch (const rt::Panic& p) {
    return detail::PanicError(p.value());
  } catch (const std::exception& x) {
    return detail::PanicError(rt::Any(std::string(x.what())));
  }
}

rt::Value FieldPlan::Field(const rt::Value& record, const Target& target) {
  if (!target.reachable) return rt::Value();
  rt::Value v = record;
  for (std::size_t i = 0; i < target.path.size(); ++i) {
    // Unlike Fill this allocates nothing: Elem of a nil pointer gives an invalid value, caught
    // before the next Field call.
    if (i > 0 && v.kind() == rt::Kind::Ptr) v = v.Elem();
    if (!v.IsValid()) return v;
    v = v.Field(static_cast<std::size_t>(target.path[i]));
  }
  return v;
}

rt::Result<const FieldPlan*> PlanOf(const rt::Value& record, std::string_view priority_tag) {
  using Key = std::pair<const rt::Type*, std::string>;
  static std::shared_mutex mu;
  static auto* plans = new std::map<Key, std::unique_ptr<FieldPlan>>();
  Key key{record.type(), std::string(priority_tag)};
  {
    std::shared_lock lock(mu);
    if (auto it = plans->find(key); it != plans->end()) return {it->second.get(), nullptr};
  }
  // Built without the lock, so two threads may both make the same plan. The emplace below keeps
  // the first and drops the other, and both callers get the same pointer. An error is not stored,
  // so the next call tries again.
  auto [plan, err] = MakePlan(record, priority_tag);
  if (err) return {nullptr, err};
  std::unique_lock lock(mu);
  auto [it, inserted] = plans->emplace(std::move(key), std::move(plan));
  return {it->second.get(), nullptr};
}

}  // namespace yconv
