// A source image's control geometry as entities of its window's drawing. The records are the data:
// every vanishing line is a line entity and every control point a point entity, both with application
// id 5000 and the record's identifier in application data slot 0. A line's colour tells the class its
// record claims (the orientation treats the classes apart), so whoever makes or changes a line entity
// colours it here, at once: a line drawn in one class's colour but stored as another misleads the user.
#pragma once

#include <cstdint>

namespace Planora {
class ICADDrawing;
class ICADEntity;
} // namespace Planora
namespace VantorLib {
struct VantorSrcCadente;
struct VantorSrcGCPoint;
} // namespace VantorLib

namespace Vantor {

// Entity colours (0xBBGGRR).
inline constexpr uint32_t kCadenteFreeColor = 0x00FFFF;       // yellow: the direction is not given
inline constexpr uint32_t kCadenteVerticalColor = 0x0000FF;   // red: angle 0
inline constexpr uint32_t kCadenteHorizontalColor = 0xFF0000; // blue: angle pi/2
inline constexpr uint32_t kCadenteObliqueColor = 0x008000;    // green: any other direction
inline constexpr uint32_t kGCPointColor = 0x0000FF;           // red, whatever the point
// How far an angle may lie from 0 or pi/2 and still count as vertical or horizontal.
inline constexpr double kCadenteClassTolerance = 1e-4;

// The colour of a vanishing line with `angle` (radians) and `flags` (kCadenteNoDirection: any angle).
uint32_t CadenteClassColor(double angle, uint32_t flags);
uint32_t CadenteClassColor(const VantorLib::VantorSrcCadente& line);

// Makes the entity of `line` (from p1 to p2, coloured by its class) or of `point` (at the photo point,
// its Z as the elevation, kGCPointColor) in `drawing`. On success `entity` (when given) holds it with
// a reference for the caller. NewEntity's failure is answered, nothing made; *entity is null then.
int32_t AddCadenteEntity(Planora::ICADDrawing* drawing, const VantorLib::VantorSrcCadente& line,
                         Planora::ICADEntity** entity = nullptr);
int32_t AddGCPointEntity(Planora::ICADDrawing* drawing, const VantorLib::VantorSrcGCPoint& point,
                         Planora::ICADEntity** entity = nullptr);

// Brings an existing entity in line with its edited record: a line's end points and class colour, a
// point's position and elevation.
void UpdateCadenteEntity(Planora::ICADEntity* entity, const VantorLib::VantorSrcCadente& line);
void UpdateGCPointEntity(Planora::ICADEntity* entity, const VantorLib::VantorSrcGCPoint& point);

} // namespace Vantor
