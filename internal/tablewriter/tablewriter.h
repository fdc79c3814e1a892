// Text tables: rows of cells laid out in aligned columns, measured in
// display columns (an East Asian wide or fullwidth character counts two,
// every other character one, and each byte of invalid UTF-8 one).
//
//   tablewriter::Rows rows = {{"GOOS", "linux"}, {"GOARCH", "amd64"}};
//   std::string framed = tablewriter::RenderFramed(rows);
//   // +--------+-------+
//   // | GOOS   | linux |
//   // | GOARCH | amd64 |
//   // +--------+-------+
//   std::string plain = tablewriter::RenderAligned(rows);
//   // "  GOOS    linux  \n  GOARCH  amd64  \n"
//
// Every cell is padded on the right with blanks to the width of its
// column's widest cell; a row shorter than the longest row gets empty cells.
// Cells are laid out on one line each, so a cell should hold no line break.
// A table without cells gives empty text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/rt/slice.h"
#include "internal/rt/scalar.h"

namespace tablewriter {

using Rows = std::vector<rt::Strings>;

// The number of display columns the text takes.
rt::Int DisplayWidth(std::string_view text);

// The default frame: a rule line of "+" and "-" above and below the rows,
// "|" at each end and between cells, one blank inside each border.
std::string RenderFramed(const Rows& rows);

// Without borders: one blank at each end of the line and one before and
// after each cell.
std::string RenderAligned(const Rows& rows);

}  // namespace tablewriter
