#include "Handrex/TPatternCmdHandler.h"

#include "Fundal/ResultCodes.h"
#include "Ordonna/ICmdContext.h"
#include "Parlex/IMessageLoader.h"
#include "Penvale/ICADTool.h"

#include <cmath>

namespace Handrex {

using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::T_POINT3D;

TPatternCmdHandler::TPatternCmdHandler(const Ordonna::TCmdCtxRegEntry* entry,
                                       Ordonna::ICmdProcessor* processor, const TCmdPatternTable& table)
    : ICADToolCmdHandler(entry, processor), table_(table) {}

// -- Steps and prompts ----------------------------------------------------------------------

int32_t TPatternCmdHandler::TakeToolPhase(const Gestra::ToolNotificationHdr* notification) {
  if (notification == nullptr || notification->size < kLeastNotificationSize) return kInvalidArg;
  int32_t phase = -1;
  if (tool_ != nullptr) tool_->GetPhase(&phase);
  if (phase >= 0 && phase < static_cast<int32_t>(table_.stepOfPhase.size()) &&
      table_.stepOfPhase[phase] >= 0) {
    step_ = static_cast<uint32_t>(table_.stepOfPhase[phase]);
  }
  return kOk;
}

int32_t TPatternCmdHandler::HandlePhaseChange(Gestra::ToolNotificationHdr* notification) {
  if (int32_t rc = TakeToolPhase(notification); rc != kOk) return rc;
  DoStep();
  return kOk;
}

const TCmdStep* TPatternCmdHandler::CurrentStep() const {
  return step_ < table_.steps.size() ? &table_.steps[step_] : nullptr;
}

bool TPatternCmdHandler::RealMode() const { return realCoords_ && table_.coords == TCoordUse::kRealOrLogic; }

int32_t TPatternCmdHandler::DoStep() {
  const TCmdStep* step = CurrentStep();
  if (step == nullptr || cmdDef_ == nullptr) return kOk;
  Ordonna::TApplyPromptDefExtra extra{};
  const bool defaultStep = table_.defaultStep != 0 && step_ == table_.defaultStep;
  const bool withDefault = defaultStep && PromptDefault(extra);
  uint32_t id = RealMode() ? step->realId : step->logicId;
  if (defaultStep && !withDefault && table_.defaultlessId != 0) id = table_.defaultlessId;
  char text[Ordonna::kCmdMsgSize];
  if (id == 0 || cmdDef_->GetMsg(id, text, sizeof text) != kOk) return kOk;
  ApplyPromptDef(text, withDefault ? &extra : nullptr);
  return kOk;
}

bool TPatternCmdHandler::PromptDefault(Ordonna::TApplyPromptDefExtra&) { return false; }

void TPatternCmdHandler::Reject() {
  if (const TCmdStep* step = CurrentStep(); step != nullptr && step->errorId != 0) SayMsg(step->errorId);
  DoStep();
}

// -- Answers ------------------------------------------------------------------------------------

int32_t TPatternCmdHandler::InternalHandleUserInput(const char* line) {
  Ordonna::TCmdHandlerParsedAnswer answer{};
  const bool matched = ParseAnswer(line, &answer) == 1;
  if (table_.ignoresLines) return kOk;
  if (!matched) {
    Reject();
    return kOk;
  }
  const TCmdStep* step = CurrentStep();
  if (step != nullptr && step->keys.find(answer.key) != std::string_view::npos) HandleAnswer(answer);
  return kOk;
}

void TPatternCmdHandler::HandleAnswer(const Ordonna::TCmdHandlerParsedAnswer& answer) {
  const bool inEnteredStep = table_.enteredStep != 0 && step_ == table_.enteredStep;
  switch (answer.key) {
    case 'L':
      SwitchToLogicMode();
      DoStep();
      return;
    case 'R':
      if (SwitchToRealMode() == 0 && table_.refusalId != 0) SayMsg(table_.refusalId);
      DoStep();
      return;
    case 'P':
      PointAnswer(answer);
      return;
    case 'I':
      if (inEnteredStep) {
        step_ = table_.enteredStep - 1;
        DoStep();
      } else if (StepBack() != kOk) {
        DoStep();
      }
      return;
    case 'D':
      if (table_.enteredStep != 0 && step_ + 1 == table_.enteredStep) {
        step_ = table_.enteredStep;
        DoStep();
      }
      return;
    default:
      return;
  }
}

void TPatternCmdHandler::PointAnswer(const Ordonna::TCmdHandlerParsedAnswer& answer) {
  const TCmdStep* step = CurrentStep();
  T_POINT3D point = AnswerPoint(answer);
  if (step != nullptr && step->pointUse == TPointUse::kDisplacement) {
    const T_POINT3D base = ToolPoint(table_.basePoint);
    point = {base.x + point.x, base.y + point.y, base.z + point.z};
  }
  Click(point);
}

T_POINT3D TPatternCmdHandler::AnswerPoint(const Ordonna::TCmdHandlerParsedAnswer& answer) const {
  const bool withZ = RealMode() || table_.zFromPoint;
  if (answer.kind == Ordonna::kAnswerPoint3D) {
    const T_POINT3D& p = answer.value.asPoint3D;
    return {p.x, p.y, withZ ? p.z : 0.0};
  }
  if (answer.kind == Ordonna::kAnswerPoint2D)
    return {answer.value.asPoint2D.x, answer.value.asPoint2D.y, 0.0};
  return {};
}

T_POINT3D TPatternCmdHandler::ToolPoint(uint32_t index) {
  const Gestra::ToolEventCoords known = KnownPoint(index);
  if (RealMode()) return known.real;
  return {known.logic.x, known.logic.y, 0.0};
}

void TPatternCmdHandler::Click(const T_POINT3D& point, int32_t flag) {
  if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) {
    Reject();
    return;
  }
  if (RepeatsLastPoint(point)) {
    SayMsg(table_.repeatedPointId);
    DoStep();
    return;
  }
  SimulateClick(&point, flag);
}

// Typed points reach the tool exactly (no minimum track holds them back), so a point on the one
// before would make a measure of nothing: the handler itself refuses it.
bool TPatternCmdHandler::RepeatsLastPoint(const T_POINT3D& point) {
  if (table_.repeatedPointId == 0 || table_.coords != TCoordUse::kImage || tool_ == nullptr) return false;
  int32_t phase = -1;
  if (tool_->GetPhase(&phase) != kOk || phase < 1) return false;
  const Gestra::ToolEventCoords last = KnownPoint(static_cast<uint32_t>(phase - 1));
  return std::hypot(point.x - last.logic.x, point.y - last.logic.y) < 1.0;
}

int32_t TPatternCmdHandler::SendFinish(uint32_t closed) {
  Gestra::ToolEventDoAction action{};
  action.hdr = {sizeof action, Gestra::kToolEventDoAction};
  action.action = Gestra::kToolActionFinish;
  action.closed = closed;
  return SendToTool(action.hdr);
}

void TPatternCmdHandler::SayIfRefused(int32_t toolAnswer, uint32_t messageId) {
  if (toolAnswer == kOk) return;
  SayMsg(messageId);
  DoStep();
}

void TPatternCmdHandler::DispatchUpAndPrompt(uint32_t code) {
  if (cmdEntry_.ownerCtx != nullptr) cmdEntry_.ownerCtx->DispatchAppCmd(code, nullptr, 1);
  DoStep();
}

}  // namespace Handrex
