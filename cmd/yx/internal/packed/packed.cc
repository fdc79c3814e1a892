/*
 * Adds the two template packs in turn to the default resource; the first failure throws, leaving
 * any later pack unadded.
 */
#include "cmd/yx/internal/packed/packed.h"

#include "errors/yerror/yerror.h"
#include "internal/rt/panic.h"
#include "os/yres/yres.h"

namespace packed {

void AddTemplates() {
  for (std::string_view pack : {TemplateSinglePack(), TemplateMonoPack()}) {
    if (rt::error err = yres::Add(pack)) {
      rt::Throw(yerror::New("add binary content to resource manager failed: " + err->Error()));
    }
  }
}

}  // namespace packed
