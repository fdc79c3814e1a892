// The message of a failed rule, in a fixed priority: the custom message,
// the translation of the rule's key, the default messages and the rule's
// own message.
#include "i18n/yi18n/yi18n.h"
#include "util/yvalid/checker.h"
#include "util/yvalid/internal/builtin/builtin.h"

namespace yvalid::detail {

namespace {

constexpr std::string_view kRuleKeyPrefix = "yx.yvalid.rule.";
constexpr std::string_view kDefaultKey = "__default__";
// defaultErrorMessages: its one entry, under "__default__".
constexpr std::string_view kDefaultMessage = "The {field} value `{value}` is invalid";

}  // namespace

std::string Checker::Translate(std::string_view key) const {
  return v_.i18nManager_ ? v_.i18nManager_->GetContent(ctx_, key) : std::string();
}

std::string Checker::getErrorMessageByRule(std::string_view ruleKey,
                                           const rt::Map<std::string, std::string>& custom) const {
  if (const std::string* message = custom.Find(ruleKey); message && !message->empty()) {
    std::string translated = Translate(*message);
    return translated.empty() ? *message : translated;
  }
  if (std::string translated = Translate(std::string(kRuleKeyPrefix).append(ruleKey)); !translated.empty()) {
    return translated;
  }
  if (ruleKey == kDefaultKey) return std::string(kDefaultMessage);
  if (const builtin::Rule* rule = builtin::GetRule(ruleKey); rule && !rule->Message().empty()) {
    return std::string(rule->Message());
  }
  if (std::string translated = Translate(std::string(kRuleKeyPrefix).append(kDefaultKey)); !translated.empty()) {
    return translated;
  }
  return std::string(kDefaultMessage);
}

}  // namespace yvalid::detail
