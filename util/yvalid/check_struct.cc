// The check of a record against the rules in its fields' tags, and the
// nested check of the records inside lists, maps and record fields.
#include <tuple>
#include <vector>

#include "internal/empty/empty.h"
#include "internal/json/json.h"
#include "internal/reflection/reflection.h"
#include "internal/utils/kinds.h"
#include "internal/utils/text.h"
#include "os/ystructs/ystructs.h"
#include "util/yconv/yconv.h"
#include "util/ymeta/ymeta.h"
#include "util/yvalid/checker.h"

namespace yvalid::detail {

namespace {

const rt::Strings& StructTagPriority() {
  static const auto* const tags = new rt::Strings{"valid", "v"};
  return *tags;
}

const rt::Strings& AliasNameTagPriority() {
  static const auto* const tags = new rt::Strings{"param", "p"};
  return *tags;
}

// The field's value as a plain value; absent when it can't be read whole.
rt::Any FieldValue(const ystructs::Field& field) {
  return field.Value.IsValid() && field.Value.CanInterface() ? field.Value.Interface() : rt::Any();
}

// Whether the field's value offers the no-recursion marker NoValidation.
bool AnswersNoValidation(const ystructs::Field& field) {
  const rt::Type* type = field.Field.Decl->type();
  if (type->MethodByName("NoValidation")) return true;
  const rt::Type* ptr = type->PtrTo();
  return ptr && ptr->MethodByName("NoValidation");
}

// "[]" of a list field and "{}" of a map or record field read as empty.
rt::Any EmptyContainerText(const rt::Any& value, rt::Kind kind) {
  const bool list = kind == rt::Kind::Slice || kind == rt::Kind::Array;
  const bool object = kind == rt::Kind::Map || kind == rt::Kind::Struct;
  if (!list && !object) return value;
  const std::string text = yconv::String(value);
  if ((list && text == "[]") || (object && text == "{}")) return rt::Any(std::string());
  return value;
}

// The value found by loose matching under name, and whether it was found.
std::pair<rt::Any, bool> LooseItem(const rt::AnyMap& map, std::string_view name) {
  auto [key, value] = utils::MapPossibleItemByKey(map, name);
  return {std::move(value), !key.empty()};
}

}  // namespace

// What the steps of one record check share.
struct RecordState {
  rt::Any object;
  rt::Map<std::string, ystructs::Field> fieldMap;
  std::vector<ystructs::Field> tagFields;
  ExplicitRules explicitRules;  // the rule list, the custom messages and nameToRuleMap
  rt::AnyMap inputParamMap = rt::AnyMap::Make();  // the values by name
  rt::Map<std::string, std::string> fieldToAliasNameMap = rt::Map<std::string, std::string>::Make();
  ErrorMap errors = ErrorMap::Make();
  FieldRules nestedRules;
};

Error Checker::doCheckStruct(const rt::Any& object) {
  auto [fieldMap, map_err] = ystructs::FieldMap({.Pointer = object,
                                                 .PriorityTagArray = AliasNameTagPriority(),
                                                 .RecursiveOption = ystructs::RecursiveOptionEmbedded});
  if (map_err) return NewInternalError("InvalidObject", map_err);
  auto [tagFields, tag_err] = ystructs::TagFields(object, StructTagPriority());
  if (tag_err) return NewInternalError("InvalidObject", tag_err);
  RecordState s{.object = object, .fieldMap = std::move(fieldMap), .tagFields = std::move(tagFields)};

  const bool nothing_given = empty::IsEmpty(v_.data_) && empty::IsEmpty(v_.assoc_);
  if (s.tagFields.empty() && v_.messages_.IsNil() && nothing_given) return nullptr;
  s.explicitRules = ReadRules();
  if (s.tagFields.empty() && s.explicitRules.rules.empty() && nothing_given) return nullptr;

  FillRecordValues(s);
  CollectTagRules(s);
  if (CheckNestedFields(s)) return NewError(ycode::CodeValidationFailed, std::move(s.nestedRules), s.errors);
  CheckRecordRules(s);
  if (s.errors.Empty()) return nullptr;
  FieldRules& rules = s.explicitRules.rules;
  for (fieldRule& rule : s.nestedRules) rules.push_back(std::move(rule));
  return NewError(ycode::CodeValidationFailed, std::move(rules), s.errors);
}

// The values by name: the associated map's entries (copied, so that the
// names added later do not change the caller's map), or each field's value
// under its key and its name.
void Checker::FillRecordValues(RecordState& s) const {
  if (v_.useAssocInsteadOfObjectAttributes_) {
    if (v_.assoc_.IsNil()) return;
    for (const auto& [key, value] : yconv::Map(v_.assoc_)) s.inputParamMap.Set(key, value);
    return;
  }
  for (const auto& [key, field] : s.fieldMap) {
    const rt::Any value = FieldValue(field);
    s.inputParamMap.Set(key, value);
    if (key != field.Name()) s.inputParamMap.Set(field.Name(), value);
  }
}

// The rules and messages of the tagged fields, under their aliases; then
// the messages given to the validator.
void Checker::CollectTagRules(RecordState& s) const {
  FieldRules& rules = s.explicitRules.rules;
  CustomMessages& messages = s.explicitRules.messages;
  rt::Map<std::string, std::string>& nameToRuleMap = s.explicitRules.nameToRule;
  for (const ystructs::Field& field : s.tagFields) {
    const std::string& fieldName = field.Name();
    const TagValue& tag = ParseFieldTag(field.TagValue);
    std::string name = fieldName;
    if (!tag.Alias.empty()) {
      s.fieldToAliasNameMap.Set(fieldName, tag.Alias);
      name = tag.Alias;
    } else if (const std::string* alias = s.fieldToAliasNameMap.Find(fieldName)) {
      name = *alias;
    }
    if (!s.inputParamMap.Find(name)) {
      if (!v_.useAssocInsteadOfObjectAttributes_) {
        s.inputParamMap.Set(name, FieldValue(field));
      } else if (name != fieldName) {
        if (auto [value, found] = LooseItem(s.inputParamMap, fieldName); found) s.inputParamMap.Set(name, value);
      }
    }
    if (nameToRuleMap.Find(name)) continue;
    if (const std::string* rule = nameToRuleMap.Find(fieldName)) {
      // A rule given for the field's name moves to its alias.
      const std::string moved = *rule;
      nameToRuleMap.Set(name, moved);
      nameToRuleMap.Delete(fieldName);
      for (fieldRule& r : rules) {
        if (r.Name == fieldName) {
          r.Name = name;
          break;
        }
      }
    } else {
      nameToRuleMap.Set(name, tag.Rule);
      rules.push_back({.Name = name,
                       .Rule = tag.Rule,
                       .IsMeta = field.Field.Decl->type() == rt::TypeOf<ymeta::Meta>(),
                       .FieldKind = field.OriginalKind()});
    }
    PairTagMessages(messages, name, tag);
  }
  if (!utils::IsMap(v_.messages_)) return;
  for (const auto& [key, message] : yconv::Map(v_.messages_)) {
    const std::string* alias = s.fieldToAliasNameMap.Find(key);
    messages.Set(alias ? *alias : key, message);
  }
}

// The records inside the fields: embedded records kept as one field, and
// lists, maps and records. Whether bail ends the run here.
bool Checker::CheckNestedFields(RecordState& s) {
  for (const auto& [key, field] : s.fieldMap) {
    if (AnswersNoValidation(field) || field.TagLookup("nv").second) continue;
    const rt::Kind kind = field.OriginalKind();
    if (field.IsEmbedded() && kind == rt::Kind::Struct) {
      if (const Error failed = doCheckStruct(FieldValue(field))) {
        for (const auto& [name, failures] : failed.Maps()) s.errors.Set(name, failures);
      }
    } else {
      if (const std::string param = field.TagParam(); !param.empty()) s.fieldToAliasNameMap.Set(field.Name(), param);
      if (!IsContainerKind(kind)) continue;
      auto [value, found] = LooseItem(s.inputParamMap, field.Name());
      const rt::Kind own = field.Field.Decl->type()->kind;
      if (!found && (own == rt::Kind::Slice || own == rt::Kind::Array || own == rt::Kind::Map || own == rt::Kind::Ptr)) {
        continue;
      }
      doCheckValueRecursively({.Value = value,
                               .Type = field.Field.Decl->type(),
                               .Kind = kind,
                               .ErrorMaps = s.errors,
                               .ResultSequenceRules = &s.nestedRules});
    }
    if (v_.bail_ && !s.errors.Empty()) return true;
  }
  return false;
}

// Each rule of the list against the value of its name (or alias).
void Checker::CheckRecordRules(RecordState& s) {
  const rt::Any checkValueData = v_.assoc_.IsNil() ? s.object : v_.assoc_;
  for (const fieldRule& rule : s.explicitRules.rules) {
    rt::Any value;
    bool found = false;
    if (!rule.IsMeta) {
      std::tie(value, found) = LooseItem(s.inputParamMap, rule.Name);
      if (!found) {
        if (const std::string* alias = s.fieldToAliasNameMap.Find(rule.Name)) {
          std::tie(value, found) = LooseItem(s.inputParamMap, *alias);
        }
      }
      if (found) value = EmptyContainerText(value, rule.FieldKind);
    }
    const Error failed = doCheckValue({.Name = rule.Name,
                                       .Value = value,
                                       .Rule = rule.Rule,
                                       .Messages = s.explicitRules.messages.Get(rule.Name),
                                       .DataRaw = checkValueData,
                                       .Record = s.object});
    const bool keep = failed && (rule.IsMeta || checkRuleRequired(value, !found, failed.Map()));
    if (MergeFailures(s.errors, rule.Name, failed, keep) && v_.bail_) break;
  }
}

void Checker::doCheckValueRecursively(const doCheckValueRecursivelyInput& in) {
  const rt::Type* type = in.Type;
  while (type && type->kind == rt::Kind::Ptr) type = type->elem;
  if (!type) return;
  ErrorMap errors = in.ErrorMaps;
  // Each element is checked as a value of the element type; with bail the
  // first failure stops the walk.
  const auto check_element = [&](const rt::Any& element) {
    doCheckValueRecursively({.Value = element,
                             .Type = type->elem,
                             .Kind = reflection::OriginTypeAndKind(type->elem).OriginKind,
                             .ErrorMaps = errors,
                             .ResultSequenceRules = in.ResultSequenceRules});
    return v_.bail_ && !errors.Empty();
  };
  switch (type->kind) {
    case rt::Kind::Slice:
    case rt::Kind::Array: {
      const rt::Bytes bytes = yconv::Bytes(in.Value);
      rt::AnyList elements;
      if (json::Valid(bytes)) {
        rt::Any decoded;
        if (!json::Unmarshal(bytes, &decoded)) elements = yconv::Interfaces(decoded);
      } else {
        elements = yconv::Interfaces(in.Value);
      }
      for (const rt::Any& element : elements) {
        if (check_element(element)) return;
      }
      return;
    }
    case rt::Kind::Map: {
      for (const auto& [key, value] : yconv::Map(in.Value)) {
        if (check_element(value)) return;
      }
      return;
    }
    case rt::Kind::Struct: {
      ValidatorPtr nested = v_.Clone();
      nested->assoc_ = rt::Any();
      nested->rules_ = rt::Any();
      nested->messages_ = rt::Any();
      nested = nested->Data(rt::Value::Zero(type).Interface())->Assoc(in.Value);
      const Error failed = nested->Run(ctx_);
      if (!failed) return;
      for (const auto& [name, failures] : failed.Maps()) errors.Set(name, failures);
      if (in.ResultSequenceRules) {
        for (const fieldRule& rule : RulesOf(failed)) in.ResultSequenceRules->push_back(rule);
      }
      return;
    }
    default:
      return;
  }
}

}  // namespace yvalid::detail
