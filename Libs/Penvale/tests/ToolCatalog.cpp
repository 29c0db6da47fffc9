/*
 * Builds the one table that lets a test loop over the CAD tools without knowing their classes. A
 * row pairs a factory with the results expected of its tool, and the factory runs only when a test
 * calls the row's make, so reading the table creates no tool. The random stream test, for one,
 * makes a new tool for each row and seed, then holds its phases and action-done records against
 * the row. A tool without a row is skipped by such loops with no failure to show it.
 */
#include "ToolCatalog.h"

#include "Penvale/ICADToolAlignImp.h"
#include "Penvale/ICADToolArc3PImp.h"
#include "Penvale/ICADToolCircle2PImp.h"
#include "Penvale/ICADToolCircle3PImp.h"
#include "Penvale/ICADToolDrag2PImp.h"
#include "Penvale/ICADToolFreeHandImp.h"
#include "Penvale/ICADToolHandPanImp.h"
#include "Penvale/ICADToolHandleDragImp.h"
#include "Penvale/ICADToolLineImp.h"
#include "Penvale/ICADToolMirrorImp.h"
#include "Penvale/ICADToolOffsetImp.h"
#include "Penvale/ICADToolPointImp.h"
#include "Penvale/ICADToolPolylineImp.h"
#include "Penvale/ICADToolRectangleImp.h"
#include "Penvale/ICADToolRotateImp.h"
#include "Penvale/ICADToolScaleImp.h"
#include "Penvale/ICADToolSelectImp.h"
#include "Penvale/ICADToolSplineImp.h"
#include "Penvale/ICADToolSquareImp.h"
#include "Penvale/ICADToolStretchImp.h"
#include "Penvale/ICADToolTextImp.h"
#include "Penvale/ICADToolXLineImp.h"
#include "Penvale/ICADToolZoomImp.h"

namespace Penvale::testing {

namespace {

// One instantiation per tool class gives plain functions of one signature, which the rows store as
// std::function. T must have a default constructor and convert to ICADToolImp.
template <class T>
ICADToolImp* Make() {
  // A new object on each call, so no phase or counter carries over from one run to the next
  // through the catalog.
  return new T();
}

// The zoom tool has two rows: ZoomClick takes it as constructed and allows phase 0 alone, while
// this one allows 0 and 1.
ICADToolImp* MakeZoomWindow() {
  auto* zoom = new ICADToolZoomImp();
  // Set before the tool is handed out, so that it is in this mode before a bench sends it any
  // event.
  zoom->SetMode(1);
  return zoom;
}

}  // namespace

// The rows are built on the first call and shared by all later ones, so references to entries stay
// valid between tests. Values go by position in the order of TToolEntry's fields; the three bools
// at the end can be swapped without a compile error. A phase set that is too wide weakens the
// stream test silently, one that is too narrow makes it fail.
const std::vector<TToolEntry>& ToolCatalog() {
  using PenvaleTesting::Press;
  using PenvaleTesting::TEvent;
  // Each row that names it gets its own copy, so the static table doesn't depend on this local.
  const std::vector<TEvent> press = {Press(0, 0)};
  // clang-format off
  // name, tool, phases, action-done record size, events to feedback, the owner opens a selection window,
  // display code as redraw reason, deactivation leaves feedback
  static const std::vector<TToolEntry> catalog = {
      {"Point",      Make<ICADToolPointImp>,      {0},          sizeof(ToolNotifyOnePoint),       {},    false, false, false},
      {"Line",       Make<ICADToolLineImp>,       {0, 1},       sizeof(ToolNotifyTwoPoints),      press, false, false, false},
      {"XLine",      Make<ICADToolXLineImp>,      {0, 1},       sizeof(ToolNotifyTwoPoints),      press, false, false, false},
      {"Rectangle",  Make<ICADToolRectangleImp>,  {0, 1},       sizeof(ToolNotifyTwoPoints),      press, false, true,  false},
      {"Square",     Make<ICADToolSquareImp>,     {0, 1},       sizeof(ToolNotifyTwoPoints),      press, false, true,  false},
      {"Circle2P",   Make<ICADToolCircle2PImp>,   {0, 1},       sizeof(ToolNotifyTwoPoints),      press, false, true,  false},
      {"Circle3P",   Make<ICADToolCircle3PImp>,   {0, 1, 2},    sizeof(ToolNotifyThreePoints),    press, false, true,  false},
      {"Arc3P",      Make<ICADToolArc3PImp>,      {0, 1, 2},    sizeof(ToolNotifyThreePoints),    press, false, true,  false},
      {"Polyline",   Make<ICADToolPolylineImp>,   {0, 1},       sizeof(ToolNotifyPolyline),       press, false, true,  false},
      {"Spline",     Make<ICADToolSplineImp>,     {0, 1},       sizeof(ToolNotifyVertexList),     press, false, true,  false},
      {"FreeHand",   Make<ICADToolFreeHandImp>,   {0, 1},       sizeof(ToolNotifyVertexList),     press, false, true,  false},
      {"Text",       Make<ICADToolTextImp>,       {0, 1},       sizeof(ToolNotifyText),           press, false, true,  false},
      {"Drag2P",     Make<ICADToolDrag2PImp>,     {0, 1},       sizeof(ToolNotifyTwoPoints),      press, false, true,  true},
      {"Mirror",     Make<ICADToolMirrorImp>,     {0, 1},       sizeof(ToolNotifyTwoPoints),      press, false, true,  false},
      {"Rotate",     Make<ICADToolRotateImp>,     {0, 1},       sizeof(ToolNotifyTwoPointsValue), press, false, true,  false},
      {"Scale",      Make<ICADToolScaleImp>,      {0, 1},       sizeof(ToolNotifyTwoPointsValue), press, false, true,  true},
      {"Offset",     Make<ICADToolOffsetImp>,     {0, 1, 2, 3}, sizeof(ToolNotifyThreePoints),    press, false, false, false},
      {"Stretch",    Make<ICADToolStretchImp>,    {0, 1, 2, 3}, sizeof(ToolNotifyFourPoints),     press, false, true,  true},
      {"Align",      Make<ICADToolAlignImp>,      {0, 1, 2, 3}, sizeof(ToolNotifyFourPoints),     press, false, true,  true},
      {"HandleDrag", Make<ICADToolHandleDragImp>, {0, 1},       sizeof(ToolNotifyHandleDrag),     press, false, false, false},
      {"ZoomClick",  Make<ICADToolZoomImp>,       {0},          sizeof(ToolNotifyZoom),           {},    false, false, false},
      {"ZoomWindow", MakeZoomWindow,              {0, 1},       sizeof(ToolNotifyZoom),           press, false, false, false},
      {"Select",     Make<ICADToolSelectImp>,     {0, 1, 2},    sizeof(ToolNotifySelect),         press, true,  true,  false},
      {"HandPan",    Make<ICADToolHandPanImp>,    {0, 1},       sizeof(ToolNotificationHdr),      {},    false, false, false},
  };
  // clang-format on
  return catalog;
}

}  // namespace Penvale::testing
