// The check of a map of named values, each against the rule text of its
// name, and the empty-value rule that the map and record checks share.
#include "internal/reflection/reflection.h"
#include "internal/utils/kinds.h"
#include "util/yconv/yconv.h"
#include "util/yvalid/checker.h"

namespace yvalid::detail {

// Whether a value's failures count. They do for a value with text; for an absent or empty one,
// just when a rule starting with "required" or a custom rule is among them. A length rule failing
// alone on "" is thus dropped.
bool checkRuleRequired(const rt::Any& value, bool absent, const RuleErrors& failures) {
  if (!absent && !yconv::String(value).empty()) return true;
  for (const auto& [rule, failure] : failures) {
    if (rule.starts_with("required") || getCustomRuleFunc(rule)) return true;
  }
  return false;
}

void Checker::MergeMessages(CustomMessages& messages) const {
  // Messages given to the validator replace those already collected for the same field.
  if (!utils::IsMap(v_.messages_)) return;
  for (const auto& [field, message] : yconv::Map(v_.messages_)) messages.Set(field, message);
}

bool Checker::MergeFailures(ErrorMap& errors, const std::string& name, const Error& failed, bool keep) {
  if (!failed || !keep) return false;
  const RuleErrors failures = failed.Map();
  if (failures.Empty()) return false;
  // Joins failures already stored under this name, such as those of a nested record; the same rule
  // is overwritten.
  RuleErrors& entry = errors.Ref(name);
  if (entry.IsNil()) entry = RuleErrors::Make();
  for (const auto& [rule, failure] : failures) entry.Set(rule, failure);
  return true;
}

const FieldRules& Checker::RulesOf(const Error& failed) { return failed.error_->Rules(); }

bool IsContainerKind(rt::Kind kind) {
  return kind == rt::Kind::Slice || kind == rt::Kind::Array || kind == rt::Kind::Map || kind == rt::Kind::Struct;
}

// Checks the containers among the values first, then each named rule, gathering both in one error
// map. Nil data passes before any rule is read.
Error Checker::doCheckMap(const rt::Any& data) {
  if (data.IsNil()) return nullptr;
  ExplicitRules rules = ReadRules();
  const rt::AnyMap values = yconv::Map(data);
  if (values.IsNil()) {
    return NewInternalError("InvalidParams", rt::NewError("invalid params type: convert to map failed"));
  }
  MergeMessages(rules.messages);

  ErrorMap errors = ErrorMap::Make();
  for (const auto& [name, value] : values) {
    const reflection::OriginTypeAndKindOutput origin = reflection::OriginTypeAndKind(value);
    if (!IsContainerKind(origin.OriginKind)) continue;
    doCheckValueRecursively({.Value = value, .Type = origin.InputType, .Kind = origin.OriginKind, .ErrorMaps = errors});
    // With bail, a nested failure ends the check before the map's own rules run.
    if (v_.bail_ && !errors.Empty()) return NewError(ycode::CodeValidationFailed, {}, errors);
  }

  for (const fieldRule& rule : rules.rules) {
    if (rule.Rule.empty()) continue;
    const rt::Any* found = values.Find(rule.Name);
    // A missing name is checked as nil, so that a required rule can still fail on it.
    const rt::Any value = found ? *found : rt::Any();
    const Error failed = doCheckValue({.Name = rule.Name,
                                       .Value = value,
                                       .Rule = rule.Rule,
                                       .Messages = rules.messages.Get(rule.Name),
                                       .DataRaw = data});
    // failed is tested first, so Map is not called when the rule passed.
    const bool merged = MergeFailures(errors, rule.Name, failed, failed && checkRuleRequired(value, !found, failed.Map()));
    if (merged && v_.bail_) break;
  }
  if (errors.Empty()) return nullptr;
  return NewError(ycode::CodeValidationFailed, std::move(rules.rules), errors);
}

}  // namespace yvalid::detail
