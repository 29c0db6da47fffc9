// Every number of a project file's records is judged on opening: a vanishing line, control point,
// measure or vector (every kind) whose geometry (its ends, image point, X and Y, vertices, a measure's
// length) holds NaN, an infinity or a number past the coordinate limit is left out and named by its
// image, code and kind; any other such number (a Z, an elevation, a line-style or hatch scale, a
// hatch's angle, a vertex's height, a line's length or weight, an angle of an orientation, an image's
// own numbers) is reset to its default and named, the record kept with its sound numbers as they were;
// the rest of the project opens whole, and a save writes nothing the reader would leave out or reset.
// Each number is placed in the file as a marker value that nothing else in it holds, so a row patches
// exactly the number it names, wherever the format puts it.
#include "Contara/IPtrList.h"
#include "Contara/IRecList.h"
#include "Contara/TRecListAccess.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/testing/NewFailure.h"
#include "VantorLib/IVantorLayers.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorRotoTransJudge.h"
#include "VantorLib/VantorUsableNumbers.h"
#include "VantorPrjFixtures.h"
#include "VantorProjectFixtures.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace VantorLib {
namespace {

using namespace Testing;
using Fundal::kOk;
using Omission = IVantorProjectImp::TLoadOmission;

constexpr uint32_t kOnPhoto = IVantorProjectImp::kNoCmpImageID;

// The marker of row i: a value no other field of the file holds (they are small whole numbers and
// simple fractions).
double Marker(int i) { return 7345.8125 + 16.0 * i; }

// Where a row's number lies in the project, and what the opening must say of it.
struct TRow {
  const char* name;
  uint32_t part;
  bool onRectified;    // the rectified image's, else the photo's
  const char* code;    // of the record left out or reset ("" for the image's own numbers)
  int32_t vectorKind;  // of the vector left out or reset, else 0
  const char* list;    // the census entry that loses one record ("" for a number reset)
  const char* value;   // the census entry of the number reset ("" for a record left out)
  double reset;        // what it is reset to
  uint32_t fields;     // the kReset... bits the note names (0 for an image's own numbers)
};

constexpr uint32_t kImage = IVantorProjectImp::kOmittedImageNumbers;
constexpr uint32_t kOrientation = IVantorProjectImp::kOmittedOrientation;
constexpr uint32_t kLine = IVantorProjectImp::kOmittedVanishingLine;
constexpr uint32_t kPoint = IVantorProjectImp::kOmittedControlPoint;
constexpr uint32_t kKnown = IVantorProjectImp::kOmittedKnownMeasure;
constexpr uint32_t kComputed = IVantorProjectImp::kOmittedComputedMeasure;
constexpr uint32_t kVector = IVantorProjectImp::kOmittedVector;
constexpr uint32_t kLineReset = IVantorProjectImp::kResetVanishingLineNumbers;
constexpr uint32_t kPointReset = IVantorProjectImp::kResetControlPointNumbers;
constexpr uint32_t kVectorReset = IVantorProjectImp::kResetVectorNumbers;

// Rows 0 to 10 are records and image numbers, 11 to 27 a vector of each kind 1 to 17 (its last
// vertex's image x), then vectors with the number in another field.
const std::vector<TRow>& Rows() {
  static const std::vector<TRow> rows = [] {
    std::vector<TRow> made = {
        {"PhotoOpticalAxisX", kImage, false, "", 0, "", "optical axis x", 0, 0},
        {"PhotoObjectDistance", kImage, false, "", 0, "", "object distance", 0, 0},
        {"RectifiedOmega", kOrientation, true, "", 0, "", "omega", 0, kResetOmega},
        {"RectifiedCornerY", kOrientation, true, "", 0, "", "corners", 0, kResetCorners},
        {"RectifiedFocalDistance", kImage, true, "", 0, "", "focal distance", 0, 0},
        {"VanishingLineEndY", kLine, false, "VL-A", 0, "lines", "", 0, 0},
        {"VanishingLineLength", kLineReset, false, "VL-B", 0, "", "line length", 0, kResetLength},
        {"PhotoControlPointZ", kPointReset, false, "GP-A", 0, "", "photo point z", 0, kResetZ},
        {"RectifiedControlPointPixelY", kPoint, true, "RP-A", 0, "rectified points", "", 0, 0},
        {"KnownMeasureLength", kKnown, true, "KM-A", 0, "known", "", 0, 0},
        {"ComputedMeasureEndX", kComputed, true, "CM-A", 0, "computed", "", 0, 0},
    };
    static std::vector<std::string> names;
    names.reserve(17);
    for (int32_t kind = 1; kind <= 17; ++kind) {
      names.push_back("V" + std::to_string(kind));
      made.push_back({names.back().c_str(), kVector, false, names.back().c_str(), kind, "photo vectors", "", 0, 0});
    }
    // A vector's Z is 0.25 times its kind (AddVectorRecord): a vertex without a height stands at it.
    const std::vector<TRow> fields = {
        {"PolylineZ", kVectorReset, false, "POLY-Z", 7, "", "POLY-Z z", 0, kResetZ},
        {"PolygonElevation", kVectorReset, false, "ELEV", 4, "", "ELEV elevation", 0, kResetElevation},
        {"LineStyleScale", kVectorReset, false, "LSS", 11, "", "LSS line-style scale", 1, kResetLineStyleScale},
        {"HatchAngle", kVectorReset, false, "HATCH-A", 13, "", "HATCH-A angle", 0, kResetHatchAngle},
        {"HatchScale", kVectorReset, false, "HATCH-S", 13, "", "HATCH-S scale", 1, kResetHatchScale},
        {"VertexWorldZ", kVectorReset, false, "WZ", 7, "", "WZ height", 0.25 * 7, kResetVertexHeights},
        {"CircleRimWorldX", kVector, false, "RIM", 5, "photo vectors", "", 0, 0},
        {"LineWithoutCode", kVector, false, "", 11, "photo vectors", "", 0, 0},
        {"FigureOnRectified", kVector, true, "ON-RECT-M", 7, "rectified vectors", "", 0, 0},
    };
    made.insert(made.end(), fields.begin(), fields.end());
    return made;
  }();
  return rows;
}

// The full project with a record, vector or image number for each row holding its marker.
struct TMarkedProject {
  PrjPtr project = MakeFullProject();
  uint32_t srcId = 0, rectId = 0;
  VS_SRCIMAGE* photo = nullptr;
  VS_CMPIMAGE* rectified = nullptr;

  TMarkedProject() {
    SrcImageRef source = SourceAt(*project, 0);
    source->GetID(&srcId);
    IVantorCmpImage* held = nullptr;
    EXPECT_EQ(source->GetComputedImage(0, &held), kOk);
    CmpImageRef computed = CmpImageRef::Adopt(held);
    computed->GetID(&rectId);
    EXPECT_EQ(project->GetSrcImageRecByID(srcId, &photo, nullptr), kOk);
    EXPECT_EQ(project->GetCmpImageRecByID(srcId, rectId, &rectified, nullptr), kOk);
    auto* rect = dynamic_cast<IVantorRectifiedImage*>(computed.get());

    photo->opticalAxis = {Marker(0), 300.5};
    photo->image.info.objDist = Marker(1);
    rectified->omega = Marker(2);
    rectified->trapezium[2].y = Marker(3);
    rectified->image.info.focalDist = Marker(4);
    VantorSrcCadente lineA{sizeof(VantorSrcCadente), 0, "VL-A", {10, 20}, {30, Marker(5)}, 0, 2.5, 1, 0};
    VantorSrcCadente lineB{sizeof(VantorSrcCadente), 0, "VL-B", {10, 20}, {30, 40}, 0, Marker(6), 1, 0};
    EXPECT_EQ(source->AddCadente(&lineA, nullptr), kOk);
    EXPECT_EQ(source->AddCadente(&lineB, nullptr), kOk);
    VantorSrcGCPoint point{sizeof(VantorSrcGCPoint), 0xFFFFFFFF, "GP-A", {11, 12}, {5e5, 5e6, Marker(7)}, 1, 0};
    EXPECT_EQ(source->AddGCPoint(&point, nullptr), kOk);
    // Left out of computations: the image's georeference was not fitted on them (it is judged by those
    // it was).
    VantorRctfdGCPoint rectPoint{sizeof(VantorRctfdGCPoint), 0xFFFFFFFF, "RP-A", {13, Marker(8)}, {5e5, 5e6, 1},
                                 kGCPointNotUsed};
    EXPECT_EQ(rect->AddGCPoint(&rectPoint, nullptr), kOk);
    VantorRctfdMeasure known{sizeof(VantorRctfdMeasure), 0xFFFFFFFF, "KM-A", {1, 1}, {9, 1}, Marker(9), kMeasureNotUsed};
    EXPECT_EQ(rect->AddKnownMeasure(&known, nullptr), kOk);
    VantorRctfdMeasure measured{sizeof(VantorRctfdMeasure), 0xFFFFFFFF, "CM-A", {1, 1}, {Marker(10), 1}, 8, 0};
    EXPECT_EQ(rect->AddComputedMeasure(&measured, nullptr), kOk);

    IVantorVectorsImp& vectors = *photo->image.vectors;
    for (int32_t kind = 1; kind <= 17; ++kind) {
      const size_t count = kind == 10 ? 1 : kind == 5 || kind == 8 || kind == 11 || kind == 16 ? 2 : kind == 6 ? 3 : 4;
      std::vector<Fundal::T_POINT2D> points = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
      points.resize(count);
      points.back().x = Marker(10 + kind);
      AddVectorRecord(vectors, kind, Rows()[size_t(10 + kind)].code, points);
    }
    const std::vector<Fundal::T_POINT2D> two = {{1, 1}, {2, 2}};
    AddVectorRecord(vectors, 7, "POLY-Z", two).z = Marker(28);
    AddVectorRecord(vectors, 4, "ELEV", {{0, 0}, {4, 0}, {4, 3}}).elevation = Marker(29);
    AddVectorRecord(vectors, 11, "LSS", two).lineStyleScale = Marker(30);
    AddVectorRecord(vectors, 13, "HATCH-A", two).hatch.angle = Marker(31);
    AddVectorRecord(vectors, 13, "HATCH-S", two).hatch.scale = Marker(32);
    SetVertexWorld(AddVectorRecord(vectors, 7, "WZ", two), 1, {5, 6, Marker(33)});
    SetVertexWorld(AddVectorRecord(vectors, 5, "RIM", two), 1, {Marker(34), 6, 0});
    AddVectorRecord(vectors, 11, "", {{1, 1}, {Marker(35), 2}});
    MapWorldPoints(AddVectorRecord(*rectified->image.vectors, 7, "ON-RECT-M", {{1, 1}, {Marker(36), 2}}),
                   *rectified->rotoTrans);
    EXPECT_EQ(Rows().size(), 37u);
  }

  static void SetVertexWorld(VS_VANTORVECTOR& vector, uint32_t index, Fundal::T_POINT3D world) {
    VS_VANTORVECTORVERTEX vertex{};
    ASSERT_EQ(vector.vertices->CopyData(index, &vertex), kOk);
    vertex.world = world;
    ASSERT_EQ(vector.vertices->SetData(index, &vertex), kOk);
  }
};

// The records of each list of the marked images, and the image numbers the rows reset.
using TCensus = std::map<std::string, double>;

double CountOf(Contara::IPtrList* list) {
  uint32_t count = 0;
  if (list != nullptr) list->GetCount(&count);
  return count;
}
double CountOf(Contara::IRecList* list) {
  uint32_t count = 0;
  if (list != nullptr) list->GetCount(&count);
  return count;
}

// The record of `list` whose code is `code`; null when there is none.
template <class Record>
Record* RecordCoded(Contara::IPtrList* list, const char* code) {
  Record* found = nullptr;
  Contara::TPtrListNodeType_Dummy* node = nullptr;
  for (list->GetFirst(&node); node != nullptr; list->GetNext(node, &node)) {
    void* data = nullptr;
    list->GetDataEx(node, &data);
    if (std::strcmp(static_cast<Record*>(data)->code, code) == 0) found = static_cast<Record*>(data);
  }
  return found;
}

VS_VANTORVECTOR* VectorCoded(IVantorVectorsImp& vectors, const char* code) {
  VS_VANTORVECTOR* found = nullptr;
  Contara::ForEachRecord<VS_VANTORVECTOR>(vectors.Records(), [&](VS_VANTORVECTOR& vector) {
    if (std::strcmp(vector.code, code) == 0) found = &vector;
  });
  return found;
}

// The numbers the rows reset, from the records that hold them (NaN for a record not there).
void AddResetNumbers(TCensus& census, VS_SRCIMAGE& photo) {
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  const auto* line = RecordCoded<VantorSrcCadente>(photo.cadenti, "VL-B");
  census["line length"] = line != nullptr ? line->length : kNone;
  census["line length given"] = line != nullptr && (line->flags & kCadenteNoLength) == 0;
  const auto* point = RecordCoded<VantorSrcGCPoint>(photo.gcPoints, "GP-A");
  census["photo point z"] = point != nullptr ? point->objPt.z : kNone;
  census["photo point x"] = point != nullptr ? point->objPt.x : kNone;
  const auto vector = [&](const char* code, double (*get)(const VS_VANTORVECTOR&)) {
    const VS_VANTORVECTOR* found = VectorCoded(*photo.image.vectors, code);
    return found != nullptr ? get(*found) : kNone;
  };
  census["POLY-Z z"] = vector("POLY-Z", [](const VS_VANTORVECTOR& v) { return v.z; });
  census["ELEV elevation"] = vector("ELEV", [](const VS_VANTORVECTOR& v) { return v.elevation; });
  census["ELEV z"] = vector("ELEV", [](const VS_VANTORVECTOR& v) { return v.z; });
  census["LSS line-style scale"] = vector("LSS", [](const VS_VANTORVECTOR& v) { return v.lineStyleScale; });
  census["HATCH-A angle"] = vector("HATCH-A", [](const VS_VANTORVECTOR& v) { return v.hatch.angle; });
  census["HATCH-S scale"] = vector("HATCH-S", [](const VS_VANTORVECTOR& v) { return v.hatch.scale; });
  census["WZ height"] = vector("WZ", [](const VS_VANTORVECTOR& v) {
    VS_VANTORVECTORVERTEX vertex{};
    v.vertices->CopyData(1, &vertex);
    return vertex.world.z;
  });
  census["WZ first height"] = vector("WZ", [](const VS_VANTORVECTOR& v) {
    VS_VANTORVECTORVERTEX vertex{};
    v.vertices->CopyData(0, &vertex);
    return vertex.world.z;
  });
}

TCensus CensusOf(IVantorProjectImp& project, uint32_t srcId, uint32_t rectId) {
  VS_SRCIMAGE* photo = nullptr;
  VS_CMPIMAGE* rect = nullptr;
  EXPECT_EQ(project.GetSrcImageRecByID(srcId, &photo, nullptr), kOk);
  EXPECT_EQ(project.GetCmpImageRecByID(srcId, rectId, &rect, nullptr), kOk);
  if (photo == nullptr || rect == nullptr) return {};
  uint32_t images = 0;
  project.GetSourceImageCount(&images);
  double corners = 0;
  for (const Fundal::T_POINT2D& corner : rect->trapezium) corners += std::fabs(corner.x) + std::fabs(corner.y);
  TCensus census = {{"images", images},
          {"lines", CountOf(photo->cadenti)},
          {"photo points", CountOf(photo->gcPoints)},
          {"photo vectors", CountOf(photo->image.vectors->Records())},
          {"rectified points", CountOf(rect->gcPoints)},
          {"known", CountOf(rect->knownMeasures)},
          {"computed", CountOf(rect->computedMeasures)},
          {"rectified vectors", CountOf(rect->image.vectors->Records())},
          {"optical axis x", photo->opticalAxis.x},
          {"object distance", photo->image.info.objDist},
          {"focal distance", rect->image.info.focalDist},
          {"omega", rect->omega},
          {"corners", corners},
          {"kappa", rect->kappa},
          {"phi", rect->fi},
          {"rectified focal", rect->focalDist}};
  AddResetNumbers(census, *photo);
  return census;
}

// What row `i` leaves of the census of the marked project: its list one record shorter, or its number
// reset; every other number as it was.
TCensus Expected(TCensus census, size_t i) {
  const TRow& row = Rows()[i];
  if (row.list[0] != '\0') {
    census[row.list] -= 1;
  } else {
    census[row.value] = row.reset;
  }
  if (row.fields == kResetLength) census["line length given"] = 0;
  return census;
}


// The bytes with the one 8-byte occurrence of `marker` replaced by `value`.
Bytes Patched(Bytes bytes, double marker, double value) {
  size_t found = 0, at = 0;
  for (size_t i = 0; i + 8 <= bytes.size(); ++i)
    if (std::memcmp(bytes.data() + i, &marker, 8) == 0) ++found, at = i;
  EXPECT_EQ(found, 1u) << marker;
  if (found == 1) std::memcpy(bytes.data() + at, &value, 8);
  return bytes;
}

const struct {
  const char* name;
  double value;
} kBadValues[] = {{"NaN", std::numeric_limits<double>::quiet_NaN()},
                  {"Infinity", std::numeric_limits<double>::infinity()},
                  {"MinusInfinity", -std::numeric_limits<double>::infinity()},
                  {"PastTheLimit", 3 * kMaxWorldCoordinate},
                  {"Absurd", -1e300}};

TEST(ProjectFileLoad, ARecordIsLeftOutOnlyForItsGeometryAndOtherwiseKeptWithTheNumberResetAndNamed) {
  TPrjTempDir dir;
  TMarkedProject marked;
  const std::string path = dir.File("marked.vpr");
  ASSERT_EQ(marked.project->SaveToFile(path.c_str(), 0), kOk);
  const Bytes bytes = ReadBytes(path);
  PrjPtr sound = MakeCodecProject();
  ASSERT_EQ(sound->LoadFromFile(path.c_str(), nullptr), kOk);
  ASSERT_TRUE(sound->TakeLoadOmissions().empty());
  const TCensus whole = CensusOf(*sound, marked.srcId, marked.rectId);

  // Each bad value at each row: what is named wrong, per family of records.
  std::map<std::string, std::pair<int, int>> wrongOfFamily;
  for (size_t i = 0; i < Rows().size(); ++i) {
    const TRow& row = Rows()[i];
    const std::string family = row.list[0] == '\0' ? "numbers reset" : row.part == kVector ? "vectors" : "records";
    for (const auto& bad : kBadValues) {
      SCOPED_TRACE(std::string(row.name) + " " + bad.name);
      const std::string file = dir.File("bad.vpr");
      WriteBytes(file, Patched(bytes, Marker(int(i)), bad.value));
      PrjPtr loaded = MakeCodecProject();
      ASSERT_EQ(loaded->LoadFromFile(file.c_str(), nullptr), kOk);
      const std::vector<Omission> omissions = loaded->TakeLoadOmissions();
      const Omission expected{marked.srcId, row.onRectified ? marked.rectId : kOnPhoto, row.part, kRotoTransBadInput, {},
                              row.vectorKind, row.vectorKind == kVectorPolygon ? 1 : 0, 0.0};
      const bool named = omissions.size() == 1 && omissions[0].srcImageId == expected.srcImageId &&
                         omissions[0].cmpImageId == expected.cmpImageId && omissions[0].part == expected.part &&
                         std::string(omissions[0].code) == row.code && omissions[0].vectorKind == expected.vectorKind &&
                         omissions[0].vectorSubKind == expected.vectorSubKind && omissions[0].fields == row.fields;
      const TCensus census = CensusOf(*loaded, marked.srcId, marked.rectId);
      const bool rest = census == Expected(whole, i);
      EXPECT_TRUE(named) << omissions.size() << " notes, the first of part "
                         << (omissions.empty() ? 0 : omissions[0].part);
      EXPECT_TRUE(rest) << testing::PrintToString(census);

      // Saved again, the file holds nothing the reader leaves out, and opens as it was.
      const std::string again = dir.File("again.vpr");
      ASSERT_EQ(loaded->SaveToFile(again.c_str(), 0), kOk);
      PrjPtr reopened = MakeCodecProject();
      ASSERT_EQ(reopened->LoadFromFile(again.c_str(), nullptr), kOk);
      const bool clean = reopened->TakeLoadOmissions().empty() && CensusOf(*reopened, marked.srcId, marked.rectId) == census;
      EXPECT_TRUE(clean);
      auto& [wrong, all] = wrongOfFamily[family];
      wrong += named && rest && clean ? 0 : 1;
      ++all;
    }
  }
  for (const auto& [family, counts] : wrongOfFamily)
    if (counts.first != 0) std::printf("unusable numbers, %s: %d of %d files opened wrong\n", family.c_str(), counts.first, counts.second);
}

// Calls scan(record, size) for the photo's and rectified image's records, their list elements, vectors
// and vertices.
template <class Scan>
void ForEachMarkedRecord(TMarkedProject& marked, Scan&& scan) {
  scan(marked.photo, sizeof *marked.photo);
  scan(marked.rectified, sizeof *marked.rectified);
  const auto elements = [&](Contara::IPtrList* list, size_t size) {
    Contara::TPtrListNodeType_Dummy* node = nullptr;
    for (list->GetFirst(&node); node != nullptr; list->GetNext(node, &node)) {
      void* data = nullptr;
      list->GetDataEx(node, &data);
      scan(data, size);
    }
  };
  elements(marked.photo->cadenti, sizeof(VantorSrcCadente));
  elements(marked.photo->gcPoints, sizeof(VantorSrcGCPoint));
  elements(marked.rectified->gcPoints, sizeof(VantorRctfdGCPoint));
  elements(marked.rectified->knownMeasures, sizeof(VantorRctfdMeasure));
  elements(marked.rectified->computedMeasures, sizeof(VantorRctfdMeasure));
  for (IVantorVectorsImp* vectors : {marked.photo->image.vectors, marked.rectified->image.vectors})
    Contara::ForEachRecord<VS_VANTORVECTOR>(vectors->Records(), [&](VS_VANTORVECTOR& vector) {
      scan(&vector, sizeof vector);
      Contara::ForEachRecord<VS_VANTORVECTORVERTEX>(
          vector.vertices, [&](VS_VANTORVECTORVERTEX& vertex) { scan(&vertex, sizeof vertex); });
    });
}

// A number put into the model past its setters (as an edit's arithmetic could) is never written: the
// writer leaves out the record whose geometry holds it, or writes the number reset as the reader would,
// so the file opens without a note and with the rest whole. A record left out is named, by its image, kind and code, and
// the save does not answer plain success: the project keeps its changes.
TEST(ProjectFileSave, ARecordWithAnUnusableNumberIsNotWrittenAndNamed) {
  TPrjTempDir dir;
  const std::string path = dir.File("marked.vpr");
  TCensus whole;
  {
    TMarkedProject marked;
    ASSERT_EQ(marked.project->SaveToFile(path.c_str(), 0), kOk);
    PrjPtr sound = MakeCodecProject();
    ASSERT_EQ(sound->LoadFromFile(path.c_str(), nullptr), kOk);
    whole = CensusOf(*sound, marked.srcId, marked.rectId);
  }
  for (size_t i = 0; i < Rows().size(); ++i) {
    for (const auto& bad : kBadValues) {
      SCOPED_TRACE(std::string(Rows()[i].name) + " " + bad.name);
      TMarkedProject marked;
      int found = 0;
      const double marker = Marker(int(i));
      ForEachMarkedRecord(marked, [&](void* record, size_t size) {
        auto* bytes = static_cast<uint8_t*>(record);
        for (size_t k = 0; k + 8 <= size; ++k)
          if (std::memcmp(bytes + k, &marker, 8) == 0) std::memcpy(bytes + k, &bad.value, 8), ++found;
      });
      ASSERT_EQ(found, 1);
      const TRow& row = Rows()[i];
      const bool leftOut = row.list[0] != '\0';
      marked.project->SetModified(1);
      ASSERT_EQ(marked.project->SaveToFile(path.c_str(), 0), leftOut ? kPrjSavedLeavingOut : kOk);
      EXPECT_EQ(marked.project->CheckModified(), leftOut ? kOk : Fundal::kNo);
      const std::vector<IVantorProjectImp::TSaveOmission> named = marked.project->TakeSaveOmissions();
      ASSERT_EQ(named.size(), leftOut ? 1u : 0u);
      if (leftOut) {
        EXPECT_EQ(named[0].part, row.part);
        EXPECT_EQ(named[0].srcImageId, marked.srcId);
        EXPECT_EQ(named[0].cmpImageId, row.onRectified ? marked.rectId : kOnPhoto);
        EXPECT_STREQ(named[0].code, row.code);
        EXPECT_EQ(named[0].vectorKind, row.vectorKind);
      }
      PrjPtr loaded = MakeCodecProject();
      ASSERT_EQ(loaded->LoadFromFile(path.c_str(), nullptr), kOk);
      EXPECT_TRUE(loaded->TakeLoadOmissions().empty());
      EXPECT_EQ(CensusOf(*loaded, marked.srcId, marked.rectId), Expected(whole, i));
    }
  }
}

// The writer judges a vector as it writes it and takes back one that fails, also in a list longer than
// what it holds before handing on (1 MiB): vectors of 2,000 vertices (72 KB in the file), every third
// one unusable, or all of them; the file opens without a note, holding the usable ones in their order
// and the identifier counter, which figures left out advanced too; the save names each one left out.
TEST(ProjectFileSave, EachUnusableVectorOfALongListIsLeftOutAsItIsWritten) {
  constexpr uint32_t kVectors = 60, kVertices = 2000;
  for (const uint32_t everyNth : {3u, 1u}) {
    SCOPED_TRACE(everyNth);
    ProjectPtr project = MakeProject();
    AddSource(*project);
    VS_SRCIMAGE* photo = nullptr;
    ASSERT_EQ(project->GetSrcImageRecByID(1, &photo, nullptr), kOk);
    ASSERT_EQ(photo->image.vectors->NeedVectorsList(), kOk);
    const VantorVectorKind polyline{kVectorPolyline, 0};
    std::vector<double> kept;  // the first vertex's x of each vector written
    for (uint32_t k = 0; k < kVectors; ++k) {
      IVantorVector* made = nullptr;
      ASSERT_EQ(photo->image.vectors->NewVector(&polyline, &made, nullptr, nullptr), kOk);
      const TRef<IVantorVector> vector = TRef<IVantorVector>::Adopt(made);
      for (uint32_t v = 0; v < kVertices; ++v) {
        const double x = 1000.0 * k + v;
        const VantorVectorVertex vertex{sizeof vertex, {x, 0.5 * v}, {5e5 + x, 5e6 + 0.5 * v, 1.0}};
        ASSERT_EQ(vector->AddVtx(&vertex, nullptr), kOk);
      }
      if (k % everyNth != 0) kept.push_back(1000.0 * k);
    }
    // The numbers are spoiled past the setters, as an edit's arithmetic could: the last vertex of each
    // chosen vector.
    uint32_t k = 0;
    Contara::ForEachRecord<VS_VANTORVECTOR>(photo->image.vectors->Records(), [&](VS_VANTORVECTOR& vector) {
      if (k++ % everyNth != 0) return;
      Contara::TRecListNodeType_Dummy* last = nullptr;
      vector.vertices->GetLast(&last);
      void* data = nullptr;
      vector.vertices->GetDataEx(last, &data);
      static_cast<VS_VANTORVECTORVERTEX*>(data)->world.y = std::numeric_limits<double>::quiet_NaN();
    });
    const uint32_t nextId = photo->image.vectors->NextUniqueID();
    TPrjTempDir dir;
    const std::string path = dir.File("long.vpr");
    ASSERT_EQ(project->SaveToFile(path.c_str(), 0), kPrjSavedLeavingOut);
    // Each one left out is named by its kind, layer and first point (its world point as stored).
    uint32_t layer = 0;
    Contara::ForEachRecord<VS_VANTORVECTOR>(photo->image.vectors->Records(),
                                            [&](const VS_VANTORVECTOR& vector) { layer = vector.layer; });
    const auto named = project->TakeSaveOmissions();
    ASSERT_EQ(named.size(), kVectors - kept.size());
    for (size_t n = 0; n < named.size(); ++n) {
      EXPECT_EQ(named[n].vectorKind, kVectorPolyline);
      EXPECT_EQ(named[n].layer, layer);
      EXPECT_EQ(named[n].first.x, 5e5 + 1000.0 * double(n * everyNth));
      EXPECT_EQ(named[n].first.y, 5e6);
    }
    PrjPtr loaded = MakeCodecProject();
    ASSERT_EQ(loaded->LoadFromFile(path.c_str(), nullptr), kOk);
    EXPECT_TRUE(loaded->TakeLoadOmissions().empty());
    VS_SRCIMAGE* read = nullptr;
    ASSERT_EQ(loaded->GetSrcImageRecByID(1, &read, nullptr), kOk);
    std::vector<double> firsts;
    Contara::ForEachRecord<VS_VANTORVECTOR>(read->image.vectors->Records(), [&](VS_VANTORVECTOR& vector) {
      Contara::TRecListNodeType_Dummy* first = nullptr;
      vector.vertices->GetFirst(&first);
      void* data = nullptr;
      vector.vertices->GetDataEx(first, &data);
      firsts.push_back(static_cast<VS_VANTORVECTORVERTEX*>(data)->image.x);
      EXPECT_EQ(CountOf(vector.vertices), double{kVertices});
    });
    EXPECT_EQ(firsts, kept);
    // A list of none keeps no counter: there is nothing a hatch could point at.
    if (!kept.empty()) {
      EXPECT_EQ(read->image.vectors->NextUniqueID(), nextId);
    }
  }
}

// Each single allocation of a load that leaves out a record of every kind fails with kOutOfMemory,
// nothing thrown or leaked.
TEST(ProjectFileLoad, EachFailingAllocationOfALoadThatLeavesOutAnswersOutOfMemory) {
  TPrjTempDir dir;
  TMarkedProject marked;
  const std::string path = dir.File("marked.vpr");
  ASSERT_EQ(marked.project->SaveToFile(path.c_str(), 0), kOk);
  Bytes bytes = ReadBytes(path);
  for (size_t i = 0; i < Rows().size(); ++i) bytes = Patched(bytes, Marker(int(i)), std::nan(""));
  WriteBytes(path, bytes);
  PrjPtr project = MakeCodecProject();
  ASSERT_EQ(project->LoadFromFile(path.c_str(), nullptr), kOk);
  // One note for the orientation (omega and the corner), one for the photo's own numbers.
  EXPECT_EQ(project->TakeLoadOmissions().size(), Rows().size() - 2);
  Fundal::Testing::ExpectFailureAnswersWhenAnyAllocationFailsAfter([&] { project = MakeCodecProject(); }, [&] {
    const int32_t answer = project->LoadFromFile(path.c_str(), nullptr);
    uint32_t count = 0;
    project->GetSourceImageCount(&count);
    return answer == kOk || count == 0 ? answer : Fundal::kFailed;
  });
}

// -- A hatch's link to its outlines ------------------------------------------------------------------------

// A drawing of three outlines (unique identifiers 1 to 3, codes "O1" to "O3") and an associative hatch
// "H" whose boundary names them, its path of five vertices.
ProjectPtr HatchedProject() {
  ProjectPtr project = MakeProject();
  AddSource(*project);
  VS_SRCIMAGE* photo = nullptr;
  EXPECT_EQ(project->GetSrcImageRecByID(1, &photo, nullptr), kOk);
  IVantorVectorsImp& vectors = *photo->image.vectors;
  for (const char* code : {"O1", "O2", "O3"})
    AddVectorRecord(vectors, kVectorPolygon, code, {{0, 0}, {4, 0}, {4, 3}});
  VS_VANTORVECTOR& hatch =
      AddVectorRecord(vectors, kVectorHatch, "H", {{0, 0}, {4, 0}, {4, 3}, {1, 1}, {2, 1}});
  hatch.hatch.flags = kHatchAssociative;
  for (const uintptr_t id : {1u, 2u, 3u}) hatch.hatch.boundary->Append(reinterpret_cast<void*>(id), nullptr);
  project->SetModified(0);
  return project;
}

// The hatch "H" as the photo's drawing holds it: associative or not, the figures its boundary names,
// its vertices.
struct THatchLink {
  bool associative = false;
  std::vector<uint32_t> names;
  uint32_t vertices = 0;
  bool operator==(const THatchLink&) const = default;
};

// The hatch "H" of the photo's drawing; null when there is none.
VS_VANTORVECTOR* Hatch(IVantorProjectImp& project) {
  VS_SRCIMAGE* photo = nullptr;
  VS_VANTORVECTOR* found = nullptr;
  if (project.GetSrcImageRecByID(1, &photo, nullptr) != kOk || photo->image.vectors->Records() == nullptr)
    return found;
  Contara::ForEachRecord<VS_VANTORVECTOR>(photo->image.vectors->Records(), [&](VS_VANTORVECTOR& vector) {
    if (std::strcmp(vector.code, "H") == 0) found = &vector;
  });
  return found;
}

THatchLink HatchOf(IVantorProjectImp& project) {
  THatchLink link;
  const VS_VANTORVECTOR* hatch = Hatch(project);
  EXPECT_NE(hatch, nullptr);
  if (hatch == nullptr) return link;
  link.associative = (hatch->hatch.flags & kHatchAssociative) != 0;
  Contara::IPtrList& boundary = *hatch->hatch.boundary;
  Contara::TPtrListNodeType_Dummy* node = nullptr;
  for (boundary.GetFirst(&node); node != nullptr; boundary.GetNext(node, &node)) {
    void* name = nullptr;
    boundary.GetDataEx(node, &name);
    link.names.push_back(uint32_t(reinterpret_cast<uintptr_t>(name)));
  }
  link.vertices = uint32_t(CountOf(hatch->vertices));
  return link;
}

// The offset of the hatch's block in a saved file: its pattern name (empty), angle, scale, fill mode,
// the associative word at 84, the count at 88 and the names from 92; found by the names 1, 2, 3.
size_t HatchBlock(const Bytes& bytes) {
  for (size_t i = 0; i + 104 <= bytes.size(); ++i)
    if (U32At(bytes, i) == 3 && U32At(bytes, i + 4) == 1 && U32At(bytes, i + 8) == 2 &&
        U32At(bytes, i + 12) == 3)
      return i - 88;
  ADD_FAILURE() << "no hatch block";
  return 0;
}

// The first vertex's image x of the outline `code` in a saved file: its element's record holds the code
// at 20, and the vertices follow the 560-byte record.
size_t FirstVertexOf(const Bytes& bytes, const char (&code)[3]) {
  for (size_t i = 20; i + 3 <= bytes.size(); ++i)
    if (std::memcmp(bytes.data() + i, code, 3) == 0 && U32At(bytes, i - 20) == uint32_t(kVectorPolygon))
      return i - 20 + 560;
  ADD_FAILURE() << "no outline " << code;
  return 0;
}

// An associative hatch follows the figures its boundary names; a project file whose hatch names a figure
// the drawing does not hold (deleted before the save, left out for its numbers, or never there) opens
// with those names dropped and the hatch no longer associative, where it was drawn, and named by its
// code; saved again, it opens without a note. A hatch that is not associative is left as it is: a copy
// keeps the names of the outlines it was copied with.
TEST(ProjectFileLoad, AHatchLinkedToAFigureNotInItsDrawingIsNoLongerAssociativeAndNamed) {
  const auto names = [](Bytes& bytes, bool associative, std::vector<uint32_t> ids) {
    const size_t block = HatchBlock(bytes);
    PutU32At(bytes, block + 84, associative ? 1 : 0);
    for (size_t k = 0; k < ids.size(); ++k) PutU32At(bytes, block + 92 + 4 * k, ids[k]);
  };
  const struct {
    const char* name;
    std::function<void(IVantorProjectImp&)> edit;  // of the model before the save
    std::function<void(Bytes&)> patch;             // of the saved bytes
    THatchLink opened;
    std::vector<uint32_t> notes;  // the parts named, in order
  } kCases[] = {
      {"EveryOutlineThere", {}, {}, {true, {1, 2, 3}, 5}, {}},
      {"AnOutlineDeletedBeforeTheSave",
       [](IVantorProjectImp& project) {
         VS_SRCIMAGE* photo = nullptr;
         ASSERT_EQ(project.GetSrcImageRecByID(1, &photo, nullptr), kOk);
         ASSERT_EQ(photo->image.vectors->DeleteVectorByUniqueID(2), kOk);
       },
       {}, {false, {1, 3}, 5}, {IVantorProjectImp::kOmittedHatchLink}},
      {"ANameNoFigureEverHad", {}, [&](Bytes& bytes) { names(bytes, true, {1, 2, 999}); }, {false, {1, 2}, 5},
       {IVantorProjectImp::kOmittedHatchLink}},
      {"AnOutlineLeftOutForItsNumbers", {},
       [](Bytes& bytes) {
         const double nan = std::numeric_limits<double>::quiet_NaN();
         std::memcpy(bytes.data() + FirstVertexOf(bytes, "O3"), &nan, 8);
       },
       {false, {1, 2}, 5}, {IVantorProjectImp::kOmittedVector, IVantorProjectImp::kOmittedHatchLink}},
      {"NotAssociative", {}, [&](Bytes& bytes) { names(bytes, false, {1, 2, 999}); }, {false, {1, 2, 999}, 5},
       {}},
  };
  TPrjTempDir dir;
  const std::string path = dir.File("hatched.vpr");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ProjectPtr made = HatchedProject();
    if (c.edit) c.edit(*made);
    ASSERT_EQ(made->SaveToFile(path.c_str(), 0), kOk);
    if (c.patch) {
      Bytes bytes = ReadBytes(path);
      c.patch(bytes);
      WriteBytes(path, bytes);
    }
    ProjectPtr loaded = MakeProject();
    ASSERT_EQ(loaded->LoadFromFile(path.c_str(), nullptr), kOk);
    std::vector<uint32_t> parts;
    for (const Omission& omission : loaded->TakeLoadOmissions()) {
      parts.push_back(omission.part);
      if (omission.part != IVantorProjectImp::kOmittedHatchLink) continue;
      EXPECT_EQ(omission.srcImageId, 1u);
      EXPECT_EQ(omission.cmpImageId, kOnPhoto);
      EXPECT_EQ(std::string(omission.code), "H");
      EXPECT_EQ(omission.vectorKind, kVectorHatch);
    }
    EXPECT_EQ(parts, c.notes);
    EXPECT_EQ(HatchOf(*loaded), c.opened);

    const std::string again = dir.File("again.vpr");
    ASSERT_EQ(loaded->SaveToFile(again.c_str(), 0), kOk);
    ProjectPtr reopened = MakeProject();
    ASSERT_EQ(reopened->LoadFromFile(again.c_str(), nullptr), kOk);
    EXPECT_TRUE(reopened->TakeLoadOmissions().empty());
    EXPECT_EQ(HatchOf(*reopened), c.opened);
  }
}

// -- Settings beside the records: the search parameters, a layer's line-style value, acquisition values --

// A number a project keeps in its settings: where it lies, and what the opening names when it fails.
struct TSettingRow {
  const char* name;
  uint32_t part;
  uint32_t fields;     // kOmittedSearchParms: the dialog's fields named
  const char* code;    // the layer's or the profile's name
  bool onRectified;    // whose image the note names (the search parameters: the project's)
};

constexpr uint32_t kSearch = IVantorProjectImp::kOmittedSearchParms;
constexpr uint32_t kLayer = IVantorProjectImp::kOmittedLayerNumbers;
constexpr uint32_t kAcquisition = IVantorProjectImp::kOmittedAcquisitionNumbers;
using P = VantorRctfISearchParms;
// The search parameters' numbers in record order beside the rows naming them (the oracle of which of the
// dialog's fields shows each).
constexpr double P::*kSearchFields[] = {&P::focalMin,   &P::focalMax,   &P::reserved, &P::focalStep,
                                        &P::focalTol,   &P::angleTol,   &P::angleStep, &P::omegaRange,
                                        &P::fiRange,    &P::kappaRange, &P::windowFactor, &P::stepDivisor};
const TSettingRow kSettingRows[] = {
    {"FocalMin", kSearch, kSearchFocalMin, "", false},
    {"FocalMax", kSearch, kSearchFocalMax, "", false},
    {"FocalRange", kSearch, kSearchFocalMax, "", false},
    {"FocalStep", kSearch, kSearchFocalStep, "", false},
    {"EndCondition", kSearch, kSearchEndCondition, "", false},
    {"EndConditionCopy", kSearch, kSearchEndCondition, "", false},
    {"AngularStep", kSearch, kSearchAngularStep, "", false},
    {"OmegaWindow", kSearch, kSearchAngularWindow, "", false},
    {"PhiWindow", kSearch, kSearchAngularWindow, "", false},
    {"KappaWindow", kSearch, kSearchAngularWindow, "", false},
    {"WindowGrowth", kSearch, kSearchWindowGrowth, "", false},
    {"StepDivisor", kSearch, kSearchStepDivisor, "", false},
    {"PhotoLayerLineStyleValue", kLayer, 0, "MARKED", false},
    {"RectifiedLayerLineStyleValue", kLayer, 0, "R-MARKED", true},
    {"AcquisitionValue", kAcquisition, 0, "##**MANUAL**##", true},
};
constexpr size_t kFocalRangeRow = 2, kSearchRows = 12, kRectLayerRow = 13, kAcquisitionRow = 14;
double SettingMarker(size_t row) { return Marker(int(100 + row)); }

// The number of row `row` in `project` (images by their identifiers), for reading or writing.
struct TSettings {
  IVantorProjectImp& project;
  uint32_t srcId, rectId;

  double Get(size_t row) {
    double value = 0;
    Visit(row, /*write=*/false, [&](double& number) { value = number; });
    return value;
  }
  void Set(size_t row, double value) {
    Visit(row, /*write=*/true, [&](double& number) { number = value; });
  }
  template <class Fn>
  void Visit(size_t row, bool write, Fn&& fn) {
    if (row < kSearchRows) {
      VantorRctfISearchParms parms{};
      parms.size = sizeof parms;
      ASSERT_EQ(project.GetRctfISearchParms(&parms), kOk);
      fn(parms.*kSearchFields[row]);
      if (write) {
        ASSERT_EQ(project.SetRctfISearchParms(&parms), kOk);
      }
      return;
    }
    VS_SRCIMAGE* photo = nullptr;
    VS_CMPIMAGE* rect = nullptr;
    ASSERT_EQ(project.GetSrcImageRecByID(srcId, &photo, nullptr), kOk);
    ASSERT_EQ(project.GetCmpImageRecByID(srcId, rectId, &rect, nullptr), kOk);
    if (row == kAcquisitionRow) return fn(rect->tarvel.profiles[0].params[0].value);
    IVantorLayers* held = nullptr;
    ASSERT_EQ((row == kRectLayerRow ? rect->image : photo->image).vectors->GetLayers(&held), kOk);
    const TRef<IVantorLayers> layers = TRef<IVantorLayers>::Adopt(held);
    uint32_t index = 0;
    ASSERT_EQ(layers->LayerIndexByName(kSettingRows[row].code, &index), kOk);
    VantorLayerSettings layer{};
    layer.size = sizeof layer;
    ASSERT_EQ(layers->GetLayer(index, &layer), kOk);
    fn(layer.lineStyleScale);
    if (write) {
      ASSERT_EQ(layers->SetLayer(index, &layer), kOk);
    }
  }
  // The default the opening gives row `row`'s number: the dialog's defaults (the focal range follows the
  // largest and smallest focal distances), a new layer's 1, the default settings' value.
  double Default(size_t row) {
    if (row == kFocalRangeRow) return Get(1) - Get(0);
    if (row < kSearchRows) return DefaultRctfISearchParms().*kSearchFields[row];
    return row == kAcquisitionRow ? DefaultTarvelAcqSettings().profiles[0].params[0].value : 1.0;
  }
};

// The full project with each setting number holding its row's marker.
struct TMarkedSettings {
  TMarkedProject marked;
  TSettings settings{*marked.project, marked.srcId, marked.rectId};

  TMarkedSettings() {
    for (IVantorVectorsImp* vectors : {marked.photo->image.vectors, marked.rectified->image.vectors}) {
      IVantorLayers* held = nullptr;
      EXPECT_EQ(vectors->GetLayers(&held), kOk);
      const TRef<IVantorLayers> layers = TRef<IVantorLayers>::Adopt(held);
      VantorLayerSettings layer{sizeof layer, 0, "", kLayerVisible, 0xFF, "DASHED", 1.0, 1};
      std::strcpy(layer.name, vectors == marked.photo->image.vectors ? "MARKED" : "R-MARKED");
      EXPECT_EQ(layers->AddLayer(&layer, nullptr), kOk);
    }
    for (size_t row = 0; row < std::size(kSettingRows); ++row) settings.Set(row, SettingMarker(row));
  }
};

// NaN, the infinities and numbers past 1E15 in every number of the settings (each search parameter, a
// layer's line-style value on both kinds of image, an acquisition value), put in the file by hand and in
// the model past its setters: the opening names the setting (the dialog's field, the layer, the profile)
// and gives that number its default, the rest as it was; the writer writes the default; no file saved
// after holds one (it opens without a note). Before, each was opened silently and saved back.
TEST(ProjectFileLoad, EachSettingNumberThatCannotBeUsedIsNamedAndGivenItsDefault) {
  TPrjTempDir dir;
  TMarkedSettings made;
  const std::string path = dir.File("settings.vpr");
  ASSERT_EQ(made.marked.project->SaveToFile(path.c_str(), 0), kOk);
  const Bytes bytes = ReadBytes(path);
  for (size_t row = 0; row < std::size(kSettingRows); ++row) {
    const TSettingRow& r = kSettingRows[row];
    for (const auto& bad : kBadValues) {
      SCOPED_TRACE(std::string(r.name) + " " + bad.name);
      const std::string file = dir.File("bad.vpr");
      WriteBytes(file, Patched(bytes, SettingMarker(row), bad.value));
      PrjPtr loaded = MakeCodecProject();
      ASSERT_EQ(loaded->LoadFromFile(file.c_str(), nullptr), kOk);
      const std::vector<Omission> omissions = loaded->TakeLoadOmissions();
      ASSERT_EQ(omissions.size(), 1u);
      EXPECT_EQ(omissions[0].part, r.part);
      EXPECT_EQ(omissions[0].fields, r.fields);
      EXPECT_STREQ(omissions[0].code, r.code);
      EXPECT_EQ(omissions[0].srcImageId, r.part == kSearch ? kOnPhoto : made.marked.srcId);
      EXPECT_EQ(omissions[0].cmpImageId, r.part == kSearch ? kOnPhoto : r.onRectified ? made.marked.rectId : kOnPhoto);
      TSettings opened{*loaded, made.marked.srcId, made.marked.rectId};
      EXPECT_EQ(opened.Get(row), opened.Default(row));
      for (size_t other = 0; other < std::size(kSettingRows); ++other) {
        const bool follows = other == kFocalRangeRow && (r.fields & (kSearchFocalMin | kSearchFocalMax)) != 0;
        if (other != row) {
          EXPECT_EQ(opened.Get(other), follows ? opened.Default(other) : SettingMarker(other)) << other;
        }
      }
      const std::string again = dir.File("again.vpr");
      ASSERT_EQ(loaded->SaveToFile(again.c_str(), 0), kOk);
      PrjPtr reopened = MakeCodecProject();
      ASSERT_EQ(reopened->LoadFromFile(again.c_str(), nullptr), kOk);
      EXPECT_TRUE(reopened->TakeLoadOmissions().empty());
      EXPECT_EQ(TSettings({*reopened, made.marked.srcId, made.marked.rectId}).Get(row), opened.Get(row));

      // Put in the model past the setters, the number is written as its default (once a row: NaN).
      if (!std::isnan(bad.value)) continue;
      TMarkedSettings held;
      held.settings.Set(row, bad.value);
      ASSERT_EQ(held.marked.project->SaveToFile(again.c_str(), 0), kOk);
      PrjPtr written = MakeCodecProject();
      ASSERT_EQ(written->LoadFromFile(again.c_str(), nullptr), kOk);
      EXPECT_TRUE(written->TakeLoadOmissions().empty());
      TSettings writtenSettings{*written, made.marked.srcId, made.marked.rectId};
      EXPECT_EQ(writtenSettings.Get(row), writtenSettings.Default(row));
    }
  }
}

// Each single allocation of a load that drops a hatch's link fails with kOutOfMemory, nothing thrown or
// leaked.
TEST(ProjectFileLoad, EachFailingAllocationOfALoadThatDropsAHatchLinkAnswersOutOfMemory) {
  TPrjTempDir dir;
  const std::string path = dir.File("hatched.vpr");
  {
    ProjectPtr made = HatchedProject();
    VS_SRCIMAGE* photo = nullptr;
    ASSERT_EQ(made->GetSrcImageRecByID(1, &photo, nullptr), kOk);
    ASSERT_EQ(photo->image.vectors->DeleteVectorByUniqueID(2), kOk);
    ASSERT_EQ(made->SaveToFile(path.c_str(), 0), kOk);
  }
  ProjectPtr project = MakeProject();
  Fundal::Testing::ExpectFailureAnswersWhenAnyAllocationFailsAfter([&] { project = MakeProject(); }, [&] {
    const int32_t answer = project->LoadFromFile(path.c_str(), nullptr);
    // A load that answers success has dropped the link (the check allocates nothing).
    const VS_VANTORVECTOR* hatch = answer == kOk ? Hatch(*project) : nullptr;
    const bool linked = hatch == nullptr || (hatch->hatch.flags & kHatchAssociative) != 0;
    return answer == kOk && linked ? Fundal::kFailed : answer;
  });
}

}  // namespace
}  // namespace VantorLib
