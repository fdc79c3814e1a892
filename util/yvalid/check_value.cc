// The check of one value against one rule text.
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "errors/yerror/yerror.h"
#include "internal/reflection/reflection.h"
#include "internal/utils/text.h"
#include "util/yconv/yconv.h"
#include "util/yvalid/checker.h"
#include "util/yvalid/internal/builtin/builtin.h"

namespace yvalid::detail {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Every run of two or more white-space characters as one blank.
std::string FoldSpaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t end = i;
    while (end < text.size() && IsSpace(text[end])) ++end;
    if (end - i >= 2) {
      out.push_back(' ');
      i = end;
    } else {
      out.push_back(text[i]);
      ++i;
    }
  }
  return out;
}

// The rule items of a rule text; the pieces of a "regex" or "not-regex"
// pattern that holds "|" joined up again. An unknown item is returned in
// unknown.
std::vector<std::string> SplitItems(std::string_view rule, const rt::Map<std::string, RuleFunc>& own,
                                    std::string& unknown) {
  std::vector<std::string> items = utils::Split(utils::TrimSpace(rule), "|");
  for (std::size_t i = 0; i < items.size();) {
    const std::string_view item = items[i];
    if (IsKnownRule(item.substr(0, item.find(':')), own)) {
      ++i;
      continue;
    }
    if (i > 0 && (items[i - 1].starts_with("regex") || items[i - 1].starts_with("not-regex"))) {
      items[i - 1].append("|").append(item);
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    unknown = items[i];
    return {};
  }
  return items;
}

// The pattern trimmed of the default trim characters; most patterns have
// none at their ends, and are taken as they are.
std::string TrimPattern(std::string_view pattern) {
  const auto plain = [](char c) {
    return static_cast<unsigned char>(c) < 0x80 && utils::DefaultTrimChars().find(c) == std::string_view::npos;
  };
  if (pattern.empty() || (plain(pattern.front()) && plain(pattern.back()))) return std::string(pattern);
  return utils::Trim(pattern);
}

// An item as ruleRegex "^([\w-]+):{0,1}(.*)" reads it: the rule key, the
// longest run of letters, digits, "_" and "-" at its start, and the
// pattern, what follows an optional ":" up to a line break; both trimmed.
std::pair<std::string, std::string> SplitItem(std::string_view item) {
  std::size_t key_end = 0;
  while (key_end < item.size()) {
    const char c = item[key_end];
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) break;
    ++key_end;
  }
  std::string_view rest = item.substr(key_end);
  if (!rest.empty() && rest[0] == ':') rest.remove_prefix(1);
  rest = rest.substr(0, rest.find('\n'));
  return {std::string(item.substr(0, key_end)), TrimPattern(rest)};
}

// The rule's failure as the run keeps it: its placeholders filled, and a
// code-carrying error with a stack.
rt::error Finish(rt::error failure, const std::string& name, const rt::Any& value, const std::string& pattern) {
  std::string text = failure->Error();
  if (text.find('{') != std::string::npos) {
    const std::string value_text = yconv::String(value);
    text = FoldSpaces(builtin::FillPlaceholders(
        text, {{"{field}", name}, {"{value}", value_text}, {"{pattern}", pattern}, {"{attribute}", name}}));
    failure = rt::NewError(text);
  }
  if (!yerror::HasStack(failure)) return yerror::NewCode(ycode::CodeValidationFailed, text);
  if (yerror::Code(failure) == ycode::CodeNil) {
    if (auto* own = failure.As<yerror::ErrorObject>()) own->SetCode(ycode::CodeValidationFailed);
  }
  return failure;
}

}  // namespace

Error Checker::doCheckValue(const doCheckValueInput& in) {
  if (in.Rule.empty()) return nullptr;

  std::vector<std::string> positional;
  auto custom = rt::Map<std::string, std::string>::Make();
  const bool messages_positional = !in.Messages.IsNil() && in.Messages.type()->kind == rt::Kind::String;
  if (messages_positional) {
    positional = utils::Split(yconv::String(in.Messages), "|");
  } else if (!in.Messages.IsNil()) {
    for (const auto& [rule, message] : yconv::Map(in.Messages)) custom.Set(rule, yconv::String(message));
  }

  std::string unknown;
  const std::vector<std::string> items = SplitItems(in.Rule, v_.ruleFuncMap_, unknown);
  if (items.empty()) return NewInternalError("InvalidRules", rt::NewError("InvalidRules: " + unknown));

  bool bail = v_.bail_;
  bool foreach = v_.foreach_;
  bool ci = v_.caseInsensitive_;
  RuleErrors failures;
  const rt::Ptr<yvar::Var> data = yvar::New(in.DataRaw);
  rt::Ptr<yvar::Var> whole_value;
  for (std::size_t index = 0; index < items.size(); ++index) {
    auto [key, pattern] = SplitItem(items[index]);
    if (key == "bail" || key == "foreach" || key == "ci") {
      bail = bail || key == "bail";
      foreach = foreach || key == "foreach";
      ci = ci || key == "ci";
      continue;
    }
    if (messages_positional && index < positional.size()) {
      custom.Set(key, std::string(utils::TrimSpace(positional[index])));
    }
    const RuleFunc* custom_rule = v_.ruleFuncMap_.Find(key);
    if (!custom_rule) custom_rule = getCustomRuleFunc(key);
    const builtin::Rule* rule = custom_rule ? nullptr : builtin::GetRule(key);
    // A built-in rule uses its message only when it fails, and gives the
    // same answer for the same input, so its message is resolved when it
    // fails and the rule then runs again with it.
    std::optional<std::string> message;
    if (custom_rule) message = getErrorMessageByRule(key, custom);

    const bool each = foreach;
    foreach = false;
    rt::AnyList values;
    if (each) {
      values = yconv::Interfaces(in.Value);
    } else if (!whole_value) {
      whole_value = yvar::New(in.Value);
    }
    const std::size_t count = each ? values.Len() : 1;
    for (std::size_t i = 0; i < count; ++i) {
      const rt::Any& value = each ? values[i] : in.Value;
      const rt::Ptr<yvar::Var> var = each ? yvar::New(value) : whole_value;
      rt::error failure;
      if (custom_rule) {
        failure = (*custom_rule)(
            ctx_, RuleFuncInput{.Rule = items[index], .Message = *message, .Field = in.Name, .Value = var, .Data = data});
      } else {
        builtin::RunInput input{.RuleKey = key,
                                .RulePattern = pattern,
                                .Field = in.Name,
                                .Value = var,
                                .Data = data,
                                .Option = {.CaseInsensitive = ci},
                                .Record = in.Record};
        if (rule->Run(input)) {
          if (!message) message = getErrorMessageByRule(key, custom);
          input.Message = *message;
          failure = rule->Run(input);
        }
      }
      if (!failure) continue;
      if (failures.IsNil()) failures = RuleErrors::Make();
      failures.Set(key, Finish(std::move(failure), in.Name, value, pattern));
      if (bail) break;
    }
    if (bail && !failures.IsNil()) break;
  }
  if (failures.IsNil()) return nullptr;
  return NewError(ycode::CodeValidationFailed, {{.Name = in.Name, .Rule = in.Rule}}, ErrorMap{{in.Name, failures}});
}

}  // namespace yvalid::detail
