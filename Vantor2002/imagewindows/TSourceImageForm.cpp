/*
 * Runs the window over one source image, from its records in the project to the picture on screen.
 * The constructor builds the drawing, the tools and the display list in a fixed order, and the
 * destructor takes them down after detaching whatever could still call in. Records become entities
 * in LoadDrawingEntities; RebuildDisplayList then redraws them with the optical-axis marker.
 * Commands arrive by number in ProcessOnClick, mostly to select a tool, while UpdateSets works out
 * which are offered. Handlers that may run during teardown test tearingDown_ first.
 */
#include "imagewindows/TSourceImageForm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <numbers>
#include <string>
#include <utility>

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

#include "Contara/ITaggedValSet.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Gestra/IToolManager.h"
#include "Gestra/ITool.h"
#include "Ordonna/ICmdIOTarget.h"
#include "Ordonna/IRootCmdContext.h"
#include "Pictal/IGfxZoomer.h"
#include "Pixora/IRasterImage.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntity.h"
#include "Planora/ICADLayers.h"
#include "Toolra/CheckedFormat.h"
#include "VantorLib/IVantorLayers.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorModelRecords.h"
#include "Vcl/SysUtils.h"
#include "dialogs/OpenImageProgress.h"
#include "dialogs/TCadenteEditDlg.h"
#include "dialogs/TGCPointEditDlg.h"
#include "dialogs/TProjectFormImp.h"
#include "imagewindows/IRctfdImgCmdCtx.h"
#include "imagewindows/ISrcImgCmdCtx.h"
#include "imagewindows/ISrcImgDrawTargetImp.h"
#include "imagewindows/ImageCmdCtx.h"
#include "imagewindows/ImageWindowSeams.h"
#include "imagewindows/SelectionLink.h"
#include "imagewindows/SrcControlGeometry.h"
#include "imagewindows/TImageMagnifier.h"
#include "imagewindows/TRectifiedImageForm.h"
#include "imagewindows/VectorEntities.h"
#include "imagewindows/WindowCADStrategies.h"
#include "shell/AppHatchRegistry.h"
#include "shell/AppMessageIds.h"
#include "shell/AppMessages.h"
#include "shell/DialogService.h"
#include "shell/ExceptionBox.h"
#include "shell/SelectionProps.h"
#include "shell/StepTrace.h"
#include "shell/TCmdEditorFrameType.h"
#include "shell/TDKGUICmdSet.h"
#include "shell/TDKGUIMainForm.h"
#include "shell/TMainForm.h"
#include "shell/TMainFormDataLinker.h"
#include "shell/TProjectForm.h"
#include "shell/TScrollPaintBox.h"
#include "shell/UiGuards.h"
#include "shell/VantorGlobals.h"

namespace Vantor {

using namespace Fundal;

namespace {

// The two strokes of the optical-axis marker, used by RecordOpticalAxis.
constexpr uint32_t kMarkerCrossColor = 0x0000FF, kMarkerCircleColor = 0xFF0000;
// In device pixels, so the marker keeps its size at any zoom. Twenty sides make steps of 18
// degrees.
constexpr int32_t kMarkerRadius = 10, kMarkerSides = 20;
// The selection box blinks this often (milliseconds) while the owner holds one.
constexpr uint32_t kBlinkMs = 100;
// The language-dependent texts: the caption of the project without a file, the words around the
// image's name, and the panel's and popup's captions.
constexpr uint32_t kMsgNoProjectName = 6117, kMsgCaptionImage = 6118, kMsgCaptionTail = 6119;
constexpr uint32_t kMsgXLabel = 6101, kMsgYLabel = 6102, kMsgZoomSubMenu = 6104;
// The known-measure command, a rectified image's, and what the photo's window says of it.
constexpr uint16_t kCmdKnownMeasure = 506;
// What the window offers only with a selection: delete, unselect all, invert, copy, move, properties.
constexpr uint16_t kSelectionCmds[] = {206, 209, 210, 652, 656, 701};
constexpr uint32_t kMsgKnownMeasureOnPhoto = 6236;
// Pairs a popup entry's name with the message that captions it. ApplyLanguage hands the table on
// again whenever the language changes.
constexpr std::pair<const char*, uint32_t> kPopupTexts[] = {
    {"GoBackToToolCmd", 6103}, {"PanCmd", 6105},    {"SelectCmd", 6106},  {"PropertiesCmd", 6107},
    {"Zoom1_1Cmd", 6108},      {"ZoomInCmd", 6109}, {"ZoomOutCmd", 6110}, {"ZoomWindowCmd", 6111}};

// A static inside the function is constructed on first use, so the factory can be set from
// start-up code whatever the order of initialisation. While it is empty, Loaded makes the standard
// tool owner.
TSrcToolOwnerFactory& ToolOwnerFactory() {
  static TSrcToolOwnerFactory factory;
  return factory;
}

// Both hooks may be empty. Then no run counts as busy and the rectify command does nothing.
TSrcImgRunHooks& RunHooks() {
  static TSrcImgRunHooks hooks;
  return hooks;
}

// Numbers are written in the C locale whatever the user's locale, so read-outs copy and paste alike.
template <class... Args>
QString Format(const char* format, Args... args) {
  // Output beyond 63 characters is cut off by snprintf, not written past the buffer.
  char text[64];
  std::snprintf(text, sizeof text, format, args...);
  return QString::fromLatin1(text);
}

} // namespace

// Read once per window, in Loaded, so a new factory affects only windows opened later.
void SetSrcToolOwnerFactory(TSrcToolOwnerFactory factory) { ToolOwnerFactory() = std::move(factory); }

// Read at each use, so windows that are already open follow the new hooks at once.
void SetSrcImgRunHooks(TSrcImgRunHooks hooks) { RunHooks() = std::move(hooks); }

// -- Construction and teardown --------------------------------------------------------------------------

TSourceImageForm::TSourceImageForm(Pixora::IRasterImage* raster, uint32_t srcId, VantorLib::IVantorProject* project,
                                   QWidget* parent)
    : TBaseImageForm(raster, parent), srcId_(srcId), input_(*this) {
  // An accepted close deletes the window, which is why code that may close it has to check that it
  // still exists afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  // Loaded has a guard of its own, separate from the steps below. If it ends early some members
  // may still be null, hence the null tests here and in the destructor.
  RunGuarded(ClassName(), "Loaded", [&] { Loaded(); });
  RunGuarded(ClassName(), "TSourceImageForm", [&] {
    TraceStep("references");
    project_ = project;
    if (project_ != nullptr) {
      // The window holds its own reference on the project; the destructor releases it together
      // with the source image and the vectors.
      project_->AddRef();
      if (project_->GetSourceImageByID(srcId_, &source_) != kOk) source_ = nullptr;
    }
    // Without a source image there are no vectors either. The later code treats both as optional.
    if (source_ != nullptr && source_->GetVectors(&vectors_) != kOk) vectors_ = nullptr;
    TraceStep("display list");
    // The draw target made in Loaded is handed to the display list here, so it has to exist before
    // this step and outlive the list.
    const TDisplayListInitParms init{source_, Zoomer(), nullptr, static_cast<Planora::ICADDrawTarget*>(drawTarget_),
                                     PaintBox(), AppGlobals != nullptr && AppGlobals->UseDirectX ? 1 : 0};
    displayList_ = new IVantorDisplayList(AppHatchRegistry, &init);
    SetDisplayList(displayList_);
    SetDrawing(drawing_, drawTarget_);
    TraceStep("document settings");
    DocumentSettings()->AddUIntValue(0, 0);
    TraceStep("tools");
    if (tools_ != nullptr) tools_->InitTools();
    // The callbacks read the members when they are called, not now. Once the destructor has set
    // tools_ to null, the input code sees null instead of a dangling pointer.
    input_.Install({[this] { return tools_; },
                    [this] {
                      uint32_t selected = 0;
                      if (drawing_ != nullptr) drawing_->GetSelectedCount(&selected);
                      return selected;
                    },
                    [this] { DoCmd_UnselectAll(); }, [this] { UpdateScrollRanges(); },
                    [this] { return tearingDown_ || Destroying(); }});
    TraceStep("commands");
    RegisterCommands();
    TraceStep("drawing entities");
    LoadDrawingEntities();
    // Without the shell's root (a window shown on its own) there is nobody to type to it.
    TraceStep("command context");
    if (AppRootCmdCtx != nullptr) {
      cmdCtx_ = SrcWindowParts::NewCmdCtx(AppCmdProcessor, *this);
      // Linking the context below the shell's root joins this window's typed commands to the
      // application's; the destructor undoes the link before freeing the context.
      if (cmdCtx_ != nullptr) cmdCtx_->SetSuperCtx(AppRootCmdCtx);
    }
    TraceStep("command line");
    if (AppCmdEditor != nullptr) {
      AppCmdEditor->AttachForm(this);
      AppCmdEditor->SelectForm(this);
    }
  });
  // The caption is there before the first show: the window list names the window from it.
  RunGuarded(ClassName(), "FormCreate", [&] { UpdateCaption(); });
}

// The drawing and the tool owner exist before the window reads anything of the project: the tools'
// registry and the drawing are what the later steps speak to.
void TSourceImageForm::Loaded() {
  drawing_ = new Planora::ICADDrawingImp();
  InstallWindowCADStrategies(drawing_, AppHatchRegistry);
  // A factory, when set, takes the place of the standard tool owner altogether; the two are not
  // combined.
  tools_ = ToolOwnerFactory() ? ToolOwnerFactory()(*this) : SrcWindowParts::NewToolOwner(*this);
  SetToolOwner(tools_);
  BuildPanel();
  drawTarget_ = new ISrcImgDrawTargetImp(this);
  drawTarget_->SetOption(0, 1);
  // The window fills the main window's MDI area.
  if (MainForm != nullptr && MainForm->MDIClient() != nullptr)
    resize(MainForm->MDIClient()->viewport()->size());
  else if (auto* area = parentWidget(); area != nullptr)
    resize(area->size());
}

TSourceImageForm::~TSourceImageForm() {
  // Set before anything is released. Events and callbacks that arrive during the teardown test it
  // and return without touching members that are already gone.
  tearingDown_ = true;
  // The project window and the linker forget the window before anything they could reach goes.
  LeaveProjectAndLinker();
  RunGuarded(ClassName(), "~TSourceImageForm", [&] {
    TraceStep("~command line");
    if (AppCmdEditor != nullptr) AppCmdEditor->DetachForm(this);
    // The context's handlers hold the tools and the manager: they go before the tools do.
    TraceStep("~command context");
    if (cmdCtx_ != nullptr) {
      // The commands are unregistered while the context is still whole, then it is unlinked and
      // freed. The exchange clears the member first, so code reached during the free finds null.
      cmdCtx_->UnregisterFormCmds();
      cmdCtx_->SetSuperCtx(nullptr);
      StdClassFree(std::exchange(cmdCtx_, nullptr));
    }
    TraceStep("~tools");
    // The base form gives up its pointer before the tools are finished and deleted, so it cannot
    // call a tool owner that no longer exists.
    SetToolOwner(nullptr);
    if (tools_ != nullptr) {
      tools_->DoneTools();
      delete std::exchange(tools_, nullptr);
    }
    TraceStep("~references");
    // Released from the inside out: the vectors, then the image they came from, then the project.
    // Entries that were never obtained are null and skipped.
    for (IStdInterface* held : std::initializer_list<IStdInterface*>{vectors_, source_, project_})
      if (held != nullptr) held->Release();
    vectors_ = nullptr, source_ = nullptr, project_ = nullptr;
    TraceStep("~display list");
    // The base form lets go of the list before the list is freed. The same order holds for the
    // drawing below.
    SetDisplayList(nullptr);
    if (displayList_ != nullptr) StdClassFree(std::exchange(displayList_, nullptr));
    TraceStep("~drawing");
    SetDrawing(nullptr, nullptr);
    if (drawing_ != nullptr) StdClassFree(std::exchange(drawing_, nullptr));
    TraceStep("~draw target");
    // Freed after the display list and the drawing, since the list was built on this target and
    // the base form received it together with the drawing.
    if (drawTarget_ != nullptr) StdClassFree(std::exchange(drawTarget_, nullptr));
    TraceStep("~commands");
    UnregisterCommands();
    InvalidateCmdStates(false);
  });
}

// -- The form ----------------------------------------------------------------------------------------

void TSourceImageForm::BuildPanel() {
  panel_ = new QWidget(this);
  panel_->setObjectName("Panel1");
  auto* row = new QGridLayout(panel_);
  row->setContentsMargins(2, 0, 2, 0);
  // The object name is the label's key: Label finds the widget by it later, so renaming one here
  // means changing the lookups as well.
  const auto add = [&](const char* name, const char* text, int column) {
    auto* label = new QLabel(text, panel_);
    label->setObjectName(name);
    row->addWidget(label, 0, column);
  };
  add("ZoomLabel", "100.0%", 0);
  add("XLabel1", "X: ", 1);
  add("XCoordLabel", "000000.0000", 2);
  add("YLabel1", "Y: ", 3);
  add("YCoordLabel", "000000.0000", 4);
  // The empty sixth column takes up the spare width and keeps the read-outs together at the left.
  row->setColumnStretch(5, 1);
  static_cast<QVBoxLayout*>(layout())->addWidget(panel_);
}

// Null when the panel has not been built or the name is unknown. The callers use the result
// directly, so they depend on BuildPanel having run and on matching names.
QLabel* TSourceImageForm::Label(const char* name) const {
  return panel_ != nullptr ? panel_->findChild<QLabel*>(name, Qt::FindDirectChildrenOnly) : nullptr;
}

void TSourceImageForm::showEvent(QShowEvent* event) {
  // Read before the base class handles the event, because FormShow sets the flag. Later shows,
  // after hiding for instance, do not set the window up again.
  const bool first = !linked_;
  TBaseImageForm::showEvent(event);
  if (first) RunGuarded(ClassName(), "FormShow", [&] { FormShow(); });
}

// While a rectification runs the window holds what the run works on: it stays.
void TSourceImageForm::closeEvent(QCloseEvent* event) {
  // The hook is tested before it is called because calling an empty std::function throws. Ignoring
  // the event leaves the window open.
  if (RunHooks().busy && RunHooks().busy()) {
    event->ignore();
    return;
  }
  TBaseImageForm::closeEvent(event);
}

void TSourceImageForm::FormShow() {
  // Set first, so a show event that arrives during these steps does not start them again.
  linked_ = true;
  ApplyLanguage();
  if (AppCmdEditor != nullptr) AppCmdEditor->AppendHistoryLine(windowTitle());
  if (AppCmdIOTarget != nullptr) AppCmdIOTarget->ShowIdlePrompt();
  SelectTool("_select");
  PaintBox()->setFocus();
  AfterZoomUpdate();
  // A source image's new vectors: colour, width and text style left to the layer, the plain line
  // style, layer 0.
  TMnFormLinkData block;
  block.srcImage = source_;
  block.imageId = srcId_;
  block.vectors = vectors_;
  block.drawing = drawing_;
  block.flags = kLinkLineStyle | kLinkLayer;
  block.colorKind = kColorByLayer;
  block.lineStyleKind = kLineStyleNamed;
  // One byte less than the field is offered for copying. The name is shorter than that, and
  // strncpy fills the rest with zeros, so the text ends properly.
  std::strncpy(block.lineStyleName, "CONTINUOUS", sizeof block.lineStyleName - 1);
  block.widthKind = kWidthByLayer;
  block.layerKind = kLayerIndexKind;
  block.layerIndex = 0;
  LinkNewWindow(*this, block);
}

// Harmless without a tool owner, so commands and UpdateSets can call it without a test of their
// own.
void TSourceImageForm::SelectTool(const char* name) {
  if (tools_ != nullptr) tools_->SelectToolByName(name);
}

bool TSourceImageForm::event(QEvent* event) {
  // A parent change means that the window has been put into another frame or taken out of one, so
  // the input code has to follow the new one. During teardown that would only hook up a dying
  // window.
  if (event->type() == QEvent::ParentChange && !tearingDown_) input_.FollowFrame([this] { FormActivate(); });
  if (event->type() == LanguageChangedEventType()) {
    ApplyLanguage();
    return true;
  }
  return TBaseImageForm::event(event);
}

// The filter answers with an optional value: filled, it is the final result; empty, the base class
// decides. The lambda lets the filter run the base handling itself at a moment it chooses.
bool TSourceImageForm::eventFilter(QObject* watched, QEvent* event) {
  if (const auto answer = input_.Filter(watched, event, [&] { return TBaseImageForm::eventFilter(watched, event); }))
    return *answer;
  return TBaseImageForm::eventFilter(watched, event);
}

// Called at the first show and again on each language change, so each step has to bear repetition.
void TSourceImageForm::ApplyLanguage() {
  RunGuarded(ClassName(), "ApplyLanguage", [&] {
    Label("XLabel1")->setText(QString::fromStdString(GetAppMessage(kMsgXLabel)));
    Label("YLabel1")->setText(QString::fromStdString(GetAppMessage(kMsgYLabel)));
    input_.SetPopupTexts(kPopupTexts, kMsgZoomSubMenu);
    UpdateCaption();
    AfterZoomUpdate();
    // Typed names follow the language of the command tables.
    if (cmdCtx_ != nullptr) {
      // The old names go before the new ones are entered; otherwise names of the previous language
      // would stay registered beside them.
      cmdCtx_->UnregisterFormCmds();
      cmdCtx_->RegisterFormCmds();
    }
  });
}

void TSourceImageForm::UpdateCaption() {
  RunGuarded(ClassName(), "UpdateCaption", [&] {
    // A project's name may be as long as a path (an image's name is a field of 256 bytes).
    std::string project(VantorLib::kPrjFileNameRoom, '\0');
    char source[256] = {};
    if (project_ != nullptr) project_->GetFileName(project.data(), nullptr);
    if (source_ != nullptr) source_->GetFileName(source, nullptr);
    // An empty first character means that there is no file name, either because the project is
    // unsaved or because there is no project. The caption then shows a message text in its place.
    const std::string projectName =
        project[0] != 0 ? Vcl::ExtractFileName(project.c_str()) : GetAppMessage(kMsgNoProjectName);
    const std::string caption = projectName + ": " + GetAppMessage(kMsgCaptionImage) + " " +
                                Vcl::ExtractFileName(source) + " " + GetAppMessage(kMsgCaptionTail);
    setWindowTitle(QString::fromStdString(caption));
  });
}

// -- Activation ------------------------------------------------------------------------------------------

void TSourceImageForm::FormActivate() {
  if (tearingDown_ || Destroying()) return;
  // The linked flag goes along because activation can come before the first show, when FormShow
  // has not yet linked the window.
  ActivateImageWindow(*this, linked_, cmdCtx_);
}

// -- Commands --------------------------------------------------------------------------------------------

void TSourceImageForm::RegisterCommands() {
  RunGuarded(ClassName(), "RegisterCommands", [&] { input_.RegisterPopupCmds(); });
}

void TSourceImageForm::UnregisterCommands() {
  RunGuarded(ClassName(), "UnregisterCommands", [&] { UnregisterCmds(this); });
}

namespace {

// The conditions the command states are worked out from.
struct TSrcCmdConditions {
  // Gathered once per update, so the rules that follow judge the same state instead of asking the
  // image again for each command.
  bool active, selection, zoomIn, zoomOut, scrollable, roomVectors, roomLines, roomPoints, zoomer;
};

// A count the image answers, or `limit` (no room) when it cannot be read.
template <class Object, class Getter>
uint32_t CountOr(Object* object, Getter getter, uint32_t limit) {
  // Callers test the result with "less than limit". A missing object or a failed read returns the
  // limit itself, so the test fails and the command is not offered.
  uint32_t n = 0;
  return object != nullptr && (object->*getter)(&n) == kOk ? n : limit;
}

} // namespace

// The most specific answer wins: the known-measure text first, then the hint that the command
// belongs to rectified images, and the base form's reason only if that hint is empty.
std::string TSourceImageForm::CmdRefusal(uint16_t cmdId, const std::string& name) const {
  if (cmdId == kCmdKnownMeasure)
    return Toolra::FormatChecked(GetAppMessage(kMsgKnownMeasureOnPhoto), {name}) + "\n" + RealLengthHowText();
  std::string refusal =
      OfferedElsewhereRefusal(cmdId, name, TImageWindowKind::kRectified, kMsgCmdOnRectifiedImages);
  return refusal.empty() ? TBaseImageForm::CmdRefusal(cmdId, name) : refusal;
}

// UpdateSets enables commands from the same table, so the reason given for a refusal agrees with
// the state that caused it.
bool TSourceImageForm::CmdNeedsSelection(uint16_t cmdId) const {
  return std::find(std::begin(kSelectionCmds), std::end(kSelectionCmds), cmdId) != std::end(kSelectionCmds);
}

void TSourceImageForm::UpdateSets(TDKGUICmdSet& enabled, TDKGUICmdSet& checked) {
  if (tearingDown_ || Destroying() || PaintBox() == nullptr) return;
  RunGuarded(ClassName(), "UpdateSets", [&] {
    TSrcCmdConditions c{};
    TDKGUIMainForm* main = ApplicationMainForm();
    // While another window is in front, rule below adds nothing, so this one does not offer its
    // commands on behalf of the other.
    c.active = main != nullptr && main->ActiveMDIChild() == this;
    uint32_t selected = 0;
    if (drawing_ != nullptr) drawing_->GetSelectedCount(&selected);
    c.selection = selected != 0;
    c.zoomer = Zoomer() != nullptr;
    // The zoomer test comes first in the expression and protects the call behind it.
    c.zoomIn = c.zoomer && Zoomer()->CheckCanZoom(1, kZoomInStep) == kOk;
    c.zoomOut = c.zoomer && Zoomer()->CheckCanZoom(1, kZoomOutStep) == kOk;
    const QWidget* view = PaintBox()->viewport();
    const QScrollBar* h = PaintBox()->horizontalScrollBar();
    const QScrollBar* v = PaintBox()->verticalScrollBar();
    // A scroll bar's maximum plus its page step is the extent of the content. With a view 800
    // wide, a maximum of 200 and a page step of 800 the content is 1000 wide, so panning has
    // somewhere to go.
    c.scrollable = view->width() < h->maximum() + h->pageStep() || view->height() < v->maximum() + v->pageStep();
    // Room means that one more record still fits. At exactly the maximum the comparison is false
    // and the drawing command is withheld.
    c.roomVectors = CountOr(vectors_, &VantorLib::IVantorVectors::GetCount, kMaxSrcVectors) < kMaxSrcVectors;
    c.roomLines = CountOr(source_, &VantorLib::IVantorSrcImage::GetCadentiCount, kMaxSrcCadenti) < kMaxSrcCadenti;
    c.roomPoints = CountOr(source_, &VantorLib::IVantorSrcImage::GetGCPointCount, kMaxSrcGCPoints) < kMaxSrcGCPoints;

    Gestra::IToolManager* manager = nullptr;
    // A successful call hands over a reference, which is released at the end of this block. On
    // failure the pointer is reset, so later tests need only look for null.
    if (tools_ != nullptr && tools_->GetToolManager(&manager) != kOk) manager = nullptr;
    const auto on = [&](const char* name) { return ToolActiveOrSuspended(manager, name); };
    // Enabling and ticking are independent: a command can be ticked while it is not available, but
    // neither happens in an inactive window.
    const auto rule = [&](uint16_t id, bool enable, bool tick) {
      if (c.active && enable) enabled.Add(id);
      if (c.active && tick) checked.Add(id);
    };
    for (const uint16_t id : kSelectionCmds) rule(id, c.selection, false);
    // The loop above has already enabled copy and move; these two lines are there for the tick
    // that shows their tool in use.
    rule(652, c.selection, on("_dragcopy"));
    rule(656, c.selection, on("_dragmove"));
    rule(208, true, false);
    rule(401, c.zoomIn, on("_zoomin"));
    rule(402, c.zoomOut, on("_zoomout"));
    rule(403, true, false);
    rule(404, true, false);
    rule(405, true, on("_zoomwindow"));
    rule(406, c.scrollable, on("_pan"));
    rule(407, NumLastViewSettings() != 0, false);
    rule(408, true, Magnifier() != nullptr && Magnifier()->isVisible());
    rule(410, true, RasterHidden());
    rule(411, true, DrawingHidden());
    for (uint16_t id : {413, 414, 415, 416}) rule(id, true, false);
    rule(501, c.zoomer, on("_select"));
    rule(502, c.zoomer, on("_opticalaxis"));
    rule(503, c.zoomer && c.roomLines, on("_cadenteh"));
    rule(504, c.zoomer && c.roomLines, on("_cadentev"));
    rule(505, c.zoomer && c.roomPoints, on("_gcpoint"));
    rule(584, c.roomVectors, on("_v_xline"));
    rule(801, true, Snapping());
    rule(802, true, false);
    rule(902, true, false);
    // The snap modes: centre, quadrant and tangent find nothing on points and lines.
    const bool snapRoom = (c.active && c.roomVectors) || c.roomPoints || c.roomLines;
    for (uint16_t id = 811; id <= 827; ++id) {
      // Of 811 to 827, the ids 816, 817 and 818 are left out of the enabled set. The tick below
      // does not depend on that and shows whether the mode is switched on.
      if (snapRoom && (id < 816 || id > 818)) enabled.Add(id);
      if (c.active && SnapModeOn(id)) checked.Add(id);
    }

    // Tools whose condition vanished give way to "_select", each checked on its own.
    const auto drop = [&](bool gone, const char* name) {
      // Only the tool that is active now is replaced. If adding a line reaches the maximum while
      // "_cadenteh" is active, this brings back the selection tool before another line can be
      // started.
      if (gone && manager != nullptr && manager->IsActiveToolByName(name) == kOk) SelectTool("_select");
    };
    drop(!c.roomLines, "_cadenteh");
    drop(!c.roomLines, "_cadentev");
    drop(!c.roomPoints, "_gcpoint");
    drop(!c.scrollable, "_pan");
    drop(!c.zoomIn, "_zoomin");
    drop(!c.zoomOut, "_zoomout");
    // Released last, because drop still asks the manager which tool is active.
    if (manager != nullptr) manager->Release();
  });
}

bool TSourceImageForm::ProcessOnClick(uint16_t cmdId) {
  if (tearingDown_ || Destroying()) return false;
  // The command may have closed this window (its photo deleted, the project closed): nothing of it is
  // touched once it is gone.
  const QPointer<QWidget> alive(this);
  // True unless a branch says otherwise. It decides at the end whether the base form is offered
  // the command too.
  bool handled = false;
  const bool ran = RunGuarded(ClassName(), "ProcessOnClick", [&] {
    // Snap results and grips belong to the state before the command, so they are cleared ahead of
    // all the branches.
    ResetSnapAndGrips();
    handled = true;
    switch (cmdId) {
    case 113: case 114: case 115: case 301: case 302: case 303: case 903: {
      // These commands belong to the project window. If there is none, or it declines, handled
      // becomes false and the base form gets its turn.
      auto* projectWindow = dynamic_cast<TDKGUIMDIChildForm*>(ProjectForm.data());
      handled = projectWindow != nullptr && projectWindow->ExecuteCmd(cmdId);
      break;
    }
    case 206: DoCmd_DeleteSelected(); break;
    case 208: DoCmd_SelectAll(); break;
    case 209: DoCmd_UnselectAll(); break;
    case 210: DoCmd_InvertSelection(); break;
    case 401: DoCmd_ZoomIn(); break;
    case 402: DoCmd_ZoomOut(); break;
    case 405: DoCmd_ZoomWindow(); break;
    case 403: ZoomAt(0, true, nullptr, 1.0); break;
    case 404: UpdateScrollRanges(); break;
    case 406: SelectTool("_pan"); break;
    case 501: SelectTool("_select"); break;
    case 502: SelectTool("_opticalaxis"); break;
    case 503: SelectTool("_cadenteh"); break;
    case 504: SelectTool("_cadentev"); break;
    case 505: SelectTool("_gcpoint"); break;
    case 584: SelectTool("_v_xline"); break;
    case 652: SelectTool("_dragcopy"); break;
    case 656: SelectTool("_dragmove"); break;
    case 407:
      // Tested again although UpdateSets disables the command without earlier views, since a
      // command can arrive without passing through that state.
      if (NumLastViewSettings() != 0) ZoomPrevious();
      break;
    case 408: ToggleMagnifier(); break;
    case 410:
    case 411:
      // One flag is flipped for each command, and the repaint below serves both. The display list
      // is left as it is.
      if (cmdId == 410)
        SetRasterHidden(!RasterHidden());
      else
        SetDrawingHidden(!DrawingHidden());
      PaintBox()->Invalidate();
      break;
    case 413: case 414: case 415: DoCmd_ImageRotateOrCrop(cmdId); break;
    case 416:
      if (auto* projectWindow = dynamic_cast<TProjectFormImp*>(ProjectForm.data()); projectWindow != nullptr)
        projectWindow->ShowImageInfo(source_, Raster(), srcId_);
      break;
    // The rectified window's editing commands mean nothing here: they end with the window.
    case 651: case 653: case 654: case 655: case 657: case 658: case 659: case 660: case 661: case 662:
    case 663: case 665: case 666: case 667:
      // Leaving with handled still true is what stops them here; otherwise the base form would be
      // offered them.
      break;
    case 701: DoCmd_EditSelected(); break;
    case 801:
    case 802: DoCmd_SnapMode(cmdId); break;
    case 902: DoCmd_RectifyImage(); break;
    default:
      // The snap modes change here and are offered on to the main window as well.
      if (cmdId >= 811 && cmdId <= 827) DoCmd_SnapMode(cmdId);
      handled = false;
      break;
    }
  });
  // The pointer is tested before the base call. If the command deleted the window, a handled
  // command returns true from local variables only and an unhandled one returns false.
  return (ran && handled) || (!alive.isNull() && TBaseImageForm::ProcessOnClick(cmdId));
}

void TSourceImageForm::DoCmd_ZoomIn() {
  RunGuarded(ClassName(), "DoCmd_ZoomIn", [&] {
    SelectTool("_zoomin");
    // The tool has changed, so the command states are worked out again and the tick moves to the
    // new one.
    InvalidateCmdStates(false);
  });
}
void TSourceImageForm::DoCmd_ZoomOut() {
  RunGuarded(ClassName(), "DoCmd_ZoomOut", [&] {
    SelectTool("_zoomout");
    InvalidateCmdStates(false);
  });
}
void TSourceImageForm::DoCmd_ZoomWindow() {
  RunGuarded(ClassName(), "DoCmd_ZoomWindow", [&] {
    SelectTool("_zoomwindow");
    InvalidateCmdStates(false);
  });
}

// Without a source image there is nothing to move, and the caller is told so through kFailed.
int32_t TSourceImageForm::MoveImageRecords(const VantorLib::VantorVectorGFx& fx) {
  return source_ != nullptr ? source_->ApplyGeometricFx(&fx) : kFailed;
}

VantorLib::IVantorImage* TSourceImageForm::TurnCropImage() const { return source_; }

void TSourceImageForm::DoCmd_RectifyImage() {
  if (RunHooks().run) RunHooks().run(*this);
}

// -- Selection -------------------------------------------------------------------------------------------

void TSourceImageForm::DoCmd_SelectAll() {
  ChangeSelection(*this, *this, TSelectionChange::kSelectAll, false);
}

void TSourceImageForm::DoCmd_UnselectAll() {
  ChangeSelection(*this, *this, TSelectionChange::kUnselectAll, false);
}

void TSourceImageForm::DoCmd_InvertSelection() {
  ChangeSelection(*this, *this, TSelectionChange::kInvert, false);
}

void TSourceImageForm::HandleSelectionChange() {
  if (tearingDown_ || Destroying()) return;
  RunGuarded(ClassName(), "HandleSelectionChange", [&] {
    // Control geometry has no properties to show: the panel shows them as differing.
    LinkSelection(*this, [](TMnFormLinkData& block) {
      // The four property flags are cleared and the kinds set to "differs" together, so neither
      // the flags nor the kinds suggest a single value. The other flags in the block are kept.
      block.flags &= ~(kLinkColor | kLinkLineStyle | kLinkLineWidth | kLinkLayer);
      block.colorKind = kColorDiffers;
      block.lineStyleKind = kLineStyleDiffers;
      block.widthKind = kWidthDiffers;
      block.layerKind = kLayerDiffers;
      return true;
    });
  });
}

// The record's dialog; on OK the record is written and the entity follows it at once (a line's class
// colour included); Cancel ends the walk.
bool TSourceImageForm::EditEntityRecord(Planora::ICADEntity& entity) {
  const TEntityTag tag = TagOf(entity);
  if (source_ == nullptr || tag.appId != kAppIdControlPoint) return true;
  const auto id = static_cast<uint32_t>(tag.data);
  uint32_t index = 0;
  if (tag.kind == Planora::kCADKindPoint) {
    VantorLib::VantorSrcGCPoint point{};
    point.size = sizeof point;
    // A point that no longer has a record is passed over with true; only a dialog left without OK
    // returns false.
    if (source_->IndexOfGCPointById(id, &index) != kOk || source_->GetGCPoint(index, &point) != kOk) return true;
    TGCPointEditDlg dialog(MainForm, *source_, point);
    if (Dialogs().RunModal(dialog) != kModalOk) return false;
    // Reached only after OK, so the entity and the record both receive the values of the same
    // edited copy.
    UpdateGCPointEntity(&entity, point);
    source_->SetGCPoint(index, &point);
    ShowEditedEntity(*this, *this, entity);
  } else if (tag.kind == Planora::kCADKindLine) {
    VantorLib::VantorSrcCadente line{};
    line.size = sizeof line;
    if (source_->IndexOfCadenteById(id, &index) != kOk || source_->GetCadente(index, &line) != kOk) return true;
    TCadenteEditDlg dialog(MainForm, *source_, line);
    if (Dialogs().RunModal(dialog) != kModalOk) return false;
    UpdateCadenteEntity(&entity, line);
    source_->SetCadente(index, &line);
    RebuildDisplayList(0);
    PaintBox()->Invalidate();
    HandleSelectionChange();
  }
  return true;
}

void TSourceImageForm::DoCmd_EditSelected() { EditSelectedEntities(*this, *this); }

void TSourceImageForm::DeleteEntityRecord(Planora::ICADEntity& entity) {
  const TEntityTag tag = TagOf(entity);
  const auto id = static_cast<uint32_t>(tag.data);
  uint32_t index = 0;
  if (IsControlPointEntity(tag.kind, tag.appId)) {
    // The index is looked up for each deletion, because removing one record may shift those behind
    // it.
    if (source_ != nullptr && source_->IndexOfGCPointById(id, &index) == kOk) source_->DeleteGCPoint(index);
  } else if (tag.appId == kAppIdVanishingLine && tag.kind == Planora::kCADKindLine) {
    if (source_ != nullptr && source_->IndexOfCadenteById(id, &index) == kOk) source_->DeleteCadente(index);
  } else {
    DeleteEntityVector(entity, vectors_);
  }
}

void TSourceImageForm::DoCmd_DeleteSelected() { DeleteSelectedEntities(*this, *this, true, false); }

// -- The drawing -----------------------------------------------------------------------------------------

void TSourceImageForm::LoadDrawingEntities() {
  RunGuarded(ClassName(), "LoadDrawingEntities", [&] {
    if (drawing_ == nullptr) return;
    uint32_t count = 0;
    // Layers are carried over only when there are vectors to place on them, and before the
    // vectors, so that the entities find their layers in the drawing.
    if (vectors_ != nullptr && vectors_->GetCount(&count) == kOk && count != 0) {
      VantorLib::IVantorLayers* layers = nullptr;
      Planora::ICADLayers* cadLayers = nullptr;
      if (vectors_->GetLayers(&layers) == kOk && drawing_->GetLayers(&cadLayers) == kOk)
        VectorLayersToCADLayers(layers, cadLayers, false);
      // Released one by one because either call may have succeeded without the other.
      if (layers != nullptr) layers->Release();
      if (cadLayers != nullptr) cadLayers->Release();
      for (uint32_t i = 0; i < count; ++i) {
        // Cancelled while the window opens: its maker throws it away unseen.
        if (!OpeningGoesOn(i, count)) return;
        VantorLib::IVantorVector* vector = nullptr;
        // An unreadable vector is left out and the rest still load.
        if (vectors_->GetVectorByIndex(i, &vector) != kOk || vector == nullptr) continue;
        VectorToCADEntity(drawing_, vector, nullptr);
        // Gives back the reference obtained for this turn once the entity has been made from the
        // vector.
        vector->Release();
      }
    }
    if (source_ == nullptr) return;
    // Loaded whether or not there are vectors, and count is reused: each loop runs only if its own
    // count was read.
    if (source_->GetCadentiCount(&count) == kOk) {
      for (uint32_t i = 0; i < count; ++i) {
        // A fresh zeroed record for each turn, so nothing of the previous line remains if a read
        // fills in only part of it.
        VantorLib::VantorSrcCadente line{};
        line.size = sizeof line;
        if (source_->GetCadente(i, &line) == kOk) AddCadenteEntity(drawing_, line);
      }
    }
    if (source_->GetGCPointCount(&count) == kOk) {
      for (uint32_t i = 0; i < count; ++i) {
        VantorLib::VantorSrcGCPoint point{};
        point.size = sizeof point;
        if (source_->GetGCPoint(i, &point) == kOk) AddGCPointEntity(drawing_, point);
      }
    }
  });
}

// The principal point: a cross 21 pixels wide and high and a circle of radius 10 as a 20-sided
// polygon, recorded outside every entity's group so that no entity edit takes it away.
void TSourceImageForm::RecordOpticalAxis() {
  T_POINT2D axis{}, device{};
  if (source_ == nullptr || source_->GetOpticalAxis(&axis) != kOk) return;
  if (drawTarget_->CvtSpace2Device(&axis, &device) != kOk) return;
  // Far outside all the window can scroll to, the marker is not drawn (its points would leave the integers).
  const T_RECT2D reach = ZoomedReach(*Zoomer());
  // Written as a negated inside test so that a coordinate that is not a number also leaves here:
  // every comparison with it is false. The casts below rely on values within range.
  if (!(device.x >= reach.xMin && device.x <= reach.xMax && device.y >= reach.yMin && device.y <= reach.yMax)) return;
  const auto x = static_cast<int32_t>(device.x), y = static_cast<int32_t>(device.y);
  IVantorDisplayList& list = *displayList_;
  list.PenColor(kMarkerCrossColor);
  // The pen is lifted before each jump to a new start; otherwise a stroke would join the previous
  // position to the marker.
  list.PenUp();
  list.MoveTo(x - kMarkerRadius, y);
  list.PenDown();
  // The extra 1 is there because the end point is not drawn. For x = 100 the stroke runs from 90
  // to 111 and covers 90 to 110.
  list.MoveTo(x + kMarkerRadius + 1, y);
  list.PenUp();
  list.MoveTo(x, y - kMarkerRadius);
  list.PenDown();
  list.MoveTo(x, y + kMarkerRadius + 1);
  list.PenUp();
  list.PenColor(kMarkerCircleColor);
  list.MoveTo(x + kMarkerRadius, y);
  list.PenDown();
  // Step 0 repeats the starting point. With the centre at 100, 50, step 1 is at 18 degrees: 109.51
  // and 53.09, cut to 109 and 53.
  for (int32_t i = 0; i < kMarkerSides; ++i) {
    const double a = i * 2 * std::numbers::pi * (1.0 / kMarkerSides);
    list.MoveTo(static_cast<int32_t>(x + kMarkerRadius * std::cos(a)),
                static_cast<int32_t>(y + kMarkerRadius * std::sin(a)));
  }
  // The loop ends at 342 degrees, so this last side closes the polygon at its starting point.
  list.MoveTo(x + kMarkerRadius, y);
}

// With mode 0 the entities in the drawing are only recorded again. Any other mode empties the
// drawing and reads the records anew, which also drops whatever exists only in the drawing.
void TSourceImageForm::RebuildDisplayList(int32_t mode) {
  if (drawing_ == nullptr || drawTarget_ == nullptr || displayList_ == nullptr) return;
  THourglassGuard hourglass;
  // Snap results may refer to entities that are about to be cleared, so they are forgotten first.
  ResetSnapAndGrips();
  displayList_->Clear();
  if (mode != 0) {
    drawing_->Clear();
    LoadDrawingEntities();
  }
  // Recorded before the drawing, so the entities come later in the list than the marker. It uses
  // the draw target and the list without testing them and depends on the check at the top.
  RecordOpticalAxis();
  DisplayDrawing();
}

// -- Overrides -------------------------------------------------------------------------------------------

void TSourceImageForm::ResetSnapAndGrips() {
  if (tools_ != nullptr) tools_->ResetSnapResults();
}

void TSourceImageForm::AfterZoomUpdate() {
  RunGuarded(ClassName(), "AfterZoomUpdate", [&] {
    const double zoom = ZoomFactor();
    // A factor of 1 reads 100.0% and 0.125 reads 12.5%.
    Label("ZoomLabel")->setText(Format("%0.1f%%", zoom * 100));
    SetPickApertures();
  });
}

// Only the image-space position is shown; the pixel position and the three-dimensional point are
// not used in this window.
void TSourceImageForm::LiveMouseCoordsTracking(int32_t, int32_t, const T_POINT3D&, const T_POINT2D& space) {
  RunGuarded(ClassName(), "LiveMouseCoordsTracking", [&] {
    Label("XCoordLabel")->setText(Format("%0.4f", space.x));
    Label("YCoordLabel")->setText(Format("%0.4f", space.y));
  });
}

void TSourceImageForm::PaintBoxMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int32_t x, int32_t y) {
  // The cursor is brought up to date before the base class passes the move on.
  if (tools_ != nullptr) tools_->UpdateToolCursor();
  TBaseImageForm::PaintBoxMouseMove(buttons, shift, x, y);
}

// A long press starts panning wherever it happens, and true reports it as dealt with.
bool TSourceImageForm::OnLongPress(uint32_t, Qt::KeyboardModifiers, int32_t, int32_t) {
  SelectTool("_pan");
  return true;
}

void TSourceImageForm::AppIsIdle(bool& done) {
  RunGuarded(ClassName(), "AppIsIdle", [&] {
    if (tools_ == nullptr || !tools_->HasSelectionBox()) return;
    // Asks for further idle calls. Without this the application could go to sleep between two
    // blinks and the box would stand still.
    done = false;
    const uint32_t now = Clock().NowMs();
    // The subtraction is unsigned, so it stays right when the millisecond counter wraps: with the
    // last blink 10 before the wrap and now at 20, the difference is 30. The box changes once more
    // than 100 ms have passed.
    if (now - lastBlinkMs_ <= kBlinkMs) return;
    tools_->BlinkSelectionBox();
    lastBlinkMs_ = now;
  });
  // Outside the guarded block, so the early returns above end only the blinking and the base form
  // still gets its idle time.
  TBaseImageForm::AppIsIdle(done);
}

} // namespace Vantor
