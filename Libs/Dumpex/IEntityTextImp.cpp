/*
 * Implements the text kind by adding placement points, two strings, a font size and an alignment
 * code to the base entity. Most methods pass straight to the member that stores the value and
 * return its code; only the alignment is computed here, joined on writing and split by decimal
 * digit on reading.
 */
#include "Dumpex/IEntityTextImp.h"

#include "Dumpex/OutValue.h"
#include "Fundal/ResultCodes.h"

namespace Dumpex {

const char* const IEntityTextImp::ClassID = "IEntityText";

IEntityTextImp::IEntityTextImp() : IEntityImp(kEntityText) {}

IEntityTextImp::~IEntityTextImp() = default;

void* IEntityTextImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IEntityText*>(this);
  return IEntityImp::CastTo(classId);
}

int32_t IEntityTextImp::GetPoint(uint32_t index, Fundal::T_POINT3D* out) { return points_.Get(index, out); }

int32_t IEntityTextImp::SetPoint(uint32_t index, const Fundal::T_POINT3D* point) {
  return points_.Set(index, point);
}

int32_t IEntityTextImp::GetText(char* buffer, uint32_t* length) { return text_.Get(buffer, length); }

int32_t IEntityTextImp::SetText(const char* text) { return text_.Set(text); }

int32_t IEntityTextImp::GetFaceName(char* buffer, uint32_t* length) { return faceName_.Get(buffer, length); }

int32_t IEntityTextImp::SetFaceName(const char* name) { return faceName_.Set(name); }

int32_t IEntityTextImp::GetFontSize(double* out) { return OutValue(out, fontSize_); }

int32_t IEntityTextImp::SetFontSize(double size) { return StoreValue(fontSize_, size); }

int32_t IEntityTextImp::GetAlignment(uint32_t* first, uint32_t* second) {
  if (first == nullptr && second == nullptr) return Fundal::kInvalidArg;
  // A code of 23 gives 20 here and 3 below; the initial 10 gives 10 and 0.
  if (first != nullptr) *first = alignment_ - alignment_ % 10;
  if (second != nullptr) *second = alignment_ % 10;
  return Fundal::kOk;
}

int32_t IEntityTextImp::SetAlignment(uint32_t first, uint32_t second) {
  // Parts 20 and 3 share no bits and give 23. Parts with common bits do not add up: 10 | 2 is 10,
  // which reads back as 10 and 0.
  alignment_ = first | second;
  return Fundal::kOk;
}

} // namespace Dumpex
