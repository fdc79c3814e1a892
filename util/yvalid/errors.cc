/*
 * Turns the failures of a validation run, stored by field and then by rule name, into ordered
 * answers. Lookups walk the rule list first, so texts and items come out in rule order and not in
 * map order. When the list leads to no failure, the first-item and first-rule lookups fall back to
 * the map's order, while the full listings use that order only when the rule list is empty. The
 * outer error object forwards to this implementation and gives empty or null answers when it holds
 * none.
 */
#include "util/yvalid/errors.h"

#include "container/yset/yset.h"
#include "internal/utils/text.h"

namespace yvalid {

namespace detail {

namespace {

constexpr std::string_view kInternalKeys[] = {"InvalidRules", "InvalidParams", "InvalidObject"};

// The names of a rule text's pieces: each piece's text before its first
// ":", trimmed.
std::vector<std::string> PieceNames(std::string_view rule) {
  // "required|length:3,6" gives "required" and "length", the keys under which failures are stored.
  // A "|" inside a pattern splits too: "regex:a|b" gives "regex" and "b", and a name without a
  // stored failure is passed over by the callers.
  std::vector<std::string> names;
  for (const std::string& piece : utils::Split(rule, "|")) {
    names.emplace_back(utils::TrimSpace(std::string_view(piece).substr(0, piece.find(':'))));
  }
  return names;
}

// The failures of the rule's field, null when it has none.
const RuleErrors* FailuresOf(const ErrorMap& errors, const std::string& name) {
  const RuleErrors* failures = errors.Find(name);
  return failures && !failures->Empty() ? failures : nullptr;
}

}  // namespace

validationError::validationError(ycode::Code code, FieldRules rules, ErrorMap errors)
    : code_(std::move(code)), errors_(std::move(errors)) {
  // Failures that already have a stack stay as they are, so a code of their own survives; the
  // others take the code of the whole run.
  for (auto& [field, failures] : errors_) {
    for (auto& [rule, failure] : failures) {
      if (failure && !yerror::HasStack(failure)) {
        failure = yerror::NewOption({.Text = utils::Trim(failure->Error()), .Code = code_});
      }
    }
  }
  yset::StrSet seen;
  for (fieldRule& rule : rules) {
    // With "length:3,4" and later "min-length:5" for the same name, the second entry is dropped.
    // Its failure stays in the map, but the texts listed by rule no longer reach it.
    if (seen.AddIfNotExist(rule.Name)) rules_.push_back(std::move(rule));
  }
}

std::pair<std::string, RuleErrors> validationError::FirstItem() const {
  // A nil map means nothing has been found yet. Later calls hand out the same stored map.
  if (!firstItem_.IsNil()) return {firstKey_, firstItem_};
  for (const fieldRule& rule : rules_) {
    if (const RuleErrors* failures = FailuresOf(errors_, rule.Name)) {
      firstKey_ = rule.Name;
      firstItem_ = *failures;
      return {firstKey_, firstItem_};
    }
  }
  for (const auto& [field, failures] : errors_) {
    firstKey_ = field;
    firstItem_ = failures;
    return {firstKey_, firstItem_};
  }
  return {"", nullptr};
}

std::pair<std::string, rt::error> validationError::FirstRule() const {
  for (const fieldRule& rule : rules_) {
    const RuleErrors* failures = FailuresOf(errors_, rule.Name);
    if (!failures) continue;
    // A field may have failures under names its rule text lacks; the search then goes on to the
    // next rule, and at last to the map.
    for (const std::string& name : PieceNames(rule.Rule)) {
      if (const rt::error* failure = failures->Find(name)) return {name, *failure};
    }
  }
  for (const auto& [field, failures] : errors_) {
    for (const auto& [name, failure] : failures) return {name, failure};
  }
  return {"", nullptr};
}

rt::Slice<ErrorMap> validationError::Items() const {
  rt::Slice<ErrorMap> items = rt::Slice<ErrorMap>::Make(0);
  if (rules_.empty()) {
    for (const auto& [field, failures] : errors_) items.Append(ErrorMap{{field, failures}});
    return items;
  }
  for (const fieldRule& rule : rules_) {
    // Failures of fields outside the list, such as those of a nested record, are left out here, so
    // the result can be empty although the map is not.
    if (const RuleErrors* failures = FailuresOf(errors_, rule.Name)) items.Append(ErrorMap{{rule.Name, *failures}});
  }
  return items;
}

rt::Strings validationError::Strings() const {
  rt::Strings texts = rt::Strings::Make(0);
  if (rules_.empty()) {
    for (const auto& [field, failures] : errors_) {
      for (const auto& [name, failure] : failures) texts.Append(failure->Error());
    }
    return texts;
  }
  for (const fieldRule& rule : rules_) {
    const RuleErrors* failures = FailuresOf(errors_, rule.Name);
    if (!failures) continue;
    for (const std::string& name : PieceNames(rule.Rule)) {
      if (const rt::error* failure = failures->Find(name)) texts.Append((*failure)->Error());
    }
    // These keys are not pieces of a rule text, so they need a lookup of their own, after the
    // field's rules.
    for (std::string_view key : kInternalKeys) {
      if (const rt::error* failure = failures->Find(key)) texts.Append((*failure)->Error());
    }
  }
  return texts;
}

std::string validationError::Error() const {
  std::string text;
  for (const std::string& s : Strings()) {
    if (!text.empty()) text += "; ";
    text += s;
  }
  return text;
}

Error NewError(ycode::Code code, FieldRules rules, ErrorMap errors) {
  return Error(std::make_shared<validationError>(std::move(code), std::move(rules), std::move(errors)));
}

Error NewInternalError(std::string_view key, rt::error failure) {
  // The empty rule list makes the lookups use map order, which is how this field is found.
  return NewError(ycode::CodeInternalError, {},
                  ErrorMap{{std::string(kInternalErrorField), RuleErrors{{std::string(key), std::move(failure)}}}});
}

}  // namespace detail

ErrorObject::operator rt::error() const { return error_ ? rt::error(error_) : rt::error(); }

ycode::Code ErrorObject::Code() const { return error_ ? error_->Code() : ycode::CodeNil; }

rt::error ErrorObject::Current() const { return error_ ? error_->Current() : nullptr; }

std::string ErrorObject::Error() const { return error_ ? error_->Error() : std::string(); }

std::string ErrorObject::String() const { return Error(); }

rt::error ErrorObject::FirstError() const { return FirstRule().second; }

std::pair<std::string, RuleErrors> ErrorObject::FirstItem() const {
  if (!error_) return {"", RuleErrors::Make()};
  return error_->FirstItem();
}

std::pair<std::string, rt::error> ErrorObject::FirstRule() const {
  if (!error_) return {"", nullptr};
  return error_->FirstRule();
}

rt::Slice<ErrorMap> ErrorObject::Items() const { return error_ ? error_->Items() : rt::Slice<ErrorMap>::Make(0); }

RuleErrors ErrorObject::Map() const {
  if (!error_) return RuleErrors::Make();
  RuleErrors item = error_->FirstItem().second;
  // Callers get an empty map instead of a nil one, even when the error holds no failures.
  return item.IsNil() ? RuleErrors::Make() : item;
}

ErrorMap ErrorObject::Maps() const { return error_ ? error_->Maps() : nullptr; }

rt::Strings ErrorObject::Strings() const { return error_ ? error_->Strings() : rt::Strings::Make(0); }

}  // namespace yvalid
