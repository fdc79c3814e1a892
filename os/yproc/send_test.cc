/*
 * Exercises message sending end to end against a receiver inside the test process, and the choice
 * of the mapping folder. A delivery case starts a Receiver, writes its port into a PortFile under
 * some pid, and calls Send, which finds the port through that file. The files go into the user's
 * real mapping folder, so cases without a child use pids that no process can have, and PortFile
 * removes its file at the end. The receiver's handler shares the last request under mu and counts
 * arrivals in got.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "errors/yerror/yerror.h"
#include "internal/json/json.h"
#include "internal/rt/format.h"
#include "net/ytcp/test_listener.h"
#include "net/ytcp/ytcp.h"
#include "os/yproc/message.h"
#include "os/yproc/port_files.h"
#include "os/yproc/yproc.h"

namespace {

namespace fs = std::filesystem;
using ytcp::testing::Listener;

// Ids no process can have (above the kernel's largest pid), one set per
// test process.
rt::Int FakePid(int k) { return rt::Int(std::int64_t{1} << 30) + std::int64_t{::getpid()} * 10 + k; }

std::string Folder() {
  auto [folder, err] = yproc::PortMappingFolder();
  EXPECT_FALSE(err);
  return folder;
}

// The port file of pid, removed again at the end of the test.
class PortFile {
 public:
  PortFile(rt::Int pid, std::string_view content, fs::perms perms = fs::perms(0600))
      : path_(Folder() + "/" + std::to_string(static_cast<std::int64_t>(pid))) {
    // The temporary stream is closed at the end of this statement, so the content is written
    // before the mode changes.
    std::ofstream(path_) << content;
    fs::permissions(path_, perms);
  }
  ~PortFile() { fs::remove(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A receiver that answers each request on a connection with reply (or
// hangs up without replying when reply is empty), keeping the last request.
struct Receiver {
  explicit Receiver(std::string reply)
      : listener([this, reply](int fd) {
          ytcp::Conn conn(::dup(fd));
          for (;;) {
            auto [body, err] = conn.RecvPkg();
            if (err) return;
            {
              std::lock_guard lock(mu);
              if (json::Unmarshal(body, &request)) return;
            }
            // Counted after the lock is dropped and before the reply, so a Send that got its
            // answer has been counted.
            got.Add();
            if (reply.empty() || conn.SendPkg(reply)) return;
          }
        }) {}
  std::mutex mu;
  yproc::MsgRequest request{};
  ytcp::testing::Events got;
  // Must stay the last member: its handler uses mu, request and got, which have to exist before it
  // starts and outlive it.
  Listener listener;
};

std::string Port(const Receiver& r) { return std::to_string(r.listener.port()); }

TEST(Send, DeliversTheRequestAndReadsTheReply) {
  Receiver receiver(R"({"Code":1,"Message":"","Data":null})");
  const rt::Int pid = FakePid(0);
  PortFile file(pid, Port(receiver));
  ASSERT_FALSE(yproc::Send(pid, rt::BytesOf("hello"), "group-a"));
  ASSERT_TRUE(receiver.got.Reached(1));
  std::lock_guard lock(receiver.mu);
  EXPECT_EQ(receiver.request.SenderPid, rt::Int(std::int64_t{::getpid()}));
  EXPECT_EQ(receiver.request.ReceiverPid, pid);
  EXPECT_EQ(receiver.request.Group, "group-a");
  EXPECT_EQ(rt::ToString(receiver.request.Data), "hello");
}

// Pins the wire form: fields in declaration order, and unset Data as null rather than an empty
// string.
TEST(Send, RequestIsJSONInFieldOrder) {
  yproc::MsgRequest request{};
  request.SenderPid = 7;
  request.ReceiverPid = 9;
  auto [body, err] = json::Marshal(request);
  ASSERT_FALSE(err);
  EXPECT_EQ(rt::ToString(body), R"({"SenderPid":7,"ReceiverPid":9,"Group":"","Data":null})");
}

// A reply with Code 0 turns its Message into the error; a hang-up with no reply surfaces as the
// end of the stream.
TEST(Send, RefusalsAndSilenceAreErrors) {
  struct Case {
    const char* reply;
    const char* text;  // empty: the end of the stream
  } cases[] = {
      {R"({"Code":0,"Message":"queue is full"})", "queue is full"},
      {"", ""},
  };
  for (const Case& c : cases) {
    Receiver receiver(c.reply);
    const rt::Int pid = FakePid(1);
    PortFile file(pid, Port(receiver));
    rt::error err = yproc::Send(pid, rt::BytesOf("x"));
    ASSERT_TRUE(err) << c.reply;
    if (*c.text != '\0') {
      EXPECT_EQ(err->Error(), c.text);
      EXPECT_EQ(yerror::Code(err), ycode::CodeNil);
    } else {
      EXPECT_TRUE(ytcp::IsEOF(err)) << err->Error();
    }
  }
}

TEST(Send, WithoutAUsablePortFileNothingIsDialled) {
  // This receiver would answer with Code 1, so a refusal can only come from the port file, and
  // accepted() staying 0 shows that no connection was made.
  Receiver receiver(R"({"Code":1})");
  const rt::Int pid = FakePid(2);
  const std::string want = rt::Sprintf("could not find port for pid \"%d\"", pid);
  auto expect_refused = [&](const char* why) {
    rt::error err = yproc::Send(pid, rt::BytesOf("x"));
    ASSERT_TRUE(err) << why;
    EXPECT_EQ(err->Error(), want) << why;
  };
  expect_refused("no file");
  // Among these, " 80" fails because the parser skips no blanks, "70000" exceeds 65535, and the
  // last is 16 bytes long, one more than ReadPortFile takes, though its value is 80.
  for (const char* content : {"", "abc", "0", "-5", " 80", "70000", "0000000000000080"}) {
    PortFile file(pid, content);
    expect_refused(content);
  }
  {
    // 0622 & 022 is 022, not 0, so the mode check refuses the file although its port is good.
    PortFile file(pid, Port(receiver), fs::perms(0622));
    expect_refused("writable by others");
  }
  // Giving a file to another user takes root, so other users skip this case.
  if (::geteuid() == 0) {
    PortFile file(pid, Port(receiver));
    ASSERT_EQ(::chown(file.path().c_str(), 65534, 65534), 0);
    expect_refused("another user's file");
  }
  {
    // The target has a good port, owner and mode; opening the link with O_NOFOLLOW is what fails.
    const std::string target = Folder() + "/target-" + std::to_string(::getpid());
    std::ofstream(target) << Port(receiver);
    fs::permissions(target, fs::perms(0600));
    const std::string link = Folder() + "/" + std::to_string(static_cast<std::int64_t>(pid));
    fs::create_symlink(target, link);
    expect_refused("a link");
    fs::remove(link);
    fs::remove(target);
  }
  EXPECT_EQ(receiver.listener.accepted(), 0);
}

TEST(MappingFolder, IsPrivateToTheUser) {
  const std::string folder = Folder();
  struct stat st{};
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::geteuid());
  EXPECT_NE(folder.find("yx_pid_port_mapping_" + std::to_string(::geteuid())), std::string::npos);
}

// Candidates that must be refused come first: a file, a link to a folder and, for root, a folder
// owned by another id.
TEST(MappingFolder, PassesOverWhatIsNotThisUsersPrivateFolder) {
  const fs::path root = fs::temp_directory_path() / ("yproc-mapping-" + std::to_string(::getpid()));
  fs::create_directories(root);
  const std::string file = (root / "a-file").string();
  std::ofstream(file) << "x";
  const std::string link = (root / "a-link").string();
  fs::create_directory(root / "elsewhere");
  fs::create_directory_symlink(root / "elsewhere", link);
  rt::Strings candidates{file, link};
  std::string foreign;
  if (::geteuid() == 0) {
    foreign = (root / "foreign").string();
    fs::create_directory(foreign);
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    candidates.Append(foreign);
  }
  auto [none, err] = yproc::detail::ChooseMappingFolder(candidates);
  ASSERT_TRUE(err);
  EXPECT_EQ(err->Error(), rt::Sprintf("cannot find available folder for storing pid to port mapping files in paths: %+v",
                                      candidates));

  const std::string open_folder = (root / "open").string();
  fs::create_directory(open_folder);
  fs::permissions(open_folder, fs::perms(0777));
  // Neither "made" nor "mapping" exists yet, so both are created; the open folder instead goes
  // from 0777 to 0700.
  const std::string fresh = (root / "made" / "mapping").string();
  for (const std::string& want : {open_folder, fresh}) {
    rt::Strings list = candidates;
    list.Append(want);
    auto [chosen, choose_err] = yproc::detail::ChooseMappingFolder(list);
    ASSERT_FALSE(choose_err);
    EXPECT_EQ(chosen, want);
    EXPECT_EQ(fs::status(want).permissions(), fs::perms(0700)) << want;
  }
  fs::remove_all(root);
}

// Pid() is 0 before Start, so Send refuses before looking for a port file.
TEST(ProcessSend, NeedsAStartedProcess) {
  auto p = yproc::NewProcess("/bin/sleep", {"5"});
  rt::error err = p->Send(rt::BytesOf("x"));
  ASSERT_TRUE(err);
  EXPECT_EQ(err->Error(), "invalid process");
  EXPECT_EQ(yerror::Code(err), ycode::CodeInvalidParameter);
}

TEST(ProcessSend, ReachesTheChildsPortThroughProcessAndManager) {
  auto manager = yproc::Manager::New();
  // Long enough to outlast the test on a loaded machine: Kill ends it.
  auto p = manager->NewProcess("/bin/sleep", {"300"}, {});
  auto [pid, err] = p->Start(rt::Background());
  ASSERT_FALSE(err);
  // sleep listens on nothing; this receiver stands in for it through a port file under the child's
  // pid.
  Receiver receiver(R"({"Code":1})");
  PortFile file(pid, Port(receiver));
  EXPECT_FALSE(p->Send(rt::BytesOf("one")));
  EXPECT_FALSE(manager->SendTo(pid, rt::BytesOf("two")));
  manager->Send(rt::BytesOf("three"));
  ASSERT_TRUE(receiver.got.Reached(3));
  EXPECT_EQ(receiver.listener.accepted(), 1) << "the pooled connection served all three";
  {
    std::lock_guard lock(receiver.mu);
    EXPECT_EQ(receiver.request.ReceiverPid, pid);
    EXPECT_EQ(receiver.request.Group, "");
  }
  ASSERT_FALSE(p->Kill());
}

}  // namespace
