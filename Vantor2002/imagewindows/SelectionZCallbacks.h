// The rectified-image window's walks over its selection that carry 3D parameters from the selected
// entities into their vectors: Z or elevation, and the solid sign. Both are CADEntityFilterProc
// callbacks for ICADDrawing::EnumSelectedEntities, answering 1 to go on and 0 to stop. An entity's
// vector is the one whose runtime id its application data slot 0 holds; an entity without one (or
// whose vector was deleted) changes alone.
//
// Control-point markers (points of id 5000) take only a Z, and their control point takes it with them;
// known and computed measure lines (lines of ids 5001 and 5002) are never changed.
#pragma once

#include <cstdint>

namespace Planora {
class ICADDrawing;
class ICADEntity;
} // namespace Planora
namespace VantorLib {
class IVantorRectifiedImage;
class IVantorVectors;
} // namespace VantorLib

namespace Vantor {

inline constexpr int32_t kZElevModeZ = 0;
inline constexpr int32_t kZElevModeElevation = 1;
// TZElevChangeParms::flags: step mode (Z only). The first entity of the walk keeps its Z, which
// starts the running value; each later one gets the running value plus `value`, which then becomes
// the running value.
inline constexpr uint32_t kZElevStepMode = 0x1;

struct TZElevChangeParms {
  int32_t mode; // kZElevModeZ or kZElevModeElevation
  double value;
  uint32_t flags;
  VantorLib::IVantorRectifiedImage* image; // the markers' control points; null: markers change alone
  Planora::ICADDrawing* drawing;
  VantorLib::IVantorVectors* vectors;
  double counter; // entities given a Z in step mode; 0 before the walk
  double running; // step mode's running Z; 0 before the walk
};

struct TSolidPosNegParms {
  int32_t negative; // non-zero: negative solids
  VantorLib::IVantorVectors* vectors;
};

// Null parameters stop the walk; a null entity is passed over.
int32_t ModifyZElevationCB(Planora::ICADEntity* entity, void* parms);
// The Z farthest from 0 (NaN where an entity's Z is NaN) that a walk of ModifyZElevationCB with `parms` would
// give an entity of `drawing`'s selection; 0 when it gives none (elevation mode, nothing selected). It
// changes nothing: the check that refuses steps past what a project holds before any entity takes one.
double FarthestZOfSelection(Planora::ICADDrawing& drawing, TZElevChangeParms parms);
// Sets or clears the entity's negative-solid flag 0x80 and its vector's flag 4. Null parameters stop
// the walk; an exception is shown in the program's exception box and stops it too.
int32_t ModifySolidPosNegCB(Planora::ICADEntity* entity, void* parms);

} // namespace Vantor
