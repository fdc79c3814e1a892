// Logger settings from a map of texts (the input split into lines of
// "key=value"): they must be taken or refused with an error, never crash,
// and a logger so set up must write its line and name its file.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "internal/rt/context.h"
#include "os/ylog/ylog.h"
#include "os/ylog/ylog_internal.h"

namespace {

rt::AnyMap Settings(std::string_view input) {
  rt::AnyMap m = rt::AnyMap::Make();
  for (std::size_t start = 0; start <= input.size();) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view line = input.substr(start, end - start);
    const std::size_t eq = line.find('=');
    if (eq != std::string_view::npos) m.Set(std::string(line.substr(0, eq)), std::string(line.substr(eq + 1)));
    start = end + 1;
  }
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rt::AnyMap m = Settings(std::string_view(reinterpret_cast<const char*>(data), size));
  // Settings that would make folders or start timers are left out.
  for (std::string_view key : {"path", "Path"}) m.Delete(std::string(key));
  rt::Ptr<ylog::Logger> log = ylog::New();
  if (log->SetConfigWithMap(m)) return 0;
  ylog::Config c = log->GetConfig();
  c.Path = "";
  c.RotateSize = 0;
  c.RotateExpire = ytime::Duration(0);
  c.Flags = c.Flags & ~ylog::F_ASYNC;
  std::ostringstream out;
  c.Writer = &out;
  if (log->SetConfig(c)) return 0;
  log->Print(rt::Background(), "line");
  if (out.str().empty() || out.str().back() != '\n') __builtin_trap();
  (void)ylog::detail::LogFilePath(c, ytime::StdTime::Now());
  return 0;
}
