// The main window's three read-only tables of the active image window: control points, measures and
// the drawing's entities. They hold nothing: every cell text is computed when it is shown, from the
// project objects of a link block. Rows are the tables' data rows counted from 1 (the headings are
// the header view's).
#pragma once

#include <string>

namespace Vantor {

struct TMnFormLinkData;

std::string PointsTableCell(const TMnFormLinkData& block, int column, int row);
std::string MeasuresTableCell(const TMnFormLinkData& block, int column, int row);
std::string VectorsTableCell(const TMnFormLinkData& block, int column, int row);

// Whether the entity of `row` is selected in the block's drawing.
bool VectorsTableRowSelected(const TMnFormLinkData& block, int row);

// A click on data row `row` of the vectors table: with `add` (Shift) the row's entity joins the
// selection, with `remove` (Alt) it leaves it. True when its state changed (the window then redraws).
bool VectorsTableSelect(const TMnFormLinkData& block, int row, bool add, bool remove);

} // namespace Vantor
