/*
 * Converts a value to a type given by its Go name. DoConvert looks the name up in a fixed table of
 * converters; for an unknown name it goes by the kind of the reference, and if that throws, it
 * lets the binder write into the reference. ByReference calls DoConvert again with a kind name and
 * no reference, so those inner calls end at the table or give the value back unchanged.
 * DoConvertWithReflectValueSet stores a result in a target, while Convert is the entry for callers
 * that have only a name.
 */
#include <unordered_map>

#include "internal/rt/panic.h"
#include "util/yconv/fill.h"

namespace yconv {
namespace detail {
namespace {

using Entry = rt::Any (*)(const ConvertInput&);

// The time format of the extra arguments, as a format list.
rt::Strings Format(const ConvertInput& in) {
  // Only the first extra argument is used; with none, the time functions get an empty format list.
  if (in.extra.Empty()) return {};
  return rt::Strings{String(in.extra[0])};
}

template <auto F>
rt::Any Scalar(const ConvertInput& in) {
  return F(in.from);
}

// "*T": the value when it is a *T already, else a pointer to F of it.
template <class T, auto F>
rt::Any PointerTo(const ConvertInput& in) {
  // The same pointer is handed back, so the result shares its object with the input.
  if (in.from.Is<rt::Ptr<T>>()) return in.from;
  return rt::New<T>(F(in.from));
}

rt::Any TimePointer(const ConvertInput& in) {
  // A given format rules out this shortcut: the value is then converted anew even when it is a
  // time pointer already.
  if (in.extra.Empty() && in.from.Is<rt::Ptr<ytime::StdTime>>()) return in.from;
  return rt::New<ytime::StdTime>(Time(in.from, Format(in)));
}

rt::Any YTimeValue(const ConvertInput& in) {
  const rt::Ptr<ytime::Time> t = YTime(in.from, Format(in));
  // A value cannot be nil, so input that YTime gives nil for becomes the time from ytime::New().
  return t.IsNil() ? *ytime::New() : *t;
}

rt::Any YTimePointer(const ConvertInput& in) {
  const rt::Ptr<ytime::Time> t = YTime(in.from, Format(in));
  return t.IsNil() ? ytime::New() : t;
}

const std::unordered_map<std::string_view, Entry>& Entries() {
  // Built on first use and never freed, so it stays usable while other statics are destroyed. The
  // keys are views of literals, which live as long as the program.
  static const auto* const entries = new std::unordered_map<std::string_view, Entry>{
      {"int", &Scalar<&Int>},
      {"int8", &Scalar<&Int8>},
      {"int16", &Scalar<&Int16>},
      {"int32", &Scalar<&Int32>},
      {"int64", &Scalar<&Int64>},
      {"uint", &Scalar<&Uint>},
      {"uint8", &Scalar<&Uint8>},
      {"uint16", &Scalar<&Uint16>},
      {"uint32", &Scalar<&Uint32>},
      {"uint64", &Scalar<&Uint64>},
      {"float32", &Scalar<&Float32>},
      {"float64", &Scalar<&Float64>},
      {"bool", &Scalar<&Bool>},
      {"string", &Scalar<&String>},
      {"*int", &PointerTo<rt::Int, &Int>},
      {"*int8", &PointerTo<std::int8_t, &Int8>},
      {"*int16", &PointerTo<std::int16_t, &Int16>},
      {"*int32", &PointerTo<rt::Int32, &Int32>},
      {"*int64", &PointerTo<std::int64_t, &Int64>},
      {"*uint", &PointerTo<rt::Uint, &Uint>},
      {"*uint8", &PointerTo<std::uint8_t, &Uint8>},
      {"*uint16", &PointerTo<std::uint16_t, &Uint16>},
      {"*uint32", &PointerTo<rt::Uint32, &Uint32>},
      {"*uint64", &PointerTo<std::uint64_t, &Uint64>},
      {"*float32", &PointerTo<float, &Float32>},
      {"*float64", &PointerTo<double, &Float64>},
      {"*bool", &PointerTo<bool, &Bool>},
      {"*string", &PointerTo<std::string, &String>},
      {"[]byte", &Scalar<&Bytes>},
      {"[]uint8", &Scalar<&Bytes>},
      {"json.RawMessage", &Scalar<&Bytes>},
      {"[]int", &Scalar<&Ints>},
      {"[]int32", &Scalar<&Int32s>},
      {"[]int64", &Scalar<&Int64s>},
      {"[]uint", &Scalar<&Uints>},
      {"[]uint32", &Scalar<&Uint32s>},
      {"[]uint64", &Scalar<&Uint64s>},
      {"[]float32", &Scalar<&Float32s>},
      {"[]float64", &Scalar<&Float64s>},
      {"[]string", &Scalar<&Strings>},
      {"Time", [](const ConvertInput& in) { return rt::Any(Time(in.from, Format(in))); }},
      {"time.Time", [](const ConvertInput& in) { return rt::Any(Time(in.from, Format(in))); }},
      {"*time.Time", &TimePointer},
      {"YTime", &YTimeValue},
      {"ytime.Time", &YTimeValue},
      {"*ytime.Time", &YTimePointer},
      {"Duration", &Scalar<&Duration>},
      {"time.Duration", &Scalar<&Duration>},
      {"*time.Duration", &PointerTo<ytime::Duration, &Duration>},
      {"map[string]string", [](const ConvertInput& in) { return rt::Any(MapStrStr(in.from)); }},
      {"map[string]interface{}", [](const ConvertInput& in) { return rt::Any(Map(in.from)); }},
      {"[]map[string]interface{}", [](const ConvertInput& in) { return rt::Any(Maps(in.from)); }},
  };
  return *entries;
}

// Go's conversion of v to type to, which must exist.
rt::Value MustConvert(const rt::Value& v, const rt::Type* to) {
  rt::Value out = v.Convert(to);
  // Convert reports failure by an invalid value; throwing lets DoConvert move on to the binder.
  if (!out.IsValid()) rt::Throw(rt::Any(ConvertFailure(v.type(), to)));
  return out;
}

// The fallback for names not in the table, by the reference's kind.
rt::Any ByReference(const ConvertInput& in, const rt::Type* t) {
  switch (t->kind) {
    case rt::Kind::Map: {
      rt::Value map = rt::Value::Zero(t);
      (void)DoMapToMap(in.from, Target::Handle(map), {});  // the map is the result, filled or not
      return map.Interface();
    }
    case rt::Kind::Ptr:
      if (t->elem->kind != rt::Kind::Struct) {
        // Goes through the element's kind: for a pointer to a named int type, "8" becomes the int
        // 8, then the named type, then the pointed-to value.
        const rt::Any converted = DoConvert({in.from, rt::KindName(t->elem->kind), {}, {}});
        rt::Value p = rt::Value::Zero(t);
        p.AllocPtr();
        p.Elem().Set(MustConvert(rt::Value::Of(converted), t->elem));
        return p.Interface();
      }
      break;
    default:
      break;
  }
  // Kind names such as "slice", "struct" and "ptr" are not in the table, so the value comes back
  // unchanged and passes only if Go can convert it to t directly. A list of any values for a
  // []int16 throws here and is bound item by item later.
  const rt::Any converted = DoConvert({in.from, rt::KindName(t->kind), {}, {}});
  return MustConvert(rt::Value::Of(converted), t).Interface();
}

}  // namespace

rt::Any DoConvert(const ConvertInput& in) {
  const auto& entries = Entries();
  // A name in the table wins even when a reference is given.
  if (auto it = entries.find(in.to_type_name); it != entries.end()) return it->second(in);
  if (!in.refer.IsValid()) return in.from;
  const rt::Type* t = in.refer.type();
  try {
    return ByReference(in, t);
  } catch (const rt::Panic&) {
  } catch (const std::exception&) {
  }
  // Bound straight into the reference (a settable one of its own when the
  // reference is a value, not a handle).
  rt::Value refer = in.refer;
  // A settable reference is written in place. Any other is first copied into a fresh value, which
  // the binder can then change.
  if (!refer.CanSet()) {
    refer = rt::Value::Zero(t);
    refer.Set(in.refer);
  }
  // The binder's error is dropped here; callers see only a nil result.
  if (BindVarToReflectValue(refer, in.from, {})) return nullptr;
  return refer.Interface();
}

void DoConvertWithReflectValueSet(const rt::Value& target, const ConvertInput& in) {
  const rt::Any converted = DoConvert(in);
  // Equal types are assigned directly. An interface target takes the path below, because the
  // result carries its concrete type, and Set applies the assignment rules.
  if (converted.type() == target.type() && target.CanSet()) {
    target.type()->assign(target.addr(), converted.data());
    return;
  }
  target.Set(rt::Value::Of(converted));
}

std::string TypeName(const rt::Type* t) { return t->IsNamed() ? t->type_name : t->name; }

std::string ConvertFailure(const rt::Type* from, const rt::Type* to) {
  return "reflect.Value.Convert: value of type " + (from ? from->name : std::string("nil")) +
         " cannot be converted to type " + to->name;
}

}  // namespace detail

rt::Any Convert(const rt::Any& fromValue, std::string_view toTypeName, const rt::AnyList& extraParams) {
  return detail::DoConvert({fromValue, toTypeName, {}, extraParams});
}

}  // namespace yconv
