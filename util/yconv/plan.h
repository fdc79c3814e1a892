// What record filling needs of a record type, found once per type and
// priority tag text: the public fields and their names without symbols,
// the tag values that name fields and their first pieces without symbols,
// and the way to each of these fields from the record.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "internal/rt/value.h"

namespace yconv::detail {

struct FieldPlan {
  struct Name {
    std::string name;
    std::string loose;  // without symbols
  };
  std::vector<Name> names;  // the public fields that are not embedded
  std::unordered_map<std::string, std::string> tag_names;  // whole tag value -> field name
  std::unordered_map<std::string, std::string> loose_tags;  // field name -> first tag piece without symbols
  // Field name -> field indexes from the record (through embedded records);
  // absent when the name reaches no field or two at one depth.
  std::unordered_map<std::string, std::vector<int>> paths;

  // The field name a key reaches: the mapping's entry, a whole tag value,
  // then the loose comparison against tags and then names; null for none.
  const std::string* Find(const std::string& key, const rt::Map<std::string, std::string>& mapping) const;
  // The named field of a record of the plan's type: invalid when it is
  // missing or a pointer on the way is nil.
  rt::Value Field(const rt::Value& record, const std::string& name) const;
};

// The plan of the record's type, made on first use from this record (its
// embedded pointers already allocated); an error of the tag reading is
// returned and nothing kept.
rt::Result<const FieldPlan*> PlanOf(const rt::Value& record, std::string_view priority_tag);

}  // namespace yconv::detail
