/*
 * Holds the fixed tool table of a rectified-image window and the hooks that tie the shared tool
 * owner to that window. The constructor hands table and window to the base class, and the
 * overrides here supply what differs for this window: its snap tools, the clean-up before a tool
 * change, and where finished cycles, pick feedback and rubber bands go. They keep no state beyond
 * the window reference. The handlers get the window in its own type, and their result codes go
 * back to the caller unchanged.
 */
#include "imagewindows/IRctfdImgFormToolsImp.h"

#include "imagewindows/IVantorHandleMoverToolImp.h"
#include "imagewindows/IVantorSnapToolImp.h"
#include "imagewindows/RctfdToolCompletion.h"

namespace Vantor {

using namespace Fundal;

namespace {

using C = TToolClass;
using S = TToolSetup;
using F = TToolFeedback;

// Table order is creation, registration and DoneTools order.
constexpr TToolRow kTools[kRctfdToolCount] = {
    {"*dummy*", C::Point, S::None, false, true, true, 1, {68}, 0, false, false, false, F::Unknown},
    {"_zoomin", C::Zoom, S::ZoomByClick, true, true, false, 1, {3}, 0, false, false, false, F::Unknown},
    {"_zoomout", C::Zoom, S::ZoomByClick, true, true, false, 1, {4}, 0, false, false, false, F::Unknown},
    {"_zoomwindow", C::Zoom, S::ZoomByWindow, true, true, false, 2, {5, 6}, 0, false, true, false, F::Unknown},
    {"_pan", C::HandPan, S::None, true, true, false, 2, {7, 8}, 0x1, false, false, false, F::Pan},
    {"_select", C::Select, S::None, false, true, false, 0, {}, 0x1, false, true, false, F::Select},
    {"_add_k_measure", C::Line, S::None, false, false, true, 2, {15, 16}, 0x1, false, false, false, F::FirstCurrent},
    {"_query_measure", C::Line, S::None, false, false, true, 2, {17, 18}, 0x1, false, false, false, F::FirstCurrent},
    {"_gcpoint", C::Point, S::None, false, false, true, 1, {14}, 0, false, false, false, F::Nothing},
    {"_v_xline", C::XLine, S::None, false, false, true, 2, {20, 21}, 0x1, false, false, false, F::FirstCurrent},
    {"_v_point", C::Point, S::None, false, false, true, 1, {19}, 0, false, false, false, F::Nothing},
    {"_v_line", C::Line, S::None, false, false, true, 2, {20, 21}, 0x1, false, false, false, F::FirstCurrent},
    {"_v_pgon", C::Polyline, S::ThreePoints, false, false, true, 1, {22}, 0x1, false, false, false, F::FirstCurrent},
    {"_v_rect", C::Rectangle, S::None, false, false, true, 2, {23, 24}, 0x1, false, false, false, F::FirstCurrent},
    {"_v_square", C::Square, S::None, false, false, true, 2, {25, 26}, 0x1, false, false, false, F::FirstCurrent},
    {"_v_circle2p", C::Circle2P, S::None, false, false, true, 2, {27, 28}, 0x1, false, false, false, F::FirstCurrent},
    {"_v_circle3p", C::Circle3P, S::None, false, false, true, 3, {29, 30, 31}, 0x1, false, false, false, F::InPhase1},
    {"_v_arc3p", C::Arc3P, S::None, false, false, true, 3, {32, 33, 34}, 0x5, false, false, false, F::InPhase1},
    {"_v_pline", C::Polyline, S::None, false, false, true, 1, {35}, 0x1, false, false, false, F::FirstCurrent},
    {"_v_spline", C::Spline, S::None, false, false, true, 1, {56}, 0x1, false, false, false, F::FirstCurrent},
    {"_v_text", C::Text, S::DefaultText, false, false, true, 2, {36, 37}, 0x1, false, false, false, F::Text},
    {"_v_freehand", C::FreeHand, S::None, false, false, true, 1, {57}, 0x1, false, false, false, F::FirstCurrent},
    {"_dragmove", C::Drag2P, S::None, false, true, true, 1, {38}, 0x1, true, false, true, F::FirstCurrent, true},
    {"_dragcopy", C::Drag2P, S::None, false, true, true, 1, {39}, 0x1, true, false, true, F::FirstCurrent, true},
    {"_mirror", C::Mirror, S::None, false, true, true, 2, {42, 43}, 0x1, true, false, false, F::FirstCurrent, true},
    {"_rotate", C::Rotate, S::None, false, true, true, 2, {40, 41}, 0x1, true, false, false, F::FirstCurrent, true},
    {"_scale", C::Scale, S::None, false, true, true, 2, {44, 45}, 0x1, true, false, false, F::FirstCurrent, true},
    {"_stretch", C::Stretch, S::None, false, true, true, 4, {46, 47, 48, 49}, 0xF, true, true, true, F::Nothing, true},
    {"_align", C::Align, S::None, false, true, true, 4, {58, 59, 60, 61}, 0xF, false, false, false, F::Align, true},
    {"_offset", C::Offset, S::None, false, true, true, 4, {62, 63, 64, 65}, 0xB, false, false, false, F::FirstCurrent, true},
    {"_setz", C::Point, S::NotCyclic, false, true, true, 1, {66}, kEveryPhase, false, false, false, F::Nothing, true},
    {"_setzdef", C::Point, S::NotCyclic, false, false, true, 1, {66}, kEveryPhase, false, false, false, F::Nothing},
    {"_setelev", C::Point, S::NotCyclic, false, true, true, 1, {67}, kEveryPhase, false, false, false, F::Nothing, true},
    {"_setelevdef", C::Point, S::NotCyclic, false, false, true, 1, {67}, kEveryPhase, false, false, false, F::Nothing},
    {"_selectcroprect", C::Rectangle, S::None, false, false, true, 1, {54}, 0, false, false, false, F::FirstCurrent},
    {"_handlemover", C::HandleDrag, S::None, false, true, true, 1, {55}, 0, false, false, false, F::Nothing},
};

// Ties the count to the rows. The array has kRctfdToolCount elements whatever is listed, so a
// dropped row would only leave an empty one at the end; _handlemover would then no longer sit at
// index 35 and the build stops here. A new tool therefore goes before _handlemover, with the count
// raised by one. In each row the number before the braces equals the entries inside them, as 4
// with {46, 47, 48, 49}. The mask after them is a set of bits: 0x5 has bits 0 and 2, 0xB bits 0, 1
// and 3.
static_assert(ToolIndexNamed(kTools, "_handlemover") == static_cast<int32_t>(kRctfdToolCount) - 1);

} // namespace

// CastTo compares the address of this variable, not its text, so another class with the same
// string would still not match.
const char* const IRctfdImgFormToolsImp::ClassID = "IRctfdImgFormToolsImp";

// The base is built before window_ is bound, so it gets the parameter itself. window_ is a
// reference and nothing here owns the form: the window must outlive this object. kTools has static
// storage and stays valid for the whole run.
IRctfdImgFormToolsImp::IRctfdImgFormToolsImp(TRectifiedImageForm& window)
    : IImageFormToolsImp(window, kTools, TBoxRelease::ResetsColours), window_(window) {}

// An id other than this class's own goes up to the base, so the interfaces the base answers for
// stay reachable.
void* IRctfdImgFormToolsImp::CastTo(ClassIdRef classId) {
  if (classId == &ClassID) return this;
  return IImageFormToolsImp::CastTo(classId);
}

void IRctfdImgFormToolsImp::BuildSnapTools() {
  MakeSnapTools<IVantorSnapToolImp_RctfImg, IVantorHandleMoverToolImp_RctfImg>(window_);
}

// Gets neither the old nor the new tool, so the same three things are cleared whichever tool was
// active. No step reports a result, so none can hold up the change.
void IRctfdImgFormToolsImp::BeforeToolChange() {
  ClearReadout();
  ReleaseBox();
  ClearPreviews(true);
}

int32_t IRctfdImgFormToolsImp::ActionDone(Gestra::ITool* tool, Gestra::ToolNotificationHdr* notification) {
  return RctfdToolActionDone(window_, tool, notification);
}

int32_t IRctfdImgFormToolsImp::SelectFeedback(Gestra::ITool* tool, Gestra::ToolNotificationHdr* notification) {
  return RctfdSelectPickFeedback(window_, tool, notification);
}

// Every kind the rubber bands draw is this window's; they answer 1 for any other.
int32_t IRctfdImgFormToolsImp::DrawRequest(Gestra::ITool* tool, Gestra::ToolDrawRequestHdr* request) {
  // Box() comes from the base, so the band handler works on the state the shared owner keeps and
  // not on a copy held here.
  return HandleRubberBand(window_, Box(), tool, request);
}

// Two null points ask the window for an empty read-out; ShowReadout uses the same window method
// with real points.
void IRctfdImgFormToolsImp::ClearReadout() { window_.ShowMoreCoordsInfo(nullptr, nullptr, false); }

// The addresses are those of the caller's points and hold only as long as those points live.
void IRctfdImgFormToolsImp::ShowReadout(const T_POINT2D& p1, const T_POINT2D& p2, bool angleOff) {
  window_.ShowMoreCoordsInfo(&p1, &p2, angleOff);
}

} // namespace Vantor
