#include "Handrex/testing/TFakeImageWindow.h"

#include "Fundal/ResultCodes.h"
#include "Ordonna/testing/TRecordingCmdIOTarget.h"

namespace HandrexTesting {

namespace {

Contara::ITaggedValSetImp* WindowSettings(TWindowKind kind) {
  if (kind != TWindowKind::kRectifiedImage) return nullptr;
  auto* settings = new Contara::ITaggedValSetImp();
  settings->AddUIntValue(0, 1);
  settings->AddFloatValue(1, 0.0);
  settings->AddFloatValue(2, 0.0);
  settings->AddFloatValue(3, 1.0);
  settings->AddSIntValue(4, 1);
  settings->AddSIntValue(5, 1);
  return settings;
}

}  // namespace

TFakeImageWindow::TFakeImageWindow(TWindowKind windowKind, bool georeferenced,
                                   OrdonnaTesting::TCallLog* windowLog, TImageSize imageSize)
    : kind(windowKind),
      log(windowLog),
      settings(WindowSettings(windowKind)),
      rotoTrans(georeferenced ? new TQuarterTurn() : nullptr),
      owner(windowKind, windowLog, settings.get()),
      ctx(new TFakeImgCmdCtx(windowKind, &owner, windowLog, rotoTrans.get(), settings.get(), imageSize)) {
  owner.InitTools();
}

TFakeImageWindow::~TFakeImageWindow() {
  ctx->UnregisterAllCmds();
  ctx->SetSuperCtx(nullptr);
  ctx.reset();
  owner.DoneTools();
}

int32_t TFakeImageWindow::ExecAppCmd(uint32_t code) {
  if (kind != TWindowKind::kRectifiedImage) return Fundal::kNo;
  switch (code) {
    case 579:
      return owner.SelectToolByName("_v_circle2p");
    case 580:
      return owner.SelectToolByName("_v_circle3p");
    case 706:
      log->push_back("ApplyPN(" + std::to_string(SettingInt(5)) + ")");
      return Fundal::kOk;
    case 668:
      log->push_back("CloseFigure");
      return Fundal::kOk;
    case 207:
      log->push_back("DeleteSelected");
      return Fundal::kOk;
    default:
      return Fundal::kNo;
  }
}

uint16_t TFakeImageWindow::RegisterKeptAlive(const char* definition, Ordonna::TCmdHandlerFactory factory,
                                             const char* tool, Ordonna::ICmdProcessor* processor) {
  uint16_t id = 0;
  if (ctx->RegisterCmd(definition, factory, const_cast<char*>(tool), 0, &id) != Fundal::kOk) return 0;
  ctx->CreateAndKeepAlive(processor, id);
  return id;
}

int32_t TFakeImageWindow::Mouse(uint32_t type, double x, double y, uint32_t button) {
  Gestra::ToolEventCoords point{};
  point.device = {DeviceCoordinate(x), DeviceCoordinate(y)};
  point.logic = {x, y};
  const Fundal::T_POINT2D real = rotoTrans ? TQuarterTurn::RealFromLogic(point.logic) : point.logic;
  point.real = {real.x, real.y, 0.0};
  if (type == Gestra::kToolEventMouseMove) {
    Gestra::ToolEventMouseMove move{};
    move.hdr = {sizeof move, type};
    move.pt = point;
    move.buttons = button;
    return owner.RouteEvent(&move.hdr);
  }
  Gestra::ToolEventMouseClick click{};
  click.hdr = {sizeof click, type};
  click.pt = point;
  click.button = button;
  return owner.RouteEvent(&click.hdr);
}

double TFakeImageWindow::SettingReal(uint32_t tag) {
  double value = 0.0;
  if (settings) settings->EasyGetFloatValue(nullptr, tag, &value);
  return value;
}

int32_t TFakeImageWindow::SettingInt(uint32_t tag) {
  int32_t value = 0;
  if (settings) settings->EasyGetSIntValue(nullptr, tag, &value);
  return value;
}

}  // namespace HandrexTesting
