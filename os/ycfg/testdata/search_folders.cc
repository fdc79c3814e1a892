// Prints, one per line: the main source folder yfile finds, then the search
// folders of the default configuration after a search.
#include <cstdio>

#include "os/ycfg/ycfg.h"
#include "os/yfile/yfile.h"

int main() {
  std::printf("%s\n", yfile::MainPkgPath().c_str());
  auto adapter = std::dynamic_pointer_cast<ycfg::AdapterFile>(ycfg::Instance()->GetAdapter().shared());
  if (!adapter) return 1;
  auto [path, err] = adapter->GetFilePath("no_such_configuration");
  for (const std::string& folder : adapter->GetPaths()) std::printf("%s\n", folder.c_str());
  return path.empty() ? 0 : 1;
}
