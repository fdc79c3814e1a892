// The project templates of `yx init`, packed into the tool at build time
// from the folders template-single and template-mono beside this file.
//
//   packed::AddTemplates();   // at start: both packs into the default Resource
//   yres::Get("template-single/go.mod");
#pragma once

#include <string_view>

namespace packed {

// The packs as base64 text of a gzip-compressed zip archive: every entry
// lies in the folder "template-single" or "template-mono".
std::string_view TemplateSinglePack();
std::string_view TemplateMonoPack();

// Adds both packs to the default Resource; a failure panics with "add
// binary content to resource manager failed: " and the error's text.
void AddTemplates();

}  // namespace packed
