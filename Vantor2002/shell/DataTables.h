// The main window's three read-only tables of the active image window: control points, measures and
// the drawing's entities. They hold nothing: every cell text is computed when it is shown, from the
// project objects of a link block. Rows are the tables' data rows counted from 1 (the headings are
// the header view's).
#pragma once

#include <cstdint>
#include <string>

namespace VantorLib {
struct VantorVectorKind;
}

namespace Vantor {

struct TMnFormLinkData;

std::string PointsTableCell(const TMnFormLinkData& block, int column, int row);
// A measure's length carries its unit when the heading gives another (a known measure's metres
// before the image is georeferenced).
std::string MeasuresTableCell(const TMnFormLinkData& block, int column, int row);
// The vectors' lengths, areas and heights are in the image's unit; a length of another unit carries it
// (a vanishing line's or a known measure's metres in pixels).
std::string VectorsTableCell(const TMnFormLinkData& block, int column, int row);

// The unit message the measures and vectors tables head their lengths with: metres (603) once the block's
// rectified image is georeferenced (it has a roto-translation that maps), else pixels (600); a
// photograph's are pixels.
uint32_t MeasuresLengthUnit(const TMnFormLinkData& block);
// The unit message of areas in the length unit `lengthUnit` (MeasuresLengthUnit's): square metres (607)
// for metres, else square pixels (kMsgUnitSquarePixels).
uint32_t AreaUnitOf(uint32_t lengthUnit);

// Whether the entity of `row` is selected in the block's drawing.
bool VectorsTableRowSelected(const TMnFormLinkData& block, int row);

// A click on data row `row` of the vectors table: with `add` (Shift) the row's entity joins the
// selection, with `remove` (Alt) it leaves it. True when its state changed (the window then redraws).
bool VectorsTableSelect(const TMnFormLinkData& block, int row, bool add, bool remove);

// The application message that names a vector kind (6600-6616), or 0 for a kind without a name. Kind 4
// and kind 9 tell their sub-kinds apart (4/1 the main polygon 6600); kinds 0, 1 and above 16 have none.
uint32_t VectorTypeNameId(const VantorLib::VantorVectorKind& kind);
// The text of VectorTypeNameId in the current language; "?" for a kind without a name.
std::string VectorTypeName(const VantorLib::VantorVectorKind& kind);

} // namespace Vantor
