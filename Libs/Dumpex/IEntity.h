// An entity of the Arc+ export model: a type code, the attributes every kind shares (colour, line
// type, line width, fill style, layer) and an optional list of sub-entities that the entity owns.
//
// Reference counts follow the implicit-first-holder rule of Fundal: a fresh entity (a kind's
// constructor, Clone) has count 0 and belongs to whoever made it. Handing it to a list with
// AddEntity adds the list's reference; the maker then drops its own hold with Release, so that the
// list alone holds it and frees it when the list dies. Every getter that hands out an object adds a
// reference the caller gives back with Release.
#pragma once

#include <cstdint>

#include "Fundal/IStdDataInterface.h"

namespace Dumpex {

// Type codes of the entity kinds. 0, 5 and every code above 8 name no kind.
inline constexpr uint32_t kEntityVertex = 1;
inline constexpr uint32_t kEntityLine = 2;
inline constexpr uint32_t kEntityText = 3;
inline constexpr uint32_t kEntityPolygon = 4;
inline constexpr uint32_t kEntityArc = 6;
inline constexpr uint32_t kEntityCircle = 7;
inline constexpr uint32_t kEntityExtrudedPolygon = 8;

// Opaque position of an entity in an entity list; null marks the end of a walk. Never dereferenced.
struct EntityListNodeType_Dummy;

class IEntityList;

class IEntity : public virtual Fundal::IStdDataInterface {
public:
  // -- Identity and copies ----------------------------------------------------
  // The kind's type code. kInvalidArg for a null out.
  virtual int32_t GetTypeID(uint32_t* out) = 0;
  // A new entity of the same kind with the shared attributes and, in their order, clones of all
  // sub-entities; vertices and lines copy their points too, every other kind keeps its defaults for
  // its own fields (a cloned polygon is open). The clone has count 0 and belongs to the caller.
  // kInvalidArg for a null out; on failure *out is null and nothing of the clone is left.
  virtual int32_t Clone(IEntity** out) = 0;
  // The node of the list that last stored the entity (null before). kInvalidArg for a null out.
  virtual int32_t GetHandle(EntityListNodeType_Dummy** out) = 0;
  // Stores the node; entity lists call it. kOk.
  virtual int32_t SetHandle(EntityListNodeType_Dummy* node) = 0;

  // -- Sub-entities -------------------------------------------------------------
  // kOk when the entity has a sub-entity list (empty or not), kNo otherwise.
  virtual int32_t AcceptsSubEntities() = 0;
  // kOk when an entity of `typeCode` belongs among the sub-entities; kNo for every code except for
  // polygons, which take vertices. The list operations themselves do not ask.
  virtual int32_t AcceptsThisSubEntity(uint32_t typeCode) = 0;
  // kOk when the sub-entity list exists and holds an entity, kNo otherwise.
  virtual int32_t HasSubEntities() = 0;
  // The sub-entity list with a reference added, or null when there is none. kInvalidArg for a null
  // out.
  virtual int32_t GetSubEntities(IEntityList** out) = 0;

  // -- Shared attributes --------------------------------------------------------
  // Getters: kInvalidArg for a null out. Setters store any value and answer kOk.
  virtual int32_t GetColor(uint32_t* out) = 0;
  virtual int32_t SetColor(uint32_t value) = 0;
  virtual int32_t GetLineType(uint32_t* out) = 0;
  virtual int32_t SetLineType(uint32_t value) = 0;
  virtual int32_t GetLineWidth(uint32_t* out) = 0;
  virtual int32_t SetLineWidth(uint32_t value) = 0;
  // Kept and cloned; the DMP file has no place for it.
  virtual int32_t GetFillStyle(uint32_t* out) = 0;
  virtual int32_t SetFillStyle(uint32_t value) = 0;
  virtual int32_t GetLayer(uint32_t* out) = 0;
  virtual int32_t SetLayer(uint32_t value) = 0;
};

// The class identifier of the kind that `typeCode` names (IEntityVertexImp::ClassID for 1 ... the
// extruded polygon's for 8), for CastTo on any entity; null for 0, 5 and codes above 8.
Fundal::ClassIdRef GetEntityClassID(uint32_t typeCode);

} // namespace Dumpex
