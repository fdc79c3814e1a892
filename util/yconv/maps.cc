/*
 * Turns maps, records, lists and JSON text into a map from text to any value. MapConvert is the
 * way in: it decodes text, reads a list as key and value pairs, and sends maps and records to a
 * group of functions that call each other for nested values. A Nested travels down with them and
 * says whether the next level is converted or kept. It holds the tag list by pointer, so the list
 * must outlive the whole conversion.
 */
#include "util/yconv/maps.h"

#include "internal/empty/empty.h"
#include "internal/rt/tag.h"
#include "internal/rt/value.h"
#include "internal/utils/text.h"
#include "util/yconv/yconv.h"

namespace yconv {
namespace detail {
namespace {

// The input of the nested conversion.
struct Nested {
  // Makes the outermost value convert even in a shallow call; Child clears it for the levels
  // below.
  bool root = false;
  bool convert = false;  // convert this value (else it is kept as it is)
  bool deep = false;
  const std::vector<std::string>* tags = nullptr;

  Nested Child(bool convert_child) const { return Nested{false, convert_child, deep, tags}; }
};

rt::Any Convert(const Nested& in, const rt::Any& value);

rt::Value Deref(rt::Value v) {
  while (v.IsValid() && v.kind() == rt::Kind::Ptr) v = v.Elem();
  return v;
}

// Every entry of a map value, keys by String, values converted by in.
rt::AnyMap ConvertEntries(const Nested& in, const rt::Value& map) {
  // Keys whose texts are equal, such as 1 and "1" in a map with keys of any type, end as one
  // entry.
  rt::AnyMap out = rt::AnyMap::Make(map.Len());
  map.MapRange([&](const rt::Value& k, const rt::Value& v) {
    out.Set(String(k.Interface()), Convert(in, v.Interface()));
    return true;
  });
  return out;
}

rt::AnyList ConvertElements(const Nested& in, const rt::Value& list) {
  const std::size_t n = list.Len();
  rt::AnyList out = rt::AnyList::Make(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = Convert(in, list.Index(i).Interface());
  return out;
}

// Time values have fields in Go that their descriptors do not list; they
// are told apart from records without fields by their IsZero hook.
bool HasNoFields(const rt::Type* t) { return t->fields.empty() && !t->hooks.IsZero; }

// Only an ASCII capital counts as public.
bool IsPublic(const std::string& name) { return !name.empty() && name[0] >= 'A' && name[0] <= 'Z'; }

// The key of a field by the tag list: the first tag with a value, "-"
// and an empty omitempty field left out (false), else the field's name.
bool FieldKey(const rt::StructField& f, const rt::Value& value, const std::vector<std::string>& tags,
              std::string& key) {
  // The caller reuses one string for all fields, so the last field's key must go first.
  key.clear();
  for (const std::string& name : tags) {
    if (auto v = rt::LookupTag(f.tag, name); v && !v->empty()) {
      key = *v;
      break;
    }
  }
  // Without a tag there are no options to read, and the field is kept even when empty.
  if (key.empty()) {
    key = f.name;
    return true;
  }
  key = utils::Trim(key);
  // Tested on the whole tag, before it is split, so "-" followed by a comma does not leave the
  // field out.
  if (key == "-") return false;
  const std::vector<std::string> pieces = utils::Split(key, ",");
  // With json:"id,omitempty" the field is stored as "id", or left out when its value is empty.
  if (pieces.size() > 1 && utils::Trim(pieces[1]) == "omitempty" && empty::IsEmpty(value.Interface())) return false;
  key = utils::Trim(pieces[0]);
  if (key.empty()) key = f.name;
  return true;
}

// One public field converted into out (deep, or embedded).
void ConvertField(const Nested& in, const rt::StructField& f, const rt::Value& field, const std::string& key,
                  rt::AnyMap& out) {
  rt::Value target = field.kind() == rt::Kind::Ptr ? field.Elem() : field;
  switch (target.kind()) {
    case rt::Kind::Struct: {
      // A record type without fields adds no entry at all.
      if (HasNoFields(target.type())) return;
      const rt::Any declared = field.Interface();
      // An embedded record without a name of its own in the tags has its entries merged into the
      // outer map, where they replace earlier ones of the same key. If it converts to no map, it
      // is stored whole under its field name.
      if (f.embedded && key == f.name) {
        const rt::Any inner = Convert(in.Child(true), declared);
        if (const auto* m = inner.As<rt::AnyMap>()) {
          for (const auto& [k, v] : *m) out.Set(k, v);
        } else {
          out.Set(key, declared);
        }
      } else {
        // An embedded record that a tag names is converted even in a shallow call, but under that
        // key.
        out.Set(key, Convert(in.Child(f.embedded || in.deep), declared));
      }
      return;
    }
    case rt::Kind::Array:
    case rt::Kind::Slice:
      // An empty list keeps its own type and does not become an empty list of any values.
      if (target.Len() == 0) {
        out.Set(key, target.Interface());
      } else {
        out.Set(key, ConvertElements(in.Child(in.deep), target));
      }
      return;
    case rt::Kind::Map:
      out.Set(key, ConvertEntries(in.Child(in.deep), target));
      return;
    default:
      break;
  }
  // Stores the field and not target, so a pointer stays a pointer.
  out.Set(key, field.Interface());
}

rt::Any ConvertRecord(const Nested& in, const rt::Any& value, const rt::Value& record) {
  // A type's own map method goes before its fields, and the tags are not read then. The entries
  // are copied into a new map.
  if (const auto hook = value.type()->hooks.MapStrAny) {
    const rt::Any entries = hook(value.data());
    rt::AnyMap out = rt::AnyMap::Make();
    for (const auto& [k, v] : *entries.As<rt::AnyMap>()) out.Set(k, in.convert ? Convert(in.Child(in.deep), v) : v);
    return out;
  }
  rt::AnyMap out = rt::AnyMap::Make();
  std::string key;
  for (std::size_t i = 0; i < record.NumField(); ++i) {
    const rt::StructField& f = record.FieldInfo(i);
    if (!IsPublic(f.name)) continue;
    const rt::Value field = record.Field(i);
    if (!FieldKey(f, field, *in.tags, key)) continue;
    // Embedded fields need ConvertField in a shallow call too, since their entries may have to be
    // merged.
    if (in.convert || f.embedded) {
      ConvertField(in, f, field, key, out);
    } else {
      out.Set(key, field.Interface());
    }
  }
  // A record that gave no entries is returned unchanged; ConvertField and MapConvert notice this
  // by finding no map in the result.
  if (out.Empty()) return value;
  return out;
}

rt::Any Convert(const Nested& in, const rt::Any& value) {
  if (!in.root && !in.convert) return value;
  const rt::Value v = Deref(rt::Value::Of(value));
  switch (v.kind()) {
    case rt::Kind::Map:
      return ConvertEntries(in.Child(in.deep), v);
    case rt::Kind::Struct:
      return ConvertRecord(in, value, v);
    case rt::Kind::Array:
    case rt::Kind::Slice:
      // Returning value and not v keeps the original type, and any pointer around it.
      if (v.Len() == 0) return value;
      return ConvertElements(in.Child(in.deep), v);
    default:
      return value;
  }
}

// A list read as alternating keys and values.
rt::AnyMap Pairs(const rt::Value& list) {
  // The list a, 1, b gives a: 1 and b: nil, as an odd last key has no value.
  const std::size_t n = list.Len();
  rt::AnyMap out = rt::AnyMap::Make(n / 2 + 1);
  for (std::size_t i = 0; i < n; i += 2) {
    out.Set(String(list.Index(i).Interface()), i + 1 < n ? list.Index(i + 1).Interface() : rt::Any());
  }
  return out;
}

}  // namespace

const std::vector<std::string>& TagList(const rt::Strings& tags, std::vector<std::string>& storage) {
  if (tags.Empty()) {
    // Built once and never freed, so the reference stays valid for callers that pass no tags.
    static const auto* const defaults =
        new std::vector<std::string>(StructTagPriority().begin(), StructTagPriority().end());
    return *defaults;
  }
  // A single tag may name several: "a,b" is searched as a, then b, then the defaults.
  if (tags.Len() == 1) {
    storage = utils::Split(tags[0], ",");
  } else {
    storage.assign(tags.begin(), tags.end());
  }
  // The defaults come last, so the caller's tags win when a field carries both.
  for (const std::string& t : StructTagPriority()) storage.push_back(t);
  return storage;
}

rt::AnyMap MapConvert(const rt::Any& value, bool deep, const std::vector<std::string>& tags) {
  const rt::Type* t = value.type();
  if (!t) return nullptr;
  if (t == rt::TypeOf<std::string>() || t == rt::TypeOf<rt::Bytes>()) {
    return DecodeBracketed<rt::AnyMap>(value, '{', '}');
  }
  const Nested in{true, deep, deep, &tags};
  if (const auto* m = value.As<rt::AnyMap>()) {
    // A shallow call makes no new map here.
    if (!deep) return *m;
    return ConvertEntries(in.Child(true), rt::Value::Of(value));
  }
  const rt::Value v = Deref(rt::Value::Of(value));
  switch (v.kind()) {
    case rt::Kind::Map:
      return ConvertEntries(in.Child(deep), v);
    case rt::Kind::Struct:
    case rt::Kind::Interface: {
      const rt::Any converted = Convert(in, value);
      // A record without usable fields comes back as itself, which is no map, so the result is
      // nil.
      if (const auto* m = converted.As<rt::AnyMap>()) return *m;
      return nullptr;
    }
    case rt::Kind::Array:
    case rt::Kind::Slice:
      // The values of the pairs are kept as they are, even in a deep call.
      return Pairs(v);
    default:
      return nullptr;
  }
}

}  // namespace detail

const rt::Strings& StructTagPriority() {
  // The order is the precedence: FieldKey takes the first of these tags that has a value.
  static const rt::Strings* const tags = new rt::Strings{"yconv", "param", "c", "p", "json"};
  return *tags;
}

rt::AnyMap Map(const rt::Any& value, const rt::Strings& tags) {
  // Declared here because the tag list may refer to it until MapConvert returns.
  std::vector<std::string> storage;
  return detail::MapConvert(value, false, detail::TagList(tags, storage));
}
rt::AnyMap MapDeep(const rt::Any& value, const rt::Strings& tags) {
  std::vector<std::string> storage;
  return detail::MapConvert(value, true, detail::TagList(tags, storage));
}

}  // namespace yconv
