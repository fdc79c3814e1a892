#include "internal/rt/method.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <unordered_set>

#include "internal/rt/name_search.h"
#include "internal/rt/panic.h"

namespace rt {

std::span<const rt::Method> Type::Methods() const {
  if (!method_table) return {};
  return method_table();
}

std::size_t Type::NumMethod() const { return Methods().size(); }

const rt::Method& Type::Method(std::size_t i) const {
  const std::span<const rt::Method> methods = Methods();
  if (i >= methods.size()) Throw(Any(std::string("reflect: Method index out of range")));
  return methods[i];
}

const rt::Method* Type::MethodByName(std::string_view name) const { return detail::FindByName(Methods(), name); }

std::uint64_t Method::NamePrefix(std::string_view name) { return detail::NamePrefix(name); }

namespace {

const void* Follow(const PtrOps* ptr, const void* p) {
  if (ptr->is_nil(p)) PanicNilDereference();
  return ptr->elem(p);
}

}  // namespace

const void* Method::Reach(const void* receiver) const {
  return Walk(deref_receiver ? Follow(deref_receiver, receiver) : receiver);
}

const void* Method::Walk(const void* from) const {
  const void* p = from;
  for (const MethodStep& step : path) {
    p = step.field(const_cast<void*>(p));
    if (step.deref) p = Follow(step.deref, p);
  }
  return p;
}

Slice<Any> Method::Call(const void* receiver, std::span<const Any> args) const {
  const detail::CallArgs views(args, [](const Any& a) { return CallArg{a.type(), a.data(), &a}; });
  return decl->call(Object(receiver), views);
}

namespace detail {

void ThrowCallArgCount(std::size_t got, std::size_t want) {
  Throw(Any(std::string(got < want ? "reflect: Call with too few input arguments"
                                   : "reflect: Call with too many input arguments")));
}

void ThrowCallArgType(const CallArg& arg, const Type* want) {
  if (!arg.type) Throw(Any(std::string("reflect: Call using zero Value argument")));
  Throw(Any("reflect: Call using " + arg.type->name + " as type " + want->name));
}

void ThrowVariadicArgType(const CallArg& arg, const Type* elem) {
  if (!arg.type) Throw(Any(std::string("reflect: Call using zero Value argument")));
  Throw(Any("reflect: cannot use " + arg.type->name + " as type " + elem->name + " in reflect.Value.Call"));
}

void ThrowNilFuncCall() { Throw(Any(std::string("reflect: call of nil function"))); }

const error& NilError() {
  static const error* const nil = new error();
  return *nil;
}

namespace {

// A type whose methods and fields are reached at one depth of embedding.
struct Embedded {
  const Type* type;
  std::vector<MethodStep> path;
  bool indirect;   // reached through a pointer, so pointer-receiver methods count
  bool multiples;  // reached more than once at this depth: its names collide
};

// What a name stands for at the shallowest depth it occurs at; no method
// when it collides there or names a field, which hides deeper methods.
struct Selection {
  const MethodDecl* decl = nullptr;
  std::vector<MethodStep> path;
  int depth = 0;
};

// Keeps the first of the entries of one type, marking it as reached more
// than once.
std::vector<Embedded> Consolidate(std::vector<Embedded> list) {
  std::vector<Embedded> out;
  for (Embedded& e : list) {
    auto same = std::find_if(out.begin(), out.end(), [&](const Embedded& o) { return o.type == e.type; });
    if (same != out.end()) {
      same->multiples = true;
    } else {
      out.push_back(std::move(e));
    }
  }
  return out;
}

// The types that e's embedded fields hold, one level deeper.
void AddEmbedded(const Embedded& e, std::vector<Embedded>& next) {
  for (const StructField& f : e.type->fields) {
    if (!f.embedded) continue;
    const Type* ft = f.type();
    const bool via_pointer = ft->kind == Kind::Ptr;
    if (via_pointer && ft->is_error_handle) continue;  // an error object's record is opaque
    std::vector<MethodStep> path = e.path;
    path.push_back({f.addr, via_pointer ? ft->ptr : nullptr});
    next.push_back({via_pointer ? ft->elem : ft, std::move(path), e.indirect || via_pointer, e.multiples});
  }
}

}  // namespace

// Go's method set: depth by depth through the embedded fields, a name is
// decided at the shallowest depth it occurs at, by one method there (none
// when two methods or a method and a field share it). A pointer-receiver
// method counts only for a pointer type or through an embedded pointer.
const std::vector<Method>* BuildMethodTable(const Type* t) {
  const bool pointer = t->kind == Kind::Ptr;
  std::map<std::string_view, Selection> decided;
  std::unordered_set<const Type*> seen;
  std::vector<Embedded> current{{pointer ? t->elem : t, {}, pointer, false}};
  for (int depth = 0; !current.empty(); ++depth) {
    std::map<std::string_view, Selection> methods;
    std::set<std::string_view> fields;
    std::vector<Embedded> next;
    for (const Embedded& e : current) {
      if (!seen.insert(e.type).second) continue;  // a shallower one of the same type hides it
      if (e.type->declared_methods) {
        for (const MethodDecl& d : e.type->declared_methods()) {
          auto [it, first] = methods.try_emplace(d.name);
          it->second.depth = depth;
          if (first && !e.multiples && (e.indirect || !d.pointer_receiver)) {
            it->second.decl = &d;
            it->second.path = e.path;
          } else {
            it->second.decl = nullptr;
          }
        }
      }
      if (e.type->kind != Kind::Struct) continue;
      for (const StructField& f : e.type->fields) fields.insert(f.name);
      AddEmbedded(e, next);
    }
    for (auto& [name, selection] : methods) {
      auto [it, first] = decided.try_emplace(name, std::move(selection));
      if (first && fields.count(name)) it->second.decl = nullptr;
    }
    for (std::string_view name : fields) decided.try_emplace(name, Selection{nullptr, {}, depth});
    current = Consolidate(std::move(next));
  }

  auto* table = new std::vector<Method>();  // lives as long as the descriptors
  for (auto& [name, selection] : decided) {
    if (!selection.decl) continue;
    Method m;
    m.name = selection.decl->name;
    m.name_prefix = Method::NamePrefix(m.name);
    m.type = selection.decl->type;
    m.pointer_receiver = selection.decl->pointer_receiver;
    m.index = static_cast<int>(table->size());
    m.depth = selection.depth;
    m.decl = selection.decl;
    m.deref_receiver = pointer ? t->ptr : nullptr;
    m.path = std::move(selection.path);
    table->push_back(std::move(m));
  }
  return table;
}

}  // namespace detail

}  // namespace rt
