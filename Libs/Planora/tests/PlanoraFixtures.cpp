/*
 * Builds drawings, entities and snap queries for the tests and checks the state of a drawing after
 * they ran. Entities come back as counted references through NewEntity, on which the shape and
 * vertex builders rest, while RecordOf leads from an interface object to the data record behind
 * it. The drawing checks collect those records in drawing or selection order and compare them by
 * address. A snap query starts with its cursor, then takes modes and references, and keeps the
 * answer in itself. The classes at the end stand in for a hatch registry and for a hatch that
 * records the vertices it is given.
 */
#include "PlanoraFixtures.h"

#include "Contara/IPtrList.h"
#include "Contara/IRecList.h"
#include "Planora/ICADEntityPolylineImp.h"
#include "Planora/ICADEntitySplineImp.h"
#include "Planora/ICADLayers.h"
#include "Stripel/HatchRecords.h"
#include "Stripel/IHatchHandlerACADCompImp.h"
#include "Stripel/IHatchRegistryImp.h"
#include "Vcl/tests/TempFolder.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <ostream>
#include <set>
#include <strings.h>

namespace Fundal {
// Has to be in the namespace of the point type, because the test framework finds PrintTo by
// argument-dependent lookup; elsewhere failure messages would show raw bytes.
void PrintTo(const T_POINT2D& p, std::ostream* out) { *out << "(" << p.x << ", " << p.y << ")"; }
void PrintTo(const T_POINT3D& p, std::ostream* out) {
  *out << "(" << p.x << ", " << p.y << ", " << p.z << ")";
}
} // namespace Fundal

namespace Planora::Testing {

using Fundal::kFailed;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::T_POINT2D;

DrawingPtr MakeDrawing() { return DrawingPtr(new ICADDrawingImp()); }

// A function that returns a value cannot use the ASSERT macros, so a refusal is recorded and the
// call goes on. Adopt takes over the reference the drawing hands out without adding one.
EntityRef NewEntity(ICADDrawing& drawing, uint32_t kind, uint32_t appId, uint32_t flags) {
  ICADEntity* entity = nullptr;
  const int32_t answer = drawing.NewEntity(kind, appId, &entity, flags);
  EXPECT_EQ(answer, kOk) << Fundal::ResultName(answer) << " for kind " << kind;
  return Adopt(entity);
}

EntityRef AddLine(ICADDrawing& drawing, T_POINT2D p1, T_POINT2D p2) {
  EntityRef line = NewEntity(drawing, kCADKindLine);
  line->SetPoint(0, &p1);
  line->SetPoint(1, &p2);
  return line;
}

EntityRef AddPoint(ICADDrawing& drawing, T_POINT2D p) {
  EntityRef point = NewEntity(drawing, kCADKindPoint);
  point->SetPoint(0, &p);
  return point;
}

// The points are set by index in the given order, and what each index means is up to the kind:
// centre and rim for a circle, start, end and a point between for an arc.
EntityRef AddShape(ICADDrawing& drawing, uint32_t kind, const Points& points) {
  EntityRef entity = NewEntity(drawing, kind);
  for (uint32_t i = 0; i < points.size(); ++i)
    EXPECT_EQ(entity->SetPoint(i, &points[i]), kOk) << "point " << i;
  return entity;
}

namespace {
template <class Kind, class Imp>
EntityRef AddVertices(ICADDrawing& drawing, uint32_t kind, const Points& points, bool closed) {
  // The cast pointer is used without a reference of its own; entity keeps the object alive
  // meanwhile. Closing is touched only on request, so an open shape keeps the state it was created
  // with.
  EntityRef entity = NewEntity(drawing, kind);
  auto* vertices = static_cast<Kind*>(entity->CastTo(&Imp::ClassID));
  for (const T_POINT2D& p : points) EXPECT_EQ(vertices->AddPoint(&p, nullptr), kOk);
  if (closed) vertices->SetClosed(1);
  return entity;
}
} // namespace

EntityRef AddPolyline(ICADDrawing& drawing, const Points& points, bool closed) {
  return AddVertices<ICADEntityPolyline, ICADEntityPolylineImp>(drawing, kCADKindPolyline, points, closed);
}

EntityRef AddSpline(ICADDrawing& drawing, const Points& points, bool closed) {
  return AddVertices<ICADEntitySpline, ICADEntitySplineImp>(drawing, kCADKindSpline, points, closed);
}

// A count of 0 asks the entity for its own number of points; any other value reads just that many
// from the start.
Points PointsOf(ICADEntity* entity, uint32_t count) {
  if (count == 0) entity->GetPtCount(&count);
  Points points(count);
  for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(entity->GetPoint(i, &points[i]), kOk);
  return points;
}

CADEntityHandleInfo HandleAt(uint32_t index, T_POINT2D position) {
  CADEntityHandleInfo info{};
  info.size = sizeof info;
  info.index = index;
  info.position = position;
  return info;
}

// The rows may name just some of the handles, while count covers them all. Z and elevation are one
// pair for every handle checked.
void ExpectHandles(ICADEntity* entity, uint32_t count, const std::vector<THandleRow>& rows,
                   std::pair<double, double> z) {
  uint32_t handles = 0;
  EXPECT_EQ(entity->GetNumHandles(&handles), kOk);
  EXPECT_EQ(handles, count);
  for (const THandleRow& row : rows) {
    SCOPED_TRACE(::testing::Message() << "handle " << row.index);
    CADEntityHandleInfo info = HandleAt(0, {});
    ASSERT_EQ(entity->GetHandleInfo(row.index, &info), kOk);
    EXPECT_EQ(info.index, row.index);
    EXPECT_EQ(info.runtimeID, RecordOf(entity)->RuntimeID);
    EXPECT_EQ(info.type, row.type);
    EXPECT_EQ(info.position, row.position);
    EXPECT_EQ(info.flags, row.flags);
    EXPECT_EQ(info.Z, z.first);
    EXPECT_EQ(info.ZElevation, z.second);
    // A neighbour index is compared only when its flag is set; without the flag its value is left
    // open.
    if (row.flags & kCADHandleFirstNeighbour) {
      EXPECT_EQ(info.firstIndex, row.first);
    }
    if (row.flags & kCADHandleSecondNeighbour) {
      EXPECT_EQ(info.secondIndex, row.second);
    }
  }
  CADEntityHandleInfo info = HandleAt(0, {});
  // A marker that shows whether the refused call for index count, one past the last handle, wrote
  // anything.
  info.index = 77;
  EXPECT_EQ(entity->GetHandleInfo(count, &info), Fundal::kInvalidArg);
  EXPECT_EQ(info.index, 77u) << "nothing written past the handles";
  info.size = sizeof info - 1;
  EXPECT_EQ(entity->GetHandleInfo(0, &info), Fundal::kInvalidArg);
}

::testing::AssertionResult Near(const Points& actual, const Points& expected, double tolerance) {
  if (actual.size() != expected.size())
    return ::testing::AssertionFailure() << actual.size() << " points, expected " << expected.size();
  // Written as a negated <= so that a NaN coordinate fails: each comparison with NaN is false,
  // whereas a test for > would let it through.
  for (size_t i = 0; i < actual.size(); ++i)
    if (!(std::fabs(actual[i].x - expected[i].x) <= tolerance &&
          std::fabs(actual[i].y - expected[i].y) <= tolerance))
      return ::testing::AssertionFailure()
             << "point " << i << " is (" << actual[i].x << ", " << actual[i].y << "), expected ("
             << expected[i].x << ", " << expected[i].y << ")";
  return ::testing::AssertionSuccess();
}

// Entries points into the query's own EntryStore, so a query has to stay where it was built: a
// memberwise copy would still point at the first one's entries. The cursor takes place 0 of the
// known elements, before any reference.
TSnapQuery::TSnapQuery(double aperture2, T_POINT2D cursor) {
  table.size = sizeof table;
  table.Aperture2 = aperture2;
  table.Entries = table.EntryStore;
  known.size = sizeof known;
  known.CursorPt = cursor;
  known.Elems[known.Count++].Key = CADSNAP_KEY_CURSOR;
}

// Returns the place of the new entry, the number Snap takes as entry. The caller has to stay
// within the size of EntryStore.
uint32_t TSnapQuery::AddMode(uint32_t mode, int32_t priority, uint8_t flags) {
  table.EntryStore[table.Count] = {mode, priority, flags};
  return table.Count++;
}

uint32_t TSnapQuery::AddReference(T_POINT2D point) {
  known.Elems[known.Count].Key = CADSNAP_KEY_REFPOINT;
  known.Elems[known.Count].Value.Point = point;
  return known.Count++;
}

// Stores the bare pointer and takes no reference, so the list has to outlive the snap.
uint32_t TSnapQuery::AddPartners(Contara::IPtrList* partners) {
  known.Elems[known.Count].Key = CADSNAP_KEY_PARTNERS;
  known.Elems[known.Count].Value.Partners = partners;
  return known.Count++;
}

// Passes the query's own table, known elements and result, so the outcome is read from result
// afterwards. The snapper reference is adopted and dropped at the end.
int32_t TSnapQuery::Snap(ICADDrawing& drawing, ICADEntity* entity, uint32_t entry) {
  ICADEntitySnapper* snapper = nullptr;
  EXPECT_EQ(drawing.GetEntitySnapper(&snapper), kOk);
  const auto held = Fundal::TRefPtr<ICADEntitySnapper>::Adopt(snapper);
  CADSnapParms parms{sizeof parms, RecordOf(entity), entry, &table, &known, &result};
  return snapper->SnapEntity(&parms);
}

uint32_t AddLayer(ICADDrawing& drawing, const char* name, uint32_t status, uint32_t color, const char* style,
                  int16_t width) {
  CADLayerSettings layer{};
  layer.Size = sizeof layer;
  // One byte less than the field is copied into a zeroed record, so a long name is cut but still
  // ends in a zero.
  std::strncpy(layer.Name, name, sizeof layer.Name - 1);
  layer.Status = status;
  layer.Color = color;
  std::strncpy(layer.LineStyle, style, sizeof layer.LineStyle - 1);
  layer.LineWidth = width;
  ICADLayers* layers = nullptr;
  EXPECT_EQ(drawing.GetLayers(&layers), kOk);
  const auto held = Fundal::TRefPtr<ICADLayers>::Adopt(layers);
  uint32_t index = 0xFFFFFFFF;
  EXPECT_EQ(layers->AddLayer(&layer, &index), kOk);
  return index;
}

// Gives an entity content held outside its fixed record, chosen by kind; other kinds are left
// alone. The points and the text made with new are not freed here: they belong to the entity from
// then on.
void GiveOwnedContent(ICADEntity* entity) {
  CADEntityDataHdr* record = RecordOf(entity);
  switch (record->Type) {
  case kCADKindPolyline:
    for (double x : {0.0, 1.0, 2.0}) {
      const CADEntityPolylineVertex vertex{x, x * x, 0.0, 0};
      EXPECT_EQ(KindOf<CADEntityData_Polyline>(entity).Vertices->Append(&vertex, nullptr), kOk);
    }
    return;
  case kCADKindSpline:
    for (double x : {0.0, 1.0, 2.0})
      EXPECT_EQ(KindOf<CADEntityData_Spline>(entity).CtrlPoints->Append(new T_POINT2D{x, -x}, nullptr), kOk);
    return;
  case kCADKindText: {
    char* text = new char[6];
    std::strcpy(text, "Walls");
    KindOf<CADEntityData_Text>(entity).Text = text;
    return;
  }
  case kCADKindHatch: {
    auto& hatch = KindOf<CADEntityData_Hatch>(entity);
    for (double x : {0.0, 3.0}) {
      const Stripel::HatchFigurePt vertex{0, 0, 0, x, 1.0};
      EXPECT_EQ(hatch.PathVertices->Append(&vertex, nullptr), kOk);
    }
    // Itself, by id, counted by the drawing as AddPathEntity counts it.
    EXPECT_EQ(hatch.PathEntities->Append(hatch.Hdr.RuntimeID, nullptr), kOk);
    // GetDrawing hands out a reference, released below. AddHatchReference is called on the
    // implementation class, which CastTo reaches by its own class id.
    ICADDrawing* drawing = nullptr;
    ASSERT_EQ(entity->GetDrawing(&drawing), kOk);
    auto* imp = static_cast<ICADDrawingImp*>(drawing->CastTo(&ICADDrawingImp::ImpClassID));
    EXPECT_EQ(imp->AddHatchReference(hatch.Hdr.RuntimeID, &hatch), kOk);
    drawing->Release();
    return;
  }
  default: return;
  }
}

// Answers null for a null entity, which lets Collect note a position that gave no entity instead
// of failing there.
CADEntityDataHdr* RecordOf(ICADEntity* entity) {
  CADEntityDataHdr* record = nullptr;
  if (entity != nullptr) entity->GetEntityData(&record);
  return record;
}

namespace {

// The records of the entities `get` hands out for positions 0 to count - 1.
template <class Get>
std::vector<CADEntityDataHdr*> Collect(uint32_t count, Get get) {
  std::vector<CADEntityDataHdr*> records;
  for (uint32_t i = 0; i < count; ++i) {
    ICADEntity* entity = nullptr;
    get(i, &entity);
    // The adopted reference ends with this statement; the record pointer stays usable because the
    // drawing keeps the record.
    records.push_back(RecordOf(Adopt(entity).get()));
  }
  return records;
}

} // namespace

std::vector<CADEntityDataHdr*> Records(ICADDrawing& drawing) {
  uint32_t count = 0;
  drawing.GetEntityCount(&count);
  return Collect(count, [&](uint32_t i, ICADEntity** entity) { drawing.GetEntityAt(i, entity); });
}

std::vector<CADEntityDataHdr*> SelectionOf(ICADDrawing& drawing) {
  uint32_t count = 0;
  drawing.GetSelectedCount(&count);
  return Collect(count, [&](uint32_t i, ICADEntity** entity) { drawing.GetSelectedEntity(i, entity); });
}

::testing::AssertionResult IsValid(ICADDrawing& drawing, bool noObjects) {
  uint32_t count = 0;
  drawing.GetEntityCount(&count);
  // Takes each record with the selected bit. Walking the selection removes them again, so what is
  // left over at the end is flagged but missing from the selection.
  std::set<CADEntityDataHdr*> flagged;
  for (uint32_t i = 0; i < count; ++i) {
    ICADEntity* raw = nullptr;
    if (drawing.GetEntityAt(i, &raw) != kOk) return ::testing::AssertionFailure() << "no entity at " << i;
    const EntityRef entity = Adopt(raw);
    CADEntityDataHdr* record = RecordOf(raw);
    if (record->EntityIntf != raw)
      return ::testing::AssertionFailure() << "EntityIntf does not point back at " << i;
    // While entity alone holds the object it reports 0, so more means another holder. The check
    // must come before GetEntityByID, which hands out a further reference.
    if (noObjects && raw->GetRefCount() != 0)
      return ::testing::AssertionFailure() << "an interface object of record " << i << " is still held";
    ICADEntity* byId = nullptr;
    drawing.GetEntityByID(record->RuntimeID, &byId);
    if (Adopt(byId).get() != raw)
      return ::testing::AssertionFailure() << "runtime id of " << i << " leads elsewhere";
    if ((record->Flags & kCADFlagSelected) != 0)
      flagged.insert(record);
    else if (record->SelPrev != nullptr || record->SelNext != nullptr)
      return ::testing::AssertionFailure() << "unselected record " << i << " keeps selection links";
  }
  uint32_t selected = 0;
  drawing.GetSelectedCount(&selected);
  const std::vector<CADEntityDataHdr*> chain = SelectionOf(drawing);
  if (chain.size() != selected) return ::testing::AssertionFailure() << "selection count and chain differ";
  for (size_t i = 0; i < chain.size(); ++i) {
    CADEntityDataHdr* expectedPrev = i == 0 ? nullptr : chain[i - 1];
    CADEntityDataHdr* expectedNext = i + 1 == chain.size() ? nullptr : chain[i + 1];
    if (chain[i]->SelPrev != expectedPrev || chain[i]->SelNext != expectedNext)
      return ::testing::AssertionFailure() << "selection links broken at " << i;
    // erase answers 0 both for a record that never had the bit and for one already removed, which
    // catches a member listed twice.
    if (flagged.erase(chain[i]) != 1)
      return ::testing::AssertionFailure()
             << "selection member " << i << " lacks the bit or is twice in the set";
  }
  if (!flagged.empty())
    return ::testing::AssertionFailure() << flagged.size() << " selected records not in the set";
  // This needs a second pass, because in the first loop each object was still held while its
  // record was looked at.
  if (noObjects) {
    for (CADEntityDataHdr* record : Records(drawing)) {
      // Records() held each object only while reading it.
      if (record->EntityIntf != nullptr)
        return ::testing::AssertionFailure() << "an interface object outlived its use";
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult Holds(ICADDrawing& drawing, const std::vector<CADEntityDataHdr*>& order,
                                 const std::vector<CADEntityDataHdr*>& selection) {
  // Consistency is checked first, so a broken link is reported as such and not as a wrong order.
  // The comparisons below go by address: the same records in the same order are demanded, not
  // equal ones.
  if (auto valid = IsValid(drawing); !valid) return valid;
  if (Records(drawing) != order)
    return ::testing::AssertionFailure() << "drawing order differs from the model";
  if (SelectionOf(drawing) != selection)
    return ::testing::AssertionFailure() << "selection differs from the model";
  return ::testing::AssertionSuccess();
}

// The user pointer must be the TDeleteLog itself. Both lists grow in step, so the same index in
// each belongs to one call.
int32_t TDeleteLog::Proc(ICADEntity* entity, void* user) {
  auto* log = static_cast<TDeleteLog*>(user);
  log->records.push_back(RecordOf(entity));
  log->counts.push_back(entity->GetRefCount());
  return kFailed; // ignored by the drawing
}

// -- TNamedHatchRegistry ----------------------------------------------------------------------------

TPatternRegistry::TPatternRegistry(const std::string& patText) : registry_(new Stripel::IHatchRegistryImp) {
  auto* handler = new Stripel::IHatchHandlerACADCompImp;
  EXPECT_EQ(registry_->RegisterHatchHandler(handler), kOk);
  handler->Release(); // the registry's reference keeps it
  const OrtivexTest::TTempFolder folder;
  const std::string path = folder.File("patterns.pat");
  // The temporary stream is closed at the end of this statement, so the file is complete before it
  // is loaded. Binary mode keeps the line ends of the text as given.
  std::ofstream(path, std::ios::binary) << patText;
  // Room for 16 patterns; unused places stay null and are skipped when the definitions are
  // registered.
  Stripel::HatchDefinitionHdr* defs[16] = {};
  const int32_t loaded = handler->LoadFromFile(path.c_str(), 0, 16, defs);
  EXPECT_TRUE(loaded == kOk || loaded == Fundal::kNo) << Fundal::ResultName(loaded);
  for (Stripel::HatchDefinitionHdr* def : defs) {
    Stripel::HatchID_Dummy* id = nullptr;
    if (def != nullptr) {
      EXPECT_EQ(registry_->AddHatchDef(handler, def, &id), kOk);
    }
  }
}

TPatternRegistry::~TPatternRegistry() {
  registry_->UnregisterAllHatchHandlers();
  registry_->Release();
}

Stripel::HatchID_Dummy* TPatternRegistry::IdOf(const char* name) const {
  Stripel::HatchID_Dummy* id = nullptr;
  registry_->GetHatchDefByName(name, nullptr, &id);
  return id;
}

// The address of an element of defs_ serves as its id, so all elements are put in here, before an
// id is handed out; a later push_back could move them.
TNamedHatchRegistry::TNamedHatchRegistry(std::vector<std::string> names, TLiveCount* live) : live_(live) {
  for (const std::string& name : names) {
    Stripel::HatchDefinitionHdr def{};
    def.size = sizeof def;
    std::strncpy(def.name, name.c_str(), sizeof def.name - 1);
    defs_.push_back(def);
  }
  // The optional counter rises here and falls in the destructor, so a test can see whether
  // registries are still alive.
  if (live_ != nullptr) ++live_->count;
}

TNamedHatchRegistry::~TNamedHatchRegistry() {
  if (live_ != nullptr) --live_->count;
}

Stripel::HatchID_Dummy* TNamedHatchRegistry::IdOf(const std::string& name) {
  for (Stripel::HatchDefinitionHdr& def : defs_)
    if (strcasecmp(def.name, name.c_str()) == 0) return reinterpret_cast<Stripel::HatchID_Dummy*>(&def);
  return nullptr;
}

int32_t TNamedHatchRegistry::GetHatchDefByName(const char* name, Stripel::HatchDefinitionHdr** def,
                                               Stripel::HatchID_Dummy** id) {
  ++lookups;
  if (name == nullptr || (def == nullptr && id == nullptr)) return Fundal::kInvalidArg;
  Stripel::HatchID_Dummy* found = IdOf(name);
  // Undoes the cast in IdOf: id and definition are the same address, and an unknown name gives
  // null for both.
  if (def != nullptr) *def = reinterpret_cast<Stripel::HatchDefinitionHdr*>(found);
  if (id != nullptr) *id = found;
  return found == nullptr ? Fundal::kNo : kOk;
}

// -- TRecordingHatch ----------------------------------------------------------------------------------

int32_t TRecordingHatch::Clear() { return kNotImplemented; }
// This method and its neighbours answer kNotImplemented and leave the out parameters alone; only
// GetPathCount and AddPathVertex do work.
int32_t TRecordingHatch::IsAssociative() { return kNotImplemented; }
int32_t TRecordingHatch::SetIsAssociative(int32_t) { return kNotImplemented; }
int32_t TRecordingHatch::IsSolidFill() { return kNotImplemented; }
int32_t TRecordingHatch::SetSolidFill() { return kNotImplemented; }
int32_t TRecordingHatch::GetHatchName(char*, uint32_t*) { return kNotImplemented; }
int32_t TRecordingHatch::SetHatchName(const char*) { return kNotImplemented; }
int32_t TRecordingHatch::GetHatchAngle(double*) { return kNotImplemented; }
int32_t TRecordingHatch::SetHatchAngle(double) { return kNotImplemented; }
int32_t TRecordingHatch::GetHatchScaleFactor(double*) { return kNotImplemented; }
int32_t TRecordingHatch::SetHatchScaleFactor(double) { return kNotImplemented; }
int32_t TRecordingHatch::GetHatchFillMode(uint32_t*) { return kNotImplemented; }
int32_t TRecordingHatch::SetHatchFillMode(uint32_t) { return kNotImplemented; }

// The count is written even when pathCountAnswer is an error, so a caller has to judge by the
// answer.
int32_t TRecordingHatch::GetPathCount(uint32_t* count) {
  *count = pathCount;
  return pathCountAnswer;
}

int32_t TRecordingHatch::GetPathVertexCount(uint32_t*) { return kNotImplemented; }
int32_t TRecordingHatch::GetPathVertex(uint32_t, CADEntityHatchPathVertex*) { return kNotImplemented; }

int32_t TRecordingHatch::AddPathVertex(const CADEntityHatchPathVertex* vertex, uint32_t* reserved) {
  EXPECT_EQ(reserved, nullptr);
  // With refuseAt 2 the first two vertices are taken and the third is refused. A refused one is
  // not stored, so the size stays at 2 and further calls are refused too.
  if (vertices.size() == refuseAt) return refusal;
  vertices.push_back(*vertex);
  return kOk;
}

int32_t TRecordingHatch::GetPathEntityCount(uint32_t*) { return kNotImplemented; }
int32_t TRecordingHatch::GetPathEntity(uint32_t, ICADEntity**) { return kNotImplemented; }
int32_t TRecordingHatch::AddPathEntity(ICADEntity*, int32_t, uint32_t*) { return kNotImplemented; }
int32_t TRecordingHatch::MakeNonAssociative() { return kNotImplemented; }

} // namespace Planora::Testing
