#include "imagewindows/ISrcImgFormToolsImp.h"

#include "Fundal/ResultCodes.h"
#include "Penvale/CADToolRecords.h"
#include "imagewindows/IVantorHandleMoverToolImp.h"
#include "imagewindows/IVantorSnapToolImp.h"
#include "imagewindows/SrcToolCompletion.h"
#include "imagewindows/TSourceImageForm.h"
#include "imagewindows/ToolCompletionCommon.h"

namespace Vantor {

using namespace Fundal;

namespace {

using C = TToolClass;
using S = TToolSetup;
using F = TToolFeedback;

// Table order is creation, registration and DoneTools order. The source window has no read-out: no
// row clears one.
constexpr TToolRow kTools[kSrcToolCount] = {
    {"_zoomin", C::Zoom, S::ZoomByClick, true, true, false, 1, {3}, 0, false, false, false, F::Unknown},
    {"_zoomout", C::Zoom, S::ZoomByClick, true, true, false, 1, {4}, 0, false, false, false, F::Unknown},
    {"_zoomwindow", C::Zoom, S::ZoomByWindow, true, true, false, 2, {5, 6}, 0, false, true, false, F::Unknown},
    {"_pan", C::HandPan, S::None, true, true, false, 2, {7, 8}, 0, false, false, false, F::Pan},
    {"_select", C::Select, S::None, false, true, false, 0, {}, 0, false, true, false, F::Select},
    {"_opticalaxis", C::Point, S::None, false, false, true, 1, {9}, 0, false, false, false, F::Nothing},
    {"_cadenteh", C::Line, S::None, false, false, true, 2, {10, 11}, 0, false, false, false, F::Nothing},
    {"_cadentev", C::Line, S::None, false, false, true, 2, {12, 13}, 0, false, false, false, F::Nothing},
    {"_gcpoint", C::Point, S::None, false, false, true, 1, {14}, 0, false, false, false, F::Nothing},
    {"_v_xline", C::XLine, S::None, false, false, true, 2, {20, 21}, 0, false, false, false, F::Nothing},
    {"_dragmove", C::Drag2P, S::None, false, true, true, 1, {38}, 0, true, false, true, F::Nothing, true},
    {"_dragcopy", C::Drag2P, S::None, false, true, true, 1, {39}, 0, true, false, true, F::Nothing, true},
    {"_selectcroprect", C::Rectangle, S::None, false, false, true, 1, {54}, 0, false, false, false, F::Nothing},
    {"_handlemover", C::HandleDrag, S::None, false, true, true, 1, {55}, 0, false, false, false, F::Nothing},
};

// The draw-request kinds of the source window's tools.
constexpr uint32_t kRubberBandKinds[] = {0, 10, 20, 90, 300, 500};

} // namespace

const char* const ISrcImgFormToolsImp::ClassID = "ISrcImgFormToolsImp";

ISrcImgFormToolsImp::ISrcImgFormToolsImp(TSourceImageForm& window)
    : IImageFormToolsImp(window, kTools, TBoxRelease::KeepsColours), window_(window) {}

void* ISrcImgFormToolsImp::CastTo(ClassIdRef classId) {
  if (classId == &ClassID) return this;
  return IImageFormToolsImp::CastTo(classId);
}

void ISrcImgFormToolsImp::BuildSnapTools() {
  MakeSnapTools<IVantorSnapToolImp_SrcImg, IVantorHandleMoverToolImp_SrcImg>(window_);
}

void ISrcImgFormToolsImp::BeforeToolChange() {
  ReleaseBox();
  if (SnapTool() != nullptr) SnapTool()->ResetSnapResult();
  ClearPreviews(false);
}

int32_t ISrcImgFormToolsImp::ActionDone(Gestra::ITool* tool, Gestra::ToolNotificationHdr* notification) {
  return SrcToolActionDone(window_, tool, notification);
}

int32_t ISrcImgFormToolsImp::SelectFeedback(Gestra::ITool* tool, Gestra::ToolNotificationHdr* notification) {
  if (tool == nullptr || notification == nullptr || notification->size < sizeof(Penvale::ToolNotifySelect))
    return kInvalidArg;
  if (reinterpret_cast<const Penvale::ToolNotifySelect*>(notification)->flag == 0) return kNo;
  return SelectByPick(window_, *notification);
}

bool ISrcImgFormToolsImp::TakesFeedback(uint32_t code) const { return code == Gestra::kToolNotifyFeedback; }

int32_t ISrcImgFormToolsImp::DrawRequest(Gestra::ITool* tool, Gestra::ToolDrawRequestHdr* request) {
  for (const uint32_t kind : kRubberBandKinds)
    if (kind == request->kind) return HandleRubberBand(window_, Box(), tool, request, TBandStyle::Plain);
  return kNo;
}

} // namespace Vantor
