#include "imagewindows/IRctfdImgCmdCtx.h"

#include <cstring>
#include <string>
#include <string_view>

#include "Contara/ITaggedValSet.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Gestra/IToolManager.h"
#include "Gestra/ToolRecords.h"
#include "Handrex/DrawingCmdHandlers.h"
#include "Handrex/EditingCmdHandlers.h"
#include "Handrex/PhotoCmdHandlers.h"
#include "Handrex/SettingCmdHandlers.h"
#include "Handrex/ViewCmdHandlers.h"
#include "Ordonna/ICmdProcessor.h"
#include "Penvale/TToolGeometry.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Planora/ICADDrawing.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorVectors.h"
#include "imagewindows/TRectifiedImageForm.h"
#include "shell/AppCmdProcessor.h"
#include "shell/AppMenuCmdHandlers.h"

namespace Vantor {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;

const char* const IRctfdImgCmdCtx::ClassID = "IRctfdImgCmdCtx";

namespace {

using namespace Handrex;

template <class Handler>
constexpr TWindowCmdRow Row(uint32_t messageId, const char* toolName, uint8_t keepAlive = 1) {
  return {messageId, &Handler::CreateHandler, toolName, keepAlive};
}

constexpr TWindowCmdRow kRctfdImgRows[] = {
    Row<ICHZoomIn2>(5300, "_zoomin"),
    Row<ICHZoomOut2>(5301, "_zoomout"),
    Row<ICHZoomWnd2>(5304, "_zoomwindow"),
    Row<ICHPan>(5306, "_pan"),
    Row<ICHImageCrop2>(5312, "_selectcroprect"),
    Row<ICHKPoint>(5404, "_gcpoint"),
    Row<ICHKMeasure>(5405, "_add_k_measure"),
    Row<ICHCMeasure>(5406, "_query_measure"),
    Row<ICHXLine2>(5500, "_v_xline"),
    Row<ICHPoint>(5501, "_v_point"),
    Row<ICHLine>(5502, "_v_line"),
    Row<ICHPline>(5503, "_v_pline"),
    Row<ICHPgon>(5504, "_v_pgon"),
    Row<ICHRect>(5505, "_v_rect"),
    Row<ICHSquare>(5506, "_v_square"),
    Row<ICHSpline>(5507, "_v_spline"),
    Row<ICHFreeHand>(5508, "_v_freehand"),
    Row<ICHCircle2P>(5509, "_v_circle2p"),
    Row<ICHCircle3P>(5510, "_v_circle3p"),
    Row<ICHArc3P>(5511, "_v_arc3p"),
    Row<ICHText>(5512, "_v_text"),
    Row<ICHCopyObj2>(5602, "_dragcopy"),
    Row<ICHMirror>(5603, "_mirror"),
    Row<ICHOffset>(5604, "_offset"),
    Row<ICHMove2>(5606, "_dragmove"),
    Row<ICHRotate>(5607, "_rotate"),
    Row<ICHScale>(5608, "_scale"),
    Row<ICHStretch>(5609, "_stretch"),
    Row<ICHAlign>(5615, "_align"),
    Row<ICHSetZ>(5616, "_setz"),
    Row<ICHSetZDef>(5617, "_setzdef"),
    Row<ICHSetElev>(5618, "_setelev"),
    Row<ICHSetElevDef>(5619, "_setelevdef"),
    Row<ICHSetPN>(5620, "*dummy*", 0),
    Row<ICHSetPNDef>(5621, "*dummy*", 0),
};

// Hands out an object that already carries the caller's reference: kNo when there is none.
int32_t HandOutReferenced(Fundal::IStdInterface* held, Fundal::IStdInterface** out) {
  *out = held;
  return held != nullptr ? kOk : kNo;
}

// Hands out an object of the window with a reference added.
int32_t HandOut(Fundal::IStdInterface* object, Fundal::IStdInterface** out) {
  if (object != nullptr) object->AddRef();
  return HandOutReferenced(object, out);
}

// The image's transform with a reference added, or null.
Pictal::IGfxRotoTrans* TransformOf(VantorLib::IVantorRectifiedImage* image) {
  Pictal::IGfxRotoTrans* transform = nullptr;
  if (image == nullptr || image->GetRotoTrans(&transform) != kOk) return nullptr;
  return transform;
}

struct TMenuSearch {
  uint32_t code;
  std::string firstName;
};

} // namespace

std::span<const TWindowCmdRow> RctfdImgCmdTable() { return kRctfdImgRows; }

IRctfdImgCmdCtx::IRctfdImgCmdCtx(Ordonna::ICmdProcessor* processor, TRectifiedImageForm& window)
    : processor_(processor), window_(window) {
  if (IImageToolOwner* tools = window_.ToolOwner(); tools != nullptr && tools->GetToolManager(&toolManager_) != kOk)
    toolManager_ = nullptr;
}

IRctfdImgCmdCtx::~IRctfdImgCmdCtx() {
  if (toolManager_ != nullptr) toolManager_->Release();
}

void* IRctfdImgCmdCtx::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return this;
  return ICmdContextImp::CastTo(classId);
}

int32_t IRctfdImgCmdCtx::QueryInterfaceByName(const char* name, Fundal::IStdInterface** out) {
  if (out != nullptr) *out = nullptr;
  if (name == nullptr || out == nullptr) return kInvalidArg;
  const std::string_view wanted = name;
  VantorLib::IVantorRectifiedImage* image = window_.RectifiedImage();
  if (wanted == "ToolManager") return HandOut(toolManager_, out);
  if (wanted == "RotoTranslation") return HandOutReferenced(TransformOf(image), out);
  if (wanted == "Drawing") return HandOut(window_.Drawing(), out);
  if (wanted == "Vectors") {
    VantorLib::IVantorVectors* vectors = nullptr;
    if (image == nullptr || image->GetVectors(&vectors) != kOk) vectors = nullptr;
    return HandOutReferenced(vectors, out);
  }
  if (wanted == "DocumentSettings") return HandOut(window_.DocumentSettings(), out);
  ICmdContext* parent = nullptr;
  GetSuperCtx(&parent);
  if (parent == nullptr) return kInvalidArg;
  const auto hold = Fundal::TRefPtr<ICmdContext>::Adopt(parent);
  return parent->QueryInterfaceByName(name, out);
}

int32_t IRctfdImgCmdCtx::SelectTool(const char* toolName) {
  IImageToolOwner* tools = window_.ToolOwner();
  return tools != nullptr ? tools->SelectToolByName(toolName) : kFailed;
}

int32_t IRctfdImgCmdCtx::SimulateClick(const Fundal::T_POINT3D* point, int32_t flag) {
  if (point == nullptr) return kInvalidArg;
  IImageToolOwner* tools = window_.ToolOwner();
  if (tools == nullptr) return kFailed;
  Fundal::T_POINT2D image{point->x, point->y};
  Fundal::T_POINT3D world = *point;
  if (const auto transform = Fundal::TRefPtr<Pictal::IGfxRotoTrans>::Adopt(TransformOf(window_.RectifiedImage()))) {
    if (flag != 0) {
      Fundal::T_POINT2D xy{};
      transform->ApplyRotoTrans(&image, &xy);
      world.x = xy.x;
      world.y = xy.y;
    } else {
      const Fundal::T_POINT2D xy{world.x, world.y};
      transform->ApplyRotoTransInv(&xy, &image);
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
  click.button = Gestra::kToolButtonLeft;
  return tools->RouteEvent(&click.hdr);
}

int32_t IRctfdImgCmdCtx::DispatchAppCmd(uint32_t code, void* data, int32_t direction) {
  if (direction == 0 && processor_ != nullptr) {
    TMenuSearch search{code, {}};
    const auto findMenuHandler = [](const Ordonna::TCmdCtxRegEntry* entry, void* user) -> int32_t {
      auto& wanted = *static_cast<TMenuSearch*>(user);
      auto* menu = Fundal::CastTo<ICHMenuCmdBase>(entry->keptAliveHandler);
      if (menu == nullptr || menu->MenuCode() != wanted.code || menu->Refusal() == 0) return 0;
      wanted.firstName = Ordonna::FieldText(entry->name1);
      return 1;
    };
    if (EnumCmds(findMenuHandler, &search) == kOk) {
      // The apostrophe runs it over whatever handler runs now, which resumes afterwards.
      processor_->HandleUserInput(("'" + search.firstName).c_str());
      return kOk;
    }
  }
  return ICmdContextImp::DispatchAppCmd(code, data, direction);
}

int32_t IRctfdImgCmdCtx::CmdHandlerTerminated(Ordonna::TCmdCtxRegEntry* /*entry*/, int32_t flag) {
  if (flag != 0) return kOk;
  IImageToolOwner* tools = window_.ToolOwner();
  Gestra::IToolManager* manager = nullptr;
  if (tools == nullptr || tools->GetToolManager(&manager) != kOk || manager == nullptr) return kOk;
  const auto hold = Fundal::TRefPtr<Gestra::IToolManager>::Adopt(manager);
  if (manager->QueryAfterCommand() == 1) SelectTool(Gestra::kSelectToolName);
  return kOk;
}

int32_t IRctfdImgCmdCtx::RegisterFormCmds() {
  for (const TWindowCmdRow& row : kRctfdImgRows) {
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

int32_t IRctfdImgCmdCtx::UnregisterFormCmds() { return UnregisterAllCmds(); }

} // namespace Vantor
