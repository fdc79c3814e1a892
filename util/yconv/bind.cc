#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/empty/empty.h"
#include "internal/json/json.h"
#include "internal/rt/json_string.h"
#include "internal/rt/panic.h"
#include "util/yconv/exact.h"
#include "util/yconv/fill.h"

namespace yconv::detail {
namespace {

bool HasBindHooks(const rt::Hooks& h) { return h.UnmarshalValue || h.UnmarshalText || h.UnmarshalJSON || h.Set; }

// The text the text hooks receive: bytes as they are, a text's bytes, the
// String of a value that has one; nil for anything else.
rt::Bytes HookText(const rt::Any& value) {
  if (const auto* b = value.As<rt::Bytes>()) return *b;
  if (const auto* s = value.As<std::string>()) return rt::BytesOf(*s);
  if (value.type() && value.type()->hooks.String) return rt::BytesOf(value.type()->hooks.String(value.data()));
  return nullptr;
}

// The hooks of h on the receiver at recv.
std::pair<rt::error, bool> CallHooks(const rt::Hooks& h, void* recv, const rt::Any& value) {
  if (h.UnmarshalValue) return {h.UnmarshalValue(recv, value), true};
  if (h.UnmarshalText || h.UnmarshalJSON) {
    if (const rt::Bytes text = HookText(value); !text.Empty()) {
      if (h.UnmarshalText) return {h.UnmarshalText(recv, text), true};
      if (json::Valid(text)) return {h.UnmarshalJSON(recv, text), true};
      // Plain text reaches the hook as a JSON string, escaped.
      std::string quoted;
      rt::AppendJSONString(quoted, rt::View(text), false);
      return {h.UnmarshalJSON(recv, rt::BytesOf(quoted)), true};
    }
  }
  if (h.Set) {
    (void)h.Set(recv, value);  // the previous value is not wanted
    return {nullptr, true};
  }
  return {nullptr, false};
}

bool IsNilReference(const rt::Value& v) {
  switch (v.kind()) {
    case rt::Kind::Ptr:
    case rt::Kind::Map:
    case rt::Kind::Slice:
    case rt::Kind::Interface:
      return v.IsNil();
    default:
      return false;
  }
}

// The Set hook of what a list, an any value or a pointer holds.
struct HeldSet {
  rt::Any (*hook)(void*, const rt::Any&) = nullptr;
  void* receiver = nullptr;
  explicit operator bool() const { return hook != nullptr; }
};
HeldSet SetHook(const rt::Value& target) {
  const rt::Type* t = target.type();
  switch (t->kind) {
    case rt::Kind::Slice:
    case rt::Kind::Ptr:
      if (!target.IsNil() && t->hooks.Set) return {t->hooks.Set, target.addr()};
      return {};
    case rt::Kind::Interface:
      if (t == rt::TypeOf<rt::Any>()) {
        const auto* held = static_cast<const rt::Any*>(target.addr());
        if (held->type() && held->type()->hooks.Set) return {held->type()->hooks.Set, const_cast<void*>(held->data())};
      }
      return {};
    default:
      return {};
  }
}

// The element list of a list target: one element per item of the value,
// or one made from the whole value.
rt::error BindList(const rt::Value& target, const rt::Any& value) {
  const rt::Type* t = target.type();
  const rt::Type* et = t->elem;
  const bool pointers = et->kind == rt::Kind::Ptr;
  const rt::Type* record_type = pointers ? et->elem : et;
  // One element from one item: a record filled, else converted by name.
  const auto make = [&](const rt::Any& item) {
    rt::Value elem = rt::Value::Zero(et);
    rt::Value target_elem = elem;
    if (pointers) {
      elem.AllocPtr();
      target_elem = elem.Elem();
    }
    if (record_type->kind != rt::Kind::Struct || DoStruct(item, Target::Handle(target_elem), {}, "")) {
      DoConvertWithReflectValueSet(elem, {item, TypeName(et), elem, {}});
    }
    return elem;
  };
  rt::Value list = rt::Value::Zero(t);
  const rt::Value items = rt::Value::Of(value);
  if (items.kind() == rt::Kind::Slice || items.kind() == rt::Kind::Array) {
    const std::size_t n = items.Len();
    list.MakeSlice(n, n);
    for (std::size_t i = 0; i < n; ++i) list.Index(i).Set(make(items.Index(i).Interface()));
  } else {
    const rt::Type* text_type = et->kind == rt::Kind::Ptr ? et->elem : et;
    if (text_type->kind == rt::Kind::String && value.Is<std::string>() && value.As<std::string>()->empty()) {
      return nullptr;
    }
    list.MakeSlice(1, 1);
    list.Index(0).Set(make(value));
  }
  target.Set(list);
  return nullptr;
}

rt::error BindPointer(const rt::Value& target, const rt::Any& value, const Mapping& mapping) {
  if (!target.IsNil()) return BindVarToReflectValue(target.Elem(), value, mapping);
  rt::Value p = rt::Value::Zero(target.type());
  p.AllocPtr();
  if (auto [err, handled] = BindWithHooks(p, value); handled) {
    target.Set(p);
    return err;
  }
  if (!BindVarToReflectValue(p.Elem(), value, mapping)) target.Set(p);
  return nullptr;  // a failure leaves the pointer nil
}

// Go's conversion of the value to the target's type, stored.
rt::error BindByConversion(const rt::Value& target, const rt::Any& value) {
  const rt::Value converted = rt::Value::Of(value).Convert(target.type());
  if (!converted.IsValid()) {
    return yerror::NewCodef(ycode::CodeInternalError, "cannot convert value \"%+v\" to type \"%s\":%+v", value,
                            target.type()->name, ConvertFailure(value.type(), target.type()));
  }
  target.Set(converted);
  return nullptr;
}

}  // namespace

std::pair<rt::error, bool> BindWithHooks(const rt::Value& target, const rt::Any& value) {
  const rt::Type* t = target.type();
  if (t->kind != rt::Kind::Ptr && target.CanAddr()) {
    // A pointer to the target: a pointer to a copy, written back.
    const rt::Type* pt = t->PtrTo();
    if (!pt || !HasBindHooks(pt->hooks)) return {nullptr, false};
    rt::Value p = rt::Value::Zero(pt);
    p.AllocPtr();
    t->assign(p.Elem().addr(), target.addr());
    auto result = CallHooks(pt->hooks, p.addr(), value);
    if (result.second && target.CanSet()) t->assign(target.addr(), p.Elem().addr());
    return result;
  }
  if (IsNilReference(target) || !HasBindHooks(t->hooks)) return {nullptr, false};
  return CallHooks(t->hooks, target.addr(), value);
}

rt::error BindVarToReflectValue(const rt::Value& target, const rt::Any& value, const Mapping& mapping) {
  if (auto [err, handled] = JSONCheck(value, Target::Handle(target)); handled) return err;
  const rt::Type* t = target.type();
  if (auto set = SetHook(target)) {
    (void)set.hook(set.receiver, value);  // the previous value is not wanted
    return nullptr;
  }
  switch (t->kind) {
    case rt::Kind::Slice:
      return BindList(target, value);
    case rt::Kind::Interface:
      if (value.IsNil()) {
        target.Set(rt::Value::Of(rt::Ptr<rt::Any>()));
      } else {
        target.Set(rt::Value::Of(value));
      }
      return nullptr;
    case rt::Kind::Map:
      return DoMapToMap(value, Target::Handle(target), mapping);
    case rt::Kind::Ptr:
      return BindPointer(target, value, mapping);
    case rt::Kind::Struct:
      if (DoStruct(value, Target::Handle(target), {}, "")) {
        const rt::Value converted = rt::Value::Of(value).Convert(t);
        if (!converted.IsValid()) rt::Throw(rt::Any(ConvertFailure(value.type(), t)));
        target.Set(converted);
      }
      return nullptr;
    default:
      return BindByConversion(target, value);
  }
}

rt::error BindField(const rt::Value& field, const std::string& name, const rt::Any& value, const Mapping& mapping) {
  if (!field.IsValid() || !field.CanSet()) return nullptr;
  const auto retry = [&]() -> rt::error {
    return yerror::Wrapf(BindVarToReflectValue(field, value, mapping), "error binding value to attribute \"%s\"",
                         name);
  };
  try {
    if (empty::IsNil(value)) {
      field.SetZero();
      return nullptr;
    }
    if (value.type() == field.type() && IsBuiltinScalar(value.type())) {
      // What the conversion by type name gives for a value of the field's
      // own built-in type: the value itself.
      field.type()->assign(field.addr(), value.data());
      return nullptr;
    }
    const std::string& type_name = field.type()->name;
    if (type_name == "time.Time" || type_name == "*time.Time") {
      DoConvertWithReflectValueSet(field, {value, type_name, field, {}});
      return nullptr;
    }
    if (auto [err, handled] = BindWithHooks(field, value); handled) return err;
    DoConvertWithReflectValueSet(field, {value, type_name, field, {}});
    return nullptr;
  } catch (const rt::Panic&) {
    return retry();
  } catch (const std::exception&) {
    return retry();
  }
}

}  // namespace yconv::detail
