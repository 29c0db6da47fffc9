/*
 * Carries out what the image windows' tools report: selecting by box or click, zooming, cropping,
 * dragging a grip, and editing control points. A completion reads the tool's own record out of the
 * notification header, acts on the window, its drawing or its image, and answers a result code.
 * Selection runs through SelectBy, which refreshes the window only when something changed, and a
 * press on the selection is armed to become a drag. The selection, crop and grip code is written
 * once as templates and built at the end for the rectified and the source window. Refusals and a
 * lack of memory are told on the command line, when there is one.
 */
#include "imagewindows/ToolCompletionCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "Fundal/PointPrecision.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Gestra/IToolManager.h"
#include "Ordonna/ICmdIOTarget.h"
#include "Penvale/CADToolRecords.h"
#include "Penvale/TToolGeometry.h"
#include "Pictal/IGfxZoomer.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntity.h"
#include "Planora/ICADEntitySelector.h"
#include "Toolra/CheckedFormat.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorText.h"
#include "VantorLib/VantorUsableNumbers.h"
#include "Win32/MessageBox.h"
#include "imagewindows/IImageToolOwner.h"
#include "imagewindows/SelectionEdits.h"
#include "imagewindows/TRectifiedImageForm.h"
#include "imagewindows/TSourceImageForm.h"
#include "imagewindows/VectorEntities.h"
#include "imagewindows/ZoomedFrame.h"
#include "shell/AppMessageIds.h"
#include "shell/AppMessages.h"
#include "shell/DialogService.h"
#include "shell/TMainForm.h"
#include "shell/TScrollPaintBox.h"

namespace Vantor {

using namespace Fundal;
using Gestra::ToolNotificationHdr;

namespace {

constexpr uint32_t kMsgPixelHoldsControlPoint = 8330; // "%.0f", "%.0f", "%s": the pixel, the point's code
constexpr uint32_t kMsgToolOutOfMemory = 8360;

// A click and a box both cover three device pixels around the pointer.
constexpr double kPickPixels = 3;

// The mouse event that made the select tool report, when the record's third word names a whole one.
const Gestra::ToolEventMouseClick* TriggeringClick(const ToolNotificationHdr& hdr) {
  // The record's third word carries the event's address as a plain number. The size is tested
  // before the cast to the larger click record, so a shorter event is never read past its end, and
  // the type test leaves only button presses and releases.
  const auto* event = reinterpret_cast<const Gestra::ToolEventHdr*>(static_cast<uintptr_t>(hdr.third));
  if (event == nullptr || event->size < sizeof(Gestra::ToolEventMouseClick)) return nullptr;
  if (event->type != Gestra::kToolEventMouseDown && event->type != Gestra::kToolEventMouseUp) return nullptr;
  return reinterpret_cast<const Gestra::ToolEventMouseClick*>(event);
}

// Selection by Shift: the event of `type` with Shift held takes entities out of the selection.
uint32_t AddFlag(const ToolNotificationHdr& hdr, uint32_t type) {
  // The answer goes into SelectMode: 0 takes out, 1 adds. Only a whole click event of the asked
  // type with Shift held gives 0; a report without such an event adds.
  const Gestra::ToolEventMouseClick* click = TriggeringClick(hdr);
  return click != nullptr && click->hdr.type == type && click->shift != 0 ? 0 : 1;
}

// Fills what box and click selection share. The record keeps the address of the caller's target
// variable, so that variable must live until the select call has returned. The tolerance is in
// drawing units and follows the zoom: with 0.5 units to a screen pixel it is 1.5, with 2 units it
// is 6.
Planora::CADSelectParams SelectParams(TBaseImageForm& window, Pictal::IGfxDrawTarget** target) {
  Planora::CADSelectParams params{};
  params.size = sizeof params;
  params.TextTarget = target;
  params.Tolerance = kPickPixels * ScreenPixel(window.Zoomer());
  params.KeepSelection = 1;
  return params;
}

// Selects by `select(params)` (the drawing's Select, or one figure a click); answers 0 when the selection
// changed (the window shows it), else 1.
template <class W, class Select>
int32_t SelectBy(W& window, Planora::CADSelectParams& params, Select select) {
  // A failure code passes through untouched, so a caller can tell "nothing changed" (kNo) from
  // "the select failed". Without a change the window is neither rebuilt nor repainted.
  if (const int32_t code = select(params); code != kOk) return code;
  if (params.ChangedCount == 0) return kNo;
  RefreshWindow(window);
  window.InvalidateCmdStates(false);
  return kOk;
}

// The plain form: the drawing's own Select does the work, and a window without a drawing answers
// kFailed.
template <class W>
int32_t SelectBy(W& window, Planora::CADSelectParams& params) {
  Planora::ICADDrawing* drawing = window.CADDrawing();
  if (drawing == nullptr) return kFailed;
  return SelectBy(window, params, [drawing](Planora::CADSelectParams& p) { return drawing->Select(&p); });
}

// A press held on the selection becomes a move: "_dragmove" takes the press when the watch fires. A press
// that took the next figure at the place of the one before (`cycle` set) moves the selection it was
// pressed on: the cycle step is undone first.
template <class W>
void ArmDragOnLongPress(W& window, const Gestra::ToolEventMouseClick& press, Planora::TCADPickCycle* cycle) {
  // The lambda runs later, when the press has lasted, so it takes its own copy of the press
  // record. The window and the cycle are held by address and must still exist then. The undo comes
  // before the drag starts, since the drag moves whatever is selected at that moment.
  window.IsLongPress([&window, copy = press, cycle]() mutable {
    if (cycle != nullptr && cycle->UndoCycle() == kOk) RefreshWindow(window);
    IImageToolOwner* tools = window.ToolOwner();
    if (tools != nullptr) tools->StartMouseDrag("_dragmove", copy);
  });
}

} // namespace

// The display list is rebuilt before the paint box is invalidated, so the repaint draws the new
// state. A window without a display list is only repainted. HandleSelectionChange comes last, when
// the drawing already holds the new selection.
template <class W>
void RefreshWindow(W& window) {
  if (window.DisplayList() != nullptr) window.RebuildDisplayList(0);
  window.PaintBox()->Invalidate();
  window.HandleSelectionChange();
}

// A report with its flag set selects nothing and answers kNo. Shift is looked for on the button
// release, because that is the event which ends a box; SelectByPick looks at the press instead.
template <class W>
int32_t SelectByBox(W& window, const ToolNotificationHdr& hdr) {
  const auto& r = As<Penvale::ToolNotifySelect>(hdr);
  if (r.flag != 0) return kNo;
  Pictal::IGfxDrawTarget* target = window.CADDrawTarget();
  Planora::CADSelectParams params = SelectParams(window, &target);
  params.Window = 1;
  params.SelectMode = AddFlag(hdr, Gestra::kToolEventMouseUp);
  params.Pt1 = r.p1.logic;
  params.Pt2 = r.p2.logic;
  return SelectBy(window, params);
}

// Selects at one point and answers kOk also when the click lay on an entity that stays selected.
// Three outcomes follow the select: a change or a failure returns its code, a click on the
// selection returns kOk, and the rest returns kNo. The first and the second can arm a long press.
template <class W>
int32_t SelectByPick(W& window, const ToolNotificationHdr& hdr) {
  const auto& r = As<Penvale::ToolNotifySelect>(hdr);
  Planora::ICADDrawing* drawing = window.CADDrawing();
  if (drawing == nullptr) return kFailed;
  // Counted before the select, because the click itself may change the selection; the long press
  // further down asks whether something was selected when the button went down.
  uint32_t before = 0;
  drawing->GetSelectedCount(&before);
  Pictal::IGfxDrawTarget* target = window.CADDrawTarget();
  Planora::CADSelectParams params = SelectParams(window, &target);
  params.Window = 0;
  params.SelectMode = AddFlag(hdr, Gestra::kToolEventMouseDown);
  params.Pt1 = params.Pt2 = r.p1.logic;
  // Set before the call and read again after it: the select gets the record by pointer, and the
  // value left there takes part in deciding whether the click lay on the selection.
  params.AllCandidates = 1;
  // One figure a click, the next one at the same place with the next click; figures closer together than
  // a screen pixel are equally near. A drawing of another make selects all it hits.
  auto* imp = static_cast<Planora::ICADDrawingImp*>(drawing->CastTo(&Planora::ICADDrawingImp::ImpClassID));
  Planora::TCADPickCycle* cycle = imp != nullptr ? &imp->PickCycle() : nullptr;
  // One screen pixel in drawing units, a third of the pick tolerance. With 0.5 units to a pixel,
  // figures up to 1.5 units away are hit, and those whose distances differ by less than 0.5 count
  // as equally near.
  const double sameNear = ScreenPixel(window.Zoomer());
  const int32_t code = cycle == nullptr ? SelectBy(window, params) : SelectBy(window, params, [&](auto& p) {
    return cycle->Click(&p, sameNear);
  });
  const Gestra::ToolEventMouseClick* press = TriggeringClick(hdr);
  const bool pressed = press != nullptr && press->hdr.type == Gestra::kToolEventMouseDown;
  // Only a click that stepped on to another figure passes the cycle along, so that a long press
  // can step back. A click that simply selected a figure arms nothing here.
  if (code == kOk && cycle != nullptr && cycle->Cycled() && pressed) ArmDragOnLongPress(window, *press, cycle);
  if (code != kNo) return code;
  // A click on an entity that stays selected is handled like one that selects it: it opens no
  // selection window, which the next click would close instead of picking. Held, it moves the selection.
  const bool onSelected = params.AllCandidates == 1 && params.SelectMode == 1;
  // Nothing changed, so there is no cycle step to take back and the cycle is null. With Shift held
  // SelectMode is 0, onSelected is false, and the press arms no drag.
  if (before != 0 && onSelected && pressed) ArmDragOnLongPress(window, *press, nullptr);
  return onSelected ? kOk : kNo;
}

// True when the tool manager can be reached and its active tool is not "_dragmove". Without an
// owner or a manager the answer is false.
bool DragCopies(IImageToolOwner* tools) {
  Gestra::IToolManager* manager = nullptr;
  if (tools == nullptr || tools->GetToolManager(&manager) != kOk || manager == nullptr) return false;
  // GetToolManager hands out a reference; Adopt takes it over without adding one, and it is
  // released when the function returns.
  const auto held = TRefPtr<Gestra::IToolManager>::Adopt(manager);
  return manager->IsActiveToolByName("_dragmove") != kOk;
}

namespace {

// The control point `id` of `image` after `edit` (see EditControlPoint), with its index: kNo when the
// edit leaves it; the lookup's failure.
template <class Image, class Point>
int32_t EditedControlPoint(Image& image, uint32_t id, const TSelectionEdit& edit, const TWorldOf* georeference,
                           Point& point, uint32_t& index) {
  // The size is set before the record is passed to GetGCPoint. The caller's index is filled here
  // as well, because writing the point back or deleting it goes by index, not by id.
  point.size = sizeof point;
  if (const int32_t code = image.IndexOfGCPointById(id, &index); code != kOk) return code;
  if (const int32_t code = image.GetGCPoint(index, &point); code != kOk) return code;
  TRecordPoints points;
  points.image[0] = point.photoPt;
  if (!edit.Apply(points)) return kNo;
  // Needs the image point both before and after the edit, so point.photoPt is overwritten only
  // afterwards. The georeference is passed on only for edits that carry object points; for others
  // it is null. Only x and y of the object point are replaced, its height stays.
  const T_POINT2D object = ObjectPointAfterEdit({point.objPt.x, point.objPt.y}, point.photoPt, points.image[0],
                                                edit.CarriesObjectPoints() ? georeference : nullptr);
  point.photoPt = points.image[0];
  point.objPt.x = object.x;
  point.objPt.y = object.y;
  return kOk;
}

} // namespace

// Moves the control point, or with `copy` adds an edited duplicate and leaves the first one as it
// was. An edit that does not touch the point counts as success, so a walk over several points does
// not stop at it.
template <class Image, class Point>
int32_t EditControlPoint(Image& image, uint32_t id, const TSelectionEdit& edit, bool copy, uint32_t prefixMessage,
                         const TWorldOf* georeference, const std::function<int32_t(const Point&)>& show) {
  uint32_t index = 0;
  Point point{};
  if (const int32_t code = EditedControlPoint(image, id, edit, georeference, point, index); code != kOk)
    return code == kNo ? kOk : code;
  if (!copy) return image.SetGCPoint(index, &point);
  // The copy starts from the whole record of its original, so what must not be shared is replaced
  // before the add: the id by the all-ones value, the code by a new one built from the prefix
  // message.
  point.id = 0xFFFFFFFF;
  // A copy lies where no computation carried a point: it is judged as a click.
  point.flags &= ~VantorLib::kGCPointCarried;
  image.NewGCPointCode(GetAppMessage(prefixMessage).c_str(), point.code);
  if (const int32_t code = image.AddGCPoint(&point, &index); code != kOk) return code;
  const int32_t code = show(point);
  // When the window cannot show the new point, its record is taken out again by the index
  // AddGCPoint returned, so that no record stays behind without its entity. The caller gets the
  // code from `show`.
  if (code != kOk) image.DeleteGCPoint(index);
  return code;
}

// A trial run of EditControlPoint: the edit is applied to a local record and nothing is written to
// the image. Only a point the edit really changes is judged; one it leaves alone, or one that
// cannot be looked up, answers true.
template <class Image, class Point>
bool ControlPointEditUsable(Image& image, uint32_t id, const TSelectionEdit& edit, const TWorldOf* georeference) {
  uint32_t index = 0;
  Point point{};
  return EditedControlPoint(image, id, edit, georeference, point, index) != kOk || VantorLib::UsableRecord(point);
}

// Asks the user before a second control point is put on a pixel that already holds one, and
// answers whether to go on. Point appears in no parameter, so callers must name both template
// arguments.
template <class Image, class Point>
bool ControlPointPixelAccepted(Image& image, const T_POINT2D& at) {
  // Rounds to the nearest whole pixel, halves upward: 10.4 becomes 10, 10.5 becomes 11, and -0.5
  // becomes 0. Two points count as being on the same pixel when both rounded coordinates match, so
  // 10.5 and 11.4 meet on 11.
  const auto pixel = [](const T_POINT2D& p) { return T_POINT2D{std::floor(p.x + 0.5), std::floor(p.y + 0.5)}; };
  const T_POINT2D target = pixel(at);
  uint32_t count = 0;
  image.GetGCPointCount(&count);
  for (uint32_t k = 0; k < count; ++k) {
    Point point{};
    point.size = sizeof point;
    if (image.GetGCPoint(k, &point) != kOk) continue;
    const T_POINT2D held = pixel(point.photoPt);
    if (held.x != target.x || held.y != target.y) continue;
    const std::string question =
        Toolra::FormatChecked(GetAppMessage(kMsgPixelHoldsControlPoint), {target.x, target.y, std::string(VantorLib::FieldText(point.code))});
    // The first point found on the pixel decides, so there is one question however many points lie
    // there. No is the default button; anything but Yes refuses.
    return Dialogs().MessageBox(question, "", Win32::MB_YESNO | Win32::MB_ICONQUESTION | Win32::MB_DEFBUTTON2) == Win32::IDYES;
  }
  return true;
}

// Returns the result unchanged, so a completion can wrap its return value in it. Only kOutOfMemory
// prints a line.
int32_t SayToolFailure(int32_t result) {
  if (result == kOutOfMemory && AppCmdIOTarget != nullptr) AppCmdIOTarget->PrintLine(GetAppMessage(kMsgToolOutOfMemory).c_str());
  return result;
}

// True means the code was one of the four edit refusals, even when there was no command line to
// print it on. For any other code it answers false and prints nothing, leaving the code to the
// caller.
bool SayEditRefusal(int32_t code) {
  const uint32_t id = code == kEditNoImagePoint ? kMsgEditNoPixel
                      : code == kEditPastLimit  ? kMsgEditPastLimit
                      : code == kCopyOnItsFigure ? kMsgCopyOnItsFigure
                      : code == kMoveLeavesInPlace ? kMsgMoveLeavesInPlace
                                                 : 0;
  if (id == 0) return false;
  if (AppCmdIOTarget != nullptr) AppCmdIOTarget->PrintLine(GetAppMessage(id).c_str());
  return true;
}

int32_t ZoomInByTool(TBaseImageForm& window, const ToolNotificationHdr& hdr) {
  const Fundal::T_POINT2D at = As<Penvale::ToolNotifyZoom>(hdr).p1.logic;
  window.DoCmd_ZoomInAt(&at);
  return kOk;
}

int32_t ZoomOutByTool(TBaseImageForm& window, const ToolNotificationHdr& hdr) {
  const Fundal::T_POINT2D at = As<Penvale::ToolNotifyZoom>(hdr).p1.logic;
  window.DoCmd_ZoomOutAt(&at);
  return kOk;
}

// The corners go on in the order they were dragged; they are not sorted here as CropByTool sorts
// its own.
int32_t ZoomWindowByTool(TBaseImageForm& window, const ToolNotificationHdr& hdr) {
  const auto& r = As<Penvale::ToolNotifyZoom>(hdr);
  window.ZoomToRect(r.p1.logic.x, r.p1.logic.y, r.p2.logic.x, r.p2.logic.y);
  return kOk;
}

template <class W>
int32_t MoveGripOfSelection(W& window, ISelectionEditSite& site, const ToolNotificationHdr& hdr) {
  const auto& r = As<Penvale::ToolNotifyHandleDrag>(hdr);
  // The tool's first handle reference is the entity's runtime id carried as a number, the second
  // tells MoveGrip which grip of it was dragged.
  auto* id = reinterpret_cast<Planora::CADEntityRuntimeID_Dummy*>(static_cast<uintptr_t>(r.handleRef1));
  TGripRefusal refused = TGripRefusal::None;
  const TRefPtr<Planora::ICADEntity> entity =
      MoveGrip(site, id, r.handleRef2, r.point.logic, Fundal::ClickPrecision(ScreenPixel(window.Zoomer())), refused);
  if (refused == TGripRefusal::NoSize && AppCmdIOTarget != nullptr)
    AppCmdIOTarget->PrintLine(GetAppMessage(kMsgGripLeavesNoSize).c_str());
  if (refused == TGripRefusal::PastLimit) SayEditRefusal(kEditPastLimit);
  if (refused == TGripRefusal::NoImagePoint) SayEditRefusal(kEditNoImagePoint);
  // No entity means the grip was not moved. The reason, if there is one to tell, has been printed
  // by now, and the tool still gets kOk. After a move only this entity's display is updated, not
  // the whole list as in RefreshWindow.
  if (!entity) return kOk;
  window.UpdateEntityDisplay(entity.get(), 1);
  window.PaintBox()->Invalidate();
  window.HandleSelectionChange();
  return kOk;
}

template <class W>
int32_t CropByTool(W& window, const ToolNotificationHdr& hdr) {
  const auto& r = As<Penvale::ToolNotifyTwoPoints>(hdr);
  double y1 = r.p1.logic.y, y2 = r.p2.logic.y;
  // The tool's y values are turned over by the zoomer's base before they are used as pixel rows.
  // This must precede the sorting below, because the inversion swaps which of the two is the
  // smaller. Without a zoomer they are taken as they are.
  if (Pictal::IGfxZoomer* zoomer = window.Zoomer(); zoomer != nullptr) {
    zoomer->InvertBaseY(&y1);
    zoomer->InvertBaseY(&y2);
  }
  const double x1 = r.p1.logic.x, x2 = r.p2.logic.x;
  // Whole pixels, truncated; far points stay inside the integers.
  using Penvale::ClampToInt32;
  // The box may be dragged from any corner, so smaller values go first: x from 120.7 to 40.2 gives
  // 40 and 120. Clamping comes with the conversion, since a double beyond the integer range has no
  // defined result when cast.
  window.CropImage(ClampToInt32(std::min(x1, x2)), ClampToInt32(std::min(y1, y2)), ClampToInt32(std::max(x1, x2)),
                   ClampToInt32(std::max(y1, y2)));
  return kOk;
}

// The template bodies are in this .cpp, so other files can link only to the instances listed here.
// A further window or control-point record type needs its own lines, or the program fails to link.
template bool ControlPointPixelAccepted<VantorLib::IVantorRectifiedImage, VantorLib::VantorRctfdGCPoint>(
    VantorLib::IVantorRectifiedImage&, const T_POINT2D&);
template bool ControlPointPixelAccepted<VantorLib::IVantorSrcImage, VantorLib::VantorSrcGCPoint>(VantorLib::IVantorSrcImage&,
                                                                                                 const T_POINT2D&);
template int32_t EditControlPoint(VantorLib::IVantorRectifiedImage&, uint32_t, const TSelectionEdit&, bool, uint32_t,
                                  const TWorldOf*, const std::function<int32_t(const VantorLib::VantorRctfdGCPoint&)>&);
template int32_t EditControlPoint(VantorLib::IVantorSrcImage&, uint32_t, const TSelectionEdit&, bool, uint32_t,
                                  const TWorldOf*, const std::function<int32_t(const VantorLib::VantorSrcGCPoint&)>&);
template bool ControlPointEditUsable<VantorLib::IVantorRectifiedImage, VantorLib::VantorRctfdGCPoint>(
    VantorLib::IVantorRectifiedImage&, uint32_t, const TSelectionEdit&, const TWorldOf*);
template bool ControlPointEditUsable<VantorLib::IVantorSrcImage, VantorLib::VantorSrcGCPoint>(
    VantorLib::IVantorSrcImage&, uint32_t, const TSelectionEdit&, const TWorldOf*);
template void RefreshWindow(TRectifiedImageForm&);
template int32_t SelectByBox(TRectifiedImageForm&, const ToolNotificationHdr&);
template int32_t SelectByPick(TRectifiedImageForm&, const ToolNotificationHdr&);
template int32_t CropByTool(TRectifiedImageForm&, const ToolNotificationHdr&);
template int32_t MoveGripOfSelection(TRectifiedImageForm&, ISelectionEditSite&, const ToolNotificationHdr&);
template void RefreshWindow(TSourceImageForm&);
template int32_t SelectByBox(TSourceImageForm&, const ToolNotificationHdr&);
template int32_t SelectByPick(TSourceImageForm&, const ToolNotificationHdr&);
template int32_t CropByTool(TSourceImageForm&, const ToolNotificationHdr&);
template int32_t MoveGripOfSelection(TSourceImageForm&, ISelectionEditSite&, const ToolNotificationHdr&);

} // namespace Vantor
