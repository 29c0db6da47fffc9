#include "imagewindows/ImageCmdCtx.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Gestra/IToolManager.h"
#include "Gestra/ToolRecords.h"
#include "Gestra/TypedPoints.h"
#include "Ordonna/ICmdIOTarget.h"
#include "Ordonna/ICmdProcessor.h"
#include "Penvale/TToolGeometry.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Pixora/IRasterImage.h"
#include "Toolra/CheckedFormat.h"
#include "VantorLib/VantorRotoTransJudge.h"
#include "imagewindows/IImageToolOwner.h"
#include "imagewindows/IRctfdImgCmdCtx.h"
#include "imagewindows/ISrcImgCmdCtx.h"
#include "shell/AppCmdProcessor.h"
#include "shell/AppMessageIds.h"
#include "shell/AppMessages.h"
#include "shell/TMainForm.h"

namespace Vantor {

bool OffersMenuCmd(std::span<const TWindowCmdRow> table, uint16_t cmdId) {
  const std::span<const TAppCmdRow> menus = AppCmdTable();
  const auto menu = std::find_if(menus.begin(), menus.end(), [&](const TAppCmdRow& row) { return row.menuCode == cmdId; });
  return menu != menus.end() && std::any_of(table.begin(), table.end(), [&](const TWindowCmdRow& row) {
           return row.messageId == menu->messageId;
         });
}

TImageWindowKind OfferingImageWindow(uint16_t cmdId) {
  const bool photo = OffersMenuCmd(SrcImgCmdTable(), cmdId);
  const bool rectified = OffersMenuCmd(RctfdImgCmdTable(), cmdId);
  if (photo == rectified) return TImageWindowKind::kEither;
  return photo ? TImageWindowKind::kPhoto : TImageWindowKind::kRectified;
}

void InstallImageWindowOffering() { ImageWindowOffering = &OfferingImageWindow; }

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;

const char* const IImageCmdCtx::ClassID = "IImageCmdCtx";

IImageCmdCtx::IImageCmdCtx(Ordonna::ICmdProcessor* processor, IImageToolOwner* tools,
                           std::span<const TWindowCmdRow> table)
    : processor_(processor), table_(table) {
  if (tools != nullptr && tools->GetToolManager(&toolManager_) != kOk) toolManager_ = nullptr;
}

IImageCmdCtx::~IImageCmdCtx() {
  if (toolManager_ != nullptr) toolManager_->Release();
}

void* IImageCmdCtx::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return this;
  return ICmdContextImp::CastTo(classId);
}

int32_t IImageCmdCtx::HandOutReferenced(Fundal::IStdInterface* held, Fundal::IStdInterface** out) {
  *out = held;
  return held != nullptr ? kOk : kNo;
}

int32_t IImageCmdCtx::HandOut(Fundal::IStdInterface* object, Fundal::IStdInterface** out) {
  if (object != nullptr) object->AddRef();
  return HandOutReferenced(object, out);
}

int32_t IImageCmdCtx::QueryInterfaceByName(const char* name, Fundal::IStdInterface** out) {
  if (out != nullptr) *out = nullptr;
  if (name == nullptr || out == nullptr) return kInvalidArg;
  const std::string_view wanted = name;
  if (wanted == "ToolManager") return HandOut(toolManager_, out);
  if (wanted == "RotoTranslation") return HandOutReferenced(AcquireTransform(), out);
  if (const std::optional<int32_t> answer = QueryWindowObject(wanted, out)) return *answer;
  ICmdContext* parent = nullptr;
  GetSuperCtx(&parent);
  if (parent == nullptr) return kInvalidArg;
  const auto hold = Fundal::TRefPtr<ICmdContext>::Adopt(parent);
  return parent->QueryInterfaceByName(name, out);
}

int32_t IImageCmdCtx::SelectTool(const char* toolName) {
  IImageToolOwner* tools = ToolOwner();
  if (tools == nullptr) return kFailed;
  // An edit of the selection with nothing selected would ask for its points and change nothing.
  if (tools->SelectionMissingFor(toolName)) {
    Say(GetAppMessage(kMsgSelectObjectsFirst));
    return kNo;
  }
  return tools->SelectToolByName(toolName);
}

void IImageCmdCtx::Say(const std::string& text) {
  Ordonna::ICmdIOTarget* target = nullptr;
  if (processor_ != nullptr && processor_->GetIOTarget(&target) == kOk && target != nullptr) {
    const auto held = Fundal::TRefPtr<Ordonna::ICmdIOTarget>::Adopt(target);
    target->PrintLine(text.c_str());
  }
}

namespace {

// A number as a user types it: decimals, as few as tell it apart, never an exponent.
std::string TypedNumberText(double value) {
  char text[400];
  const auto written = std::to_chars(std::begin(text), std::end(text), value, std::chars_format::fixed);
  return written.ec == std::errc() ? std::string(text, written.ptr) : std::string("?");
}

std::string PointText(const Fundal::T_POINT2D& p) { return TypedNumberText(p.x) + "," + TypedNumberText(p.y); }

} // namespace

// A point lands far off the image only by a slip (a coordinate of another image, metres typed where
// pixels are asked for, a northing a digit too long); one image's size beyond its edges leaves room for
// every construction a user makes around an image.
bool IImageCmdCtx::RefusedOffImage(const Fundal::T_POINT2D& image, const Fundal::T_POINT2D& typed,
                                   uint32_t messageId) {
  Pixora::IRasterImage* raster = Raster();
  uint32_t width = 0;
  uint32_t height = 0;
  if (raster == nullptr || raster->GetWidth(&width) != kOk || raster->GetHeight(&height) != kOk) return false;
  const double offX = std::max({0.0, -image.x, image.x - width});
  const double offY = std::max({0.0, -image.y, image.y - height});
  if (offX <= width && offY <= height) return false;
  Say(Toolra::FormatChecked(GetAppMessage(messageId),
                            {PointText(typed), TypedNumberText(std::round(std::hypot(offX, offY))),
                             static_cast<int>(width), static_cast<int>(height)}));
  return true;
}

// A world point is the place of a pixel only where the georeference takes that pixel there alone: on
// the image's side of a bilinear map's fold. Beyond it the inverse answers the pixel of the other sheet,
// or none.
bool IImageCmdCtx::RefusedPastFold(Pictal::IGfxRotoTrans& transform, bool mapped,
                                   const Fundal::T_POINT2D& image, const Fundal::T_POINT2D& world) {
  Pixora::IRasterImage* raster = Raster();
  uint32_t width = 0;
  uint32_t height = 0;
  if (raster == nullptr || raster->GetWidth(&width) != kOk || raster->GetHeight(&height) != kOk) return !mapped;
  const Fundal::T_POINT2D centre{width / 2.0, height / 2.0};
  if (mapped && VantorLib::OnTheImageSheet(transform, image, centre)) return false;
  Say(Toolra::FormatChecked(GetAppMessage(kMsgWorldPointPastFold), {PointText(world)}));
  return true;
}

int32_t IImageCmdCtx::SimulateClick(const Fundal::T_POINT3D* point, int32_t flag) {
  if (point == nullptr) return kInvalidArg;
  IImageToolOwner* tools = ToolOwner();
  if (tools == nullptr) return kFailed;
  Fundal::T_POINT2D image{point->x, point->y};
  Fundal::T_POINT3D world = *point;
  const auto transform = Fundal::TRefPtr<Pictal::IGfxRotoTrans>::Adopt(AcquireTransform());
  const bool inWorld = transform && (flag & Ordonna::kClickLogic) == 0;
  // A value typed at a prompt reaches the tool as a point it measures the value from: no place.
  const bool place = (flag & Ordonna::kClickValue) == 0;
  if (inWorld) {
    const Fundal::T_POINT2D xy{world.x, world.y};
    const bool mapped = transform->ApplyRotoTransInv(&xy, &image) == kOk;
    if (place && (RefusedPastFold(*transform.get(), mapped, image, xy) ||
                  RefusedOffImage(image, xy, kMsgWorldPointOffImage)))
      return Ordonna::kClickRefused;
  } else {
    if (place && RefusedOffImage(image, image, kMsgPixelPointOffImage)) return Ordonna::kClickRefused;
    if (transform) {
      Fundal::T_POINT2D xy{};
      transform->ApplyRotoTrans(&image, &xy);
      world.x = xy.x;
      world.y = xy.y;
    }
  }
  // Every byte the tools may read is defined, padding included.
  Gestra::ToolEventMouseClick click;
  std::memset(&click, 0, sizeof click);
  click.hdr = {sizeof click, Gestra::kToolEventMouseClick};
  // A typed coordinate can be anything ("1e12"): the device point is kept inside the integers.
  click.pt.device = {Penvale::ClampToInt32(image.x), Penvale::ClampToInt32(image.y)};
  click.pt.logic = image;
  click.pt.real = world;
  if (inWorld) click.pt.view1 = Gestra::kViewRealTyped;
  click.button = Gestra::kToolButtonLeft;
  tools->NoteTypedPoint(click.pt, inWorld);
  return tools->RouteTypedClick(&click.hdr);
}

int32_t IImageCmdCtx::CmdHandlerTerminated(Ordonna::TCmdCtxRegEntry* /*entry*/, int32_t flag) {
  if (flag != 0) return kOk;
  IImageToolOwner* tools = ToolOwner();
  Gestra::IToolManager* manager = nullptr;
  if (tools == nullptr || tools->GetToolManager(&manager) != kOk || manager == nullptr) return kOk;
  const auto hold = Fundal::TRefPtr<Gestra::IToolManager>::Adopt(manager);
  if (manager->QueryAfterCommand() == 1) SelectTool(Gestra::kSelectToolName);
  return kOk;
}

int32_t IImageCmdCtx::RegisterFormCmds() {
  for (const TWindowCmdRow& row : table_) {
    const std::string definition = CmdDefinition(row.messageId);
    if (definition.empty()) continue;
    uint16_t id = 0;
    // The handler finds its tool by the registration's user pointer, which lives as long as the table.
    void* toolName = const_cast<char*>(row.toolName);
    if (RegisterCmd(definition.c_str(), row.factory, toolName, row.messageId, &id) == kOk && row.keepAlive == 1)
      CreateAndKeepAlive(processor_, id);
  }
  return kOk;
}

int32_t IImageCmdCtx::UnregisterFormCmds() { return UnregisterAllCmds(); }

} // namespace Vantor
