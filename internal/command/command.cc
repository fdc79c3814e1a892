#include "internal/command/command.h"

#include <re2/re2.h>

#include <mutex>

#include "internal/rt/env.h"
#include "internal/utils/keys.h"

namespace command {
namespace {

// One or two dashes, the name (group 1), an optional "=" (group 2) and the
// rest (group 3). Arguments are bytes: read as Latin-1, the rest takes any
// byte but a line feed, also bytes that are not UTF-8; "\w" stays ASCII.
const RE2& ArgumentRegex() {
  static const RE2 re(R"(^\-{1,2}([\w\?\.\-]+)(=){0,1}(.*)$)", RE2::Latin1);
  return re;
}

struct State {
  std::mutex mu;
  Parsed parsed;
};

State& state() {
  static State s;
  return s;
}

// Parses the process arguments when nothing is parsed yet. Holds s.mu.
void InitLocked(State& s) {
  if (s.parsed.args.empty() && s.parsed.options.empty()) {
    s.parsed = ParseUsingDefaultAlgorithm(rt::ProcessArgs().ToVector());
  }
}

}  // namespace

Parsed ParseUsingDefaultAlgorithm(const std::vector<std::string>& args) {
  Parsed out;
  std::string name, eq, rest;
  for (size_t i = 0; i < args.size(); ++i) {
    if (!RE2::PartialMatch(args[i], ArgumentRegex(), &name, &eq, &rest)) {
      out.args.push_back(args[i]);
      continue;
    }
    const bool has_next = i + 1 < args.size();
    if (eq.empty() && has_next && (args[i + 1].empty() || args[i + 1][0] != '-')) {
      out.options[name] = args[i + 1];
      ++i;
    } else {
      out.options[name] = rest;
    }
  }
  return out;
}

void Init() {
  State& s = state();
  std::lock_guard lock(s.mu);
  InitLocked(s);
}

void Init(const std::vector<std::string>& args) {
  if (args.empty()) return Init();
  Parsed parsed = ParseUsingDefaultAlgorithm(args);
  State& s = state();
  std::lock_guard lock(s.mu);
  s.parsed = std::move(parsed);
}

std::string GetOpt(std::string_view name, std::string_view def) {
  State& s = state();
  std::lock_guard lock(s.mu);
  InitLocked(s);
  auto it = s.parsed.options.find(std::string(name));
  return it != s.parsed.options.end() ? it->second : std::string(def);
}

bool ContainsOpt(std::string_view name) {
  State& s = state();
  std::lock_guard lock(s.mu);
  InitLocked(s);
  return s.parsed.options.count(std::string(name)) > 0;
}

std::string GetOptWithEnv(std::string_view key, std::string_view def) {
  const std::string cmd_key = utils::FormatCmdKey(key);
  {
    State& s = state();
    std::lock_guard lock(s.mu);
    InitLocked(s);
    auto it = s.parsed.options.find(cmd_key);
    if (it != s.parsed.options.end()) return it->second;
  }
  if (auto v = rt::LookupEnv(utils::FormatEnvKey(key))) return *v;
  return std::string(def);
}

const std::vector<std::string>& GetArgAll() {
  State& s = state();
  std::lock_guard lock(s.mu);
  InitLocked(s);
  return s.parsed.args;
}

const std::map<std::string, std::string>& GetOptAll() {
  State& s = state();
  std::lock_guard lock(s.mu);
  InitLocked(s);
  return s.parsed.options;
}

}  // namespace command
