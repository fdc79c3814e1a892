/*
 * Tests the joining of endpoint texts and the storing and reading of metadata, including the
 * difference between a stored nil and an absent key.
 */
#include "net/ysvc/ysvc.h"

#include <gtest/gtest.h>

namespace {

// An endpoint with a given host and port, so that no registry is needed.
class FixedEndpoint final : public ysvc::Endpoint {
 public:
  FixedEndpoint(std::string host, rt::Int port) : host_(std::move(host)), port_(port) {}
  std::string Host() const override { return host_; }
  rt::Int Port() const override { return port_; }
  std::string String() const override { return host_ + ":" + std::to_string(static_cast<std::int64_t>(port_)); }

 private:
  std::string host_;
  rt::Int port_;
};

TEST(Endpoints, StringJoinsTheEndpoints) {
  EXPECT_EQ(ysvc::Endpoints{}.String(), "");
  ysvc::Endpoints two{{std::make_shared<FixedEndpoint>("10.0.0.1", 80), std::make_shared<FixedEndpoint>("h", 8080)}};
  EXPECT_EQ(two.String(), "10.0.0.1:80,h:8080");
}

TEST(Metadata, SetsGetsAndIsEmpty) {
  EXPECT_TRUE(ysvc::IsEmpty(nullptr));
  ysvc::Metadata m;
  EXPECT_TRUE(ysvc::IsEmpty(&m));
  m.Set("a", 1);
  // "a" already holds 1, so reading 2 below shows that Sets replaces the value of a present key.
  m.Sets(rt::AnyMap{{"b", "x"}, {"a", 2}});
  EXPECT_FALSE(m.IsEmpty());
  EXPECT_EQ(m.Get("a")->Val(), rt::Any(2));
  EXPECT_EQ(m.Get("b")->Val(), rt::Any("x"));
  m.Set("nil", nullptr);
  EXPECT_TRUE(m.Get("nil")->IsNil());  // a Var holding nil
  EXPECT_TRUE(m.Get("absent").IsNil());  // no Var
}

}  // namespace
