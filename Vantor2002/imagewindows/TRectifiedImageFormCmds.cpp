// The rectified-image window's commands: the idle-time enable and tick table, the click routing, and
// the commands that are neither tools nor selection edits (zoom, selection, snaps, views, property
// changes, open/close, Z/E/solid, layers, georeferencing, recalculation).
#include "imagewindows/TRectifiedImageFormCmds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>

#include "Contara/ITaggedValSet.h"
#include "Contara/TaggedValSetValue.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Gestra/ITool.h"
#include "Gestra/IToolManager.h"
#include "Gestra/IToolRegistry.h"
#include "Penvale/ICADToolText.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Pictal/IGfxZoomer.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "Planora/ICADEntityPolylineImp.h"
#include "Planora/ICADEntitySplineImp.h"
#include "Planora/ICADEntityTextImp.h"
#include "Toolra/CheckedFormat.h"
#include "VantorLib/IVantorLayers.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectorSplineImp.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorModelRecords.h"
#include "Win32/MessageBox.h"
#include "dialogs/DlgShared.h"
#include "dialogs/TGeoRefWizardDlg.h"
#include "dialogs/TLayersDialog.h"
#include "dialogs/TProjectFormImp.h"
#include "dialogs/TVantorDialog.h"
#include "dialogs/TZEPNDialog.h"
#include "imagewindows/IRctfdImgCmdCtx.h"
#include "imagewindows/ISrcImgCmdCtx.h"
#include "imagewindows/SelectionEdits.h"
#include "imagewindows/SelectionZCallbacks.h"
#include "imagewindows/TImageMagnifier.h"
#include "imagewindows/TRectifiedImageForm.h"
#include "imagewindows/VectorEntities.h"
#include "shell/AppMessageIds.h"
#include "shell/AppMessages.h"
#include "shell/DialogService.h"
#include "shell/ExceptionBox.h"
#include "shell/TDKGUICmdSet.h"
#include "shell/TMainForm.h"
#include "shell/TMainFormDataLinker.h"
#include "shell/TScrollPaintBox.h"

namespace Vantor {

using namespace Fundal;

// -- The enable and tick table -------------------------------------------------------------------------

namespace {

// When a command may be used, each rule tested by Enabled against one snapshot of the window's
// state. A new rule needs its own case there: without one it falls through to false and its
// commands stay disabled.
enum class TEnable : uint8_t {
  kAlways,
  kSelection,    // something is selected
  kTwoSelected,  // more than one entity is selected
  kZoomIn,
  kZoomOut,
  kScrollable,
  kViewHistory,
  kControlPoints,
  kKnownMeasures,
  kComputedMeasures,
  kVectors,
  kAnyRoom,      // room for a record of any kind
  kRecalculable, // vectors or computed measures to recompute
};

// What puts a tick on a command. A tick is worked out only for a row whose enable rule already
// holds, so a disabled command is never shown ticked, even while its tool is the active one.
enum class TTick : uint8_t {
  kNone,
  kTool, // the row's tool is active or suspended
  kMagnifier,
  kRasterHidden,
  kDrawingHidden,
  kSnapOn,
  kSnapMode, // the switch of the id
  kBold,
  kItalic,
  kUnderline,
  kAlignLeft,
  kAlignCentre,
  kAlignRight,
};

// One rule shared by a run of ids, both ends included. A row with kTool must name its tool, since
// Ticked hands that pointer straight to the state's toolOn function.
struct TCmdRow {
  uint16_t first, last; // the ids the row covers
  TEnable enable;
  TTick tick;
  const char* tool; // kTool: the tool
};

// The single source for enabling, ticking and the needs-a-selection question. The runs do not
// overlap, so no id gets two rules. An id that is absent is left out of both sets by this window,
// even where RouteCmd would carry it out. Giving a command a new behaviour in RouteCmd therefore
// usually means adding a row here too.
constexpr TCmdRow kCmdRows[] = {
    {151, 153, TEnable::kAlways, TTick::kNone, nullptr},
    {171, 171, TEnable::kAlways, TTick::kNone, nullptr},
    {206, 207, TEnable::kSelection, TTick::kNone, nullptr},
    {208, 208, TEnable::kAlways, TTick::kNone, nullptr},
    {209, 210, TEnable::kSelection, TTick::kNone, nullptr},
    {401, 401, TEnable::kZoomIn, TTick::kTool, "_zoomin"},
    {402, 402, TEnable::kZoomOut, TTick::kTool, "_zoomout"},
    {403, 404, TEnable::kAlways, TTick::kNone, nullptr},
    {405, 405, TEnable::kZoomIn, TTick::kTool, "_zoomwindow"},
    {406, 406, TEnable::kScrollable, TTick::kTool, "_pan"},
    {407, 407, TEnable::kViewHistory, TTick::kNone, nullptr},
    {408, 408, TEnable::kAlways, TTick::kMagnifier, nullptr},
    {410, 410, TEnable::kAlways, TTick::kRasterHidden, nullptr},
    {411, 411, TEnable::kAlways, TTick::kDrawingHidden, nullptr},
    {413, 416, TEnable::kAlways, TTick::kNone, nullptr},
    {501, 501, TEnable::kAlways, TTick::kTool, "_select"},
    {505, 505, TEnable::kControlPoints, TTick::kTool, "_gcpoint"},
    {506, 506, TEnable::kKnownMeasures, TTick::kTool, "_add_k_measure"},
    {507, 507, TEnable::kComputedMeasures, TTick::kTool, "_query_measure"},
    {541, 541, TEnable::kAlways, TTick::kNone, nullptr},
    {551, 551, TEnable::kVectors, TTick::kTool, "_v_point"},
    {552, 552, TEnable::kVectors, TTick::kTool, "_v_line"},
    {553, 553, TEnable::kVectors, TTick::kTool, "_v_pline"},
    {554, 554, TEnable::kVectors, TTick::kTool, "_v_pgon"},
    {555, 555, TEnable::kVectors, TTick::kTool, "_v_rect"},
    {556, 556, TEnable::kVectors, TTick::kTool, "_v_square"},
    {557, 557, TEnable::kVectors, TTick::kTool, "_v_spline"},
    {579, 579, TEnable::kVectors, TTick::kTool, "_v_circle2p"},
    {580, 580, TEnable::kVectors, TTick::kTool, "_v_circle3p"},
    {581, 581, TEnable::kVectors, TTick::kTool, "_v_arc3p"},
    {582, 582, TEnable::kVectors, TTick::kTool, "_v_text"},
    {583, 583, TEnable::kAlways, TTick::kNone, nullptr},
    {584, 584, TEnable::kVectors, TTick::kTool, "_v_xline"},
    {585, 585, TEnable::kVectors, TTick::kTool, "_v_freehand"},
    {652, 652, TEnable::kSelection, TTick::kTool, "_dragcopy"},
    {653, 653, TEnable::kSelection, TTick::kTool, "_mirror"},
    {654, 654, TEnable::kSelection, TTick::kTool, "_offset"},
    {656, 656, TEnable::kSelection, TTick::kTool, "_dragmove"},
    {657, 657, TEnable::kSelection, TTick::kTool, "_rotate"},
    {658, 658, TEnable::kSelection, TTick::kTool, "_scale"},
    {659, 659, TEnable::kSelection, TTick::kTool, "_stretch"},
    {664, 664, TEnable::kTwoSelected, TTick::kNone, nullptr},
    {668, 670, TEnable::kSelection, TTick::kNone, nullptr},
    {671, 671, TEnable::kSelection, TTick::kTool, "_align"},
    {701, 702, TEnable::kSelection, TTick::kNone, nullptr},
    {703, 703, TEnable::kAlways, TTick::kNone, nullptr},
    {706, 706, TEnable::kAlways, TTick::kNone, nullptr},
    {708, 708, TEnable::kAlways, TTick::kNone, nullptr},
    {771, 771, TEnable::kAlways, TTick::kNone, nullptr},
    {772, 772, TEnable::kSelection, TTick::kNone, nullptr},
    {801, 801, TEnable::kAlways, TTick::kSnapOn, nullptr},
    {802, 802, TEnable::kAlways, TTick::kNone, nullptr},
    {811, 827, TEnable::kAnyRoom, TTick::kSnapMode, nullptr},
    {901, 901, TEnable::kRecalculable, TTick::kNone, nullptr},
    {904, 904, TEnable::kAlways, TTick::kNone, nullptr},
    {1601, 1602, TEnable::kAlways, TTick::kNone, nullptr},
    {1603, 1603, TEnable::kAlways, TTick::kBold, nullptr},
    {1604, 1604, TEnable::kAlways, TTick::kItalic, nullptr},
    {1605, 1605, TEnable::kAlways, TTick::kUnderline, nullptr},
    {1606, 1606, TEnable::kAlways, TTick::kAlignLeft, nullptr},
    {1607, 1607, TEnable::kAlways, TTick::kAlignCentre, nullptr},
    {1608, 1608, TEnable::kAlways, TTick::kAlignRight, nullptr},
    {1610, 1610, TEnable::kAlways, TTick::kNone, nullptr},
    {1618, 1621, TEnable::kAlways, TTick::kNone, nullptr},
    {5101, 5102, TEnable::kAlways, TTick::kNone, nullptr},
    {5111, 5112, TEnable::kAlways, TTick::kNone, nullptr},
    {5121, 5121, TEnable::kAlways, TTick::kNone, nullptr},
    {5131, 5132, TEnable::kAlways, TTick::kNone, nullptr},
};

// The four room tests compare with strict less-than: at one below the limit a last record may
// still be added, and at the limit the command goes off. Enabled and RctfdToolMustGo both use
// them, so a tool is given up under the same condition that disables its command.
bool RoomForControlPoint(const TRctfdCmdState& s) { return s.controlPoints < kMaxControlPoints; }
bool RoomForKnownMeasure(const TRctfdCmdState& s) { return s.knownMeasures < kMaxKnownMeasures; }
bool RoomForComputedMeasure(const TRctfdCmdState& s) { return s.computedMeasures < kMaxComputedMeasures; }
bool RoomForVector(const TRctfdCmdState& s) { return s.vectors < kMaxVectors; }

// Turns a rule into yes or no from the snapshot alone, without touching the window, so the table
// can be tested with a hand-made state.
bool Enabled(TEnable rule, const TRctfdCmdState& s) {
  switch (rule) {
  case TEnable::kAlways: return true;
  case TEnable::kSelection: return s.selected > 0;
  case TEnable::kTwoSelected: return s.selected > 1;
  case TEnable::kZoomIn: return s.zoomInPossible;
  case TEnable::kZoomOut: return s.zoomOutPossible;
  case TEnable::kScrollable: return s.scrollable;
  case TEnable::kViewHistory: return s.viewHistory;
  case TEnable::kControlPoints: return RoomForControlPoint(s);
  case TEnable::kKnownMeasures: return RoomForKnownMeasure(s);
  case TEnable::kComputedMeasures: return RoomForComputedMeasure(s);
  case TEnable::kVectors: return RoomForVector(s);
  case TEnable::kAnyRoom:
    return RoomForControlPoint(s) || RoomForKnownMeasure(s) || RoomForComputedMeasure(s) || RoomForVector(s);
  case TEnable::kRecalculable: return s.vectors > 0 || s.computedMeasures > 0;
  }
  // Reached only by a value outside the enumeration, since every enumerator returns above. Such a
  // value disables the command.
  return false;
}

// The alignment is a small number packed in the text flags. Ticked compares it with 0, 1 and 2 for
// left, centre and right, so another value ticks none of the three.
uint32_t Alignment(const TRctfdCmdState& s) {
  return (s.textFlags & Pictal::kText2PAlignMask) >> Pictal::kText2PAlignShift;
}

// Expects an id inside the row's run. The text ticks ask for textStyle first: without that, a
// state holding no text style would have flags of zero, read as alignment 0, and would tick "left"
// with no text in sight.
bool Ticked(const TCmdRow& row, uint16_t id, const TRctfdCmdState& s) {
  switch (row.tick) {
  case TTick::kNone: return false;
  // The function object may be empty in a state that was filled by hand, and calling an empty one
  // would throw. Such a state simply ticks no tool.
  case TTick::kTool: return s.toolOn && s.toolOn(row.tool);
  case TTick::kMagnifier: return s.magnifierShown;
  case TTick::kRasterHidden: return s.rasterHidden;
  case TTick::kDrawingHidden: return s.drawingHidden;
  case TTick::kSnapOn: return s.snapOn;
  // The bit number is the distance from 811, the same packing ReadCmdState writes: id 813 reads
  // bit 2, and 827 reads bit 16. Both places must change together.
  case TTick::kSnapMode: return ((s.snapModes >> (id - 811)) & 1u) != 0;
  case TTick::kBold: return s.textStyle && (s.textFlags & Pictal::kText2PBold) != 0;
  case TTick::kItalic: return s.textStyle && (s.textFlags & Pictal::kText2PItalic) != 0;
  case TTick::kUnderline: return s.textStyle && (s.textFlags & Pictal::kText2PUnderline) != 0;
  case TTick::kAlignLeft: return s.textStyle && Alignment(s) == 0;
  case TTick::kAlignCentre: return s.textStyle && Alignment(s) == 1;
  case TTick::kAlignRight: return s.textStyle && Alignment(s) == 2;
  }
  return false;
}

} // namespace

// Only adds to the two sets and never removes, so what they already hold stays. Skipping a row
// whose rule fails leaves its ids out of both sets at once.
void FillRctfdCmdSets(const TRctfdCmdState& state, TDKGUICmdSet& enabled, TDKGUICmdSet& checked) {
  for (const TCmdRow& row : kCmdRows) {
    if (!Enabled(row.enable, state)) continue;
    // The counter is wider than the 16-bit ids, so the loop would end even for a run reaching
    // 65535, where a 16-bit counter would wrap to 0.
    for (uint32_t id = row.first; id <= row.last; ++id) {
      enabled.Add(id);
      if (Ticked(row, static_cast<uint16_t>(id), state)) checked.Add(id);
    }
  }
}

// Read from the same table as the enabling, so the reason given for a refused command cannot drift
// from the rule that disabled it. 207 answers true through the row 206 to 207, 664 through the
// two-entities rule, while 811 and ids without a row answer false.
bool RctfdCmdNeedsSelection(uint16_t id) {
  return std::any_of(std::begin(kCmdRows), std::end(kCmdRows), [id](const TCmdRow& row) {
    const bool bySelection = row.enable == TEnable::kSelection || row.enable == TEnable::kTwoSelected;
    return id >= row.first && id <= row.last && bySelection;
  });
}

// Tells whether the active tool can no longer do its work in this state, because its record kind
// is full or the view cannot zoom or scroll further. No active tool (null) has nothing to give up.
bool RctfdToolMustGo(const TRctfdCmdState& s, const char* active) {
  if (active == nullptr) return false;
  // In the order the checks are made: the first that matches gives the tool up.
  const std::pair<const char*, bool> kGone[] = {
      {"_gcpoint", !RoomForControlPoint(s)}, {"_add_k_measure", !RoomForKnownMeasure(s)},
      {"_query_measure", !RoomForComputedMeasure(s)}, {"_pan", !s.scrollable},
      {"_zoomin", !s.zoomInPossible},       {"_zoomwindow", !s.zoomInPossible},
      {"_zoomout", !s.zoomOutPossible}};
  // The whole name must match here, so "_zoomin" being exhausted does not give up "_zoomwindow" by
  // accident; that tool has its own entry with the same condition.
  for (const auto& [tool, gone] : kGone)
    if (gone && std::strcmp(active, tool) == 0) return true;
  // All vector tools share one limit and the "_v_" prefix, so a new tool named that way is covered
  // without an entry above. With the vectors full, "_v_line" goes while "_select" stays.
  return !RoomForVector(s) && std::strncmp(active, "_v_", 3) == 0;
}

// -- The project window ---------------------------------------------------------------------------------

namespace {

// Forwards the window's project-wide commands to the project form open at that moment. The form is
// looked up at each call and never stored, so this object can outlive any number of projects.
// Without a form of the needed class the calls do nothing.
class TAppProjectWindow : public IRctfdProjectWindow {
public:
  // False when no project form is there. RouteCmd passes that answer on, so the click counts as
  // unhandled and goes to the base class.
  bool ExecuteCmd(uint16_t cmdId) override {
    TProjectForm* form = Form();
    return form != nullptr && form->ExecuteCmd(cmdId);
  }
  void ExportVectors(int64_t srcId, int64_t cmpId) override {
    if (TProjectFormImp* form = Imp()) form->DoCmd_ExportVectors(srcId, cmpId);
  }
  void Print(int64_t srcId, int64_t cmpId) override {
    if (TProjectForm* form = Form()) form->DoCmd_Print(srcId, cmpId);
  }
  void SaveSelImg(bool copy, int64_t srcId, int64_t cmpId) override {
    if (TProjectFormImp* form = Imp()) form->DoCmd_SaveSelImg(copy, srcId, cmpId);
  }
  void AcquireImage() override {
    if (TProjectFormImp* form = Imp()) form->DoCmd_TWAINAcquireImage(0);
  }
  void SelectScanSource() override {
    if (TProjectFormImp* form = Imp()) form->DoCmd_TWAINSelectSource();
  }
  void ShowImageInfo(VantorLib::IVantorImage* image, Pixora::IRasterImage* raster, int64_t srcId) override {
    if (TProjectFormImp* form = Imp()) form->ShowImageInfo(image, raster, srcId);
  }
  // Without a project form the answer is a value-initialised figure, so the caller always has
  // something to pass to the wizard.
  TRectificationFigure RectificationFigure(int64_t srcId, int64_t cmpId) override {
    TProjectFormImp* form = Imp();
    return form != nullptr ? form->RectificationFigure(srcId, cmpId) : TRectificationFigure{};
  }

private:
  // A dynamic_cast of null gives null, so an absent form and a form of another class are both
  // answered by the callers' single null test.
  static TProjectForm* Form() { return dynamic_cast<TProjectForm*>(ProjectForm.data()); }
  static TProjectFormImp* Imp() { return dynamic_cast<TProjectFormImp*>(ProjectForm.data()); }
};

} // namespace

// One shared object, made at the first call and kept until the program ends, so the returned
// reference may be held. It stores nothing between calls.
IRctfdProjectWindow& AppRctfdProjectWindow() {
  static TAppProjectWindow window;
  return window;
}

// -- Helpers of the commands ------------------------------------------------------------------------------

namespace {

// Walks the drawing's selection with `visit` (answering non-zero to go on); an exception shows the box
// of `method` and ends the walk.
template <class Visit>
void EachSelected(Planora::ICADDrawing* drawing, const char* method, Visit&& visit) {
  if (drawing == nullptr) return;
  // The enumeration takes a plain function pointer and one user pointer, so the visitor and the
  // method name travel in this small record. It lives on the stack and is good only while the
  // enumeration runs.
  struct TWalk {
    Visit* visit;
    const char* method;
  } walk{&visit, method};
  // The lambda captures nothing, because only such a lambda converts to a function pointer.
  // Whatever it needs comes through the user pointer.
  drawing->EnumSelectedEntities(
      [](Planora::ICADEntity* entity, void* user) -> int32_t {
        auto& w = *static_cast<TWalk*>(user);
        // Zero stops the enumeration. The visitor's answer replaces it only when the visitor
        // returns normally, so after an exception the zero stands. Catching it here also keeps the
        // exception from passing through the drawing's own enumeration code.
        int32_t answer = 0;
        RunGuarded("TRectifiedImageForm", w.method, [&] { answer = (*w.visit)(*entity); });
        return answer;
      },
      &walk);
}

// Which entities a property command changes, and whether their vectors change with them.
struct TPropertyReach {
  // False leaves the entity alone altogether: ApplyPropertyChange then goes on to the next one
  // without looking at the vector field.
  bool entity;
  // Counts only together with the entity field. False means the apply function is called with a
  // null vector, which it therefore has to accept.
  bool vector;
};

// Control points and measure lines keep the program's colours and styles; text has neither line
// style nor width; the application's own kind keeps its vector's style and width.
TPropertyReach ReachOf(uint16_t cmdId, uint16_t kind, uint32_t appId) {
  using namespace Planora;
  // The kind alone does not tell a measure from a drawn line, as both are line entities; the
  // application id does.
  const bool measure = appId == kAppIdKnownMeasure || appId == kAppIdComputedMeasure;
  const bool figureVector = appId == kAppIdVector;
  switch (cmdId) {
  // The layer is the one property with no exceptions: control points and measures move to another
  // layer like any figure.
  case 5102: return {true, true};
  case 5121:
    switch (kind) {
    // Any point takes a new colour except a control point, which is also a point entity and is
    // told apart by its application id.
    case kCADKindPoint: return {appId != kAppIdControlPoint, true};
    case kCADKindLine: return {!measure, true};
    case kCADKindPolyline: return {appId == kAppIdClosedPolygon || appId == kAppIdOpenPolyline, true};
    case kCADKindRect:
    case kCADKindSquare:
    case kCADKindCircle:
    case kCADKindArc:
    case kCADKindText:
    case kCADKindXLine:
    // These kinds change only when the entity carries the vector application id. Polylines are
    // tested differently because they carry one of two ids of their own, for closed and for open
    // figures.
    case kCADKindSpline: return {figureVector, true};
    case kCADKindHatch:
    case kCADKindFirstApplication: return {true, true};
    default: return {false, false};
    }
  // Line style and width share one set of rules. Points, texts and hatches have no case here and
  // fall to the default, so a mixed selection changes only its line-like figures and passes over
  // the rest.
  case 5131:
  case 5132:
    switch (kind) {
    case kCADKindLine: return {!measure, true};
    case kCADKindPolyline: return {appId == kAppIdClosedPolygon || appId == kAppIdOpenPolyline, true};
    case kCADKindRect:
    case kCADKindSquare:
    case kCADKindCircle:
    case kCADKindArc:
    case kCADKindXLine:
    case kCADKindSpline: return {figureVector, true};
    // The only answer that changes an entity without its vector: the entity takes the style or
    // width and the apply function gets null for the vector.
    case kCADKindFirstApplication: return {true, false};
    default: return {false, false};
    }
  default: return {false, false};
  }
}

using TApplyOp = void (*)(const TMnFormLinkData*, VantorLib::IVantorVector*, Planora::ICADEntity*);

// Ties a property command to the flag that must be set in the link-data block, the function that
// writes the property, and the name shown when something fails. The same name with "EntityCB"
// added stands for a failure at a single entity.
struct TPropertyCmd {
  uint16_t id;
  uint32_t flag;
  TApplyOp apply;
  const char* method;
};
// A property command works only when it has an entry here, a case in ReachOf and a route in
// RouteCmd. With the entry missing ApplyPropertyChange returns at once, and with the case missing
// it reaches no entity.
constexpr TPropertyCmd kPropertyCmds[] = {
    {5121, kLinkColor, &ApplyLinkDataColor, "ApplyColorChange"},
    {5131, kLinkLineStyle, &ApplyLinkDataLineStyle, "ApplyLineStyleChange"},
    {5132, kLinkLineWidth, &ApplyLinkDataLineWidth, "ApplyLineWidthChange"},
    {5102, kLinkLayer, &ApplyLinkDataLayer, "ApplyLayerChange"},
};

// Only one of the two numbers is used: f for the float type, i for any other. The callers pass 0
// for the one that does not apply. The record starts zeroed, so no field goes out with a chance
// value.
void ReplaceSetting(Contara::ITaggedValSet* settings, uint32_t tag, uint32_t type, double f, int32_t i) {
  Contara::TaggedValSetValue value{};
  value.size = sizeof value;
  value.tag = tag;
  value.type = type;
  value.count = 1;
  if (type == Contara::kTaggedValFloat)
    value.data.asFloat = f;
  else
    value.data.asSInt = i;
  settings->ReplaceValueByTag(&value);
}

} // namespace

// -- UpdateSets --------------------------------------------------------------------------------------------

bool TRectifiedImageForm::IsActiveChild() const {
  // The window sits directly inside its sub-window when it is in an MDI area; with any other
  // parent, or none, it is not an active child. currentSubWindow is asked because, unlike
  // activeSubWindow, it still names the window while the application itself is not the active one.
  const auto* sub = qobject_cast<const QMdiSubWindow*>(parentWidget());
  return sub != nullptr && sub->mdiArea() != nullptr && sub->mdiArea()->currentSubWindow() == sub;
}

// Takes one snapshot for all rules, so the table and the check on the active tool judge the same
// moment. The drawing, the rectified image, the zoomer and the paint box must exist, which
// UpdateSets makes sure of first. Only the vectors may be missing; their count then keeps its
// default.
TRctfdCmdState TRectifiedImageForm::ReadCmdState() {
  TRctfdCmdState s;
  drawing_->GetSelectedCount(&s.selected);
  s.zoomInPossible = Zoomer()->CheckCanZoom(1, kZoomInStep) == kOk;
  s.zoomOutPossible = Zoomer()->CheckCanZoom(1, kZoomOutStep) == kOk;
  // A scroll bar with a maximum above 0 has somewhere to go. One direction is enough: an image
  // that is too tall but not too wide can still be panned.
  s.scrollable = PaintBox()->horizontalScrollBar()->maximum() > 0 || PaintBox()->verticalScrollBar()->maximum() > 0;
  s.viewHistory = NumLastViewSettings() > 0;
  s.magnifierShown = Magnifier() != nullptr && Magnifier()->isVisible();
  s.rasterHidden = RasterHidden();
  s.drawingHidden = DrawingHidden();
  s.snapOn = Snapping();
  for (uint16_t id = 811; id <= 827; ++id)
    if (SnapModeOn(id)) s.snapModes |= 1u << (id - 811);
  rectified_->GetGCPointCount(&s.controlPoints);
  rectified_->GetKnownMeasureCount(&s.knownMeasures);
  rectified_->GetComputedMeasureCount(&s.computedMeasures);
  if (vectors_ != nullptr) vectors_->GetCount(&s.vectors);
  // The text ticks follow the link data only when the block carries a text style and its kind is
  // kTextSame. Otherwise textStyle is not set, and bold, italic, underline and the three
  // alignments all stay unticked.
  TMnFormLinkData block;
  if (MainFormDataLinker().GetCurrentLinkData(this, nullptr, nullptr, &block) && (block.flags & kLinkTextStyle) != 0 &&
      block.textStyleKind == kTextSame) {
    s.textStyle = true;
    s.textFlags = block.textStyle.flags;
  }
  // Asked lazily, row by row, while the sets are filled. The function keeps a pointer to this
  // window, so a snapshot must not be used after the window is gone.
  s.toolOn = [this](const char* name) { return ToolActiveOrSuspended(name); };
  return s;
}

// The tool manager arrives with a reference of its own, which the adopting pointer gives back on
// every way out. Without tools or a manager, no tool counts as active.
bool TRectifiedImageForm::ToolActiveOrSuspended(const char* name) {
  Gestra::IToolManager* manager = nullptr;
  if (tools_ == nullptr || tools_->GetToolManager(&manager) != kOk || manager == nullptr) return false;
  const auto held = TRefPtr<Gestra::IToolManager>::Adopt(manager);
  // The namespace must be written out: inside the class the plain name finds this one-argument
  // member first, and the call with two arguments would not compile.
  return Vantor::ToolActiveOrSuspended(manager, name);
}

// Empty when there is no manager, no active tool or no name. The name is copied into a string
// because the tool's reference is released on return and its character pointer should not be
// relied on afterwards.
std::string TRectifiedImageForm::ActiveToolName() {
  Gestra::IToolManager* manager = nullptr;
  if (tools_ == nullptr || tools_->GetToolManager(&manager) != kOk || manager == nullptr) return {};
  const auto held = TRefPtr<Gestra::IToolManager>::Adopt(manager);
  Gestra::ITool* tool = nullptr;
  if (manager->GetActiveTool(&tool) != kOk || tool == nullptr) return {};
  const auto heldTool = TRefPtr<Gestra::ITool>::Adopt(tool);
  const char* name = nullptr;
  return tool->GetName(&name) == kOk && name != nullptr ? name : "";
}

bool TRectifiedImageForm::CmdNeedsSelection(uint16_t cmdId) const { return RctfdCmdNeedsSelection(cmdId); }

// The photograph's window is considered first because its message tells the user where the command
// can be found. An empty text means it has nothing to say, and the base class then gives the
// refusal.
std::string TRectifiedImageForm::CmdRefusal(uint16_t cmdId, const std::string& name) const {
  std::string refusal = OfferedElsewhereRefusal(cmdId, name, TImageWindowKind::kPhoto, kMsgCmdOnPhotos);
  return refusal.empty() ? TBaseImageForm::CmdRefusal(cmdId, name) : refusal;
}

// Adds this window's commands to the sets at idle time and, as a side effect, drops a tool that
// can no longer work. If the last free vector is used up while "_v_line" is active, the next pass
// switches to "_select". The sets are filled before that switch, so the tick on "_select" appears
// one pass later.
void TRectifiedImageForm::UpdateSets(TDKGUICmdSet& enabled, TDKGUICmdSet& checked) {
  if (tearingDown_ || Destroying()) return;
  RunGuarded(ClassName(), "UpdateSets", [&] {
    // These parts may be absent while the window is built or taken down. A window that is not its
    // area's active child adds nothing, so several open images do not mix their commands.
    if (PaintBox() == nullptr || Zoomer() == nullptr || tools_ == nullptr || rectified_ == nullptr ||
        drawing_ == nullptr || !IsActiveChild())
      return;
    const TRctfdCmdState state = ReadCmdState();
    FillRctfdCmdSets(state, enabled, checked);
    const std::string active = ActiveToolName();
    if (!active.empty() && RctfdToolMustGo(state, active.c_str())) SelectTool("_select");
  });
}

// -- ProcessOnClick ------------------------------------------------------------------------------------------

IRctfdProjectWindow& TRectifiedImageForm::ProjectWindow() const {
  // The window set by a test wins; otherwise the program's shared one is used. The result is a
  // reference and never null, so callers need no test.
  return projectWindow_ != nullptr ? *projectWindow_ : AppRctfdProjectWindow();
}

// Minus one stands for an image without a source photo, or one whose id cannot be read. Ids are
// unsigned 32-bit numbers and the result has 64 bits, so -1 can never be mistaken for a real id.
int64_t TRectifiedImageForm::SourceId() const {
  uint32_t id = 0;
  if (source_ == nullptr || source_->GetID(&id) != kOk) return -1;
  return id;
}

// Runs a command in three steps: snap marks and grips are reset, RouteCmd tries it, and what it
// leaves unhandled goes to the base class. An exception ends the click with false, without
// offering the half-done command to the base class.
bool TRectifiedImageForm::ProcessOnClick(uint16_t cmdId) {
  if (tearingDown_ || Destroying()) return false;
  // The command may have closed this window (its image or its photo deleted, the project closed): the
  // window is gone by the time it returns, and nothing of it may be touched again.
  const QPointer<QWidget> alive(this);
  bool handled = false;
  if (!RunGuarded(ClassName(), "ProcessOnClick", [&] {
        // Done before every command, handled or not, so none starts with the marks of the previous
        // state on the screen.
        ResetSnapAndGrips();
        handled = RouteCmd(cmdId);
        if (handled && !alive.isNull()) InvalidateCmdStates(false);
      }))
    return false;
  // The order of the tests matters: a handled command returns without touching the window, and the
  // base class is called only when the window is known to be alive still.
  return handled || (!alive.isNull() && TBaseImageForm::ProcessOnClick(cmdId));
}

namespace {
// Ids that only select their tool.
constexpr std::pair<uint16_t, const char*> kToolCmds[] = {
    {406, "_pan"},      {501, "_select"},   {505, "_gcpoint"}, {506, "_add_k_measure"}, {541, "*dummy*"},
    {652, "_dragcopy"}, {653, "_mirror"},   {654, "_offset"},  {656, "_dragmove"},      {657, "_rotate"},
    {658, "_scale"},    {659, "_stretch"},  {671, "_align"},   {702, "_setz"},          {703, "_setzdef"}};
// Drawing and measuring tools: they need the image's world.
constexpr std::pair<uint16_t, const char*> kDrawCmds[] = {
    {507, "_query_measure"}, {551, "_v_point"},    {552, "_v_line"},     {553, "_v_pline"},
    {554, "_v_pgon"},        {555, "_v_rect"},     {556, "_v_square"},   {557, "_v_spline"},
    {579, "_v_circle2p"},    {580, "_v_circle3p"}, {581, "_v_arc3p"},    {582, "_v_text"},
    {584, "_v_xline"},       {585, "_v_freehand"}};
// Ids handled without an action.
constexpr uint16_t kQuietCmds[] = {558, 651, 655, 660, 661, 662, 663, 665, 666, 667};

// Finds the first row with the id, or null. Taking the array by reference lets the compiler supply
// its length, so rows can be added to either table without changing a count.
template <class Row, size_t N>
const Row* FindRow(const Row (&rows)[N], uint16_t id) {
  for (const Row& row : rows)
    if (row.first == id) return &row;
  return nullptr;
}
} // namespace

// Decides who carries a command out. True ends the matter; false lets ProcessOnClick offer the id
// to the base class. The tables are searched before the switch, so an id added to one of them
// would never reach a case of its own below.
bool TRectifiedImageForm::RouteCmd(uint16_t cmdId) {
  // These tools start without asking for a transform. Control points and known measures are among
  // them, so they can be entered on an image that has no world coordinates yet.
  if (const auto* row = FindRow(kToolCmds, cmdId)) {
    SelectTool(row->second);
    return true;
  }
  // 583 has no tool and so no row in the table, but it needs the image's world like the drawing
  // tools. It goes through DoCmd_DrawTool to get the same check.
  if (FindRow(kDrawCmds, cmdId) != nullptr || cmdId == 583) {
    DoCmd_DrawTool(cmdId);
    return true;
  }
  for (const uint16_t quiet : kQuietCmds)
    if (quiet == cmdId) return true;
  IRctfdProjectWindow& project = ProjectWindow();
  switch (cmdId) {
  case 113:
  case 114:
  case 115:
  case 301:
  case 302:
  case 303:
  // The project's own answer is passed on, unlike in the cases below, which report the command
  // handled whatever comes of it.
  case 903: return project.ExecuteCmd(cmdId);
  case 151: project.ExportVectors(SourceId(), imageId_); return true;
  case 171: project.Print(SourceId(), imageId_); return true;
  case 304:
  case 305: project.SaveSelImg(cmdId == 305, SourceId(), imageId_); return true;
  case 306: project.AcquireImage(); return true;
  case 307: project.SelectScanSource(); return true;
  case 206:
  // Both ids delete the selection; 206 also makes "_select" the tool, while 207 leaves the current
  // tool in hand.
  case 207: DoCmd_DeleteSelected(cmdId == 206); return true;
  case 208: DoCmd_SelectAll(); return true;
  case 209: DoCmd_UnselectAll(true); return true;
  case 210: DoCmd_InvertSelection(); return true;
  case 401: DoCmd_ZoomIn(); return true;
  case 402: DoCmd_ZoomOut(); return true;
  case 403: ZoomAt(0, true, nullptr, 1.0); return true;
  case 404: DoCmd_ZoomFit(); return true;
  case 405: DoCmd_ZoomWindow(); return true;
  case 407: ZoomPrevious(); return true;
  case 408: ToggleMagnifier(); return true;
  case 410:
    SetRasterHidden(!RasterHidden());
    PaintBox()->Invalidate();
    return true;
  case 411:
    SetDrawingHidden(!DrawingHidden());
    PaintBox()->Invalidate();
    return true;
  case 413:
  case 414:
  case 415: DoCmd_ImageRotateOrCrop(cmdId); return true;
  case 416: project.ShowImageInfo(rectified_, Raster(), SourceId()); return true;
  case 664: DoCmd_SplitByRay(); return true;
  case 668:
  case 669:
  // The id gives the mode by its distance from 668: 668 toggles (0), 669 is mode 1 and 670 is mode
  // 2. The command counts as handled even when no figure changed.
  case 670: DoCmd_OpenCloseFig(cmdId - 668); return true;
  case 701: DoCmd_EditSelected(); return true;
  case 706: DoCmd_SetSolidPosNeg(); return true;
  case 708: DoCmd_ZEPNParms(); return true;
  case 771: DoCmd_LayersSetup(); return true;
  case 801:
  case 802: DoCmd_SnapMode(cmdId); return true;
  case 901: DoCmd_RecalcAll(); return true;
  case 904: DoCmd_GeoRef(); return true;
  case 5102:
  case 5121:
  case 5131:
  case 5132: ApplyPropertyChange(cmdId); return true;
  case 5111: ApplyFontChange(); return true;
  case 5112: TextForTextToolChanged(); return true;
  default: break;
  }
  // The snap switches also reach the main window: they are not reported handled.
  if (cmdId >= 811 && cmdId <= 827) DoCmd_SnapMode(cmdId);
  return false;
}

// -- Tools ----------------------------------------------------------------------------------------------

void TRectifiedImageForm::DoCmd_DrawTool(uint16_t cmdId) {
  // RouteCmd answers this id before it gets here, so the test serves callers that use the method
  // directly.
  if (cmdId == 558) return;
  // Without a transform neither the tool nor the hatch starts. When the user agrees, the
  // georeferencing command runs instead, and the drawing command has to be chosen again
  // afterwards.
  if (transform_ == nullptr) {
    const std::string text = GetAppMessageLines({5330, 5331, 5332, 5333});
    if (Dialogs().MessageBox(text, "", Win32::MB_OKCANCEL | Win32::MB_ICONINFORMATION) == Win32::IDOK)
      ExecuteCmd(904);
    return;
  }
  // Placed after the transform check, so a hatch is refused on the same terms as the drawing
  // tools.
  if (cmdId == 583) return DoCmd_Hatch();
  if (const auto* row = FindRow(kDrawCmds, cmdId)) SelectTool(row->second);
}

// -- Selection ------------------------------------------------------------------------------------------

void TRectifiedImageForm::DoCmd_SelectAll() {
  // The window is passed twice because it plays two parts: the image window whose selection
  // changes and, through its private ISelectionRecords base, the keeper of the records behind it.
  // That conversion is allowed only inside the class, so the call cannot move to a free function
  // as it stands.
  ChangeSelection(*this, *this, TSelectionChange::kSelectAll, true);
}

void TRectifiedImageForm::DoCmd_UnselectAll(bool reselect) {
  ChangeSelection(*this, *this, TSelectionChange::kUnselectAll, reselect);
}

void TRectifiedImageForm::DoCmd_InvertSelection() {
  ChangeSelection(*this, *this, TSelectionChange::kInvert, true);
}

// -- Properties -----------------------------------------------------------------------------------------

void TRectifiedImageForm::ApplyPropertyChange(uint16_t cmdId) {
  // An id without an entry leaves the pointer null and the method does nothing, so a wrong id
  // changes neither the drawing nor the project.
  const TPropertyCmd* cmd = nullptr;
  for (const TPropertyCmd& c : kPropertyCmds)
    if (c.id == cmdId) cmd = &c;
  if (cmd == nullptr) return;
  RunGuarded(ClassName(), cmd->method, [&] {
    // The value comes from the window's current link data, not from a parameter. If the block's
    // flag for this property is not set, it holds no value to apply and the selection stays as it
    // is.
    TMnFormLinkData block;
    if (!MainFormDataLinker().GetCurrentLinkData(this, nullptr, nullptr, &block) || (block.flags & cmd->flag) == 0)
      return;
    bool changed = false;
    // Held in a local variable because the walk keeps only a character pointer to it; the string
    // has to live until the walk ends.
    const std::string method = std::string(cmd->method) + "EntityCB";
    EachSelected(drawing_, method.c_str(), [&](Planora::ICADEntity& entity) {
      const TEntityTag tag = TagOf(entity);
      const TPropertyReach reach = ReachOf(cmdId, tag.kind, tag.appId);
      // Returning 1 here passes over one entity and keeps the walk going. Returning 0 would leave
      // the rest of the selection unchanged.
      if (!reach.entity) return 1;
      // Null when ReachOf keeps the vector out of the change. When it is found, vector and entity
      // are changed in the same call, so the record and its picture stay alike.
      const TRefPtr<VantorLib::IVantorVector> vector =
          reach.vector ? EntityVector(entity, vectors_) : TRefPtr<VantorLib::IVantorVector>{};
      cmd->apply(&block, vector.get(), &entity);
      changed = true;
      // Only the changed entity is recorded again. The display list as a whole stays, which keeps
      // a change on a few figures cheap in a large drawing.
      if (displayList_ != nullptr) UpdateEntityDisplay(&entity, 1);
      return 1;
    });
    InvalidateCmdStates(false);
    if (changed) PaintBox()->Invalidate();
    // Of the four properties only the colour goes on to HandleSelectionChange; the others end with
    // the repaint.
    if (cmdId == 5121) HandleSelectionChange();
  });
}

namespace {
// The block's text style as the text tool keeps it, in the tenths of a point both hold: a text is made of
// the size the toolbar shows. A height under a tenth (a selected text's that a file gave so) would make
// texts no one sees: they take a tenth.
Penvale::ToolTextFontSettings ToolFontOf(const Pictal::GfxDrawTargetText2PFontSettings& style) {
  Penvale::ToolTextFontSettings font{};
  font.size = sizeof font;
  // Copies at most one byte less than the target holds. The record was zeroed above, so the name
  // is terminated even when it had to be cut short.
  std::memcpy(font.faceName, style.faceName, strnlen(style.faceName, sizeof font.faceName - 1));
  // Zero and negative heights both become 1; a height of 120, which is 12 points, passes
  // unchanged.
  font.height = std::max(style.height, 1);
  font.secondSize = style.secondValue;
  font.bold = (style.flags & Pictal::kText2PBold) != 0 ? 1 : 0;
  font.italic = (style.flags & Pictal::kText2PItalic) != 0 ? 1 : 0;
  font.extraStyle = (style.flags & Pictal::kText2PStyle4) != 0 ? 1 : 0;
  font.underline = (style.flags & Pictal::kText2PUnderline) != 0 ? 1 : 0;
  // The same packed number that Alignment reads, so the tool gets 0, 1 or 2 for left, centre and
  // right.
  font.alignment = static_cast<int32_t>((style.flags & Pictal::kText2PAlignMask) >> Pictal::kText2PAlignShift);
  return font;
}
} // namespace

// Finds the text tool by name in the registry, whether or not it is the active tool, so a font or
// text chosen beforehand is already set when the user picks it up. The caller gets a borrowed
// pointer: it must not release it, and should not keep it beyond the call.
Penvale::ICADToolText* TRectifiedImageForm::TextTool() {
  Gestra::IToolManager* manager = nullptr;
  if (tools_ == nullptr || tools_->GetToolManager(&manager) != kOk || manager == nullptr) return nullptr;
  const auto held = TRefPtr<Gestra::IToolManager>::Adopt(manager);
  Gestra::IToolRegistry* registry = nullptr;
  if (manager->GetToolRegistry(&registry) != kOk || registry == nullptr) return nullptr;
  const auto heldRegistry = TRefPtr<Gestra::IToolRegistry>::Adopt(registry);
  Gestra::ITool* tool = nullptr;
  if (registry->FindTool("_v_text", &tool) != kOk || tool == nullptr) return nullptr;
  // The registry keeps the tool alive.
  tool->Release();
  // Null when the registered tool does not offer the text interface; the callers then leave the
  // tool alone.
  return dynamic_cast<Penvale::ICADToolText*>(tool);
}

// Serves two targets with one choice: the text tool, for texts still to be written, and the
// selected texts. The tool is set first and regardless of the selection, so the choice takes
// effect even with nothing selected.
void TRectifiedImageForm::ApplyFontChange() {
  RunGuarded(ClassName(), "ApplyFontChange", [&] {
    TMnFormLinkData block;
    if (!MainFormDataLinker().GetCurrentLinkData(this, nullptr, nullptr, &block)) return;
    if (Penvale::ICADToolText* text = TextTool()) {
      const Penvale::ToolTextFontSettings font = ToolFontOf(block.textStyle);
      text->SetFontSettings(&font);
    }
    // The block keeps heights in tenths of a point, as entities and vectors do: the record goes to
    // both as it stands.
    Pictal::GfxDrawTargetText2PFontSettings font = block.textStyle;
    // The copy is put into a fixed form before it goes to any record: its size is set, the face
    // name is terminated whatever the block held, and the unit bits are replaced by 2. The style
    // and alignment bits keep their values.
    font.size = sizeof font;
    font.faceName[sizeof font.faceName - 1] = 0;
    font.flags = (font.flags & ~Pictal::kText2PUnitMask) | 2u;
    bool changed = false;
    EachSelected(drawing_, "ApplyFontChangeEntityCB", [&](Planora::ICADEntity& entity) {
      if (TagOf(entity).kind != Planora::kCADKindText) return 1;
      auto* text = CastTo<Planora::ICADEntityText, Planora::ICADEntityTextImp>(&entity);
      if (text == nullptr) return 1;
      changed = true;
      // The entity uses another font record than the vector, so it gets a converted copy while the
      // vector takes the block's form directly. Both come from the same source and therefore
      // agree.
      const Planora::CADEntityTextFontSettings settings = CADFontOfVectorFont(font);
      text->SetFontSettings(&settings);
      if (displayList_ != nullptr) UpdateEntityDisplay(&entity, 1);
      // A text entity may have no vector behind it. It still changes on the screen, and only the
      // project record is passed over.
      if (const TRefPtr<VantorLib::IVantorVector> vector = EntityVector(entity, vectors_))
        vector->SetFontSettings(&font);
      return 1;
    });
    InvalidateCmdStates(false);
    if (changed) PaintBox()->Invalidate();
  });
}

void TRectifiedImageForm::TextForTextToolChanged() {
  RunGuarded(ClassName(), "TextForTextToolChanged", [&] {
    if (Penvale::ICADToolText* text = TextTool()) text->SetText(MainForm_Text.c_str());
  });
}

// -- Open and close ---------------------------------------------------------------------------------------

bool TRectifiedImageForm::DoCmd_OpenCloseFig(int32_t mode) {
  uint32_t count = 0;
  RunGuarded(ClassName(), "DoCmd_OpenCloseFig", [&] {
    EachSelected(drawing_, "OpenCloseEntityCB", [&](Planora::ICADEntity& entity) {
      const TRefPtr<VantorLib::IVantorVector> vector = EntityVector(entity, vectors_);
      if (!vector) return 1;
      const uint16_t kind = TagOf(entity).kind;
      if (kind == Planora::kCADKindPolyline) {
        auto* polyline = CastTo<Planora::ICADEntityPolyline, Planora::ICADEntityPolylineImp>(&entity);
        if (polyline == nullptr) return 1;
        // The state before the change decides. A closed polyline goes on only in mode 0. An open
        // one goes on in modes 0 and 1 and is left alone in mode 2.
        const bool closed = polyline->CheckClosed() == kOk;
        // A closed polyline opens only when toggled.
        if (closed ? mode != 0 : mode == 2) return 1;
        polyline->SetClosed(closed ? 0 : 1);
        // The record is read first and written back with one field replaced, so whatever else it
        // holds is kept. The variable closed still tells the old state: a figure that was closed
        // becomes a polyline, one that was open a polygon.
        VantorLib::VantorVectorKind vk{};
        vector->GetKind(&vk);
        vk.kind = closed ? VantorLib::kVectorPolyline : VantorLib::kVectorPolygon;
        vector->SetKind(&vk);
        ++count;
      } else if (kind == Planora::kCADKindSpline) {
        auto* spline = CastTo<Planora::ICADEntitySpline, Planora::ICADEntitySplineImp>(&entity);
        if (spline == nullptr) return 1;
        const bool closed = spline->CheckClosed() == kOk;
        // Mode 1 works the other way round than for polylines: it opens a closed spline, and mode
        // 2 closes an open one. A spline already in the wanted state falls through both branches
        // and is not counted.
        if (closed && (mode == 0 || mode == 1)) {
          spline->SetClosed(0);
          ++count;
        } else if (!closed && (mode == 0 || mode == 2)) {
          spline->SetClosed(1);
          ++count;
        }
        // The vector copies the state read back from the entity, not the one asked for. This also
        // runs when the mode changed nothing, so a record that differed from its entity is brought
        // into line.
        if (auto* source = CastTo<VantorLib::IVantorVectorSpline, VantorLib::IVantorVectorSplineImp>(vector.get()))
          source->SetIsClosed(spline->CheckClosed() == kOk ? 1 : 0);
      }
      return 1;
    });
    // The list is recorded anew once after the walk, not after each figure, and this happens even
    // when nothing changed.
    if (displayList_ != nullptr) RebuildDisplayList(0);
    PaintBox()->Invalidate();
    InvalidateCmdStates(false);
    HandleSelectionChange();
  });
  return count > 0;
}

// -- Z, elevation, solid sign -------------------------------------------------------------------------------

void TRectifiedImageForm::DoCmd_SetSolidPosNeg() {
  RunGuarded(ClassName(), "DoCmd_SetSolidPosNeg", [&] {
    // Starts at 1, so the sign counts as positive if the read leaves the variable alone. Only a
    // value below 0 is negative; 0 counts as positive.
    int32_t sign = 1;
    DocumentSettings()->EasyGetSIntValue(nullptr, 5, &sign);
    TSolidPosNegParms parms{sign < 0 ? 1 : 0, vectors_};
    if (drawing_ != nullptr) drawing_->EnumSelectedEntities(&ModifySolidPosNegCB, &parms);
    HandleSelectionChange();
    InvalidateCmdStates(false);
  });
}

namespace {

// A Z typed in the dialog is read within what a project holds, but steps from the first entity's Z may
// carry the last ones past it: such a walk is refused whole, naming the Z it would give, before anything
// changes.
bool StepsStayInProject(Planora::ICADDrawing& drawing, const TZElevChangeParms& z) {
  // A dry run over the selection with the same parameters the real change will use. They are
  // passed as constant, so the later walk starts from an unused state. The result keeps its sign,
  // which is needed to name the limit that was passed.
  const double farthest = FarthestZOfSelection(drawing, z);
  if (std::fabs(farthest) <= kCoordinateRange.most) return true;
  // Named with the digits that keep it past the limit: 1E15 + 1 is no "1E15".
  constexpr double kMost = std::numeric_limits<double>::max();
  // The range starts at the first double beyond the limit, so rounding for display cannot bring
  // the number back onto it: for a limit of 1E15 that is 1E15 + 0.125. A value of 0 never gets
  // here, so everything not above 0 lies past the lower end.
  const TNumberRange past = farthest > 0 ? TNumberRange{std::nextafter(kCoordinateRange.most, kMost), kMost}
                                         : TNumberRange{-kMost, std::nextafter(kCoordinateRange.least, -kMost)};
  ShowInputError(Toolra::FormatChecked(GetAppMessage(kMsgSteppedZPastLimit), {RangeEndText(farthest, past)}) + "\n" +
                 RangeText(kCoordinateRange));
  return false;
}

} // namespace

// Works in a strict order: read the defaults, run the dialog, check the stepped Z values, and only
// then write settings and selection. Up to the check nothing is changed, so Cancel and a refused Z
// both leave the project as it was.
void TRectifiedImageForm::DoCmd_ZEPNParms() {
  RunGuarded(ClassName(), "DoCmd_ZEPNParms", [&] {
    Contara::ITaggedValSet* settings = DocumentSettings();
    TZEPNSettings parms{};
    uint32_t selected = 0;
    if (drawing_ != nullptr) drawing_->GetSelectedCount(&selected);
    // Tells the dialog that its values for a selection have nothing to act on; the defaults can
    // still be edited.
    if (selected == 0) parms.flags |= kZEPNNothingSelected;
    settings->EasyGetFloatValue(nullptr, 1, &parms.defZ);
    settings->EasyGetFloatValue(nullptr, 2, &parms.defElevation);
    settings->EasyGetSIntValue(nullptr, 4, &parms.defSolidType);
    {
      TZEPNDialog dialog(this, parms);
      if (Dialogs().RunModal(dialog) != kModalOk) return;
    }
    const bool zGiven = drawing_ != nullptr && (parms.flags & kZEPNSelZGiven) != 0;
    // A relative Z switches the step mode on, and then each entity's Z depends on those visited
    // before it. Without it, every entity gets the same typed Z.
    TZElevChangeParms z{kZElevModeZ, parms.selZ, (parms.flags & kZEPNSelZRelative) != 0 ? kZElevStepMode : 0u,
                        rectified_, drawing_, vectors_, 0, 0};
    // Must stay ahead of the settings below. Placed after them, a refused walk would still have
    // changed the document's defaults.
    if (zGiven && !StepsStayInProject(*drawing_, z)) return;
    ReplaceSetting(settings, 1, Contara::kTaggedValFloat, parms.defZ, 0);
    ReplaceSetting(settings, 2, Contara::kTaggedValFloat, parms.defElevation, 0);
    ReplaceSetting(settings, 4, Contara::kTaggedValSInt, 0, parms.defSolidType);
    if (drawing_ != nullptr) {
      // Z, elevation and solid sign are three separate walks, each made only when the user gave
      // that value, so a field left empty keeps what the entities have. Each walk has its own
      // parameters and starts fresh.
      if (zGiven) drawing_->EnumSelectedEntities(&ModifyZElevationCB, &z);
      if ((parms.flags & kZEPNSelElevationGiven) != 0) {
        TZElevChangeParms e{kZElevModeElevation, parms.selElevation, 0u, rectified_, drawing_, vectors_, 0, 0};
        drawing_->EnumSelectedEntities(&ModifyZElevationCB, &e);
      }
      if ((parms.flags & kZEPNSelSolidTypeGiven) != 0) {
        TSolidPosNegParms solid{parms.selSolidType < 0 ? 1 : 0, vectors_};
        drawing_->EnumSelectedEntities(&ModifySolidPosNegCB, &solid);
      }
    }
    HandleSelectionChange();
    InvalidateCmdStates(false);
  });
}

// -- Layers, georeferencing, recalculation -------------------------------------------------------------------

void TRectifiedImageForm::DoCmd_LayersSetup() {
  RunGuarded(ClassName(), "DoCmd_LayersSetup", [&] {
    {
      TLayersDialog dialog(this, drawing_, vectors_);
      // Cancel skips both the link data and the rebuild. The inner block ends before the work
      // below, so the dialog is already destroyed when the drawing is recorded again.
      if (Dialogs().RunModal(dialog) != kModalOk) return;
    }
    TMainFormDataLinker& linker = MainFormDataLinker();
    TMnFormLinkData block;
    // The whole block is read, its layer fields are replaced and it is written back, so the
    // colour, line and text choices in it survive. If there is no block or no current layer, only
    // the rebuild remains to be done.
    if (linker.GetLinkDataEx(this, 0, nullptr, &block)) {
      uint32_t current = 0;
      if (layers_ != nullptr && layers_->GetCurrentLayer(&current) == kOk) {
        block.flags |= kLinkLayer;
        block.layerKind = kLayerIndexKind;
        block.layerIndex = static_cast<int32_t>(current);
        linker.SetLinkDataEx(this, 0, true, block);
      }
    }
    // The dialog may have changed the layers under the drawing.
    RebuildDisplayList(1);
  });
}

// Releases the old transform and takes the one the rectified image has now. The reference is held
// in transform_, while the target parameters and the base window are given the same pointer. All
// three must change together, or one would go on using a map that was released. A failed read
// leaves them all null.
void TRectifiedImageForm::FetchTransform() {
  if (transform_ != nullptr) transform_->Release();
  transform_ = nullptr;
  if (rectified_ != nullptr && rectified_->GetRotoTrans(&transform_) != kOk) transform_ = nullptr;
  targetParms_.transform = transform_;
  SetTransform(transform_);
}

void TRectifiedImageForm::DoCmd_GeoRef() {
  RunGuarded(ClassName(), "DoCmd_GeoRef", [&] {
    // Before the map is taken away the selection tool is put in hand, so no drawing tool stays
    // active over a window that has no transform.
    SelectTool("_select");
    // The borrowed pointers are cleared before the reference is released, so nothing can reach the
    // old map in between. The window works without a transform while the wizard is open.
    targetParms_.transform = nullptr;
    SetTransform(nullptr);
    if (transform_ != nullptr) transform_->Release();
    transform_ = nullptr;
    int result = 0;
    {
      TGeoRefWizardDlg dialog(this, rectified_, Raster());
      dialog.SetRectificationFigure(ProjectWindow().RectificationFigure(SourceId(), imageId_));
      result = Dialogs().RunModal(dialog);
    }
    // Runs after Cancel too: the transform was dropped above, and this call is what brings it
    // back.
    FetchTransform();
    // Every figure takes its world points from the map now in force at once, the pixels where the
    // georeference was removed: one drawing never holds metres and pixels side by side. A wizard
    // cancelled puts back the map the figures were made with: it leaves them, and the project
    // unmodified (measured again, every computed measure and figure marked the project changed).
    if (result == kModalOk) {
      DoCmd_RecalcAll();
    } else {
      HandleSelectionChange(); // the data tables show the image's lengths in pixels again
    }
    // The next-step message is taken away only when the image really has a transform now. After a
    // cancelled first attempt the advice still applies and stays.
    if (transform_ != nullptr) SetNextStep(0); // the step was this one
    // A typed command's handler takes its coordinate mode when it is made: made again, the drawing
    // commands read world coordinates now that the window has them (and image pixels without them).
    if (cmdCtx_ != nullptr) {
      // The old handlers have to be taken out before new ones are made. This is done after
      // FetchTransform, so the new handlers are made with the final state of the transform.
      cmdCtx_->UnregisterFormCmds();
      cmdCtx_->RegisterFormCmds();
    }
    AfterZoomUpdate();
    InvalidateCmdStates(false);
  });
}

// Recomputes derived values from the records' own points in two passes, computed measures and then
// vectors. Known measures and control points are not touched, as their values are given and not
// derived.
void TRectifiedImageForm::DoCmd_RecalcAll() {
  RunGuarded(ClassName(), "DoCmd_RecalcAll", [&] {
    if (rectified_ == nullptr) return;
    uint32_t count = 0;
    if (rectified_->GetComputedMeasureCount(&count) != kOk) count = 0;
    // Each measure is a copy: it is read, recomputed and written back at the same index. One that
    // cannot be read is passed over and the rest still follow. A null transform is passed on as it
    // is and gives lengths in pixels.
    for (uint32_t i = 0; i < count; ++i) {
      VantorLib::VantorRctfdMeasure m{};
      m.size = sizeof m;
      if (rectified_->GetComputedMeasure(i, &m) != kOk) continue;
      RecalcComputedMeasure(m, transform_);
      rectified_->SetComputedMeasure(i, &m);
    }
    if (vectors_ != nullptr) {
      // The variable still holds the number of measures, so it is set to 0 when the vectors cannot
      // be counted; otherwise the loop would run with the wrong number.
      if (vectors_->GetCount(&count) != kOk) count = 0;
      for (uint32_t i = 0; i < count; ++i) {
        // Each vector comes with a reference that is given back at the end of its round. A vector
        // that cannot be fetched is skipped, and there is nothing to release for it.
        VantorLib::IVantorVector* vector = nullptr;
        if (vectors_->GetVectorByIndex(i, &vector) != kOk || vector == nullptr) continue;
        UpdateVectorWorldCoords(*vector, [this](const T_POINT2D& p) { return SpacePointOf(p); });
        vector->Release();
      }
    }
    InvalidateCmdStates(false);
    // Called once at the end, so the data shown for the selection is read from the finished
    // values, never from a half-recomputed set.
    HandleSelectionChange();
  });
}

} // namespace Vantor
