// Configuration text put in place of files.
#include "internal/intlog/intlog.h"
#include "os/ycfg/internal.h"

namespace ycfg {

void AdapterFile::SetContent(std::string_view content, std::string_view file) {
  detail::WithFileAdapters([&](const std::vector<detail::FileState*>& states) {
    // Stored first, so that no read between the two steps caches the file.
    detail::StoreContent(file, content);
    for (detail::FileState* state : states) state->Drop(file);
  });
}

std::string AdapterFile::GetContent(std::string_view file) const { return detail::CustomContent(file); }

void AdapterFile::RemoveContent(std::string_view file) {
  detail::WithFileAdapters([&](const std::vector<detail::FileState*>& states) {
    if (detail::EraseContent(file)) {
      for (detail::FileState* state : states) state->Drop(file);
    }
  });
  intlog::Printf(rt::Background(), "RemoveContent: %s", file);
}

void AdapterFile::ClearContent() {
  detail::EraseAllContents();
  detail::WithFileAdapters([](const std::vector<detail::FileState*>& states) {
    for (detail::FileState* state : states) state->DropAll();
  });
  intlog::Print(rt::Background(), "RemoveConfig");
}

}  // namespace ycfg
