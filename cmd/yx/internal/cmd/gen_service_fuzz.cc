// Arbitrary bytes as a logic file of `gen service` and as a main.go: no
// crash or hang; the service text names each service's interface, and a
// rewritten main.go holds the logic import.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cmd/yx/internal/cmd/gen_service_analysis.h"
#include "cmd/yx/internal/cmd/gen_service_main.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  cmd::CGenServiceInput in;
  in.StPattern = R"(^s([A-Z]\w+)$)";
  cmd::srcPackage package(in.StPattern);
  if (!package.AnalyseFile("fuzz.go", text)) {
    const cmd::generateServiceFilesInput file = package.ServiceFileInput(in, "service/fuzz.go", "fuzz", "service");
    auto [service, err] = cmd::serviceFileText(file);
    if (err) std::abort();
    for (const cmd::serviceFunctions& s : file.SrcStructFunctions) {
      if (service.find("I" + s.name + " interface {") == std::string::npos) std::abort();
    }
  }
  constexpr std::string_view kLine = "_ \"demo/internal/logic\"";
  auto [main, err] = cmd::mainWithImport(text, kLine);
  if (err || (main && main->find(kLine) == std::string::npos)) std::abort();
  return 0;
}
