// The errors of socket operations, in the shapes Go's net package gives
// them: "read tcp 127.0.0.1:5000->127.0.0.1:6000: i/o timeout".
#pragma once

#include <string>

#include "internal/rt/error.h"

namespace ytcp::detail {

// A failed operation on a connection (Go's *net.OpError).
class OpError final : public rt::ErrorBase {
 public:
  OpError(std::string op, std::string source, std::string addr, rt::error err)
      : op_(std::move(op)), source_(std::move(source)), addr_(std::move(addr)), err_(std::move(err)) {}
  const rt::error& Err() const { return err_; }
  bool Timeout() const;
  std::string Error() const override;
  const rt::Type* GoType() const override;

 private:
  std::string op_;
  std::string source_;
  std::string addr_;
  rt::error err_;
};

// The system call that failed and its error number ("connect: connection
// refused", Go's *os.SyscallError).
rt::error SyscallError(const char* call, int number);
// The error number of the system call an OpError failed in, else 0.
int ErrorNumber(const rt::error& err);
// A deadline that passed ("i/o timeout").
const rt::error& ErrDeadlineExceeded();
// An operation on a closed connection ("use of closed network connection").
const rt::error& ErrClosed();

}  // namespace ytcp::detail
