#include "cmd/yx/internal/cmd/env.h"

#include <string>
#include <string_view>
#include <utility>

#include "cmd/yx/internal/utility/mlog/mlog.h"
#include "errors/yerror/yerror.h"
#include "os/yproc/yproc.h"
#include "text/ystr/ystr.h"

namespace cmd {
namespace {

// The value without the one pair of shell quotes that go env puts around
// it on POSIX systems (NAME="value").
std::string Unquoted(std::string value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

rt::Result<tablewriter::Rows> GoEnvRows(std::string_view output) {
  tablewriter::Rows rows;
  for (const std::string& trimmed : ystr::SplitAndTrim(output, "\n")) {
    std::string_view line = trimmed;
    if (line.starts_with("set ")) line.remove_prefix(4);
    // (.+?)=(.*): the first "=" after at least one character.
    const std::size_t eq = line.size() > 1 ? line.find('=', 1) : std::string_view::npos;
    if (eq == std::string_view::npos) {
      return {{}, yerror::Newf("invalid Golang environment variable: \"%s\"", trimmed)};
    }
    rows.push_back(rt::Strings{ystr::Trim(line.substr(0, eq)), Unquoted(ystr::Trim(line.substr(eq + 1)))});
  }
  return {std::move(rows), nullptr};
}

rt::Result<rt::Ptr<cEnvOutput>> cEnv::Index(const rt::Context& ctx, cEnvInput in) {
  auto [output, err] = yproc::ShellExec(ctx, "go env");
  // Without go on the search path the shell's exit status says less than
  // the message for empty output.
  constexpr std::string_view kNoGo = "retrieving Golang environment variables failed, did you install Golang?";
  if (err && yproc::SearchBinaryPath("go").empty()) mlog::Fatal(kNoGo);
  if (err) mlog::Fatal(err);
  if (output.empty()) mlog::Fatal(kNoGo);
  auto [rows, rows_err] = GoEnvRows(output);
  if (rows_err) mlog::Fatal(rows_err->Error());
  mlog::Print(ystr::TrimRight(tablewriter::RenderFramed(rows), "\n"));
  return {rt::New<cEnvOutput>(), nullptr};
}

}  // namespace cmd
