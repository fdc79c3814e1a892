/*
 * Tests the round-robin selector through the Selector interface, as GetBuilder supplies it, and
 * the joining of addresses. FixedNode stands for a service instance with a given address, and Make
 * turns a list of addresses into Nodes.
 */
#include "net/ysel/ysel.h"

#include <gtest/gtest.h>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"

namespace {

class FixedNode final : public ysel::Node {
 public:
  explicit FixedNode(std::string address) : address_(std::move(address)) {}
  std::string Address() const override { return address_; }
  // The selector uses only the address, so no service is needed.
  ysvc::ServicePtr Service() const override { return nullptr; }

 private:
  std::string address_;
};

ysel::Nodes Make(std::initializer_list<const char*> addresses) {
  ysel::Nodes nodes;
  for (const char* a : addresses) nodes.items.push_back(std::make_shared<FixedNode>(a));
  return nodes;
}

TEST(RoundRobin, PicksInTurnAndStartsAgainAfterUpdate) {
  EXPECT_EQ(ysel::GetBuilder().Name(), "BalancerRoundRobin");
  auto selector = ysel::GetBuilder().Build();
  ASSERT_EQ(selector->Update(rt::Background(), Make({"a:1", "b:2", "c:3"})), nullptr);
  std::vector<std::string> picked;
  // Four picks from three nodes show the step back to the first.
  for (int i = 0; i < 4; ++i) picked.push_back(selector->Pick(rt::Background()).node->Address());
  EXPECT_EQ(picked, (std::vector<std::string>{"a:1", "b:2", "c:3", "a:1"}));
  // After four picks the position is 1, so without the reset in Update the next pick would be
  // "e:5" instead of "d:4".
  ASSERT_EQ(selector->Update(rt::Background(), Make({"d:4", "e:5"})), nullptr);
  EXPECT_EQ(selector->Pick(rt::Background()).node->Address(), "d:4");
}

TEST(RoundRobin, PickingFromNoNodesIsAnError) {
  auto selector = ysel::GetBuilder().Build();
  // A selector that was never updated has no nodes; the Update further down checks an explicitly
  // empty list as well.
  ysel::Picked p = selector->Pick(rt::Background());
  EXPECT_EQ(p.node, nullptr);
  ASSERT_NE(p.err, nullptr);
  EXPECT_EQ(yerror::Code(p.err), ycode::CodeNotFound);
  ASSERT_EQ(selector->Update(rt::Background(), ysel::Nodes{}), nullptr);
  EXPECT_NE(selector->Pick(rt::Background()).err, nullptr);
}

TEST(Nodes, StringJoinsAddresses) {
  EXPECT_EQ(ysel::Nodes{}.String(), "");
  EXPECT_EQ(Make({"a:1", "b:2"}).String(), "a:1,b:2");
}

}  // namespace
