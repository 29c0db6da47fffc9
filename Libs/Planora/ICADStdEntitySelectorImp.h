// The standard hit test a drawing makes for itself. The per-kind pick and window tests come with the
// selection geometry; until then SelectEntity answers kNotImplemented, which the drawing's Select counts
// as no hit. A program installs its own selector with ICADDrawing::SetEntitySelector.
#pragma once

#include "Fundal/IStdDataInterfaceImp.h"
#include "Planora/ICADEntitySelector.h"

namespace Planora {

class ICADDrawing;

class ICADStdEntitySelectorImp : public ICADEntitySelector, public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID;

  // `drawing` (held without a reference) gives the hatch registry to hatch tests.
  explicit ICADStdEntitySelectorImp(ICADDrawing* drawing);

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t SelectEntity(CADEntityDataHdr* record, CADSelectParams* params) override;

private:
  [[maybe_unused]] ICADDrawing* drawing_;
};

} // namespace Planora
