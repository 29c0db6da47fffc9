/*
 * Fills projects with known content for save and load tests, and reads, patches and walks the
 * bytes of their files. MakeFullProject starts from MakeCodecProject, adds the images through the
 * project's interfaces, then fetches the records behind them by ID to fill in thumbnails, lists
 * and drawings; figures go through AddVectorRecord. The projects made here share one expert, kept
 * for the life of the process. On the byte side, Chunks or FindChunk give offsets into a buffer
 * from ReadBytes, the Put functions overwrite values in place without changing its length, and
 * WriteBytes stores the result.
 */
#include "VantorPrjFixtures.h"

#include "Contara/IPtrList.h"
#include "Contara/IRecList.h"
#include "Fundal/ResultCodes.h"
#include "Pictal/IGfxDrawTarget.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "Rastrel/ILTImgIOProviderImp.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "VantorLib/ITolvexLayersImp.h"
#include "VantorLib/IVantorLayers.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorLib/TVantorModelList.h"
#include "VantorLib/VectorVertices.h"
#include "VantorProjectFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

namespace VantorLib::Testing {

using Fundal::kFailed;
using Fundal::kOk;

Pixora::IImgIOExpert* CodecExpert() {
  // Both objects are function-local statics: setup and its checks run on the first call only, and
  // later calls return the same pointer, so a failed setup is reported once. The provider is
  // static too, so it is not destroyed when the lambda returns.
  static Pixora::IImgIOExpert* const expert = [] {
    static Pixora::ILTImgIOProviderImp provider;
    Pixora::IImgIOExpert* made = nullptr;
    EXPECT_EQ(provider.Initialize(""), kOk);
    EXPECT_EQ(provider.GetExpert(&made), kOk);
    return made;
  }();
  return expert;
}

PrjPtr MakeCodecProject() { return PrjPtr(new IVantorProjectImp(CodecExpert())); }

namespace {

// A thumbnail whose encoding fails, as a full disk would make it.
class TFailingThumbnail : public Pixora::ILTRasterImageImp {
 public:
  using ILTRasterImageImp::ILTRasterImageImp;
  // Only the encoding to a stream is replaced. Creation and pixels stay those of the base class,
  // so the failure first shows when the image is encoded.
  int32_t SaveToStream(uint32_t, Streamel::IFIOOStream*, uint32_t*) override { return kFailed; }
};

// A black 24 x 16 image: black survives a JPEG round trip unchanged.
Pixora::IBaseImage* Thumbnail(bool failing) {
  Pixora::ILTRasterImageImp* image =
      failing ? new TFailingThumbnail(CodecExpert()) : new Pixora::ILTRasterImageImp(CodecExpert());
  EXPECT_EQ(image->CreateNew(24, 16, 24, nullptr), kOk);
  // The new image is handed to the caller, which stores it in a record's thumbnail field without
  // releasing it.
  return image;
}

// Each list has its own ID counter and rules, and the three must be passed together: a counter of
// another list would number the elements wrongly. The ASSERT needs a void function and leaves only
// this helper, so the caller goes on after a failure.
template <class Record>
void AddElement(Contara::IPtrList* list, uint32_t* next, const TVantorModelListRules& rules, Record record) {
  // The record is a copy, so the callers' initialisers can leave the size 0 and it is set here
  // from the real type.
  record.size = sizeof record;
  TVantorModelList<Record> model(list, next, nullptr, rules);
  ASSERT_EQ(model.Add(&record, nullptr), kOk);
}

void Draw(IVantorVectorsImp& vectors) {
  IVantorLayers* layers = nullptr;
  ASSERT_EQ(vectors.GetLayers(&layers), kOk);
  VantorLayerSettings walls{};
  walls.size = sizeof walls;
  walls.reserved = 3;
  std::strcpy(walls.name, "Mauern \xC3\x9C");  // UTF-8 beyond ASCII
  walls.flags = 0x1D;
  walls.color = 0x00FF00;
  std::strcpy(walls.lineStyle, "DASHED");
  walls.lineStyleScale = 2.5;
  walls.lineWidth = 35;
  ASSERT_EQ(layers->AddLayer(&walls, nullptr), kOk);
  ASSERT_EQ(layers->SetCurrentLayer(1), kOk);
  // Gives back the reference that GetLayers handed out.
  layers->Release();

  const std::vector<Fundal::T_POINT2D> four = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
  for (int32_t kind = 1; kind <= 17; ++kind) {
    // Text, spline and hatch need data beyond their points and are built one by one below. With
    // them, each kind from 1 to 17 occurs once.
    if (kind == 8 || kind == 12 || kind == 13) continue;
    char code[16];
    std::snprintf(code, sizeof code, "K%d", int(kind));
    AddVectorRecord(vectors, kind, code, kind == 10 ? std::vector<Fundal::T_POINT2D>{{1, 1}} : four);
  }
  VS_VANTORVECTOR& text = AddVectorRecord(vectors, 8, "TEXT", {{0, 0}, {10, 0}});
  // Nine bytes: four letters, two for the UTF-8 sharp s, two more characters and the terminator.
  // The literal below is split because a hex escape takes in all hex digits that follow, and the
  // "e" would become part of \x9F.
  text.text = static_cast<char*>(std::malloc(9));
  std::strcpy(text.text,
              "Stra\xC3\x9F"
              "e!");
  text.font = new Pictal::GfxDrawTargetText2PFontSettings{};
  text.font->size = sizeof *text.font;
  std::strcpy(text.font->faceName, "DejaVu Sans");
  text.font->height = 120;
  text.font->secondValue = -7;
  text.font->flags = 0x0FFF & ~0x0002u;  // every field, the height negative
  std::strcpy(text.lineStyle, "BYLAYER");

  VS_VANTORVECTOR& spline = AddVectorRecord(vectors, 12, "SPL", four);
  // The degree, 7, sits in the bits from kSplineDegreeShift up, and the closed flag is joined to
  // it in the same byte.
  spline.splineFlags = kSplineClosed | uint8_t(7 << kSplineDegreeShift);

  // Made without points, because its vertices also need a path number and a segment kind, which
  // AddVectorRecord does not set.
  VS_VANTORVECTOR& hatch = AddVectorRecord(vectors, 13, "HATCH", {});
  std::strcpy(hatch.hatch.name, "ANSI31");
  hatch.hatch.angle = 0.75;
  hatch.hatch.scale = 3.0;
  hatch.hatch.fillMode = 2;
  hatch.hatch.flags = kHatchAssociative;
  // The list's pointer slots hold the numbers themselves, not addresses, so they must not be
  // dereferenced.
  for (const uint32_t id : {2u, 5u, 9u})
    hatch.hatch.boundary->Append(reinterpret_cast<void*>(uintptr_t{id}), nullptr);
  // A polygon path and a circle path given by centre and rim point.
  const struct {
    Fundal::T_POINT2D p;
    uint32_t path;
    uint16_t segment;
  } pathPoints[] = {{{0, 0}, 0, 0}, {{4, 0}, 0, 0}, {{4, 3}, 0, 0}, {{2, 1}, 1, 1}, {{2, 2}, 1, 1}};
  for (const auto& point : pathPoints) {
    VS_VANTORVECTORVERTEX vertex{};
    vertex.image = point.p;
    vertex.world = {point.p.x, point.p.y, 0};
    vertex.path = point.path;
    vertex.segmentKind = point.segment;
    // Gives 40 on the polygon's three vertices and 41 on the circle's two, so the value differs
    // from the path number beside it.
    vertex.secondValue = uint16_t(point.path + 40);
    ASSERT_EQ(hatch.vertices->Append(&vertex, nullptr), kOk);
  }
  // Leaves a gap, so the counter is no longer the highest ID plus one. A reader that worked it out
  // from the records instead of taking the stored value would get another number.
  vectors.SetNextUniqueID(vectors.NextUniqueID() + 5);
}

}  // namespace

VS_VANTORVECTOR& AddVectorRecord(IVantorVectorsImp& vectors, int32_t kind, const char* code,
                                 const std::vector<Fundal::T_POINT2D>& points) {
  VS_VANTORVECTOR* vector = nullptr;
  // The checks here are EXPECT because ASSERT can't be used in a function that returns a value.
  EXPECT_EQ(vectors.NeedVectorsList(), kOk);
  EXPECT_EQ(vectors.AppendRecord({kind, kind == 4 ? 1 : 0}, &vector, nullptr), kOk);
  EXPECT_EQ(vectors.SetRecordCode(*vector, code), kOk);
  // The record takes the counter's value and the counter moves one past it, so records added in
  // turn get rising, distinct IDs.
  vector->uniqueId = vectors.NextUniqueID();
  vectors.SetNextUniqueID(vector->uniqueId + 1);
  // The fields follow from the kind, so a mixed-up record shows. Kind 5 gets layer 1, colour 5000,
  // flags 5, z 1.25 and elevation -2.5. Quarters and halves are exact in binary, so a stored
  // double can be compared for equality.
  vector->layer = uint32_t(kind % 2);
  vector->color = kind * 1000;
  vector->lineWidth = kind;
  vector->flags = uint32_t(kind % 8);
  vector->z = 0.25 * kind;
  vector->elevation = -0.5 * kind;
  double z = 0.0;
  for (const Fundal::T_POINT2D& p : points) {
    VS_VANTORVECTORVERTEX vertex{};
    vertex.image = p;
    // z is raised before it is stored, so the first vertex has 0.125 and the second 0.25. The
    // point (4, 3) gets the world point (9, 5, z).
    vertex.world = {p.x * 2.0 + 1.0, p.y * 2.0 - 1.0, z += 0.125};
    EXPECT_EQ(vector->vertices->Append(&vertex, nullptr), kOk);
  }
  return *vector;
}

// Replaces the 2p + (1, -1) world points that AddVectorRecord wrote, so it must run after the
// vertices are in place.
void MapWorldPoints(VS_VANTORVECTOR& vector, Pictal::IGfxRotoTrans& map) {
  ForEachVertex(vector, [&](VS_VANTORVECTORVERTEX& v) {
    Fundal::T_POINT2D world{};
    EXPECT_EQ(map.ApplyRotoTrans(&v.image, &world), kOk);
    SetWorldXY(v, world);
  });
}

PrjPtr MakeFullProject(int failingThumbnail) {
  PrjPtr project = MakeCodecProject();
  VantorRctfISearchParms search = DefaultRctfISearchParms();
  search.cycles = 5;
  search.angleStep = 0.125;
  EXPECT_EQ(project->SetRctfISearchParms(&search), kOk);

  const uint32_t firstId = AddSource(*project, "/photos/Fassade.jpg", 1200, 800);
  AddSource(*project, "second.tif");
  VS_SRCIMAGE* source = nullptr;
  EXPECT_EQ(project->GetSrcImageRecByID(firstId, &source, nullptr), kOk);
  VantorImageInfo& info = source->image.info;
  std::strcpy(info.code, "IMG-1");
  std::strcpy(info.subject, "K\xC3\xB6ln");
  std::strcpy(info.description, "north wall");
  std::strcpy(info.author, "me");
  info.year = 2004, info.month = 5, info.day = 17, info.hour = 9, info.minute = 30, info.second = 1;
  info.focalDist = 0.035;
  info.reserved[11] = 0xAB;
  source->image.thumbnail = Thumbnail(failingThumbnail == 1);
  AddElement(source->cadenti, &source->nextCadenteId, kCadentiRules,
             VantorSrcCadente{0, 0, "C1", {1, 2}, {3, 4}, 0.5, 2.0, 1.0, 0x5});
  AddElement(source->cadenti, &source->nextCadenteId, kCadentiRules,
             VantorSrcCadente{0, 0, "C2", {5, 6}, {7, 8}, 1.5, 0.0, 0.25, 0x2});
  AddElement(source->gcPoints, &source->nextGCPointId, kSrcGCPointRules,
             VantorSrcGCPoint{0, 4, "P4", {10, 20}, {1, 2, 3}, 0.75, 0x3});
  Draw(*source->image.vectors);

  SrcImageRef sourceImage = SourceAt(*project, 0);
  const uint32_t rectId = AddComputed(*sourceImage, kCmpKindRectified, "rect.tif");
  AddComputed(*sourceImage, kCmpKindMosaic, "mosaic.tif");
  VS_CMPIMAGE* rect = nullptr;
  // A computed image is looked up by its source's ID together with its own, so firstId must be
  // that of the source rectId was added to.
  EXPECT_EQ(project->GetCmpImageRecByID(firstId, rectId, &rect, nullptr), kOk);
  rect->omega = 0.1, rect->fi = -0.2, rect->kappa = 0.3, rect->focalDist = 0.035;
  const Fundal::T_POINT2D corners[4] = {{0, 0}, {100, 1}, {99, 50}, {-1, 49}};
  std::copy(corners, corners + 4, rect->trapezium);
  rect->image.thumbnail = Thumbnail(failingThumbnail == 2);
  AddElement(rect->gcPoints, &rect->nextGCPointId, kRctfdGCPointRules,
             VantorRctfdGCPoint{0, 0xFFFFFFFF, "R1", {5, 6}, {7, 8, 9}, 0x2});
  AddElement(rect->knownMeasures, &rect->nextKnownMeasureId, kKnownMeasureRules,
             VantorRctfdMeasure{0, 0xFFFFFFFF, "KM", {0, 0}, {3, 4}, 5.0, 1});
  AddElement(rect->computedMeasures, &rect->nextComputedMeasureId, kComputedMeasureRules,
             VantorRctfdMeasure{0, 0xFFFFFFFF, "CM", {1, 1}, {2, 2}, 1.4142, 0});
  Pictal::GfxRotoTransStreamableCoeffs coeffs{};
  coeffs.size = sizeof coeffs;
  coeffs.mode = 0;
  const double c[6] = {0.5, 0.0, 10.0, 0.0, 0.5, -20.0};
  std::copy(c, c + 6, coeffs.coeffs);
  auto* rotoTrans = new Pictal::IGfxRotoTransImp();
  EXPECT_EQ(rotoTrans->InitFromStreamableCoeffs(&coeffs), kOk);
  rotoTrans->SetOwner(project.get());
  rect->rotoTrans = rotoTrans;
  TolvexLayerCollection collection{};
  collection.size = sizeof collection;
  collection.value = 42;
  // Values follow from the slot's index, so swapped slots show: index 1 gives value 101, "Layer
  // 1", "T1", flags 1, "s1" and tail 1, 6. The flags repeat after four slots.
  for (uint32_t i = 0; i < kTolvexLayerCount; ++i) {
    TolvexLayerEntry& entry = collection.layers[i];
    entry.value = 100 + i;
    std::snprintf(entry.name, sizeof entry.name, "Layer %u", i);
    std::snprintf(entry.code, sizeof entry.code, "T%u", i);
    entry.flags = i & 3;
    std::snprintf(entry.shortText, sizeof entry.shortText, "s%u", i);
    entry.tail[0] = i, entry.tail[1] = 7 - i;
  }
  EXPECT_EQ(rect->tolvexLayers->SetLayerCollection(&collection), kOk);
  rect->tarvel.profiles[1].params[0].value = 6.5;
  // As with the hatch boundary, the slot holds the colour number itself, not a pointer to it.
  rect->bkColors->Append(reinterpret_cast<void*>(uintptr_t{0x123456}), nullptr);
  IVantorVectorsImp& rectVectors = *rect->image.vectors;
  // A figure's world points are the map of its pixels, as the program keeps them: a map that put them
  // elsewhere would not be the drawing's, and the reader would leave it out.
  MapWorldPoints(AddVectorRecord(rectVectors, 11, "ON-RECT", {{1, 1}, {2, 2}}), *rotoTrans);
  // Comes last, so that whatever the steps above did to the flag is cleared and a test sees only
  // the changes it makes itself.
  project->SetModified(0);
  return project;
}

// -- Files --------------------------------------------------------------------------------------------

Bytes ReadBytes(const std::string& path) {
  // A file that can't be opened gives an empty vector and no test failure. The stream buffer
  // iterators take the bytes raw, white space included.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  // Opening empties an existing file. The stream is closed on return, so the file can be read back
  // straight after the call.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string DataFile(const char* name) { return std::string(ORTIVEX_TEST_DATA) + "/" + name; }

TPrjTempDir::TPrjTempDir() {
  // mkdtemp writes the folder's name over the six X's, so this must be a writable array, and the
  // path is taken from it only after the call succeeded.
  char pattern[] = "/tmp/vprjXXXXXX";
  if (::mkdtemp(pattern) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  path_ = pattern;
}

TPrjTempDir::~TPrjTempDir() { std::filesystem::remove_all(path_); }

size_t TPrjTempDir::EntryCount() const {
  // Counts direct entries only: a subfolder counts as one, and "." and ".." are not listed. The
  // default-constructed iterator marks the end.
  return size_t(
      std::distance(std::filesystem::directory_iterator(path_), std::filesystem::directory_iterator()));
}

uint32_t U32At(const Bytes& bytes, size_t offset) {
  uint32_t value = 0;
  // memcpy allows any alignment, as chunk fields can start at any offset. The bytes are taken in
  // the host's order, and four of them must exist from the offset on.
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

void PutU32At(Bytes& bytes, size_t offset, uint32_t value) { std::memcpy(bytes.data() + offset, &value, 4); }

void PutF64At(Bytes& bytes, size_t offset, double value) {
  ASSERT_LE(offset + 8, bytes.size());
  uint64_t bits = 0;
  std::memcpy(&bits, &value, 8);
  // Shifting puts the lowest byte first on any host. 1.0 has the bits 0x3FF0000000000000, so 0x3F
  // lands at offset + 7 and 0xF0 at offset + 6.
  for (int i = 0; i < 8; ++i) bytes[offset + i] = uint8_t(bits >> (8 * i));
}

std::vector<TChunkAt> Chunks(const Bytes& bytes) {
  std::vector<TChunkAt> chunks;
  // The chunks start after the first 44 bytes. A chunk header is 12 bytes, with the size of what
  // follows at 0 and the tag at 8: a size of 20 at offset 44 ends the chunk at 76. The walk stops
  // when no whole header is left, so the last chunk's end can lie past the buffer if the file was
  // cut short.
  size_t at = 44;
  while (at + 12 <= bytes.size()) {
    const uint32_t tag = U32At(bytes, at + 8);
    size_t end = at + 12 + U32At(bytes, at);
    if (tag == FourCC('C', 'I', 'm', 'L')) {  // elements of 12 + their size each
      // The header's size is not used for this tag. The element count follows the header and the
      // elements start at 20, each with its own size first. At offset 44, two elements of sizes 10
      // and 6 move the end from 64 to 86 and then 104. The count and sizes must be intact, as they
      // steer the reads.
      end = at + 20;
      for (uint32_t i = 0, n = U32At(bytes, at + 12); i < n; ++i) end += 12 + U32At(bytes, end);
    }
    chunks.push_back({tag, at, end});
    at = end;
  }
  return chunks;
}

// The array reference takes only literals of four characters plus the terminator. Without a match
// the failure is not fatal: the caller goes on with a chunk whose tag, offset and end are 0.
TChunkAt FindChunk(const Bytes& bytes, const char (&tag)[5]) {
  const uint32_t wanted = FourCC(tag[0], tag[1], tag[2], tag[3]);
  for (const TChunkAt& chunk : Chunks(bytes))
    if (chunk.tag == wanted) return chunk;
  ADD_FAILURE() << "no chunk " << tag;
  return {};
}

}  // namespace VantorLib::Testing
