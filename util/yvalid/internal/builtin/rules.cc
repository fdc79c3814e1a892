/*
 * Keeps one table of rules by name and supplies the helpers their Run methods share. A caller
 * looks a rule up with GetRule and runs it on a RunInput; the rule reads the value through Text,
 * and another field through FindField, then parses, compares or matches. It returns nullptr to
 * pass, or calls Fail, which puts the rule's values into the input's message. The table is built
 * on first use and only read afterwards, and the helpers keep no state between calls.
 */
#include "util/yvalid/internal/builtin/rules.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "internal/reflection/reflection.h"
#include "internal/rt/format.h"
#include "internal/rt/map.h"
#include "internal/utils/text.h"
#include "text/yregex/yregex.h"

namespace builtin {

namespace {

// ruleMap: every rule stored under its Name when the package starts.
const rt::Map<std::string, const Rule*>& RuleMap() {
  // The map is allocated once, on the first call, and is never freed, so references to it stay
  // valid until the program ends.
  static const auto* const rules = [] {
    auto* m = new rt::Map<std::string, const Rule*>(rt::Map<std::string, const Rule*>::Make(64));
// The braces give each expansion its own scope, so the name "rule" can repeat. The objects are
// static because the map keeps their addresses after the lambda returns.
#define YX_VALID_REGISTER_RULE(Type, name, message) \
  {                                                 \
    static const Type rule;                         \
    m->Set(std::string(rule.Name()), &rule);        \
  }
    YX_VALID_RULES(YX_VALID_REGISTER_RULE)
#undef YX_VALID_REGISTER_RULE
    return m;
  }();
  return *rules;
}

}  // namespace

// An unknown name gives nullptr, which callers must check before running the rule.
const Rule* GetRule(std::string_view name) {
  const Rule* const* rule = RuleMap().Find(name);
  return rule ? *rule : nullptr;
}

// Works in one pass from left to right and does not rescan inserted values, so a value that itself
// contains "{max}" stays as it is.
std::string FillPlaceholders(std::string_view text, std::initializer_list<Placeholder> placeholders) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t open = text.find('{', i);
    if (open == std::string_view::npos) break;
    out.append(text.substr(i, open - i));
    const Placeholder* hit = nullptr;
    for (const Placeholder& p : placeholders) {
      if (text.substr(open).starts_with(p.name)) {
        hit = &p;
        break;
      }
    }
    if (hit) {
      out.append(hit->value);
      i = open + hit->name.size();
    } else {
      // An unmatched brace is copied alone and the scan goes on right after it: with "{min}" as 3,
      // "{{min}" becomes "{3".
      out.push_back('{');
      i = open + 1;
    }
  }
  if (i < text.size()) out.append(text.substr(i));
  return out;
}

namespace detail {

std::string Text(const RunInput& in) { return in.Value ? in.Value->String() : std::string(); }

// An empty key in the result is how callers recognise an absent field.
OtherField FindField(const RunInput& in, std::string_view name) {
  if (!in.Data) return {};
  auto [key, value] = utils::MapPossibleItemByKey(in.Data->Map(), name);
  return {std::move(key), std::move(value)};
}

// Leaves out untouched on failure. The sign is taken off here because std::from_chars accepts no
// plus and the sign stands before "0x".
bool ReadFloat(std::string_view s, double& out) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // A second sign must be refused here, or from_chars would read the rest of "+-5" as -5.
  if (s.empty() || s[0] == '+' || s[0] == '-') return false;
  std::chars_format format = std::chars_format::general;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    // Hexadecimal floats need their binary exponent.
    if (s.empty() || s[0] == '+' || s[0] == '-' || s.find_first_of("pP") == std::string_view::npos) return false;
    // The hex format expects no "0x", hence its removal above: "0x1p4" reads as 16, while "0x10"
    // is refused.
    format = std::chars_format::hex;
  }
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, format);
  // The whole text must be used and the number must fit: "12abc" and "1e999" both fail.
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  out = negative ? -v : v;
  return true;
}

// Unlike ReadFloat, this can change out and still return false: "12a" leaves 12 there. Callers
// must reset it before using it after a failure.
bool ReadInt(std::string_view s, std::int64_t& out) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty() || s[0] == '+') return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

std::string FloatText(double f) { return rt::FormatFloat(f, 'f', -1, 64); }

bool SameText(std::string_view a, std::string_view b, bool case_insensitive) {
  return case_insensitive ? utils::EqualFold(a, b) : a == b;
}

rt::error Fail(const RunInput& in, std::initializer_list<Placeholder> placeholders) {
  return rt::NewError(placeholders.size() == 0 ? in.Message : FillPlaceholders(in.Message, placeholders));
}

TimeKind TimeKindOf(const rt::Any& value) {
  const reflection::OriginValueAndKindOutput origin = reflection::OriginValueAndKind(value);
  const rt::Value& v = origin.OriginValue;
  // A type counts as a time when it has an IsZero hook. Validity is tested first because type() is
  // dereferenced next.
  if (!v.IsValid() || !v.type()->hooks.IsZero) return {};
  return {.is_time = true, .zero = v.type()->hooks.IsZero(v.addr())};
}

// Both arguments have the same type, so swapping them would still compile; the pattern comes
// first.
bool Matches(std::string_view pattern, std::string_view text) { return yregex::IsMatchString(pattern, text); }

}  // namespace detail
}  // namespace builtin
