// The texts of `gen pbentity` from outside input: a go.mod text and column
// names, local types and comments as a database may hold them. No crash, a
// comment on one line without runs of white space, one field line per
// column, and a package only from a module line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cmd/yx/internal/cmd/gen_pbentity_internal.h"
#include "text/ystr/ystr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string package = cmd::genpbentity::packageFromGoMod(text);
  if (!package.empty() && (!text.starts_with("module") || !package.ends_with("/api/pbentity"))) std::abort();

  // Columns of three parts each (name, local type, comment), separated by
  // NUL bytes, one column per line.
  cmd::CGenPbEntityInput in{};
  in.NameCase = "Camel";
  in.JsonCase = "CamelLower";
  rt::Slice<rt::Strings> rows;
  rt::Int number = 0;
  for (const std::string& line : ystr::Split(text, "\n")) {
    const rt::Strings parts = ystr::Split(line, std::string_view("\0", 1));
    if (parts.Empty()) continue;
    ydb::TableField field{};
    field.Name = parts[0];
    field.Comment = parts.Len() > 2 ? parts[2] : "";
    const rt::Strings cells =
        cmd::genpbentity::pbEntityFieldCells(++number, field, parts.Len() > 1 ? parts[1] : "", in);
    const std::string comment = cells[3].substr(3);  // after "// "
    if (comment.find_first_of("\r\n") != std::string::npos) std::abort();
    if (comment.find("  ") != std::string::npos) std::abort();
    rows.Append(cells);
  }
  const std::string lines = cmd::genpbentity::alignFieldLines(rows);
  std::size_t breaks = 0;
  for (char c : lines) breaks += c == '\n';
  if (breaks != rows.Len()) std::abort();
  (void)cmd::genpbentity::pbEntityFileContent(package, "", "message M {\n" + lines + "}");
  return 0;
}
