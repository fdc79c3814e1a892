// The rules of numbers and sizes: ranges, lengths in characters, number and
// truth-value texts.
#include <cstdint>
#include <string>
#include <vector>

#include "internal/rt/utf8.h"
#include "internal/utils/text.h"
#include "util/yvalid/internal/builtin/rules.h"

namespace builtin {

namespace {

// The pattern's two comma-separated bounds, each trimmed; a missing or
// unreadable bound is 0.
template <class T, class Read>
std::pair<T, T> Bounds(std::string_view pattern, Read read) {
  const std::vector<std::string> parts = utils::Split(pattern, ",");
  T bounds[2] = {0, 0};
  for (std::size_t i = 0; i < 2 && i < parts.size(); ++i) {
    if (!read(utils::TrimSpace(parts[i]), bounds[i])) bounds[i] = 0;
  }
  return {bounds[0], bounds[1]};
}

std::int64_t CharCount(const RunInput& in) { return static_cast<std::int64_t>(rt::RuneCount(detail::Text(in))); }

// The value is a number and pass accepts it against the pattern, read whole
// as a number; an unreadable pattern fails.
template <class Pass>
rt::error NumberAgainstPattern(const RunInput& in, std::string_view placeholder, Pass pass) {
  double bound = 0;
  const bool bound_ok = detail::ReadFloat(in.RulePattern, bound);
  double value = 0;
  if (bound_ok && detail::ReadFloat(detail::Text(in), value) && pass(value, bound)) return nullptr;
  return detail::Fail(in, {{placeholder, detail::FloatText(bound_ok ? bound : 0)}});
}

// The value's character count and pass accepts it against the pattern,
// read whole as an integer; an unreadable pattern fails.
template <class Pass>
rt::error CountAgainstPattern(const RunInput& in, std::string_view placeholder, Pass pass) {
  std::int64_t bound = 0;
  const bool bound_ok = detail::ReadInt(in.RulePattern, bound);
  if (!bound_ok) bound = 0;
  if (bound_ok && pass(CharCount(in), bound)) return nullptr;
  return detail::Fail(in, {{placeholder, std::to_string(bound)}});
}

}  // namespace

rt::error RuleBetween::Run(const RunInput& in) const {
  const auto [min, max] = Bounds<double>(in.RulePattern, detail::ReadFloat);
  double value = 0;
  if (detail::ReadFloat(detail::Text(in), value) && min <= value && value <= max) return nullptr;
  return detail::Fail(in, {{"{min}", detail::FloatText(min)}, {"{max}", detail::FloatText(max)}});
}

rt::error RuleMin::Run(const RunInput& in) const {
  return NumberAgainstPattern(in, "{min}", [](double v, double bound) { return v >= bound; });
}

rt::error RuleMax::Run(const RunInput& in) const {
  return NumberAgainstPattern(in, "{max}", [](double v, double bound) { return v <= bound; });
}

rt::error RuleLength::Run(const RunInput& in) const {
  const auto [min, max] = Bounds<std::int64_t>(in.RulePattern, detail::ReadInt);
  const std::int64_t count = CharCount(in);
  if (min <= count && count <= max) return nullptr;
  return detail::Fail(in, {{"{min}", std::to_string(min)}, {"{max}", std::to_string(max)}});
}

rt::error RuleMinLength::Run(const RunInput& in) const {
  return CountAgainstPattern(in, "{min}", [](std::int64_t n, std::int64_t bound) { return n >= bound; });
}

rt::error RuleMaxLength::Run(const RunInput& in) const {
  return CountAgainstPattern(in, "{max}", [](std::int64_t n, std::int64_t bound) { return n <= bound; });
}

rt::error RuleSize::Run(const RunInput& in) const {
  return CountAgainstPattern(in, "{size}", [](std::int64_t n, std::int64_t bound) { return n == bound; });
}

rt::error RuleInteger::Run(const RunInput& in) const {
  std::int64_t n = 0;
  return detail::ReadInt(detail::Text(in), n) ? nullptr : detail::Fail(in);
}

rt::error RuleFloat::Run(const RunInput& in) const {
  double f = 0;
  return detail::ReadFloat(detail::Text(in), f) ? nullptr : detail::Fail(in);
}

rt::error RuleBoolean::Run(const RunInput& in) const {
  // boolMap: the texts "boolean" accepts.
  static constexpr std::string_view kBoolMap[] = {"1", "true", "on", "yes", "", "0", "false", "off", "no"};
  const std::string text = utils::ToLower(detail::Text(in));
  for (std::string_view accepted : kBoolMap) {
    if (text == accepted) return nullptr;
  }
  return detail::Fail(in);
}

}  // namespace builtin
