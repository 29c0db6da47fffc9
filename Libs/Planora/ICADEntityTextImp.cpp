/*
 * Implements the text kind: its two handles, its text and its font settings. The handles are read
 * from P1 and P2, and a moved handle goes back through SetPoint of the two-point base. The text is
 * a heap string that the record owns, null when there is none, and the font lies in the record
 * itself. The setters for both mark the entity modified and leave the box alone.
 */
#include "Planora/ICADEntityTextImp.h"

#include "Fundal/DSStruct.h"
#include "Toolra/TMakeAllocSafe.h"

#include <cstring>

namespace Planora {

using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT2D;

const char* const ICADEntityTextImp::ClassID = "ICADEntityTextImp";

namespace {

constexpr uint32_t kTextHandles = 2;
constexpr uint32_t kFontStyleBits = 0xFFF;

bool IsFontSettings(const CADEntityTextFontSettings* settings) {
  return settings != nullptr && settings->size >= sizeof(CADEntityTextFontSettings);
}

} // namespace

ICADEntityTextImp::ICADEntityTextImp(ICADDrawing* drawing, CADEntityDataHdr* record)
    : ICADEntityImp(drawing, record), TCADTwoPointKindImp(drawing, record) {}

void* ICADEntityTextImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ICADEntityText*>(this);
  return ICADEntityImp::CastTo(classId);
}

// -- Handles -------------------------------------------------------------------------------------

int32_t ICADEntityTextImp::GetNumHandles(uint32_t* count) { return CountOut(count, kTextHandles); }

int32_t ICADEntityTextImp::GetHandleInfo(uint32_t index, CADEntityHandleInfo* info) {
  CADEntityData_Text* text = nullptr;
  if (const int32_t answer = KindRecord(text); answer != kOk) return answer;
  // An index other than 0 reads P2, so this line stays inside the record even for a wrong index.
  // BeginHandleInfo then gets the index with the handle count, and an answer other than kOk ends
  // the call before a neighbour is set.
  const T_POINT2D& at = index == 0 ? text->P1 : text->P2;
  if (const int32_t answer = BeginHandleInfo(index, kTextHandles, kCADHandleVertex, at, info); answer != kOk)
    return answer;
  if (index == 0)
    SetSecondNeighbour(*info, 1, text->P2, kCADHandleVertex);
  else
    SetFirstNeighbour(*info, 0, text->P1, kCADHandleVertex);
  return kOk;
}

int32_t ICADEntityTextImp::HandleMoved(const CADEntityHandleInfo* info) {
  if (!IsHandleInfo(info)) return kInvalidArg;
  return SetPoint(info->index, &info->position);
}

// -- Text and font -------------------------------------------------------------------------------

int32_t ICADEntityTextImp::GetText(char* buffer, uint32_t* length) {
  if (buffer == nullptr && length == nullptr) return kInvalidArg;
  CADEntityData_Text* text = nullptr;
  if (const int32_t answer = KindRecord(text); answer != kOk) return answer;
  const char* stored = text->Text != nullptr ? text->Text : "";
  const size_t n = std::strlen(stored);
  // The terminator is copied too, so a text of 5 characters needs 6 bytes; without a stored text
  // the single zero byte of "" is written.
  if (buffer != nullptr) std::memcpy(buffer, stored, n + 1);
  if (length != nullptr) *length = static_cast<uint32_t>(n);
  return kOk;
}

int32_t ICADEntityTextImp::SetText(const char* newText) {
  CADEntityData_Text* text = nullptr;
  if (const int32_t answer = KindRecord(text); answer != kOk) return answer;
  char* copy = nullptr;
  if (newText != nullptr) {
    // The copy is made before the stored text goes: `newText` may be that very text.
    const size_t n = std::strlen(newText);
    Toolra::TMakeAllocSafe guard;
    copy = Toolra::NewArrayNoThrow<char>(n + 1);
    if (copy == nullptr) return kOutOfMemory;
    std::memcpy(copy, newText, n + 1);
  } else if (text->Text == nullptr) {
    // There was no text and none is wanted, so the entity is not marked modified.
    return kOk;
  }
  // From here nothing can fail. With a null `newText` the copy is still null, which removes the
  // text.
  delete[] text->Text;
  text->Text = copy;
  SetModified(1);
  return kOk;
}

int32_t ICADEntityTextImp::GetFontSettings(CADEntityTextFontSettings* settings) {
  if (!IsFontSettings(settings)) return kInvalidArg;
  CADEntityData_Text* text = nullptr;
  if (const int32_t answer = KindRecord(text); answer != kOk) return answer;
  // Has to run before the fields are filled, since it clears what follows the size word.
  Fundal::DSStructInit(settings);
  std::memcpy(settings->face, text->FontFace, sizeof settings->face);
  settings->height = text->FontHeight;
  settings->secondSize = text->FontSize2;
  settings->style = text->FontStyle & kFontStyleBits;
  return kOk;
}

int32_t ICADEntityTextImp::SetFontSettings(const CADEntityTextFontSettings* settings) {
  if (!IsFontSettings(settings)) return kInvalidArg;
  CADEntityData_Text* text = nullptr;
  if (const int32_t answer = KindRecord(text); answer != kOk) return answer;
  std::memcpy(text->FontFace, settings->face, sizeof text->FontFace);
  text->FontHeight = settings->height;
  text->FontSize2 = settings->secondSize;
  // Replaces bits 0-11 and keeps the higher ones: a stored 0x5123 with a given 0x7F0F becomes
  // 0x5000 | 0xF0F = 0x5F0F.
  text->FontStyle = (text->FontStyle & ~kFontStyleBits) | (settings->style & kFontStyleBits);
  SetModified(1);
  return kOk;
}

} // namespace Planora
