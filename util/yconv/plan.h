// The record filler's plan of a record type, for code that fills many
// records of one type (the ORM's rows): which field a key (a map key, a
// column name) fills, found once per key, and the filling of that field
// as Struct fills it.
//
//   auto [plan, err] = yconv::PlanOf(list.AppendZero(), "orm");
//   const yconv::FieldPlan::Target* id = plan->Find("id");  // once per column
//   for (...) err = plan->Fill(list.AppendZero(), *id, row_id);  // per row
//
// A plan is made once per record type and priority tag text, from the first
// record given (its embedded pointers already given records), and kept for
// the life of the process.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "internal/rt/value.h"

namespace yconv {

class FieldPlan {
 public:
  // A field name keys can reach, and the field indexes that lead to it
  // through embedded records (none when the name reaches no field, or two
  // at one depth).
  struct Target {
    std::string name;
    std::vector<int> path;
    bool reachable = false;
    std::vector<std::string> tags;  // the tag values that name this field
  };

  // The field a key fills: a whole tag value, then the loose comparison
  // (symbols dropped, case ignored) against tags and then names; null when
  // none.
  const Target* Find(std::string_view key) const;
  // Fills the field of record (a value of the plan's type) that target
  // names from value, as Struct binds a field: the hooks, the conversion
  // by type name, "error binding value to attribute" on a failure. A nil
  // exported embedded pointer on the way is given a record; an unexported
  // one leaves the field as it is.
  rt::error Fill(const rt::Value& record, const Target& target, const rt::Any& value) const;

  // The filler's own steps. Find with the caller's mapping of keys to
  // field names first; a name given by the mapping that the plan does not
  // know is looked up into found.
  const Target* Find(const std::string& key, const rt::Map<std::string, std::string>& mapping, Target& found) const;
  // The field of a record of the plan's type: invalid when the target
  // reaches no field or a pointer on the way is nil.
  static rt::Value Field(const rt::Value& record, const Target& target);

  struct Loose {
    std::string text;  // without symbols
    const Target* target;
  };
  const rt::Type* type = nullptr;                         // the record type
  std::unordered_map<std::string, Target> targets;        // by field name
  std::vector<Loose> names;                               // the public fields that are not embedded
  std::vector<Loose> tags;                                // first tag pieces, one per tagged field
  std::unordered_map<std::string, const Target*> by_tag;  // whole tag value
};

// The plan of the record's type (record is a record value) for the tags
// in priority_tag (comma-separated) before StructTagPriority; an error of
// the tag reading is returned and nothing kept.
rt::Result<const FieldPlan*> PlanOf(const rt::Value& record, std::string_view priority_tag);

}  // namespace yconv
