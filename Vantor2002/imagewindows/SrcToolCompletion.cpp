#include "imagewindows/SrcToolCompletion.h"

#include <algorithm>
#include <iterator>
#include <numbers>
#include <string_view>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Gestra/ITool.h"
#include "Gestra/IToolManager.h"
#include "Ordonna/ICmdIOTarget.h"
#include "Penvale/CADToolRecords.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorUsableNumbers.h"
#include "VantorLib/VantorVectorTypes.h"
#include "dialogs/TGCPointEditDlg.h"
#include "dialogs/TVantorDialog.h"
#include "imagewindows/IImageToolOwner.h"
#include "imagewindows/SelectionEdits.h"
#include "imagewindows/SrcControlGeometry.h"
#include "imagewindows/TSourceImageForm.h"
#include "imagewindows/ToolCompletionCommon.h"
#include "imagewindows/VectorEntities.h"
#include "shell/AppMessageIds.h"
#include "shell/AppMessages.h"
#include "shell/DialogService.h"
#include "shell/TMainForm.h"
#include "shell/TScrollPaintBox.h"

namespace Vantor {

using namespace Fundal;
using Gestra::ToolEventCoords;
using Gestra::ToolNotificationHdr;
using VantorLib::VantorSrcCadente;
using VantorLib::VantorSrcGCPoint;

namespace {

constexpr uint32_t kMsgCadentePrefix = 6500, kMsgGCPointPrefix = 6501;
constexpr uint32_t kConstructionLineColor = 0xC0C0C0;
constexpr uint32_t kNewId = 0xFFFFFFFF;

bool IsVanishingLine(uint16_t kind, uint32_t appId) {
  return kind == Planora::kCADKindLine && appId == kAppIdVanishingLine;
}

// -- Records with their entities ----------------------------------------------------------------------------

// Adds the line to the photograph and gives it its entity; a line without its entity is deleted again.
int32_t AddVanishingLine(TSourceImageForm& window, VantorSrcCadente& line) {
  VantorLib::IVantorSrcImage* image = window.SourceImage();
  if (image == nullptr) return kFailed;
  uint32_t index = 0;
  if (const int32_t code = image->AddCadente(&line, &index); code != kOk) return code;
  const int32_t code = AddCadenteEntity(window.Drawing(), line);
  if (code != kOk) image->DeleteCadente(index);
  return code;
}

// Gives a stored control point its entity; a point without its entity is deleted again.
int32_t ShowControlPoint(TSourceImageForm& window, const VantorSrcGCPoint& point, uint32_t index) {
  const int32_t code = AddGCPointEntity(window.Drawing(), point);
  if (code != kOk) window.SourceImage()->DeleteGCPoint(index);
  return code;
}

// -- Completions ----------------------------------------------------------------------------------------

// A figure a tool would make past what a project holds (a point clicked that far off at the smallest
// zoom): said on the command line and not made; the cycle ends as a finished one.
int32_t RefusePastLimit() {
  if (AppCmdIOTarget != nullptr) AppCmdIOTarget->PrintLine(GetAppMessage(kMsgFigurePastLimit).c_str());
  return kOk;
}

int32_t OpticalAxis(TSourceImageForm& window, const ToolNotificationHdr& hdr) {
  VantorLib::IVantorSrcImage* image = window.SourceImage();
  if (image == nullptr) return kFailed;
  const T_POINT2D at = As<Penvale::ToolNotifyOnePoint>(hdr).p1.logic;
  if (const int32_t code = image->SetOpticalAxis(&at); code != kOk) return code;
  // The marker is recorded with the drawing.
  if (window.DisplayList() != nullptr) window.RebuildDisplayList(0);
  window.PaintBox()->Invalidate();
  return kOk;
}

// A new line of the tool's direction class: pi/2 horizontal, 0 vertical; no length yet.
template <bool Horizontal>
int32_t VanishingLine(TSourceImageForm& window, const ToolNotificationHdr& hdr) {
  VantorLib::IVantorSrcImage* image = window.SourceImage();
  if (image == nullptr) return kFailed;
  const auto& r = As<Penvale::ToolNotifyTwoPoints>(hdr);
  VantorSrcCadente line{};
  line.size = sizeof line;
  line.id = kNewId;
  image->NewCadenteCode(GetAppMessage(kMsgCadentePrefix).c_str(), line.code);
  line.p1 = r.p1.logic;
  line.p2 = r.p2.logic;
  line.angle = Horizontal ? std::numbers::pi / 2 : 0.0;
  line.length = 0;
  line.weight = 1.0;
  line.flags = VantorLib::kCadenteNoLength;
  if (!VantorLib::UsableRecord(line)) return RefusePastLimit();
  if (const int32_t code = AddVanishingLine(window, line); code != kOk) return code;
  RefreshWindow(window);
  return kOk;
}

int32_t ControlPoint(TSourceImageForm& window, const ToolNotificationHdr& hdr) {
  VantorLib::IVantorSrcImage* image = window.SourceImage();
  if (image == nullptr) return kFailed;
  VantorSrcGCPoint point{};
  point.size = sizeof point;
  point.id = kNewId;
  image->NewGCPointCode(GetAppMessage(kMsgGCPointPrefix).c_str(), point.code);
  point.photoPt = As<Penvale::ToolNotifyOnePoint>(hdr).p1.logic;
  point.weight = 1.0;
  if (!VantorLib::UsableRecord(point)) return RefusePastLimit();
  if (!ControlPointPixelAccepted<VantorLib::IVantorSrcImage, VantorSrcGCPoint>(*image, point.photoPt)) return kOk;
  uint32_t index = 0;
  if (const int32_t code = image->AddGCPoint(&point, &index); code != kOk) return code;
  {
    TGCPointEditDlg dialog(MainForm, *image, point);
    if (Dialogs().RunModal(dialog) != kModalOk) {
      image->DeleteGCPoint(index);
      return kOk;
    }
  }
  int32_t code = image->SetGCPoint(index, &point);
  if (code == kOk) code = ShowControlPoint(window, point, index);
  else image->DeleteGCPoint(index);
  if (code != kOk) return code;
  RefreshWindow(window);
  return kOk;
}

// Grey, on layer 0, without the window's current properties: a line to construct with, not a drawing.
int32_t ConstructionLine(TSourceImageForm& window, const ToolNotificationHdr& hdr) {
  VantorLib::IVantorSrcImage* image = window.SourceImage();
  if (image == nullptr) return kFailed;
  VantorLib::IVantorVectors* found = nullptr;
  if (const int32_t code = image->GetVectors(&found); code != kOk || found == nullptr)
    return code != kOk ? code : kFailed;
  const auto vectors = TRefPtr<VantorLib::IVantorVectors>::Adopt(found);
  const auto& r = As<Penvale::ToolNotifyTwoPoints>(hdr);
  for (const ToolEventCoords& at : {r.p1, r.p2})
    if (!VantorLib::UsablePoint(at.logic) || !VantorLib::UsablePoint({at.real.x, at.real.y})) return RefusePastLimit();
  const VantorLib::VantorVectorKind kind{VantorLib::kVectorConstructionLine, 0};
  VantorLib::IVantorVector* made = nullptr;
  VantorLib::VantorVectorRuntimeID_Dymmy runtimeId{};
  if (const int32_t code = vectors->NewVector(&kind, &made, nullptr, &runtimeId); code != kOk || made == nullptr)
    return code != kOk ? code : kFailed;
  const auto vector = TRefPtr<VantorLib::IVantorVector>::Adopt(made);
  vector->SetColor(kConstructionLineColor);
  vector->SetLayerIndex(0);
  int32_t code = kOk;
  for (const ToolEventCoords& at : {r.p1, r.p2}) {
    const VantorLib::VantorVectorVertex vertex{sizeof(VantorLib::VantorVectorVertex), at.logic, at.real};
    if (code == kOk) code = vector->AddVtx(&vertex, nullptr);
  }
  Planora::ICADEntity* entity = nullptr;
  if (code == kOk) code = VectorToCADEntity(window.Drawing(), vector.get(), &entity);
  if (code == kOk) {
    entity->Release();
    RefreshWindow(window);
  } else {
    // A vector without its entity would be data the window cannot show or select.
    vectors->DeleteVectorByRuntimeID(runtimeId);
  }
  return code;
}

// -- Edits of the selection ------------------------------------------------------------------------------

// The photograph's records behind the selection: control points and vanishing lines; copies get new
// codes. The photograph has no georeference: a world point is its image point.
class TSrcEditSite final : public ISelectionEditSite {
public:
  explicit TSrcEditSite(TSourceImageForm& window) : window_(window) {
    VantorLib::IVantorVectors* vectors = nullptr;
    if (window.SourceImage() != nullptr && window.SourceImage()->GetVectors(&vectors) == kOk)
      vectors_ = TRefPtr<VantorLib::IVantorVectors>::Adopt(vectors);
  }

  Planora::ICADDrawing* Drawing() override { return window_.Drawing(); }
  VantorLib::IVantorVectors* Vectors() override { return vectors_.get(); }
  T_POINT2D WorldOf(const T_POINT2D& image) override { return window_.SpacePointOf(image); }
  bool ImageOf(const T_POINT2D& world, T_POINT2D& image) override { return window_.DrawingPointOf(world, image); }
  bool PointMap(Pictal::TGfxPointMap& map) override { return window_.PointMap(map); }
  bool ShowsRecord(uint16_t kind, uint32_t appId) override {
    return IsControlPointEntity(kind, appId) || IsVanishingLine(kind, appId);
  }
  int32_t EditRecord(uint32_t id, uint16_t kind, uint32_t appId, const TSelectionEdit& edit, bool copy) override {
    VantorLib::IVantorSrcImage* image = window_.SourceImage();
    if (image == nullptr) return kFailed;
    if (IsControlPointEntity(kind, appId)) return EditPoint(*image, id, edit, copy);
    if (IsVanishingLine(kind, appId)) return EditLine(*image, id, edit, copy);
    return kInvalidArg;
  }
  bool RecordEditUsable(uint32_t id, uint16_t kind, uint32_t appId, const TSelectionEdit& edit) override {
    VantorLib::IVantorSrcImage* image = window_.SourceImage();
    if (image == nullptr) return true;
    if (IsControlPointEntity(kind, appId))
      return ControlPointEditUsable<VantorLib::IVantorSrcImage, VantorSrcGCPoint>(*image, id, edit, nullptr);
    uint32_t index = 0;
    VantorSrcCadente line{};
    return !IsVanishingLine(kind, appId) || EditedLine(*image, id, edit, line, index) != kOk ||
           VantorLib::UsableRecord(line);
  }

private:
  // The vanishing line `id` after `edit`, with its index: kNo when the edit leaves it; the lookup's failure.
  static int32_t EditedLine(VantorLib::IVantorSrcImage& image, uint32_t id, const TSelectionEdit& edit,
                            VantorSrcCadente& line, uint32_t& index) {
    line.size = sizeof line;
    if (const int32_t code = image.IndexOfCadenteById(id, &index); code != kOk) return code;
    if (const int32_t code = image.GetCadente(index, &line); code != kOk) return code;
    return edit.ApplyToEnds(line.p1, line.p2) ? kOk : kNo;
  }

  int32_t EditPoint(VantorLib::IVantorSrcImage& image, uint32_t id, const TSelectionEdit& edit, bool copy) {
    // The photograph has no georeference: an object point never follows its photo point.
    return EditControlPoint<VantorLib::IVantorSrcImage, VantorSrcGCPoint>(
        image, id, edit, copy, kMsgGCPointPrefix, nullptr,
        [this](const VantorSrcGCPoint& point) { return AddGCPointEntity(window_.Drawing(), point); });
  }

  int32_t EditLine(VantorLib::IVantorSrcImage& image, uint32_t id, const TSelectionEdit& edit, bool copy) {
    uint32_t index = 0;
    VantorSrcCadente line{};
    if (const int32_t code = EditedLine(image, id, edit, line, index); code != kOk) return code == kNo ? kOk : code;
    if (!copy) return image.SetCadente(index, &line);
    line.id = kNewId;
    image.NewCadenteCode(GetAppMessage(kMsgCadentePrefix).c_str(), line.code);
    return AddVanishingLine(window_, line);
  }

  TSourceImageForm& window_;
  TRefPtr<VantorLib::IVantorVectors> vectors_;
};

int32_t DragSelection(TSourceImageForm& window, const ToolNotificationHdr& hdr) {
  window.ClearToolPreview();
  const auto& r = As<Penvale::ToolNotifyTwoPoints>(hdr);
  const T_POINT2D image{r.p2.logic.x - r.p1.logic.x, r.p2.logic.y - r.p1.logic.y};
  const T_POINT2D world{r.p2.real.x - r.p1.real.x, r.p2.real.y - r.p1.real.y};
  TSrcEditSite site(window);
  SayEditRefusal(EditSelection(site, TSelectionEdit::Move(image, world), DragCopies(window.ToolOwner())));
  RefreshWindow(window);
  if (window.ToolOwner() != nullptr) window.ToolOwner()->SelectToolByName(Gestra::kSelectToolName);
  return kOk;
}

int32_t MoveSelectedGrip(TSourceImageForm& window, const ToolNotificationHdr& hdr) {
  TSrcEditSite site(window);
  return MoveGripOfSelection(window, site, hdr);
}

int32_t ZoomIn(TSourceImageForm& window, const ToolNotificationHdr& hdr) { return ZoomInByTool(window, hdr); }
int32_t ZoomOut(TSourceImageForm& window, const ToolNotificationHdr& hdr) { return ZoomOutByTool(window, hdr); }
int32_t ZoomWindow(TSourceImageForm& window, const ToolNotificationHdr& hdr) { return ZoomWindowByTool(window, hdr); }

// -- The table -------------------------------------------------------------------------------------------

using THandler = int32_t (*)(TSourceImageForm&, const ToolNotificationHdr&);

struct TCompletion {
  std::string_view name;
  uint32_t need; // the record's least size
  THandler handler;
};

using namespace Penvale;
constexpr TCompletion kCompletions[] = {
    {"_select", sizeof(ToolNotifySelect), SelectByBox<TSourceImageForm>},
    {"_zoomin", sizeof(ToolNotifyZoom), ZoomIn},
    {"_zoomout", sizeof(ToolNotifyZoom), ZoomOut},
    {"_zoomwindow", sizeof(ToolNotifyZoom), ZoomWindow},
    {"_opticalaxis", sizeof(ToolNotifyOnePoint), OpticalAxis},
    {"_cadenteh", sizeof(ToolNotifyTwoPoints), VanishingLine<true>},
    {"_cadentev", sizeof(ToolNotifyTwoPoints), VanishingLine<false>},
    {"_gcpoint", sizeof(ToolNotifyOnePoint), ControlPoint},
    {"_v_xline", sizeof(ToolNotifyTwoPoints), ConstructionLine},
    {"_dragmove", sizeof(ToolNotifyTwoPoints), DragSelection},
    {"_dragcopy", sizeof(ToolNotifyTwoPoints), DragSelection},
    {"_selectcroprect", sizeof(ToolNotifyTwoPoints), CropByTool<TSourceImageForm>},
    {"_handlemover", sizeof(ToolNotifyHandleDrag), MoveSelectedGrip},
};

} // namespace

int32_t SrcToolActionDone(TSourceImageForm& window, Gestra::ITool* tool, ToolNotificationHdr* notification) {
  if (tool == nullptr || notification == nullptr || notification->size < sizeof *notification ||
      notification->code != Gestra::kToolNotifyActionDone)
    return kInvalidArg;
  int32_t result = kNo;
  const char* name = nullptr;
  if (tool->GetName(&name) == kOk && name != nullptr) {
    const auto row = std::find_if(std::begin(kCompletions), std::end(kCompletions),
                                  [&](const TCompletion& c) { return c.name == name; });
    if (row != std::end(kCompletions))
      result = notification->size < row->need ? kInvalidArg : row->handler(window, *notification);
  }
  // The finished cycle may have made or removed what the commands' states depend on.
  window.InvalidateCmdStates(false);
  return SayToolFailure(result);
}

} // namespace Vantor
