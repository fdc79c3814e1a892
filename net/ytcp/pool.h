// The pool of idle connections to one address.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "net/ytcp/ytcp.h"

namespace ytcp::detail {

// Idle connections, oldest first, each with the end of its idle life. A
// connection that leaves the pool without being handed out (its life
// passed, or its peer closed it meanwhile) is closed.
class AddressPool : public std::enable_shared_from_this<AddressPool> {
 public:
  AddressPool(std::string address, ytime::Duration dial_timeout, ytime::Duration idle_life)
      : address_(std::move(address)), dial_timeout_(dial_timeout), idle_life_(std::int64_t{idle_life}) {}

  // The oldest live idle connection (status kIdle), else a new one (kOk).
  rt::Result<rt::Ptr<PoolConn>> Get();
  // A new connection to the address.
  rt::Result<rt::Ptr<Conn>> Dial() const { return NewConn(address_, dial_timeout_); }
  void Put(rt::Ptr<Conn> conn);
  // Closes the idle connections whose life has passed.
  void Expire();
  std::size_t IdleCount() const;

 private:
  using Clock = std::chrono::steady_clock;
  struct Idle {
    rt::Ptr<Conn> conn;
    Clock::time_point end;
  };

  const std::string address_;
  const ytime::Duration dial_timeout_;
  const std::chrono::nanoseconds idle_life_;
  mutable std::mutex mu_;
  std::deque<Idle> idle_;
};

// The pool of address, made at the first call with that call's time-out;
// pools live until the process ends.
std::shared_ptr<AddressPool> PoolOf(std::string_view address, ytime::Duration dial_timeout);

}  // namespace ytcp::detail
