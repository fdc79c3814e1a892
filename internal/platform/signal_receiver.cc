// Receivers of signals: each has a queue; the subscriptions of all of them
// are one never-destroyed table under one lock.
#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "internal/platform/signal_source.h"
#include "internal/rt/context.h"

namespace platform {

namespace detail {

// Shared by the receiver, the table and the wake-up functions, so it lives until the last of them
// lets go. mu guards pending and stopped; signals is filled before the queue enters the table and
// is read without mu.
struct SignalQueue {
  std::vector<Signal> signals;  // what it is subscribed to; fixed
  std::mutex mu;
  std::condition_variable cv;
  std::deque<Signal> pending;
  bool stopped = false;
};

}  // namespace detail

namespace {

using detail::kSignalKinds;
using detail::SignalQueue;

struct Subscriptions {
  // Taken before a queue's mu where both are held, as in DeliverSignal; Stop takes them one after
  // the other.
  std::mutex mu;
  std::array<std::vector<std::shared_ptr<SignalQueue>>, kSignalKinds> by_signal;

  static Subscriptions& Get() {
    // Never destroyed: signals may arrive while the process ends.
    static Subscriptions* subscriptions = new Subscriptions();
    return *subscriptions;
  }

  void Add(const std::shared_ptr<SignalQueue>& queue) {
    std::lock_guard lock(mu);
    for (Signal sig : queue->signals) {
      auto& receivers = by_signal[static_cast<std::size_t>(sig)];
      // Only the first receiver changes the disposition: on POSIX a second StartCatching would
      // save our own handler as the earlier one.
      if (receivers.empty()) detail::StartCatching(sig);
      receivers.push_back(queue);
    }
  }

  void Remove(const std::shared_ptr<SignalQueue>& queue) {
    std::lock_guard lock(mu);
    for (Signal sig : queue->signals) {
      auto& receivers = by_signal[static_cast<std::size_t>(sig)];
      const auto before = receivers.size();
      std::erase(receivers, queue);
      // The test of before keeps a repeated Stop, such as the destructor's after an explicit one,
      // from giving the signal back twice.
      if (before > 0 && receivers.empty()) detail::StopCatching(sig);
    }
  }
};

}  // namespace

bool detail::DeliverSignal(Signal sig) {
  Subscriptions& subscriptions = Subscriptions::Get();
  std::lock_guard lock(subscriptions.mu);
  const auto& receivers = subscriptions.by_signal[static_cast<std::size_t>(sig)];
  for (const std::shared_ptr<SignalQueue>& queue : receivers) {
    std::lock_guard queue_lock(queue->mu);
    // A full queue drops the new signal and keeps the older ones.
    if (queue->pending.size() < kSignalBacklog) queue->pending.push_back(sig);
    queue->cv.notify_all();
  }
  return !receivers.empty();
}

SignalReceiver Notify(std::initializer_list<Signal> signals) {
  auto queue = std::make_shared<SignalQueue>();
  std::vector<Signal> wanted(signals);
  if (wanted.empty()) wanted = {Signal::Hangup, Signal::Interrupt, Signal::Quit, Signal::Terminate};
  for (Signal sig : wanted) {
    const bool known = std::find(queue->signals.begin(), queue->signals.end(), sig) != queue->signals.end();
    // A duplicate would put the queue in the table twice and deliver the signal double.
    // {Terminate, Terminate, Kill} leaves Terminate; {Kill} alone leaves a receiver subscribed to
    // nothing, since the defaults are chosen before this filter.
    if (sig != Signal::Kill && !known) queue->signals.push_back(sig);
  }
  Subscriptions::Get().Add(queue);
  return SignalReceiver(std::move(queue));
}

SignalReceiver& SignalReceiver::operator=(SignalReceiver&& other) noexcept {
  if (this != &other) {
    Stop();
    queue_ = std::move(other.queue_);
  }
  return *this;
}

SignalReceiver::~SignalReceiver() { Stop(); }

void SignalReceiver::Stop() {
  if (!queue_) return;
  Subscriptions::Get().Remove(queue_);
  std::lock_guard lock(queue_->mu);
  queue_->stopped = true;
  queue_->cv.notify_all();
}

std::optional<Signal> SignalReceiver::Receive() { return Receive(rt::Background()); }

std::optional<Signal> SignalReceiver::Receive(const rt::Context& ctx) {
  if (!queue_) return std::nullopt;
  const std::shared_ptr<SignalQueue> queue = queue_;
  // The context's end wakes the wait; the function holds the queue, since
  // it may run after this call has returned.
  rt::StopFunc stop_waking = rt::AfterFunc(ctx, [queue] {
    // Under the lock, the wake cannot fall between the waiter's check of ctx and its sleep.
    std::lock_guard lock(queue->mu);
    queue->cv.notify_all();
  });
  std::unique_lock lock(queue->mu);
  queue->cv.wait(lock, [&] { return !queue->pending.empty() || queue->stopped || ctx.Err() != nullptr; });
  std::optional<Signal> got;
  // An ended context wins over a pending signal, which stays queued for the next call. A stop does
  // not, so signals queued before it can still be read.
  if (!queue->pending.empty() && ctx.Err() == nullptr) {
    got = queue->pending.front();
    queue->pending.pop_front();
  }
  // Released first, since the function that stop_waking calls off takes the same lock.
  lock.unlock();
  stop_waking();
  return got;
}

}  // namespace platform
