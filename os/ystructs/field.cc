/*
 * Reads a field's tag, one key at a time or as a whole. The readers of single keys end in
 * TagLookup, which finds the value and replaces its placeholders once. TagMap goes through
 * ParseTag instead and processes the values further.
 */
#include <initializer_list>

#include "internal/utils/text.h"
#include "internal/rt/tag.h"
#include "os/ystructs/ystructs.h"
#include "util/ytag/ytag.h"

namespace ystructs {

namespace {

// The Tag of the first key whose value is not empty.
std::string FirstTag(const Field& f, std::initializer_list<std::string_view> keys) {
  // A key that is present but empty is passed over like an absent one: default:"" d:"dv" gives
  // "dv".
  for (std::string_view key : keys) {
    std::string value = f.Tag(key);
    if (!value.empty()) return value;
  }
  return std::string();
}

}  // namespace

rt::Kind Field::OriginalKind() const {
  // Works on the declared type, so a nil pointer does not matter: **int gives Int.
  const rt::Type* t = Field.Decl->type();
  while (t->kind == rt::Kind::Ptr && t->elem) t = t->elem;
  return t->kind;
}

std::string Field::Tag(std::string_view key) const { return TagLookup(key).first; }

std::pair<std::string, bool> Field::TagLookup(std::string_view key) const {
  std::optional<std::string> value = rt::LookupTag(TagStr(), key);
  if (!value) return {std::string(), false};
  return {ytag::Parse(*value), true};
}

rt::Map<std::string, std::string> Field::TagMap() const {
  rt::Map<std::string, std::string> map = ParseTag(TagStr());
  // ParseTag has already replaced placeholders once, so this second pass resolves those the first
  // brought in: "{dOuter}" becomes "see {dInner}", then "see inner".
  for (auto& [key, value] : map) value = utils::StripSlashes(ytag::Parse(value));
  return map;
}

std::string Field::TagJsonName() const {
  std::string json = Tag("json");
  // Without a comma find gives npos, and substr keeps the whole value.
  return json.substr(0, json.find(','));
}

std::string Field::TagDefault() const { return FirstTag(*this, {"default", "d"}); }
std::string Field::TagParam() const { return FirstTag(*this, {"param", "p"}); }
std::string Field::TagValid() const { return FirstTag(*this, {"valid", "v"}); }
std::string Field::TagDescription() const { return FirstTag(*this, {"description", "dc", "des"}); }
std::string Field::TagSummary() const { return FirstTag(*this, {"summary", "sm", "sum"}); }
std::string Field::TagAdditional() const { return FirstTag(*this, {"additional", "ad"}); }
std::string Field::TagExample() const { return FirstTag(*this, {"example", "eg"}); }

}  // namespace ystructs
