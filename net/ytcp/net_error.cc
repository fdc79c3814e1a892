/*
 * Makes the errors of TCP connections and tells them apart. An OpError names the operation and the
 * addresses around a cause, which may be a Syscall with its error number or one of the shared
 * errors. ErrorNumber, IsEOF and IsTimeout look through that layer, so callers can decide on the
 * cause without reading texts.
 */
#include "net/ytcp/net_error.h"

#include "errors/yerror/yerror.h"
#include "internal/platform/platform.h"
#include "internal/rt/typeof.h"
#include "net/ytcp/ytcp.h"

namespace ytcp {
namespace detail {
namespace {

// A failed system call: its name and error number, with the text "call: message".
class Syscall final : public rt::ErrorBase {
 public:
  Syscall(const char* call, int number) : call_(call), err_(number) {}
  int Number() const { return err_.Number(); }
  std::string Error() const override { return call_ + ": " + err_.Error(); }
  const rt::Type* GoType() const override { return rt::ErrorTypeOf<Syscall>("*os.SyscallError"); }

 private:
  std::string call_;
  platform::Errno err_;
};

class DeadlineExceeded final : public rt::ErrorBase {
 public:
  std::string Error() const override { return "i/o timeout"; }
  const rt::Type* GoType() const override {
    return rt::ErrorTypeOf<DeadlineExceeded>("*poll.DeadlineExceededError");
  }
};

class Closed final : public rt::ErrorBase {
 public:
  std::string Error() const override { return "use of closed network connection"; }
  const rt::Type* GoType() const override { return rt::ErrorTypeOf<Closed>("poll.errNetClosing"); }
};

// Whether err or one of the errors it wraps satisfies found.
template <class Found>
bool AnyInChain(rt::error err, Found found) {
  // Follows the chain of wrapped errors from the outside in.
  for (; err; err = yerror::Unwrap(err)) {
    if (found(err)) return true;
    // The cause inside an OpError is tested directly, so a match does not depend on Unwrap
    // reaching it.
    if (auto* op = err.As<OpError>()) {
      if (found(op->Err())) return true;
    }
  }
  return false;
}

}  // namespace

// Looks at the direct cause only, unlike IsTimeout, which searches the chain.
bool OpError::Timeout() const { return err_ == ErrDeadlineExceeded(); }

std::string OpError::Error() const {
  std::string text = op_ + " tcp ";
  if (!source_.empty()) text += source_ + "->";
  return text + addr_ + ": " + err_->Error();
}

const rt::Type* OpError::GoType() const { return rt::ErrorTypeOf<OpError>("*net.OpError"); }

rt::error SyscallError(const char* call, int number) { return std::make_shared<Syscall>(call, number); }

// Gives 0 unless err itself is an OpError directly around a Syscall. It does not unwrap, so it
// must be asked before more context is wrapped around the error.
int ErrorNumber(const rt::error& err) {
  auto* op = err.As<OpError>();
  auto* call = op == nullptr ? nullptr : op->Err().As<Syscall>();
  return call == nullptr ? 0 : call->Number();
}

const rt::error& ErrDeadlineExceeded() {
  // One shared object, never freed, that Timeout and IsTimeout compare against.
  static const auto* err = new rt::error(std::make_shared<DeadlineExceeded>());
  return *err;
}

const rt::error& ErrClosed() {
  static const auto* err = new rt::error(std::make_shared<Closed>());
  return *err;
}

}  // namespace detail

const rt::error& ErrEOF() {
  static const auto* err = new rt::error(rt::NewError("EOF"));
  return *err;
}

bool IsEOF(const rt::error& err) {
  // An EOF that was wrapped with more context still counts.
  return detail::AnyInChain(err, [](const rt::error& e) { return e == ErrEOF(); });
}

bool IsTimeout(const rt::error& err) {
  return detail::AnyInChain(err, [](const rt::error& e) { return e == detail::ErrDeadlineExceeded(); });
}

}  // namespace ytcp
