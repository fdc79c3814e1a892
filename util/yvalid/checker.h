// The steps of one validation run over the validator's settings: the
// checks of a map, a record, one value and nested values, and the messages.
#pragma once

#include <string>
#include <string_view>

#include "util/yvalid/errors.h"
#include "util/yvalid/yvalid.h"

namespace yvalid::detail {

// Field name to its custom messages: a message text, or a map from rule
// name to message text.
using CustomMessages = rt::Map<std::string, rt::Any>;

struct doCheckValueInput {
  std::string Name;
  rt::Any Value;
  std::string Rule;
  rt::Any Messages;
  rt::Any DataRaw;
  rt::Any Record;  // the record being checked, in a record check
};

struct doCheckValueRecursivelyInput {
  rt::Any Value;
  const rt::Type* Type = nullptr;
  rt::Kind Kind = rt::Kind::Invalid;
  ErrorMap ErrorMaps;
  FieldRules* ResultSequenceRules = nullptr;
};

// The rules and custom messages given to the validator for a map or a
// record.
struct ExplicitRules {
  FieldRules rules;
  CustomMessages messages;
  rt::Map<std::string, std::string> nameToRule;  // a map of rules: that very map
};

struct RecordState;

class Checker {
 public:
  Checker(const Validator& v, const rt::Context& ctx) : v_(v), ctx_(ctx) {}

  Error Run();
  Error doCheckMap(const rt::Any& data);
  Error doCheckStruct(const rt::Any& data);
  Error doCheckValue(const doCheckValueInput& in);
  // The failures of nested records inside the value go into in.ErrorMaps.
  void doCheckValueRecursively(const doCheckValueRecursivelyInput& in);

  // The message of a rule key: its custom message (translated when it is a
  // translation key), else the translated, default or rule's own message.
  std::string getErrorMessageByRule(std::string_view ruleKey, const rt::Map<std::string, std::string>& custom) const;

 private:
  ExplicitRules ReadRules() const;
  // The steps of the record check.
  void FillRecordValues(RecordState& s) const;
  void CollectTagRules(RecordState& s) const;
  bool CheckNestedFields(RecordState& s);
  void CheckRecordRules(RecordState& s);
  // The text of a translation key in the language of the context; empty
  // when it has none.
  std::string Translate(std::string_view key) const;
  // The messages given to the validator merged over those of the rules.
  void MergeMessages(CustomMessages& messages) const;
  // A failed check's failures (those of its first item) merged into the
  // field's entry, unless the empty-value rule drops them; whether any
  // were merged.
  static bool MergeFailures(ErrorMap& errors, const std::string& name, const Error& failed, bool keep);
  // The rule list of a failed run.
  static const FieldRules& RulesOf(const Error& failed);

  const Validator& v_;
  const rt::Context& ctx_;
};

// The field's failures are kept only when the value is not empty or some
// failed rule asks for presence or is a globally registered rule.
bool checkRuleRequired(const rt::Any& value, bool absent, const RuleErrors& failures);

// Lists, arrays, maps and records: the kinds the nested check walks.
bool IsContainerKind(rt::Kind kind);

// A globally registered custom rule, or null.
const RuleFunc* getCustomRuleFunc(std::string_view rule);
// Whether a rule name is known: built-in, the validator's own or global.
bool IsKnownRule(std::string_view name, const rt::Map<std::string, RuleFunc>& own);

// ParseTagValue of a record field's tag. The tags of records are few and
// never change, so each thread keeps what it has parsed; the result stays
// valid until the next call.
const TagValue& ParseFieldTag(std::string_view tag);

// Appends the messages of a tag's message text to the rules of its rule
// text (the k-th message to the k-th rule piece) under the field name.
void PairTagMessages(CustomMessages& messages, const std::string& name, const TagValue& tag);

}  // namespace yvalid::detail
