#include "Handrex/PhotoCmdHandlers.h"

#include "Fundal/ResultCodes.h"
#include "Ordonna/ICmdContext.h"

#include <charconv>

namespace Handrex {

using Ordonna::TCmdHandlerParsedAnswer;

namespace {

constexpr uint32_t kCentreMsg = 1002;
constexpr uint32_t kUnknownImageSide = 100;

constexpr TCmdStep kTwoImagePointSteps[] = {{}, {1000, 1000, 1002, "P"}, {1001, 1001, 1002, "IP"}};
constexpr TCmdStep kKPointSteps[] = {{}, {1000, 1000, 1001, "P"}};
constexpr TCmdStep kOptAxisSteps[] = {{}, {1000, 1000, 1001, "AP"}};
constexpr TCmdStep kImageCrop2Steps[] = {{}, {2000, 2001, 2004, "LPR"}, {2002, 2003, 2004, "ILPR"}};
constexpr uint32_t kOptAxisFilled[] = {kCentreMsg};

constexpr std::array<int8_t, 4> kPhases1 = {1, -1, -1, -1};
constexpr std::array<int8_t, 4> kPhases12 = {1, 2, -1, -1};

// "x,y" with three decimals each, whatever the locale, into `text` (room for two 32-bit values).
void CentreText(double x, double y, char (&text)[64]) {
  char* end = std::to_chars(text, text + 30, x, std::chars_format::fixed, 3).ptr;
  *end++ = ',';
  end = std::to_chars(end, text + sizeof text - 1, y, std::chars_format::fixed, 3).ptr;
  *end = '\0';
}

}  // namespace

extern const TCmdPatternTable kTwoImagePointTable{.stepOfPhase = kPhases12,
                                                  .steps = kTwoImagePointSteps,
                                                  .coords = TCoordUse::kImage,
                                                  .pointRules = {TPointRule::kAny, TPointRule::kPixelApart},
                                                  .refusedPointId = 1003};
extern const TCmdPatternTable kKPointTable{
    .stepOfPhase = kPhases1, .steps = kKPointSteps, .coords = TCoordUse::kImage};
extern const TCmdPatternTable kOptAxisTable{.stepOfPhase = kPhases1,
                                            .steps = kOptAxisSteps,
                                            .coords = TCoordUse::kImage,
                                            .filledLines = kOptAxisFilled};
extern const TCmdPatternTable kImageCrop2Table{
    .stepOfPhase = kPhases12, .steps = kImageCrop2Steps, .refusalId = 2005};

void ICHOptAxis::HandleAnswer(const TCmdHandlerParsedAnswer& answer) {
  if (answer.key != 'A') return TPatternCmdHandler::HandleAnswer(answer);
  uint32_t width = kUnknownImageSide;
  uint32_t height = kUnknownImageSide;
  if (Ordonna::ICmdContext* ctx = cmdEntry_.ownerCtx) {
    ctx->QueryDataValue("ImageWidth", &width);
    ctx->QueryDataValue("ImageHeight", &height);
  }
  const Fundal::T_POINT3D centre{width * 0.5, height * 0.5, 0.0};
  char text[64];
  CentreText(centre.x, centre.y, text);
  SayFilled(kCentreMsg, text);
  Click(centre, 1);
}

}  // namespace Handrex
