/*
 * Builds a type's full name and lists its field names from the wrapped descriptor, which must not
 * be null for either.
 */
#include "os/ystructs/ystructs.h"

namespace ystructs {

std::string Type::Signature() const { return type_->pkg_path + "/" + type_->name; }

rt::Strings Type::FieldKeys() const {
  rt::Strings keys = rt::Strings::Make(type_->fields.size());
  for (std::size_t i = 0; i < type_->fields.size(); ++i) keys[i] = type_->fields[i].name;
  return keys;
}

}  // namespace ystructs
