// The rules of sets, expressions and structure: "in", "not-in", "regex",
// "not-regex", "array", "json", and the decorators, which always pass.
#include <string>
#include <vector>

#include "internal/json/json.h"
#include "internal/reflection/reflection.h"
#include "internal/utils/text.h"
#include "util/yvalid/internal/builtin/rules.h"

namespace builtin {

namespace {

// Whether the value's text is one of the pattern's comma-separated values,
// each trimmed, the empty ones dropped.
bool InList(const RunInput& in) {
  const std::string text = detail::Text(in);
  for (const std::string& part : utils::Split(in.RulePattern, ",")) {
    const std::string item = utils::Trim(part);
    if (!item.empty() && detail::SameText(text, item, in.Option.CaseInsensitive)) return true;
  }
  return false;
}

}  // namespace

rt::error RuleBail::Run(const RunInput&) const { return nullptr; }
rt::error RuleCi::Run(const RunInput&) const { return nullptr; }
rt::error RuleForeach::Run(const RunInput&) const { return nullptr; }

rt::error RuleIn::Run(const RunInput& in) const { return InList(in) ? nullptr : detail::Fail(in); }

rt::error RuleNotIn::Run(const RunInput& in) const { return InList(in) ? detail::Fail(in) : nullptr; }

rt::error RuleRegex::Run(const RunInput& in) const {
  return detail::Matches(in.RulePattern, detail::Text(in)) ? nullptr : detail::Fail(in);
}

rt::error RuleNotRegex::Run(const RunInput& in) const {
  return detail::Matches(in.RulePattern, detail::Text(in)) ? detail::Fail(in) : nullptr;
}

rt::error RuleArray::Run(const RunInput& in) const {
  const rt::Kind kind = reflection::OriginValueAndKind(in.Value->Val()).OriginKind;
  if (kind == rt::Kind::Slice || kind == rt::Kind::Array) return nullptr;
  const std::string text = detail::Text(in);
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']' && json::Valid(in.Value->Bytes())) return nullptr;
  return detail::Fail(in);
}

rt::error RuleJson::Run(const RunInput& in) const {
  return json::Valid(in.Value->Bytes()) ? nullptr : detail::Fail(in);
}

}  // namespace builtin
