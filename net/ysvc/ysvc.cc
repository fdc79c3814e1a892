/*
 * Joins endpoint texts and keeps a service's metadata, whose values are handed out wrapped in a
 * Var.
 */
#include "net/ysvc/ysvc.h"

namespace ysvc {

std::string Endpoints::String() const {
  std::string out;
  for (const EndpointPtr& e : items) {
    if (!out.empty()) out += ',';
    out += e->String();
  }
  return out;
}

void Metadata::Sets(const rt::AnyMap& values) {
  for (const auto& [k, v] : values) data_.Set(k, v);
}

rt::Ptr<yvar::Var> Metadata::Get(std::string_view key) const {
  const rt::Any* v = data_.Find(std::string(key));
  // Only an absent key gives a nil pointer; a key that holds nil still gives a Var.
  return v != nullptr ? yvar::New(*v) : nullptr;
}

}  // namespace ysvc
