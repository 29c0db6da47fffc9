// The objects a document hands out, each standing for a table, a table entry or an entity of the
// document's drawing. The document keeps a hold on every object it made: tables and model space one
// each, entries and entities in pools per class whose objects are pointed at the next entity handed
// out once only the document's hold remains, so adding a million entities makes a handful of
// objects. When the document goes it detaches them (each then answers kFailed) and drops its holds.
#pragma once

#include <cstdint>
#include <vector>

#include "Autrel/IACADEntity.h"
#include "Autrel/IACADModelSpace.h"
#include "Autrel/IACADTables.h"
#include "Autrel/TACADDrawing.h"
#include "Fundal/IStdInterfaceImp.h"

namespace Autrel {

struct TACADDocState;
class TACADObjectPool;

class TACADDocObject : public virtual Fundal::IStdInterfaceImp {
public:
  // When only the document's hold remains the object goes back to its pool.
  uint32_t Release() override;

  void Attach(TACADDocState* state, TACADEntityRef target) {
    state_ = state;
    target_ = target;
  }
  void Detach() {
    state_ = nullptr;
    pool_ = nullptr;
  }
  void SetPool(TACADObjectPool* pool) { pool_ = pool; }

protected:
  TACADDocState* state_ = nullptr;
  TACADEntityRef target_{};
  TACADObjectPool* pool_ = nullptr;
};

// The objects of one class: all it made and those only the document holds.
class TACADObjectPool {
public:
  using Factory = TACADDocObject* (*)();
  explicit TACADObjectPool(Factory make) : make_(make) {}
  ~TACADObjectPool();
  TACADObjectPool(const TACADObjectPool&) = delete;
  TACADObjectPool& operator=(const TACADObjectPool&) = delete;

  // Makes sure an object is ready for HandOut. kOutOfMemory.
  int32_t Prepare();
  // The ready object pointed at `target`, with a reference added for the receiver.
  TACADDocObject* HandOut(TACADDocState* state, TACADEntityRef target);
  void Returned(TACADDocObject* object) { free_.push_back(object); }

private:
  Factory make_;
  std::vector<TACADDocObject*> all_;
  std::vector<TACADDocObject*> free_; // room for all_.size() entries, so Returned cannot fail
};

struct TACADDocState {
  TACADDocState();

  TACADDrawing drawing;
  TACADObjectPool entities;
  TACADObjectPool polylines;
  TACADObjectPool vertices;
  TACADObjectPool texts;
  TACADObjectPool hatches;
  TACADObjectPool layers;
  TACADObjectPool styles;
};

// -- Entities -------------------------------------------------------------------------------------

template <class Iface>
class TACADEntityObj : public Iface, public TACADDocObject {
public:
  int32_t SetColorIndex(int16_t color) override;
  int32_t SetLayerIndex(uint32_t index) override;
  int32_t SetLineTypeName(const char* name) override;

protected:
  // The entity's data of `Entity` type, found in `array` of the drawing.
  template <class Entity>
  Entity& Data(std::vector<Entity> TACADDrawing::*array) {
    return (state_->drawing.*array)[target_.index];
  }
};

class TACADPlainEntityObj final : public TACADEntityObj<IACADEntity> {};

class TACADPolylineObj final : public TACADEntityObj<IACADPolyline> {
public:
  int32_t SetPolylineReal1(double thickness) override;
  int32_t SetStartWidth(double width) override;
  int32_t SetEndWidth(double width) override;
  int32_t SetClosed(int32_t closed) override;

private:
  int32_t SetWidth(double TACADPolyline::*field, double width);
};

class TACADVertexObj final : public TACADEntityObj<IACADVertex> {
public:
  int32_t SetVertexOption1(int32_t value) override;
  int32_t SetVertexOption2(int32_t value) override;
};

class TACADTextObj final : public TACADEntityObj<IACADText> {
public:
  int32_t SetInsertionPoint(const Fundal::T_POINT3D* point) override;
  int32_t SetHeight(double height) override;
  int32_t SetRotation(double angleRad) override;
  int32_t SetHorizontalAlignment(int32_t alignment) override;
  int32_t SetAlignmentPoint(const Fundal::T_POINT3D* point) override;
  int32_t SetStyleName(const char* name) override;
  int32_t SetTextString(const char* text) override;

private:
  int32_t SetPoint(Fundal::T_POINT3D TACADText::*field, const Fundal::T_POINT3D* point);
};

class TACADHatchObj final : public TACADEntityObj<IACADHatch> {
public:
  int32_t SetHatchData(const ACADHatchData* data) override;
};

// -- Tables -------------------------------------------------------------------------------------

class TACADLayerObj final : public IACADLayer, public TACADDocObject {
public:
  int32_t SetColorIndex(int16_t color) override;
  int32_t SetLayerOption2(int32_t flags) override;
  int32_t SetLayerOption1(int32_t plotted) override;
};

class TACADLayerTableObj final : public IACADLayerTable, public TACADDocObject {
public:
  int32_t AddLayer(const char* name, IACADLayer** layer) override;
  uint32_t GetLayerCount() override;
};

class TACADTextStyleObj final : public IACADTextStyle, public TACADDocObject {
public:
  int32_t SetName(const char* name) override;
  int32_t SetFontFileName(const char* fileName) override;
  int32_t GetName(char* buffer, uint32_t bufferSize) override;
};

class TACADTextStyleTableObj final : public IACADTextStyleTable, public TACADDocObject {
public:
  uint32_t GetStyleCount() override;
  int32_t GetStyle(uint32_t index, IACADTextStyle** style) override;
  int32_t AddStyle(IACADTextStyle** style, int32_t flags) override;
};

// -- Model space --------------------------------------------------------------------------------

class TACADModelSpaceObj final : public IACADModelSpace, public TACADDocObject {
public:
  int32_t AddPolyline(int32_t vertexCount, int32_t flags, IACADPolyline** polyline) override;
  int32_t AddVertex(const Fundal::T_POINT3D* point, IACADVertex** vertex) override;
  int32_t AddSeqEnd(IACADEntity** seqEnd) override;
  int32_t AddArc(const Fundal::T_POINT3D* centre, double radius, double startRad, double endRad,
                 IACADEntity** arc) override;
  int32_t AddCircle(const Fundal::T_POINT3D* centre, double radius, IACADEntity** circle) override;
  int32_t AddHatch(IACADHatch** hatch) override;
  int32_t AddLine(const Fundal::T_POINT3D* first, const Fundal::T_POINT3D* second, IACADEntity** line) override;
  int32_t AddText(IACADText** text) override;
  int32_t AddPoint(const Fundal::T_POINT3D* point, IACADEntity** entity) override;
  int32_t AddConstructionLine(const Fundal::T_POINT3D* first, const Fundal::T_POINT3D* second,
                              IACADEntity** entity) override;
  int32_t AddEllipse(const Fundal::T_POINT3D* centre, const Fundal::T_POINT3D* majorAxis, double ratio,
                     double startParam, double endParam, IACADEntity** ellipse) override;

private:
  // Appends `entity` to `array` and lists it in the model space, then hands its object out of
  // `pool` when `out` is given. kOutOfMemory adds nothing.
  template <class Obj, class Out, class Entity>
  int32_t Append(std::vector<Entity> TACADDrawing::*array, TACADKind kind, Entity entity, TACADObjectPool& pool,
                 Out** out);
  // The polyline whose vertex sequence is open, or null.
  TACADPolyline* OpenPolyline();
};

} // namespace Autrel
