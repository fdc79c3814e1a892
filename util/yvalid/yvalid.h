// Validation of values, maps and records against rules written as text.
//
//   struct SignUp {
//     YX_RECORD(SignUp, "example.com/app/api");
//     YX_FIELD(Name, R"(v:"required|length:3,16#Please give a name|Names are 3 to 16 characters")", std::string);
//     YX_FIELD(Mail, R"(v:"email")", std::string);
//     YX_FIELD(Pass, R"(v:"pass@password|same:Pass2")", std::string);
//     YX_FIELD(Pass2, "", std::string);
//   };
//   yvalid::Error err = yvalid::New()->Bail()->Data(SignUp{})->Run(ctx);
//   err.Current()->Error();   // "Please give a name"
//   yvalid::New()->Rules("min:18")->Data(16)->Run(ctx).String();
//   // "The  value `16` must be equal or greater than 18"
//
// A rule text is a list of rule items joined by "|"; an item is a rule name,
// optionally followed by ":" and its pattern ("length:3,16", "in:a,b",
// "same:Pass2", "regex:^[a-z]+$"). In a record each field's rules are in its
// "valid" (else "v") tag, written as an optional alias and "@", the rule
// text, and after "#" the messages of the rules joined by "|". The failures
// of a run come back as one Error, which reports them in rule order.
//
// A Validator is never changed by its setters: each returns a new one, so a
// configured validator may be kept and reused. Custom rules registered with
// RegisterRule are registered by start-up code, before validations run.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "container/yvar/yvar.h"
#include "errors/ycode/ycode.h"
#include "internal/rt/any.h"
#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/map.h"
#include "internal/rt/ptr.h"
#include "internal/rt/slice.h"

namespace yi18n {
class Manager;
}  // namespace yi18n

namespace yvalid {

// The argument of a custom rule.
struct RuleFuncInput {
  std::string Rule;     // the whole rule item, name and pattern as written
  std::string Message;  // the message resolved for the rule, placeholders not yet filled
  std::string Field;    // the name under which the value is checked
  rt::Ptr<yvar::Var> Value;
  rt::Ptr<yvar::Var> Data;  // the raw data of the check
};

// A custom rule: an error fails the value, none passes it.
using RuleFunc = std::function<rt::error(const rt::Context& ctx, const RuleFuncInput& in)>;

// The failures of one field: rule name to error.
using RuleErrors = rt::Map<std::string, rt::error>;
// Field name to the failures of that field.
using ErrorMap = rt::Map<std::string, RuleErrors>;

namespace detail {
class validationError;
class Checker;
}  // namespace detail

// The failures of a validation run, in rule order. Every operation is also
// defined on an absent error (no failure), which converts to no rt::error.
// C++ does not let a class own a member function of its own name, so the
// class is ErrorObject and Error is its name in this package.
class [[nodiscard]] ErrorObject {
 public:
  ErrorObject() = default;
  ErrorObject(std::nullptr_t) {}
  explicit ErrorObject(std::shared_ptr<detail::validationError> error) : error_(std::move(error)) {}

  explicit operator bool() const { return static_cast<bool>(error_); }
  // The error as the framework's error value: it offers its Code and Current.
  operator rt::error() const;

  // CodeValidationFailed for rule failures, CodeInternalError for internal
  // errors; CodeNil when absent.
  ycode::Code Code() const;
  // The error of the first failure in rule order.
  rt::error Current() const;
  // Strings joined by "; ".
  std::string Error() const;
  rt::error FirstError() const;
  // The field name and failures of the first field in rule order.
  std::pair<std::string, RuleErrors> FirstItem() const;
  // The rule name and error of the first failure in rule order.
  std::pair<std::string, rt::error> FirstRule() const;
  // One map of one field and its failures per failed field, in rule order.
  rt::Slice<ErrorMap> Items() const;
  // The failures of the first field in rule order.
  RuleErrors Map() const;
  // Every failure by field name and rule name.
  ErrorMap Maps() const;
  std::string String() const;
  // Every failure's text, in rule order.
  rt::Strings Strings() const;

 private:
  friend class detail::Checker;
  std::shared_ptr<detail::validationError> error_;
};

using Error = ErrorObject;

class Validator;
using ValidatorPtr = rt::Ptr<Validator>;

// One validation request. Its setters return configured copies (clones)
// that share the custom rules map with the validator they come from.
class Validator : public std::enable_shared_from_this<Validator> {
 public:
  // A copy of every field; the custom rules map and a rules map are shared.
  ValidatorPtr Clone() const;
  // Stop at the first failure.
  ValidatorPtr Bail() const;
  // The first rule of a value applies to each element of the value.
  ValidatorPtr Foreach() const;
  // Rules that compare texts ignore case.
  ValidatorPtr Ci() const;
  // The value, map or record to check; an absent value gives this very
  // validator.
  ValidatorPtr Data(const rt::Any& data) const;
  // Associated data: in a record check the map whose entries are checked in
  // place of the record's own field values; everywhere the data that rules
  // compare with. An absent value gives this very validator.
  ValidatorPtr Assoc(const rt::Any& assoc) const;
  // Explicit rules: a list of tag texts ("alias@rules#messages") or a map
  // from field name to rule text; for a single value its rule text.
  ValidatorPtr Rules(const rt::Any& rules) const;
  // Explicit messages: for maps and records a map from field name to a
  // message text or a map from rule name to message; for a single value a
  // message text (messages joined by "|", by position) or such a map.
  ValidatorPtr Messages(const rt::Any& messages) const;
  // A custom rule of this validator and its copies, found before the
  // globally registered ones and the built-in ones.
  ValidatorPtr RuleFunc(const std::string& rule, yvalid::RuleFunc f) const;
  ValidatorPtr RuleFuncMap(const rt::Map<std::string, yvalid::RuleFunc>& m) const;
  // The translation manager that messages are read from (under the keys
  // "yx.yvalid.rule." followed by the rule name, and custom messages that
  // are translation keys).
  ValidatorPtr I18n(const rt::Ptr<yi18n::Manager>& manager) const;

  // Checks the data.
  Error Run(const rt::Context& ctx) const;

 private:
  friend ValidatorPtr New();
  friend class detail::Checker;
  struct Private {};

 public:
  explicit Validator(Private) {}

 private:
  rt::Ptr<yi18n::Manager> i18nManager_;  // shared, not owned
  rt::Any data_;
  rt::Any assoc_;
  rt::Any rules_;
  rt::Any messages_;
  rt::Map<std::string, yvalid::RuleFunc> ruleFuncMap_;
  bool useAssocInsteadOfObjectAttributes_ = false;
  bool bail_ = false;
  bool foreach_ = false;
  bool caseInsensitive_ = false;
};

// A validator with the default translation manager, no custom rules, no
// data and every switch off.
ValidatorPtr New();

// Registers a custom rule for every validator of the process; it replaces
// a built-in rule of the same name. Start-up code registers, before any
// validation runs: the registry takes no lock.
void RegisterRule(const std::string& rule, RuleFunc f);

struct TagValue {
  std::string Alias;
  std::string Rule;
  std::string Message;
};
// A field tag's text split into its alias name (before "@"), its rule text
// (up to "#") and its message text (after "#"), each trimmed.
TagValue ParseTagValue(std::string_view tag);

}  // namespace yvalid
