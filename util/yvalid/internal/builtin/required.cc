// The presence rules: "required" and the "required-*" family.
#include <string>
#include <vector>

#include "internal/empty/empty.h"
#include "internal/reflection/reflection.h"
#include "internal/utils/text.h"
#include "util/yconv/yconv.h"
#include "util/yvalid/internal/builtin/rules.h"

namespace builtin {

namespace {

// Texts, maps, lists and arrays without characters or elements, and any
// other value whose text is empty (an absent value, a nil pointer, a zero
// time value).
bool IsRequiredEmpty(const rt::Ptr<yvar::Var>& value) {
  if (!value) return true;
  const rt::Any held = value->Val();
  const reflection::OriginValueAndKindOutput origin = reflection::OriginValueAndKind(held);
  switch (origin.OriginKind) {
    case rt::Kind::String:
    case rt::Kind::Map:
    case rt::Kind::Slice:
    case rt::Kind::Array:
      return origin.OriginValue.Len() == 0;
    default:
      return yconv::String(held).empty();
  }
}

rt::error Require(const RunInput& in, bool required) {
  return required && IsRequiredEmpty(in.Value) ? detail::Fail(in) : nullptr;
}

// A listed field is empty when it is absent or empty.
bool FieldEmpty(const RunInput& in, const std::string& name) {
  const detail::OtherField other = detail::FindField(in, name);
  return other.key.empty() || empty::IsEmpty(other.value);
}

// Whether some field,value pair of the pattern holds: the field's text
// equals the value. The pattern must have an even number of items.
bool AnyPairHolds(const RunInput& in, const std::vector<std::string>& items) {
  for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
    const detail::OtherField other = detail::FindField(in, items[i]);
    if (detail::SameText(yconv::String(other.value), items[i + 1], in.Option.CaseInsensitive)) return true;
  }
  return false;
}

// How many listed fields are empty, and how many are listed.
std::pair<std::size_t, std::size_t> CountEmpty(const RunInput& in) {
  const std::vector<std::string> names = utils::Split(in.RulePattern, ",");
  std::size_t empties = 0;
  for (const std::string& name : names) empties += FieldEmpty(in, name) ? 1 : 0;
  return {empties, names.size()};
}

}  // namespace

rt::error RuleRequired::Run(const RunInput& in) const { return Require(in, true); }

rt::error RuleRequiredIf::Run(const RunInput& in) const {
  const std::vector<std::string> items = utils::Split(in.RulePattern, ",");
  return Require(in, items.size() % 2 == 0 && AnyPairHolds(in, items));
}

rt::error RuleRequiredUnless::Run(const RunInput& in) const {
  const std::vector<std::string> items = utils::Split(in.RulePattern, ",");
  return Require(in, items.size() % 2 != 0 || !AnyPairHolds(in, items));
}

rt::error RuleRequiredWith::Run(const RunInput& in) const {
  const auto [empties, count] = CountEmpty(in);
  return Require(in, empties < count);
}

rt::error RuleRequiredWithAll::Run(const RunInput& in) const {
  const auto [empties, count] = CountEmpty(in);
  return Require(in, empties == 0);
}

rt::error RuleRequiredWithout::Run(const RunInput& in) const {
  const auto [empties, count] = CountEmpty(in);
  return Require(in, empties > 0);
}

rt::error RuleRequiredWithoutAll::Run(const RunInput& in) const {
  const auto [empties, count] = CountEmpty(in);
  return Require(in, empties == count);
}

}  // namespace builtin
