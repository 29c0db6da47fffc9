#include "Handrex/testing/TFakeImgCmdCtx.h"

#include "Contara/ITaggedValSet.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Gestra/ToolRecords.h"
#include "Gestra/TypedPoints.h"
#include "Handrex/testing/TFakeToolOwner.h"
#include "Handrex/testing/TQuarterTurn.h"
#include "Ordonna/ICmdProcessor.h"
#include "Ordonna/testing/TRecordingCmdIOTarget.h"
#include "Parlex/IMessageLoader.h"

#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>

namespace HandrexTesting {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using OrdonnaTesting::RealText;

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

template <class T>
int32_t HandOut(T* object, Fundal::IStdInterface** out) {
  if (object == nullptr) return kNo;
  object->AddRef();
  *out = object;
  return kOk;
}

}  // namespace

int32_t DeviceCoordinate(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

TFakeImgCmdCtx::TFakeImgCmdCtx(TWindowKind kind, TFakeToolOwner* owner, OrdonnaTesting::TCallLog* log,
                               TQuarterTurn* rotoTrans, Contara::ITaggedValSet* settings,
                               TImageSize imageSize)
    : kind_(kind),
      owner_(owner),
      log_(log),
      rotoTrans_(rotoTrans),
      settings_(settings),
      imageSize_(imageSize) {
  if (rotoTrans_ != nullptr) rotoTrans_->AddRef();
  if (settings_ != nullptr) settings_->AddRef();
}

TFakeImgCmdCtx::~TFakeImgCmdCtx() {
  if (rotoTrans_ != nullptr) rotoTrans_->Release();
  if (settings_ != nullptr) settings_->Release();
}

int32_t TFakeImgCmdCtx::QueryInterfaceByName(const char* name, Fundal::IStdInterface** out) {
  if (out != nullptr) *out = nullptr;
  if (name == nullptr || out == nullptr) return kInvalidArg;
  const std::string_view wanted = name;
  if (wanted == "ToolManager") return HandOut(owner_->manager.get(), out);
  if (wanted == "RotoTranslation") return HandOut(rotoTrans_, out);
  if (wanted == "DocumentSettings" && kind_ == TWindowKind::kRectifiedImage) return HandOut(settings_, out);
  ICmdContext* parent = nullptr;
  GetSuperCtx(&parent);
  const auto hold = Fundal::TRefPtr<ICmdContext>::Adopt(parent);
  return parent != nullptr ? parent->QueryInterfaceByName(name, out) : kInvalidArg;
}

int32_t TFakeImgCmdCtx::SelectTool(const char* toolName) { return owner_->SelectToolByName(toolName); }

int32_t TFakeImgCmdCtx::SimulateClick(const Fundal::T_POINT3D* point, int32_t flag) {
  if (point == nullptr) return kInvalidArg;
  Fundal::T_POINT2D logic{point->x, point->y};
  Fundal::T_POINT3D real = *point;
  const bool logicPoint = (flag & Ordonna::kClickLogic) != 0;
  if (rotoTrans_ != nullptr && logicPoint) {
    const Fundal::T_POINT2D xy = TQuarterTurn::RealFromLogic(logic);
    real.x = xy.x;
    real.y = xy.y;
  } else if (rotoTrans_ != nullptr) {
    logic = TQuarterTurn::LogicFromReal({real.x, real.y});
  }
  Gestra::ToolEventMouseClick click;
  std::memset(&click, 0, sizeof click);
  click.hdr = {sizeof click, Gestra::kToolEventMouseClick};
  click.pt.device = {DeviceCoordinate(logic.x), DeviceCoordinate(logic.y)};
  click.pt.logic = logic;
  click.pt.real = real;
  if (rotoTrans_ != nullptr && !logicPoint) click.pt.view1 = Gestra::kViewRealTyped;
  click.button = Gestra::kToolButtonLeft;
  if (log_ != nullptr) {
    log_->push_back("Click(d=" + std::to_string(click.pt.device.x) + "," + std::to_string(click.pt.device.y) +
                    " l=" + RealText(logic.x) + "," + RealText(logic.y) + " r=" + RealText(real.x) + "," +
                    RealText(real.y) + "," + RealText(real.z) + "|" + std::to_string(flag) + ")");
  }
  const bool outer = std::exchange(owner_->routingTypedClick, true);
  const int32_t answer = owner_->RouteEvent(&click.hdr);
  owner_->routingTypedClick = outer;
  return answer;
}

int32_t TFakeImgCmdCtx::DispatchAppCmd(uint32_t code, void* data, int32_t direction) {
  if (kind_ == TWindowKind::kSourceImage) return kNo;
  return ICmdContextImp::DispatchAppCmd(code, data, direction);
}

int32_t TFakeImgCmdCtx::CmdHandlerTerminated(Ordonna::TCmdCtxRegEntry*, int32_t flag) {
  if (flag == 0 && selectsAfterCommand && owner_->manager->QueryAfterCommand() == 1) {
    SelectTool(Gestra::kSelectToolName);
  }
  return kOk;
}

int32_t TFakeImgCmdCtx::QueryDataValue(const char* key, void* out) {
  if (kind_ == TWindowKind::kRectifiedImage) return ICmdContextImp::QueryDataValue(key, out);
  if (key == nullptr || out == nullptr) return kInvalidArg;
  if (EqualNoCase(key, "ImageWidth"))
    std::memcpy(out, &imageSize_.width, sizeof imageSize_.width);
  else if (EqualNoCase(key, "ImageHeight"))
    std::memcpy(out, &imageSize_.height, sizeof imageSize_.height);
  else if (frame.width != 0 && EqualNoCase(key, "FrameWidth"))
    std::memcpy(out, &frame.width, sizeof frame.width);
  else if (frame.width != 0 && EqualNoCase(key, "FrameHeight"))
    std::memcpy(out, &frame.height, sizeof frame.height);
  else
    return kNo;
  return kOk;
}

void TFakeImgCmdCtx::RegisterFormCmds(Parlex::IMessageLoader* cmdTables, Ordonna::ICmdProcessor* processor) {
  for (const TWindowCmdRow& row : WindowCmdTable(kind_)) {
    char definition[256];
    if (cmdTables->GetMsg(row.definitionId, definition, sizeof definition) != kOk) continue;
    uint16_t id = 0;
    void* toolName = const_cast<char*>(row.toolName);
    if (RegisterCmd(definition, row.factory, toolName, row.definitionId, &id) == kOk && row.keepAlive) {
      CreateAndKeepAlive(processor, id);
    }
  }
}

}  // namespace HandrexTesting
