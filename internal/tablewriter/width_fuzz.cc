// Display widths over arbitrary bytes: the input is split into rows at line
// breaks and into cells at tabs; measuring must not crash, a width is never
// more than the byte count, and in both layouts every line of the table has
// the same display width.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "internal/tablewriter/tablewriter.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

tablewriter::Rows SplitRows(std::string_view input) {
  tablewriter::Rows rows;
  rt::Strings row;
  std::string cell;
  for (char c : input) {
    if (c == '\t' || c == '\n') {
      row.Append(cell);
      cell.clear();
      if (c == '\n') {
        rows.push_back(row);
        row = rt::Strings();
      }
    } else {
      cell += c;
    }
  }
  row.Append(cell);
  rows.push_back(row);
  return rows;
}

void CheckEqualLines(std::string_view text) {
  std::int64_t first = -1;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    Check(end != std::string_view::npos);
    const std::int64_t width = tablewriter::DisplayWidth(text.substr(0, end));
    if (first < 0) first = width;
    Check(width == first);
    text.remove_prefix(end + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::int64_t width = tablewriter::DisplayWidth(input);
  Check(width >= 0 && static_cast<std::size_t>(width) <= size);
  const tablewriter::Rows rows = SplitRows(input);
  CheckEqualLines(tablewriter::RenderFramed(rows));
  CheckEqualLines(tablewriter::RenderAligned(rows));
  return 0;
}
