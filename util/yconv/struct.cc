/*
 * Fills one record from a map, JSON text or another value. DoStruct answers nil input and nil
 * targets, then runs FillRecord under Recover, which tries the ways that take the input whole
 * (JSON, direct assignment, bind hooks) before it turns the input into a map. Embedded records are
 * filled first by calling DoStruct again with that same map; then a field plan matches the map's
 * keys to fields and BindField stores the values. JSONCheck and DecodeJSONInto decide whether a
 * target may take JSON, and list filling shares the latter.
 */
#include <algorithm>
#include <vector>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/json/json.h"
#include "internal/rt/method.h"
#include "internal/rt/panic.h"
#include "util/yconv/fill.h"
#include "util/yconv/plan.h"

namespace yconv::detail {
namespace {

bool IsPublic(const std::string& name) { return !name.empty() && name[0] >= 'A' && name[0] <= 'Z'; }

// Direct assignment between a value and the element, in either direction
// through one pointer.
bool AssignDirect(const rt::Value& elem, const rt::Value& params) {
  // Equal types are set even when the value is a nil pointer. The two cases that go through a
  // pointer need it non-nil, since there must be a record to write to or read from.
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
  // A nil map means the input could not be read as a map, as with "abc", and was an error above;
  // an empty map is valid input with nothing to bind.
  if (params_map.Empty()) return nullptr;

  // Embedded records first, from the same map (a nil pointer to one gets a
  // record); their tags are read after.
  for (std::size_t i = 0; i < elem.NumField(); ++i) {
    const rt::StructField& f = elem.FieldInfo(i);
    if (!f.embedded || !IsPublic(f.name)) continue;
    rt::Value inner = elem.Field(i);
    if (inner.kind() == rt::Kind::Interface) {
      // An interface is filled through the value it holds; a nil one names no type to create, so
      // it is skipped.
      if (inner.IsNil()) continue;
      inner = inner.Elem();
    }
    if (rt::error err = DoStruct(params_map, Target::Handle(inner), mapping, priority_tag)) return err;
  }
  auto planned = PlanOf(elem, priority_tag);
  if (planned.err) return planned.err;
  const auto& plan = planned.value;
  if (plan->names.empty()) return nullptr;
  // A tag's key wins over the field's name whichever comes first: the
  // entry under a field's name is read as the entry under its tag when both
  // hold a value. The caller's map stays as it is.
  const auto entry_value = [&](const std::string& key, const rt::Any& value) -> const rt::Any& {
    // For {"name": "t", "Name": "f"} with the tag name on field Name, the key Name finds the
    // field's tags and yields "t". A nil value is not replaced.
    if (value.IsNil()) return value;
    const auto named = plan->targets.find(key);
    if (named == plan->targets.end()) return value;
    for (const std::string& tag : named->second.tags) {
      if (const rt::Any* by_tag = params_map.Find(tag); by_tag && !by_tag->IsNil()) return *by_tag;
    }
    return value;
  };
  // Fields bound already: the plan's by their entries, names that only a
  // mapping gives by text.
  std::vector<const FieldPlan::Target*> done;
  std::vector<std::string_view> done_mapped;
  FieldPlan::Target found;
  for (const auto& [key, value] : params_map) {
    const FieldPlan::Target* target = plan->Find(key, mapping, found);
    if (!target) continue;
    // Find uses found as scratch space for a target known through the mapping alone. Its address
    // is the same for each such key, so these are told apart by name.
    if (target == &found) {
      const std::string_view name = *mapping.Find(key);
      if (std::find(done_mapped.begin(), done_mapped.end(), name) != done_mapped.end()) continue;
      done_mapped.push_back(name);
    } else {
      // When two keys reach one field, the one the map gives first is bound and the later one is
      // skipped.
      if (std::find(done.begin(), done.end(), target) != done.end()) continue;
      done.push_back(target);
    }
    const rt::Any& bound = entry_value(key, value);
    // The first error stops the loop, and fields bound before it keep their new values.
    if (rt::error err = BindField(FieldPlan::Field(elem, *target), target->name, bound, mapping)) return err;
  }
  return nullptr;
}

}  // namespace

bool DecodeJSONInto(const rt::Bytes& data, const Target& pointer, bool for_record, rt::error& err) {
  switch (pointer.form) {
    case Target::Form::kPointer:
      err = pointer.ptr.IsValid() ? json::UnmarshalUseNumber(data, pointer.ptr.Interface())
                                  : json::UnmarshalUseNumber(data, pointer.elem);
      return true;
    case Target::Form::kHandle: {
      const rt::Value& h = pointer.handle;
      // A pointer is taken unless a record is wanted and it is nil, which leaves FillRecord to
      // allocate it. A non-pointer is taken just for an addressable record; for a list it is
      // declined.
      const bool takes = h.kind() == rt::Kind::Ptr ? !(for_record && h.IsNil()) : for_record && h.CanAddr();
      if (takes) err = json::UnmarshalUseNumber(data, h);
      return takes;
    }
    case Target::Form::kOther:
      err = json::UnmarshalUseNumber(data, pointer.other);
      return true;
    default:
      return false;
  }
}

std::pair<rt::error, bool> JSONCheck(const rt::Any& params, const Target& pointer) {
  if (const rt::Bytes data = JSONData(params); !data.IsNil()) {
    rt::error err;
    const bool handled = DecodeJSONInto(data, pointer, true, err);
    return {err, handled};
  }
  // A holder is opened through its Interface method and its content checked in turn, so JSON
  // inside nested holders is found too.
  if (auto method = rt::FindMethod<rt::Any()>(params.type(), "Interface")) {
    return JSONCheck(method(params.data()), pointer);
  }
  return {nullptr, false};
}

rt::error DoStruct(const rt::Any& params, const Target& pointer, const Mapping& mapping,
                   std::string_view priority_tag) {
  // Nil input comes before the target check, so it succeeds even with a nil target and changes
  // nothing.
  if (params.IsNil()) return nullptr;
  if (pointer.form == Target::Form::kNil) {
    return yerror::NewCode(ycode::CodeInvalidParameter, "object pointer cannot be nil");
  }
  return Recover([&] { return FillRecord(params, pointer, mapping, priority_tag); });
}

}  // namespace yconv::detail
