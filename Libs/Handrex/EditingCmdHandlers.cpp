#include "Handrex/EditingCmdHandlers.h"

#include "Fundal/ResultCodes.h"
#include "Handrex/DocumentSettings.h"
#include "Penvale/ICADToolOffset.h"
#include "Penvale/ICADToolOffsetImp.h"

#include <cmath>
#include <numbers>

namespace Handrex {

using Fundal::T_POINT3D;
using Ordonna::TCmdHandlerParsedAnswer;

namespace {

constexpr double kRotateReach = 100.0;
// Scale: a typed factor that would leave a figure without size, and one not above 0, named.
constexpr uint32_t kScaleFactorRefused = 1007;
constexpr uint32_t kScaleFactorNotAbove0 = 23151;
constexpr uint32_t kScaleFilled[] = {kScaleFactorRefused, kScaleFactorNotAbove0};
// Rotate: the error message, for an angle that is no number.
constexpr uint32_t kRotateError = 1004;
// Offset: a typed distance the offset cannot take, named; and the tool's phase that waits for the side.
constexpr uint32_t kOffsetDistanceRefused = 1011;
constexpr uint32_t kOffsetFilled[] = {kOffsetDistanceRefused};
constexpr int32_t kSidePhase = 2;

constexpr TCmdStep kMoveSteps[] = {{},
                                   {1000, 1000, 1003, "P"},
                                   {1001, 1001, 1003, "DIP"},
                                   {1002, 1002, 1003, "IP", TPointUse::kDisplacement}};
constexpr TCmdStep kMove2Steps[] = {{},
                                    {2000, 2001, 2006, "LPR"},
                                    {2002, 2003, 2006, "DILPR"},
                                    {2004, 2005, 2006, "ILPR", TPointUse::kDisplacement}};
constexpr TCmdStep kMirrorSteps[] = {{}, {1000, 1001, 1004, "LPR"}, {1002, 1003, 1004, "ILPR"}};
constexpr TCmdStep kRotateSteps[] = {{}, {1000, 1001, 1004, "LPR"}, {1002, 1003, 1004, "AILPR"}};
constexpr TCmdStep kScaleSteps[] = {{}, {1000, 1001, 1004, "LPR"}, {1002, 1003, 1004, "ILPRS"}};
constexpr TCmdStep kOffsetSteps[] = {{},
                                     {1000, 1001, 1008, "ADILPRX"},
                                     {1002, 1003, 1008, "ILPR"},
                                     {1004, 1005, 1009, "ILPR"},
                                     {1006, 1007, 1009, "ILPR"}};
constexpr TCmdStep kStretchSteps[] = {{1000, 1001, 1010, "LPR"},
                                      {1002, 1003, 1010, "ILPR"},
                                      {1004, 1005, 1010, "ILPR"},
                                      {1006, 1007, 1010, "DILPR"},
                                      {1008, 1009, 1010, "ILPR", TPointUse::kDisplacement}};
constexpr TCmdStep kAlignSteps[] = {{1000, 1001, 1008, "LPR"},
                                    {1002, 1003, 1008, "ILPR"},
                                    {1004, 1005, 1008, "ILPR"},
                                    {1006, 1007, 1010, "ILPR"}};

constexpr std::array<int8_t, 4> kPhases12 = {1, 2, -1, -1};
// An edit whose second point lies on its base point would change nothing, or scale to nothing.
constexpr std::array<TPointRule, 4> kOffTheBaseAt1 = {TPointRule::kAny, TPointRule::kApart};

}  // namespace

extern const TCmdPatternTable kMoveTable{.stepOfPhase = kPhases12,
                                         .steps = kMoveSteps,
                                         .coords = TCoordUse::kImage,
                                         .pointRules = kOffTheBaseAt1,
                                         .refusedPointId = 1004,
                                         .enteredStep = 3};
extern const TCmdPatternTable kMove2Table{.stepOfPhase = kPhases12,
                                          .steps = kMove2Steps,
                                          .refusalId = 2007,
                                          .pointRules = kOffTheBaseAt1,
                                          .refusedPointId = 2008,
                                          .enteredStep = 3};
extern const TCmdPatternTable kMirrorTable{.stepOfPhase = kPhases12,
                                           .steps = kMirrorSteps,
                                           .refusalId = 1005,
                                           .pointRules = kOffTheBaseAt1,
                                           .refusedPointId = 1006};
extern const TCmdPatternTable kRotateTable{.stepOfPhase = kPhases12,
                                           .steps = kRotateSteps,
                                           .realKeys = "A",
                                           .pointRules = kOffTheBaseAt1,
                                           .refusedPointId = 1005};
// Scale: the second point (or the factor's) off the base, and no figure scaled to nothing (a factor of
// 1e-12 on a national grid) or past the largest number.
extern const TCmdPatternTable kScaleTable{.stepOfPhase = kPhases12,
                                          .steps = kScaleSteps,
                                          .realKeys = "S",
                                          .pointRules = {TPointRule::kAny, TPointRule::kKeepsFigures},
                                          .refusedPointId = 1005,
                                          .figureRefusedId = 1006,
                                          .filledLines = kScaleFilled};
extern const TCmdPatternTable kOffsetTable{.stepOfPhase = {1, 2, 3, 4},
                                           .steps = kOffsetSteps,
                                           .realKeys = "D",
                                           .pointRules = kOffTheBaseAt1,
                                           .refusedPointId = 1010,
                                           .defaultStep = 1,
                                           .filledLines = kOffsetFilled};
// Stretch: the displacement's second point (phase 3) against its first (known point 2); and the figures
// it reshapes, of which none may lose its size (a line's end stretched onto its other end).
extern const TCmdPatternTable kStretchTable{
    .stepOfPhase = {0, 1, 2, 3},
    .steps = kStretchSteps,
    .pointRules = {TPointRule::kAny, TPointRule::kAny, TPointRule::kAny, TPointRule::kKeepsFigures},
    .refusedPointId = 1011,
    .figureRefusedId = 1012,
    .enteredStep = 4,
    .basePoint = 2};
extern const TCmdPatternTable kAlignTable{.stepOfPhase = {0, 1, 2, 3}, .steps = kAlignSteps};

void ICHRotate::HandleAnswer(const TCmdHandlerParsedAnswer& answer) {
  if (answer.key != 'A') return TPatternCmdHandler::HandleAnswer(answer);
  if (!TakesValue(answer.value.asReal, TValueRange::kAny, kRotateError)) return;
  const T_POINT3D base = ToolPoint(0);
  const double angleRad = answer.value.asReal * (std::numbers::pi / 180.0);
  ClickValue({base.x + kRotateReach * std::cos(angleRad), base.y + kRotateReach * std::sin(angleRad), base.z});
}

void ICHScale::HandleAnswer(const TCmdHandlerParsedAnswer& answer) {
  if (answer.key != 'S') return TPatternCmdHandler::HandleAnswer(answer);
  const double factor = answer.value.asReal;
  if (!TakesValue(factor, TValueRange::kAboveZero, kScaleFactorNotAbove0)) return;
  // The factor is the distance of its point from the base in the prompt's own coordinates: typed at the
  // pixel prompt it scales the pixels, at the real prompt the world (the window measures it so).
  const Fundal::T_POINT3D base = ToolPoint(0);
  ClickValue({base.x + factor, base.y, base.z}, kScaleFactorRefused);
}

int32_t ICHOffset::DoStep() {
  // A typed distance shows the prompt of where it leaves the tool once, after both of its points.
  if (replaying_) return Fundal::kOk;
  return TPatternCmdHandler::DoStep();
}

bool ICHOffset::PromptDefault(Ordonna::TApplyPromptDefExtra& extra) {
  extra.kind = Ordonna::kPromptDefaultFloat;
  extra.value.asReal = ReadDocumentReal(*this, kTagOffset);
  return true;
}

void ICHOffset::HandleAnswer(const TCmdHandlerParsedAnswer& answer) {
  switch (answer.key) {
    case 'D':
      return TakeDistance(answer.value.asReal);
    case 'X':
      return TakeDistance(ReadDocumentReal(*this, kTagOffset));
    case 'A':
      return SetToolMode(1);
    case 'I':
      if (step_ == 4) return SetToolMode(0);
      break;
    default:
      break;
  }
  TPatternCmdHandler::HandleAnswer(answer);
}

void ICHOffset::TakeDistance(double distance) {
  // A distance is a value: judged as one, and given to the tool whole or not at all.
  if (!TakesValue(distance, TValueRange::kAboveZero, kOffsetDistanceRefused)) return;
  replaying_ = true;
  ClickValue({0.0, 0.0, 0.0});
  ClickValue({distance, 0.0, 0.0});
  int32_t phase = -1;
  if (tool_ != nullptr) tool_->GetPhase(&phase);
  const bool taken = phase == kSidePhase;
  // A second point the tool could not tell from the first (a distance below what the coordinates tell
  // apart there) leaves it holding the first: a point the user never gave, which the next click would
  // measure the distance from.
  if (!taken && phase == 1) StepBack();
  replaying_ = false;
  if (!taken) return RefuseValue(kOffsetDistanceRefused);
  DoStep();
}

void ICHOffset::SetToolMode(uint32_t mode) {
  if (auto* offset = Fundal::CastTo<Penvale::ICADToolOffset, Penvale::ICADToolOffsetImp>(tool_))
    offset->SetMode(mode);
}

}  // namespace Handrex
