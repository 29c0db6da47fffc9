// The project file: the writer against the hand-written fixtures of data/make_project_fixtures.py,
// round trips of a project holding every chunk and vector kind, the older layouts, corrupt and cut
// files with their codes, and saves that fail without touching the last good file.
#include "Contara/IPtrList.h"
#include "Contara/IRecList.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/testing/NewFailure.h"
#include "Pictal/IGfxDrawTarget.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Pixora/IBaseImage.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "Streamel/IFIOIStreamImp.h"
#include "VantorLib/ITolvexLayersImp.h"
#include "VantorLib/IVantorLayers.h"
#include "VantorLib/IVantorProjectLoaderImp.h"
#include "VantorLib/IVantorProjectSaverImp.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorLib/TVantorModelList.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorPrjFormat.h"
#include "VantorLib/VantorPrjParse.h"
#include "VantorLibFixtures.h"
#include "VantorPrjFixtures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <utility>
#include <gtest/gtest.h>
#include <string>

namespace VantorLib::Testing {
namespace {

using namespace Fundal;

// The bytes `project` saves.
Bytes Saved(IVantorProjectImp& project, TPrjTempDir& dir, uint32_t headerValue = 0) {
  const std::string path = dir.File("saved.vpr");
  EXPECT_EQ(project.SaveToFile(path.c_str(), headerValue), kOk);
  return ReadBytes(path);
}

// Loads `bytes` through a file into a new project; `code` is the load's answer.
PrjPtr Loaded(const Bytes& bytes, TPrjTempDir& dir, int32_t* code = nullptr, uint32_t* version = nullptr) {
  const std::string path = dir.File("loaded.vpr");
  WriteBytes(path, bytes);
  PrjPtr project = MakeCodecProject();
  const int32_t answer = project->LoadFromFile(path.c_str(), version);
  if (code != nullptr)
    *code = answer;
  else
    EXPECT_EQ(answer, kOk) << ResultName(answer);
  return project;
}

// Parses `bytes` in memory into `project`; thumbnails decode to no image.
int32_t ParsedInto(IVantorProjectImp& project, const Bytes& bytes) {
  const TPrjThumbnailDecoder none = [](uint32_t, uint64_t, std::span<const uint8_t>,
                                       Pixora::IBaseImage** image) {
    *image = nullptr;
    return kOk;
  };
  return ParseProject({bytes.data(), bytes.size()}, project, none, nullptr);
}

// Parses `bytes` in memory into a new project.
int32_t Parsed(const Bytes& bytes) { return ParsedInto(*MakeCodecProject(), bytes); }

// What `command` prints on its standard output.
std::string Output(const std::string& command) {
  std::string text;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  ::pclose(pipe);
  return text;
}

uint32_t SourceCount(IVantorProject& project) {
  uint32_t count = 99;
  project.GetSourceImageCount(&count);
  return count;
}

std::string FileNameOf(IVantorProject& project) {
  char name[260] = "x";
  project.GetFileName(name, nullptr);
  return name;
}

VS_SRCIMAGE& Source(IVantorProjectImp& project, uint32_t id) {
  VS_SRCIMAGE* record = nullptr;
  EXPECT_EQ(project.GetSrcImageRecByID(id, &record, nullptr), kOk);
  return *record;
}

std::vector<VS_VANTORVECTOR*> VectorsOf(const VS_IMAGEBASE& image) {
  std::vector<VS_VANTORVECTOR*> vectors;
  Contara::IRecList* records = image.vectors->Records();
  Contara::TRecListNodeType_Dummy* node = nullptr;
  for (records->GetFirst(&node); node != nullptr; records->GetNext(node, &node)) {
    void* data = nullptr;
    records->GetDataEx(node, &data);
    vectors.push_back(static_cast<VS_VANTORVECTOR*>(data));
  }
  return vectors;
}

std::vector<VS_VANTORVECTORVERTEX> RecordVerticesOf(const VS_VANTORVECTOR& vector) {
  std::vector<VS_VANTORVECTORVERTEX> vertices;
  uint32_t count = 0;
  vector.vertices->GetCount(&count);
  for (uint32_t i = 0; i < count; ++i) {
    VS_VANTORVECTORVERTEX vertex{};
    vector.vertices->CopyData(i, &vertex);
    vertices.push_back(vertex);
  }
  return vertices;
}

// -- Writer ------------------------------------------------------------------------------------------

TEST(ProjectFileSave, EmptyProjectIsTheHandWrittenFile) {
  TPrjTempDir dir;
  PrjPtr project = MakeCodecProject();
  EXPECT_EQ(Saved(*project, dir), ReadBytes(DataFile("prj_empty.vpr")));
  EXPECT_EQ(FileNameOf(*project), dir.File("saved.vpr"));
}

TEST(ProjectFileSave, ChunksComeInTheirOrderWithTheirSizes) {
  TPrjTempDir dir;
  PrjPtr project = MakeFullProject();
  const Bytes bytes = Saved(*project, dir);
  std::string order;
  for (const TChunkAt& chunk : Chunks(bytes))
    order += std::string(reinterpret_cast<const char*>(&chunk.tag), 4) + " ";
  EXPECT_EQ(order,
            "?Rec SImL CadL SGPL VaLT VaVL VaLT CImL RGPL RKML RCML RRoT VaLT VaVL VaLT WTLL TVAS TVBC IFOL "
            "SThL CThL "
            "CThL EOfF ");
  EXPECT_EQ(Chunks(bytes).back().end, bytes.size());
  const TChunkAt cadenti = FindChunk(bytes, "CadL");
  EXPECT_EQ(U32At(bytes, cadenti.offset), 2u * 136 + 12);
  EXPECT_EQ(U32At(bytes, cadenti.offset + 4), 0x20000u);
  const TChunkAt computed = FindChunk(bytes, "CImL");
  EXPECT_EQ(U32At(bytes, computed.offset), 2u * 1628 + 8);  // counted, not the real length
  EXPECT_EQ(computed.end - computed.offset, 12u + 8 + (12 + 1712) + (12 + 1620));
  EXPECT_EQ(U32At(bytes, FindChunk(bytes, "WTLL").offset), 3992u);
  EXPECT_EQ(U32At(bytes, FindChunk(bytes, "TVAS").offset), 26768u);
}

// python3 reads the saved full project back from the format's tables: the same chunks, sizes and counts.
TEST(ProjectFileSave, IndependentReaderListsTheChunksWritten) {
  TPrjTempDir dir;
  Saved(*MakeFullProject(), dir);
  const std::string listing =
      Output("python3 '" + DataFile("make_project_fixtures.py") + "' --list '" + dir.File("saved.vpr") + "'");
  EXPECT_EQ(listing,
            "?Rec 100\nSImL 3280 2\nCadL 284 2\nSGPL 148 1\nVaLT 832 2\nVaVL 15496 17\nVaLT 424 1\n"
            "CImL 3264 2\nRGPL 140 1\nRKML 140 1\nRCML 144 1\nRRoT 320\nVaLT 424 1\nVaVL 764 1\n"
            "VaLT 424 1\nWTLL 3992 7\nTVAS 26768\nTVBC 20 2\nIFOL 52 4\nSThL 689 2\nCThL 1262 2\nCThL 8 "
            "0\nEOfF 20\n");
}

TEST(ProjectFileSave, SelectionOfAMissingImageAnswersInvalidArgBeforeWriting) {
  TPrjTempDir dir;
  PrjPtr project = MakeFullProject();
  IVantorProjectSaverImp saver;
  saver.SetProject(project.get());
  ASSERT_EQ(saver.SetFileName(dir.File("p.vpr").c_str()), kOk);
  const struct {
    uint32_t src, cmp;
    int32_t code;
  } rows[] = {{1, 1, kOk},
              {1, VPRJ_BADIMGID, kOk},
              {9, VPRJ_BADIMGID, kInvalidArg},
              {1, 9, kInvalidArg},
              {2, 1, kInvalidArg}};
  for (const auto& row : rows) {
    const VantorPrjSaveParms parms{sizeof parms, 0, kPrjSaveSelection, row.src, row.cmp, nullptr};
    EXPECT_EQ(saver.Save(&parms), row.code) << row.src << " " << row.cmp;
  }
  EXPECT_EQ(dir.EntryCount(), 1u);
  saver.SetProject(nullptr);
}

// -- Round trip ----------------------------------------------------------------------------------------

TEST(ProjectFileRoundTrip, FullProjectLoadsAndSavesTheSameBytes) {
  TPrjTempDir dir;
  PrjPtr project = MakeFullProject();
  const Bytes first = Saved(*project, dir, 0x30000);
  uint32_t version = 0;
  PrjPtr loaded = Loaded(first, dir, nullptr, &version);
  EXPECT_EQ(version, 0x30000u);
  EXPECT_FALSE(loaded->CheckModified() == kOk);
  EXPECT_EQ(Saved(*loaded, dir, 0x30000), first);

  // What the bytes cannot show: the thumbnails came back as images, the font and the hatch as such.
  VS_SRCIMAGE& source = Source(*loaded, 1);
  ASSERT_NE(source.image.thumbnail, nullptr);
  uint32_t width = 0, height = 0;
  EXPECT_EQ(source.image.thumbnail->GetDimensions(&width, &height), kOk);
  EXPECT_EQ(width, 24u);
  EXPECT_EQ(height, 16u);
  EXPECT_EQ(Source(*loaded, 2).image.thumbnail, nullptr);
  const std::vector<VS_VANTORVECTOR*> vectors = VectorsOf(source.image);
  ASSERT_EQ(vectors.size(), 17u);
  const VS_VANTORVECTOR& text = *vectors[14];
  ASSERT_NE(text.font, nullptr);
  EXPECT_STREQ(text.text,
               "Stra\xC3\x9F"
               "e!");
  EXPECT_EQ(text.font->height, 120);
  EXPECT_EQ(text.font->flags, 0x0FFFu & ~0x0002u);
  EXPECT_STREQ(text.font->faceName, "DejaVu Sans");
  EXPECT_EQ(text.font->secondValue, -7);
  const VS_VANTORVECTOR& hatch = *vectors[16];
  EXPECT_EQ(hatch.hatch.flags, kHatchAssociative);
  uint32_t boundary = 0;
  hatch.hatch.boundary->GetCount(&boundary);
  EXPECT_EQ(boundary, 3u);
  const std::vector<VS_VANTORVECTORVERTEX> path = RecordVerticesOf(hatch);
  ASSERT_EQ(path.size(), 5u);
  EXPECT_EQ(path[3].segmentKind, kHatchSegmentCircle);
  EXPECT_EQ(path[4].secondValue, 41);
  EXPECT_EQ(vectors[15]->splineFlags, kSplineClosed | (7 << kSplineDegreeShift));
  EXPECT_TRUE(source.image.vectors->CodeCounts().Contains("hatch"));
}

// A thumbnail is stored at the quality its maker chose, which the image read back no longer knows:
// only the bytes it was read from save the same file again. A thumbnail changed after the load is
// encoded again.
TEST(ProjectFileRoundTrip, ThumbnailOfAChosenQualitySavesTheBytesItWasReadFrom) {
  TPrjTempDir dir;
  PrjPtr project = MakeFullProject();
  ASSERT_EQ(Source(*project, 1).image.thumbnail->SetQualityLevel(100), kOk);
  const Bytes first = Saved(*project, dir, 0x30000);
  PrjPtr loaded = Loaded(first, dir);
  EXPECT_EQ(Saved(*loaded, dir, 0x30000), first);
  EXPECT_EQ(Saved(*loaded, dir, 0x30000), first);
  ASSERT_EQ(Source(*loaded, 1).image.thumbnail->SetQualityLevel(30), kOk);
  const Bytes changed = Saved(*loaded, dir, 0x30000);
  EXPECT_NE(changed, first);
  EXPECT_EQ(Saved(*Loaded(changed, dir), dir, 0x30000), changed);
}

// Colours and boundary identifiers are kept as pointer values, so black and identifier 0 are null.
TEST(ProjectFileRoundTrip, ZeroValuesOfValueListsAreKept) {
  const auto values = [](Contara::IPtrList& list) {
    std::vector<uintptr_t> kept;
    Contara::TPtrListNodeType_Dummy* node = nullptr;
    for (list.GetFirst(&node); node != nullptr; list.GetNext(node, &node)) {
      void* data = nullptr;
      list.GetDataEx(node, &data);
      kept.push_back(reinterpret_cast<uintptr_t>(data));
    }
    return kept;
  };
  const auto colours = [&](IVantorProjectImp& project) {
    VS_CMPIMAGE* rect = nullptr;
    EXPECT_EQ(project.GetCmpImageRecByID(1, 1, &rect, nullptr), kOk);
    return rect != nullptr ? values(*rect->bkColors) : std::vector<uintptr_t>{};
  };
  const auto boundary = [&](IVantorProjectImp& project) {
    return values(*VectorsOf(Source(project, 1).image)[16]->hatch.boundary);
  };
  TPrjTempDir dir;
  PrjPtr project = MakeFullProject();
  VS_CMPIMAGE* rect = nullptr;
  ASSERT_EQ(project->GetCmpImageRecByID(1, 1, &rect, nullptr), kOk);
  rect->bkColors->Append(nullptr, nullptr);
  // The associative hatch names a figure of identifier 0 (a name of no figure would be dropped).
  VectorsOf(Source(*project, 1).image)[0]->uniqueId = 0;
  VectorsOf(Source(*project, 1).image)[16]->hatch.boundary->Append(nullptr, nullptr);
  ASSERT_EQ(colours(*project).back(), 0u);
  ASSERT_EQ(boundary(*project), (std::vector<uintptr_t>{2, 5, 9, 0}));

  const Bytes first = Saved(*project, dir);
  PrjPtr loaded = Loaded(first, dir);
  EXPECT_EQ(colours(*loaded), colours(*project));
  EXPECT_EQ(boundary(*loaded), boundary(*project));
  EXPECT_EQ(Saved(*loaded, dir), first);
}

// -- Older layouts ---------------------------------------------------------------------------------------

TEST(ProjectFileLoad, FirstVersionFileConvertsItsOlderRecords) {
  TPrjTempDir dir;
  uint32_t version = 0;
  PrjPtr project = Loaded(ReadBytes(DataFile("prj_legacy_v1.vpr")), dir, nullptr, &version);
  EXPECT_EQ(version, 0x1234u);
  VantorRctfISearchParms search{};
  search.size = sizeof search;
  project->GetRctfISearchParms(&search);
  EXPECT_EQ(search.cycles, 3u);
  EXPECT_EQ(search.stepDivisor, 3.0);
  VS_SRCIMAGE& source = Source(*project, 5);
  EXPECT_STREQ(source.image.fileName, "photo.jpg");
  EXPECT_STREQ(source.image.info.subject, "Facade");
  EXPECT_EQ(source.image.info.year, 2001);
  EXPECT_EQ(source.opticalAxis.x, 320.0);
  EXPECT_EQ(project->NextSrcImageID(), 9u);
  EXPECT_EQ(project->NextCmpImageID(), 8u);
  // Segments of 132 bytes: the third flag reads clear; the counter passes the identifiers read.
  TVantorModelList<VantorSrcCadente> cadenti(source.cadenti, &source.nextCadenteId, nullptr, kCadentiRules);
  VantorSrcCadente segment{};
  segment.size = sizeof segment;
  ASSERT_EQ(cadenti.Get(1, &segment), kOk);
  EXPECT_EQ(segment.id, 3u);
  EXPECT_EQ(segment.flags, 0x2u);
  EXPECT_EQ(segment.p2.y, 8.0);
  EXPECT_EQ(source.nextCadenteId, 4u);
  // Layers replace the table's default one.
  IVantorLayers* layers = nullptr;
  ASSERT_EQ(source.image.vectors->GetLayers(&layers), kOk);
  uint32_t count = 0, current = 0;
  layers->GetCount(&count);
  layers->GetCurrentLayer(&current);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(current, 1u);
  layers->Release();
  // A two-vertex square gets its four corners; version-1 vectors get "CONTINUOUS", scale 1, z 0.
  const std::vector<VS_VANTORVECTOR*> vectors = VectorsOf(source.image);
  ASSERT_EQ(vectors.size(), 2u);
  const std::vector<VS_VANTORVECTORVERTEX> square = RecordVerticesOf(*vectors[0]);
  ASSERT_EQ(square.size(), 4u);
  const double expected[4][4] = {{0, 0, 0, 0}, {0, 3, 0, 6}, {4, 3, 8, 6}, {4, 0, 8, 0}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(square[i].image.x, expected[i][0]) << i;
    EXPECT_EQ(square[i].image.y, expected[i][1]) << i;
    EXPECT_EQ(square[i].world.x, expected[i][2]) << i;
    EXPECT_EQ(square[i].world.y, expected[i][3]) << i;
  }
  EXPECT_STREQ(vectors[0]->lineStyle, "CONTINUOUS");
  EXPECT_EQ(vectors[0]->lineStyleScale, 1.0);
  EXPECT_EQ(vectors[0]->flags, 1u);
  EXPECT_EQ(vectors[0]->lineWidth, INT32_MIN);
  ASSERT_NE(vectors[1]->font, nullptr);
  EXPECT_EQ(vectors[1]->font->height, 120);
  EXPECT_EQ(vectors[1]->font->flags & Pictal::kText2PTenthsOfDrawingUnits,
            Pictal::kText2PTenthsOfDrawingUnits);
  EXPECT_EQ(vectors[1]->font->flags & 0x7FF, 1u | 1u << 2 | 1u << 4 | 1u << 6 | 2u << 7 | 3u << 9);
  EXPECT_STREQ(vectors[1]->text, "Hi");
  EXPECT_STREQ(vectors[1]->code, "TX");
  EXPECT_EQ(source.image.vectors->NextUniqueID(), 12u);
  // The computed image, its code-table layers of 540 bytes and no acquisition settings of old layouts.
  VS_CMPIMAGE* rect = nullptr;
  ASSERT_EQ(project->GetCmpImageRecByID(5, 7, &rect, nullptr), kOk);
  EXPECT_EQ(rect->trapezium[2].x, 100.0);
  TolvexLayerCollection collection{};
  collection.size = sizeof collection;
  ASSERT_EQ(rect->tolvexLayers->GetLayerCollection(&collection), kOk);
  EXPECT_EQ(collection.value, 99u);
  EXPECT_STREQ(collection.layers[6].name, "Layer 6");
  EXPECT_EQ(collection.layers[3].flags, 3u);
  EXPECT_EQ(collection.layers[3].shortText[0], '\0');
  EXPECT_EQ(std::memcmp(&rect->tarvel, &DefaultTarvelAcqSettings(), sizeof rect->tarvel), 0);
}

TEST(ProjectFileLoad, VectorLayoutIsDecidedOncePerList) {
  TPrjTempDir dir;
  PrjPtr old = Loaded(ReadBytes(DataFile("prj_vector548.vpr")), dir);
  const std::vector<VS_VANTORVECTOR*> vectors = VectorsOf(Source(*old, 1).image);
  ASSERT_EQ(vectors.size(), 2u);
  EXPECT_STREQ(vectors[0]->lineStyle, "DASHED");
  EXPECT_EQ(vectors[0]->lineStyleScale, 2.5);
  EXPECT_EQ(vectors[0]->z, 0.0);
  EXPECT_STREQ(vectors[1]->lineStyle, "BYLAYER");
  EXPECT_EQ(RecordVerticesOf(*vectors[0])[1].world.z, 10.0);

  PrjPtr current = Loaded(ReadBytes(DataFile("prj_vector560_uid0.vpr")), dir);
  const std::vector<VS_VANTORVECTOR*> line = VectorsOf(Source(*current, 1).image);
  ASSERT_EQ(line.size(), 1u);
  EXPECT_STREQ(line[0]->code, "LINE");
  EXPECT_EQ(line[0]->z, 1.5);
  EXPECT_EQ(line[0]->elevation, 2.5);
}

TEST(ProjectFileLoad, HeaderAloneOfTheFirstVersionLoadsEmpty) {
  TPrjTempDir dir;
  uint32_t version = 0;
  PrjPtr project = Loaded(ReadBytes(DataFile("prj_header_only.vpr")), dir, nullptr, &version);
  EXPECT_EQ(version, 77u);
  EXPECT_EQ(SourceCount(*project), 0u);
}

// -- Bad files -------------------------------------------------------------------------------------------

struct CorruptCase {
  const char* name;
  std::function<void(Bytes&)> change;
  int32_t code;
};

size_t At(const Bytes& bytes, const char (&tag)[5], size_t offset = 0) {
  return FindChunk(bytes, tag).offset + offset;
}

// The first "VaVc" element of the first vector list.
size_t FirstVector(const Bytes& bytes) { return At(bytes, "VaVL", 12 + 16); }

// The n-th "VaVc" element of the first vector list.
size_t NthVector(const Bytes& bytes, int n) {
  size_t at = FirstVector(bytes);
  for (int i = 0; i < n; ++i) at += 12 + U32At(bytes, at);
  return at;
}

void PutTag(Bytes& bytes, size_t offset, const char (&tag)[5]) { std::memcpy(bytes.data() + offset, tag, 4); }

TEST(ProjectFileLoad, CorruptFilesAnswerTheirCode) {
  TPrjTempDir dir;
  const Bytes full = Saved(*MakeFullProject(), dir);
  const CorruptCase cases[] = {
      {"Marker", [](Bytes& b) { PutU32At(b, 0, 0x41414142); }, kFailed},
      {"Signature", [](Bytes& b) { b[18] = 'X'; }, kFailed},
      {"SignatureTail", [](Bytes& b) { b[19] = '!'; }, kFailed},
      {"VersionAbove", [](Bytes& b) { PutU32At(b, 20, 0x20001); }, kFailed},
      {"VersionBelow", [](Bytes& b) { PutU32At(b, 20, 0xFFFF); }, kFailed},
      {"TagZero", [](Bytes& b) { PutU32At(b, 44 + 8, 0); }, kFailed},
      {"ElementTagOnTop", [](Bytes& b) { PutTag(b, 44 + 8, "SImg"); }, kFailed},
      {"RefusedTagOnTop", [](Bytes& b) { PutTag(b, 44 + 8, "WTVc"); }, kFailed},
      {"SearchVersion", [](Bytes& b) { PutU32At(b, 44 + 4, 0x20000); }, kFailed},
      {"ChunkPastTheEnd", [](Bytes& b) { PutU32At(b, 44, uint32_t(b.size())); }, kFailed},
      {"SourceCountAboveLimit", [](Bytes& b) { PutU32At(b, At(b, "SImL", 12), 2001); }, kFailed},
      {"SourceElementSize", [](Bytes& b) { PutU32At(b, At(b, "SImL", 20), 1623); }, kFailed},
      {"ComputedCountAboveLimit", [](Bytes& b) { PutU32At(b, At(b, "CImL", 12), 100001); }, kFailed},
      {"ComputedKindSize", [](Bytes& b) { PutU32At(b, At(b, "CImL", 20), 1620); }, kFailed},
      // The second image's identifier made the first's: their lists could not be told apart.
      {"SourcesSharingAnId",
       [](Bytes& b) { PutU32At(b, At(b, "SImL", 32 + 12 + 1624), U32At(b, At(b, "SImL", 32))); }, kFailed},
      {"ComputedSharingAnId",
       [](Bytes& b) {
         const size_t second = At(b, "CImL", 32) + U32At(b, At(b, "CImL", 20)) + 12;
         PutU32At(b, second, U32At(b, At(b, "CImL", 32)));
       },
       kFailed},
      {"CadentiSizeOfOtherVersion", [](Bytes& b) { PutU32At(b, At(b, "CadL", 4), 0x10000); }, kFailed},
      {"CadentiCountAboveLimit", [](Bytes& b) { PutU32At(b, At(b, "CadL", 20), 2001); }, kFailed},
      {"ListBeforeImage", [](Bytes& b) { PutU32At(b, At(b, "CadL", 12), 77); }, kInvalidArg},
      {"PointsOfUnknownComputed", [](Bytes& b) { PutU32At(b, At(b, "RGPL", 16), 77); }, kInvalidArg},
      {"LayerCountAboveLimit", [](Bytes& b) { PutU32At(b, At(b, "VaLT", 20), 1025); }, kFailed},
      {"VectorCountAboveLimit", [](Bytes& b) { PutU32At(b, At(b, "VaVL", 24), 5000001); }, kFailed},
      {"VectorElementTag", [](Bytes& b) { PutTag(b, FirstVector(b) + 8, "WTVc"); }, kFailed},
      {"TextLengthAll", [](Bytes& b) { PutU32At(b, FirstVector(b) + 12 + 92, 0xFFFFFFFF); }, kFailed},
      {"VertexCountAll", [](Bytes& b) { PutU32At(b, FirstVector(b) + 12 + 396, 0xFFFFFFFF); }, kFailed},
      // The spline (the 16th vector) ends with its length word 4 and its 4-byte block.
      {"ExtraLengthAll",
       [](Bytes& b) {
         const size_t spline = NthVector(b, 15);
         PutU32At(b, spline + 12 + U32At(b, spline) - 8, 0xFFFFFFFF);
       },
       kFailed},
      {"ExtraLengthShort",
       [](Bytes& b) {
         const size_t spline = NthVector(b, 15);
         PutU32At(b, spline + 12 + U32At(b, spline) - 8, 3);
       },
       kFailed},
      {"RotoTransLength", [](Bytes& b) { PutU32At(b, At(b, "RRoT", 20), 307); }, kFailed},
      {"TolvexLayerSize", [](Bytes& b) { PutU32At(b, At(b, "WTLL", 28), 555); }, kFailed},
      {"TarvelSetsAboveLimit", [](Bytes& b) { PutU32At(b, At(b, "TVAS", 20), 33); }, kFailed},
      {"TarvelParametersAboveLimit", [](Bytes& b) { PutU32At(b, At(b, "TVAS", 28 + 64), 65); }, kFailed},
      {"TarvelOtherVersion", [](Bytes& b) { PutU32At(b, At(b, "TVAS", 4), 0x20000); }, kFailed},
      {"ColourCount", [](Bytes& b) { PutU32At(b, At(b, "TVBC", 20), 3); }, kFailed},
      {"ThumbnailBytesPastElement", [](Bytes& b) { PutU32At(b, At(b, "SThL", 16 + 12 + 8), 1u << 20); },
       kFailed},
      {"ThumbnailFormat", [](Bytes& b) { PutTag(b, At(b, "SThL", 16 + 12 + 4), "GIF8"); }, kFailed},
      // A copy that lost its end after its thumbnails opens, its records whole, noting the thumbnails cut
      // (EveryCutBeforeTheThumbnailsFailsAndEveryCutInThemOpensTheRecordsWhole).
      {"EndMissing", [](Bytes& b) { b.erase(b.end() - 32, b.end()); }, kOk},
      {"EndText", [](Bytes& b) { b[b.size() - 18] = 'X'; }, kFailed},
  };
  for (const CorruptCase& row : cases) {
    SCOPED_TRACE(row.name);
    Bytes bytes = full;
    row.change(bytes);
    int32_t code = -1;
    uint32_t version = 0;
    PrjPtr project = Loaded(bytes, dir, &code, &version);
    EXPECT_EQ(code, row.code) << ResultName(code);
    if (row.code != kOk) {
      EXPECT_EQ(SourceCount(*project), 0u);
      EXPECT_EQ(FileNameOf(*project), "");
    }
  }
}

// -- How each image's file came to the project ------------------------------------------------------------

// The full project's four images (its two photos, then the rectified image and the mosaic of the first).
std::vector<TRef<IVantorImage>> ImagesOf(IVantorProject& project) {
  std::vector<TRef<IVantorImage>> images;
  for (uint32_t k = 0; k < 2; ++k) {
    SrcImageRef source = SourceAt(project, k);
    images.emplace_back(source.get());
    uint32_t count = 0;
    source->GetComputedImageCount(&count);
    for (uint32_t c = 0; c < count; ++c) {
      IVantorCmpImage* computed = nullptr;
      EXPECT_EQ(source->GetComputedImage(c, &computed), kOk);
      images.push_back(TRef<IVantorImage>::Adopt(computed));
    }
  }
  return images;
}

std::vector<TFileOrigin> OriginsOf(IVantorProject& project) {
  std::vector<TFileOrigin> origins;
  for (const TRef<IVantorImage>& image : ImagesOf(project)) origins.push_back(FileOriginOf(image.get()));
  return origins;
}

// A new photo's file counts as found (the user's) and a computed image's as made; a file written before
// the origins were recorded reads so. What is set is saved and read back as set, in an entry per image
// written by hand from the format's description.
TEST(ProjectFileOrigins, AreSavedAndReadBackAsSetAndDefaultByKindWhereNotRecorded) {
  TPrjTempDir dir;
  PrjPtr project = MakeFullProject();
  using enum TFileOrigin;
  EXPECT_EQ(OriginsOf(*project), (std::vector<TFileOrigin>{kFound, kMade, kMade, kFound}));
  const std::vector<TFileOrigin> set{kCopied, kCopied, kMade, kMade};
  const std::vector<TRef<IVantorImage>> images = ImagesOf(*project);
  for (size_t k = 0; k < images.size(); ++k) ASSERT_EQ(SetFileOrigin(images[k].get(), set[k]), kOk);
  const Bytes bytes = Saved(*project, dir);
  const TChunkAt chunk = FindChunk(bytes, "IFOL");
  Bytes expected;
  const auto word = [&expected](uint32_t value) {
    for (int b = 0; b < 4; ++b) expected.push_back(uint8_t(value >> (8 * b)));
  };
  word(52), word(0x10000), expected.insert(expected.end(), {'I', 'F', 'O', 'L'}), word(4);
  uint32_t srcIds[2] = {}, rectId = 0, mosaicId = 0;
  images[0]->GetID(&srcIds[0]), images[3]->GetID(&srcIds[1]), images[1]->GetID(&rectId),
      images[2]->GetID(&mosaicId);
  for (const uint32_t id : srcIds) word(id), word(0xFFFFFFFF), word(id == srcIds[0] ? 1 : 2);
  word(srcIds[0]), word(rectId), word(1), word(srcIds[0]), word(mosaicId), word(2);
  // The photos' entries first, then the computed images' in their list's order.
  EXPECT_EQ(Bytes(bytes.begin() + std::ptrdiff_t(chunk.offset), bytes.begin() + std::ptrdiff_t(chunk.end)),
            expected);
  EXPECT_EQ(OriginsOf(*Loaded(bytes, dir)), (std::vector<TFileOrigin>{kCopied, kCopied, kMade, kMade}));

  // Without the list (an older program's file): by kind.
  Bytes older = bytes;
  older.erase(older.begin() + std::ptrdiff_t(chunk.offset), older.begin() + std::ptrdiff_t(chunk.end));
  EXPECT_EQ(OriginsOf(*Loaded(older, dir)), (std::vector<TFileOrigin>{kFound, kMade, kMade, kFound}));
  // A project without images writes no list (an empty project's file is as it ever was).
  for (const TChunkAt& written : Chunks(Saved(*MakeCodecProject(), dir)))
    EXPECT_NE(std::string(reinterpret_cast<const char*>(&written.tag), 4), "IFOL");
}

// The list read from bad bytes: a count its size does not hold is bad data; an origin this program does
// not know reads as found and an image not in the project is passed over (nothing then counts as the
// project's to rewrite or delete that was not); a later version of the list is skipped, the images keep
// their kinds' origins.
TEST(ProjectFileOrigins, BadListsAreRefusedAndUnknownValuesKeepFilesAsTheUsers) {
  TPrjTempDir dir;
  PrjPtr project = MakeFullProject();
  for (const TRef<IVantorImage>& image : ImagesOf(*project))
    ASSERT_EQ(SetFileOrigin(image.get(), TFileOrigin::kCopied), kOk);
  const Bytes full = Saved(*project, dir);
  using enum TFileOrigin;
  struct Case {
    const char* name;
    std::function<void(Bytes&)> change;
    int32_t code;
    std::vector<TFileOrigin> origins;
  };
  const Case cases[] = {
      {"as saved", [](Bytes&) {}, kOk, {kCopied, kCopied, kCopied, kCopied}},
      {"count past its size", [](Bytes& b) { PutU32At(b, At(b, "IFOL", 12), 5); }, kFailed, {}},
      {"count under its size", [](Bytes& b) { PutU32At(b, At(b, "IFOL", 12), 3); }, kFailed, {}},
      {"size under a count word", [](Bytes& b) { PutU32At(b, At(b, "IFOL", 0), 0); }, kFailed, {}},
      {"unknown origin",
       [](Bytes& b) { PutU32At(b, At(b, "IFOL", 16 + 8), 7); },
       kOk,
       {kFound, kCopied, kCopied, kCopied}},
      {"unknown image",
       [](Bytes& b) { PutU32At(b, At(b, "IFOL", 16), 77); },
       kOk,
       {kFound, kCopied, kCopied, kCopied}},
      {"later version",
       [](Bytes& b) { PutU32At(b, At(b, "IFOL", 4), 0x20000); },
       kOk,
       {kFound, kMade, kMade, kFound}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Bytes bytes = full;
    row.change(bytes);
    int32_t code = -1;
    PrjPtr loaded = Loaded(bytes, dir, &code);
    EXPECT_EQ(code, row.code) << ResultName(code);
    if (row.code == kOk)
      EXPECT_EQ(OriginsOf(*loaded), row.origins);
    else
      EXPECT_EQ(SourceCount(*loaded), 0u);
  }
}

// A hatch whose boundary count needs more than its block.
TEST(ProjectFileLoad, VectorExtraBlocksAreChecked) {
  TPrjTempDir dir;
  const Bytes full = Saved(*MakeFullProject(), dir);
  // The hatch is the last element of the source image's list; its block ends the chunk.
  const size_t listEnd = FindChunk(full, "VaVL").end;
  Bytes hatch = full;
  PutU32At(hatch, listEnd - 12 - 4, 4);  // n = 4 where 3 identifiers fit
  EXPECT_EQ(Parsed(hatch), kFailed);
  Bytes fits = full;
  PutU32At(fits, listEnd - 12 - 4, 3);
  EXPECT_EQ(Parsed(fits), kOk);
}

// The thumbnail lists come after every record. A copy cut short anywhere before them has lost records
// and fails; one cut within them (their headers, elements, image data) opens with every record whole,
// the thumbnails it holds whole, and one note that the rest were cut; one cut within the end chunk, or
// right before it, opens whole with one note that its end record was cut. Only a cut within the first
// list's 12-byte chunk header, where no tag tells a thumbnail list, still fails. What used to go wrong:
// the last 1,303 bytes cut refused the whole project, and a cut end record was called a cut in the
// thumbnails.
TEST(ProjectFileLoad, EveryCutBeforeTheThumbnailsFailsAndEveryCutInThemOpensTheRecordsWhole) {
  TPrjTempDir dir;
  const Bytes full = Saved(*MakeFullProject(), dir);
  const size_t thumbnails = FindChunk(full, "SThL").offset;
  const Bytes records(full.begin(), full.begin() + std::ptrdiff_t(thumbnails));
  int opened = 0;
  for (size_t size = 0; size < full.size(); ++size) {
    SCOPED_TRACE(size);
    // Past the thumbnails' first header every parse reads all the records: a cut every 97 bytes, at the
    // list's head and at each byte of the end chunk.
    const size_t past = size - std::min(size, thumbnails + 12);
    const bool inEnd = size + PrjFormat::kStdHeaderSize + PrjFormat::kEndSize >= full.size();
    if (past > 4 && past % 97 != 0 && !inEnd) continue;
    const Bytes cut(full.begin(), full.begin() + std::ptrdiff_t(size));
    PrjPtr project = MakeCodecProject();
    const int32_t answer = ParsedInto(*project, cut);
    if (size < thumbnails + 12) {  // the list's chunk header
      ASSERT_NE(answer, kOk);
      continue;
    }
    ASSERT_EQ(answer, kOk);
    const auto omissions = project->TakeLoadOmissions();
    ASSERT_EQ(omissions.size(), 1u);
    EXPECT_EQ(omissions[0].part, inEnd ? IVantorProjectImp::kEndRecordCut : IVantorProjectImp::kOmittedThumbnails);
    // The records, saved again, are the file's (every fifth cut: a save goes to the disk).
    if (opened++ % 5 != 0) continue;
    const Bytes again = Saved(*project, dir);
    ASSERT_GE(again.size(), thumbnails);
    EXPECT_TRUE(std::equal(records.begin(), records.end(), again.begin()));
  }
}

TEST(ProjectFileLoad, FailedLoadLeavesAnEmptyProject) {
  TPrjTempDir dir;
  PrjPtr project = MakeFullProject();
  const std::string path = dir.File("bad.vpr");
  WriteBytes(path, Bytes(100, 0x41));
  uint32_t version = 0;
  EXPECT_EQ(project->LoadFromFile(path.c_str(), &version), kFailed);
  EXPECT_EQ(version, 0xFFFFFFFFu);
  EXPECT_EQ(SourceCount(*project), 0u);
  EXPECT_EQ(FileNameOf(*project), "");
  EXPECT_EQ(project->LoadFromFile(dir.File("missing.vpr").c_str(), &version), kFailed);
  EXPECT_EQ(CheckIsVantorPrjFile(path.c_str()), 0);
  EXPECT_EQ(CheckIsVantorPrjFile(DataFile("prj_header_only.vpr").c_str()), 1);
  EXPECT_EQ(CheckIsVantorPrjFile(nullptr), 0);
}

TEST(ProjectFileLoad, CountersPassEveryIdentifierRead) {
  TPrjTempDir dir;
  PrjPtr project = MakeFullProject();
  Bytes bytes = Saved(*project, dir);
  PutU32At(bytes, At(bytes, "SImL", 16), 1);  // next source identifier 1, below those read
  PutU32At(bytes, At(bytes, "CImL", 16), 2);
  PutU32At(bytes, At(bytes, "VaVL", 20), 1);
  PrjPtr loaded = Loaded(bytes, dir);
  EXPECT_EQ(loaded->NextSrcImageID(), 3u);
  EXPECT_EQ(loaded->NextCmpImageID(), 3u);
  EXPECT_EQ(Source(*loaded, 1).image.vectors->NextUniqueID(), 18u);
}

// A list's vectors may already be in the project when a parse adds to it (the bytes name an image the
// project has): the counter passes their identifiers as well as those read.
TEST(ProjectFileLoad, CountersPassIdentifiersOfVectorsAlreadyThere) {
  TPrjTempDir dir;
  const Bytes full = Saved(*MakeFullProject(), dir);
  const TChunkAt list = FindChunk(full, "VaVL");
  ASSERT_EQ(U32At(full, list.offset + 12), 1u);  // the first source image's drawing
  // The file's header, the list alone (its counter 1, below every identifier) and the end chunk.
  const TChunkAt end = FindChunk(full, "EOfF");
  Bytes listOnly;
  for (const auto& [from, to] : {std::pair<size_t, size_t>{0, 44}, {list.offset, list.end}, {end.offset, end.end}})
    std::copy(full.begin() + ptrdiff_t(from), full.begin() + ptrdiff_t(to), std::back_inserter(listOnly));
  PutU32At(listOnly, 44 + 20, 1);
  struct Row {
    uint32_t presentId, readId;  // given to a vector already there and to the first one read
    uint32_t next;
  };
  for (const Row row : {Row{900, 1, 901}, Row{5, 950, 951}, Row{0xFFFFFFFF, 7, 0xFFFFFFFF}}) {
    SCOPED_TRACE(row.next);
    PrjPtr project = MakeFullProject();
    VS_SRCIMAGE& source = Source(*project, 1);
    VectorsOf(source.image)[4]->uniqueId = row.presentId;
    Bytes bytes = listOnly;
    PutU32At(bytes, 44 + 12 + 16 + 12 + 8, row.readId);
    ASSERT_EQ(ParsedInto(*project, bytes), kOk);
    EXPECT_EQ(VectorsOf(source.image).size(), 34u);
    EXPECT_EQ(source.image.vectors->NextUniqueID(), row.next);
  }
}

// Codes are counted as the vectors read hold them, also those read before a list fails.
TEST(ProjectFileLoad, LoadedCodesAreCountedAsTheVectorsHoldThem) {
  TPrjTempDir dir;
  PrjPtr project = MakeFullProject();
  IVantorVectorsImp& drawing = *Source(*project, 1).image.vectors;
  const std::vector<VS_VANTORVECTOR*> drawn = VectorsOf(Source(*project, 1).image);
  ASSERT_EQ(drawing.SetRecordCode(*drawn[0], "Wall"), kOk);
  ASSERT_EQ(drawing.SetRecordCode(*drawn[1], "WALL"), kOk);
  const Bytes full = Saved(*project, dir);
  Bytes lastFails = full;  // the hatch, last in the list, names more boundaries than its block holds
  PutU32At(lastFails, FindChunk(full, "VaVL").end - 12 - 4, 4);
  Bytes oneMissing = full;  // one element more than the list holds
  PutU32At(oneMissing, At(full, "VaVL", 24), 18);
  struct Row {
    const char* what;
    const Bytes& bytes;
    int32_t answer;
    size_t vectors;
  };
  for (const Row& row : {Row{"whole", full, kOk, 17}, Row{"last fails", lastFails, kFailed, 16},
                         Row{"one missing", oneMissing, kFailed, 17}}) {
    SCOPED_TRACE(row.what);
    PrjPtr loaded = MakeCodecProject();
    EXPECT_EQ(ParsedInto(*loaded, row.bytes), row.answer);
    VS_SRCIMAGE& source = Source(*loaded, 1);
    EXPECT_EQ(VectorsOf(source.image).size(), row.vectors);
    ExpectCodeCountsMatchScan(*source.image.vectors);
    EXPECT_EQ(source.image.vectors->CodeCounts().Counts().at("wall"), 2u);
  }
}

// The loaded vertex lists lie together in the load's memory; each still grows, shrinks and goes on its
// own afterwards, as the program's edits make it (ASan and LeakSanitizer watch the memory).
TEST(ProjectFileLoad, LoadedVertexListsAreEditedAndFreedEachOnItsOwn) {
  TPrjTempDir dir;
  PrjPtr loaded = Loaded(Saved(*MakeFullProject(), dir), dir);
  IVantorVectorsImp& drawing = *Source(*loaded, 1).image.vectors;
  const std::vector<VS_VANTORVECTOR*> vectors = VectorsOf(Source(*loaded, 1).image);
  std::vector<std::vector<VS_VANTORVECTORVERTEX>> expected;
  for (size_t i = 0; i < vectors.size(); ++i) {
    std::vector<VS_VANTORVECTORVERTEX> vertices = RecordVerticesOf(*vectors[i]);
    VS_VANTORVECTORVERTEX added{};
    for (int k = 0; k < 20; ++k) {  // past the list's reserved block
      added.image = {double(i), double(k)};
      ASSERT_EQ(vectors[i]->vertices->Append(&added, nullptr), kOk);
      vertices.push_back(added);
    }
    ASSERT_EQ(vectors[i]->vertices->RemoveRange(0, 1, 0), kOk);
    vertices.erase(vertices.begin());
    expected.push_back(vertices);
  }
  for (size_t i = 0; i < vectors.size(); i += 2)
    ASSERT_EQ(drawing.DeleteVectorByRuntimeID(vectors[i]->runtimeId), kOk);
  const std::vector<VS_VANTORVECTOR*> left = VectorsOf(Source(*loaded, 1).image);
  ASSERT_EQ(left.size(), vectors.size() / 2);
  for (size_t i = 0; i < left.size(); ++i) {
    const std::vector<VS_VANTORVECTORVERTEX> vertices = RecordVerticesOf(*left[i]);
    ASSERT_EQ(vertices.size(), expected[2 * i + 1].size()) << i;
    for (size_t k = 0; k < vertices.size(); ++k) {
      EXPECT_EQ(vertices[k].image.x, expected[2 * i + 1][k].image.x) << i << " " << k;
      EXPECT_EQ(vertices[k].image.y, expected[2 * i + 1][k].image.y) << i << " " << k;
    }
  }
  PrjPtr again = Loaded(Saved(*loaded, dir), dir);  // the first load's memory goes before the second's
  loaded.reset();
  EXPECT_EQ(VectorsOf(Source(*again, 1).image).size(), left.size());
}

// Parses the file at `path` (`size` bytes of it, its own size when 0) from its stream in blocks of
// `blockSize` into a new project; the thumbnails' bytes are checked against `bytes` at their offsets.
int32_t StreamedInto(IVantorProjectImp& project, const std::string& path, const Bytes& bytes,
                     size_t blockSize, uint32_t size = 0) {
  Streamel::IFIOIStreamImp stream;
  EXPECT_EQ(stream.SetFileName(path.c_str()), kOk);
  EXPECT_EQ(stream.Open(0), kOk);
  const TPrjThumbnailDecoder check = [&](uint32_t, uint64_t offset, std::span<const uint8_t> thumbnail,
                                         Pixora::IBaseImage** image) {
    EXPECT_LE(offset + thumbnail.size(), bytes.size());
    EXPECT_TRUE(std::equal(thumbnail.begin(), thumbnail.end(), bytes.begin() + std::ptrdiff_t(offset)));
    EXPECT_EQ(stream.SeekAbs(0), kOk);  // as a decoder reading the stream moves it
    *image = nullptr;
    return kOk;
  };
  return ParseProject(stream, 0, size != 0 ? size : uint32_t(bytes.size()), project, check, nullptr,
                      blockSize);
}

// Read through a buffer of a few bytes, every element straddles blocks; a cut or corrupt file answers
// as when it is held whole, and what loads saves the same bytes.
TEST(ProjectFileLoad, StreamedInSmallBlocksAnswersAsHeldWhole) {
  TPrjTempDir dir;
  const Bytes full = Saved(*MakeFullProject(), dir);
  std::vector<std::pair<std::string, Bytes>> files = {{"full", full}};
  // Some cuts: EveryCutOfTheFullFileFails parses them all from memory.
  for (size_t size = 0; size < full.size(); size += full.size() / 41 + 1)
    files.emplace_back("cut", Bytes(full.begin(), full.begin() + std::ptrdiff_t(size)));
  Bytes vectorsPastTheEnd = full;
  PutU32At(vectorsPastTheEnd, At(full, "VaVL", 24), 40);
  files.emplace_back("vectorCount", vectorsPastTheEnd);
  Bytes cmpSize = full;
  PutU32At(cmpSize, At(full, "CImL", 20), 1u << 30);
  files.emplace_back("computedSize", cmpSize);
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name + " " + std::to_string(bytes.size()));
    const std::string path = dir.File("streamed.vpr");
    WriteBytes(path, bytes);
    PrjPtr whole = MakeCodecProject();
    const int32_t expected = ParsedInto(*whole, bytes);
    const std::vector<size_t> blockSizes =
        name == "full" ? std::vector<size_t>{3, 64, kPrjReadBlock} : std::vector<size_t>{7};
    for (const size_t blockSize : blockSizes) {
      SCOPED_TRACE(blockSize);
      PrjPtr streamed = MakeCodecProject();
      ASSERT_EQ(StreamedInto(*streamed, path, bytes, blockSize), expected);
      if (expected == kOk) {
        EXPECT_EQ(Saved(*streamed, dir), Saved(*whole, dir));
      }
    }
  }
}

// A stream that ends before the size it was given fails as a cut file does.
TEST(ProjectFileLoad, StreamShorterThanItsSizeFails) {
  TPrjTempDir dir;
  const Bytes full = Saved(*MakeFullProject(), dir);
  const Bytes half(full.begin(), full.begin() + std::ptrdiff_t(full.size() / 2));
  const std::string path = dir.File("short.vpr");
  WriteBytes(path, half);
  for (const size_t blockSize : {size_t{64}, kPrjReadBlock}) {
    PrjPtr project = MakeCodecProject();
    EXPECT_EQ(StreamedInto(*project, path, half, blockSize, uint32_t(full.size())), kFailed);
  }
}

// -- Safe save -------------------------------------------------------------------------------------------

TEST(ProjectFileSave, FailedSaveKeepsTheLastGoodFile) {
  TPrjTempDir dir;
  const std::string path = dir.File("p.vpr");
  const Bytes old = {'o', 'l', 'd'};
  for (int k = 1; k <= 2; ++k) {
    SCOPED_TRACE(k);
    WriteBytes(path, old);
    PrjPtr project = MakeFullProject(k);
    EXPECT_EQ(project->SaveToFile(path.c_str(), 0), kFailed);
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(dir.EntryCount(), 1u);
    EXPECT_EQ(FileNameOf(*project), "");
  }
  PrjPtr project = MakeFullProject();
  int32_t answer = kOutOfMemory;
  for (uint32_t n = 1; answer == kOutOfMemory; ++n) {
    WriteBytes(path, old);
    FailNthAllocation(n);
    answer = project->SaveToFile(path.c_str(), 0);
    FailNthAllocation(0);
    if (answer != kOk) {
      EXPECT_EQ(answer, kOutOfMemory) << n;
      EXPECT_EQ(ReadBytes(path), old) << n;
    }
    EXPECT_EQ(dir.EntryCount(), 1u) << n;
  }
  EXPECT_EQ(answer, kOk);
}

// -- Project block appended to an exported image -----------------------------------------------------------

struct TExported {
  TPrjTempDir dir;
  std::string path = dir.File("export.jpg");
  Bytes bytes;
  uint32_t start = 0;

  TExported() {
    PrjPtr project = MakeFullProject();
    Pixora::ILTRasterImageImp image(CodecExpert());
    EXPECT_EQ(image.CreateNew(32, 24, 24, nullptr), kOk);
    EXPECT_EQ(project->ExportVectorsToImgFile(1, 1, CodecExpert(), &image, path.c_str(), 0xBEEF), kOk);
    bytes = ReadBytes(path);
    start = U32At(bytes, bytes.size() - 8);
  }
};

TEST(ProjectBlock, ExportedImageShowsTheImageAndCarriesItsDrawing) {
  TExported exported;
  const Bytes& bytes = exported.bytes;
  ASSERT_GT(bytes.size(), 40u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[bytes.size() - 40]), 16),
            std::string("$_$ZEVEVURAV$_$\0", 16));
  EXPECT_EQ(U32At(bytes, bytes.size() - 4), bytes.size() - 40 - exported.start);
  // A viewer sees the image alone: the same pixels as the file cut before the block.
  const std::string imageOnly = exported.dir.File("image.jpg");
  WriteBytes(imageOnly, Bytes(bytes.begin(), bytes.begin() + exported.start));
  const std::string pixels = Output("djpeg -pnm '" + imageOnly + "'");
  EXPECT_EQ(pixels.substr(0, 9), "P6\n32 24\n");
  EXPECT_EQ(Output("djpeg -pnm '" + exported.path + "'"), pixels);
  // The block: the exported pair only, without search parameters, acquisition settings and thumbnails.
  const Bytes block(bytes.begin() + exported.start, bytes.end() - 40);
  std::string order;
  for (const TChunkAt& chunk : Chunks(block))
    order += std::string(reinterpret_cast<const char*>(&chunk.tag), 4) + " ";
  EXPECT_EQ(order, "SImL CadL SGPL VaLT VaVL CImL RGPL RKML RCML RRoT VaLT VaVL WTLL EOfF ");

  PrjPtr project = MakeCodecProject();
  uint32_t version = 0;
  ASSERT_EQ(project->LoadFromImgFileWithVectors(exported.path.c_str(), &version), kOk);
  EXPECT_EQ(version, 0xBEEFu);
  EXPECT_EQ(SourceCount(*project), 1u);
  uint32_t computed = 0;
  EXPECT_EQ(project->GetCmpImageCount(1, &computed), kOk);
  EXPECT_EQ(computed, 1u);
  EXPECT_EQ(VectorsOf(Source(*project, 1).image).size(), 17u);
  EXPECT_EQ(FileNameOf(*project), "");
}

TEST(ProjectFileSave, ThumbnailsAreCompleteImageFiles) {
  TPrjTempDir dir;
  const Bytes bytes = Saved(*MakeFullProject(), dir);
  const struct {
    const char (&list)[5];
    size_t firstElement;  // after the list's header
    const char* file;
    const char* identified;
  } rows[] = {{"SThL", 16, "source.jpg", "JPEG 24x16"}, {"CThL", 20, "rect.bmp", "BMP 24x16"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.list);
    const size_t element = At(bytes, row.list, row.firstElement);
    const uint32_t count = U32At(bytes, element + 12 + 8);
    EXPECT_EQ(U32At(bytes, element), 12 + count);
    const std::string path = dir.File(row.file);
    WriteBytes(path, Bytes(bytes.begin() + std::ptrdiff_t(element + 24),
                           bytes.begin() + std::ptrdiff_t(element + 24 + count)));
    EXPECT_NE(Output("gm identify '" + path + "'").find(row.identified), std::string::npos);
  }
  EXPECT_EQ(Output("djpeg -pnm '" + dir.File("source.jpg") + "'").substr(0, 9), "P6\n24 16\n");
}

TEST(ProjectBlock, TrailerThatDoesNotAddUpAnswersFailed) {
  TExported exported;
  const Bytes& bytes = exported.bytes;
  const auto f = uint32_t(bytes.size());
  const struct {
    const char* name;
    std::function<Bytes()> make;
  } rows[] = {
      {"TrailerAlone", [&] { return Bytes(bytes.end() - 40, bytes.end()); }},
      {"ByteAfterTrailer",
       [&] {
         Bytes b = bytes;
         b.push_back(0);
         return b;
       }},
      {"StartAtTrailer",
       [&] {
         Bytes b = bytes;
         PutU32At(b, f - 8, f - 40);
         PutU32At(b, f - 4, 0);
         return b;
       }},
      // F - S = 20 = (L + 40) mod 2^32 only in 32 bits.
      {"LengthPast4GiB",
       [&] {
         Bytes b = bytes;
         PutU32At(b, f - 8, f - 20);
         PutU32At(b, f - 4, 0xFFFFFFEC);
         return b;
       }},
      {"Signature",
       [&] {
         Bytes b = bytes;
         b[f - 24] = 'X';
         return b;
       }},
      {"ImageAlone", [&] { return Bytes(bytes.begin(), bytes.begin() + exported.start); }},
      {"Short", [&] { return Bytes(bytes.end() - 39, bytes.end()); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = exported.dir.File("bad.jpg");
    WriteBytes(path, row.make());
    PrjPtr project = MakeFullProject();
    uint32_t version = 0;
    EXPECT_EQ(project->LoadFromImgFileWithVectors(path.c_str(), &version), kFailed);
    EXPECT_EQ(version, 0xFFFFFFFFu);
    EXPECT_EQ(SourceCount(*project), 0u);
  }
}

// -- Out of memory ----------------------------------------------------------------------------------------

// Each single allocation of a load that fails, through operator new or the guarded helpers, answers
// kOutOfMemory and leaves an empty project, with nothing thrown or leaked. The thumbnails' decoder was
// made outside the load's guard, so its operator new threw out of LoadFromFile.
TEST(ProjectFileLoad, EachFailingAllocationAnswersOutOfMemory) {
  TExported exported;
  const std::string projectPath = exported.dir.File("full.vpr");
  ASSERT_EQ(MakeFullProject()->SaveToFile(projectPath.c_str(), 0), kOk);
  PrjPtr project = MakeCodecProject();
  const struct {
    const char* name;
    std::function<int32_t()> load;
  } loads[] = {
      {"ProjectFile", [&] { return project->LoadFromFile(projectPath.c_str(), nullptr); }},
      {"ImageWithProjectBlock", [&] { return project->LoadFromImgFileWithVectors(exported.path.c_str(), nullptr); }},
  };
  for (const auto& load : loads) {
    SCOPED_TRACE(load.name);
    ASSERT_EQ(load.load(), kOk);  // what a process makes once is made now
    ASSERT_GT(SourceCount(*project), 0u);
    // Each run loads into a new project, so that each needs all of its memory.
    Fundal::Testing::ExpectFailureAnswersWhenAnyAllocationFailsAfter([&] { project = MakeCodecProject(); }, [&] {
      const int32_t answer = load.load();
      return answer == kOk || SourceCount(*project) == 0 ? answer : kFailed;
    });
  }
}

}  // namespace
}  // namespace VantorLib::Testing
