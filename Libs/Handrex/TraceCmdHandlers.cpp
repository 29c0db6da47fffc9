#include "Handrex/TraceCmdHandlers.h"

namespace Handrex {

namespace {

enum : uint32_t {
  kAppDeleteSelected = 207,
  kAppCloseFigure = 668,
};

constexpr TCmdStep kTraceManualSteps[] = {{}, {1000, 1000, 1001, "CEOP"}};

}  // namespace

extern const TCmdPatternTable kTraceManualTable{
    .stepOfPhase = {1, -1, -1, -1}, .steps = kTraceManualSteps, .coords = TCoordUse::kImage};

void ICHTraceManual::HandleAnswer(const Ordonna::TCmdHandlerParsedAnswer& answer) {
  switch (answer.key) {
    case 'C':
    case 'O':
      return DispatchUpAndPrompt(kAppCloseFigure);
    case 'E':
      return DispatchUpAndPrompt(kAppDeleteSelected);
    default:
      return TPatternCmdHandler::HandleAnswer(answer);
  }
}

}  // namespace Handrex
