// Builders and checkers shared by the library's tests.
#pragma once

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntity.h"
#include "Planora/ICADEntityHatch.h"
#include "Planora/ICADEntityHatchImp.h"
#include "Planora/ICADEntitySnapper.h"
#include "Planora/ICADLayers.h"
#include "Stripel/testing/TFakeHatchRegistry.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Planora::Testing {

using DrawingPtr = Fundal::TOwnedPtr<ICADDrawingImp>;
// An entity reference handed out by the drawing, given back when the holder goes.
using EntityRef = Fundal::TRefPtr<ICADEntity>;

DrawingPtr MakeDrawing();

// Takes over the reference an operation handed out through *out.
inline EntityRef Adopt(ICADEntity* entity) { return EntityRef::Adopt(entity); }

// A new entity of the kind, last in drawing order (first with kCADInsertFirst); fails the test on error.
EntityRef NewEntity(ICADDrawing& drawing, uint32_t kind, uint32_t appId = 0, uint32_t flags = 0);
EntityRef AddLine(ICADDrawing& drawing, Fundal::T_POINT2D p1, Fundal::T_POINT2D p2);
EntityRef AddPoint(ICADDrawing& drawing, Fundal::T_POINT2D p);

using Points = std::vector<Fundal::T_POINT2D>;
// An entity of a kind with fixed points (arc, circle, rectangle, square, triangle, text, construction line
// ...) whose points 0, 1 ... are set to `points` with SetPoint.
EntityRef AddShape(ICADDrawing& drawing, uint32_t kind, const Points& points);
// A polyline or spline whose vertices are added in order with the kind's AddPoint, then closed on request.
EntityRef AddPolyline(ICADDrawing& drawing, const Points& points, bool closed = false);
EntityRef AddSpline(ICADDrawing& drawing, const Points& points, bool closed = false);
// What a table of cases makes its entity with, and the makers of the kinds above.
using Maker = std::function<EntityRef(ICADDrawing&)>;
inline Maker Shape(uint32_t kind, Points points) {
  return [=](ICADDrawing& d) { return AddShape(d, kind, points); };
}
inline Maker Polyline(Points points, bool closed = false) {
  return [=](ICADDrawing& d) { return AddPolyline(d, points, closed); };
}
inline Maker Spline(Points points, bool closed = false) {
  return [=](ICADDrawing& d) { return AddSpline(d, points, closed); };
}
// The hatch interface of a hatch entity.
inline ICADEntityHatch* HatchOf(ICADEntity* entity) {
  return static_cast<ICADEntityHatch*>(entity->CastTo(&ICADEntityHatchImp::ClassID));
}
// The entity's points 0 to count - 1 (GetPtCount's count when `count` is 0).
Points PointsOf(ICADEntity* entity, uint32_t count = 0);
// A handle record with its size, index and position set.
CADEntityHandleInfo HandleAt(uint32_t index, Fundal::T_POINT2D position);
// One expected grip handle; the neighbours are checked as far as `flags` names them.
struct THandleRow {
  uint32_t index, type;
  Fundal::T_POINT2D position;
  uint8_t flags;
  uint32_t first = 0, second = 0;
};
// The entity has `count` handles and each row's handle is as the row says, with Z and ZElevation `z`.
void ExpectHandles(ICADEntity* entity, uint32_t count, const std::vector<THandleRow>& rows,
                   std::pair<double, double> z);
// Points equal within `tolerance` in x and y.
::testing::AssertionResult Near(const Points& actual, const Points& expected, double tolerance = 1e-12);

// Appends a layer; answers its index.
uint32_t AddLayer(ICADDrawing& drawing, const char* name, uint32_t status, uint32_t color = 0,
                  const char* style = "CONTINUOUS", int16_t width = 0);

CADEntityDataHdr* RecordOf(ICADEntity* entity);
template <class Kind>
Kind& KindOf(ICADEntity* entity) {
  return *reinterpret_cast<Kind*>(RecordOf(entity));
}

// Kinds the standard creator makes.
inline constexpr uint32_t kMadeKinds[] = {kCADKindPoint,  kCADKindLine,   kCADKindPolyline, kCADKindRect,
                                          kCADKindSquare, kCADKindCircle, kCADKindArc,      kCADKindTriangle,
                                          kCADKindText,   kCADKindHatch,  kCADKindXLine,    kCADKindSpline};

// Gives an entity of a kind with owned lists or text some of them: three polyline vertices, three spline
// control points, a text, two hatch vertices and one hatch path entity.
void GiveOwnedContent(ICADEntity* entity);

// The records in drawing order and in selection order (oldest first), read through the interface.
std::vector<CADEntityDataHdr*> Records(ICADDrawing& drawing);
std::vector<CADEntityDataHdr*> SelectionOf(ICADDrawing& drawing);

// The drawing's invariants: positions and runtime ids agree, every interface object points back to its
// record, the selection chain is linked both ways with the right count, and a record has the selection
// bit exactly when it is in the chain. With `noObjects` no record may have an interface object.
::testing::AssertionResult IsValid(ICADDrawing& drawing, bool noObjects = true);
// IsValid, and the drawing and selection orders are the expected ones.
::testing::AssertionResult Holds(ICADDrawing& drawing, const std::vector<CADEntityDataHdr*>& order,
                                 const std::vector<CADEntityDataHdr*>& selection);

// A snap query: a mode table with the aperture, the known elements with the cursor (element 0), and one
// result place.
struct TSnapQuery {
  CADSnapEnableParms table{};
  CADSnapKnownElems known{};
  CADSnapResult result{};

  TSnapQuery(double aperture2, Fundal::T_POINT2D cursor);
  // Appends a mode table entry; answers its index.
  uint32_t AddMode(uint32_t mode, int32_t priority = 0, uint8_t flags = 0);
  // Appends a known element; answers its index.
  uint32_t AddReference(Fundal::T_POINT2D point);
  uint32_t AddPartners(Contara::IPtrList* partners);
  // The drawing's snapper on the entity with entry `entry`.
  int32_t Snap(ICADDrawing& drawing, ICADEntity* entity, uint32_t entry = 0);
};

// A delete procedure that logs the records and the reference count of the entity it gets.
struct TDeleteLog {
  std::vector<CADEntityDataHdr*> records;
  std::vector<uint32_t> counts;
  static int32_t Proc(ICADEntity* entity, void* user);
};

// Counts the live objects of a test double, so a test sees when one is destroyed.
struct TLiveCount {
  int count = 0;
};

// A hatch registry that knows the pattern names it is given; GetHatchDefByName finds them without
// regard to case (the id is the definition's address). Every other operation is the fake's.
class TNamedHatchRegistry : public Stripel::TFakeHatchRegistry {
public:
  explicit TNamedHatchRegistry(std::vector<std::string> names, TLiveCount* live = nullptr);
  ~TNamedHatchRegistry() override;

  Stripel::HatchID_Dummy* IdOf(const std::string& name);
  uint32_t lookups = 0;

  int32_t GetHatchDefByName(const char* name, Stripel::HatchDefinitionHdr** def,
                            Stripel::HatchID_Dummy** id) override;

private:
  std::vector<Stripel::HatchDefinitionHdr> defs_;
  TLiveCount* live_;
};

// The real hatch registry with the pattern-file handler, holding the patterns of `patText` (read from a
// temporary file that is removed again). Declare it before the drawings it is given to.
class TPatternRegistry {
public:
  explicit TPatternRegistry(const std::string& patText);
  ~TPatternRegistry();
  TPatternRegistry(const TPatternRegistry&) = delete;
  TPatternRegistry& operator=(const TPatternRegistry&) = delete;

  Stripel::IHatchRegistry* get() const { return registry_; }
  Stripel::HatchID_Dummy* IdOf(const char* name) const;

private:
  Stripel::IHatchRegistry* registry_;
};

// A hatch that keeps the vertices handed to it and refuses the vertex numbered `refuseAt` (from 0)
// with `refusal`; its other kind operations answer kNotImplemented.
class TRecordingHatch : public ICADEntityHatch, public virtual Fundal::IStdInterfaceImp {
public:
  uint32_t pathCount = 0;
  int32_t pathCountAnswer = Fundal::kOk;
  uint32_t refuseAt = 0xFFFFFFFF;
  int32_t refusal = Fundal::kFailed;
  std::vector<CADEntityHatchPathVertex> vertices;

  int32_t Clear() override;
  int32_t IsAssociative() override;
  int32_t SetIsAssociative(int32_t associative) override;
  int32_t IsSolidFill() override;
  int32_t SetSolidFill() override;
  int32_t GetHatchName(char* buffer, uint32_t* length) override;
  int32_t SetHatchName(const char* name) override;
  int32_t GetHatchAngle(double* angleRad) override;
  int32_t SetHatchAngle(double angleRad) override;
  int32_t GetHatchScaleFactor(double* factor) override;
  int32_t SetHatchScaleFactor(double factor) override;
  int32_t GetHatchFillMode(uint32_t* mode) override;
  int32_t SetHatchFillMode(uint32_t mode) override;
  int32_t GetPathCount(uint32_t* count) override;
  int32_t GetPathVertexCount(uint32_t* count) override;
  int32_t GetPathVertex(uint32_t index, CADEntityHatchPathVertex* vertex) override;
  int32_t AddPathVertex(const CADEntityHatchPathVertex* vertex, uint32_t* reserved) override;
  int32_t GetPathEntityCount(uint32_t* count) override;
  int32_t GetPathEntity(uint32_t index, ICADEntity** entity) override;
  int32_t AddPathEntity(ICADEntity* entity, int32_t reserved, uint32_t* index) override;
  int32_t MakeNonAssociative() override;
};

} // namespace Planora::Testing

// Exact comparison and printing of the point records in test messages (found by argument lookup).
namespace Fundal {
inline bool operator==(const T_POINT2D& a, const T_POINT2D& b) { return a.x == b.x && a.y == b.y; }
inline bool operator==(const T_POINT3D& a, const T_POINT3D& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}
void PrintTo(const T_POINT2D& p, std::ostream* out);
void PrintTo(const T_POINT3D& p, std::ostream* out);
} // namespace Fundal
