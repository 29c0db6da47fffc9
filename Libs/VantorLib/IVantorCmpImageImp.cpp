/*
 * Answers a computed image's kind from its record and ties record and object together, leaving the
 * other image operations to the base template.
 */
#include "VantorLib/IVantorCmpImageImp.h"

#include "Fundal/ResultCodes.h"

namespace VantorLib {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOk;

const char* const IVantorCmpImageImp::ClassID = "IVantorCmpImageImp";

IVantorCmpImageImp::IVantorCmpImageImp(VS_CMPIMAGE* record) : TVantorImageImp(record) {
  record->imageObject = this;
}

void* IVantorCmpImageImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IVantorCmpImage*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

int32_t IVantorCmpImageImp::GetCompKindID(uint32_t* kind) {
  if (Record() == nullptr) return kFailed;
  if (kind == nullptr) return kInvalidArg;
  *kind = Record()->kind;
  return kOk;
}

int32_t IVantorCmpImageImp::SetCompKindID(uint32_t kind) {
  if (Record() == nullptr) return kFailed;
  // The kind is only compared, never stored, so an accepted call changes no kind and goes straight
  // to SetModified.
  if (kind != Record()->kind) return kInvalidArg;
  return SetModified(1);
}

}  // namespace VantorLib
