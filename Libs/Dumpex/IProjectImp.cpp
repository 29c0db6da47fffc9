/*
 * Makes the entity list together with the project and hands it out with a reference added; a list
 * that could not be made stays null and is reported by GetEntities.
 */
#include "Dumpex/IProjectImp.h"

#include "Dumpex/IEntityListImp.h"
#include "Fundal/ResultCodes.h"
#include "Toolra/TMakeAllocSafe.h"

namespace Dumpex {

const char* const IProjectImp::ClassID = "IProject";

IProjectImp::IProjectImp() {
  Toolra::TMakeAllocSafe guard;
  entities_ = Toolra::NewNoThrow<IEntityListImp>();
  if (entities_ != nullptr) entities_->SetOwner(this);
}

IProjectImp::~IProjectImp() {
  if (entities_ == nullptr) return;
  // Cleared first, so that a list still held elsewhere keeps no pointer to the dead project.
  entities_->SetOwner(nullptr);
  Fundal::StdClassFree(entities_);
}

void* IProjectImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IProject*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

int32_t IProjectImp::GetEntities(IEntityList** out) {
  if (out == nullptr) return Fundal::kInvalidArg;
  *out = entities_;
  if (entities_ == nullptr) return Fundal::kOutOfMemory;
  entities_->AddRef();
  return Fundal::kOk;
}

} // namespace Dumpex
