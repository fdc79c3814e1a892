// The date rules: date texts and formats, and times compared with another
// field's time.
#include "os/ytime/ytime.h"
#include "util/yconv/yconv.h"
#include "util/yvalid/internal/builtin/rules.h"

namespace builtin {

namespace {

constexpr std::string_view kDatePattern = R"(\d{4}[\.\-\_/]{0,1}\d{2}[\.\-\_/]{0,1}\d{2})";

// A time value passes when it is not zero; any other value when its text
// parses by the format.
rt::error CheckFormat(const RunInput& in, std::string_view format) {
  const detail::TimeKind kind = detail::TimeKindOf(in.Value->Val());
  if (kind.is_time) return kind.zero ? detail::Fail(in) : nullptr;
  auto [t, err] = ytime::StrToTimeFormat(detail::Text(in), format);
  return err ? detail::Fail(in) : nullptr;
}

// The value's time against the named field's time; pass tells whether the
// order of the two instants is the one asked for.
template <class Pass>
rt::error CompareTimes(const RunInput& in, Pass pass) {
  const detail::OtherField other = detail::FindField(in, in.RulePattern);
  const ytime::StdTime mine = yconv::Time(in.Value->Val());
  const ytime::StdTime theirs = yconv::Time(other.value);
  if (pass(mine, theirs)) return nullptr;
  return detail::Fail(in, {{"{field1}", other.key}, {"{value1}", yconv::String(other.value)}});
}

}  // namespace

rt::error RuleDate::Run(const RunInput& in) const {
  const detail::TimeKind kind = detail::TimeKindOf(in.Value->Val());
  if (kind.is_time && kind.zero) return detail::Fail(in);
  return detail::Matches(kDatePattern, detail::Text(in)) ? nullptr : detail::Fail(in);
}

rt::error RuleDatetime::Run(const RunInput& in) const { return CheckFormat(in, "Y-m-d H:i:s"); }

rt::error RuleDateFormat::Run(const RunInput& in) const { return CheckFormat(in, in.RulePattern); }

rt::error RuleAfter::Run(const RunInput& in) const {
  return CompareTimes(in, [](const ytime::StdTime& a, const ytime::StdTime& b) { return a.After(b); });
}

rt::error RuleAfterEqual::Run(const RunInput& in) const {
  return CompareTimes(in, [](const ytime::StdTime& a, const ytime::StdTime& b) { return !a.Before(b); });
}

rt::error RuleBefore::Run(const RunInput& in) const {
  return CompareTimes(in, [](const ytime::StdTime& a, const ytime::StdTime& b) { return a.Before(b); });
}

rt::error RuleBeforeEqual::Run(const RunInput& in) const {
  return CompareTimes(in, [](const ytime::StdTime& a, const ytime::StdTime& b) { return !a.After(b); });
}

}  // namespace builtin
