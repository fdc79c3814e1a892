// Services of the service registry as the framework's other packages see
// them: endpoints and metadata. The registry itself is not part of this
// program.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/rt/any.h"
#include "internal/rt/scalar.h"

namespace ysvc {

// An address a service listens on.
class Endpoint {
 public:
  virtual ~Endpoint() = default;
  virtual std::string Host() const = 0;
  virtual rt::Int Port() const = 0;
  // "host:port".
  virtual std::string String() const = 0;
};

using EndpointPtr = std::shared_ptr<const Endpoint>;

struct Endpoints {
  std::vector<EndpointPtr> items;
  // The endpoints' texts joined with ","; empty text for none.
  std::string String() const;
};

// What describes a service. Not locked: users that share one lock it.
class Metadata {
 public:
  Metadata() = default;
  void Set(std::string key, rt::Any value) { data_.Set(std::move(key), std::move(value)); }
  void Sets(const rt::AnyMap& values);
  // The value of key; nil when absent.
  rt::Any Get(std::string_view key) const;
  bool IsEmpty() const { return data_.Empty(); }

 private:
  rt::AnyMap data_ = rt::AnyMap::Make();
};

// Metadata that may be absent: absent metadata is empty.
inline bool IsEmpty(const Metadata* m) { return m == nullptr || m->IsEmpty(); }

// A registered service.
class Service {
 public:
  virtual ~Service() = default;
  virtual std::string GetName() const = 0;
  virtual Endpoints GetEndpoints() const = 0;
  virtual const Metadata& GetMetadata() const = 0;
};

using ServicePtr = std::shared_ptr<const Service>;

}  // namespace ysvc
