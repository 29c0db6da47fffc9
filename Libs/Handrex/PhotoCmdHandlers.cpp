/*
 * Describes the photo input commands as step tables and adds code for the optical axis, whose
 * answers need arithmetic. The handler classes name their table as a template argument, so several
 * commands can share one. ICHOptAxis looks at each answer first: it works out a centre from sizes
 * asked of the owner context, prints it and clicks it, and leaves the other answers to the base
 * class. Its current step decides whether a typed point is the axis itself or a corner to compute
 * from.
 */
#include "Handrex/PhotoCmdHandlers.h"

#include "Fundal/ResultCodes.h"
#include "Ordonna/ICmdContext.h"

#include <charconv>
#include <cstdio>

namespace Handrex {

using Ordonna::TCmdHandlerParsedAnswer;

namespace {

constexpr uint32_t kCentreMsg = 1002;
constexpr uint32_t kOriginalCentreMsg = 1004, kNoOriginalMsg = 1005;
constexpr uint32_t kUnknownImageSide = 100;

// Steps are numbered from 1, so the empty first entry makes the array index equal the step number.
constexpr TCmdStep kTwoImagePointSteps[] = {{}, {1000, 1000, 1002, "P"}, {1001, 1001, 1002, "IP"}};
constexpr TCmdStep kKPointSteps[] = {{}, {1000, 1000, 1001, "P"}};
constexpr TCmdStep kOptAxisSteps[] = {{}, {1000, 1000, 1001, "AOP"}, {1003, 1003, 1001, "IP"}};
constexpr TCmdStep kImageCrop2Steps[] = {{}, {2000, 2001, 2004, "LPR"}, {2002, 2003, 2004, "ILPR"}};
constexpr uint32_t kOptAxisFilled[] = {kCentreMsg, kOriginalCentreMsg};
constexpr uint32_t kOptAxisLines[] = {kNoOriginalMsg};

constexpr std::array<int8_t, 4> kPhases1 = {1, -1, -1, -1};
constexpr std::array<int8_t, 4> kPhases12 = {1, 2, -1, -1};

// "x,y" with three decimals each, whatever the locale, into `text` (room for two 32-bit values).
void CentreText(double x, double y, char (&text)[64]) {
  // The limits keep every write inside the buffer: x ends at index 30 at the latest, where the
  // comma still fits, and y stops early enough to leave the last byte for the terminator.
  char* end = std::to_chars(text, text + 30, x, std::chars_format::fixed, 3).ptr;
  *end++ = ',';
  end = std::to_chars(end, text + sizeof text - 1, y, std::chars_format::fixed, 3).ptr;
  *end = '\0';
}

}  // namespace

// Four handlers use this table, so a change to its steps or point rules changes all of them.
extern const TCmdPatternTable kTwoImagePointTable{.stepOfPhase = kPhases12,
                                                  .steps = kTwoImagePointSteps,
                                                  .coords = TCoordUse::kImage,
                                                  .pointRules = {TPointRule::kAny, TPointRule::kPixelApart},
                                                  .refusedPointId = 1003};
extern const TCmdPatternTable kKPointTable{
    .stepOfPhase = kPhases1, .steps = kKPointSteps, .coords = TCoordUse::kImage};
// No phase leads to step 2; HandleAnswer enters it when O is typed and the original's size is
// known.
extern const TCmdPatternTable kOptAxisTable{.stepOfPhase = kPhases1,
                                            .steps = kOptAxisSteps,
                                            .coords = TCoordUse::kImage,
                                            .enteredStep = 2,
                                            .defaultStep = 2,
                                            .lines = kOptAxisLines,
                                            .filledLines = kOptAxisFilled};
extern const TCmdPatternTable kImageCrop2Table{
    .stepOfPhase = kPhases12, .steps = kImageCrop2Steps, .refusalId = 2005};

ICHOptAxis::TSize ICHOptAxis::Query(const char* widthKey, const char* heightKey, uint32_t unknown) const {
  // The fallback goes in first, so without an owner context both sides come back as `unknown`.
  TSize size{unknown, unknown};
  if (Ordonna::ICmdContext* ctx = cmdEntry_.ownerCtx) {
    ctx->QueryDataValue(widthKey, &size.width);
    ctx->QueryDataValue(heightKey, &size.height);
  }
  return size;
}

void ICHOptAxis::ClickCentre(uint32_t message, double x, double y) {
  char text[64];
  CentreText(x, y, text);
  // The message goes out before the click, because the click drives the tool, whose notifications
  // may move the command on or end it.
  SayFilled(message, text);
  Click({x, y, 0.0}, 1);
}

void ICHOptAxis::HandleAnswer(const TCmdHandlerParsedAnswer& answer) {
  const TSize image = Query("ImageWidth", "ImageHeight", kUnknownImageSide);
  if (answer.key == 'A') return ClickCentre(kCentreMsg, image.width * 0.5, image.height * 0.5);
  const TSize frame = Query("FrameWidth", "FrameHeight", 0);
  if (answer.key == 'O') {
    // A side of 0 means the size is unknown: the step stays as it is and DoStep asks the same
    // question again. Otherwise that same call prompts for the corner.
    if (frame.width == 0 || frame.height == 0) SayMsg(kNoOriginalMsg);
    else step_ = table_.enteredStep;
    DoStep();
    return;
  }
  // A point is a corner only in the entered step. In step 1 it is an ordinary axis point, which
  // the base class handles.
  if (answer.key != 'P' || step_ != table_.enteredStep) return TPatternCmdHandler::HandleAnswer(answer);
  // The photo's top left corner at (column, row) of the original, rows counted down; the drawing counts
  // y up from the photo's lower edge.
  const Fundal::T_POINT3D corner = AnswerPoint(answer);
  // With a 6000 x 4000 original, a photo 3000 high and its corner at (500, 200), x is 3000 - 500 =
  // 2500 and y is 3000 - (2000 - 200) = 1200.
  ClickCentre(kOriginalCentreMsg, frame.width * 0.5 - corner.x, image.height - (frame.height * 0.5 - corner.y));
}

bool ICHOptAxis::PromptDefault(Ordonna::TApplyPromptDefExtra& extra) {
  const TSize frame = Query("FrameWidth", "FrameHeight", 0);
  extra.kind = Ordonna::kPromptDefaultText;
  std::snprintf(extra.value.text, sizeof extra.value.text, "%u x %u", frame.width, frame.height);
  return true;
}

}  // namespace Handrex
