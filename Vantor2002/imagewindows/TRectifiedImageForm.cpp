#include "imagewindows/TRectifiedImageForm.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <numbers>
#include <string>
#include <utility>

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "Autrel/ACADColors.h"
#include "Contara/ITaggedValSet.h"
#include "Fundal/ResultCodes.h"
#include "Ordonna/ICmdIOTarget.h"
#include "Ordonna/IRootCmdContext.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Pictal/IGfxZoomer.h"
#include "Pixora/IRasterImage.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntity.h"
#include "Planora/ICADLayers.h"
#include "Toolra/Angles.h"
#include "Toolra/Units.h"
#include "VantorLib/IVantorLayers.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorModelRecords.h"
#include "Vcl/SysUtils.h"
#include "dialogs/OpenImageProgress.h"
#include "imagewindows/IRctfdImgCmdCtx.h"
#include "imagewindows/IRctfdImgFormToolsImp.h"
#include "imagewindows/ImageWindowSeams.h"
#include "imagewindows/SelectionLink.h"
#include "imagewindows/TFlowLayout.h"
#include "imagewindows/VectorEntities.h"
#include "imagewindows/WindowCADStrategies.h"
#include "shell/AppHatchRegistry.h"
#include "shell/AppMessages.h"
#include "shell/ExceptionBox.h"
#include "shell/SelectionProps.h"
#include "shell/StepTrace.h"
#include "shell/TCmdEditorFrameType.h"
#include "shell/TMainForm.h"
#include "shell/TMainFormDataLinker.h"
#include "shell/TScrollPaintBox.h"
#include "shell/UiGuards.h"
#include "shell/VantorGlobals.h"

namespace Vantor {

using namespace Fundal;

namespace {

constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kBlue = 0xFF0000;
constexpr int32_t kMinScreenDpi = 60;
constexpr uint32_t kBlinkMs = 200;
constexpr uint32_t kEntityPoint = Planora::kCADKindPoint, kEntityLine = Planora::kCADKindLine;

// Message ids of the window's texts.
constexpr uint32_t kMsgNoScale = 507, kMsgImageUnit = 600, kMsgDegrees = 601, kMsgGrads = 602,
                   kMsgWorldUnit = 603, kMsgNoProjectName = 5357, kMsgNoImageName = 5358,
                   kMsgCaptionTail = 5359;

TRctfdToolOwnerFactory& ToolOwnerFactory() {
  static TRctfdToolOwnerFactory factory;
  return factory;
}

// Numbers are written in the C locale whatever the user's locale, so read-outs copy and paste alike.
template <class... Args>
std::string Format(const char* format, Args... args) {
  char text[128];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// The read-out labels in form order: name, and the fixed caption beside it ("" for none), in blocks
// of up to three lines (zoom and scales; coordinates; defaults; differences; distance and angles). A
// label without caption after another on its line stands beside it (the angles in gon).
struct TLabelRow {
  const char* name;
  const char* caption;
  uint32_t captionMessage; // 0: the caption is fixed
  int block;
  int line;
};
constexpr TLabelRow kLabelRows[] = {
    {"ZoomLabel", "", 0, 0, 0},             {"ScaleLabel", "", 0, 0, 1},
    {"TrueScaleLabel", "", 0, 0, 2},        {"XCoordLabel", "X: ", 5302, 1, 0},
    {"YCoordLabel", "Y: ", 5303, 1, 1},     {"ZCoordLabel", "Z/E: ", 5325, 1, 2},
    {"ZDefLabel", "Z def: ", 0, 2, 0},      {"EDefLabel", "E def: ", 0, 2, 1},
    {"PNDefLabel", "P/N def: ", 0, 2, 2},   {"dXLabel", "dX: ", 5304, 3, 0},
    {"dYLabel", "dY: ", 5305, 3, 1},        {"LengthLabel", "Dist: ", 5306, 4, 0},
    {"DegAngleLabel", "Ang: ", 5307, 4, 1}, {"GrdAngleLabel", "", 0, 4, 1},
    {"DegAzimuthLabel", "Azim: ", 5308, 4, 2}, {"GrdAzimuthLabel", "", 0, 4, 2},
};
constexpr int kReadoutBlocks = 5;
// Hints of the zoom and scale labels.
constexpr std::pair<const char*, uint32_t> kHintRows[] = {
    {"ZoomLabel", 5313}, {"ScaleLabel", 5314}, {"TrueScaleLabel", 5315}};

std::string FileNamePart(const char* name, uint32_t fallbackMessage) {
  return name[0] != 0 ? Vcl::ExtractFileName(name) : GetAppMessage(fallbackMessage);
}

} // namespace

void SetRctfdToolOwnerFactory(TRctfdToolOwnerFactory factory) { ToolOwnerFactory() = std::move(factory); }

QEvent::Type LanguageChangedEventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

TScaleReadout ScaleOf(Pictal::IGfxRotoTrans* transform, int32_t dpiX, int32_t dpiY, uint32_t hDpi, uint32_t vDpi) {
  TScaleReadout out{0, 0};
  if (transform == nullptr) return out;
  const double dx = std::max(dpiX, kMinScreenDpi), dy = std::max(dpiY, kMinScreenDpi);
  const T_POINT2D origin{0, 0}, metre{dx * Toolra::kInchesPerMetre, dy * Toolra::kInchesPerMetre};
  T_POINT2D w0{}, w1{};
  if (transform->ApplyRotoTrans(&origin, &w0) != kOk || transform->ApplyRotoTrans(&metre, &w1) != kOk) return out;
  // The ground length one screen metre shows when one image pixel is one screen pixel.
  const double d = std::hypot(w1.x - w0.x, w1.y - w0.y) / std::numbers::sqrt2;
  if (d == 0) return out;
  out.scale = d;
  const double r = (dx + dy) / (static_cast<double>(hDpi) + vDpi);
  const double t = d / r;
  if (std::isfinite(t)) out.trueScale = t;
  return out;
}

// -- Construction and teardown --------------------------------------------------------------------------

TRectifiedImageForm::TRectifiedImageForm(Pixora::IRasterImage* raster, uint32_t imageId,
                                         VantorLib::IVantorSrcImage* source, VantorLib::IVantorProject* project,
                                         QWidget* parent)
    : TBaseImageForm(raster, parent), imageId_(imageId) {
  RunGuarded(ClassName(), "Loaded", [&] { Loaded(); });
  RunGuarded(ClassName(), "TRectifiedImageForm", [&] {
    // 1. The project objects, each held for the window's life.
    TraceStep("references");
    project_ = project;
    if (project_ != nullptr) project_->AddRef();
    source_ = source;
    if (source_ != nullptr) {
      source_->AddRef();
      VantorLib::IVantorCmpImage* computed = nullptr;
      if (source_->GetComputedImageByID(imageId_, &computed) == kOk && computed != nullptr) {
        rectified_ = dynamic_cast<VantorLib::IVantorRectifiedImage*>(computed);
        if (rectified_ == nullptr) computed->Release();
      }
    }
    if (rectified_ != nullptr) {
      if (rectified_->GetVectors(&vectors_) != kOk) vectors_ = nullptr;
      if (vectors_ != nullptr && vectors_->GetLayers(&layers_) != kOk) layers_ = nullptr;
      if (rectified_->GetRotoTrans(&transform_) != kOk) transform_ = nullptr;
      SetTransform(transform_);
    }
    // 2. The draw target keeps a pointer to the record, so the record lives in the window.
    TraceStep("draw target");
    targetParms_ = {};
    targetParms_.zoomer = Zoomer();
    targetParms_.transform = transform_;
    targetParms_.paintBox = PaintBox();
    targetParms_.rasterImage = raster;
    drawTarget_ = new IRctfdImgDrawTargetImp(&targetParms_);
    drawTarget_->SetOption(0, 1);
    // 3. The display list and one secondary list for the selection edits' previews.
    TraceStep("display list");
    const TDisplayListInitParms init{rectified_, Zoomer(), transform_,
                                     static_cast<Planora::ICADDrawTarget*>(drawTarget_), PaintBox(),
                                     AppGlobals != nullptr && AppGlobals->UseDirectX ? 1 : 0};
    displayList_ = new IVantorDisplayList(AppHatchRegistry, &init);
    displayList_->NewSecondaryDList(nullptr);
    targetParms_.displayList = displayList_;
    SetDisplayList(displayList_);
    SetDrawing(drawing_, drawTarget_);
    // 4. The document settings.
    TraceStep("document settings");
    Contara::ITaggedValSet* settings = DocumentSettings();
    settings->AddUIntValue(0, 1);
    settings->AddFloatValue(1, 0.0);
    settings->AddFloatValue(2, 0.0);
    settings->AddFloatValue(3, 1.0);
    settings->AddSIntValue(4, 1);
    settings->AddSIntValue(5, 1);
    // 5. The tools, and the paint box's popup menu.
    TraceStep("tools");
    if (tools_ != nullptr) tools_->InitTools();
    input_.Install({[this] { return tools_; },
                    [this] {
                      uint32_t selected = 0;
                      if (drawing_ != nullptr) drawing_->GetSelectedCount(&selected);
                      return selected;
                    },
                    [this] { DoCmd_UnselectAll(true); }, [this] { DoCmd_ZoomFit(); },
                    [this] { return tearingDown_ || Destroying(); }});
    // 6. The commands and the drawing.
    TraceStep("commands");
    RegisterCommands();
    TraceStep("drawing entities");
    LoadDrawingEntities();
    // 7. The command context under the root; its table is registered when the window takes its texts.
    // Without the shell's root (a window shown on its own) there is nobody to type to it.
    TraceStep("command context");
    if (AppRootCmdCtx != nullptr) {
      cmdCtx_ = new IRctfdImgCmdCtx(AppCmdProcessor, *this);
      cmdCtx_->SetSuperCtx(AppRootCmdCtx);
    }
    // 8. The command line speaks to this window from now on.
    TraceStep("command line");
    if (AppCmdEditor != nullptr) {
      AppCmdEditor->AttachForm(this);
      AppCmdEditor->SelectForm(this);
    }
    UpdateCaption();
    if (AppCmdEditor != nullptr) AppCmdEditor->AppendHistoryLine(windowTitle());
    if (AppCmdIOTarget != nullptr) AppCmdIOTarget->ShowIdlePrompt();
  });
}

// The drawing and the tool owner exist before the window reads anything of the project: the tools'
// registry and the drawing's strategies are what the later steps speak to.
void TRectifiedImageForm::Loaded() {
  drawing_ = new Planora::ICADDrawingImp();
  InstallWindowCADStrategies(drawing_, AppHatchRegistry);
  tools_ = ToolOwnerFactory() ? ToolOwnerFactory()(*this) : new IRctfdImgFormToolsImp(*this);
  SetToolOwner(tools_);
  BuildPanel();
  if (auto* area = parentWidget(); area != nullptr) resize(area->size());
}

TRectifiedImageForm::~TRectifiedImageForm() {
  tearingDown_ = true;
  SetNextStep(0); // not left on the status line of the window that follows
  // The project window and the linker forget the window before anything they could reach goes.
  LeaveProjectAndLinker();
  RunGuarded(ClassName(), "~TRectifiedImageForm", [&] {
    // The context's handlers hold the tools and the manager: they go before the tools do.
    TraceStep("~command context");
    if (cmdCtx_ != nullptr) {
      cmdCtx_->UnregisterFormCmds();
      cmdCtx_->SetSuperCtx(nullptr);
      StdClassFree(std::exchange(cmdCtx_, nullptr));
    }
    TraceStep("~command line");
    if (AppCmdEditor != nullptr) AppCmdEditor->DetachForm(this);
    TraceStep("~tools");
    SetToolOwner(nullptr);
    if (tools_ != nullptr) {
      tools_->DoneTools();
      delete tools_;
      tools_ = nullptr;
    }
    TraceStep("~references");
    SetTransform(nullptr);
    for (IStdInterface* held : std::initializer_list<IStdInterface*>{layers_, vectors_, rectified_, source_, project_})
      if (held != nullptr) held->Release();
    layers_ = nullptr, vectors_ = nullptr, rectified_ = nullptr, source_ = nullptr, project_ = nullptr;
    if (transform_ != nullptr) transform_->Release();
    transform_ = nullptr;
    TraceStep("~display list");
    SetDisplayList(nullptr);
    if (displayList_ != nullptr) StdClassFree(displayList_);
    displayList_ = nullptr;
    targetParms_.displayList = nullptr;
    TraceStep("~drawing");
    SetDrawing(nullptr, nullptr);
    if (drawing_ != nullptr) StdClassFree(drawing_);
    if (drawTarget_ != nullptr) StdClassFree(drawTarget_);
    drawing_ = nullptr, drawTarget_ = nullptr;
    TraceStep("~commands");
    UnregisterCommands();
    InvalidateCmdStates(false);
  });
}

// -- The form ----------------------------------------------------------------------------------------

// The blocks flow onto further lines in a narrow window, where a fixed row of them overlapped and cut
// their texts; each block keeps its captions and values in columns.
void TRectifiedImageForm::BuildPanel() {
  panel_ = new QWidget(this);
  panel_->setObjectName("Panel1");
  auto* flow = new TFlowLayout(panel_, /*spacing=*/12);
  flow->setContentsMargins(2, 0, 2, 0);
  std::array<QGridLayout*, kReadoutBlocks> blocks{};
  for (QGridLayout*& grid : blocks) {
    auto* block = new QWidget(panel_);
    grid = new QGridLayout(block);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(0);
    grid->setHorizontalSpacing(4);
    flow->addWidget(block);
  }
  for (const TLabelRow& r : kLabelRows) {
    QGridLayout& grid = *blocks[static_cast<size_t>(r.block)];
    const bool besideAnother = r.caption[0] == 0 && grid.itemAtPosition(r.line, 1) != nullptr;
    auto* caption = new QLabel(r.caption, panel_);
    caption->setObjectName(QString(r.name) + "Caption");
    auto* value = new QLabel(panel_);
    value->setObjectName(r.name);
    if (besideAnother) {
      caption->hide();
      grid.addWidget(value, r.line, 2);
    } else {
      grid.addWidget(caption, r.line, 0);
      grid.addWidget(value, r.line, 1);
    }
  }
  static_cast<QVBoxLayout*>(layout())->addWidget(panel_);
  Label("ZoomLabel")->setText("100.0%");
  Label("ScaleLabel")->setText("1:1000");
  Label("TrueScaleLabel")->setText("[1:1000]");
}

QLabel* TRectifiedImageForm::Label(const char* name) const {
  return panel_ != nullptr ? panel_->findChild<QLabel*>(name) : nullptr;
}

void TRectifiedImageForm::showEvent(QShowEvent* event) {
  const bool first = !linked_;
  TBaseImageForm::showEvent(event);
  if (first) RunGuarded(ClassName(), "FormShow", [&] { FormShow(); });
}

TMnFormLinkData TRectifiedImageForm::DefaultLinkData() const {
  TMnFormLinkData block;
  block.srcImage = source_;
  block.imageId = imageId_;
  block.rectifiedImage = rectified_;
  block.vectors = vectors_;
  block.layers = layers_;
  block.drawing = drawing_;
  block.colorKind = kColorByLayer;
  block.lineStyleKind = kLineStyleByLayer;
  block.widthKind = kWidthByLayer;
  block.layerKind = kLayerIndexKind;
  uint32_t current = 0;
  if (layers_ != nullptr && layers_->GetCurrentLayer(&current) == kOk) block.layerIndex = static_cast<int32_t>(current);
  block.flags = kLinkColor | kLinkLineStyle | kLinkLineWidth | kLinkLayer | kLinkTextStyle;
  return block;
}

void TRectifiedImageForm::FormShow() {
  linked_ = true;
  LocalizeControls();
  SelectTool("_select");
  PaintBox()->setFocus();
  LiveMouseCoordsTracking(0, 0, T_POINT3D{}, T_POINT2D{});
  ShowMoreCoordsInfo(nullptr, nullptr, false);
  AfterZoomUpdate();
  LinkNewWindow(*this, DefaultLinkData());
}

void TRectifiedImageForm::SelectTool(const char* name) {
  if (tools_ != nullptr) tools_->SelectToolByName(name);
}

// -- Own operations ------------------------------------------------------------------------------------

void TRectifiedImageForm::UpdateCaption() {
  RunGuarded(ClassName(), "UpdateCaption", [&] {
    // A project's name may be as long as a path (an image's name is a field of 256 bytes).
    std::string project(VantorLib::kPrjFileNameRoom, '\0');
    char source[256] = {}, rectified[256] = {};
    if (project_ != nullptr) project_->GetFileName(project.data(), nullptr);
    if (source_ != nullptr) source_->GetFileName(source, nullptr);
    if (rectified_ != nullptr) rectified_->GetFileName(rectified, nullptr);
    const std::string caption = FileNamePart(project.c_str(), kMsgNoProjectName) + ": " +
                                FileNamePart(source, kMsgNoImageName) + " -> " +
                                FileNamePart(rectified, kMsgNoImageName) + " " + GetAppMessage(kMsgCaptionTail);
    setWindowTitle(QString::fromStdString(caption));
  });
}

void TRectifiedImageForm::RegisterCommands() {
  RunGuarded(ClassName(), "RegisterCommands", [&] { input_.RegisterPopupCmds(); });
}

void TRectifiedImageForm::UnregisterCommands() {
  RunGuarded(ClassName(), "UnregisterCommands", [&] { UnregisterCmds(this); });
}

void TRectifiedImageForm::DoCmd_ZoomIn() {
  SelectTool("_zoomin");
  InvalidateCmdStates(false);
}
void TRectifiedImageForm::DoCmd_ZoomOut() {
  SelectTool("_zoomout");
  InvalidateCmdStates(false);
}
void TRectifiedImageForm::DoCmd_ZoomWindow() {
  SelectTool("_zoomwindow");
  InvalidateCmdStates(false);
}
void TRectifiedImageForm::DoCmd_ZoomFit() { UpdateScrollRanges(); }

int32_t TRectifiedImageForm::AddEntity(uint32_t kind, uint32_t appId, uint32_t id, const T_POINT2D* points,
                                       uint32_t n, double z, uint32_t color) {
  if (drawing_ == nullptr) return kFailed;
  Planora::ICADEntity* entity = nullptr;
  if (const int32_t code = drawing_->NewEntity(kind, appId, &entity, 0); code != kOk) return code;
  if (entity == nullptr) return kFailed;
  for (uint32_t i = 0; i < n; ++i) entity->SetPoint(i, &points[i]);
  if (kind == kEntityPoint) entity->SetZ(z);
  entity->SetAppData(0, id, 0);
  entity->SetColor(color);
  entity->Release();
  return kOk;
}

// The records move with the raster and the georeference is fitted again to follow them; a map of axis
// scales alone has no offset to follow a crop or a quarter turn with, so the figures take their world
// points from the map now in force, as after a georeferencing: they stay the map of their pixels, which a
// reopening checks.
int32_t TRectifiedImageForm::MoveImageRecords(const VantorLib::VantorVectorGFx& fx) {
  if (rectified_ == nullptr) return kFailed;
  const int32_t code = rectified_->ApplyGeometricFx(&fx);
  if (code == kOk && transform_ != nullptr) DoCmd_RecalcAll();
  return code;
}

VantorLib::IVantorImage* TRectifiedImageForm::TurnCropImage() const { return rectified_; }

void TRectifiedImageForm::ReplaceRaster(Pixora::IRasterImage* raster) {
  targetParms_.rasterImage = raster;
  TBaseImageForm::ReplaceRaster(raster);
}

void TRectifiedImageForm::LoadDrawingEntities() {
  RunGuarded(ClassName(), "LoadDrawingEntities", [&] {
    if (drawing_ == nullptr || rectified_ == nullptr) return;
    if (vectors_ != nullptr) {
      Planora::ICADLayers* cadLayers = nullptr;
      if (drawing_->GetLayers(&cadLayers) == kOk && cadLayers != nullptr) {
        VectorLayersToCADLayers(layers_, cadLayers, false);
        cadLayers->Release();
      }
    }
    uint32_t count = 0;
    if (rectified_->GetGCPointCount(&count) != kOk) count = 0;
    for (uint32_t i = 0; i < count; ++i) {
      VantorLib::VantorRctfdGCPoint point{};
      point.size = sizeof point;
      if (rectified_->GetGCPoint(i, &point) != kOk) continue;
      AddEntity(kEntityPoint, kAppIdControlPoint, point.id, &point.photoPt, 1, point.objPt.z, kRed);
    }
    const auto loadMeasures = [&](auto countOf, auto measureAt, uint32_t appId, uint32_t color) {
      uint32_t n = 0;
      if ((rectified_->*countOf)(&n) != kOk) n = 0;
      for (uint32_t i = 0; i < n; ++i) {
        VantorLib::VantorRctfdMeasure measure{};
        measure.size = sizeof measure;
        if ((rectified_->*measureAt)(i, &measure) != kOk) continue;
        const T_POINT2D ends[2] = {measure.p1, measure.p2};
        AddEntity(kEntityLine, appId, measure.id, ends, 2, 0, color);
      }
    };
    loadMeasures(&VantorLib::IVantorRectifiedImage::GetKnownMeasureCount,
                 &VantorLib::IVantorRectifiedImage::GetKnownMeasure, kAppIdKnownMeasure, kRed);
    loadMeasures(&VantorLib::IVantorRectifiedImage::GetComputedMeasureCount,
                 &VantorLib::IVantorRectifiedImage::GetComputedMeasure, kAppIdComputedMeasure, kBlue);
    if (vectors_ == nullptr) return;
    if (vectors_->GetCount(&count) != kOk) count = 0;
    for (uint32_t i = 0; i < count; ++i) {
      // Cancelled while the window opens: its maker throws it away unseen.
      if (!OpeningGoesOn(i, count)) return;
      VantorLib::IVantorVector* vector = nullptr;
      if (vectors_->GetVectorByIndex(i, &vector) != kOk || vector == nullptr) continue;
      VectorToCADEntity(drawing_, vector, nullptr);
      vector->Release();
    }
  });
}

// -- Overrides -------------------------------------------------------------------------------------------

void TRectifiedImageForm::ResetSnapAndGrips() {
  if (tools_ != nullptr) tools_->ResetSnapResults();
}

void TRectifiedImageForm::RebuildDisplayList(int32_t mode) {
  if (drawing_ == nullptr || drawTarget_ == nullptr || displayList_ == nullptr) return;
  THourglassGuard hourglass;
  ResetSnapAndGrips();
  displayList_->Clear();
  if (mode != 0) {
    drawing_->Clear();
    LoadDrawingEntities();
  }
  DisplayDrawing();
}

void TRectifiedImageForm::AfterZoomUpdate() {
  RunGuarded(ClassName(), "AfterZoomOrScaleUpdate", [&] {
    const double zoom = ZoomFactor();
    Label("ZoomLabel")->setText(QString::fromStdString(Format("%0.3lfX", zoom)));
    uint32_t hDpi = 0, vDpi = 0;
    if (targetParms_.rasterImage != nullptr) {
      targetParms_.rasterImage->GetHorzDPI(&hDpi);
      targetParms_.rasterImage->GetVertDPI(&vDpi);
    }
    const TScaleReadout s = ScaleOf(transform_, ScreenDpi(), ScreenDpi(), hDpi, vDpi);
    const std::string none = GetAppMessage(kMsgNoScale);
    Label("ScaleLabel")->setText(QString::fromStdString(s.scale != 0 ? Format("1:%0.1lf", s.scale) : none));
    Label("TrueScaleLabel")
        ->setText(QString::fromStdString(s.trueScale != 0 ? Format("[1:%0.1lf]", s.trueScale) : "[" + none + "]"));
    SetPickApertures();
  });
}

std::string TRectifiedImageForm::Unit() const {
  return GetAppMessage(transform_ != nullptr ? kMsgWorldUnit : kMsgImageUnit);
}

void TRectifiedImageForm::SetCoordStyle(bool snapped) {
  for (const char* name : {"XCoordLabel", "YCoordLabel", "ZCoordLabel"}) {
    QLabel* label = Label(name);
    QFont font = label->font();
    font.setBold(snapped);
    label->setFont(font);
    label->setStyleSheet(snapped ? "color: #FF0000" : QString());
  }
}

void TRectifiedImageForm::LiveMouseCoordsTracking(int32_t, int32_t, const T_POINT3D&, const T_POINT2D& space) {
  RunGuarded(ClassName(), "LiveMouseCoordsTracking", [&] {
    const std::string unit = Unit();
    double zDef = 0, eDef = 0;
    int32_t pnDef = 1;
    Contara::ITaggedValSet* settings = DocumentSettings();
    settings->EasyGetFloatValue(nullptr, 1, &zDef);
    settings->EasyGetFloatValue(nullptr, 2, &eDef);
    settings->EasyGetSIntValue(nullptr, 4, &pnDef);
    const bool world = transform_ != nullptr;
    const TSnapResults& snap = SnapResult();
    const auto set = [&](const char* name, const std::string& text) {
      Label(name)->setText(QString::fromStdString(text));
    };
    T_POINT2D at = space;
    double z = zDef, e = eDef;
    const bool snapped = snap.Head.Count > 0;
    if (snapped) {
      const Planora::CADSnapResult& held = snap.Results[0];
      at = SpacePointOf(held.Pt);
      z = held.Z;
      e = held.ZElevation;
    }
    set("XCoordLabel", Format("%0.4lf %s", at.x, unit.c_str()));
    set("YCoordLabel", Format("%0.4lf %s", at.y, unit.c_str()));
    set("ZCoordLabel", world ? Format("%0.4lf/%0.4lf %s", z, e, unit.c_str()) : "-");
    SetCoordStyle(snapped);
    set("ZDefLabel", world ? Format("%0.4lf %s", zDef, unit.c_str()) : "-");
    set("EDefLabel", world ? Format("%0.4lf %s", eDef, unit.c_str()) : "-");
    set("PNDefLabel", pnDef < 0 ? "-" : "+");
  });
}

void TRectifiedImageForm::ShowMoreCoordsInfo(const T_POINT2D* p1, const T_POINT2D* p2, bool angleOff) {
  RunGuarded(ClassName(), "ShowMoreCoordsInfo", [&] {
    const auto set = [&](const char* name, const std::string& text) {
      Label(name)->setText(QString::fromStdString(text));
    };
    const char* angles[] = {"DegAngleLabel", "GrdAngleLabel", "DegAzimuthLabel", "GrdAzimuthLabel"};
    const auto noAngles = [&] {
      for (const char* name : angles) set(name, "-");
    };
    if (p1 == nullptr || p2 == nullptr) {
      for (const char* name : {"dXLabel", "dYLabel", "LengthLabel"}) set(name, "-");
      noAngles();
      return;
    }
    const std::string unit = Unit();
    const double dx = p2->x - p1->x, dy = p2->y - p1->y;
    set("dXLabel", Format("%+0.3lf %s", dx, unit.c_str()));
    set("dYLabel", Format("%+0.3lf %s", dy, unit.c_str()));
    set("LengthLabel", angleOff ? "-" : Format("%0.3lf %s", std::hypot(dx, dy), unit.c_str()));
    if (angleOff || (dx == 0 && dy == 0)) return noAngles();
    const double a = dx != 0 ? std::atan2(dy, dx) : (dy >= 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2);
    const double b = Toolra::aeAngle2Azimuth(a);
    const std::string deg = GetAppMessage(kMsgDegrees), grd = GetAppMessage(kMsgGrads);
    set("DegAngleLabel", Format("%0.3lf %s", a * 180 / std::numbers::pi, deg.c_str()));
    set("GrdAngleLabel", Format("%0.3lf %s", a * 200 / std::numbers::pi, grd.c_str()));
    set("DegAzimuthLabel", Format("%0.3lf %s", b * 180 / std::numbers::pi, deg.c_str()));
    set("GrdAzimuthLabel", Format("%0.3lf %s", b * 200 / std::numbers::pi, grd.c_str()));
  });
}

void TRectifiedImageForm::PaintBoxMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int32_t x,
                                            int32_t y) {
  if (tools_ != nullptr) tools_->UpdateToolCursor();
  TBaseImageForm::PaintBoxMouseMove(buttons, shift, x, y);
}

bool TRectifiedImageForm::OnLongPress(uint32_t, Qt::KeyboardModifiers, int32_t, int32_t) {
  SelectTool("_pan");
  return true;
}

// -- Selection summary -----------------------------------------------------------------------------------

void TRectifiedImageForm::HandleSelectionChange() {
  if (tearingDown_ || Destroying()) return;
  RunGuarded(ClassName(), "HandleSelectionChange", [&] {
    LinkSelection(*this, [](TMnFormLinkData& block) {
      const Planora::CADSelectionInfos& info = block.selection;
      block.flags |= kLinkColor | kLinkLineStyle | kLinkLineWidth | kLinkLayer;
      if (info.sameColor == 0) {
        block.colorKind = kColorDiffers;
      } else if (info.oldestColor == Planora::kCADColorByLayer) {
        block.colorKind = kColorByLayer;
      } else if (info.oldestColor == Planora::kCADColorByBlock) {
        block.colorKind = kColorByBlock;
      } else {
        block.colorKind = kColorIndex;
        block.colorValue = static_cast<int32_t>(Autrel::FindNearestACADColor(info.oldestColor) & 0xFFFFFF);
      }
      std::memset(block.lineStyleName, 0, sizeof block.lineStyleName);
      if (info.sameLineStyle == 0) {
        block.lineStyleKind = kLineStyleDiffers;
      } else {
        const QString name = QString::fromLatin1(info.oldestLineStyle);
        const char* kept = info.oldestLineStyle;
        if (name.compare("BYLAYER", Qt::CaseInsensitive) == 0) {
          block.lineStyleKind = kLineStyleByLayer, kept = "BYLAYER";
        } else if (name.compare("BYBLOCK", Qt::CaseInsensitive) == 0) {
          block.lineStyleKind = kLineStyleByBlock, kept = "BYBLOCK";
        } else {
          block.lineStyleKind = kLineStyleNamed;
        }
        std::memcpy(block.lineStyleName, kept, strnlen(kept, sizeof block.lineStyleName - 1));
      }
      const int32_t w = info.oldestWidth;
      if (info.sameWidth == 0) {
        block.widthKind = kWidthDiffers;
      } else if (w == -32768) {
        block.widthKind = kWidthByLayer;
      } else if (w == -32767) {
        block.widthKind = kWidthByBlock;
      } else if (w < 0) {
        block.widthKind = kWidthPoints, block.widthValue = -w;
      } else {
        block.widthKind = kWidthUnits, block.widthValue = w == 0 ? 1 : w;
      }
      if (info.sameLayer == 0) {
        block.layerKind = kLayerDiffers;
      } else {
        block.layerKind = kLayerIndexKind, block.layerIndex = static_cast<int32_t>(info.oldestLayer);
      }
      return true;
    });
  });
}

// -- Keys and wheel ----------------------------------------------------------------------------------------

bool TRectifiedImageForm::FormKeyDown(int key, Qt::KeyboardModifiers shift, bool fromKeyboard) {
  return input_.KeyDown(key, shift,
                        fromKeyboard ? TImageWindowInput::TKeyFrom::kPaintBox : TImageWindowInput::TKeyFrom::kMenu);
}

bool TRectifiedImageForm::FormMouseWheel(Qt::KeyboardModifiers shift, Qt::MouseButtons buttons, const QPoint& at,
                                         int delta) {
  return input_.MouseWheel(shift, buttons, at, delta);
}

bool TRectifiedImageForm::eventFilter(QObject* watched, QEvent* event) {
  if (const auto answer = input_.Filter(watched, event, [&] { return TBaseImageForm::eventFilter(watched, event); }))
    return *answer;
  return TBaseImageForm::eventFilter(watched, event);
}

// -- Idle, language ------------------------------------------------------------------------------------

void TRectifiedImageForm::AppIsIdle(bool& done) {
  RunGuarded(ClassName(), "AppIsIdle", [&] {
    if (tools_ == nullptr || !tools_->SelectToolActive() || tools_->SelectToolSuspended() ||
        !tools_->HasSelectionBox())
      return;
    done = false;
    const uint32_t now = Clock().NowMs();
    if (now - lastBlinkMs_ <= kBlinkMs) return;
    tools_->BlinkSelectionBox();
    lastBlinkMs_ = now;
  });
  TBaseImageForm::AppIsIdle(done);
}

bool TRectifiedImageForm::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange && !tearingDown_) input_.FollowFrame([this] { FormActivate(); });
  if (event->type() == LanguageChangedEventType()) {
    RunGuarded(ClassName(), "LocalizeControls", [&] { LocalizeControls(); });
    return true;
  }
  return TBaseImageForm::event(event);
}

void TRectifiedImageForm::LocalizeControls() {
  for (const TLabelRow& r : kLabelRows)
    if (r.captionMessage != 0)
      panel_->findChild<QLabel*>(QString(r.name) + "Caption")->setText(QString::fromStdString(GetAppMessage(r.captionMessage)));
  for (const auto& [name, id] : kHintRows) Label(name)->setToolTip(QString::fromStdString(GetAppMessage(id)));
  constexpr std::pair<const char*, uint32_t> kMenuRows[] = {
      {"GoBackToToolCmd", 5316}, {"PanCmd", 5318},    {"SelectCmd", 5319},  {"PropertiesCmd", 5320},
      {"Zoom1_1Cmd", 5321},      {"ZoomInCmd", 5322}, {"ZoomOutCmd", 5323}, {"ZoomWindowCmd", 5324}};
  input_.SetPopupTexts(kMenuRows, 5317);
  UpdateCaption();
  AfterZoomUpdate();
  HandleSelectionChange();
  // Typed names follow the language of the command tables.
  if (cmdCtx_ != nullptr) {
    cmdCtx_->UnregisterFormCmds();
    cmdCtx_->RegisterFormCmds();
  }
}

// -- Activation ------------------------------------------------------------------------------------------

void TRectifiedImageForm::FormActivate() {
  if (tearingDown_ || Destroying()) return;
  ActivateImageWindow(*this, linked_, cmdCtx_, nextStep_, nextStepDetail_);
}

void TRectifiedImageForm::SetNextStep(uint32_t message, std::string detail) {
  nextStep_ = message;
  nextStepDetail_ = message != 0 ? std::move(detail) : std::string();
  if (IsActiveChild()) ShowNextStep(message, nextStepDetail_);
}

} // namespace Vantor
