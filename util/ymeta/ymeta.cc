#include "util/ymeta/ymeta.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "internal/rt/typeof.h"

namespace ymeta {
namespace {

// The field named name as Go's FieldByName finds it: breadth first through
// embedded records (through pointers too), a record type met at a shallower
// depth not looked into again; the depth that has the name decides, and two
// there (also one type reached by two paths) are none.
const rt::StructField* FieldByName(const rt::Type* record, std::string_view name) {
  std::vector<const rt::Type*> level{record};
  std::set<const rt::Type*> visited;
  while (!level.empty()) {
    std::map<const rt::Type*, int> paths;
    for (const rt::Type* type : level) ++paths[type];
    const rt::StructField* found = nullptr;
    int count = 0;
    std::vector<const rt::Type*> next;
    for (const auto& [type, times] : paths) {
      if (!visited.insert(type).second) continue;
      for (const rt::StructField& field : type->fields) {
        if (field.name == name) {
          found = &field;
          count += times;
        } else if (field.embedded) {
          const rt::Type* embedded = field.type();
          if (embedded->kind == rt::Kind::Ptr) embedded = embedded->elem;
          if (embedded->kind == rt::Kind::Struct) next.insert(next.end(), std::min(times, 2), embedded);
        }
      }
    }
    if (count > 0) return count == 1 ? found : nullptr;
    level = std::move(next);
  }
  return nullptr;
}

}  // namespace

rt::Map<std::string, std::string> Data(const ystructs::Object& object) {
  auto [type, err] = ystructs::StructType(object);
  if (err) return nullptr;
  const rt::StructField* field = FieldByName(type.get(), "Meta");
  if (field == nullptr || field->type() != rt::TypeOf<Meta>()) return rt::Map<std::string, std::string>::Make();
  return ystructs::ParseTag(field->tag);
}

rt::Ptr<yvar::Var> Get(const ystructs::Object& object, std::string_view key) {
  const rt::Map<std::string, std::string> data = Data(object);
  const std::string* value = data.Find(std::string(key));
  return value != nullptr ? yvar::New(*value) : nullptr;
}

}  // namespace ymeta
