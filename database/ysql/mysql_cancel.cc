/*
 * Opens MySQL connections and stops a statement that blocks on one. Running records the
 * connection's server id and socket under the mutex for the length of a call; Fire hands them to a
 * helper thread that runs Kill, so the busy MYSQL handle is not touched from outside. Running's
 * destructor joins that helper, which keeps a late stop from hitting the connection's next
 * statement. Running marks must not nest, since the inner one's end would clear the outer one's
 * flag.
 */
#include "database/ysql/mysql_cancel.h"

#include <sys/socket.h>

#include <string>

#include "database/ysql/errors.h"
#include "internal/rt/format.h"

namespace ysql {

namespace {

void LibraryInit() {
  // mysql_init would do it on first use, but not safely from two threads.
  static std::once_flag once;
  std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

void Kill(const MysqlSource& source, unsigned long thread, my_socket fd) {
  auto [side, err] = MysqlConnect(source);
  bool done = false;
  if (!err) {
    const std::string kill = "KILL QUERY " + std::to_string(thread);
    done = mysql_real_query(side, kill.data(), kill.size()) == 0;
    mysql_close(side);
  }
  // Without a side connection the statement's own connection is dropped.
  if (!done) ::shutdown(fd, SHUT_RDWR);
}

}  // namespace

rt::Result<MYSQL*> MysqlConnect(const MysqlSource& s) {
  LibraryInit();
  MYSQL* m = mysql_init(nullptr);
  if (m == nullptr) return {nullptr, rt::NewError("mysql: out of memory")};
  mysql_options(m, MYSQL_SET_CHARSET_NAME, s.charset.c_str());
  const unsigned protocol = s.IsUnix() ? MYSQL_PROTOCOL_SOCKET : MYSQL_PROTOCOL_TCP;
  mysql_options(m, MYSQL_OPT_PROTOCOL, &protocol);
  const unsigned no = 0;
  // Without this the server could ask the client to send a local file.
  mysql_options(m, MYSQL_OPT_LOCAL_INFILE, &no);
  if (s.connect_timeout > 0) mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &s.connect_timeout);
  if (s.read_timeout > 0) mysql_options(m, MYSQL_OPT_READ_TIMEOUT, &s.read_timeout);
  if (s.write_timeout > 0) mysql_options(m, MYSQL_OPT_WRITE_TIMEOUT, &s.write_timeout);
  const char* host = s.IsUnix() ? "localhost" : s.host.c_str();
  const char* db = s.database.empty() ? nullptr : s.database.c_str();
  if (mysql_real_connect(m, host, s.user.c_str(), s.password.c_str(), db, s.IsUnix() ? 0 : s.port,
                         s.IsUnix() ? s.socket.c_str() : nullptr, 0) == nullptr) {
    // The code and texts live in the handle, so they are copied before mysql_close frees it.
    const unsigned code = mysql_errno(m);
    std::string message = mysql_error(m);
    std::string text = rt::Sprintf("Error %d (%s): %s", rt::Int(code), std::string(mysql_sqlstate(m)), message);
    mysql_close(m);
    return {nullptr, std::make_shared<ServerError>(code, std::move(message), std::move(text))};
  }
  return {m, nullptr};
}

MysqlCancel::MysqlCancel(const MysqlSource& source) : side_(source) {
  // A stop that cannot reach the server gives up soon and drops the socket.
  constexpr unsigned kSideTimeout = 5;
  for (unsigned* t : {&side_.connect_timeout, &side_.read_timeout, &side_.write_timeout}) {
    // 0 means "not set" and would leave the wait to the library, so it is capped too: 0 and 30
    // become 5, while 2 stays 2.
    if (*t == 0 || *t > kSideTimeout) *t = kSideTimeout;
  }
}

MysqlCancel::~MysqlCancel() {
  if (killer_.joinable()) killer_.join();
}

MysqlCancel::Running::Running(MysqlCancel& cancel, MYSQL* conn) : cancel_(cancel) {
  const unsigned long thread = mysql_thread_id(conn);
  const my_socket socket = mysql_get_socket(conn);
  std::lock_guard lock(cancel_.mu_);
  cancel_.running_ = true;
  cancel_.thread_ = thread;
  cancel_.socket_ = socket;
}

MysqlCancel::Running::~Running() {
  {
    std::lock_guard lock(cancel_.mu_);
    cancel_.running_ = false;
  }
  // No stop may land after the call: wait for the one under way.
  if (cancel_.killer_.joinable()) cancel_.killer_.join();
}

void MysqlCancel::Fire() {
  std::lock_guard lock(mu_);
  // fired_ is never reset, so at most one helper is started in this object's life and killer_ is
  // never assigned while joinable, which would end the program.
  if (!running_ || fired_) return;
  fired_ = true;
  // side_ may go by reference because both destructors join the helper before side_ can go away.
  killer_ = std::thread(Kill, std::cref(side_), thread_, socket_);
}

bool MysqlCancel::Fired() const {
  std::lock_guard lock(mu_);
  return fired_;
}

}  // namespace ysql
