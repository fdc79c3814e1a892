/*
 * Runs pooled connections against real listeners on the loopback address and checks which ones are
 * used again, replaced or closed. Tests through NewPoolConn use the process-wide pools, while the
 * expiry test builds its own pool to choose the idle life. Accept counts and Events reported by
 * the handlers let the tests check what happened to the sockets as well as the status.
 */
#include <gtest/gtest.h>

#include <thread>

#include "internal/testutil/testutil.h"
#include "net/ytcp/pool.h"
#include "net/ytcp/test_listener.h"
#include "net/ytcp/ytcp.h"

namespace {

using ytcp::PoolConn;
using ytcp::testing::Listener;

// Each test talks to a listener of its own, so the pools by address start
// empty.
TEST(PoolConn, HealthyConnectionIsUsedAgain) {
  Listener echo(ytcp::testing::EchoPackages);
  std::string local;
  {
    auto [conn, err] = ytcp::NewPoolConn(echo.address());
    ASSERT_FALSE(err);
    EXPECT_EQ(conn->status(), PoolConn::kOk);
    auto [reply, send_err] = conn->SendRecvPkg("one");
    ASSERT_FALSE(send_err);
    EXPECT_EQ(rt::ToString(reply), "one");
    // The local port identifies the socket, so finding the same address later shows that the
    // connection itself came back.
    local = conn->conn()->LocalAddr();
    ASSERT_FALSE(conn->Close());
  }
  auto [again, err] = ytcp::NewPoolConn(echo.address());
  ASSERT_FALSE(err);
  EXPECT_EQ(again->status(), PoolConn::kIdle);
  EXPECT_EQ(again->conn()->LocalAddr(), local);
  auto [reply, send_err] = again->SendRecvPkg("two");
  ASSERT_FALSE(send_err);
  EXPECT_EQ(rt::ToString(reply), "two");
  EXPECT_EQ(echo.accepted(), 1);
}

TEST(PoolConn, FailedConnectionIsClosedNotPooled) {
  // Declared before the listener, so it outlives the handler threads that the listener's
  // destructor joins.
  ytcp::testing::Events peer_saw_end;
  Listener silent([&](int fd) {
    ytcp::testing::ReadN(fd, 1000);  // until the client closes
    peer_saw_end.Add();
  });
  {
    auto [conn, err] = ytcp::NewPoolConn(silent.address());
    ASSERT_FALSE(err);
    auto [data, recv_err] = conn->RecvWithTimeout(1, 10 * ytime::Millisecond);
    ASSERT_TRUE(recv_err);
    EXPECT_EQ(conn->status(), PoolConn::kFailed);
    ASSERT_FALSE(conn->Close());
  }
  EXPECT_TRUE(peer_saw_end.Reached(1));
  auto [fresh, err] = ytcp::NewPoolConn(silent.address());
  ASSERT_FALSE(err);
  EXPECT_EQ(fresh->status(), PoolConn::kOk);
}

TEST(PoolConn, IdleConnectionClosedByItsPeerIsReplaced) {
  // Serves one package per connection, then hangs up.
  Listener once([](int fd) {
    const std::string header = ytcp::testing::ReadN(fd, 2);
    // The low byte of the length is enough for these short texts: "first" has the header bytes 0
    // and 5.
    const std::string data = ytcp::testing::ReadN(fd, static_cast<unsigned char>(header[1]));
    ytcp::testing::WriteAll(fd, header + data);
  });
  for (const char* text : {"first", "second"}) {
    auto [conn, err] = ytcp::NewPoolConn(once.address());
    ASSERT_FALSE(err);
    // The second round gets kOk as well, because Get finds the pooled connection stale and dials.
    EXPECT_EQ(conn->status(), PoolConn::kOk) << text;
    auto [reply, send_err] = conn->SendRecvPkg(text);
    ASSERT_FALSE(send_err) << send_err->Error();
    EXPECT_EQ(rt::ToString(reply), text);
    // Without this wait, the second round could take the connection before the hang-up arrives and
    // see kIdle.
    ASSERT_TRUE(testutil::WaitFor([&] { return conn->conn()->IsStale(); })) << "the peer hangs up";
    ASSERT_FALSE(conn->Close());
  }
  EXPECT_EQ(once.accepted(), 2);
}

TEST(AddressPool, ExpiredConnectionsAreClosed) {
  struct Case {
    std::int64_t idle_life;
    std::size_t idle_after_expiry;
  };
  // With a life of 0 the end equals the moment of Put, so Expire finds it passed at once; with an
  // hour the connection stays.
  for (const Case c : {Case{ytime::Hour, 1}, Case{0, 0}}) {
    ytcp::testing::Events peer_saw_end;
    Listener watcher([&](int fd) {
      ytcp::testing::ReadN(fd, 1);
      peer_saw_end.Add();
    });
    auto pool = std::make_shared<ytcp::detail::AddressPool>(watcher.address(), ytime::Second, c.idle_life);
    {
      auto [conn, err] = pool->Get();
      ASSERT_FALSE(err);
      // A new connection counts as kOk, so closing it unused puts it in the pool.
      ASSERT_FALSE(conn->Close());
    }
    EXPECT_EQ(pool->IdleCount(), 1u) << c.idle_life;
    pool->Expire();
    EXPECT_EQ(pool->IdleCount(), c.idle_after_expiry) << c.idle_life;
    if (c.idle_after_expiry == 0) EXPECT_TRUE(peer_saw_end.Reached(1)) << "an expired connection is closed";
  }
}

TEST(AddressPool, ClosedPoolConnRefusesFurtherUse) {
  Listener echo(ytcp::testing::EchoPackages);
  auto [conn, err] = ytcp::NewPoolConn(echo.address());
  ASSERT_FALSE(err);
  ASSERT_FALSE(conn->Close());
  EXPECT_EQ(conn->conn(), nullptr);
  rt::error again = conn->SendPkg("x");
  ASSERT_TRUE(again);
  EXPECT_NE(again->Error().find("use of closed network connection"), std::string::npos);
  // A second Close reports the closed connection instead of pooling or closing anything twice.
  EXPECT_TRUE(conn->Close());
}

}  // namespace
