#include "Handrex/testing/TWindowCmdTables.h"

#include "Handrex/DrawingCmdHandlers.h"
#include "Handrex/EditingCmdHandlers.h"
#include "Handrex/PhotoCmdHandlers.h"
#include "Handrex/SettingCmdHandlers.h"
#include "Handrex/ViewCmdHandlers.h"

namespace HandrexTesting {

namespace {

using namespace Handrex;

template <class T>
constexpr TWindowCmdRow Row(uint32_t id, const char* tool, const char* name, bool keepAlive = true) {
  return {id, &T::CreateHandler, tool, keepAlive, &T::CmdTable, name};
}

const TWindowCmdRow kSourceRows[] = {
    Row<ICHZoomIn>(5300, "_zoomin", "ICHZoomIn"),
    Row<ICHZoomOut>(5301, "_zoomout", "ICHZoomOut"),
    Row<ICHZoomWnd>(5304, "_zoomwindow", "ICHZoomWnd"),
    Row<ICHPan>(5306, "_pan", "ICHPan"),
    Row<ICHImageCrop>(5312, "_selectcroprect", "ICHImageCrop"),
    Row<ICHOptAxis>(5401, "_opticalaxis", "ICHOptAxis"),
    Row<ICHCadente>(5402, "_cadenteh", "ICHCadente"),
    Row<ICHCadente>(5403, "_cadentev", "ICHCadente"),
    Row<ICHKPoint>(5404, "_gcpoint", "ICHKPoint"),
    Row<ICHXLine>(5500, "_v_xline", "ICHXLine"),
    Row<ICHCopyObj>(5602, "_dragcopy", "ICHCopyObj"),
    Row<ICHMove>(5606, "_dragmove", "ICHMove"),
};

const TWindowCmdRow kRectifiedRows[] = {
    Row<ICHZoomIn2>(5300, "_zoomin", "ICHZoomIn2"),
    Row<ICHZoomOut2>(5301, "_zoomout", "ICHZoomOut2"),
    Row<ICHZoomWnd2>(5304, "_zoomwindow", "ICHZoomWnd2"),
    Row<ICHPan>(5306, "_pan", "ICHPan"),
    Row<ICHImageCrop2>(5312, "_selectcroprect", "ICHImageCrop2"),
    Row<ICHKPoint>(5404, "_gcpoint", "ICHKPoint"),
    Row<ICHKMeasure>(5405, "_add_k_measure", "ICHKMeasure"),
    Row<ICHCMeasure>(5406, "_query_measure", "ICHCMeasure"),
    Row<ICHXLine2>(5500, "_v_xline", "ICHXLine2"),
    Row<ICHPoint>(5501, "_v_point", "ICHPoint"),
    Row<ICHLine>(5502, "_v_line", "ICHLine"),
    Row<ICHPline>(5503, "_v_pline", "ICHPline"),
    Row<ICHPgon>(5504, "_v_pgon", "ICHPgon"),
    Row<ICHRect>(5505, "_v_rect", "ICHRect"),
    Row<ICHSquare>(5506, "_v_square", "ICHSquare"),
    Row<ICHSpline>(5507, "_v_spline", "ICHSpline"),
    Row<ICHFreeHand>(5508, "_v_freehand", "ICHFreeHand"),
    Row<ICHCircle2P>(5509, "_v_circle2p", "ICHCircle2P"),
    Row<ICHCircle3P>(5510, "_v_circle3p", "ICHCircle3P"),
    Row<ICHArc3P>(5511, "_v_arc3p", "ICHArc3P"),
    Row<ICHText>(5512, "_v_text", "ICHText"),
    Row<ICHCopyObj2>(5602, "_dragcopy", "ICHCopyObj2"),
    Row<ICHMirror>(5603, "_mirror", "ICHMirror"),
    Row<ICHOffset>(5604, "_offset", "ICHOffset"),
    Row<ICHMove2>(5606, "_dragmove", "ICHMove2"),
    Row<ICHRotate>(5607, "_rotate", "ICHRotate"),
    Row<ICHScale>(5608, "_scale", "ICHScale"),
    Row<ICHStretch>(5609, "_stretch", "ICHStretch"),
    Row<ICHAlign>(5615, "_align", "ICHAlign"),
    Row<ICHSetZ>(5616, "_setz", "ICHSetZ"),
    Row<ICHSetZDef>(5617, "_setzdef", "ICHSetZDef"),
    Row<ICHSetElev>(5618, "_setelev", "ICHSetElev"),
    Row<ICHSetElevDef>(5619, "_setelevdef", "ICHSetElevDef"),
    Row<ICHSetPN>(5620, "*dummy*", "ICHSetPN", false),
    Row<ICHSetPNDef>(5621, "*dummy*", "ICHSetPNDef", false),
};

}  // namespace

std::span<const TWindowCmdRow> WindowCmdTable(TWindowKind kind) {
  if (kind == TWindowKind::kSourceImage) return kSourceRows;
  return kRectifiedRows;
}

}  // namespace HandrexTesting
