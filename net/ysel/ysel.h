// Choosing one node of a service for each request: selectors made by a
// builder, the round-robin one being the default.
//
//   auto selector = ysel::GetBuilder().Build();   // round robin
//   rt::error err = selector->Update(ctx, nodes);
//   ysel::Picked p = selector->Pick(ctx);   // p.node; p.done(ctx) when the request is over
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "net/ysvc/ysvc.h"

namespace ysel {

// One instance of a service at one address.
class Node {
 public:
  virtual ~Node() = default;
  virtual std::string Address() const = 0;
  virtual ysvc::ServicePtr Service() const = 0;
};

using NodePtr = std::shared_ptr<const Node>;

struct Nodes {
  std::vector<NodePtr> items;
  // The nodes' addresses joined with ","; empty text for none.
  std::string String() const;
};

// Called when the request sent to a picked node is done.
using DoneFunc = std::function<void(const rt::Context&)>;

struct Picked {
  NodePtr node;
  DoneFunc done;
  rt::error err;
};

class Selector {
 public:
  virtual ~Selector() = default;
  virtual rt::error Update(const rt::Context& ctx, Nodes nodes) = 0;
  virtual Picked Pick(const rt::Context& ctx) = 0;
};

class Builder {
 public:
  virtual ~Builder() = default;
  virtual std::string Name() const = 0;
  virtual std::shared_ptr<Selector> Build() const = 0;
};

// Hands out the nodes in turn, starting again at the first after each
// Update. Picking from no nodes is an error.
class SelectorRoundRobin final : public Selector {
 public:
  rt::error Update(const rt::Context& ctx, Nodes nodes) override;
  Picked Pick(const rt::Context& ctx) override;

 private:
  std::mutex mu_;
  Nodes nodes_;
  std::size_t next_ = 0;
};

class BuilderRoundRobin final : public Builder {
 public:
  std::string Name() const override { return "BalancerRoundRobin"; }
  std::shared_ptr<Selector> Build() const override { return std::make_shared<SelectorRoundRobin>(); }
};

// The builder selectors are made with: round robin.
const Builder& GetBuilder();

}  // namespace ysel
