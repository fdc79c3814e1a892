#include "internal/rt/context.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "internal/rt/panic.h"
#include "internal/rt/task.h"
#include "internal/rt/typeof.h"

namespace rt {

using Clock = std::chrono::system_clock;

namespace {

class DeadlineExceededError final : public ErrorBase {
 public:
  std::string Error() const override { return "context deadline exceeded"; }
  const Type* GoType() const override {
    return ErrorTypeOf<DeadlineExceededError>("context.deadlineExceededError");
  }
};

// The cancellation of one cancellable context. Children register a hook
// that cancels them with the same error; hooks run once, outside the lock.
class CancelState {
 public:
  error Err() {
    std::lock_guard lock(mu_);
    return err_;
  }

  void Wait() {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return err_ != nullptr; });
  }

  bool WaitFor(std::chrono::nanoseconds timeout) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, timeout, [&] { return err_ != nullptr; });
  }

  // Registers f to run at cancellation and returns its id; when the state
  // is already cancelled, runs f at once and returns 0.
  std::uint64_t OnCancel(std::function<void(const error&)> f) {
    error done;
    {
      std::lock_guard lock(mu_);
      if (!err_) {
        hooks_.emplace(++next_id_, std::move(f));
        return next_id_;
      }
      done = err_;
    }
    f(done);
    return 0;
  }

  void RemoveHook(std::uint64_t id) {
    std::lock_guard lock(mu_);
    hooks_.erase(id);
  }

  // Runs f when the state is cancelled, after the hooks (at once when it
  // already is): detaching from the parent and from the deadline timer.
  void AddCleanup(std::function<void()> f) {
    {
      std::lock_guard lock(mu_);
      if (!err_) {
        cleanups_.push_back(std::move(f));
        return;
      }
    }
    f();
  }

  void Cancel(const error& err) {
    std::map<std::uint64_t, std::function<void(const error&)>> hooks;
    std::vector<std::function<void()>> cleanups;
    {
      std::lock_guard lock(mu_);
      if (err_) return;
      err_ = err;
      hooks.swap(hooks_);
      cleanups.swap(cleanups_);
    }
    cv_.notify_all();
    for (auto& [id, f] : hooks) f(err);
    for (auto& f : cleanups) f();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  error err_;
  std::uint64_t next_id_ = 0;
  std::map<std::uint64_t, std::function<void(const error&)>> hooks_;
  std::vector<std::function<void()>> cleanups_;
};

// One task for every deadline of the process: it sleeps until the earliest
// one and cancels the contexts whose deadline has come.
class DeadlineTimer {
 public:
  using Key = std::pair<Clock::time_point, std::uint64_t>;

  static DeadlineTimer& Get() {
    // Never destroyed: the task outlives static destruction.
    static DeadlineTimer* timer = new DeadlineTimer();
    return *timer;
  }

  Key Add(Clock::time_point at, std::weak_ptr<CancelState> state) {
    std::lock_guard lock(mu_);
    if (!started_) {
      std::thread([this] { Run(); }).detach();
      started_ = true;
    }
    const Key key{at, ++next_id_};
    queue_.emplace(key, std::move(state));
    cv_.notify_one();
    return key;
  }

  // Takes the entry out unless the task already took it.
  void Remove(const Key& key) {
    std::lock_guard lock(mu_);
    queue_.erase(key);
  }

 private:
  void Run() {
    std::unique_lock lock(mu_);
    for (;;) {
      if (queue_.empty()) {
        cv_.wait(lock);
        continue;
      }
      auto first = queue_.begin();
      // A copy: the entry may be removed while the wait has let the lock go.
      const Clock::time_point at = first->first.first;
      if (Clock::now() < at) {
        cv_.wait_until(lock, at);
        continue;
      }
      std::weak_ptr<CancelState> state = std::move(first->second);
      queue_.erase(first);
      lock.unlock();
      if (auto s = state.lock()) s->Cancel(ErrDeadlineExceeded());
      lock.lock();
    }
  }

  std::mutex mu_;
  std::condition_variable cv_;
  bool started_ = false;
  std::uint64_t next_id_ = 0;
  std::map<Key, std::weak_ptr<CancelState>> queue_;
};

}  // namespace

namespace detail {

// One link of the chain. A value node holds a key and a value; every node
// knows the nearest cancellation state and deadline of its chain.
struct ContextNode {
  std::shared_ptr<const ContextNode> parent;
  bool has_value = false;
  Any key;
  Any value;
  std::shared_ptr<CancelState> state;
  std::optional<Clock::time_point> deadline;
};

}  // namespace detail

struct ContextAccess {
  static const std::shared_ptr<const detail::ContextNode>& Node(const Context& c) { return c.node_; }
  static Context Make(std::shared_ptr<const detail::ContextNode> n) { return Context(std::move(n)); }
};

namespace {

const std::shared_ptr<const detail::ContextNode>& BackgroundNode() {
  static const auto* node = new std::shared_ptr<const detail::ContextNode>(
      std::make_shared<const detail::ContextNode>());
  return *node;
}

// A cancellable child; own_deadline is set when the child has a deadline
// earlier than any of its parent's.
std::pair<Context, CancelFunc> NewCancellable(const Context& parent,
                                              std::optional<Clock::time_point> own_deadline) {
  const auto& pnode = ContextAccess::Node(parent);
  auto state = std::make_shared<CancelState>();
  auto node = std::make_shared<detail::ContextNode>();
  node->parent = pnode;
  node->state = state;
  node->deadline = own_deadline ? own_deadline : pnode->deadline;

  if (const auto& pstate = pnode->state) {
    std::weak_ptr<CancelState> weak = state;
    const std::uint64_t id = pstate->OnCancel([weak](const error& err) {
      if (auto s = weak.lock()) s->Cancel(err);
    });
    if (id != 0) {
      std::weak_ptr<CancelState> wparent = pstate;
      state->AddCleanup([wparent, id] {
        if (auto p = wparent.lock()) p->RemoveHook(id);
      });
    }
  }
  if (own_deadline && !state->Err()) {
    if (Clock::now() >= *own_deadline) {
      state->Cancel(ErrDeadlineExceeded());
    } else {
      DeadlineTimer& timer = DeadlineTimer::Get();
      const DeadlineTimer::Key key = timer.Add(*own_deadline, state);
      state->AddCleanup([&timer, key] { timer.Remove(key); });
    }
  }
  CancelFunc cancel = [state] { state->Cancel(ErrCanceled()); };
  return {ContextAccess::Make(std::move(node)), std::move(cancel)};
}

struct spanKey : Named<Int> {
  YX_NAMED_TYPE("spanKey", "github.com/yondo/yx/internal/rt");
};

struct spanValue {
  YX_RECORD(spanValue, "github.com/yondo/yx/internal/rt");
  YX_FIELD(TraceID, "", std::array<std::uint8_t, 16>);
  YX_FIELD(SpanID, "", std::array<std::uint8_t, 8>);
};

}  // namespace

Context::Context() : node_(BackgroundNode()) {}

void detail::FillContextType(Type& t) {
  t.kind = Kind::Interface;
  t.name = "context.Context";
  t.pkg_path = "context";
  t.type_name = "Context";
  t.equal = [](const void* a, const void* b) {
    return ContextAccess::Node(*static_cast<const Context*>(a)) == ContextAccess::Node(*static_cast<const Context*>(b));
  };
  t.hash = [](const void* a) {
    return std::hash<const void*>()(ContextAccess::Node(*static_cast<const Context*>(a)).get());
  };
  static const InterfaceOps ops{
      [](const void*) { return false; },  // every Context is a context, the background one at least
      [](const void*) { return Any(); },
      [](void* p, const Any& v) {
        const Context* c = v.As<Context>();
        if (c) *static_cast<Context*>(p) = *c;
        return c != nullptr;
      },
      [](const void*, const void**) -> const Type* { return nullptr; },  // as get: nothing to show
  };
  t.iface = &ops;
}

Any Context::Value(const Any& key) const {
  for (const detail::ContextNode* n = node_.get(); n != nullptr; n = n->parent.get()) {
    if (n->has_value && n->key.type() == key.type() && n->key == key) return n->value;
  }
  return Any();
}

error Context::Err() const { return node_->state ? node_->state->Err() : nullptr; }

std::optional<Clock::time_point> Context::ClockDeadline() const { return node_->deadline; }

void Context::Wait() const {
  if (node_->state) {
    node_->state->Wait();
    return;
  }
  // Nothing can end the wait of a context that cannot be cancelled.
  for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
}

bool Context::Wait(std::chrono::nanoseconds timeout) const {
  if (node_->state) return node_->state->WaitFor(timeout);
  std::this_thread::sleep_for(timeout);
  return false;
}

Context Background() { return Context(); }

Context WithValue(const Context& parent, const Any& key, const Any& value) {
  if (key.IsNil()) Throw(NewError("nil key"));
  if (key.type()->equal == nullptr) Throw(NewError("key is not comparable"));
  const auto& pnode = ContextAccess::Node(parent);
  auto node = std::make_shared<detail::ContextNode>();
  node->parent = pnode;
  node->has_value = true;
  node->key = key;
  node->value = value;
  node->state = pnode->state;
  node->deadline = pnode->deadline;
  return ContextAccess::Make(std::move(node));
}

std::pair<Context, CancelFunc> WithCancel(const Context& parent) {
  return NewCancellable(parent, std::nullopt);
}

std::pair<Context, CancelFunc> WithDeadline(const Context& parent, Clock::time_point deadline) {
  const auto inherited = parent.ClockDeadline();
  if (inherited && *inherited <= deadline) return NewCancellable(parent, std::nullopt);
  return NewCancellable(parent, deadline);
}

std::pair<Context, CancelFunc> WithTimeout(const Context& parent, std::chrono::nanoseconds timeout) {
  // Saturates instead of overflowing: a timeout past the clock's range is a
  // deadline at its end.
  const Clock::time_point now = Clock::now();
  const auto timeout_ticks = std::chrono::duration_cast<Clock::duration>(timeout);
  const Clock::duration room = Clock::time_point::max() - now;
  return WithDeadline(parent, timeout_ticks >= room ? Clock::time_point::max() : now + timeout_ticks);
}

StopFunc AfterFunc(const Context& ctx, std::function<void()> f) {
  // Whichever comes first, the run or the stop, takes the call.
  auto taken = std::make_shared<std::atomic<bool>>(false);
  const std::shared_ptr<CancelState>& state = ContextAccess::Node(ctx)->state;
  std::uint64_t id = 0;
  if (state) {
    id = state->OnCancel([taken, f = std::move(f)](const error&) {
      if (!taken->exchange(true)) Go(f);
    });
  }
  std::weak_ptr<CancelState> weak = state;
  return [taken, weak, id] {
    if (taken->exchange(true)) return false;
    if (auto s = weak.lock(); s && id != 0) s->RemoveHook(id);
    return true;
  };
}

const error& ErrCanceled() {
  static const error* err = new error(NewError("context canceled"));
  return *err;
}

const error& ErrDeadlineExceeded() {
  static const error* err = new error(std::make_shared<DeadlineExceededError>());
  return *err;
}

Context ContextWithSpan(const Context& parent, SpanContext span) {
  spanValue v;
  v.TraceID = span.trace_id;
  v.SpanID = span.span_id;
  return WithValue(parent, spanKey(0), v);
}

std::optional<SpanContext> SpanFromContext(const Context& ctx) {
  const Any v = ctx.Value(spanKey(0));
  const spanValue* s = v.As<spanValue>();
  if (s == nullptr) return std::nullopt;
  return SpanContext{s->TraceID, s->SpanID};
}

}  // namespace rt
