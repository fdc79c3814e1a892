// The one implementation of the validation Error: the failures by field and
// rule name, and the run's rule list that orders them.
#pragma once

#include <string>
#include <vector>

#include "errors/yerror/yerror.h"
#include "util/yvalid/yvalid.h"

namespace yvalid::detail {

// One entry of a check's rule list.
struct fieldRule {
  std::string Name;  // the field's name or alias, the key of its failures
  std::string Rule;  // the rule text
  bool IsMeta = false;                       // from a field of the meta-data type
  rt::Kind FieldKind = rt::Kind::Invalid;    // the field type's kind after following pointers
};
using FieldRules = std::vector<fieldRule>;

class validationError final : public rt::ErrorBase, public yerror::ICode, public yerror::ICurrent {
 public:
  // Plain failures become code-carrying errors of their trimmed text; the
  // rule list keeps the first rule of each name.
  validationError(ycode::Code code, FieldRules rules, ErrorMap errors);

  std::string Error() const override;
  ycode::Code Code() const override { return code_; }
  rt::error Current() const override { return FirstRule().second; }

  const ErrorMap& Maps() const { return errors_; }
  const FieldRules& Rules() const { return rules_; }
  std::pair<std::string, RuleErrors> FirstItem() const;
  std::pair<std::string, rt::error> FirstRule() const;
  rt::Slice<ErrorMap> Items() const;
  rt::Strings Strings() const;

 private:
  ycode::Code code_;
  FieldRules rules_;
  ErrorMap errors_;
  // The first item, found on first use; read by one task.
  mutable std::string firstKey_;
  mutable RuleErrors firstItem_;
};

// The internal failure of a run: the field "__InternalError__", one key.
Error NewInternalError(std::string_view key, rt::error failure);
Error NewError(ycode::Code code, FieldRules rules, ErrorMap errors);

inline constexpr std::string_view kInternalErrorField = "__InternalError__";

}  // namespace yvalid::detail
