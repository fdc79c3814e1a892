// Laying out rows in columns, framed or without borders.
#include <algorithm>
#include <cstdint>

#include "internal/tablewriter/tablewriter.h"

namespace tablewriter {
namespace {

// The display width of each column: that of its widest cell.
std::vector<std::int64_t> ColumnWidths(const Rows& rows) {
  std::vector<std::int64_t> widths;
  for (const rt::Strings& row : rows) {
    if (widths.size() < row.Len()) widths.resize(row.Len(), 0);
    for (std::size_t i = 0; i < row.Len(); ++i) {
      widths[i] = std::max<std::int64_t>(widths[i], DisplayWidth(row[i]));
    }
  }
  return widths;
}

// Writes each row as: start, then each cell padded to its column's width
// with separator between cells, then end and a line break.
void WriteRows(const Rows& rows, const std::vector<std::int64_t>& widths, std::string_view start,
               std::string_view separator, std::string_view end, std::string& out) {
  for (const rt::Strings& row : rows) {
    out += start;
    for (std::size_t i = 0; i < widths.size(); ++i) {
      if (i > 0) out += separator;
      std::int64_t used = 0;
      if (i < row.Len()) {
        out += row[i];
        used = DisplayWidth(row[i]);
      }
      out.append(static_cast<std::size_t>(widths[i] - used), ' ');
    }
    out += end;
    out += '\n';
  }
}

std::string RuleLine(const std::vector<std::int64_t>& widths) {
  std::string line = "+";
  for (std::int64_t width : widths) {
    line.append(static_cast<std::size_t>(width) + 2, '-');
    line += '+';
  }
  line += '\n';
  return line;
}

}  // namespace

std::string RenderFramed(const Rows& rows) {
  const std::vector<std::int64_t> widths = ColumnWidths(rows);
  if (widths.empty()) return "";
  const std::string rule = RuleLine(widths);
  std::string out = rule;
  WriteRows(rows, widths, "| ", " | ", " |", out);
  out += rule;
  return out;
}

std::string RenderAligned(const Rows& rows) {
  const std::vector<std::int64_t> widths = ColumnWidths(rows);
  std::string out;
  if (!widths.empty()) WriteRows(rows, widths, "  ", "  ", "  ", out);
  return out;
}

}  // namespace tablewriter
