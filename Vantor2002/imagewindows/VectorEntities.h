// The project's vectors are the data and an image window's drawing is a view of them: each vector becomes
// one entity that carries the vector's runtime id in application data slot 0, and the vector keeps the
// entity's runtime id as its application reference. The application id of an entity tells what it
// stands for (the constants below); the image's vector layers become the drawing's layer table.
//
// By-layer and by-block values: the vector's colour -1 and -2 become the entity's BYLAYER and BYBLOCK
// colours, its widths 0x80000000 and 0x80000001 the 16-bit -32768 and -32767. Any other width is
// clamped to [-32766, 32767]: cut to 16 bits it could wrap onto a sentinel or change its sign.
#pragma once

#include <cstdint>

namespace Pictal {
struct GfxDrawTargetText2PFontSettings;
}
namespace Planora {
struct CADEntityTextFontSettings;
class ICADDrawing;
class ICADEntity;
class ICADLayers;
} // namespace Planora
namespace VantorLib {
class IVantorLayers;
class IVantorVector;
} // namespace VantorLib

namespace Vantor {

// -- Application ids of the image windows' entities, by entity kind ------------------------------------
inline constexpr uint32_t kAppIdControlPoint = 5000;    // point: a control point (slot 0 its id)
inline constexpr uint32_t kAppIdPointVector = 5001;     // point: a vector of kind 10
inline constexpr uint32_t kAppIdVanishingLine = 5000;   // line: a source image's vanishing line
inline constexpr uint32_t kAppIdKnownMeasure = 5001;    // line: a rectified image's known measure
inline constexpr uint32_t kAppIdComputedMeasure = 5002; // line: a rectified image's computed measure
inline constexpr uint32_t kAppIdLineVector = 5003;      // line: a vector of kind 11
inline constexpr uint32_t kAppIdClosedPolygon = 5000;   // polyline: a vector of kind 4

// Whether an entity of that kind and application id shows a control point (in either window).
bool IsControlPointEntity(uint16_t kind, uint32_t appId);
inline constexpr uint32_t kAppIdOpenPolyline = 5001;    // polyline: a vector of kind 7
inline constexpr uint32_t kAppIdVector = 5000;          // every other kind: the vector of that kind

// The entity flag of a negative solid (the vector's flag 4).
inline constexpr uint32_t kEntityFlagNegativeSolid = 0x80;

// -- Value mappings ----------------------------------------------------------------------------------
uint32_t CADColorOfVector(uint32_t vectorColor);
int16_t CADWidthOfVector(int32_t vectorWidth);
// A text entity's font from a vector's font record: the same values, the record's flags as the style.
Planora::CADEntityTextFontSettings CADFontOfVectorFont(const Pictal::GfxDrawTargetText2PFontSettings& font);

// -- Conversion ------------------------------------------------------------------------------------------
// Makes one entity in `drawing` from `vector` and links the two. On success `entity` (when given) holds
// the entity with a reference for the caller. A null drawing or vector, or a vector kind without an
// entity kind (0, 1, 9, 14, 15, above 16): kInvalidArg, nothing made. NewEntity's failure is answered.
// When memory runs out while the entity is filled it is deleted again: kOutOfMemory, nothing made and
// the vector unchanged. *entity is null on every failure. A vertex the vector lacks reads as (0, 0).
int32_t VectorToCADEntity(Planora::ICADDrawing* drawing, VantorLib::IVantorVector* vector,
                          Planora::ICADEntity** entity);

// The hatch entity `entity` made again from the hatch vector `vector`: its settings and paths, as the
// conversion fills them. Not a hatch on either side: kInvalidArg, nothing changed. kOutOfMemory when a
// path vertex could not be added (the entity then holds the paths added until then).
int32_t RefillHatchEntity(Planora::ICADEntity& entity, VantorLib::IVantorVector& vector);

// The points of `entity` set again from the image points of the vector it shows, as the conversion places
// them (a rectangle given by two corners shows four; a polyline, spline or text point by point; a hatch
// its paths, as RefillHatchEntity), then its box. For an edit made on the vector's points that no
// transformation of the entity gives. kOk, or the first failure (kInvalidArg: no entity kind for the
// vector's).
int32_t RefillEntityPoints(Planora::ICADEntity& entity, VantorLib::IVantorVector& vector);

// Replaces the layers of `layers` with copies of `vectorLayers` (name, status bits 0-3, colour, line
// style, its scale as the layer's application value, width). Without any vector layer, `addDefault`
// adds one unnamed, visible and printable layer of colour 0, "CONTINUOUS", scale 1 and width 1. A null
// table, or no vector table without `addDefault`: kInvalidArg, nothing changed. The first failure of
// the drawing's table is answered.
int32_t VectorLayersToCADLayers(VantorLib::IVantorLayers* vectorLayers, Planora::ICADLayers* layers,
                                bool addDefault);

} // namespace Vantor
