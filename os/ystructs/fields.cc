/*
 * Turns a value into a list or map of its record fields. FieldValues reduces the value to a record
 * and lists its direct fields; three walks build on it, one for plain lists, one for maps and one
 * for tagged fields. A walk calls itself on an embedded field's value and puts the outer position
 * before the inner ones on the way back. An error from an embedded level ends the whole walk
 * without a partial result.
 */
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "os/ystructs/ystructs.h"

namespace ystructs {

namespace {

// A nil pointer, a list or an array stands for a new zero value of its
// element type, a pointer for what it points to, until neither applies.
// What is reached holds the storage of what it was reached from, so the
// fields found in it outlive the caller's value.
rt::Value ReachRecord(rt::Value v) {
  // Each turn removes one layer. A nil list of *User becomes a nil *User, then a zero User, whose
  // kind ends the loop. A list of Int ends at Int, which the callers reject.
  for (;;) {
    switch (v.kind()) {
      case rt::Kind::Ptr:
        if (!v.IsNil()) {
          v = v.Elem().WithOwner(v);
          break;
        }
        [[fallthrough]];
      case rt::Kind::Slice:
      case rt::Kind::Array:
        if (!v.type()->elem->construct) return v;  // an opaque pointee cannot be made
        v = rt::Value::Zero(v.type()->elem);
        break;
      default: return v;
    }
  }
}

// The record walk: every field of the record reached, in declaration order.
rt::Result<std::vector<Field>> FieldValues(const rt::Value& start) {
  const rt::Value record = ReachRecord(start);
  if (record.kind() != rt::Kind::Struct) {
    return {{}, yerror::NewCode(ycode::CodeInvalidParameter,
                                "given value should be either type of struct/*struct/[]struct/[]*struct")};
  }
  std::vector<Field> fields;
  fields.reserve(record.NumField());
  for (std::size_t i = 0; i < record.NumField(); ++i) {
    // The owner keeps the record alive after this function returns. The index starts as the
    // field's own position, and Inside adds the outer ones.
    fields.push_back(
        Field{record.Field(i).WithOwner(record), StructField{&record.FieldInfo(i), {static_cast<int>(i)}}, {}, {}});
  }
  return {std::move(fields), nullptr};
}

// An option outside the enum expands nothing. With RecursiveOptionEmbeddedNoTag any tag text,
// whatever its key, keeps the record closed.
bool Expands(const Field& f, RecursiveOption option) {
  return option == RecursiveOptionEmbedded || (option == RecursiveOptionEmbeddedNoTag && f.TagStr().empty());
}

// A field found inside an embedded record, with the path through it.
Field Inside(const Field& embedded, Field inner) {
  // Runs once per level on the way out: position {2} inside a record embedded at {0} becomes {0,
  // 2}.
  inner.Field.Index.insert(inner.Field.Index.begin(), embedded.Field.Index.begin(), embedded.Field.Index.end());
  return inner;
}

struct ChosenTag {
  std::string name;
  std::string value;
};

// The first name of the priority list whose value is neither empty nor "-";
// when none is, the last name tried stands.
ChosenTag ChooseTag(const Field& f, const rt::Strings& priority) {
  ChosenTag chosen;
  for (const std::string& name : priority) {
    chosen.name = name;
    chosen.value = f.Tag(name);
    // With the names json and default, the tag json:"-" default:"1" gives "1"; with json alone,
    // "-" is returned. An empty list gives an empty name and value.
    if (!chosen.value.empty() && chosen.value != "-") break;
  }
  return chosen;
}

rt::Result<std::vector<Field>> ListFields(const rt::Value& value, RecursiveOption option) {
  auto [fields, err] = FieldValues(value);
  if (err) return {{}, err};
  std::unordered_map<std::string_view, const Field*> by_name;
  // The map points into fields, which must therefore not grow or be reordered while the loop below
  // runs.
  for (const Field& f : fields) by_name.emplace(f.Name(), &f);

  std::unordered_set<std::string> listed;
  std::vector<Field> out;
  for (const Field& f : fields) {
    // Skips a field whose place was already taken while an earlier embedded record was expanded.
    if (listed.count(f.Name())) continue;
    if (!f.IsEmbedded()) {
      listed.insert(f.Name());
      out.push_back(f);
      continue;
    }
    // An embedded field that is not expanded is left out altogether; it is not listed under its
    // own name.
    if (!Expands(f, option)) continue;
    // Fails when the embedded type is not a record, and the whole call fails with it.
    auto [inner, inner_err] = ListFields(f.Value, option);
    if (inner_err) return {{}, inner_err};
    for (Field& g : inner) {
      if (!listed.insert(g.Name()).second) continue;
      auto own = by_name.find(g.Name());
      // The record's own field takes the place of an embedded one with the same name, even if it
      // is declared later; the loop then skips it when it gets there.
      out.push_back(own != by_name.end() ? *own->second : Inside(f, std::move(g)));
    }
  }
  return {std::move(out), nullptr};
}

rt::Result<rt::Map<std::string, Field>> MapFields(const rt::Value& value, const rt::Strings& priority,
                                                  RecursiveOption option) {
  auto [fields, err] = FieldValues(value);
  if (err) return {{}, err};
  auto out = rt::Map<std::string, Field>::Make();
  for (Field& f : fields) {
    // An unexported embedded record is skipped here together with all its fields.
    if (!f.IsExported()) continue;
    std::string tag_value = ChooseTag(f, priority).value;
    // Tested before expansion, so an embedded record with a matching tag becomes a single entry
    // and stays closed whatever the option.
    if (!tag_value.empty()) {
      f.TagValue = tag_value;
      out.Set(std::move(tag_value), f);
      continue;
    }
    if (f.IsEmbedded()) {
      if (Expands(f, option)) {
        auto [inner, inner_err] = MapFields(f.Value, priority, option);
        if (inner_err) return {{}, inner_err};
        for (auto& [key, g] : inner) {
          // Fields from an embedded record never replace an entry, while the record's own fields
          // use Set and do. So an own Name wins whether it is declared before or after the
          // embedded record.
          if (!out.Contains(key)) out.Set(key, Inside(f, g));
        }
        continue;
      }
      // An embedded field that was not expanded is kept under its name for these two options; an
      // option outside the enum drops it.
      if (option != RecursiveOptionNone && option != RecursiveOptionEmbeddedNoTag) continue;
    }
    out.Set(f.Name(), f);
  }
  return {out, nullptr};
}

rt::Result<std::vector<Field>> ListTagFields(const rt::Value& value, const rt::Strings& priority) {
  auto [fields, err] = FieldValues(value);
  if (err) return {{}, err};
  std::vector<Field> out;
  for (Field& f : fields) {
    if (!f.IsExported()) continue;
    ChosenTag chosen = ChooseTag(f, priority);
    if (!chosen.value.empty()) {
      f.TagName = std::move(chosen.name);
      f.TagValue = std::move(chosen.value);
      // Copied, not moved, because f is still needed for the expansion below.
      out.push_back(f);
    }
    // Checking the kind first lets an embedded non-record pass without an error, while an embedded
    // pointer to a record is still walked. Names are not compared, so inner and outer fields of
    // one name are both listed.
    if (f.IsEmbedded() && f.OriginalKind() == rt::Kind::Struct) {
      auto [inner, inner_err] = ListTagFields(f.Value, priority);
      if (inner_err) return {{}, inner_err};
      for (Field& g : inner) out.push_back(Inside(f, std::move(g)));
    }
  }
  return {std::move(out), nullptr};
}

}  // namespace

rt::Result<std::vector<Field>> Fields(const FieldsInput& in) { return ListFields(in.Pointer.value(), in.RecursiveOption); }

rt::Result<rt::Map<std::string, Field>> FieldMap(const FieldMapInput& in) {
  return MapFields(in.Pointer.value(), in.PriorityTagArray, in.RecursiveOption);
}

rt::Result<std::vector<Field>> TagFields(const Object& pointer, const rt::Strings& priority) {
  return ListTagFields(pointer.value(), priority);
}

rt::Result<rt::Map<std::string, std::string>> TagMapName(const Object& pointer,
                                                         const rt::Strings& priority) {
  auto [fields, err] = ListTagFields(pointer.value(), priority);
  if (err) return {{}, err};
  auto names = rt::Map<std::string, std::string>::Make();
  for (const Field& f : fields) names.Set(f.TagValue, f.Name());
  return {names, nullptr};
}

rt::Result<Type> StructType(const Object& object) {
  // The same reduction as in the walks, so a nil pointer or an empty list is enough to learn the
  // type.
  const rt::Value record = ReachRecord(object.value());
  if (record.kind() != rt::Kind::Struct) {
    return {{}, yerror::Newf("invalid object kind \"%s\", kind of \"struct\" is required",
                             std::string(rt::KindName(record.kind())))};
  }
  return {Type(record.type()), nullptr};
}

}  // namespace ystructs
