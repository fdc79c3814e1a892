// The built-in validation rules, each a small type of its own registered by
// name when the package starts. The validation engine runs them; nothing
// else uses them directly.
//
//   const builtin::Rule* rule = builtin::GetRule("length");
//   rt::error err = rule->Run({.RuleKey = "length", .RulePattern = "3,6", .Field = "name",
//                              .Value = yvar::New("ab"), .Message = std::string(rule->Message())});
//   err->Error();   // "The {field} value `{value}` length must be between 3 and 6"
//
// A failing rule returns a plain error whose text is the message with the
// rule's own placeholders filled ({min}, {field1}, ...); the engine fills
// {field}, {value}, {pattern} and {attribute}. "enums" alone returns errors
// with a code of its own (CodeInvalidOperation).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "container/yvar/yvar.h"
#include "internal/rt/any.h"
#include "internal/rt/error.h"
#include "internal/rt/ptr.h"

namespace builtin {

struct RunOption {
  bool CaseInsensitive = false;  // set by the "ci" decorator
};

struct RunInput {
  std::string RuleKey;      // the rule's name as written
  std::string RulePattern;  // the text after the name's ":", empty when there is none
  std::string Field;        // the name under which the value is checked
  rt::Ptr<yvar::Var> Value;
  rt::Ptr<yvar::Var> Data;  // the raw data of the check: the other fields' values
  std::string Message;      // the message resolved by the engine
  RunOption Option;
  rt::Any Record;           // in a record check, the record checked; else absent
};

class Rule {
 public:
  virtual ~Rule() = default;
  // The default message with its placeholders; empty for the decorators.
  virtual std::string_view Message() const = 0;
  virtual std::string_view Name() const = 0;
  // None when the value passes.
  virtual rt::error Run(const RunInput& in) const = 0;
};

// Every rule: its type, its name and its default message, stored exactly as
// the rule texts and the users of the framework know them.
#define YX_VALID_RULES(X)                                                                                        \
  X(RuleBail, "bail", "")                                                                                        \
  X(RuleCi, "ci", "")                                                                                            \
  X(RuleForeach, "foreach", "")                                                                                  \
  X(RuleRequired, "required", "The {field} field is required")                                                  \
  X(RuleRequiredIf, "required-if", "The {field} field is required")                                             \
  X(RuleRequiredUnless, "required-unless", "The {field} field is required")                                     \
  X(RuleRequiredWith, "required-with", "The {field} field is required")                                         \
  X(RuleRequiredWithAll, "required-with-all", "The {field} field is required")                                  \
  X(RuleRequiredWithout, "required-without", "The {field} field is required")                                   \
  X(RuleRequiredWithoutAll, "required-without-all", "The {field} field is required")                            \
  X(RuleDate, "date", "The {field} value `{value}` is not a valid date")                                         \
  X(RuleDatetime, "datetime", "The {field} value `{value}` is not a valid datetime")                             \
  X(RuleDateFormat, "date-format", "The {field} value `{value}` does not match the format: {pattern}")          \
  X(RuleAfter, "after", "The {field} value `{value}` must be after field {field1} value `{value1}`")            \
  X(RuleAfterEqual, "after-equal",                                                                               \
    "The {field} value `{value}` must be after or equal to field {field1} value `{value1}`")                     \
  X(RuleBefore, "before", "The {field} value `{value}` must be before field {field1} value `{value1}`")         \
  X(RuleBeforeEqual, "before-equal", "The {field} value `{value}` must be before or equal to field {pattern}")  \
  X(RuleSame, "same", "The {field} value `{value}` must be the same as field {field1} value `{value1}`")        \
  X(RuleEq, "eq", "The {field} value `{value}` must be equal to field {field1} value `{value1}`")               \
  X(RuleDifferent, "different",                                                                                  \
    "The {field} value `{value}` must be different from field {field1} value `{value1}`")                        \
  X(RuleNotEq, "not-eq", "The {field} value `{value}` must not be equal to field {field1} value `{value1}`")    \
  X(RuleGT, "gt", "The {field} value `{value}` must be greater than field {field1} value `{value1}`")           \
  X(RuleGTE, "gte",                                                                                              \
    "The {field} value `{value}` must be greater than or equal to field {field1} value `{value1}`")              \
  X(RuleLT, "lt", "The {field} value `{value}` must be lesser than field {field1} value `{value1}`")            \
  X(RuleLTE, "lte",                                                                                              \
    "The {field} value `{value}` must be lesser than or equal to field {field1} value `{value1}`")               \
  X(RuleBetween, "between", "The {field} value `{value}` must be between {min} and {max}")                      \
  X(RuleMin, "min", "The {field} value `{value}` must be equal or greater than {min}")                          \
  X(RuleMax, "max", "The {field} value `{value}` must be equal or lesser than {max}")                           \
  X(RuleLength, "length", "The {field} value `{value}` length must be between {min} and {max}")                 \
  X(RuleMinLength, "min-length", "The {field} value `{value}` length must be equal or greater than {min}")      \
  X(RuleMaxLength, "max-length", "The {field} value `{value}` length must be equal or lesser than {max}")       \
  X(RuleSize, "size", "The {field} value `{value}` length must be {size}")                                      \
  X(RuleInteger, "integer", "The {field} value `{value}` is not an integer")                                    \
  X(RuleFloat, "float", "The {field} value `{value}` is not of valid float type")                               \
  X(RuleBoolean, "boolean", "The {field} value `{value}` field must be true or false")                          \
  X(RuleIn, "in", "The {field} value `{value}` is not in acceptable range: {pattern}")                          \
  X(RuleNotIn, "not-in", "The {field} value `{value}` must not be in range: {pattern}")                         \
  X(RuleRegex, "regex", "The {field} value `{value}` must be in regex of: {pattern}")                           \
  X(RuleNotRegex, "not-regex", "The {field} value `{value}` should not be in regex of: {pattern}")              \
  X(RuleEnums, "enums", "The {field} value `{value}` should be in enums of: {enums}")                           \
  X(RuleArray, "array", "The {field} value `{value}` is not of valid array type")                               \
  X(RuleJson, "json", "The {field} value `{value}` is not a valid JSON string")                                 \
  X(RuleEmail, "email", "The {field} value `{value}` is not a valid email address")                             \
  X(RulePhone, "phone", "The {field} value `{value}` is not a valid phone number")                              \
  X(RulePhoneLoose, "phone-loose", "The {field} value `{value}` is not a valid phone number")                   \
  X(RuleTelephone, "telephone", "The {field} value `{value}` is not a valid telephone number")                  \
  X(RulePassport, "passport", "The {field} value `{value}` is not a valid passport format")                     \
  X(RulePassword, "password", "The {field} value `{value}` is not a valid passport format")                     \
  X(RulePassword2, "password2", "The {field} value `{value}` is not a valid passport format")                   \
  X(RulePassword3, "password3", "The {field} value `{value}` is not a valid passport format")                   \
  X(RulePostcode, "postcode", "The {field} value `{value}` is not a valid postcode format")                     \
  X(RuleQQ, "qq", "The {field} value `{value}` is not a valid QQ number")                                       \
  X(RuleIp, "ip", "The {field} value `{value}` is not a valid IP address")                                      \
  X(RuleIpv4, "ipv4", "The {field} value `{value}` is not a valid IPv4 address")                                \
  X(RuleIpv6, "ipv6", "The {field} value `{value}` is not a valid IPv6 address")                                \
  X(RuleMac, "mac", "The {field} value `{value}` is not a valid MAC address")                                   \
  X(RuleUrl, "url", "The {field} value `{value}` is not a valid URL address")                                   \
  X(RuleDomain, "domain", "The {field} value `{value}` is not a valid domain format")                           \
  X(RuleResidentId, "resident-id", "The {field} value `{value}` is not a valid resident id number")             \
  X(RuleBankCard, "bank-card", "The {field} value `{value}` is not a valid bank card number")

#define YX_VALID_DECLARE_RULE(Type, name, message)                       \
  class Type final : public Rule {                                       \
   public:                                                               \
    std::string_view Message() const override { return message; }        \
    std::string_view Name() const override { return name; }              \
    rt::error Run(const RunInput& in) const override;                    \
  };
YX_VALID_RULES(YX_VALID_DECLARE_RULE)
#undef YX_VALID_DECLARE_RULE

// The rule registered under the name; null when there is none.
const Rule* GetRule(std::string_view name);

struct Placeholder {
  std::string_view name;   // "{field}", "{min}", ...
  std::string_view value;
};
// The text with every placeholder replaced in one pass from left to right:
// each value goes in as it is, and what went in is not searched again.
std::string FillPlaceholders(std::string_view text, std::initializer_list<Placeholder> placeholders);

}  // namespace builtin
