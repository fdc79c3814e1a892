#include <cstdio>

#include "internal/command/command.h"
#include "os/yview/internal.h"
#include "util/yconv/yconv.h"

namespace yview::detail {

bool ErrorPrintEnabled() { return yconv::Bool(command::GetOptWithEnv("yx.yview.errorprint", "true")); }

void PrintError(const rt::Context&, std::string_view text) {
  std::string line = "[ERRO] ";
  line.append(text);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace yview::detail
