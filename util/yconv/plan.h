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
  // A field name keys can reach, and the field indexes that lead to it
  // through embedded records (none when the name reaches no field, or two
  // at one depth).
  struct Target {
    std::string name;
    std::vector<int> path;
    bool reachable = false;
    std::vector<std::string> tags;  // the tag values that name this field
  };
  struct Loose {
    std::string text;  // without symbols
    const Target* target;
  };
  const rt::Type* type = nullptr;                         // the record type
  std::unordered_map<std::string, Target> targets;        // by field name
  std::vector<Loose> names;                               // the public fields that are not embedded
  std::vector<Loose> tags;                                // first tag pieces, one per tagged field
  std::unordered_map<std::string, const Target*> by_tag;  // whole tag value

  // The field a key reaches: the mapping's entry, a whole tag value, then
  // the loose comparison against tags and then names. A name given by the
  // mapping that the plan does not know is looked up into found.
  const Target* Find(const std::string& key, const rt::Map<std::string, std::string>& mapping,
                     Target& found) const;
  // The field of a record of the plan's type: invalid when the target
  // reaches no field or a pointer on the way is nil.
  static rt::Value Field(const rt::Value& record, const Target& target);
};

// The plan of the record's type, made on first use from this record (its
// embedded pointers already allocated); an error of the tag reading is
// returned and nothing kept.
rt::Result<const FieldPlan*> PlanOf(const rt::Value& record, std::string_view priority_tag);

}  // namespace yconv::detail
