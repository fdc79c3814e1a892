#include <unordered_map>
#include <unordered_set>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/empty/empty.h"
#include "internal/json/json.h"
#include "internal/rt/method.h"
#include "internal/rt/panic.h"
#include "internal/utils/text.h"
#include "os/ystructs/ystructs.h"
#include "util/yconv/fill.h"

namespace yconv::detail {
namespace {

// The field of a record by name, in embedded records too: the shallowest
// one, none when two share the shallowest depth.
rt::Value FindField(const rt::Value& record, std::string_view name) {
  std::vector<rt::Value> level{record};
  while (!level.empty()) {
    rt::Value found;
    int count = 0;
    std::vector<rt::Value> next;
    for (const rt::Value& r : level) {
      for (std::size_t i = 0; i < r.NumField(); ++i) {
        const rt::StructField& f = r.FieldInfo(i);
        if (f.name == name) {
          found = r.Field(i);
          ++count;
        } else if (f.embedded) {
          rt::Value inner = r.Field(i);
          if (inner.kind() == rt::Kind::Ptr) inner = inner.Elem();
          if (inner.kind() == rt::Kind::Struct) next.push_back(inner);
        }
      }
    }
    if (count == 1) return found;
    if (count > 1) return rt::Value();
    level = std::move(next);
  }
  return rt::Value();
}

// One field bound from one value; a panic on the way retries the value
// with the per-kind binder.
rt::error BindField(const rt::Value& record, const std::string& name, const rt::Any& value, const Mapping& mapping) {
  const rt::Value field = FindField(record, name);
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

// Keys of the input to field names of the record.
class FieldMatcher {
 public:
  void AddName(const std::string& name) { names_.emplace(name, utils::RemoveSymbols(name)); }
  bool Empty() const { return names_.empty(); }
  void AddTag(const std::string& tag, const std::string& name) {
    tag_names_.Set(tag, name);
    tags_[name] = utils::RemoveSymbols(utils::Split(tag, ",")[0]);
  }
  const rt::Map<std::string, std::string>& TagNames() const { return tag_names_; }

  std::string Find(const std::string& key, const Mapping& mapping) const {
    if (!mapping.Empty()) {
      if (const std::string* name = mapping.Find(key); name && !name->empty()) return *name;
    }
    if (const std::string* name = tag_names_.Find(key); name && !name->empty()) return *name;
    const std::string loose = utils::RemoveSymbols(key);
    for (const auto& [name, tag] : tags_) {
      if (utils::EqualFold(loose, tag)) return name;
    }
    for (const auto& [name, symbols_removed] : names_) {
      if (utils::EqualFold(loose, symbols_removed)) return name;
    }
    return "";
  }

 private:
  std::unordered_map<std::string, std::string> names_;  // field name -> name without symbols
  rt::Map<std::string, std::string> tag_names_ = rt::Map<std::string, std::string>::Make();
  std::unordered_map<std::string, std::string> tags_;  // field name -> first tag piece without symbols
};

std::vector<std::string> PriorityTags(std::string_view priority_tag) {
  std::vector<std::string> tags = utils::SplitAndTrim(priority_tag, ",");
  for (const std::string& t : StructTagPriority()) tags.push_back(t);
  return tags;
}

// Direct assignment between a value and the element, in either direction
// through one pointer.
bool AssignDirect(const rt::Value& elem, const rt::Value& params) {
  const rt::Type* pt = params.type();
  if (elem.type() == pt) {
    elem.Set(params);
    return true;
  }
  if (elem.kind() == rt::Kind::Ptr && !elem.IsNil() && elem.type()->elem == pt) {
    elem.Elem().Set(params);
    return true;
  }
  if (params.kind() == rt::Kind::Ptr && !params.IsNil() && pt->elem == elem.type()) {
    elem.Set(params.Elem());
    return true;
  }
  return false;
}

rt::error FillRecord(const rt::Any& params, const Target& pointer, const Mapping& mapping,
                     std::string_view priority_tag) {
  if (auto [err, handled] = JSONCheck(params, pointer); handled) return err;
  const rt::Value params_value = rt::Value::Of(params);
  rt::Value ptr_value;
  rt::Value elem;
  switch (pointer.form) {
    case Target::Form::kHandle:
      ptr_value = elem = pointer.handle;
      break;
    case Target::Form::kPointer:
      if (!pointer.elem.IsValid()) return yerror::NewCode(ycode::CodeInvalidParameter, "object pointer cannot be nil");
      elem = pointer.elem;
      ptr_value = pointer.ptr.IsValid() ? pointer.ptr : elem;
      break;
    default:
      return yerror::NewCodef(ycode::CodeInvalidParameter, "object pointer should be type of '*struct', but got '%v'",
                              std::string(rt::KindName(pointer.other.kind())));
  }
  if (elem.IsValid() && AssignDirect(elem, params_value)) return nullptr;
  if (auto [err, handled] = BindWithHooks(ptr_value, params); handled) return err;
  if (elem.kind() == rt::Kind::Ptr) {
    if (elem.IsNil()) elem.AllocPtr();
    if (auto [err, handled] = BindWithHooks(elem, params); handled) return err;
    elem = elem.Elem();
  }
  if (elem.kind() != rt::Kind::Struct) rt::Throw(rt::Any("reflect: NumField of non-struct type " + elem.type()->name));
  const rt::AnyMap params_map = Map(params);
  if (params_map.IsNil()) {
    return yerror::NewCodef(ycode::CodeInvalidParameter,
                            "convert params from \"%#v\" to \"map[string]interface{}\" failed", params);
  }
  if (params_map.Empty()) return nullptr;

  FieldMatcher matcher;
  for (std::size_t i = 0; i < elem.NumField(); ++i) {
    const rt::StructField& f = elem.FieldInfo(i);
    if (f.name.empty() || f.name[0] < 'A' || f.name[0] > 'Z') continue;
    if (!f.embedded) {
      matcher.AddName(f.name);
      continue;
    }
    rt::Value inner = elem.Field(i);
    if (inner.kind() == rt::Kind::Interface) {
      if (inner.IsNil()) continue;
      inner = inner.Elem();
    }
    if (rt::error err = DoStruct(params_map, Target::Handle(inner), mapping, priority_tag)) return err;
  }
  if (matcher.Empty()) return nullptr;

  auto [tag_map, err] = ystructs::TagMapName(elem, PriorityTags(priority_tag));
  if (err) return err;
  // A tag's key wins over the field's name whichever comes first: the
  // override lives in this call only, the caller's map stays as it is.
  std::unordered_map<std::string, rt::Any> overrides;
  for (const auto& [tag, name] : tag_map) {
    matcher.AddTag(tag, name);
    const rt::Any* by_tag = params_map.Find(tag);
    const rt::Any* by_name = params_map.Find(name);
    if (by_tag && by_name && !by_tag->IsNil() && !by_name->IsNil()) overrides[name] = *by_tag;
  }
  std::unordered_set<std::string> done;
  for (const auto& [key, value] : params_map) {
    const std::string name = matcher.Find(key, mapping);
    if (name.empty() || !done.insert(name).second) continue;
    const auto o = overrides.find(key);
    if (rt::error err = BindField(elem, name, o == overrides.end() ? value : o->second, mapping)) return err;
  }
  return nullptr;
}

}  // namespace

rt::Bytes JSONData(const rt::Any& v) {
  rt::Bytes data;
  if (const auto* s = v.As<std::string>()) {
    data = rt::BytesOf(*s);
  } else if (const auto* b = v.As<rt::Bytes>()) {
    data = *b;
  }
  if (data.IsNil() || !json::Valid(data)) return nullptr;
  return data;
}

std::pair<rt::error, bool> JSONCheck(const rt::Any& params, const Target& pointer) {
  if (const rt::Bytes data = JSONData(params); !data.IsNil()) {
    switch (pointer.form) {
      case Target::Form::kPointer:
        if (pointer.ptr.IsValid()) return {json::UnmarshalUseNumber(data, pointer.ptr.Interface()), true};
        return {json::UnmarshalUseNumber(data, pointer.elem), true};
      case Target::Form::kHandle: {
        const rt::Value& h = pointer.handle;
        if (h.kind() == rt::Kind::Ptr) {
          if (h.IsNil()) return {nullptr, false};
          return {json::UnmarshalUseNumber(data, h), true};
        }
        if (h.CanAddr()) return {json::UnmarshalUseNumber(data, h), true};
        return {nullptr, false};
      }
      default:
        return {json::UnmarshalUseNumber(data, pointer.other), true};
    }
  }
  if (auto method = rt::FindMethod<rt::Any()>(params.type(), "Interface")) {
    return JSONCheck(method(params.data()), pointer);
  }
  return {nullptr, false};
}

rt::error DoStruct(const rt::Any& params, const Target& pointer, const Mapping& mapping,
                   std::string_view priority_tag) {
  if (params.IsNil()) return nullptr;
  if (pointer.form == Target::Form::kNil) {
    return yerror::NewCode(ycode::CodeInvalidParameter, "object pointer cannot be nil");
  }
  return Recover([&] { return FillRecord(params, pointer, mapping, priority_tag); });
}

}  // namespace yconv::detail
