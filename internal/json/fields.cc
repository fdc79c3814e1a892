/*
 * Works out which fields of a record become JSON members, and under which names. Build walks the
 * record and the records embedded in it level by level, sorts the candidates so that equal names
 * stand together with the strongest first, and keeps at most one of each group. FieldsOf stores
 * the result per type, and FieldAt takes one step of the path a Field keeps in index.
 */
#include "internal/json/fields.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <unordered_set>

#include "internal/json/strings.h"
#include "internal/json/tag.h"
#include "internal/rt/tag.h"

namespace json::detail {

namespace {

bool CanQuote(rt::Kind k) {
  return k == rt::Kind::Bool || rt::IsIntegerKind(k) || rt::IsFloatKind(k) || k == rt::Kind::String;
}

// A record still to be walked for fields, found at index.
struct Pending {
  const rt::Type* type;
  std::vector<int> index;
};

// Of the fields sharing one name (sorted by depth, then tagged first), the
// shallowest wins; two at the same depth and equally tagged hide each other.
bool Dominant(std::span<const Field> same, Field* out) {
  // Comparing the first two is enough: the sort puts the strongest first, so a later one can tie
  // with it only if the second does.
  if (same.size() > 1 && same[0].index.size() == same[1].index.size() && same[0].tagged == same[1].tagged) {
    return false;
  }
  *out = same[0];
  return true;
}

std::unique_ptr<Fields> Build(const rt::Type* record) {
  std::vector<Pending> current, next{{record, {}}};
  // How often each type is embedded at the level being walked, and at the one below it.
  std::unordered_map<const rt::Type*, int> count, next_count;
  std::unordered_set<const rt::Type*> visited;
  std::vector<Field> found;

  while (!next.empty()) {
    current.swap(next);
    next.clear();
    count.swap(next_count);
    next_count.clear();
    for (const Pending& p : current) {
      // A type is walked once, at its shallowest level. This also ends the walk of a record that
      // embeds itself through a pointer.
      if (!visited.insert(p.type).second) continue;
      for (std::size_t i = 0; i < p.type->fields.size(); ++i) {
        const rt::StructField& sf = p.type->fields[i];
        const rt::Type* st = sf.type();
        if (sf.embedded) {
          const rt::Type* et = st->kind == rt::Kind::Ptr ? st->elem : st;
          // An unexported embedded record goes on, because its own fields may be exported.
          if (!sf.IsExported() && et->kind != rt::Kind::Struct) continue;
        } else if (!sf.IsExported()) {
          continue;
        }
        const std::string value = rt::LookupTag(sf.tag, "json").value_or("");
        if (value == "-") continue;
        JsonTag tag = ParseJsonTag(value);
        std::vector<int> index = p.index;
        index.push_back(static_cast<int>(i));
        const rt::Type* ft = st;
        if (!ft->IsNamed() && ft->kind == rt::Kind::Ptr) ft = ft->elem;

        if (!tag.name.empty() || !sf.embedded || ft->kind != rt::Kind::Struct) {
          Field f;
          f.tagged = !tag.name.empty();
          f.name = f.tagged ? tag.name : sf.name;
          f.key_json.push_back('"');
          AppendHTMLEscaped(f.key_json, f.name);
          f.key_json.append("\":");
          f.index = std::move(index);
          f.type = ft;
          f.omit_empty = tag.Has("omitempty");
          f.quoted = tag.Has("string") && CanQuote(ft->kind);
          found.push_back(f);
          // A record met twice at this depth yields its fields twice, so
          // that they hide each other below.
          if (count[p.type] > 1) found.push_back(found.back());
          continue;
        }
        // Queued once per level however often it is met; the count makes its fields hide each
        // other.
        if (++next_count[ft] == 1) next.push_back({ft, std::move(index)});
      }
    }
  }

  std::sort(found.begin(), found.end(), [](const Field& a, const Field& b) {
    if (a.name != b.name) return a.name < b.name;
    if (a.index.size() != b.index.size()) return a.index.size() < b.index.size();
    if (a.tagged != b.tagged) return a.tagged;
    return a.index < b.index;
  });

  auto out = std::make_unique<Fields>();
  for (std::size_t i = 0; i < found.size();) {
    std::size_t j = i + 1;
    while (j < found.size() && found[j].name == found[i].name) ++j;
    Field winner;
    if (Dominant(std::span<const Field>(found.data() + i, j - i), &winner)) {
      out->list.push_back(std::move(winner));
    }
    i = j;
  }
  // Indexes compare element by element, so {0, 1} comes before {1}: declaration order with
  // promoted fields in place.
  std::sort(out->list.begin(), out->list.end(), [](const Field& a, const Field& b) { return a.index < b.index; });
  for (std::size_t i = 0; i < out->list.size(); ++i) out->by_name.emplace(out->list[i].name, i);
  return out;
}

}  // namespace

const Fields& FieldsOf(const rt::Type* record) {
  static std::shared_mutex mu;
  // Never deleted, so references handed out stay valid until the program ends.
  static auto* cache = new std::unordered_map<const rt::Type*, std::unique_ptr<Fields>>();
  {
    std::shared_lock lock(mu);
    auto it = cache->find(record);
    if (it != cache->end()) return *it->second;
  }
  // Built without a lock, so readers are not held up. Two threads may build the same type;
  // try_emplace keeps the first result and both return it.
  auto built = Build(record);
  std::unique_lock lock(mu);
  return *cache->try_emplace(record, std::move(built)).first->second;
}

rt::Value FieldAt(const rt::Value& v, int i) {
  const rt::StructField& f = v.type()->fields[static_cast<std::size_t>(i)];
  return rt::Value::At(f.type(), f.addr(v.addr()), v.CanAddr());
}

}  // namespace json::detail
