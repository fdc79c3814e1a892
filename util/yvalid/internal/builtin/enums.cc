// "enums": the value must be one of the values registered for the type of
// the record field it is checked for.
#include <string>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/json/json.h"
#include "internal/reflection/reflection.h"
#include "util/yconv/yconv.h"
#include "util/ytag/ytag.h"
#include "util/yvalid/internal/builtin/rules.h"

namespace builtin {

namespace {

// The record whose field types name the enumerations: the raw data when it
// is a record, else (when the raw data is the map of values checked in
// place of a record's fields) the record being checked.
const rt::Type* RecordType(const RunInput& in) {
  const rt::Any data = in.Data ? in.Data->Val() : rt::Any();
  const reflection::OriginTypeAndKindOutput origin = reflection::OriginTypeAndKind(data);
  if (origin.OriginKind == rt::Kind::Struct) return origin.OriginType;
  if (origin.OriginKind == rt::Kind::Map && !in.Record.IsNil()) {
    const reflection::OriginTypeAndKindOutput record = reflection::OriginTypeAndKind(in.Record);
    if (record.OriginKind == rt::Kind::Struct) return record.OriginType;
  }
  return nullptr;
}

}  // namespace

rt::error RuleEnums::Run(const RunInput& in) const {
  const rt::Type* record = RecordType(in);
  if (!record) {
    return yerror::NewCode(ycode::CodeInvalidOperation,
                           "\"enums\" validation rule can only be used in struct validation currently");
  }
  const rt::StructField* field = nullptr;
  for (const rt::StructField& f : record->fields) {
    if (f.name == in.Field) {
      field = &f;
      break;
    }
  }
  if (!field) return nullptr;
  const rt::Type* type = field->type();
  const std::string type_name = type->pkg_path + "." + type->type_name;
  const std::string enums = ytag::GetEnumsByType(type_name);
  if (enums.empty()) return yerror::NewCodef(ycode::CodeInvalidOperation, "no enums found for type \"%s\"", type_name);
  rt::Any values;
  if (rt::error err = json::Unmarshal(rt::BytesOf(enums), &values)) return err;
  const std::string text = detail::Text(in);
  for (const std::string& allowed : yconv::Strings(values)) {
    if (allowed == text) return nullptr;
  }
  return detail::Fail(in, {{"{enums}", enums}});
}

}  // namespace builtin
