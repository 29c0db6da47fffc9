// The three tables on the main window's data dock: their cells painted on demand from the active image
// window's current link block, their headings from the application messages, and the entity table's
// Shift/Alt clicks that add an entity to the window's selection or take it out.
#pragma once

class QMainWindow;
class QTableWidget;

namespace Vantor {

struct TMnFormLinkData;

// Installs the painters and the click handling on PointsDrawGrid, MeasuresDrawGrid and VectorsDrawGrid.
void InstallDataTables(QMainWindow& window);
// The headings in the current language, each column at least as wide as its heading; the measures' and
// the vectors' lengths (the vectors' areas and heights too) in the unit of the active image window's image
// (MeasuresLengthUnit): pixels and square pixels before it is georeferenced, metres and square metres after.
void ApplyDataTableHeadings(QMainWindow& window);
// The measures' and vectors' unit headings in the unit of `block`'s image, set again only when it changes.
void FollowImageUnit(QMainWindow& window, const TMnFormLinkData& block);
// Widens the columns whose heading is wider than the column: a heading is never cut.
void FitColumnsToHeadings(QTableWidget& table);

} // namespace Vantor
