// The project: owns one entity list, made by the constructor with the project as its owner.
#pragma once

#include "Dumpex/IProject.h"
#include "Fundal/IStdDataInterfaceImp.h"

namespace Dumpex {

class IProjectImp : public IProject, public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID; // "IProject"

  // When the list cannot be made, GetEntities answers kOutOfMemory.
  IProjectImp();

  void* CastTo(Fundal::ClassIdRef classId) override;
  int32_t GetEntities(IEntityList** out) override;
  // Frees the entity list and every entity in it (objects still held elsewhere live on).
  ~IProjectImp() override;

private:
  IEntityList* entities_ = nullptr;
};

} // namespace Dumpex
