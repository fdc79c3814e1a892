/*
 * Turns a value into a list of one element type. ToList runs the steps in order and the first that
 * applies gives the result: text, unnamed lists of basic elements, list methods, JSON, lists and
 * arrays behind pointers, and last the value itself as a single element. A constant Member for
 * each element type holds what differs, and the public functions only pass theirs in. Members also
 * point back at those functions, so that a list of another type obtained from a method can be
 * converted by the same steps.
 */
#include "internal/json/json.h"
#include "internal/reflection/reflection.h"
#include "internal/rt/method.h"
#include "internal/utils/text.h"
#include "util/yconv/exact.h"
#include "util/yconv/json_text.h"
#include "util/yconv/yconv.h"
#include "util/yconv/zero.h"

namespace yconv {
namespace {

// How a built-in text is read before the other steps: kFloat takes it as one number, kUnsigned
// does so only if it is numeric once trimmed, and kNone leaves it to the JSON step and the steps
// after it.
enum class TextStep { kNone, kFloat, kUnsigned };

// What sets the members of the family apart.
template <class E>
struct Member {
  E (*convert)(const rt::Any&);          // the element conversion (none for Interfaces)
  rt::Slice<E> (*self)(const rt::Any&);  // the member itself
  TextStep text;
  bool bytes_as_list;                    // []byte among the basic lists
  const char* method;                    // the list method asked first
  // A function pointer, because Interfaces asks a type hook while the others look a method up by
  // name.
  bool (*ask)(const rt::Any& any, const Member& m, rt::Slice<E>& out);
};

// The member's list method giving L: its list as it comes when L is the
// member's own list type, else converted by the member.
template <class E, class L>
bool AskMethod(const rt::Any& any, const Member<E>& m, rt::Slice<E>& out) {
  // The lookup is by name and signature, so a method of that name returning another type is not
  // taken.
  auto method = rt::FindMethod<L()>(any.type(), m.method);
  if (!method) return false;
  if constexpr (std::is_same_v<L, rt::Slice<E>>) {
    out = method(any.data());
  } else {
    // Float32s, for example, gets doubles from Floats and sends that list through Float32s again.
    out = m.self(method(any.data()));
  }
  return true;
}

bool AskInterfaces(const rt::Any& any, const Member<rt::Any>&, rt::AnyList& out) {
  const auto hook = any.type()->hooks.Interfaces;
  if (!hook) return false;
  const rt::Any list = hook(any.data());
  out = *list.As<rt::AnyList>();
  return true;
}

// Lists of the basic types: unnamed lists of any values or built-in scalars.
bool IsBasicList(const rt::Type* t) {
  // Named list types are turned away here, so that their own list method is asked before their
  // elements are read.
  return t->kind == rt::Kind::Slice && !t->IsNamed() &&
         (t->elem == rt::TypeOf<rt::Any>() || detail::IsBuiltinScalar(t->elem));
}

// The Interfaces member has a null convert, so for rt::Any the call must not even be reached.
template <class E>
E ConvertElement(const Member<E>& m, const rt::Any& v) {
  if constexpr (std::is_same_v<E, rt::Any>) {
    return v;
  } else {
    return m.convert(v);
  }
}

// A new list of the elements of a list or array value, each converted.
template <class E>
rt::Slice<E> ConvertEach(const Member<E>& m, const rt::Value& list) {
  // The result is made even for length 0, so an empty source gives an empty list and not nil.
  const std::size_t n = list.Len();
  rt::Slice<E> out = rt::Slice<E>::Make(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = ConvertElement(m, list.Index(i).Interface());
  return out;
}

// The JSON step: text or []byte holding one JSON value decoded into a new
// list; taken only when the decoder reported no error.
template <class E>
bool DecodeJSON(const rt::Any& any, rt::Slice<E>& out) {
  const rt::Bytes data = detail::JSONData(any);
  if (data.IsNil()) return false;
  // Decoding into a separate list keeps a failed attempt from leaving half its elements in out.
  rt::Slice<E> list;
  if (json::UnmarshalUseNumber(data, &list)) return false;
  out = list;
  return true;
}

template <class E>
rt::Slice<E> ToList(const rt::Any& any, const Member<E>& m) {
  const rt::Type* t = any.type();
  if (!t) return nullptr;
  const void* p = any.data();
  // Text step.
  if (m.text != TextStep::kNone && t == rt::TypeOf<std::string>()) {
    const std::string& s = detail::StringAt(p);
    // JSON is not tried for floats: "[1.5,2]" is one text that parses to 0, giving {0}.
    if (m.text == TextStep::kFloat) {
      if (s.empty()) return rt::Slice<E>::Make(0);
      return rt::Slice<E>{ConvertElement(m, any)};
    }
    // " 7 " gives {7} and blanks give an empty list, while "abc" and " [1,2] " go on to the later
    // steps.
    const std::string trimmed = utils::Trim(s);
    if (trimmed.empty()) return rt::Slice<E>::Make(0);
    if (IsNumeric(trimmed)) return rt::Slice<E>{ConvertElement(m, rt::Any(trimmed))};
  }
  // The basic lists.
  if (IsBasicList(t) && (m.bytes_as_list || !detail::IsBytes(t))) {
    // The member's own type comes back without conversion, so writes to the result show in the
    // input; nil becomes an empty list.
    if (t == rt::TypeOf<rt::Slice<E>>()) {
      const auto& own = *static_cast<const rt::Slice<E>*>(p);
      return own.IsNil() ? rt::Slice<E>::Make(0) : own;
    }
    if (detail::IsBytes(t)) {
      // Valid JSON that is no list, such as the single byte '5', leaves list nil and falls through
      // to the reflection step, which gives {53}. Bytes that are not JSON are converted one by
      // one.
      const auto& bytes = *static_cast<const rt::Bytes*>(p);
      if (json::Valid(bytes)) {
        rt::Slice<E> list;
        (void)json::UnmarshalUseNumber(bytes, &list);  // what fitted is kept; misfits stay zero
        if (!list.IsNil()) return list;
      } else {
        return ConvertEach(m, rt::Value::At(t, const_cast<void*>(p), false));
      }
    } else {
      return ConvertEach(m, rt::Value::At(t, const_cast<void*>(p), false));
    }
  }
  // List methods.
  rt::Slice<E> out;
  if (m.ask(any, m, out)) return out;
  if constexpr (!std::is_same_v<E, rt::Any>) {
    // A type without the member's own method may still offer Interfaces; its list of any values is
    // then converted element by element.
    if (t->hooks.Interfaces) return m.self(t->hooks.Interfaces(p));
  }
  // The text "null" decodes without error to a nil list, so nil is the result here.
  if (DecodeJSON(any, out)) return out;
  // Reached by arrays, named lists and pointers to lists: a pointer to {4} gives {4}.
  const auto origin = reflection::OriginValueAndKind(any);
  if (origin.OriginKind == rt::Kind::Array || origin.OriginKind == rt::Kind::Slice) {
    return ConvertEach(m, origin.OriginValue);
  }
  if constexpr (!std::is_same_v<E, rt::Any>) {
    // 0, false, an empty text or a record of zero fields mean no elements. Interfaces skips this
    // and gives {0} for 0.
    if (detail::IsZero(origin.OriginValue)) return rt::Slice<E>::Make(0);
  }
  return rt::Slice<E>{ConvertElement(m, any)};
}

// AskInterfaces does not read the method name, and there is no element conversion to give.
const Member<rt::Any> kInterfaces{nullptr, &Interfaces, TextStep::kNone, false, "Interfaces", &AskInterfaces};
const Member<float> kFloat32s{&Float32, &Float32s, TextStep::kFloat, false, "Floats",
                              &AskMethod<float, rt::Slice<double>>};
const Member<double> kFloat64s{&Float64, &Float64s, TextStep::kFloat, false, "Floats",
                               &AskMethod<double, rt::Slice<double>>};
// From here on []byte counts as a basic list, so "ab" as bytes gives one element per byte.
const Member<rt::Int> kInts{&Int, &Ints, TextStep::kNone, true, "Ints", &AskMethod<rt::Int, rt::Slice<rt::Int>>};
const Member<rt::Int32> kInt32s{&Int32, &Int32s, TextStep::kNone, true, "Ints",
                                &AskMethod<rt::Int32, rt::Slice<rt::Int>>};
const Member<std::int64_t> kInt64s{&Int64, &Int64s, TextStep::kNone, true, "Ints",
                                   &AskMethod<std::int64_t, rt::Slice<rt::Int>>};
const Member<std::string> kStrings{&String, &Strings, TextStep::kNone, true, "Strings",
                                   &AskMethod<std::string, rt::Strings>};
const Member<rt::Uint> kUints{&Uint, &Uints, TextStep::kUnsigned, true, "Uints",
                              &AskMethod<rt::Uint, rt::Slice<rt::Uint>>};
const Member<rt::Uint32> kUint32s{&Uint32, &Uint32s, TextStep::kUnsigned, true, "Uints",
                                  &AskMethod<rt::Uint32, rt::Slice<rt::Uint>>};
const Member<std::uint64_t> kUint64s{&Uint64, &Uint64s, TextStep::kUnsigned, true, "Uints",
                                     &AskMethod<std::uint64_t, rt::Slice<rt::Uint>>};

}  // namespace

rt::AnyList Interfaces(const rt::Any& any) { return ToList(any, kInterfaces); }
rt::Slice<float> Float32s(const rt::Any& any) { return ToList(any, kFloat32s); }
rt::Slice<double> Float64s(const rt::Any& any) { return ToList(any, kFloat64s); }
rt::Slice<rt::Int> Ints(const rt::Any& any) { return ToList(any, kInts); }
rt::Slice<rt::Int32> Int32s(const rt::Any& any) { return ToList(any, kInt32s); }
rt::Slice<std::int64_t> Int64s(const rt::Any& any) { return ToList(any, kInt64s); }
rt::Strings Strings(const rt::Any& any) { return ToList(any, kStrings); }
rt::Slice<rt::Uint> Uints(const rt::Any& any) { return ToList(any, kUints); }
rt::Slice<rt::Uint32> Uint32s(const rt::Any& any) { return ToList(any, kUint32s); }
rt::Slice<std::uint64_t> Uint64s(const rt::Any& any) { return ToList(any, kUint64s); }

}  // namespace yconv
