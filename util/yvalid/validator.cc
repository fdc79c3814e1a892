/*
 * Validation requests are built by copying: a setter clones the validator, changes the clone and
 * returns it, and nothing is checked until Run. Run hands the validator and context to a Checker,
 * which sends maps and structs to their field checks and other data to a single-value check.
 * Custom rules come from a map carried by the validator and from a process-wide map without a
 * lock, which RegisterRule must fill before validations start.
 */
#include "util/yvalid/checker.h"

#include "i18n/yi18n/yi18n.h"
#include "internal/reflection/reflection.h"
#include "internal/utils/kinds.h"
#include "util/yconv/yconv.h"
#include "util/yvalid/internal/builtin/builtin.h"

namespace yvalid {

namespace {

// customRuleFuncMap: the process-wide custom rules.
rt::Map<std::string, RuleFunc>& CustomRuleFuncMap() {
  // Allocated once and never deleted, so the rules stay usable while other static objects are
  // destroyed at exit.
  static auto* const rules = new rt::Map<std::string, RuleFunc>(rt::Map<std::string, RuleFunc>::Make());
  return *rules;
}

// The clone still shares its rule function map with v, so a change to that map must first give the
// copy a new one.
template <class F>
ValidatorPtr Modified(const Validator& v, F change) {
  ValidatorPtr copy = v.Clone();
  change(*copy);
  return copy;
}

}  // namespace

ValidatorPtr New() {
  ValidatorPtr v = rt::New<Validator>(Validator::Private{});
  v->i18nManager_ = yi18n::Instance();
  v->ruleFuncMap_ = rt::Map<std::string, RuleFunc>::Make();
  return v;
}

void RegisterRule(const std::string& rule, RuleFunc f) { CustomRuleFuncMap().Set(rule, std::move(f)); }

ValidatorPtr Validator::Clone() const { return rt::New<Validator>(*this); }

ValidatorPtr Validator::Bail() const {
  return Modified(*this, [](Validator& v) { v.bail_ = true; });
}

ValidatorPtr Validator::Foreach() const {
  return Modified(*this, [](Validator& v) { v.foreach_ = true; });
}

ValidatorPtr Validator::Ci() const {
  return Modified(*this, [](Validator& v) { v.caseInsensitive_ = true; });
}

ValidatorPtr Validator::Data(const rt::Any& data) const {
  // shared_from_this needs a validator owned by a shared pointer, which New and Clone provide. The
  // cast only drops const to fit the return type.
  if (data.IsNil()) return ValidatorPtr(std::const_pointer_cast<Validator>(shared_from_this()));
  return Modified(*this, [&](Validator& v) { v.data_ = data; });
}

ValidatorPtr Validator::Assoc(const rt::Any& assoc) const {
  if (assoc.IsNil()) return ValidatorPtr(std::const_pointer_cast<Validator>(shared_from_this()));
  return Modified(*this, [&](Validator& v) {
    v.assoc_ = assoc;
    v.useAssocInsteadOfObjectAttributes_ = true;
  });
}

ValidatorPtr Validator::I18n(const rt::Ptr<yi18n::Manager>& manager) const {
  return Modified(*this, [&](Validator& v) { v.i18nManager_ = manager; });
}

ValidatorPtr Validator::Rules(const rt::Any& rules) const {
  return Modified(*this, [&](Validator& v) { v.rules_ = rules; });
}

ValidatorPtr Validator::Messages(const rt::Any& messages) const {
  return Modified(*this, [&](Validator& v) { v.messages_ = messages; });
}

ValidatorPtr Validator::RuleFunc(const std::string& rule, yvalid::RuleFunc f) const {
  return RuleFuncMap(rt::Map<std::string, yvalid::RuleFunc>{{rule, std::move(f)}});
}

// The copy gets a map of its own, so that the receiver stays unchanged.
ValidatorPtr Validator::RuleFuncMap(const rt::Map<std::string, yvalid::RuleFunc>& m) const {
  return Modified(*this, [&](Validator& v) {
    v.ruleFuncMap_ = rt::Map<std::string, yvalid::RuleFunc>::Make(ruleFuncMap_.Len() + m.Len());
    for (const auto& [rule, f] : ruleFuncMap_) v.ruleFuncMap_.Set(rule, f);
    // Added last, so a function in m replaces an inherited one of the same name.
    for (const auto& [rule, f] : m) v.ruleFuncMap_.Set(rule, f);
  });
}

Error Validator::Run(const rt::Context& ctx) const { return detail::Checker(*this, ctx).Run(); }

namespace detail {

// Gives null when no such rule is registered; otherwise the pointer refers to the entry inside the
// shared map.
const RuleFunc* getCustomRuleFunc(std::string_view rule) { return CustomRuleFuncMap().Find(rule); }

bool IsKnownRule(std::string_view name, const rt::Map<std::string, RuleFunc>& own) {
  return builtin::GetRule(name) || own.Find(name) || getCustomRuleFunc(name);
}

Error Checker::Run() {
  if (v_.data_.IsNil()) return NewInternalError("InvalidParams", rt::NewError("no data passed for validation"));
  const rt::Kind kind = reflection::OriginValueAndKind(v_.data_).OriginKind;
  // A map or struct checked with a plain rule text, such as "json", is not split into fields but
  // goes to the single-value check below as a whole.
  const bool rules_fit = v_.rules_.IsNil() || utils::IsMap(v_.rules_) || utils::IsSlice(v_.rules_);
  if (kind == rt::Kind::Map && rules_fit) return doCheckMap(v_.data_);
  if (kind == rt::Kind::Struct && rules_fit) return doCheckStruct(v_.data_);
  // The associated data becomes the raw data here, so "same:Pass2" on a single value looks for
  // Pass2 in what Assoc was given.
  return doCheckValue({.Name = "",
                       .Value = v_.data_,
                       .Rule = yconv::String(v_.rules_),
                       .Messages = v_.messages_,
                       .DataRaw = v_.assoc_});
}

}  // namespace detail
}  // namespace yvalid
