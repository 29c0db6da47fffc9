// The base entity: the type code, the handle, the owned sub-entity list and the shared attributes.
// The kinds derive from it as a virtual base and pass their type code to its constructor.
#pragma once

#include <cstdint>

#include "Dumpex/IEntity.h"
#include "Fundal/IStdDataInterfaceImp.h"

namespace Dumpex {

// The base fields of an entity as one plain record, in the entity's field order.
struct EntityData {
  uint32_t type;
  EntityListNodeType_Dummy* handle;
  IEntityList* subEntities;
  uint32_t color;
  uint32_t lineType;
  uint32_t lineWidth;
  uint32_t fillStyle;
  uint32_t layer;
};

class IEntityImp : public virtual IEntity, public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID; // "IEntity"

  // Type code 0: an entity of no kind. Colour, line type and width 1, fill style and layer 0.
  IEntityImp();

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetTypeID(uint32_t* out) override;
  int32_t Clone(IEntity** out) override;
  int32_t GetHandle(EntityListNodeType_Dummy** out) override;
  int32_t SetHandle(EntityListNodeType_Dummy* node) override;
  int32_t AcceptsSubEntities() override;
  int32_t AcceptsThisSubEntity(uint32_t typeCode) override;
  int32_t HasSubEntities() override;
  int32_t GetSubEntities(IEntityList** out) override;
  int32_t GetColor(uint32_t* out) override;
  int32_t SetColor(uint32_t value) override;
  int32_t GetLineType(uint32_t* out) override;
  int32_t SetLineType(uint32_t value) override;
  int32_t GetLineWidth(uint32_t* out) override;
  int32_t SetLineWidth(uint32_t value) override;
  int32_t GetFillStyle(uint32_t* out) override;
  int32_t SetFillStyle(uint32_t value) override;
  int32_t GetLayer(uint32_t* out) override;
  int32_t SetLayer(uint32_t value) override;

  // Frees the sub-entity list, and with it every sub-entity.
  ~IEntityImp() override;

  // The eight base fields, with handle and sub-entities null in the copy. kInvalidArg for null.
  virtual int32_t CloneEntityData(EntityData* out);

  // Gives the entity an empty sub-entity list owned by it, unless it has one. kOk, or kOutOfMemory
  // when the list cannot be made (the entity then stays without one).
  int32_t AcceptSubEntities();

protected:
  explicit IEntityImp(uint32_t type);

private:
  // Clones of this entity's sub-entities, in order, into the list of `clone`.
  int32_t CloneSubEntitiesInto(IEntityImp& clone);

  uint32_t type_;
  EntityListNodeType_Dummy* handle_ = nullptr;
  IEntityList* subEntities_ = nullptr;
  uint32_t color_ = 1;
  uint32_t lineType_ = 1;
  uint32_t lineWidth_ = 1;
  uint32_t fillStyle_ = 0;
  uint32_t layer_ = 0;
};

} // namespace Dumpex
