/*
 * Configures the two-point pattern for one line of text and adds snapping of its direction.
 * TakeFirst and TakeSecond feed their points to SetP2, which keeps a plain and a snapped version
 * side by side; PostFeedback picks one of them for drawing and FillRecord sends both. The setters
 * make their changes inside Redrawn, so the band is hidden with the old values and shown with the
 * new ones. The tool owns FText and lends the pointer to requests and records.
 */
#include "Penvale/ICADToolTextImp.h"

#include "Fundal/DSStruct.h"
#include "Fundal/ResultCodes.h"
#include "Gestra/TOutParams.h"
#include "Penvale/TToolGeometry.h"
#include "Penvale/TToolRecord.h"
#include "Toolra/TMakeAllocSafe.h"

#include <cstring>
#include <numbers>

namespace Penvale {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Gestra::ToolEventCoords;

namespace {

constexpr uint32_t kMaxAngleSnapDivisor = 360;

// The caller must fill in the size word first; a larger record passes too.
bool HoldsFont(const ToolTextFontSettings* font) {
  return font != nullptr && font->size >= sizeof(ToolTextFontSettings);
}

}  // namespace

ICADToolTextImp::ICADToolTextImp()
    : TTwoPointTool({.drawKind = kToolDrawText,
                     .reasonIsDisplayCode = true,
                     .close = TCloseOrder::kPhaseShowNotify,
                     .clickIsPress = false,
                     .leave = TLeave::kHideAndReset,
                     .withValue = false}) {
  // DSStructInit clears what follows the size word, so the size goes in before it and the font
  // values after it.
  FFontSettings.size = sizeof(ToolTextFontSettings);
  Fundal::DSStructInit(&FFontSettings);
  std::strcpy(FFontSettings.faceName, "Arial");
  FFontSettings.height = 120;  // 12 points
}

ICADToolTextImp::~ICADToolTextImp() { delete[] FText; }

template <class Change>
void ICADToolTextImp::Redrawn(Change change) {
  // Evaluated once, before the change, so that Hide and Show stay paired.
  const bool onScreen = IsActive() && Phase() >= 1;
  if (onScreen) Hide();
  change();
  if (onScreen) Show();
}

// -- Settings -------------------------------------------------------------------------------

int32_t ICADToolTextImp::GetText(char* buffer, uint32_t* length) {
  if (buffer == nullptr && length == nullptr) return kInvalidArg;
  const char* text = FText != nullptr ? FText : "";
  if (buffer != nullptr) std::strcpy(buffer, text);
  if (length != nullptr) *length = static_cast<uint32_t>(std::strlen(text));
  return kOk;
}

int32_t ICADToolTextImp::SetText(const char* text) {
  // The copy is made before the old text goes, so a text pointing into the old one is read whole.
  char* copy = nullptr;
  if (text != nullptr) {
    Toolra::TMakeAllocSafe guard;
    const size_t length = std::strlen(text);
    copy = Toolra::NewArrayNoThrow<char>(length + 1);
    if (copy != nullptr) std::memcpy(copy, text, length + 1);
  }
  // After a failed allocation copy is null: the old text is still freed and the band redrawn
  // without text.
  Redrawn([&] {
    delete[] FText;
    FText = copy;
  });
  return text != nullptr && copy == nullptr ? kOutOfMemory : kOk;
}

int32_t ICADToolTextImp::CheckSnapModeOn() { return FSnapMode != 0 ? kOk : kNo; }

int32_t ICADToolTextImp::SetSnapModeOn(int32_t on) {
  Redrawn([&] { FSnapMode = on; });
  return kOk;
}

int32_t ICADToolTextImp::GetAngleSnapDivisor(uint32_t* out) {
  return Gestra::CopyOut(FAngleSnapDivisor, out);
}

int32_t ICADToolTextImp::SetAngleSnapDivisor(uint32_t divisor) {
  if (divisor > kMaxAngleSnapDivisor) return kInvalidArg;
  Redrawn([&] { FAngleSnapDivisor = divisor; });
  return kOk;
}

int32_t ICADToolTextImp::GetFontSettings(ToolTextFontSettings* out) {
  if (!HoldsFont(out)) return kInvalidArg;
  Fundal::DSStructInit(out);
  Fundal::DSStructCopy(out, &FFontSettings);
  return kOk;
}

int32_t ICADToolTextImp::SetFontSettings(const ToolTextFontSettings* in) {
  if (!HoldsFont(in)) return kInvalidArg;
  Redrawn([&] { Fundal::DSStructCopy(&FFontSettings, in); });
  return kOk;
}

// -- Points -------------------------------------------------------------------------------------

int32_t ICADToolTextImp::SetP2(const ToolEventCoords* point) {
  if (point == nullptr) return kInvalidArg;
  FP2 = *point;
  // The vector runs from FP2 back to FP1: anchor (0,0) and point (3,4) give (-3,-4).
  FAngle = DirectionAngle(FP1.real.x - FP2.real.x, FP1.real.y - FP2.real.y);
  // A divisor of 0 must stop here, as the step below would be infinite. The snapped fields take
  // the plain values, so their readers need no special case.
  if (FSnapMode == 0 || FAngleSnapDivisor == 0) {
    FSnappedP2 = FP2;
    FSnappedAngle = FAngle;
    return kOk;
  }
  // With divisor 24 the step is 15 degrees. Angle and point get the same turn, which keeps them in
  // agreement, and FP2 itself stays unsnapped.
  const double turn = SnapTurn(FAngle, 2 * std::numbers::pi / FAngleSnapDivisor);
  FSnappedAngle = FAngle + turn;
  TurnAbout(FP1, FP2, turn, FSnappedP2);
  return kOk;
}

void ICADToolTextImp::TakeFirst(const ToolEventCoords& point) {
  FP1 = point;
  // Puts the second point on the anchor, so a new band does not start with the previous direction
  // point.
  SetP2(&point);
}

void ICADToolTextImp::TakeSecond(ToolEventCoords& point) { SetP2(&point); }

int32_t ICADToolTextImp::DoKeyDown(Gestra::ToolEventKeyDown& event) {
  if (!Holds(event.hdr)) return kInvalidArg;
  if (event.key != Gestra::kToolKeyShift) return TTwoPointTool::DoKeyDown(event);
  const bool onScreen = Phase() == 1;
  if (onScreen) Hide();
  // SetSnapModeOn may have stored another non-zero value, hence the test for 0. The snapped point
  // is recomputed at the next SetP2.
  FSnapMode = FSnapMode == 0 ? 1 : 0;
  if (onScreen) Show();
  return kOk;
}

// -- Feedback and records -------------------------------------------------------------------------

int32_t ICADToolTextImp::PostFeedback(uint32_t reason) {
  const bool snapped = FSnapMode != 0;
  ToolDrawText request{{sizeof request, reason, kToolDrawText},
                       FP1,
                       snapped ? FSnappedP2 : FP2,
                       FText,
                       FFontSettings,
                       snapped ? FSnappedAngle : FAngle,
                       Gestra::kToolDrawFlagDraw};
  return PostDrawRequest(&request.hdr);
}

void ICADToolTextImp::FillRecord(TToolRecord& record, TRecordUse use) {
  // The order of the two groups depends on the use: feedback puts the snapped one first, the
  // action-done record the plain one. The next SetText frees the text lent here.
  const ToolTextPointGroup plain{FP1, FP2, FAngle};
  const ToolTextPointGroup snapped{FP1, FSnappedP2, FSnappedAngle};
  const bool feedback = use == TRecordUse::kFeedback;
  record.text = {{sizeof(ToolNotifyText), 0, 0},
                 FSnapMode != 0 ? kToolFlagSnapped : 0,
                 feedback ? snapped : plain,
                 feedback ? plain : snapped,
                 FText,
                 FFontSettings};
}

}  // namespace Penvale
