#include "os/ystructs/ystructs.h"

namespace ystructs {

std::string Type::Signature() const { return type_->pkg_path + "/" + type_->name; }

std::vector<std::string> Type::FieldKeys() const {
  std::vector<std::string> keys;
  keys.reserve(type_->fields.size());
  for (const rt::StructField& f : type_->fields) keys.push_back(f.name);
  return keys;
}

}  // namespace ystructs
