/*
 * Implements the parts of type descriptors that need no template: finding fields by name,
 * comparing and hashing records, promoting hooks from embedded fields, and filling in the
 * descriptors of interface {}, error and error classes. The first FieldByName on a record builds
 * an index of its reachable names and publishes it in the descriptor's atomic field_names; later
 * calls search that index without a lock. The Fill functions write into a Type given to them and
 * attach static tables of functions that work on the address of a value. NewError's objects use
 * such a descriptor, completed with one field so that their text can be inspected.
 */
#include <algorithm>
#include <map>
#include <string>
#include <unordered_set>

#include "internal/rt/name_search.h"
#include "internal/rt/panic.h"
#include "internal/rt/typeof.h"

namespace rt {

namespace {

// Every field name a record reaches, with the path to its shallowest field
// (no field when two share that depth), sorted by name.
struct FieldName {
  std::uint64_t name_prefix;
  // A view of the name inside a descriptor's StructField, so a record's fields must not change
  // once its index exists.
  std::string_view name;
  FieldPath path;
};
using FieldNames = std::vector<FieldName>;

// A record type reached at one depth, by the first of its paths; a type
// reached more than once there makes each of its names ambiguous.
struct FieldScan {
  const Type* type;
  // The field indexes from the outermost record down to this type; empty for that record itself.
  std::vector<int> index;
  bool multiple;
};

// Follows one pointer, so embedding T and embedding *T reach the same fields. Null means there is
// nothing to descend into, though the embedded field's own name is still indexed.
const Type* EmbeddedRecord(const StructField& f) {
  const Type* t = f.type();
  if (t->kind == Kind::Ptr && !t->is_error_handle) t = t->elem;  // an error object's record is opaque
  return t->kind == Kind::Struct ? t : nullptr;
}

// Go's FieldByName for every name at once: depth by depth through the
// embedded records, each type scanned at the shallowest depth it occurs at.
const FieldNames* BuildFieldNames(const Type* record) {
  // An ordered map, because its iteration order becomes the sorted order of the finished index.
  std::map<std::string_view, FieldPath> decided;
  // Also what ends the search when a record embeds a pointer to itself.
  std::unordered_set<const Type*> visited;
  std::vector<FieldScan> next{{record, {}, false}};
  while (!next.empty()) {
    const std::vector<FieldScan> current = std::move(next);
    next.clear();
    // A tie shows only after the whole depth has been scanned, so names are counted here before
    // any is decided.
    std::map<std::string_view, std::pair<int, FieldPath>> level;  // occurrences and the path
    for (const FieldScan& scan : current) {
      if (!visited.insert(scan.type).second) continue;
      for (const StructField& f : scan.type->fields) {
        std::vector<int> index = scan.index;
        index.push_back(f.index);
        auto& [count, path] = level[f.name];
        // If A and B both embed C with a field X, C is queued once with multiple set, and X counts
        // 2 although it is scanned once.
        count += scan.multiple ? 2 : 1;
        // Copies index, since the original may be moved into next below. A later field of the same
        // name overwrites the path, which does not matter because a count above 1 discards it.
        path = {&f, index};
        const Type* inner = f.embedded ? EmbeddedRecord(f) : nullptr;
        if (!inner) continue;
        auto same = std::find_if(next.begin(), next.end(), [&](const FieldScan& s) { return s.type == inner; });
        if (same != next.end()) {
          same->multiple = true;
        } else {
          // Inherits multiple: whatever lies below a record reached twice is ambiguous as well.
          next.push_back({inner, std::move(index), scan.multiple});
        }
      }
    }
    for (auto& [name, found] : level) {  // unless decided at a shallower depth
      // A tie is stored as an empty path, not skipped, so that it also hides deeper fields: two X
      // at depth 1 block a single X at depth 2.
      decided.try_emplace(name, found.first == 1 ? std::move(found.second) : FieldPath{});
    }
  }
  auto* names = new FieldNames();
  names->reserve(decided.size());
  for (auto& [name, path] : decided) names->push_back({detail::NamePrefix(name), name, std::move(path)});
  return names;
}

// Threads may build the index at the same time; the first exchange wins and the others delete
// theirs, so callers share one index. The acquire load pairs with the release in the exchange,
// which makes the finished contents visible to readers.
const FieldNames* FieldNamesOf(const Type* t) {
  if (const void* made = t->field_names.load(std::memory_order_acquire)) return static_cast<const FieldNames*>(made);
  const FieldNames* names = BuildFieldNames(t);
  const void* expected = nullptr;
  if (t->field_names.compare_exchange_strong(expected, names, std::memory_order_acq_rel)) return names;
  delete names;  // another thread's index won
  // The failed exchange has put the winner's pointer into expected.
  return static_cast<const FieldNames*>(expected);
}

}  // namespace

// An ambiguous name is found in the index but has no field, so it gives null like an absent one.
// The result points into the published index, which is not freed afterwards.
const FieldPath* Type::FieldByName(std::string_view n) const {
  if (kind != Kind::Struct) return nullptr;
  const FieldName* found = detail::FindByName(std::span<const FieldName>(*FieldNamesOf(this)), n);
  return found && found->path.field ? &found->path : nullptr;
}

namespace detail {

// "example.com/app/model" gives "model"; a path without a slash is returned whole.
std::string PackageName(std::string_view pkg_path) {
  auto slash = pkg_path.rfind('/');
  return std::string(slash == std::string_view::npos ? pkg_path : pkg_path.substr(slash + 1));
}

// The shifted seed makes the result depend on order, so swapping two field hashes generally
// changes it.
std::size_t HashCombine(std::size_t seed, std::size_t h) {
  return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Fields are compared in declaration order, so a difference in an early field returns false before
// a later uncomparable field can panic. The const_cast is there because addr takes a mutable
// record.
bool RecordEqual(const Type* t, const void* a, const void* b) {
  for (const auto& f : t->fields) {
    const Type* ft = f.type();
    if (!ft->equal) PanicUncomparable(ft);
    if (!ft->equal(f.addr(const_cast<void*>(a)), f.addr(const_cast<void*>(b)))) return false;
  }
  return true;
}

std::size_t RecordHash(const Type* t, const void* a) {
  // Starts from the descriptor's address, so the hash differs between types and may differ between
  // runs; it must not be stored.
  std::size_t h = std::hash<const void*>()(t);
  for (const auto& f : t->fields) {
    const Type* ft = f.type();
    if (!ft->hash) PanicUnhashable(ft);
    h = HashCombine(h, ft->hash(f.addr(const_cast<void*>(a))));
  }
  return h;
}

// For each hook the record lacks, takes the one at the smallest depth among its embedded fields. A
// field's own hook has depth 0 and counts as 1 here; one it was itself promoted counts as 2 or
// more. Two at the best depth leave the slot null, even if a third lies deeper, while a shallower
// one found later clears the tie. Starting best at 256 keeps the chosen depth within uint8_t. With
// pointer_receivers, a field that is not a pointer is looked up through its pointer type.
void PromoteEmbeddedHooks(Hooks& own, const std::vector<StructField>& fields, bool pointer_receivers) {
#define YX_RT_PROMOTE(name)                                                                  \
  if (!own.name) {                                                                           \
    int best = 256;                                                                          \
    const StructField* from = nullptr;                                                       \
    bool tie = false;                                                                        \
    for (const auto& f : fields) {                                                           \
      if (!f.embedded) continue;                                                             \
      const Type* ft = f.type();                                                             \
      if (pointer_receivers && ft->kind != Kind::Ptr) ft = ft->PtrTo();                      \
      if (!ft || !ft->hooks.name) continue;                                                  \
      const int depth = ft->hooks.depth[Hooks::k##name] + 1;                                 \
      if (depth < best) {                                                                    \
        best = depth;                                                                        \
        from = &f;                                                                           \
        tie = false;                                                                         \
      } else if (depth == best) {                                                            \
        tie = true;                                                                          \
      }                                                                                      \
    }                                                                                        \
    if (from && !tie && best < 256) {                                                        \
      own.name = (pointer_receivers ? from->promoted_ptr() : from->promoted_value())->name; \
      own.depth[Hooks::k##name] = static_cast<std::uint8_t>(best);                           \
    }                                                                                        \
  }
  // Each hook is settled separately, so String may come from one embedded field and IsZero from
  // another.
  YX_RT_FOR_EACH_HOOK(YX_RT_PROMOTE)
#undef YX_RT_PROMOTE
}

// Only the first pointer is kept, as type identity rests on it. The release makes ptr's contents
// visible to PtrTo, so ptr must be filled in beforehand.
void PublishPtrTo(const Type* elem, const Type* ptr) {
  const Type* expected = nullptr;
  elem->ptr_to.compare_exchange_strong(expected, ptr, std::memory_order_acq_rel);
}

// Parameters int and []string, variadic, with results string and error give "func(int, ...string)
// (string, error)". A single result gets no parentheses.
std::string FuncName(const std::vector<const Type*>& in, const std::vector<const Type*>& out, bool variadic) {
  std::string s = "func(";
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (i) s += ", ";
    if (variadic && i + 1 == in.size()) {
      s += "..." + in[i]->elem->name;
    } else {
      s += in[i]->name;
    }
  }
  s += ")";
  if (out.size() == 1) {
    s += " " + out[0]->name;
  } else if (out.size() > 1) {
    s += " (";
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (i) s += ", ";
      s += out[i]->name;
    }
    s += ")";
  }
  return s;
}

void FillAnyType(Type& t) {
  t.kind = Kind::Interface;
  t.name = "interface {}";
  t.equal = [](const void* a, const void* b) { return *static_cast<const Any*>(a) == *static_cast<const Any*>(b); };
  t.hash = [](const void* a) { return static_cast<const Any*>(a)->Hash(); };
  static const InterfaceOps ops{
      [](const void* p) { return static_cast<const Any*>(p)->IsNil(); },
      [](const void* p) { return *static_cast<const Any*>(p); },
      [](void* p, const Any& v) {
        *static_cast<Any*>(p) = v;
        return true;
      },
      [](const void* p, const void** data) {
        const Any* a = static_cast<const Any*>(p);
        *data = a->data();
        return a->type();
      },
  };
  t.iface = &ops;
}

void FillErrorType(Type& t) {
  t.kind = Kind::Interface;
  t.name = "error";
  t.equal = [](const void* a, const void* b) { return *static_cast<const error*>(a) == *static_cast<const error*>(b); };
  t.hash = [](const void* a) { return std::hash<const void*>()(static_cast<const error*>(a)->get()); };
  static const InterfaceOps ops{
      [](const void* p) { return !*static_cast<const error*>(p); },
      [](const void* p) { return Any(*static_cast<const error*>(p)); },
      [](void* p, const Any& v) {
        // Nil must be handled first, because a null result from AsError below means that the value
        // is no error. In that case the target keeps its old value.
        if (v.IsNil()) {
          *static_cast<error*>(p) = nullptr;
          return true;
        }
        error e = v.AsError();
        if (!e) return false;
        *static_cast<error*>(p) = std::move(e);
        return true;
      },
      // An Any holding an error keeps the handle itself, typed by the object.
      [](const void* p, const void** data) -> const Type* {
        const error& e = *static_cast<const error*>(p);
        *data = p;
        return e ? e->GoType() : nullptr;
      },
  };
  t.iface = &ops;
}

// Describes a pointer to a record, while the storage is an error handle. "*errors.errorString"
// gives an element named "errors.errorString" with the type name "errorString". Each call
// allocates a new element descriptor, so a second call for one class would break identity by
// pointer.
void FillErrorClass(Type& t, const char* go_name) {
  t.kind = Kind::Ptr;
  t.name = go_name;
  t.is_error_handle = true;
  Type* elem = new Type();  // the record behind the pointer, opaque to inspection
  elem->kind = Kind::Struct;
  elem->name = t.name.substr(t.name[0] == '*' ? 1 : 0);
  auto dot = elem->name.rfind('.');
  elem->type_name = dot == std::string::npos ? elem->name : elem->name.substr(dot + 1);
  t.elem = elem;
  t.equal = [](const void* a, const void* b) { return *static_cast<const error*>(a) == *static_cast<const error*>(b); };
  t.hash = [](const void* a) { return std::hash<const void*>()(static_cast<const error*>(a)->get()); };
  // The alloc slot is null, and so is alias, which the list leaves out; code using these
  // operations must test both before calling.
  static const PtrOps ops{
      [](const void* p) { return !*static_cast<const error*>(p); },
      [](const void* p) -> void* { return static_cast<const error*>(p)->get(); },
      nullptr,
      [](void* p) { *static_cast<error*>(p) = nullptr; },
      [](const void* p) -> const void* { return static_cast<const error*>(p)->get(); },
  };
  t.ptr = &ops;
}

}  // namespace detail

namespace {
// Go's errors.errorString: its record shows its one field, s, as Go's
// formatter prints it under the verbs that take no text ("%#v" gives
// &errors.errorString{s:"boom"}).
class PlainError final : public ErrorBase {
 public:
  explicit PlainError(std::string text) : text_(std::move(text)) {}
  std::string Error() const override { return text_; }
  const Type* GoType() const override {
    // The static's initialization runs WithTextField once, even with several threads; a second run
    // would add the field s again.
    static const Type* const t = WithTextField(ErrorTypeOf<PlainError>("*errors.errorString"));
    return t;
  }

 private:
  // Completes the descriptor before anything else can see it.
  static const Type* WithTextField(const Type* t) {
    StructField s;
    s.name = "s";
    // A non-empty package path is what marks the field as unexported.
    s.pkg_path = "errors";
    s.type_fn = &TypeOf<std::string>;
    // The record arrives as an ErrorBase pointer turned into void*, so it has to go back through
    // ErrorBase before the cast to PlainError.
    s.addr = [](void* record) -> void* {
      return &static_cast<PlainError*>(static_cast<ErrorBase*>(record))->text_;
    };
    const_cast<Type*>(t->elem)->fields.push_back(std::move(s));
    return t;
  }

  std::string text_;
};
}  // namespace

// Error classes that do not override GoType share this descriptor, to which no field s is added
// here.
const Type* ErrorBase::GoType() const { return ErrorTypeOf<ErrorBase>("*errors.errorString"); }

error NewError(std::string text) { return std::make_shared<PlainError>(std::move(text)); }

}  // namespace rt
