// The rules that compare the value with another field's value, named by the
// pattern: as texts ("same", "different", ...) or as numbers ("gt", ...).
#include "util/yconv/yconv.h"
#include "util/yvalid/internal/builtin/rules.h"

namespace builtin {

namespace {

rt::error FailAgainst(const RunInput& in, const detail::OtherField& other, const std::string& other_text) {
  return detail::Fail(in, {{"{field1}", other.key}, {"{value1}", other_text}});
}

// The named field is present and its text equals the value's text.
rt::error Same(const RunInput& in) {
  const detail::OtherField other = detail::FindField(in, in.RulePattern);
  const std::string other_text = yconv::String(other.value);
  if (!other.key.empty() && detail::SameText(detail::Text(in), other_text, in.Option.CaseInsensitive)) return nullptr;
  return FailAgainst(in, other, other_text);
}

// The named field is absent or its text differs from the value's text.
rt::error Different(const RunInput& in) {
  const detail::OtherField other = detail::FindField(in, in.RulePattern);
  const std::string other_text = yconv::String(other.value);
  if (other.key.empty() || !detail::SameText(detail::Text(in), other_text, in.Option.CaseInsensitive)) return nullptr;
  return FailAgainst(in, other, other_text);
}

// Both texts are numbers and pass orders them as asked.
template <class Pass>
rt::error CompareNumbers(const RunInput& in, Pass pass) {
  const detail::OtherField other = detail::FindField(in, in.RulePattern);
  const std::string other_text = yconv::String(other.value);
  double mine = 0;
  double theirs = 0;
  if (detail::ReadFloat(detail::Text(in), mine) && detail::ReadFloat(other_text, theirs) && pass(mine, theirs)) {
    return nullptr;
  }
  return FailAgainst(in, other, other_text);
}

}  // namespace

rt::error RuleSame::Run(const RunInput& in) const { return Same(in); }
rt::error RuleEq::Run(const RunInput& in) const { return Same(in); }
rt::error RuleDifferent::Run(const RunInput& in) const { return Different(in); }
rt::error RuleNotEq::Run(const RunInput& in) const { return Different(in); }

rt::error RuleGT::Run(const RunInput& in) const {
  return CompareNumbers(in, [](double a, double b) { return a > b; });
}
rt::error RuleGTE::Run(const RunInput& in) const {
  return CompareNumbers(in, [](double a, double b) { return a >= b; });
}
rt::error RuleLT::Run(const RunInput& in) const {
  return CompareNumbers(in, [](double a, double b) { return a < b; });
}
rt::error RuleLTE::Run(const RunInput& in) const {
  return CompareNumbers(in, [](double a, double b) { return a <= b; });
}

}  // namespace builtin
