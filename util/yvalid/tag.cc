// Tag texts: "alias@rules#messages", and the pairing of their messages with
// their rules.
#include <functional>
#include <unordered_map>

#include "internal/intlog/intlog.h"
#include "internal/utils/kinds.h"
#include "internal/utils/text.h"
#include "text/yregex/yregex.h"
#include "util/yconv/yconv.h"
#include "util/yvalid/checker.h"

namespace yvalid {

namespace {
// Group 2 is the alias, 3 the rules and 5 the messages; groups 1 and 4 only make their parts
// optional. Adding or removing a group shifts the indexes used below.
constexpr std::string_view kTagPattern = R"(\s*((\w+)\s*@){0,1}\s*([^#]+)\s*(#\s*(.*)){0,1}\s*)";
}  // namespace

// For example, "pass@password|same:Pass2#A|B" gives the alias "pass", the rules
// "password|same:Pass2" and the messages "A|B". A text that does not match is logged and gives
// three empty parts.
TagValue ParseTagValue(std::string_view tag) {
  auto [match, err] = yregex::MatchString(kTagPattern, tag);
  if (err || match.Len() < 6) {
    intlog::Errorf(rt::Background(), "invalid validation tag value: %s", tag);
    return {};
  }
  return {.Alias = std::string(utils::TrimSpace(match[2])),
          .Rule = std::string(utils::TrimSpace(match[3])),
          .Message = std::string(utils::TrimSpace(match[5]))};
}

namespace detail {

namespace {

// The is_transparent mark, together with std::equal_to<>, lets the cache be searched by
// string_view without building a string on each hit.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Past this many texts a thread's cache starts afresh.
constexpr std::size_t kMaxCachedTags = 4096;

}  // namespace

// The reference points into this thread's cache and lasts until a later call on the thread clears
// it, so copy what must outlive that.
const TagValue& ParseFieldTag(std::string_view tag) {
  thread_local std::unordered_map<std::string, TagValue, TextHash, std::equal_to<>> parsed;
  if (const auto it = parsed.find(tag); it != parsed.end()) return it->second;
  // Clearing comes before the insertion, so the entry returned below is never the one discarded.
  if (parsed.size() >= kMaxCachedTags) parsed.clear();
  return parsed.emplace(std::string(tag), ParseTagValue(tag)).first->second;
}

// Pairs by position: rules "required|length:3,16" with messages "A|B" give required A and length
// B. Surplus messages are dropped.
void PairTagMessages(CustomMessages& messages, const std::string& name, const TagValue& tag) {
  if (tag.Message.empty()) return;
  const std::vector<std::string> texts = utils::Split(tag.Message, "|");
  const std::vector<std::string> pieces = utils::Split(tag.Rule, "|");
  rt::AnyMap field;
  // Messages already held as a map for this name are kept and added to; a value of another kind is
  // replaced.
  if (rt::Any* existing = messages.Find(name); existing && utils::IsMap(*existing)) field = yconv::Map(*existing);
  if (field.IsNil()) field = rt::AnyMap::Make();
  for (std::size_t k = 0; k < texts.size() && k < pieces.size(); ++k) {
    const std::string text(utils::TrimSpace(texts[k]));
    // An empty text still uses up its position, so "|B" gives a message to the second rule alone.
    if (text.empty()) continue;
    const std::string_view piece = pieces[k];
    field.Set(std::string(utils::TrimSpace(piece.substr(0, piece.find(':')))), rt::Any(text));
  }
  messages.Set(name, rt::Any(field));
}

// A list keeps its order in rules. If an alias repeats, both entries stay there, while nameToRule
// holds the last one.
ExplicitRules Checker::ReadRules() const {
  ExplicitRules out{.messages = CustomMessages::Make(), .nameToRule = rt::Map<std::string, std::string>::Make()};
  if (v_.rules_.IsNil()) return out;
  if (utils::IsMap(v_.rules_)) {
    out.nameToRule = yconv::MapStrStr(v_.rules_);
    for (const auto& [name, rule] : out.nameToRule) out.rules.push_back({.Name = name, .Rule = rule});
    return out;
  }
  if (!utils::IsSlice(v_.rules_)) return out;
  for (const std::string& text : yconv::Strings(v_.rules_)) {
    const TagValue tag = ParseTagValue(text);
    // Without an alias there is no field name to attach the rules to.
    if (tag.Alias.empty()) continue;
    out.rules.push_back({.Name = tag.Alias, .Rule = tag.Rule});
    out.nameToRule.Set(tag.Alias, tag.Rule);
    PairTagMessages(out.messages, tag.Alias, tag);
  }
  return out;
}

}  // namespace detail
}  // namespace yvalid
