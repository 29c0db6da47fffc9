// Turns entity records into drawing operations on a CAD draw target: each drawn entity inside one
// display-list group whose object is the entity, with its colour, width and line style resolved. The
// drawing sets the target before each entity and a null target after it. Application kinds go to a
// callback the application installs. Each operation answers a Fundal result code.
#pragma once

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdInterface.h"
#include "Planora/CADEntityData.h"

#include <cstdint>

namespace Planora {

class ICADDrawTarget;

// Draws one entity of an application kind (groups included); its answer is RenderOneEntity's.
using CADCustomEntityRenderCB = int32_t (*)(ICADEntity* entity, CADEntityDataHdr* record, void* user);

class ICADDrawingRenderer : public virtual Fundal::IStdInterface {
public:
  // The target with a reference added (null when none). Null out: kInvalidArg.
  virtual int32_t GetDrawTarget(ICADDrawTarget** target) = 0;
  // Adds a reference to the new target (null allowed) and releases the old one.
  virtual int32_t SetDrawTarget(ICADDrawTarget* target) = 0;
  // Fills whichever out is given; both null: kInvalidArg.
  virtual int32_t GetCustomEntityRenderCB(CADCustomEntityRenderCB* callback, void** user) = 0;
  // A null callback removes it.
  virtual int32_t SetCustomEntityRenderCB(CADCustomEntityRenderCB callback, void* user) = 0;
  // The target's conversions of the same names; kFailed without a target. CvtDevice2Drawing writes
  // `out` only when the target answers kOk.
  virtual int32_t CvtSpace2Drawing(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) = 0;
  virtual int32_t CvtDrawing2Space(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) = 0;
  virtual int32_t CvtDrawing2Device(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) = 0;
  virtual int32_t CvtDevice2Drawing(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) = 0;
  // Draws one entity. A null or short record: kInvalidArg; no target: kFailed; a suppressed entity:
  // kOk with nothing drawn; a kind the renderer does not draw: kNo.
  virtual int32_t RenderOneEntity(ICADEntity* entity, CADEntityDataHdr* record) = 0;
};

} // namespace Planora
