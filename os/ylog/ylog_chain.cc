// Clones and the chaining operations.
#include "internal/rt/panic.h"
#include "os/yfile/yfile.h"
#include "os/ylog/ylog.h"

namespace ylog {
namespace {

// Chaining methods return a logger and so have no place for an error; a setting that fails leaves
// them as a throw instead.
void ThrowIf(const rt::error& err) {
  if (err) rt::Throw(err);
}

}  // namespace

// The clone starts from a copy of the current settings and holds its original through parent_,
// which also marks it as a clone for Chained.
rt::Ptr<Logger> Logger::Clone() {
  rt::Ptr<Logger> clone = rt::New<Logger>();
  clone->parent_ = rt::Ptr<Logger>(shared_from_this());
  clone->config_ = config_;
  return clone;
}

// A logger that already has a parent is changed in place, so To(w).File(p) clones once, at To, and
// File sets the same clone. A chained logger that is kept and chained again therefore changes too.
rt::Ptr<Logger> Logger::Chained() {
  if (parent_) return rt::Ptr<Logger>(shared_from_this());
  return Clone();
}

rt::Ptr<Logger> Logger::To(std::ostream* writer) {
  rt::Ptr<Logger> l = Chained();
  l->config_.Writer = writer;
  return l;
}

rt::Ptr<Logger> Logger::Path(std::string_view path) {
  rt::Ptr<Logger> l = Chained();
  if (!path.empty()) ThrowIf(l->SetPath(path));
  return l;
}

rt::Ptr<Logger> Logger::Cat(std::string_view category) {
  rt::Ptr<Logger> l = Chained();
  // Without a path there is no folder to extend and the category is ignored. With Path "/var/log",
  // Cat("app") gives "/var/log/app", which SetPath creates if it is absent.
  if (!l->config_.Path.empty()) ThrowIf(l->SetPath(yfile::Join(l->config_.Path, category)));
  return l;
}

rt::Ptr<Logger> Logger::File(std::string_view pattern) {
  rt::Ptr<Logger> l = Chained();
  l->config_.File = std::string(pattern);
  return l;
}

rt::Ptr<Logger> Logger::Level(rt::Int level) {
  rt::Ptr<Logger> l = Chained();
  l->SetLevel(level);
  return l;
}

rt::Ptr<Logger> Logger::LevelStr(std::string_view name) {
  rt::Ptr<Logger> l = Chained();
  ThrowIf(l->SetLevelStr(name));
  return l;
}

rt::Ptr<Logger> Logger::Skip(rt::Int skip) {
  rt::Ptr<Logger> l = Chained();
  l->config_.StSkip = skip;
  return l;
}

rt::Ptr<Logger> Logger::Stack(bool enabled) {
  rt::Ptr<Logger> l = Chained();
  l->SetStack(enabled);
  return l;
}

rt::Ptr<Logger> Logger::Stack(bool enabled, rt::Int skip) {
  // Stack has already gone through Chained, so the skip is set on the logger it returned.
  rt::Ptr<Logger> l = Stack(enabled);
  l->config_.StSkip = skip;
  return l;
}

rt::Ptr<Logger> Logger::StackWithFilter(std::string_view filter) {
  rt::Ptr<Logger> l = Chained();
  // LogValues collects a stack just when StStatus is 1, so setting a filter turns stacks on as
  // well.
  l->config_.StStatus = 1;
  l->config_.StFilter = std::string(filter);
  return l;
}

rt::Ptr<Logger> Logger::Stdout(bool enabled) {
  rt::Ptr<Logger> l = Chained();
  l->config_.StdoutPrint = enabled;
  return l;
}

rt::Ptr<Logger> Logger::Header(bool enabled) {
  rt::Ptr<Logger> l = Chained();
  l->config_.HeaderPrint = enabled;
  return l;
}

rt::Ptr<Logger> Logger::Line(bool long_path) {
  rt::Ptr<Logger> l = Chained();
  l->config_.Flags = l->config_.Flags | (long_path ? F_FILE_LONG : F_FILE_SHORT);
  return l;
}

rt::Ptr<Logger> Logger::Async(bool enabled) {
  rt::Ptr<Logger> l = Chained();
  l->SetAsync(enabled);
  return l;
}

void Logger::AppendCtxKeys(std::initializer_list<rt::Any> keys) {
  // A list of its own, so that a clone never writes into its original's.
  rt::AnyList merged(config_.CtxKeys.begin(), config_.CtxKeys.end());
  for (const rt::Any& key : keys) {
    // Keys compare as Go's interface values do: equal type and equal value.
    bool known = false;
    for (const rt::Any& k : merged) known = known || k == key;
    if (!known) merged.Append(key);
  }
  config_.CtxKeys = merged;
}

}  // namespace ylog
