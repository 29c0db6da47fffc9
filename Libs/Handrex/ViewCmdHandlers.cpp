#include "Handrex/ViewCmdHandlers.h"

namespace Handrex {

namespace {

constexpr TCmdStep kZoomInSteps[] = {{}, {1000, 1000, 1001, "P"}};
constexpr TCmdStep kZoomOutSteps[] = {{1000, 1000, 1001, "P"}};
constexpr TCmdStep kZoomWndSteps[] = {{}, {1000, 1000, 1002, "P"}, {1001, 1001, 1002, "IP"}};
constexpr TCmdStep kZoomIn2Steps[] = {{}, {2000, 2001, 2002, "LPR"}};
constexpr TCmdStep kZoomWnd2Steps[] = {{}, {2000, 2001, 2004, "LPR"}, {2002, 2003, 2004, "ILPR"}};
constexpr TCmdStep kPanSteps[] = {{}, {1000, 1000, 0, ""}, {1001, 1001, 0, ""}};

constexpr std::array<int8_t, 4> kPhases1 = {1, -1, -1, -1};
constexpr std::array<int8_t, 4> kPhases12 = {1, 2, -1, -1};

}  // namespace

extern const TCmdPatternTable kZoomInTable{
    .stepOfPhase = kPhases1, .steps = kZoomInSteps, .coords = TCoordUse::kImage};
extern const TCmdPatternTable kZoomOutTable{
    .stepOfPhase = {0, -1, -1, -1}, .steps = kZoomOutSteps, .coords = TCoordUse::kImage};
extern const TCmdPatternTable kZoomWndTable{
    .stepOfPhase = kPhases12, .steps = kZoomWndSteps, .coords = TCoordUse::kImage};
extern const TCmdPatternTable kZoomIn2Table{
    .stepOfPhase = kPhases1, .steps = kZoomIn2Steps, .refusalId = 2003};
extern const TCmdPatternTable kZoomWnd2Table{
    .stepOfPhase = kPhases12, .steps = kZoomWnd2Steps, .refusalId = 2005};
extern const TCmdPatternTable kPanTable{
    .stepOfPhase = kPhases12, .steps = kPanSteps, .coords = TCoordUse::kImage, .ignoresLines = true};

}  // namespace Handrex
