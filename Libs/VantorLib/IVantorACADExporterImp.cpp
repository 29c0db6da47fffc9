/*
 * Turns the vector records into a new CAD drawing and saves it as DXF or DWG. Export calls Run,
 * which makes the document, adds the text styles and the layer, and then lets AddEntities send the
 * records through AddVector to the adder for their kind. The order matters: entities refer to the
 * layer by its index and texts look up their style by face. A vector that cannot be drawn is noted
 * by LeaveOut and the export goes on, while an answer other than kOk from a step ends it before
 * the file is written.
 */
#include "VantorLib/IVantorACADExporterImp.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "Autrel/ACADColors.h"
#include "Autrel/ACADHatchData.h"
#include "Autrel/IACADDocumentImp.h"
#include "Autrel/IACADEntity.h"
#include "Autrel/IACADModelSpace.h"
#include "Autrel/IACADTables.h"
#include "Contara/TRecListAccess.h"
#include "Fundal/OutOfMemory.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Pictal/GfxSplinePoints.h"
#include "Pictal/IGfxPtDestination3.h"
#include "Pictal/IGfxPtSource3.h"
#include "Pictal/IGfxRotoTrans3D.h"
#include "Stripel/HatchPatternDef.h"
#include "Stripel/HatchScaleRange.h"
#include "Stripel/IHatchRegistry.h"
#include "Toolra/Angles.h"
#include "Toolra/TMakeAllocSafe.h"
#include "Trigal/TrxCircle2D.h"
#include "Vcl/SysUtils.h"
#include "Pictal/IGfxRotoTrans.h"
#include "VantorLib/ImageArcInWorld.h"
#include "VantorLib/IVantorVectorHatchImp.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/SplineVectorPoints.h"
#include "VantorLib/TTTFontList.h"
#include "VantorLib/VantorVectorRecords.h"
#include "VantorLib/VantorVectorsExportParms.h"
#include "VantorLib/VectorExportChecks.h"

namespace VantorLib {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;
using Pictal::GfxDrawTargetText2PFontSettings;

namespace {

using Node = Contara::TRecListNodeType_Dummy;

constexpr uint32_t kVectorsLayer = 1; // "Vectors" follows the document's layer "0"
constexpr uint32_t kSplineIntervals = 32;
constexpr double kHalfPi = std::numbers::pi / 2;

// Takes over a reference handed out by the document or the collection.
template <class T>
Fundal::TRefPtr<T> Adopt(T* object) {
  // Callers wrap the raw pointer before they test the answer, so an object handed out together
  // with a failure still has an owner on the early return.
  return Fundal::TRefPtr<T>::Adopt(object);
}

// Stops at the first failure; `steps` are evaluated in order.
template <class... Steps>
int32_t FirstFailure(Steps&&... steps) {
  // Steps are passed as lambdas so that those after a failure are not run at all. A later step may
  // therefore use what an earlier one has filled in, as AddText does with the style name.
  int32_t answer = kOk;
  ((answer == kOk ? answer = steps() : answer), ...);
  return answer;
}

// A field filled to its capacity has no terminating zero, so the length is capped: 32 characters
// in a field of 32 give a view of 32. The view points into the field and is valid no longer than
// the record.
std::string_view BoundedText(const char* text, std::size_t capacity) {
  return std::string_view(text, strnlen(text, capacity));
}

// Vertex `index` of the record as stored in world coordinates, its z the vector's while the
// vertices keep none of their own. A vertex the record lacks: kInvalidArg.
int32_t WorldVertex(const VS_VANTORVECTOR& record, uint32_t index, T_POINT3D* point) {
  const auto* vertex = Contara::RecordAt<VS_VANTORVECTORVERTEX>(record.vertices, index);
  if (vertex == nullptr) return kInvalidArg;
  *point = vertex->world;
  // A vertex z of 7 in a record whose z is 2 comes out as 2 unless kVectorOwnZ is set.
  if ((record.flags & kVectorOwnZ) == 0) point->z = record.z;
  return kOk;
}

T_POINT2D XY(const T_POINT3D& p) { return {p.x, p.y}; }

// The direction angle (counterclockwise from +x) of the way from `from` to `to`.
double DirectionRad(const T_POINT2D& from, const T_POINT2D& to) {
  // An azimuth runs clockwise from +y, so a way along +y (azimuth 0) gives pi/2 and a way along +x
  // (azimuth pi/2) gives 0.
  return kHalfPi - Toolra::aeCalcAzimut(from, to);
}

bool IsSolidPattern(std::string_view name) { return name.empty() || Vcl::SameText(name, "SOLID"); }

// The kinds the export looks at; the main program's own kinds have no drawing equivalent.
bool IsDrawingKind(int32_t kind) {
  // Both ranges depend on the numeric order of the kind constants. A new kind numbered inside them
  // reaches the switch in AddVector and is dropped there without a note until it gets a case.
  return (kind >= kVectorFourCorners && kind <= kVectorText) || (kind >= kVectorPoint && kind <= kVectorHatch) ||
         kind == kVectorConstructionLine;
}

} // namespace

// CastTo compares the address of this pointer and not its text, so the text can be equal elsewhere
// without the classes being confused.
const char* const IVantorACADExporterImp::ClassID = "IVantorACADExporter";

// The parameters must not be null, since Export reads them at once. The record list may be null
// and then yields a drawing without vectors. The vector collection is consulted where a record
// alone is not enough: by-layer and by-block colours, the default font and hatch paths.
IVantorACADExporterImp::IVantorACADExporterImp(const VantorVectorsExportParms* parms, IVantorVectors* vectors,
                                               Contara::IRecList* vectorRecords)
    : parms_(parms), vectors_(vectors), vectorRecords_(vectorRecords) {}

void* IVantorACADExporterImp::CastTo(Fundal::ClassIdRef classId) {
  // An identifier that is not this class's own is passed on to the base, which decides about the
  // rest.
  if (classId == &ClassID) return this;
  return IStdInterfaceImp::CastTo(classId);
}

// -- Export ---------------------------------------------------------------------------------------

int32_t IVantorACADExporterImp::Export() {
  Toolra::TMakeAllocSafe guard;
  // Emptied before the run, so that afterwards the list speaks of this export alone and not of an
  // earlier one with the same parameters.
  if (parms_->leftOut != nullptr) parms_->leftOut->clear();
  // The vectors, strings and maps used in Run report lack of memory by throwing; the wrapper turns
  // that into the answer kOutOfMemory.
  return Fundal::AnswerOnOutOfMemory(kOutOfMemory, [&] { return Run(); });
}

// The document lives in this call, and document_ and modelSpace_ refer to it just while the
// drawing is being filled. A failed or cancelled fill skips SaveAs, so no file is written for it.
int32_t IVantorACADExporterImp::Run() {
  Fundal::TOwnedPtr<Autrel::IACADDocumentImp> document(Toolra::NewNoThrow<Autrel::IACADDocumentImp>());
  if (document == nullptr) return kOutOfMemory;
  int32_t result = document->InitNew(Autrel::kACADNewDrawing);
  Autrel::IACADModelSpace* modelSpace = nullptr;
  if (result == kOk) result = document->GetModelSpace(&modelSpace);
  if (result == kOk) {
    document_ = document.get();
    modelSpace_ = Adopt(modelSpace);
    // The state of an earlier export is reset here. Style positions belong to one document, and
    // the cached default font and colours belong to the vectors as they were when read.
    firstNewStyle_ = -1;
    fonts_ = parms_->fonts;
    faceNames_ = Vcl::TStringList();
    defaultFontRead_ = false;
    resolvedColors_.clear();
    colorIndices_.clear();
    // Styles and layer come first because the entities need them: StyleNameOf searches the faces
    // that AddTextStyles listed, and entities are placed on kVectorsLayer by number.
    result = FirstFailure([&] { return AddTextStyles(); }, [&] { return AddLayer(); },
                          [&] { return AddEntities(); });
    faceNames_ = Vcl::TStringList();
    // The model space reference is given back while the document it came from still exists.
    modelSpace_ = {};
    document_ = nullptr;
  }
  if (result == kOk) {
    // DXF and release 14 are chosen by an exact match; other values of the two parameters fall to
    // DWG and release 2000.
    const int32_t format = parms_->format == kExportDXF ? Autrel::kACADSaveDXF : Autrel::kACADSaveDWG;
    const int32_t version =
        parms_->version == FourCharCode("R14_") ? Autrel::kACADRelease14 : Autrel::kACADRelease2000;
    result = document->SaveAs(parms_->fileName, format, version);
  }
  return result;
}

// -- Text styles ----------------------------------------------------------------------------------

// One style per face, in the order the faces first appear: "1_Arial", "2_Times New Roman" ..., with
// the catalogue's font file, or "txt.shx" for a face it lacks.
int32_t IVantorACADExporterImp::AddTextStyles() {
  Autrel::IACADTextStyleTable* rawTable = nullptr;
  const int32_t answer = document_->GetTextStyleTable(&rawTable);
  const auto table = Adopt(rawTable);
  if (answer != kOk) return answer;
  // Read before the first AddStyle, so it is the index the first new style will get. If the new
  // document already holds one style, the first face gets index 1 and the second index 2.
  if (firstNewStyle_ == -1) firstNewStyle_ = table->GetStyleCount();
  uint32_t counter = 0;
  Node* node = nullptr;
  // With a null list node stays null, so the loop ends before GetNext could be called through the
  // list.
  for (vectorRecords_ != nullptr ? vectorRecords_->GetFirst(&node) : 0; node != nullptr;
       vectorRecords_->GetNext(node, &node)) {
    void* data = nullptr;
    if (vectorRecords_->GetDataEx(node, &data) != kOk) break;
    const auto& record = *static_cast<const VS_VANTORVECTOR*>(data);
    // Lets through records that carry a font and also texts without one, whose default font needs
    // a style as well.
    if (!HasFont(record)) continue;
    const GfxDrawTargetText2PFontSettings* font = FontOf(record);
    if (font == nullptr) return kOutOfMemory;
    const std::string_view face = BoundedText(font->faceName, sizeof font->faceName);
    bool known = false;
    // Faces are compared without regard to case, as StyleNameOf does later, so "Arial" and "ARIAL"
    // share one style. The two comparisons must stay alike or a text would miss its style.
    for (int i = 0; i < faceNames_.Count() && !known; ++i) known = Vcl::SameText(faceNames_[i], face);
    if (known) continue;
    Autrel::IACADTextStyle* rawStyle = nullptr;
    const int32_t added = table->AddStyle(&rawStyle, 0);
    const auto style = Adopt(rawStyle);
    if (added == kOutOfMemory) return added;
    // Running out of memory ends the export, but another refusal just ends the making of styles.
    // Texts whose face is not in the list by then fall back to the style at index 0.
    if (added != kOk) break;
    // The face at position i of the list owns the style at firstNewStyle_ + i.
    if (faceNames_.Add(std::string(face)) < 0) return kOutOfMemory;
    // Without a catalogue, or for a face it lacks, entry is -1 and info is not used below.
    const int entry = fonts_ != nullptr ? fonts_->IndexOfFace(face) : -1;
    TTTFontInfo info;
    if (entry >= 0) fonts_->GetFont(entry, &info);
    // The number makes the names differ even when two faces lead to the same catalogue name. A
    // known face takes the catalogue's spelling, an unknown one keeps the record's.
    const std::string name = std::to_string(counter + 1) + "_" + (entry >= 0 ? info.faceName : std::string(face));
    // The drawing gets the bare file name, without the folder of the machine that exports.
    const std::string fontFile = entry >= 0 ? Vcl::ExtractFileName(info.fontFile) : "txt.shx";
    // A name or file the document refuses leaves the style as AddStyle made it.
    if (style->SetName(name.c_str()) == kOutOfMemory || style->SetFontFileName(fontFile.c_str()) == kOutOfMemory)
      return kOutOfMemory;
    ++counter;
  }
  return kOk;
}

// -- Layer ----------------------------------------------------------------------------------------

int32_t IVantorACADExporterImp::AddLayer() {
  Autrel::IACADLayerTable* rawTable = nullptr;
  int32_t answer = document_->GetLayerTable(&rawTable);
  const auto table = Adopt(rawTable);
  if (answer != kOk) return answer;
  Autrel::IACADLayer* rawLayer = nullptr;
  // Must remain the first layer added after the document's own: another one added before it would
  // take index 1, and the entities would land there because they use kVectorsLayer.
  answer = table->AddLayer("Vectors", &rawLayer);
  const auto layer = Adopt(rawLayer);
  if (answer != kOk) return answer;
  // Colour index 7 is the drawing program's white or black, depending on the background. Entities
  // set their own colour index, so this one does not decide how they look.
  return FirstFailure([&] { return layer->SetColorIndex(7); }, [&] { return layer->SetLayerOption1(1); },
                      [&] { return layer->SetLayerOption2(0); });
}

// -- Entities -------------------------------------------------------------------------------------

int32_t IVantorACADExporterImp::AddEntities() {
  uint32_t total = 0;
  if (vectorRecords_ != nullptr) vectorRecords_->GetCount(&total);
  // The total covers the whole list, including records that are skipped or left out, because the
  // loop below steps once for each record it has passed.
  TExportProgress progress(*parms_, total);
  uint32_t done = 0;
  Node* node = nullptr;
  for (vectorRecords_ != nullptr ? vectorRecords_->GetFirst(&node) : 0; node != nullptr;
       vectorRecords_->GetNext(node, &node)) {
    void* data = nullptr;
    // Unlike in AddTextStyles, an unreadable record ends the export here, since going on would
    // lose a vector without a note.
    if (const int32_t answer = vectorRecords_->GetDataEx(node, &data); answer != kOk) return answer;
    if (const int32_t answer = AddVector(*static_cast<const VS_VANTORVECTOR*>(data)); answer != kOk)
      return answer;
    // A false answer from the progress ends the export with kNo. The count is raised first, so the
    // first record reports 1 and the last one the total.
    if (!progress.Step(++done)) return kNo;
  }
  // Gives the progress a last chance to stop the export before Run writes the file.
  return progress.BeforeWriting() ? kOk : kNo;
}

int32_t IVantorACADExporterImp::AddVector(const VS_VANTORVECTOR& record) {
  // Other kinds are passed over without a note, whereas a four-corner vector below is a drawing
  // kind and is reported as left out.
  if (!IsDrawingKind(record.kind.kind)) return kOk;
  if (record.kind.kind == kVectorFourCorners) return LeaveOut(record, kLeftOutNoEntity);
  // Checked before the switch so that a flawed record adds nothing to the drawing. The flaw found
  // is itself the reason that gets noted.
  if (const uint32_t flaw = ExportFlawOf(record); flaw != 0) return LeaveOut(record, flaw);
  switch (record.kind.kind) {
  case kVectorSquare:
  // Squares and rectangles give at most their first four vertices; further ones are ignored.
  // Polygons and polylines pass UINT32_MAX and so use what they have.
  case kVectorRectangle: return AddVertexPolyline(record, 4, true);
  case kVectorPolygon: return AddVertexPolyline(record, UINT32_MAX, true);
  case kVectorPolyline: return AddVertexPolyline(record, UINT32_MAX, false);
  case kVectorCircle: return AddCircle(record);
  case kVectorArc: return AddArc(record);
  case kVectorText: return AddText(record);
  case kVectorPoint: return AddPoint(record);
  case kVectorLine: return AddTwoPointEntity(record, false);
  case kVectorSpline: return AddSpline(record);
  case kVectorHatch: return AddHatch(record);
  case kVectorConstructionLine: return AddTwoPointEntity(record, true);
  default: return kOk;
  }
}

// Adds the polyline, its vertices and the closing sequence end as separate entities. AddVertex and
// AddSeqEnd are not told which polyline they belong to, so nothing else may be added to the model
// space in between. Shared by vertex figures, sampled splines and world figures.
int32_t IVantorACADExporterImp::AddPolyline(const VS_VANTORVECTOR& record, const T_POINT3D* points,
                                            uint32_t count, bool closed) {
  // Widths are stored in tenths: 5 becomes 0.5. Zero or a negative width gives 0.1, the same as a
  // stored 1.
  const double width = record.lineWidth > 0 ? record.lineWidth * 0.1 : 0.1;
  Autrel::IACADPolyline* rawPolyline = nullptr;
  int32_t answer = modelSpace_->AddPolyline(-1, 0, &rawPolyline);
  const auto polyline = Adopt(rawPolyline);
  if (answer != kOk) return answer;
  answer = FirstFailure([&] { return polyline->SetClosed(closed ? 1 : 0); },
                        [&] { return StandardSettings(polyline.get(), record, true); },
                        [&] { return polyline->SetPolylineReal1(0.0); },
                        [&] { return polyline->SetStartWidth(width); },
                        [&] { return polyline->SetEndWidth(width); });
  for (uint32_t i = 0; i < count && answer == kOk; ++i) {
    // The transform works on a copy, so callers pass untransformed points and keep them unchanged.
    T_POINT3D point = points[i];
    if ((answer = Transform(&point)) != kOk) break;
    Autrel::IACADVertex* rawVertex = nullptr;
    answer = modelSpace_->AddVertex(&point, &rawVertex);
    const auto vertex = Adopt(rawVertex);
    if (answer == kOk)
      answer = FirstFailure([&] { return StandardSettings(vertex.get(), record, true); },
                            [&] { return vertex->SetVertexOption1(0); }, [&] { return vertex->SetVertexOption2(0); });
  }
  if (answer != kOk) return answer;
  Autrel::IACADEntity* rawEnd = nullptr;
  // Ends the run of vertices. It is reached when they have all been added; an earlier failure has
  // already left the method, and Run then drops the document.
  answer = modelSpace_->AddSeqEnd(&rawEnd);
  const auto end = Adopt(rawEnd);
  return answer != kOk ? answer : StandardSettings(end.get(), record, true);
}

int32_t IVantorACADExporterImp::AddVertexPolyline(const VS_VANTORVECTOR& record, uint32_t limit, bool closed) {
  // The smaller number wins: a rectangle with 5 vertices gives 4 points, one with 3 gives 3.
  const uint32_t count = std::min(Contara::RecordCount(record.vertices), limit);
  std::vector<T_POINT3D> points(count);
  uint32_t index = 0;
  Contara::ForEachRecord<VS_VANTORVECTORVERTEX>(record.vertices, [&](const VS_VANTORVECTORVERTEX& vertex) {
    // Visits past the limit are ignored here, which keeps the index inside points.
    if (index == count) return;
    points[index] = vertex.world;
    // The same rule for z as in WorldVertex, applied here in one pass over the vertices instead of
    // a lookup by index for each.
    if ((record.flags & kVectorOwnZ) == 0) points[index].z = record.z;
    ++index;
  });
  return AddPolyline(record, points.data(), count, closed);
}

// Vertex 0 is the centre and vertex 1 a point on the rim. A georeferenced circle may become an
// ellipse or a polyline through AddWorldFigureOf; otherwise a plain circle is added.
int32_t IVantorACADExporterImp::AddCircle(const VS_VANTORVECTOR& record) {
  T_POINT3D centre{};
  T_POINT3D rim{};
  int32_t answer = FirstFailure([&] { return WorldVertex(record, 0, &centre); },
                                [&] { return WorldVertex(record, 1, &rim); });
  // The radius is measured in the plane before the transform.
  const double radius = std::hypot(rim.x - centre.x, rim.y - centre.y);
  // Far-apart coordinates can overflow in the subtraction even when both are finite, so the radius
  // is tested in its own right.
  if (answer == kOk && !std::isfinite(radius)) return LeaveOut(record, kLeftOutNotFinite);
  if (TImageArc arc{}; answer == kOk && ImageArcOf(record, arc)) {
    // kNo here means that the plain circle below is the right or the only possible figure. Any
    // other answer, kOk included, is final, and going on after it would draw the circle twice.
    if (const int32_t figure = AddWorldFigureOf(record, arc, centre.z); figure != kNo) return figure;
  }
  if (answer == kOk) answer = Transform(&centre);
  Autrel::IACADEntity* rawCircle = nullptr;
  if (answer == kOk) answer = modelSpace_->AddCircle(&centre, radius, &rawCircle);
  const auto circle = Adopt(rawCircle);
  return answer != kOk ? answer : StandardSettings(circle.get(), record, true);
}

int32_t IVantorACADExporterImp::AddArc(const VS_VANTORVECTOR& record) {
  T_POINT3D p[3]{};
  for (uint32_t i = 0; i < 3; ++i)
    if (const int32_t answer = WorldVertex(record, i, &p[i]); answer != kOk) return answer;
  // Coinciding points and points on one line (both decided exactly) have no circle.
  const Trigal::T_CIRCLE2D circle(XY(p[0]), XY(p[1]), XY(p[2]));
  // Three points on a line, such as (0,0), (1,1) and (2,2), are noted and skipped instead of
  // ending the export.
  if (!circle.Valid) return LeaveOut(record, kLeftOutNoArc);
  // The radius is tested as the double that is handed to AddArc further down.
  if (!std::isfinite(static_cast<double>(circle.R)) || !std::isfinite(circle.Center.x) ||
      !std::isfinite(circle.Center.y))
    return LeaveOut(record, kLeftOutNotFinite);
  if (TImageArc arc{}; ImageArcOf(record, arc)) {
    if (const int32_t figure = AddWorldFigureOf(record, arc, record.z); figure != kNo) return figure;
  }
  // The ends in counterclockwise order: the arc runs from vertex 0 to vertex 1 through vertex 2.
  const double turn = (p[0].x - p[2].x) * (p[1].y - p[2].y) - (p[0].y - p[2].y) * (p[1].x - p[2].x);
  // Angles are taken from the centre of the circle through the three points. With points (1,0),
  // (-1,0) and (0,1) the centre is (0,0), the start 0 and the end pi.
  double startRad = DirectionRad(circle.Center, XY(p[0]));
  double endRad = DirectionRad(circle.Center, XY(p[1]));
  // The drawing runs arcs counterclockwise from start to end. For (1,0), (-1,0) through (0,1) turn
  // is -2 and the order stays. Through (0,-1) it is 2, so the ends are swapped and the arc runs
  // along the lower half.
  if (turn >= 0.0) std::swap(startRad, endRad);
  // The arc lies flat at the record's z; the z of its vertices is not used.
  T_POINT3D centre{circle.Center.x, circle.Center.y, record.z};
  int32_t answer = Transform(&centre);
  Autrel::IACADEntity* rawArc = nullptr;
  if (answer == kOk)
    answer = modelSpace_->AddArc(&centre, static_cast<double>(circle.R), startRad, endRad, &rawArc);
  const auto arc = Adopt(rawArc);
  return answer != kOk ? answer : StandardSettings(arc.get(), record, true);
}

// Draws a circle or arc in the shape the georeference gives it: as an ellipse when the map yields
// one, else as a polyline of mapped points. It answers kNo without adding anything when the caller
// should draw its plain figure.
int32_t IVantorACADExporterImp::AddWorldFigureOf(const VS_VANTORVECTOR& record, const TImageArc& arc, double z) {
  Pictal::IGfxRotoTrans* map = parms_->georeference;
  // A separate transform rules the world figure out; the caller then adds its plain figure and
  // applies the transform to the centre.
  if (map == nullptr || parms_->transform != nullptr) return kNo;
  if (TWorldEllipse ellipse; WorldEllipseOf(*map, arc, ellipse)) {
    // A figure that stays round needs no ellipse, and the caller adds it as a true circle or arc.
    if (ellipse.round) return kNo;
    // The major axis is a vector from the centre and not a point, which is why its z is 0 while
    // the centre has the figure's.
    const T_POINT3D centre{ellipse.centre.x, ellipse.centre.y, z}, major{ellipse.major.x, ellipse.major.y, 0};
    Autrel::IACADEntity* raw = nullptr;
    const int32_t answer =
        modelSpace_->AddEllipse(&centre, &major, ellipse.ratio, ellipse.startParam, ellipse.endParam, &raw);
    const auto entity = Adopt(raw);
    return answer != kOk ? answer : StandardSettings(entity.get(), record, true);
  }
  std::vector<T_POINT2D> world;
  // If the points cannot be mapped either, the plain figure is the last resort.
  if (!WorldPointsOf(*map, arc, kWorldFigureSegments, world)) return kNo;
  std::vector<T_POINT3D> points;
  points.reserve(world.size());
  for (const T_POINT2D& p : world) points.push_back({p.x, p.y, z});
  // The points are already in world coordinates. AddPolyline's transform leaves them alone because
  // parms_->transform was found null above. A whole circle is closed, an arc stays open.
  return AddPolyline(record, points.data(), static_cast<uint32_t>(points.size()), arc.whole);
}

int32_t IVantorACADExporterImp::AddText(const VS_VANTORVECTOR& record) {
  T_POINT3D p0{};
  T_POINT3D p1{};
  if (const int32_t answer = FirstFailure([&] { return WorldVertex(record, 0, &p0); },
                                          [&] { return WorldVertex(record, 1, &p1); });
      answer != kOk)
    return answer;
  const GfxDrawTargetText2PFontSettings* font = FontOf(record);
  if (font == nullptr) return kOutOfMemory;
  // The alignment is a small number packed into the flags: it is cut out with the mask and shifted
  // down. 1 means centred, and values above 2 are not passed to the drawing.
  const uint32_t alignment = (font->flags & Pictal::kText2PAlignMask) >> Pictal::kText2PAlignShift;
  const double rotationRad = DirectionRad(XY(p0), XY(p1));
  T_POINT3D insertion = p0;
  T_POINT3D second = p1;
  int32_t answer = FirstFailure([&] { return Transform(&insertion); }, [&] { return Transform(&second); });
  // A centred text is centred on the middle of its two points.
  const T_POINT3D alignmentPoint =
      alignment == 1 ? T_POINT3D{(insertion.x + second.x) / 2, (insertion.y + second.y) / 2,
                                 (insertion.z + second.z) / 2}
                     : second;
  char styleName[256] = "";
  Autrel::IACADText* rawText = nullptr;
  // A text whose points could not be transformed adds no entity, since AddText is skipped after a
  // failure.
  if (answer == kOk) answer = modelSpace_->AddText(&rawText);
  const auto text = Adopt(rawText);
  if (answer != kOk) return answer;
  // StyleNameOf has to run before SetStyleName, which reads the buffer it fills. A record without
  // text leaves the string as AddText made it, and the height loses its sign because a font height
  // may be negative.
  return FirstFailure(
      [&] { return StandardSettings(text.get(), record, false); },
      [&] { return text->SetInsertionPoint(&insertion); }, [&] { return text->SetAlignmentPoint(&alignmentPoint); },
      [&] { return record.text != nullptr ? text->SetTextString(record.text) : kOk; },
      [&] { return text->SetRotation(rotationRad); }, [&] { return text->SetHeight(std::fabs(TextHeight(*font))); },
      [&] { return alignment <= 2 ? text->SetHorizontalAlignment(static_cast<int32_t>(alignment)) : kOk; },
      [&] { return StyleNameOf(*font, styleName); }, [&] { return text->SetStyleName(styleName); });
}

// One vertex, moved by the transform if there is one. Like a text, it gets layer and colour but no
// line type.
int32_t IVantorACADExporterImp::AddPoint(const VS_VANTORVECTOR& record) {
  T_POINT3D point{};
  int32_t answer = FirstFailure([&] { return WorldVertex(record, 0, &point); }, [&] { return Transform(&point); });
  Autrel::IACADEntity* rawPoint = nullptr;
  if (answer == kOk) answer = modelSpace_->AddPoint(&point, &rawPoint);
  const auto entity = Adopt(rawPoint);
  return answer != kOk ? answer : StandardSettings(entity.get(), record, false);
}

int32_t IVantorACADExporterImp::AddTwoPointEntity(const VS_VANTORVECTOR& record, bool construction) {
  T_POINT3D first{};
  T_POINT3D second{};
  int32_t answer = FirstFailure([&] { return WorldVertex(record, 0, &first); },
                                [&] { return WorldVertex(record, 1, &second); }, [&] { return Transform(&first); },
                                [&] { return Transform(&second); });
  // A construction line takes its direction from its two points, so they must differ. They are
  // compared after the transform, as they go into the drawing. An ordinary line with equal ends is
  // still added.
  if (answer == kOk && construction && first.x == second.x && first.y == second.y && first.z == second.z)
    return LeaveOut(record, kLeftOutNoDirection);
  Autrel::IACADEntity* rawEntity = nullptr;
  if (answer == kOk)
    answer = construction ? modelSpace_->AddConstructionLine(&first, &second, &rawEntity)
                          : modelSpace_->AddLine(&first, &second, &rawEntity);
  const auto entity = Adopt(rawEntity);
  return answer != kOk ? answer : StandardSettings(entity.get(), record, true);
}

int32_t IVantorACADExporterImp::AddSpline(const VS_VANTORVECTOR& record) {
  // Two vertices describe a straight piece, so a line entity does without sampling.
  if (Contara::RecordCount(record.vertices) == 2) return AddTwoPointEntity(record, false);
  Pictal::IGfxPtSource3* rawSource = nullptr;
  int32_t answer = AllocSplinePtSrc(const_cast<VS_VANTORVECTOR*>(&record), &rawSource);
  // Source and destination get an owner before the answer is tested, so that each early return
  // frees what was allocated.
  const Fundal::TOwnedPtr<Pictal::IGfxPtSource3> source(rawSource);
  if (answer != kOk) return answer;
  Pictal::IGfxPtDestination3* rawDestination = nullptr;
  answer = Pictal::AllocSplinePtDst(&rawDestination);
  const Fundal::TOwnedPtr<Pictal::IGfxPtDestination3> destination(rawDestination);
  if (answer != kOk) return answer;
  const uint32_t degree = (record.splineFlags & kSplineDegreeMask) >> kSplineDegreeShift;
  // The curve goes out as a polyline of computed points, with the degree unpacked from the spline
  // flags. The points come from untransformed vertices; AddPolyline transforms them afterwards.
  if ((answer = Pictal::CalcSplinePts(source.get(), destination.get(), degree, kSplineIntervals)) != kOk)
    return answer;
  uint32_t count = 0;
  if ((answer = destination->GetCount(&count)) != kOk) return answer;
  std::vector<T_POINT3D> points(count);
  for (uint32_t i = 0; i < count; ++i)
    if ((answer = destination->GetPoint(i, &points[i])) != kOk) return answer;
  return AddPolyline(record, points.data(), count, (record.splineFlags & kSplineClosed) != 0);
}

namespace {

// Turns one line family of a pattern into the drawing's form. Dash entries the family does not
// fill stay zero, and the loop stays within the fixed dash array.
Autrel::ACADHatchLine ToHatchLine(const Stripel::HatchPatLine& family) {
  Autrel::ACADHatchLine line{family.angle, family.originX, family.originY, family.shift, family.spacing,
                             family.dashCount, {}};
  for (uint32_t i = 0; i < family.dashCount && i < Autrel::kACADMaxHatchDashes; ++i)
    line.dashes[i] = family.dashes[i].length;
  return line;
}

} // namespace

// Checks pattern, scale and angle before it adds an entity, so a rejected hatch leaves nothing
// half made in the drawing. The boundary comes from the vector object and not from the record,
// which supplies name, scale, angle and colour.
int32_t IVantorACADExporterImp::AddHatch(const VS_VANTORVECTOR& record) {
  const std::string_view name = BoundedText(record.hatch.name, sizeof record.hatch.name);
  // An empty name is looked up as "SOLID", so the registry must know that pattern too, or the
  // hatch is left out.
  const std::string pattern = name.empty() ? std::string("SOLID") : std::string(name);
  Stripel::HatchID_Dummy* id = nullptr;
  Stripel::HatchDefinitionHdr* definition = nullptr;
  if (parms_->hatches == nullptr || parms_->hatches->GetHatchDefByName(pattern.c_str(), &definition, &id) != kOk)
    return LeaveOut(record, kLeftOutUnknownPattern);
  // A solid fill has no lines to scale: whatever scale it stores, it is drawn.
  const bool solid = IsSolidPattern(name);
  const bool drawable = solid || Stripel::IsDrawableHatchScale(definition, record.hatch.scale);
  // The angle is tested for solid fills as well, because it is passed on for them below.
  if (!drawable || !std::isfinite(record.hatch.angle)) return LeaveOut(record, kLeftOutHatchValues);

  IVantorVector* rawVector = nullptr;
  int32_t answer = vectors_->GetVectorByRuntimeID(record.runtimeId, &rawVector);
  const auto vector = Adopt(rawVector);
  if (answer != kOk) return answer;
  // The result refers to the object that vector holds and must not be used after vector is gone.
  auto* hatch = Fundal::CastTo<IVantorVectorHatch, IVantorVectorHatchImp>(vector.get());
  if (hatch == nullptr) return kFailed;

  std::vector<Autrel::ACADHatchLine> lines;
  // The list stays empty for a solid fill, which has no line families to pass on.
  if (!solid && Stripel::IsWellFormedPatDef(definition)) {
    const Stripel::HatchPatLine* families = Stripel::PatLines(definition);
    for (uint32_t i = 0; i < Stripel::PatTail(definition)->lineCount; ++i) lines.push_back(ToHatchLine(families[i]));
  }

  std::vector<T_POINT2D> points;
  std::vector<Autrel::ACADHatchPath> paths;
  if ((answer = HatchPathsOf(*hatch, &points, &paths)) != kOk) return answer;
  // This record holds bare pointers into pattern, lines, paths and, through the paths, points.
  // Those must stay alive and unchanged until SetHatchData has returned.
  const Autrel::ACADHatchData data{sizeof data,
                                   solid ? 1u : 0u,
                                   solid ? "SOLID" : pattern.c_str(),
                                   record.hatch.angle,
                                   solid ? 1.0 : record.hatch.scale,
                                   static_cast<uint32_t>(lines.size()),
                                   lines.data(),
                                   static_cast<uint32_t>(paths.size()),
                                   paths.data()};
  Autrel::IACADHatch* rawEntity = nullptr;
  answer = modelSpace_->AddHatch(&rawEntity);
  const auto entity = Adopt(rawEntity);
  if (answer != kOk) return answer;
  return FirstFailure([&] { return entity->SetLayerIndex(kVectorsLayer); },
                      [&] { return SetColor(entity.get(), record); },
                      [&] { return entity->SetHatchData(&data); });
}

// Path p is the run of vertices from where path p - 1 ended while their path index is not above p;
// a run that starts on a circle point is the circle of its first two points. Empty runs are left out.
int32_t IVantorACADExporterImp::HatchPathsOf(IVantorVectorHatch& hatch, std::vector<T_POINT2D>* points,
                                             std::vector<Autrel::ACADHatchPath>* paths) {
  uint32_t pathCount = 0;
  uint32_t vertexCount = 0;
  if (const int32_t answer = FirstFailure([&] { return hatch.GetPathCount(&pathCount); },
                                          [&] { return hatch.GetPathVertexCount(&vertexCount); });
      answer != kOk)
    return answer;
  points->reserve(vertexCount);
  // Offsets are kept instead of pointers while points still grows, since growth may move its
  // storage.
  std::vector<std::size_t> starts;
  uint32_t next = 0;
  for (uint32_t path = 0; path < pathCount; ++path) {
    const std::size_t start = points->size();
    bool circle = false;
    for (; next < vertexCount; ++next) {
      VantorHatchPathVertex vertex{sizeof vertex, {}, {}, 0, 0, 0};
      if (const int32_t answer = hatch.GetPathVertex(next, &vertex); answer != kOk) return answer;
      // The vertex is not consumed here, so the next path reads it again. With path indexes 0, 0,
      // 0, 2, 2, 2 and three paths, path 0 takes three vertices, path 1 takes none and is left
      // out, and path 2 takes the last three.
      if (vertex.path > path) break;
      // The first vertex of a run alone decides whether it is a circle.
      if (points->size() == start) circle = vertex.segmentKind == kHatchSegmentCircle;
      if (const int32_t answer = Transform(&vertex.world); answer != kOk) return answer;
      points->push_back(XY(vertex.world));
    }
    const auto count = static_cast<uint32_t>(points->size() - start);
    if (count == 0) continue;
    // A run that starts as a circle but has a single point is passed on as a polygon of one point.
    // A circle with more than two points reports just 2; its other points stay in the array
    // unused.
    circle = circle && count >= 2;
    paths->push_back({circle ? Autrel::kACADHatchPathCircle : Autrel::kACADHatchPathPolygon, circle ? 2u : count,
                      nullptr});
    starts.push_back(start);
  }
  // Done after the last push_back, when the storage no longer moves. The caller must not add to
  // points afterwards. Entry i of starts belongs to path i because both are added to together.
  for (std::size_t i = 0; i < paths->size(); ++i) (*paths)[i].points = points->data() + starts[i];
  return kOk;
}

// -- Helpers --------------------------------------------------------------------------------------

int32_t IVantorACADExporterImp::LeaveOut(const VS_VANTORVECTOR& record, uint32_t reason) {
  NoteLeftOut(*parms_, record, reason);
  return kOk;
}

int32_t IVantorACADExporterImp::StandardSettings(Autrel::IACADEntity* entity, const VS_VANTORVECTOR& record,
                                                 bool lineType) {
  return FirstFailure([&] { return entity->SetLayerIndex(kVectorsLayer); },
                      [&] { return SetColor(entity, record); },
                      [&] {
                        // Texts and points pass false and keep the line type they were made with.
                        if (!lineType) return kOk;
                        const std::string name(BoundedText(record.lineStyle, sizeof record.lineStyle));
                        return entity->SetLineTypeName(name.c_str());
                      });
}

// By-layer and by-block colours resolve as the vector resolves them, the same for every vector of a
// layer; drawings repeat colours. Both answers are kept for the rest of the export.
int32_t IVantorACADExporterImp::ColorIndexOf(const VS_VANTORVECTOR& record, int16_t* index) {
  auto color = static_cast<uint32_t>(record.color);
  if (color == kVectorColorByLayer || color == kVectorColorByBlock) {
    // Colour and layer share one key, colour in the upper 32 bits, so by-layer and by-block
    // answers for the same layer stay apart.
    const uint64_t key = uint64_t{color} << 32 | record.layer;
    const auto resolved = resolvedColors_.find(key);
    if (resolved != resolvedColors_.end()) {
      color = resolved->second;
    } else {
      IVantorVector* rawVector = nullptr;
      const int32_t answer = vectors_->GetVectorByRuntimeID(record.runtimeId, &rawVector);
      const auto vector = Adopt(rawVector);
      if (answer != kOk) return answer;
      vector->ResolveColorValue(&color); // without a layer table: the by-block colour it gives
      resolvedColors_.emplace(key, color);
    }
  }
  // A second cache behind the first: plain colours and resolved ones meet here, so the
  // nearest-colour search runs once for each distinct colour value.
  const auto known = colorIndices_.find(color);
  *index = known != colorIndices_.end()
               ? known->second
               : colorIndices_.emplace(color, static_cast<int16_t>(Autrel::FindNearestACADColor(color))).first->second;
  return kOk;
}

int32_t IVantorACADExporterImp::SetColor(Autrel::IACADEntity* entity, const VS_VANTORVECTOR& record) {
  int16_t index = 0;
  const int32_t answer = ColorIndexOf(record, &index);
  return answer != kOk ? answer : entity->SetColorIndex(index);
}

int32_t IVantorACADExporterImp::Transform(T_POINT3D* point) {
  // Without a transform the point stays as it is. With one, it is replaced after success alone, so
  // a failure leaves it untouched.
  if (parms_->transform == nullptr) return kOk;
  T_POINT3D out{};
  if (const int32_t answer = parms_->transform->ApplyRotoTrans(point, &out); answer != kOk) return answer;
  *point = out;
  return kOk;
}

bool IVantorACADExporterImp::HasFont(const VS_VANTORVECTOR& record) const {
  // Has to be true for each record whose font AddText will ask for; otherwise its face would have
  // no style in the table.
  return record.font != nullptr || record.kind.kind == kVectorText;
}

const GfxDrawTargetText2PFontSettings* IVantorACADExporterImp::FontOf(const VS_VANTORVECTOR& record) {
  if (record.font != nullptr) return record.font;
  // The default is read from the first vector that has no font of its own and then serves the
  // others for the rest of the export. Null means it could not be read, which both callers answer
  // with kOutOfMemory.
  if (!defaultFontRead_) {
    IVantorVector* rawVector = nullptr;
    if (vectors_->GetVectorByRuntimeID(record.runtimeId, &rawVector) != kOk) return nullptr;
    const auto vector = Adopt(rawVector);
    defaultFont_.size = sizeof defaultFont_;
    if (vector->GetFontSettings(&defaultFont_) != kOk) return nullptr;
    defaultFontRead_ = true;
  }
  return &defaultFont_;
}

// Finds the style by the position of its face in faceNames_ and reads the name back from the
// table, so it is the name the document really accepted. The buffer must hold 256 characters.
int32_t IVantorACADExporterImp::StyleNameOf(const GfxDrawTargetText2PFontSettings& font, char* name) {
  const std::string_view face = BoundedText(font.faceName, sizeof font.faceName);
  int position = -1;
  for (int i = 0; i < faceNames_.Count() && position < 0; ++i)
    if (Vcl::SameText(faceNames_[i], face)) position = i;
  // With the first new style at index 1, the face at position 2 has index 3. A face that is not
  // listed uses index 0, the first style of the table.
  const int64_t index = position < 0 || firstNewStyle_ < 0 ? 0 : firstNewStyle_ + position;
  Autrel::IACADTextStyleTable* rawTable = nullptr;
  int32_t answer = document_->GetTextStyleTable(&rawTable);
  const auto table = Adopt(rawTable);
  Autrel::IACADTextStyle* rawStyle = nullptr;
  if (answer == kOk) answer = table->GetStyle(static_cast<uint32_t>(index), &rawStyle);
  const auto style = Adopt(rawStyle);
  return answer != kOk ? answer : style->GetName(name, 256);
}

double IVantorACADExporterImp::TextHeight(const GfxDrawTargetText2PFontSettings& font) const {
  // A stored 35 in tenths of a millimetre gives 3.5, and a stored 120 in tenths of a point gives
  // 120 / 720 * 25.4, about 4.23, both times pageScaleY. Other units give a fixed 2.0 that the
  // page scale does not touch.
  switch (font.flags & Pictal::kText2PUnitMask) {
  case 0: return font.height * 0.1 * parms_->pageScaleY;                 // tenths of a millimetre
  case 2: return font.height / 720.0 * 25.4 * parms_->pageScaleY;        // tenths of a point
  default: return 2.0;
  }
}

} // namespace VantorLib
