/*
 * Compares the same figures as read by different routes, each reduced to plain points or records
 * before anything is compared. Window checks walk the drawing's entities through one visitor and
 * identify them by tag; model checks copy records and vertices out of the image objects, then
 * compare them field by field. Table and export checks start from the model's records or the
 * session's vectors and look for the matching cell or DXF entity. Order matters where state
 * changes: the window's grips are copied before its drawing is rebuilt, and the project is saved
 * before a second project object loads its file. Objects handed out by a getter are adopted into
 * counted references, so whatever outlives a helper takes a reference of its own.
 */
#include "endtoend/FiguresInOnePlace.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <tuple>

#include "Fundal/ResultCodes.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "Trigal/TrxCircle2D.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorVectorTypes.h"
#include "dialogs/TProjectFormImp.h"
#include "endtoend/DrawingSession.h"
#include "endtoend/ProgramSession.h"
#include "imagewindows/TBaseImageForm.h"
#include "imagewindows/TRectifiedImageForm.h"
#include "shell/DataTables.h"
#include "shell/TMainForm.h"
#include "shell/TMainFormDataLinker.h"

namespace VantorTesting {

using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::TRefPtr;
using Planora::ICADEntity;
using Vantor::TEntityTag;

namespace {

using TTagKey = std::tuple<uint16_t, uint32_t, uintptr_t>;
// A tuple gives the tag both equality and an ordering, so one key serves for comparing tags and
// for indexing a map. All three parts count: a line and a point with the same data stay apart.
TTagKey KeyOf(const TEntityTag& tag) { return {tag.kind, tag.appId, tag.data}; }

// `visit` (entity, its row in the drawing's order) for every entity of the window's drawing, until it
// answers false.
void ForEachEntity(Vantor::TBaseImageForm& window, const std::function<bool(ICADEntity&, uint32_t)>& visit) {
  // The drawing is borrowed from the window and not released here, unlike the entities below,
  // which are adopted.
  Planora::ICADDrawing* drawing = window.CADDrawing();
  uint32_t count = 0;
  if (drawing == nullptr || drawing->GetEntityCount(&count) != kOk) return;
  for (uint32_t i = 0; i < count; ++i) {
    ICADEntity* entity = nullptr;
    // An entity that cannot be fetched is passed over, but its index is still used up, so the row
    // given to `visit` remains the drawing's own index.
    if (drawing->GetEntityAt(i, &entity) != kOk || entity == nullptr) continue;
    // The adopted reference lasts only until `visit` returns. A visitor that keeps the entity must
    // call AddRef on it first, as EntityOf does.
    if (!visit(*TRefPtr<ICADEntity>::Adopt(entity).get(), i)) return;
  }
}

// The grips are copied by value, so the map outlives a rebuild of the drawing. Keying by tag
// rather than by row lets two loads be compared even if the entity order differs; of entities with
// equal tags the later one replaces the earlier.
std::map<TTagKey, std::vector<T_POINT2D>> GripsOfEveryEntity(Vantor::TBaseImageForm& window) {
  std::map<TTagKey, std::vector<T_POINT2D>> grips;
  ForEachEntity(window, [&](ICADEntity& entity, uint32_t) {
    grips[KeyOf(Vantor::TagOf(entity))] = GripsOf(entity);
    return true;
  });
  return grips;
}

// Used for failure messages only: std::to_string prints six decimals, so two points that differ by
// less can read the same.
std::string Text(const T_POINT2D& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// -- The saved project ---------------------------------------------------------------------------------

template <class Record>
void ExpectSameRecords(const std::vector<Record>& saved, const std::vector<Record>& held, const char* what) {
  // The fatal check returns from this function alone, before indexing could run past the shorter
  // list; the caller goes on with its next comparison.
  ASSERT_EQ(saved.size(), held.size()) << what;
  for (size_t i = 0; i < held.size(); ++i) {
    SCOPED_TRACE(std::string(what) + " " + std::to_string(i));
    // Chosen at compile time by the record's shape: those with an object point are compared as
    // control points, the others by their two ends. The branch not taken is not instantiated, so
    // neither kind needs the other's fields. Equality is exact because a saved number has to read
    // back unchanged.
    if constexpr (requires { held[i].objPt; }) {
      EXPECT_EQ(saved[i].photoPt.x, held[i].photoPt.x);
      EXPECT_EQ(saved[i].photoPt.y, held[i].photoPt.y);
      EXPECT_EQ(saved[i].objPt.x, held[i].objPt.x);
      EXPECT_EQ(saved[i].objPt.y, held[i].objPt.y);
      EXPECT_EQ(saved[i].objPt.z, held[i].objPt.z);
    } else {
      EXPECT_EQ(saved[i].p1.x, held[i].p1.x);
      EXPECT_EQ(saved[i].p1.y, held[i].p1.y);
      EXPECT_EQ(saved[i].p2.x, held[i].p2.x);
      EXPECT_EQ(saved[i].p2.y, held[i].p2.y);
    }
  }
}

// The records `count` and `get` read of the saved image and of the held one alike.
template <class Record, class Image, class Count, class Get>
void ExpectSameRecordsOf(Image& saved, Image& held, Count count, Get get, const char* what) {
  ExpectSameRecords(Records<Record>(saved, count, get), Records<Record>(held, count, get), what);
}

// Returns one vertex list per vector, in index order. An image whose vectors cannot be fetched
// gives an empty list, the same as one that has none.
std::vector<std::vector<VantorLib::VantorVectorVertex>> VerticesOf(VantorLib::IVantorImage& image) {
  std::vector<std::vector<VantorLib::VantorVectorVertex>> all;
  VantorLib::IVantorVectors* found = nullptr;
  if (image.GetVectors(&found) != kOk || found == nullptr) return all;
  const auto vectors = TRefPtr<VantorLib::IVantorVectors>::Adopt(found);
  uint32_t count = 0;
  vectors->GetCount(&count);
  for (uint32_t i = 0; i < count; ++i) {
    VantorLib::IVantorVector* vector = nullptr;
    if (vectors->GetVectorByIndex(i, &vector) != kOk || vector == nullptr) continue;
    // The vertices are copied out while the adopted reference still holds the vector; it is
    // released at the end of this statement.
    all.push_back(Vertices(*TRefPtr<VantorLib::IVantorVector>::Adopt(vector).get()));
  }
  return all;
}

void ExpectSameVectors(VantorLib::IVantorImage& saved, VantorLib::IVantorImage& held) {
  const auto a = VerticesOf(saved), b = VerticesOf(held);
  ASSERT_EQ(a.size(), b.size()) << "vectors";
  for (size_t i = 0; i < b.size(); ++i) {
    // Stops at the first vector whose vertex count differs, since the loop below indexes both
    // lists with the same `k`.
    ASSERT_EQ(a[i].size(), b[i].size()) << "vector " << i;
    for (size_t k = 0; k < b[i].size(); ++k) {
      SCOPED_TRACE("vector " + std::to_string(i) + " vertex " + std::to_string(k));
      EXPECT_EQ(a[i][k].image.x, b[i][k].image.x);
      EXPECT_EQ(a[i][k].image.y, b[i][k].image.y);
      EXPECT_EQ(a[i][k].world.x, b[i][k].world.x);
      EXPECT_EQ(a[i][k].world.y, b[i][k].world.y);
      EXPECT_EQ(a[i][k].world.z, b[i][k].world.z);
    }
  }
}

TRefPtr<VantorLib::IVantorSrcImage> SourceOf(VantorLib::IVantorProject& project, uint32_t srcId) {
  VantorLib::IVantorSrcImage* source = nullptr;
  // Failure gives an empty reference and reports nothing; the caller has to test it before use.
  if (project.GetSourceImageByID(srcId, &source) != kOk || source == nullptr) return {};
  return TRefPtr<VantorLib::IVantorSrcImage>::Adopt(source);
}

TRefPtr<VantorLib::IVantorRectifiedImage> RectifiedOf(VantorLib::IVantorSrcImage& source, uint32_t cmpId) {
  VantorLib::IVantorCmpImage* computed = nullptr;
  if (source.GetComputedImageByID(cmpId, &computed) != kOk || computed == nullptr) return {};
  const auto held = TRefPtr<VantorLib::IVantorCmpImage>::Adopt(computed);
  // The cast gives null when the computed image is of another kind, which is answered like an
  // image that was not found.
  auto* rectified = dynamic_cast<VantorLib::IVantorRectifiedImage*>(computed);
  if (rectified == nullptr) return {};
  // `held` drops its reference on return, so the result needs one of its own: the getter's makes
  // one, this makes two, and one is left for the caller.
  rectified->AddRef();
  return TRefPtr<VantorLib::IVantorRectifiedImage>::Adopt(rectified);
}

void ExpectSameImages(VantorLib::IVantorProject& saved, VantorLib::IVantorProject& held, uint32_t srcId,
                      uint32_t cmpId) {
  using namespace VantorLib;
  const TRefPtr<IVantorSrcImage> savedSource = SourceOf(saved, srcId), heldSource = SourceOf(held, srcId);
  // Everything below dereferences both images, so the comparison ends here if either project lacks
  // the photo.
  ASSERT_TRUE(savedSource && heldSource);
  ExpectSameRecordsOf<VantorSrcCadente>(*savedSource.get(), *heldSource.get(), &IVantorSrcImage::GetCadentiCount,
                                        &IVantorSrcImage::GetCadente, "vanishing line");
  ExpectSameRecordsOf<VantorSrcGCPoint>(*savedSource.get(), *heldSource.get(), &IVantorSrcImage::GetGCPointCount,
                                        &IVantorSrcImage::GetGCPoint, "photo's control point");
  {
    // The inner block ends this trace before the rectified image is compared, so later failures
    // are not labelled as the photo's.
    SCOPED_TRACE("the photo's vectors");
    ExpectSameVectors(*savedSource.get(), *heldSource.get());
  }
  const TRefPtr<IVantorRectifiedImage> savedRectified = RectifiedOf(*savedSource.get(), cmpId),
                                       heldRectified = RectifiedOf(*heldSource.get(), cmpId);
  ASSERT_TRUE(savedRectified && heldRectified);
  ExpectSameRecordsOf<VantorRctfdGCPoint>(*savedRectified.get(), *heldRectified.get(),
                                          &IVantorRectifiedImage::GetGCPointCount, &IVantorRectifiedImage::GetGCPoint,
                                          "rectified image's control point");
  ExpectSameRecordsOf<VantorRctfdMeasure>(*savedRectified.get(), *heldRectified.get(),
                                          &IVantorRectifiedImage::GetKnownMeasureCount,
                                          &IVantorRectifiedImage::GetKnownMeasure, "known measure");
  SCOPED_TRACE("the rectified image's vectors");
  ExpectSameVectors(*savedRectified.get(), *heldRectified.get());
}

// -- The tables --------------------------------------------------------------------------------------------

double Number(const std::string& cell) { return std::strtod(cell.c_str(), nullptr); }

// The shown number within the table's four decimals of `want`.
testing::AssertionResult Shows(const std::string& cell, double want) {
  // Half a unit of the fourth decimal, plus a relative slack for large coordinates. For 25 the
  // limit is about 0.00005; for 5000006.391 the slack adds about 0.005, so the limit is about
  // 0.00505. A cell that begins with no number reads as 0.
  if (std::abs(Number(cell) - want) <= 0.00005 * (1 + 1e-9 * std::abs(want)) + 1e-9 * std::abs(want))
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the table shows \"" << cell << "\" for " << want;
}

// Each record's row of a table (rows from 1 in the records' order) shows in each column the number the
// column's reader takes of the record.
template <class Record>
void ExpectTableRows(const char* what, const std::vector<Record>& records, const Vantor::TMnFormLinkData& block,
                     std::string (*cell)(const Vantor::TMnFormLinkData&, int, int),
                     std::initializer_list<std::pair<int, double (*)(const Record&)>> columns) {
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(std::string(what) + " " + std::to_string(i));
    // The readers are plain function pointers, so a lambda passed here must capture nothing. The
    // checks are non-fatal, so one wrong column does not hide the others.
    for (const auto& [column, read] : columns)
      EXPECT_TRUE(Shows(cell(block, column, static_cast<int>(i) + 1), read(records[i]))) << "column " << column;
  }
}

// -- The export ---------------------------------------------------------------------------------------------

std::vector<T_POINT2D> PairsOf(const TDxfEntity& e, size_t first) {
  std::vector<T_POINT2D> points;
  // `first` skips values that come before the coordinates. With values 1, 10, 20, 30, 40 and
  // `first` 1 the result is (10, 20) and (30, 40); a last value without a partner is left out.
  for (size_t k = first; k + 1 < e.values.size(); k += 2) points.push_back({e.values[k], e.values[k + 1]});
  return points;
}

bool SamePoints(const std::vector<T_POINT2D>& a, const std::vector<T_POINT2D>& b) {
  // Points are matched by position, so the same outline begun at another vertex or run in reverse
  // does not count as the same.
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (!Near(a[k], b[k])) return false;
  return true;
}

// Whether the DXF entity `e` is the vector `v` where its world points are.
bool IsExportOf(const TDxfEntity& e, const TVectorFacts& v) {
  using namespace VantorLib;
  const std::vector<T_POINT2D>& w = v.world;
  switch (v.kind) {
  case kVectorLine: return e.type == "LINE" && SamePoints(PairsOf(e, 0), w);
  case kVectorPolyline:
  case kVectorPolygon:
  case kVectorRectangle:
    // The first value is the closed flag, 0 for an open polyline and 1 for a polygon or rectangle,
    // which is why the coordinates are read from index 1.
    return e.type == "POLYLINE" && !e.values.empty() && e.values[0] == (v.kind == kVectorPolyline ? 0 : 1) &&
           SamePoints(PairsOf(e, 1), w);
  case kVectorCircle:
    // The export gives centre and radius, while the vector holds its centre and a second point
    // whose distance is the radius: world points (0, 0) and (3, 4) need an exported radius of 5.
    return e.type == "CIRCLE" && e.values.size() == 3 && w.size() == 2 && Near({e.values[0], e.values[1]}, w[0]) &&
           std::abs(e.values[2] - std::hypot(w[1].x - w[0].x, w[1].y - w[0].y)) <= kTolerance;
  case kVectorArc: {
    // The counts are checked first because the circle is built from all three world points; its
    // centre and radius are then compared with the first three exported values.
    if (e.type != "ARC" || e.values.size() != 5 || w.size() != 3) return false;
    const Trigal::T_CIRCLE2D circle(w[0], w[1], w[2]);
    return Near({e.values[0], e.values[1]}, circle.Center) &&
           std::abs(e.values[2] - static_cast<double>(circle.R)) <= kTolerance;
  }
  case kVectorText: return e.type == "TEXT" && !w.empty() && Near({e.values.at(0), e.values.at(1)}, w[0]);
  // A hatch has no leading flag here, so its pairs start at index 0, unlike a polyline's.
  case kVectorHatch: return e.type == "HATCH" && SamePoints(PairsOf(e, 0), w);
  // A kind not listed matches nothing, so a vector of that kind makes the export check fail until
  // a case is added for it.
  default: return false;
  }
}

} // namespace

TRefPtr<ICADEntity> EntityOf(Vantor::TBaseImageForm& window, const TEntityTag& tag) {
  TRefPtr<ICADEntity> found;
  ForEachEntity(window, [&](ICADEntity& entity, uint32_t) {
    if (KeyOf(Vantor::TagOf(entity)) != KeyOf(tag)) return true;
    // The walk releases its own reference once this visitor returns, so the entity is given
    // another before `found` adopts it.
    entity.AddRef();
    found = TRefPtr<ICADEntity>::Adopt(&entity);
    return false;
  });
  // The failure is non-fatal and the test runs on, so callers must check the reference before
  // using it.
  if (!found) ADD_FAILURE() << "no entity of kind " << tag.kind << ", id " << tag.appId << " for " << tag.data;
  return found;
}

std::vector<T_POINT2D> GripsOf(ICADEntity& entity) {
  std::vector<T_POINT2D> grips;
  uint32_t count = 0;
  if (entity.GetNumHandles(&count) != kOk) return grips;
  for (uint32_t i = 0; i < count; ++i) {
    Planora::CADEntityHandleInfo info{};
    // The structure is zeroed anew for each grip and its size is filled in before the call that
    // reads it.
    info.size = sizeof info;
    if (entity.GetHandleInfo(i, &info) != kOk) {
      ADD_FAILURE() << "grip " << i << " cannot be read";
      // A grip that cannot be read is left out, so the ones after it move down a place; positions
      // in the result equal grip numbers only when no failure was reported.
      continue;
    }
    grips.push_back(info.position);
    // The position is copied out before the info is released, and only info that was read
    // successfully is released.
    entity.ReleaseHandleInfo(&info);
  }
  return grips;
}

T_POINT2D GripOf(Vantor::TBaseImageForm& window, const TEntityTag& tag, uint32_t grip) {
  const TRefPtr<ICADEntity> entity = EntityOf(window, tag);
  // EntityOf has already recorded the failure, so the origin is returned without a second one.
  if (!entity) return {};
  const std::vector<T_POINT2D> grips = GripsOf(*entity.get());
  if (grip < grips.size()) return grips[grip];
  ADD_FAILURE() << "no grip " << grip;
  return {};
}

std::vector<TEntityTag> SelectedTags(Vantor::TBaseImageForm& window) {
  std::vector<TEntityTag> tags;
  ForEachEntity(window, [&](ICADEntity& entity, uint32_t) {
    // CheckSelected answers through its result code: kOk means the entity is selected.
    if (entity.CheckSelected() == kOk) tags.push_back(Vantor::TagOf(entity));
    return true;
  });
  return tags;
}

std::vector<VantorLib::VantorRctfdGCPoint> ControlPointsOf(Vantor::TRectifiedImageForm& window) {
  using VantorLib::IVantorRectifiedImage;
  // The records are read from the model at each call, so a result taken before a drag does not
  // follow it; call again to see the change. The window must have a rectified image, as the
  // pointer is dereferenced directly.
  return Records<VantorLib::VantorRctfdGCPoint>(*window.RectifiedImage(), &IVantorRectifiedImage::GetGCPointCount,
                                                &IVantorRectifiedImage::GetGCPoint);
}

std::vector<VantorLib::VantorRctfdMeasure> KnownMeasuresOf(Vantor::TRectifiedImageForm& window) {
  using VantorLib::IVantorRectifiedImage;
  return Records<VantorLib::VantorRctfdMeasure>(*window.RectifiedImage(), &IVantorRectifiedImage::GetKnownMeasureCount,
                                                &IVantorRectifiedImage::GetKnownMeasure);
}

T_POINT2D ImageAt(Vantor::TBaseImageForm& window, const QPoint& client) {
  T_POINT2D image{};
  // The drag tests work out the mouse's travel as the difference of two such points, which holds
  // only while zoom and scroll stay the same between the two calls.
  window.ClientToImage(client.x(), client.y(), &image);
  return image;
}

void ExpectWindowShowsTheProject(Vantor::TBaseImageForm& window, double tolerance) {
  // Must come before the rebuild, which replaces the drawing whose grips are wanted here.
  const auto shown = GripsOfEveryEntity(window);
  window.RebuildDisplayList(1);
  const auto loaded = GripsOfEveryEntity(window);
  // With equal counts, finding each shown key among the loaded ones is enough to prove both sets
  // the same, so no second pass the other way is needed.
  ASSERT_EQ(shown.size(), loaded.size()) << "the window shows as many figures as the project holds";
  for (const auto& [key, grips] : shown) {
    const auto found = loaded.find(key);
    ASSERT_NE(found, loaded.end()) << "the project holds no figure for kind " << std::get<0>(key) << ", id "
                                   << std::get<1>(key);
    ASSERT_EQ(found->second.size(), grips.size());
    for (size_t k = 0; k < grips.size(); ++k)
      EXPECT_TRUE(Near(grips[k], found->second[k], tolerance))
          << "grip " << k << " of kind " << std::get<0>(key) << ": shown at " << Text(grips[k]) << ", held at "
          << Text(found->second[k]);
  }
}

void ExpectSavedAsHeld(TProgramSession& session, uint32_t srcId, uint32_t cmpId) {
  Vantor::TProjectFormImp* projectWindow = session.ProjectWindow();
  ASSERT_NE(projectWindow, nullptr);
  VantorLib::IVantorProject* held = projectWindow->Project();
  char path[VantorLib::kPrjFileNameRoom] = {};
  // The project must already have a file name: the same path is read back below.
  ASSERT_EQ(held->GetFileName(path, nullptr), kOk);
  session.Command(kSaveProject);
  // CheckModified answers kOk while there are unsaved changes, so any other code is what a
  // finished save leaves.
  EXPECT_NE(held->CheckModified(), kOk) << "the project is saved";
  // A separate project object makes the comparison read what the file holds rather than what is in
  // memory.
  VantorLib::IVantorProject* made = Vantor::NewAppProject(Vantor::AppImgIOExpert);
  ASSERT_NE(made, nullptr);
  const auto saved = TRefPtr<VantorLib::IVantorProject>::Adopt(made);
  uint32_t version = 0;
  ASSERT_EQ(saved->LoadFromFile(path, &version), kOk);
  ExpectSameImages(*saved.get(), *held, srcId, cmpId);
}

void ExpectTablesShowTheModel(TDrawingSession& s) {
  Vantor::TMnFormLinkData block;
  // The block is filled once and then serves all three tables, so the model must not change
  // between here and the last cell read.
  ASSERT_TRUE(Vantor::MainFormDataLinker().GetLinkData(s.window, 1, block));
  using namespace VantorLib;
  using TPoint = VantorRctfdGCPoint;
  // Columns 2 and 3 show the object point and 4 and 5 the photo point; a change in the table's
  // column order has to be followed here.
  ExpectTableRows<TPoint>("control point", ControlPointsOf(*s.window), block, &Vantor::PointsTableCell,
                          {{2, [](const TPoint& p) { return p.objPt.x; }},
                           {3, [](const TPoint& p) { return p.objPt.y; }},
                           {4, [](const TPoint& p) { return p.photoPt.x; }},
                           {5, [](const TPoint& p) { return p.photoPt.y; }}});
  using TMeasure = VantorRctfdMeasure;
  ExpectTableRows<TMeasure>("known measure", KnownMeasuresOf(*s.window), block, &Vantor::MeasuresTableCell,
                            {{4, [](const TMeasure& m) { return m.p1.x; }},
                             {5, [](const TMeasure& m) { return m.p1.y; }},
                             {6, [](const TMeasure& m) { return m.p2.x; }},
                             {7, [](const TMeasure& m) { return m.p2.y; }}});
  // The vectors' rows are the drawing's entities, in its order.
  for (const TVectorFacts& v : s.Vectors()) {
    // Length is checked for lines and open polylines only; vectors of other kinds are passed over.
    if (v.kind != VantorLib::kVectorLine && v.kind != VantorLib::kVectorPolyline) continue;
    // Its length as the window shows the figure: its image points through the frame.
    double length = 0;
    // Each segment's ends are converted before it is measured, so the sum is in world units.
    // Starting at 1 pairs each point with the one before it: three points give two segments.
    for (size_t k = 1; k < v.image.size(); ++k) {
      const T_POINT2D a = WorldOfImage(v.image[k - 1]), b = WorldOfImage(v.image[k]);
      length += std::hypot(b.x - a.x, b.y - a.y);
    }
    // The vector list need not follow the drawing's order, so the row is found by looking up the
    // entity that carries the vector's runtime id: the entity at index 4 is read from row 5.
    ForEachEntity(*s.window, [&](ICADEntity& entity, uint32_t i) {
      if (Vantor::TagOf(entity).data != v.runtimeId) return true;
      EXPECT_TRUE(Shows(Vantor::VectorsTableCell(block, 5, static_cast<int>(i) + 1), length)) << "vector row " << i + 1;
      return false;
    });
  }
}

void ExpectExportedWhereTheWorldIs(TDrawingSession& s) {
  // Exported once, before the loop, so all vectors are checked against the same file.
  const std::vector<TDxfEntity> exported = s.Exported();
  for (const TVectorFacts& v : s.Vectors()) {
    size_t matches = 0;
    // Counts all matches instead of stopping at the first, so a vector exported twice fails as
    // surely as one left out. Two equal figures drawn in the same place would each count two, so a
    // test has to keep its figures distinct.
    for (const TDxfEntity& e : exported) matches += IsExportOf(e, v) ? 1 : 0;
    std::string where;
    for (const T_POINT2D& p : v.world) where += " (" + Text(p) + ")";
    EXPECT_EQ(matches, 1u) << "the export of the vector of kind " << v.kind << " at" << where;
  }
}

} // namespace VantorTesting
