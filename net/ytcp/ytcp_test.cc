/*
 * Runs real TCP connections over the loopback against listeners whose handler functions play the
 * peer, and checks package framing, receive modes, retry counts, deadlines and error texts. A test
 * dials the listener's address, drives the connection, and compares what either side saw. Handlers
 * run concurrently with the test, so promises carry received bytes back and fix the order of
 * events. Whatever a handler uses must therefore be built before its listener and outlive it. One
 * test lowers a process limit and runs in a child process.
 */
#include "net/ytcp/ytcp.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <fstream>
#include <future>

#include "errors/yerror/yerror.h"
#include "internal/testutil/testutil.h"
#include "net/ytcp/package.h"
#include "net/ytcp/test_listener.h"

namespace {

using ytcp::testing::Listener;
using ytcp::testing::ReadN;
using ytcp::testing::WriteAll;

// A plain integer, so that products such as 30 * kMs stay integer arithmetic until they become a
// time-out.
constexpr std::int64_t kMs = ytime::Millisecond;

// Uses EXPECT because gtest's ASSERT macros need a function returning void. A failed dial is
// reported but does not stop the calling test.
rt::Ptr<ytcp::Conn> Dial(const Listener& l) {
  auto [conn, err] = ytcp::NewConn(l.address());
  EXPECT_FALSE(err) << testutil::ErrorText(err);
  return conn;
}

std::string Text(const rt::Bytes& b) { return rt::ToString(b); }

// A listener that hands the first n bytes it receives to the test.
struct Capture {
  // Serves a single connection: the handler sets the promise once it has its n bytes, and setting
  // it a second time would throw.
  explicit Capture(std::size_t n)
      : listener([this, n](int fd) { got.set_value(ReadN(fd, n)); }) {}
  // Can be called once, since a promise gives out its future a single time.
  std::string Wait() { return got.get_future().get(); }
  // Declared before the listener, so the promise exists before a handler can run and is destroyed
  // after the listener.
  std::promise<std::string> got;
  Listener listener;
};

TEST(Package, HeaderIsTheLastBytesOfTheBigEndianLength) {
  struct Case {
    rt::Int header_size;
    std::size_t length;
    // Built with an explicit length, because a zero byte would end a plain literal. 300 is 1 * 256
    // + 44, so two bytes give 01 2c and three give 00 01 2c.
    std::string header;
  } cases[] = {
      {0, 300, std::string("\x01\x2c", 2)},
      {1, 3, std::string("\x03", 1)},
      {3, 300, std::string("\x00\x01\x2c", 3)},
      {4, 300, std::string("\x00\x00\x01\x2c", 4)},
      {2, 0, std::string("\x00\x00", 2)},
  };
  for (const Case& c : cases) {
    // Waits for header and data together, so a header of the wrong width shifts the data and fails
    // the comparison. With length 0 the two header bytes are the whole package.
    Capture capture(c.header.size() + c.length);
    auto conn = Dial(capture.listener);
    const std::string data(c.length, 'd');
    ytcp::PkgOption option;
    option.HeaderSize = c.header_size;
    ASSERT_FALSE(conn->SendPkg(data, option));
    EXPECT_EQ(capture.Wait(), c.header + data) << "header size " << c.header_size;
  }
}

// Covers three kinds of refusal: a header size outside 0 to 4, a limit that is negative or above
// 2147483647, and a limit too large for its header. 16777216 is one more than three bytes can
// hold.
TEST(Package, OptionsThatCannotFrameAreRefused) {
  struct Case {
    rt::Int header_size;
    rt::Int max_data_size;
    std::string text;
  } cases[] = {
      {5, 0, "package header size 5 definition exceeds max header size 4"},
      {-1, 0, "package header size -1 definition is negative"},
      {0, rt::Int(4294967296), "package data size 4294967296 definition exceeds allowed max data size 2147483647"},
      {0, -1, "package data size -1 definition is negative"},
      {1, 1000, "package data size 1000 definition exceeds max data size 255 of a 1-byte header"},
      {3, 16777216, "package data size 16777216 definition exceeds max data size 16777215 of a 3-byte header"},
  };
  Capture capture(1);
  auto conn = Dial(capture.listener);
  for (const Case& c : cases) {
    ytcp::PkgOption option;
    option.HeaderSize = c.header_size;
    option.MaxDataSize = c.max_data_size;
    rt::error err = conn->SendPkg("x", option);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->Error(), c.text);
    EXPECT_EQ(yerror::Code(err), ycode::CodeInvalidParameter);
    // The peer sends nothing and there is no deadline, so this returns because the option is
    // checked before any read.
    auto [data, recv_err] = conn->RecvPkg(option);
    ASSERT_TRUE(recv_err);
    EXPECT_EQ(recv_err->Error(), c.text);
  }
  // Nothing was written: the first byte to arrive is the one sent now.
  ASSERT_FALSE(conn->Send("!"));
  EXPECT_EQ(capture.Wait(), "!");
}

TEST(Package, DefaultLimitsFollowTheHeader) {
  auto [opt, err] = ytcp::detail::ResolvePkgOption({4, 0, {}});
  ASSERT_FALSE(err);
  // A four-byte header could express 4294967295, but the default limit stops at the largest signed
  // 32-bit value.
  EXPECT_EQ(opt.MaxDataSize, rt::Int(2147483647));
  Capture capture(1);
  auto conn = Dial(capture.listener);
  rt::error too_long = conn->SendPkg(std::string(300, 'x'), {1, 0, {}});
  ASSERT_TRUE(too_long);
  EXPECT_EQ(too_long->Error(), "data too long, data size 300 exceeds allowed max data size 255");
  EXPECT_EQ(yerror::Code(too_long), ycode::CodeInvalidParameter);
}

TEST(Package, RoundTripsAndRefusesOversizedHeaders) {
  Listener echo(ytcp::testing::EchoPackages);
  auto conn = Dial(echo);
  // An empty package must come back as an empty but non-nil value, and 65535 is the longest data a
  // default two-byte header can announce.
  for (const std::string& data : {std::string("ping"), std::string(), std::string(65535, 'z')}) {
    auto [reply, err] = conn->SendRecvPkg(data);
    ASSERT_FALSE(err);
    EXPECT_FALSE(reply.IsNil());
    EXPECT_EQ(Text(reply), data);
  }
  // The header 01 2c announces 300, which fits two bytes but exceeds the limit of 100 passed
  // below.
  Listener announcer([](int fd) { WriteAll(fd, std::string("\x01\x2c", 2) + std::string(300, 'a')); });
  auto conn2 = Dial(announcer);
  auto [data, err] = conn2->RecvPkg({0, 100, {}});
  ASSERT_TRUE(err);
  EXPECT_EQ(err->Error(), "invalid package size 300");
}

// The bytes of this process's address space ("VmSize" of its status).
std::uint64_t AddressSpace() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // substr(7) drops "VmSize:"; stoull then skips the blanks and stops before the unit. The
    // kernel reports kilobytes, so 20480 becomes 20971520 bytes.
    if (line.starts_with("VmSize:")) return std::stoull(line.substr(7)) * 1024;
  }
  return 0;
}

// Receives a package whose header announces the largest length and whose
// peer then sends three bytes and hangs up, with the address space held to
// a little above what the process uses now.
TEST(LyingHeader, Child) {
  // The limit set below stays with the process, so an ordinary run skips this test instead of
  // starving the tests after it.
  if (!testutil::InChild("LyingHeader.Child")) GTEST_SKIP() << "runs as a child of LyingHeader.CostsWhatArrives";
  // The literal is split because "abc" are hex digits and would otherwise be read as part of the
  // last escape. 7f ff ff ff is 2147483647, exactly the default limit, so the size check lets it
  // pass.
  Listener liar([](int fd) { WriteAll(fd, std::string("\x7f\xff\xff\xff" "abc", 7)); });
  auto conn = Dial(liar);
  // 512 << 20 is 536870912 bytes of headroom, about a quarter of the announced length. Reserving
  // the whole package up front would fail here.
  const rlimit limit{AddressSpace() + (512 << 20), RLIM_INFINITY};
  ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
  auto [data, err] = conn->RecvPkg({4, 0, {}});
  EXPECT_TRUE(ytcp::IsEOF(err)) << testutil::ErrorText(err);
  EXPECT_EQ(Text(data), "abc");
}

TEST(LyingHeader, CostsWhatArrives) {
  const testutil::ChildRun run = testutil::RunThisTestInChild("LyingHeader.Child", {});
  EXPECT_EQ(run.status, 0) << run.output;
}

TEST(Recv, Modes) {
  // One read gives at most 128 bytes, so the cases lie on, above and below that size. With -1 and
  // 128 bytes sent, the receive must look for more, find nothing, and still end without an error.
  struct Case {
    const char* name;
    rt::Int length;
    std::size_t sent;
    std::size_t want;
  } cases[] = {
      {"exactly length", 300, 300, 300},
      {"exactly a length beyond the first buffer", 300000, 300000, 300000},
      {"one read", 0, 200, 128},
      {"all of a full buffer", -1, 128, 128},
      {"all of several buffers", -1, 300, 300},
      {"all of a short read", -1, 50, 50},
  };
  for (const Case& c : cases) {
    // Waiting for written is limited to lengths of 0 or less: a write of 300000 bytes may block
    // until the test reads, so waiting for it first could hang.
    std::promise<void> written, done;
    Listener writer([&](int fd) {
      WriteAll(fd, std::string(c.sent, 'r'));
      written.set_value();
      // Were the peer to close here, the receive of all data could meet the end of the stream
      // instead of ending by the pause.
      done.get_future().wait();  // open, but silent
    });
    auto conn = Dial(writer);
    // Over the loopback a write has arrived once it returns, so a read of
    // what is there can see all of it at once.
    if (c.length <= 0) written.get_future().wait();
    auto [data, err] = conn->Recv(c.length);
    EXPECT_FALSE(err) << c.name;
    EXPECT_EQ(data.Len(), c.want) << c.name;
    EXPECT_TRUE(Text(data) == std::string(data.Len(), 'r')) << c.name << ": every byte as sent";
    // Releases the handler. The checks above are EXPECTs, so a failed one still reaches this line.
    done.set_value();
  }
}

// The pauses make a receive of 300 bytes span several arrivals. The last write then holds several
// messages, so each later receive must leave the bytes after its own end for the next one.
TEST(Recv, GathersDataWrittenInPieces) {
  Listener pieces([](int fd) {
    for (int i = 0; i < 3; ++i) {
      WriteAll(fd, std::string(100, static_cast<char>('a' + i)));
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    WriteAll(fd, "ab\r\nxyzenDrest\r\nend");
  });
  auto conn = Dial(pieces);
  auto [data, err] = conn->Recv(300);
  ASSERT_FALSE(err);
  EXPECT_EQ(Text(data), std::string(100, 'a') + std::string(100, 'b') + std::string(100, 'c'));
  auto [line, line_err] = conn->RecvLine();
  ASSERT_FALSE(line_err);
  EXPECT_EQ(Text(line), "ab\r");
  // "en" matches "EN" without letter case, and the final "D" matches exactly.
  auto [till, till_err] = conn->RecvTill("END");
  ASSERT_FALSE(till_err);
  EXPECT_EQ(Text(till), "xyzenD");
  auto [crlf, crlf_err] = conn->RecvTill("\r\n");
  ASSERT_FALSE(crlf_err);
  EXPECT_EQ(Text(crlf), "rest\r\n");
  // The last byte of the terminator compares exactly: "end" never matches "EnD".
  auto [rest, rest_err] = conn->RecvTill("EnD");
  EXPECT_TRUE(ytcp::IsEOF(rest_err));
  EXPECT_EQ(Text(rest), "end");
}

TEST(Recv, EndOfStreamStopsWithTheBytesRead) {
  Listener closer([](int fd) { WriteAll(fd, "ab"); });
  auto conn = Dial(closer);
  ytcp::Retry retry{3, kMs};
  auto [data, err] = conn->Recv(4, &retry);
  EXPECT_TRUE(ytcp::IsEOF(err));
  EXPECT_EQ(Text(data), "ab");
  EXPECT_EQ(retry.Count, rt::Int(3)) << "the end of the stream is never retried";
}

// Answers "pong" to "ping" once the test lets it.
struct HeldPong {
  // The handler plays one exchange: it reads "ping", holds until Answer, then replies. The closing
  // ReadN keeps the connection open after "pong", so a test does not meet the end of the stream
  // early.
  HeldPong()
      : listener([this](int fd) {
          if (ReadN(fd, 4) != "ping") return;
          answer.get_future().wait();
          WriteAll(fd, "pong");
          ReadN(fd, 1);
        }) {}
  // Frees a handler still waiting, before the members are destroyed, for tests that never call
  // Answer.
  ~HeldPong() { Answer(); }
  void Answer() {
    // The exchange lets the first call through alone; setting the promise twice would throw, and
    // the destructor calls this again.
    if (!answered.exchange(true)) answer.set_value();
  }
  std::promise<void> answer;
  std::atomic<bool> answered{false};
  Listener listener;
};

TEST(Retry, NoCountMakesNoFurtherAttempt) {
  for (rt::Int count : {rt::Int(0), rt::Int(-1)}) {
    HeldPong silent;
    auto conn = Dial(silent.listener);
    // A further attempt would first wait the whole interval.
    ytcp::Retry retry{count, 10 * ytime::Second};
    const auto start = std::chrono::steady_clock::now();
    // The silent peer makes the receive time out after 30 milliseconds. Finishing within 10
    // seconds shows that no retry interval was waited, for a count of 0 and of -1 alike.
    auto [data, err] = conn->SendRecvWithTimeout("ping", 4, 30 * kMs, &retry);
    EXPECT_TRUE(ytcp::IsTimeout(err)) << testutil::ErrorText(err);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(retry.Count, count);
  }
}

TEST(Retry, SendAndReceiveShareOneRecord) {
  HeldPong silent;
  auto conn = Dial(silent.listener);
  // The zero interval becomes 100 milliseconds at the first further attempt, so two attempts take
  // at least 200 milliseconds. No upper bound is checked, as a busy machine may take longer.
  ytcp::Retry retry{2, 0};
  const auto start = std::chrono::steady_clock::now();
  auto [data, err] = conn->SendRecvWithTimeout("ping", 4, 30 * kMs, &retry);
  EXPECT_TRUE(ytcp::IsTimeout(err)) << testutil::ErrorText(err);
  EXPECT_EQ(retry.Count, rt::Int(0)) << "the receive took both further attempts";
  EXPECT_EQ(std::int64_t{retry.Interval}, 100 * kMs);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200)) << "each waited the interval";
}

TEST(Deadline, BoundsOnlyTheWaiting) {
  HeldPong held;
  auto conn = Dial(held.listener);
  ASSERT_FALSE(conn->Send("ping"));
  auto [early, err] = conn->RecvWithTimeout(4, 0);
  EXPECT_TRUE(ytcp::IsTimeout(err)) << testutil::ErrorText(err);
  held.Answer();
  // IsStale serves as a probe for unread data; it must leave that data in place, because the next
  // receive expects all of "pong".
  ASSERT_TRUE(testutil::WaitFor([&] { return conn->IsStale(); })) << "the answer arrives";
  // A deadline that has passed already does not stop a read that finds its
  // data, as a retry after a time-out finds what arrived meanwhile.
  auto [late, late_err] = conn->RecvWithTimeout(4, 0);
  EXPECT_FALSE(late_err) << testutil::ErrorText(late_err);
  EXPECT_EQ(Text(late), "pong");
}

TEST(Deadline, TimeOutFormsSetTheDeadlineBack) {
  HeldPong held;
  auto conn = Dial(held.listener);
  auto [early, err] = conn->SendRecvWithTimeout("ping", 4, 20 * kMs);
  ASSERT_TRUE(err);
  EXPECT_TRUE(ytcp::IsTimeout(err));
  EXPECT_NE(err->Error().find("i/o timeout"), std::string::npos) << err->Error();
  held.Answer();
  auto [late, late_err] = conn->Recv(4);  // no deadline any more: waits for the answer
  ASSERT_FALSE(late_err);
  EXPECT_EQ(Text(late), "pong");
}

TEST(Deadline, ClosedConnectionRefusesDeadlines) {
  Listener echo(ytcp::testing::Echo);
  auto conn = Dial(echo);
  ASSERT_FALSE(conn->Close());
  rt::error err = conn->SetDeadline(ytime::StdTime::Now());
  ASSERT_TRUE(err);
  // rfind with position 0 tests for a prefix, leaving the wrapped cause free to follow.
  EXPECT_EQ(err->Error().rfind("SetDeadline for connection failed with \"", 0), 0u) << err->Error();
  EXPECT_NE(err->Error().find("use of closed network connection"), std::string::npos);
  // The zero time, which means no deadline, is refused on a closed connection too.
  EXPECT_TRUE(conn->SetDeadlineRecv({}));
  EXPECT_TRUE(conn->SetDeadlineSend({}));
}

TEST(Send, PeerThatHasGoneFailsWithoutSignalOrRetry) {
  Listener closer([](int) {});
  auto conn = Dial(closer);
  // Meeting the end of the stream first makes sure the peer's close has arrived before anything is
  // sent.
  auto [nothing, eof] = conn->Recv(1);
  ASSERT_TRUE(ytcp::IsEOF(eof)) << "the peer has gone";
  ytcp::Retry retry{3, ytime::Second};
  rt::error err;
  const std::string block(64 * 1024, 'w');
  // The first sends can succeed, since the system accepts data before the peer's reset comes back.
  // The loop allows 100 blocks of 64 KiB for the failure to show.
  for (int i = 0; i < 100 && !err; ++i) err = conn->Send(block, &retry);
  ASSERT_TRUE(err);
  EXPECT_EQ(retry.Count, rt::Int(3));
  const std::string text = err->Error();
  // Which of the two errors appears depends on when the reset arrives relative to the write.
  EXPECT_TRUE(text.find("broken pipe") != std::string::npos || text.find("connection reset") != std::string::npos)
      << text;
}

TEST(Dial, FailureNamesNetworkAddressAndTimeout) {
  std::string address;
  {
    // The listener is destroyed at the end of this block, leaving an address where nothing accepts
    // connections.
    Listener gone([](int) {});
    address = gone.address();
  }
  auto [conn, err] = ytcp::NewConn(address, 2 * ytime::Second);
  ASSERT_TRUE(err);
  EXPECT_EQ(err->Error(), "dial failed with network \"tcp\", address \"" + address +
                              "\", timeout \"2s\": dial tcp " + address + ": connect: connection refused");
}

}  // namespace
