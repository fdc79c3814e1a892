// Services of the service registry as the framework's other packages see
// them: endpoints and metadata. The registry itself is not part of this
// program.
//
//   ysvc::Metadata meta;
//   meta.Set("weight", 10);
//   meta.Get("weight")->Int();     // 10
//   meta.Get("zone").IsNil();      // true: no such key
//   service->GetEndpoints().String();   // "10.0.0.1:80,10.0.0.2:80"
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "container/yvar/yvar.h"
#include "internal/rt/any.h"
#include "internal/rt/map.h"
#include "internal/rt/ptr.h"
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
  // A Var of the value of key; nil when the key is absent.
  rt::Ptr<yvar::Var> Get(std::string_view key) const;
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
