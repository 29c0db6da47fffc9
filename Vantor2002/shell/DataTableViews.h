// The three tables on the main window's data dock: their cells painted on demand from the active image
// window's current link block, their headings from the application messages, and the entity table's
// Shift/Alt clicks that add an entity to the window's selection or take it out.
#pragma once

class QMainWindow;

namespace Vantor {

// Installs the painters and the click handling on PointsDrawGrid, MeasuresDrawGrid and VectorsDrawGrid.
void InstallDataTables(QMainWindow& window);
// The headings in the current language.
void ApplyDataTableHeadings(QMainWindow& window);

} // namespace Vantor
