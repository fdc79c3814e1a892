#include "internal/deepcopy/deepcopy.h"

#include <map>
#include <tuple>

#include "internal/rt/value.h"

namespace deepcopy {

namespace {

bool IsBuiltinScalar(const rt::Type* t) {
  if (t->IsNamed()) return false;
  const rt::Kind k = t->kind;
  return k == rt::Kind::Bool || k == rt::Kind::String || (rt::IsIntegerKind(k) && k != rt::Kind::Uintptr) ||
         rt::IsFloatKind(k) || rt::IsComplexKind(k);
}

bool IsNilPointer(const rt::Any& v) { return v.kind() == rt::Kind::Ptr && v.type()->ptr->is_nil(v.data()); }

// The hook's copy of a value, or nil when its type has no hook. A nil
// pointer is never handed to a hook: there is nothing to copy.
rt::Any CopyByHook(const rt::Any& v) {
  if (v.IsNil() || !v.type()->hooks.DeepCopy || IsNilPointer(v)) return nullptr;
  return v.type()->hooks.DeepCopy(v.data());
}

// Copies a source value into a zero target of the same type.
class Copier {
 public:
  void Fill(const rt::Value& src, const rt::Value& dst) {
    if (FillByHook(src, dst)) return;
    switch (src.kind()) {
      case rt::Kind::Ptr: return FillPointer(src, dst);
      case rt::Kind::Interface: return FillInterface(src, dst);
      case rt::Kind::Struct: return FillRecord(src, dst);
      case rt::Kind::Slice: return FillSlice(src, dst);
      case rt::Kind::Map: return FillMap(src, dst);
      default: dst.Set(src);  // scalars, fixed-size arrays and functions as they are
    }
  }

 private:
  // A container by type and identity; a list also by its length and capacity.
  using Key = std::tuple<const rt::Type*, const void*, std::size_t, std::size_t>;

  // A readable, non-zero value whose type has the hook (for an interface:
  // whose held value's type has it) is copied by the hook, when what the
  // hook returns fits the target.
  bool FillByHook(const rt::Value& src, const rt::Value& dst) {
    if (!src.CanInterface()) return false;
    if (src.kind() != rt::Kind::Interface && !src.type()->hooks.DeepCopy) return false;
    if (src.IsZero()) return false;
    const rt::Any copied = CopyByHook(src.Interface());
    if (copied.IsNil() || !(copied.type() == dst.type() || dst.kind() == rt::Kind::Interface)) return false;
    dst.Set(rt::Value::Of(copied));
    return true;
  }

  // When the container is being copied already (it contains itself), the
  // target takes that copy in progress.
  bool Reuse(const Key& key, const rt::Value& dst) {
    auto it = in_progress_.find(key);
    if (it == in_progress_.end()) return false;
    dst.Set(rt::Value::Of(it->second));
    return true;
  }

  // A nil source makes the target nil: a record's fields may start with
  // values of their own, which the copy must not keep.
  void FillPointer(const rt::Value& src, const rt::Value& dst) {
    if (src.IsNil()) return dst.SetZero();
    // Error objects are immutable and opaque: the copy shares them.
    if (src.type()->is_error_handle) return dst.Set(src);
    const Key key{src.type(), src.Pointer(), 0, 0};
    if (Reuse(key, dst)) return;
    dst.AllocPtr();
    in_progress_.emplace(key, dst.Interface());
    Fill(src.Elem(), dst.Elem());
    in_progress_.erase(key);
  }

  void FillInterface(const rt::Value& src, const rt::Value& dst) {
    const rt::Value held = src.Elem();
    if (!held.IsValid()) return dst.SetZero();
    const rt::Value copy = rt::Value::Zero(held.type());
    Fill(held, copy);
    dst.Set(copy);
  }

  void FillRecord(const rt::Value& src, const rt::Value& dst) {
    for (std::size_t i = 0; i < src.NumField(); ++i) {
      if (src.FieldInfo(i).IsExported()) Fill(src.Field(i), dst.Field(i));
    }
  }

  void FillSlice(const rt::Value& src, const rt::Value& dst) {
    if (src.IsNil()) return dst.SetZero();
    const std::size_t len = src.Len();
    const Key key{src.type(), src.Pointer(), len, src.Cap()};
    if (Reuse(key, dst)) return;
    dst.MakeSlice(len, src.Cap());
    in_progress_.emplace(key, dst.Interface());
    for (std::size_t i = 0; i < len; ++i) Fill(src.Index(i), dst.Index(i));
    in_progress_.erase(key);
  }

  void FillMap(const rt::Value& src, const rt::Value& dst) {
    if (src.IsNil()) return dst.SetZero();
    const Key key{src.type(), src.Pointer(), 0, 0};
    if (Reuse(key, dst)) return;
    dst.MakeMap();
    in_progress_.emplace(key, dst.Interface());
    const rt::Type* key_type = src.type()->key;
    const rt::Type* elem_type = src.type()->elem;
    src.MapRange([&](const rt::Value& k, const rt::Value& v) {
      const rt::Value value = rt::Value::Zero(elem_type);
      Fill(v, value);
      const rt::Value key_copy = rt::Value::Zero(key_type);
      const rt::Any copied_key = Copy(rt::Value::At(key_type, k.addr(), false).Interface());
      if (!copied_key.IsNil()) key_copy.Set(rt::Value::Of(copied_key));
      dst.SetMapIndex(key_copy, value);
      return true;
    });
    in_progress_.erase(key);
  }

  std::map<Key, rt::Any> in_progress_;
};

}  // namespace

rt::Any Copy(const rt::Any& src) {
  if (src.IsNil() || IsBuiltinScalar(src.type())) return src;
  if (src.type()->hooks.DeepCopy && !IsNilPointer(src)) return CopyByHook(src);
  const rt::Value copy = rt::Value::Zero(src.type());
  Copier().Fill(rt::Value::Of(src), copy);
  return copy.Interface();
}

}  // namespace deepcopy
