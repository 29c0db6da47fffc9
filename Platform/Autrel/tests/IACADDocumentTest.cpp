#include "Autrel/IACADDocumentImp.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Autrel/testing/TTempFolder.h"
#include "AutrelFixtures.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/testing/NewFailure.h"

namespace Autrel {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Testing::Adopt;
using Testing::T_POINT2D;
using Testing::T_POINT3D;
using Testing::TDocument;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::size_t EntityCount(const TACADDrawing& d) { return d.modelSpace.size(); }

// -- InitNew --------------------------------------------------------------------------------------

TEST(IACADDocumentInitNew, MakesTheStandardEmptyDrawing) {
  TDocument d;
  const TACADDrawing& drawing = d.Drawing();
  ASSERT_EQ(drawing.lineTypes.size(), 3u);
  EXPECT_EQ(drawing.lineTypes[0].name, "BYBLOCK");
  EXPECT_EQ(drawing.lineTypes[1].name, "BYLAYER");
  EXPECT_EQ(drawing.lineTypes[2].name, "CONTINUOUS");
  ASSERT_EQ(drawing.layers.size(), 1u);
  EXPECT_EQ(drawing.layers[0].name, "0");
  EXPECT_EQ(drawing.layers[0].color, 7);
  EXPECT_EQ(drawing.lineTypes[drawing.layers[0].lineType].name, "CONTINUOUS");
  ASSERT_EQ(drawing.styles.size(), 1u);
  EXPECT_EQ(drawing.styles[0].name, "Standard");
  EXPECT_EQ(drawing.styles[0].fontFile, "txt.shx");
  EXPECT_EQ(EntityCount(drawing), 0u);
  EXPECT_EQ(d.styles->GetStyleCount(), 1u);
  EXPECT_EQ(d.layers->GetLayerCount(), 1u);
}

TEST(IACADDocumentInitNew, AnswersByKindAndState) {
  Fundal::TOwnedPtr<IACADDocumentImp> document(new IACADDocumentImp());
  IACADModelSpace* modelSpace = nullptr;
  EXPECT_EQ(document->GetModelSpace(&modelSpace), kFailed);
  EXPECT_EQ(modelSpace, nullptr);
  IACADLayerTable* layers = nullptr;
  IACADTextStyleTable* styles = nullptr;
  EXPECT_EQ(document->GetLayerTable(&layers), kFailed);
  EXPECT_EQ(document->GetTextStyleTable(&styles), kFailed);
  const Testing::TTempFolder folder;
  EXPECT_EQ(document->SaveAs(folder.File("never.dxf").c_str(), kACADSaveDXF, kACADRelease2000), kFailed);
  EXPECT_EQ(folder.FileCount(), 0u);
  EXPECT_EQ(document->Drawing(), nullptr);
  for (const int32_t kind : {0, 6, 8, -7}) EXPECT_EQ(document->InitNew(kind), kInvalidArg) << kind;
  EXPECT_EQ(document->InitNew(kACADNewDrawing), kOk);
  EXPECT_EQ(document->InitNew(kACADNewDrawing), kFailed);
  EXPECT_EQ(document->GetModelSpace(nullptr), kInvalidArg);
}

TEST(IACADDocumentInitNew, OutOfMemoryLeavesTheDocumentEmpty) {
  for (uint32_t failing = 1;; ++failing) {
    Fundal::TOwnedPtr<IACADDocumentImp> document(new IACADDocumentImp());
    Fundal::FailNthAllocation(failing);
    const int32_t answer = document->InitNew(kACADNewDrawing);
    Fundal::FailNthAllocation(0);
    if (answer == kOk) break;
    EXPECT_EQ(answer, kOutOfMemory);
    EXPECT_EQ(document->Drawing(), nullptr);
    EXPECT_EQ(document->InitNew(kACADNewDrawing), kOk) << "a failed InitNew can be repeated";
  }
  Fundal::Testing::ExpectFailureAnswersWhenNewFails([] {
    Fundal::TOwnedPtr<IACADDocumentImp> document(new (std::nothrow) IACADDocumentImp());
    return document == nullptr ? kOutOfMemory : document->InitNew(kACADNewDrawing);
  });
}

// -- SaveAs ---------------------------------------------------------------------------------------

TEST(IACADDocumentSaveAs, ArgumentsAnswerTheirCodes) {
  TDocument d;
  Testing::TTempFolder folder;
  const std::string file = folder.File("a.dxf");
  struct Case {
    const char* name;
    const char* file;
    int32_t format;
    int32_t version;
    int32_t answer;
  };
  const Case cases[] = {
      {"NullName", nullptr, kACADSaveDXF, kACADRelease2000, kInvalidArg},
      {"EmptyName", "", kACADSaveDXF, kACADRelease2000, kInvalidArg},
      {"UnknownFormat", file.c_str(), 2, kACADRelease2000, kInvalidArg},
      {"Release13", file.c_str(), kACADSaveDXF, 5, kInvalidArg},
      {"Release2004", file.c_str(), kACADSaveDXF, 8, kInvalidArg},
      {"DwgBadVersion", file.c_str(), kACADSaveDWG, 9, kInvalidArg},
      {"MissingFolderDwg", "/nonexistent-folder/a.dwg", kACADSaveDWG, kACADRelease2000, kFailed},
      {"MissingFolder", "/nonexistent-folder/a.dxf", kACADSaveDXF, kACADRelease2000, kFailed},
  };
  for (const Case& c : cases) EXPECT_EQ(d.document->SaveAs(c.file, c.format, c.version), c.answer) << c.name;
  EXPECT_EQ(folder.FileCount(), 0u);
  EXPECT_EQ(d.document->SaveAs(file.c_str(), kACADSaveDXF, kACADRelease14), kOk);
  EXPECT_EQ(d.document->SaveAs(file.c_str(), kACADSaveDXF, kACADRelease2000), kOk);
  EXPECT_EQ(d.document->SaveAs(file.c_str(), kACADSaveDWG, kACADRelease14), kOk);
  EXPECT_EQ(d.document->SaveAs(file.c_str(), kACADSaveDWG, kACADRelease2000), kOk);
  EXPECT_EQ(folder.FileCount(), 1u);
}

// -- Handed-out objects ---------------------------------------------------------------------------

TEST(IACADDocumentObjects, CarryAReferenceForTheReceiver) {
  TDocument d;
  IACADModelSpace* again = nullptr;
  ASSERT_EQ(d.document->GetModelSpace(&again), kOk);
  EXPECT_EQ(again, d.modelSpace.get());
  EXPECT_EQ(again->GetRefCount(), 2u);
  again->Release();

  const T_POINT3D a{0, 0, 0}, b{1, 0, 0};
  IACADEntity* first = nullptr;
  ASSERT_EQ(d.modelSpace->AddLine(&a, &b, &first), kOk);
  EXPECT_EQ(first->GetRefCount(), 1u);
  EXPECT_EQ(first->SetColorIndex(1), kOk);
  // Held: the next entity gets an object of its own.
  IACADEntity* second = nullptr;
  ASSERT_EQ(d.modelSpace->AddPoint(&a, &second), kOk);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->SetColorIndex(2), kOk);
  EXPECT_EQ(d.Drawing().lines[0].attrs.color, 1);
  EXPECT_EQ(d.Drawing().points[0].attrs.color, 2);
  // Released: only the document holds it, and it serves the next entity.
  EXPECT_EQ(first->Release(), 0u);
  IACADEntity* third = nullptr;
  ASSERT_EQ(d.modelSpace->AddCircle(&a, 1.0, &third), kOk);
  EXPECT_EQ(third, first);
  EXPECT_EQ(third->SetColorIndex(3), kOk);
  EXPECT_EQ(d.Drawing().circles[0].attrs.color, 3);
  EXPECT_EQ(d.Drawing().lines[0].attrs.color, 1);
  third->Release();
  second->Release();
}

TEST(IACADDocumentObjects, HeldObjectsOutliveTheirDocumentDetached) {
  auto d = std::make_unique<TDocument>();
  const T_POINT3D a{0, 0, 0}, b{1, 0, 0};
  IACADEntity* line = nullptr;
  IACADLayer* layer = nullptr;
  IACADTextStyle* style = nullptr;
  ASSERT_EQ(d->modelSpace->AddLine(&a, &b, &line), kOk);
  ASSERT_EQ(d->layers->AddLayer("Walls", &layer), kOk);
  ASSERT_EQ(d->styles->GetStyle(0, &style), kOk);
  const auto heldLine = Adopt(line);
  const auto heldLayer = Adopt(layer);
  const auto heldStyle = Adopt(style);
  const auto modelSpace = d->modelSpace;
  d.reset();
  EXPECT_EQ(heldLine->SetColorIndex(1), kFailed);
  EXPECT_EQ(heldLayer->SetColorIndex(1), kFailed);
  char name[256] = "x";
  EXPECT_EQ(heldStyle->GetName(name, sizeof name), kFailed);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(modelSpace->AddPoint(&a, nullptr), kFailed);
  // LeakSanitizer sees the holds released here free the objects.
}

// -- Model space ----------------------------------------------------------------------------------

TEST(IACADModelSpaceAdd, RefusalsAnswerTheirCodesAndAddNothing) {
  TDocument d;
  IACADModelSpace& ms = *d.modelSpace.get();
  const T_POINT3D p{1, 2, 3}, q{4, 5, 6}, nan{kNaN, 0, 0}, inf{0, kInf, 0}, zero{0, 0, 7};
  struct Case {
    const char* name;
    std::function<int32_t()> add;
    int32_t answer;
  };
  const std::vector<Case> cases = {
      {"LineNull", [&] { return ms.AddLine(nullptr, &q, nullptr); }, kInvalidArg},
      {"LineNaN", [&] { return ms.AddLine(&p, &nan, nullptr); }, kFailed},
      {"PointInfinite", [&] { return ms.AddPoint(&inf, nullptr); }, kFailed},
      {"CircleNegativeRadius", [&] { return ms.AddCircle(&p, -1.0, nullptr); }, kInvalidArg},
      {"CircleInfiniteRadius", [&] { return ms.AddCircle(&p, kInf, nullptr); }, kFailed},
      {"ArcNaNAngle", [&] { return ms.AddArc(&p, 1.0, 0.0, kNaN, nullptr); }, kFailed},
      {"ArcNaNCentre", [&] { return ms.AddArc(&nan, 1.0, 0.0, 1.0, nullptr); }, kFailed},
      {"EllipseNullAxis", [&] { return ms.AddEllipse(&p, nullptr, 0.5, 0.0, 1.0, nullptr); }, kInvalidArg},
      {"EllipseAxisOfNoLength", [&] { return ms.AddEllipse(&p, &zero, 0.5, 0.0, 1.0, nullptr); }, kInvalidArg},
      {"EllipseRatioAboveOne", [&] { return ms.AddEllipse(&p, &q, 1.5, 0.0, 1.0, nullptr); }, kInvalidArg},
      {"EllipseRatioZero", [&] { return ms.AddEllipse(&p, &q, 0.0, 0.0, 1.0, nullptr); }, kInvalidArg},
      {"EllipseNaNRatio", [&] { return ms.AddEllipse(&p, &q, kNaN, 0.0, 1.0, nullptr); }, kFailed},
      {"EllipseInfiniteAxis", [&] { return ms.AddEllipse(&p, &inf, 0.5, 0.0, 1.0, nullptr); }, kFailed},
      {"EllipseNaNParameter", [&] { return ms.AddEllipse(&p, &q, 0.5, kNaN, 1.0, nullptr); }, kFailed},
      {"ConstructionLineOfOnePoint", [&] { return ms.AddConstructionLine(&p, &p, nullptr); }, kInvalidArg},
      {"VertexWithoutPolyline", [&] { return ms.AddVertex(&p, nullptr); }, kFailed},
      {"SeqEndWithoutPolyline", [&] { return ms.AddSeqEnd(nullptr); }, kFailed},
      {"PolylineVertexCountBelowMinusOne", [&] { return ms.AddPolyline(-2, 0, nullptr); }, kInvalidArg},
      {"PolylineReservedFlags", [&] { return ms.AddPolyline(-1, 1, nullptr); }, kInvalidArg},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.add(), c.answer) << c.name;
    EXPECT_EQ(EntityCount(d.Drawing()), 0u) << c.name;
  }
  EXPECT_TRUE(d.Drawing().vertices.empty());
}

TEST(IACADModelSpaceAdd, VerticesGoToThePolylineAddedLastUntilItsEnd) {
  TDocument d;
  IACADModelSpace& ms = *d.modelSpace.get();
  const T_POINT3D p[5] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
  ASSERT_EQ(ms.AddPolyline(-1, 0, nullptr), kOk);
  EXPECT_EQ(ms.AddVertex(&p[0], nullptr), kOk);
  EXPECT_EQ(ms.AddVertex(&p[1], nullptr), kOk);
  EXPECT_EQ(ms.AddSeqEnd(nullptr), kOk);
  EXPECT_EQ(ms.AddVertex(&p[2], nullptr), kFailed) << "the sequence has ended";
  EXPECT_EQ(ms.AddSeqEnd(nullptr), kFailed);
  EXPECT_EQ(ms.AddLine(&p[0], &p[1], nullptr), kOk);
  ASSERT_EQ(ms.AddPolyline(3, 0, nullptr), kOk); // never ended
  for (int i = 2; i < 5; ++i) EXPECT_EQ(ms.AddVertex(&p[i], nullptr), kOk);
  ASSERT_EQ(ms.AddPolyline(-1, 0, nullptr), kOk);
  EXPECT_EQ(ms.AddVertex(&p[4], nullptr), kOk);

  const TACADDrawing& drawing = d.Drawing();
  ASSERT_EQ(drawing.polylines.size(), 3u);
  const uint32_t firsts[3] = {0, 2, 5};
  const uint32_t counts[3] = {2, 3, 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(drawing.polylines[i].firstVertex, firsts[i]) << i;
    EXPECT_EQ(drawing.polylines[i].vertexCount, counts[i]) << i;
  }
  EXPECT_TRUE(drawing.polylines[0].ended);
  EXPECT_FALSE(drawing.polylines[1].ended);
  EXPECT_EQ(drawing.vertices[4].point.x, 4.0);
  const TACADKind order[4] = {TACADKind::Polyline, TACADKind::Line, TACADKind::Polyline, TACADKind::Polyline};
  ASSERT_EQ(drawing.modelSpace.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(drawing.modelSpace[i].kind, order[i]) << i;
}

// Runs `add` with the first, second ... guarded allocation failing until it succeeds: every failing
// run answers kOutOfMemory and leaves the entities and vertices as they were.
template <class Add>
void ExpectOutOfMemoryAddsNothing(const TDocument& d, Add add) {
  for (uint32_t failing = 1;; ++failing) {
    const std::size_t entities = EntityCount(d.Drawing());
    const std::size_t vertices = d.Drawing().vertices.size();
    Fundal::FailNthAllocation(failing);
    const int32_t answer = add();
    Fundal::FailNthAllocation(0);
    if (answer == kOk) return;
    EXPECT_EQ(answer, kOutOfMemory) << failing;
    EXPECT_EQ(EntityCount(d.Drawing()), entities) << failing;
    EXPECT_EQ(d.Drawing().vertices.size(), vertices) << failing;
  }
}

TEST(IACADModelSpaceAdd, OutOfMemoryAddsNothing) {
  TDocument d;
  const T_POINT3D a{0, 0, 0}, b{1, 1, 0};
  // Objects kept held, so that every add needs a new one, and enough adds that the arrays grow.
  std::vector<Fundal::TRefPtr<IACADEntity>> held;
  for (int round = 0; round < 40; ++round) {
    ExpectOutOfMemoryAddsNothing(d, [&] {
      IACADEntity* line = nullptr;
      const int32_t answer = d.modelSpace->AddLine(&a, &b, &line);
      held.push_back(Adopt(line));
      return answer;
    });
    ExpectOutOfMemoryAddsNothing(d, [&] { return d.modelSpace->AddPolyline(-1, 0, nullptr); });
    ExpectOutOfMemoryAddsNothing(d, [&] {
      IACADVertex* vertex = nullptr;
      const int32_t answer = d.modelSpace->AddVertex(&a, &vertex);
      held.push_back(Adopt<IACADEntity>(vertex));
      return answer;
    });
  }
  EXPECT_EQ(d.Drawing().lines.size(), 40u);
  EXPECT_EQ(d.Drawing().vertices.size(), 40u);
  Fundal::Testing::ExpectFailureAnswersWhenNewFails([&] {
    IACADText* text = nullptr;
    int32_t answer = d.modelSpace->AddText(&text);
    if (answer == kOk) answer = text->SetTextString("a text long enough to need room of its own in the pool");
    if (text != nullptr) text->Release();
    return answer;
  });
}

// -- Entities -------------------------------------------------------------------------------------

TEST(IACADEntitySetters, RangesAndFiniteness) {
  TDocument d;
  IACADModelSpace& ms = *d.modelSpace.get();
  const T_POINT3D a{0, 0, 0}, nan{0, kNaN, 0};
  IACADPolyline* rawPolyline = nullptr;
  IACADVertex* rawVertex = nullptr;
  IACADText* rawText = nullptr;
  ASSERT_EQ(ms.AddPolyline(-1, 0, &rawPolyline), kOk);
  ASSERT_EQ(ms.AddVertex(&a, &rawVertex), kOk);
  ASSERT_EQ(ms.AddText(&rawText), kOk);
  const auto polyline = Adopt(rawPolyline);
  const auto vertex = Adopt(rawVertex);
  const auto text = Adopt(rawText);
  const std::string longName(256, 'L');
  struct Case {
    const char* name;
    std::function<int32_t()> set;
    int32_t answer;
  };
  const std::vector<Case> cases = {
      {"ColourByBlock", [&] { return polyline->SetColorIndex(kACADColorByBlock); }, kOk},
      {"ColourByLayer", [&] { return polyline->SetColorIndex(kACADColorByLayer); }, kOk},
      {"ColourBelow", [&] { return polyline->SetColorIndex(-1); }, kInvalidArg},
      {"ColourAbove", [&] { return polyline->SetColorIndex(257); }, kInvalidArg},
      {"LayerOfTheTable", [&] { return vertex->SetLayerIndex(0); }, kOk},
      {"LayerPastTheTable", [&] { return vertex->SetLayerIndex(1); }, kInvalidArg},
      {"LineTypeNull", [&] { return vertex->SetLineTypeName(nullptr); }, kInvalidArg},
      {"LineTypeTooLong", [&] { return vertex->SetLineTypeName(longName.c_str()); }, kInvalidArg},
      {"LineTypeNameDxfCannotCarry", [&] { return vertex->SetLineTypeName("a:b"); }, kOk},
      {"NegativeWidth", [&] { return polyline->SetStartWidth(-0.5); }, kInvalidArg},
      {"NaNWidth", [&] { return polyline->SetEndWidth(kNaN); }, kFailed},
      {"InfiniteThickness", [&] { return polyline->SetPolylineReal1(-kInf); }, kFailed},
      {"ClosedTwo", [&] { return polyline->SetClosed(2); }, kInvalidArg},
      {"VertexOption", [&] { return vertex->SetVertexOption1(1); }, kInvalidArg},
      {"VertexOptionZero", [&] { return vertex->SetVertexOption2(0); }, kOk},
      {"NegativeHeight", [&] { return text->SetHeight(-1.0); }, kInvalidArg},
      {"InfiniteHeight", [&] { return text->SetHeight(kInf); }, kFailed},
      {"NaNRotation", [&] { return text->SetRotation(kNaN); }, kFailed},
      {"NaNInsertion", [&] { return text->SetInsertionPoint(&nan); }, kFailed},
      {"NullAlignmentPoint", [&] { return text->SetAlignmentPoint(nullptr); }, kInvalidArg},
      {"AlignmentThree", [&] { return text->SetHorizontalAlignment(3); }, kInvalidArg},
      {"UnknownStyle", [&] { return text->SetStyleName("Nope"); }, kInvalidArg},
      {"StyleWithoutCase", [&] { return text->SetStyleName("STANDARD"); }, kOk},
      {"NullText", [&] { return text->SetTextString(nullptr); }, kInvalidArg},
  };
  for (const Case& c : cases) EXPECT_EQ(c.set(), c.answer) << c.name;
  const TACADDrawing& drawing = d.Drawing();
  EXPECT_EQ(drawing.polylines[0].attrs.color, kACADColorByLayer);
  EXPECT_EQ(drawing.polylines[0].startWidth, 0.0);
  EXPECT_EQ(drawing.polylines[0].endWidth, 0.0);
  EXPECT_FALSE(drawing.polylines[0].closed);
  EXPECT_EQ(drawing.texts[0].height, 1.0);
  EXPECT_EQ(drawing.texts[0].rotationRad, 0.0);
  EXPECT_EQ(drawing.texts[0].insertion.y, 0.0);
}

TEST(IACADEntitySetLineTypeName, OneLineTypePerNameWithoutCase) {
  TDocument d;
  const T_POINT3D a{0, 0, 0};
  const char* names[] = {"dashed", "DASHED", "Dashed", "Fancy", "continuous", "DASH-DOT-DOT", "dotted"};
  std::vector<uint32_t> types;
  for (const char* name : names) {
    IACADEntity* point = nullptr;
    ASSERT_EQ(d.modelSpace->AddPoint(&a, &point), kOk);
    EXPECT_EQ(Adopt(point)->SetLineTypeName(name), kOk);
    types.push_back(d.Drawing().points.back().attrs.lineType);
  }
  const TACADDrawing& drawing = d.Drawing();
  EXPECT_EQ(types[0], types[1]);
  EXPECT_EQ(types[0], types[2]);
  EXPECT_EQ(types[4], 2u) << "CONTINUOUS is one of the new drawing's";
  const TACADLineType& dashed = drawing.lineTypes[types[0]];
  EXPECT_EQ(dashed.name, "dashed") << "the first spelling names it";
  EXPECT_EQ(dashed.dashes, (std::vector<double>{0.5, -0.25}));
  EXPECT_TRUE(drawing.lineTypes[types[3]].dashes.empty()) << "an unknown name is continuous";
  EXPECT_EQ(drawing.lineTypes[types[5]].dashes.size(), 6u);
  EXPECT_EQ(drawing.lineTypes[types[6]].dashes, (std::vector<double>{0.0, -0.25}));
  EXPECT_EQ(drawing.lineTypes.size(), 3u + 4u);
}

TEST(IACADHatchSetHatchData, RefusalsKeepTheHatchAsItWas) {
  TDocument d;
  IACADHatch* raw = nullptr;
  ASSERT_EQ(d.modelSpace->AddHatch(&raw), kOk);
  const auto hatch = Adopt(raw);
  const T_POINT2D square[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const T_POINT2D bad[2] = {{0, 0}, {kNaN, 1}};
  const ACADHatchLine line{0.5, 0, 0, 0, 1, 2, {1, -1}};
  ACADHatchLine sevenDashes = line;
  sevenDashes.dashCount = 7;
  const ACADHatchPath polygon{kACADHatchPathPolygon, 4, square};
  const std::string longName(256, 'P');
  const auto data = [&](auto change) {
    ACADHatchData record{sizeof(ACADHatchData), 0, "NET", 0.0, 1.0, 1, &line, 1, &polygon};
    change(record);
    return record;
  };
  const ACADHatchPath emptyPolygon{kACADHatchPathPolygon, 0, square};
  const ACADHatchPath threePointCircle{kACADHatchPathCircle, 3, square};
  const ACADHatchPath unknownKind{5, 4, square};
  const ACADHatchPath nanPath{kACADHatchPathPolygon, 2, bad};
  struct Case {
    const char* name;
    ACADHatchData record;
    int32_t answer;
  };
  const Case cases[] = {
      {"Short", data([](ACADHatchData& r) { r.size -= 1; }), kInvalidArg},
      {"NullName", data([](ACADHatchData& r) { r.patternName = nullptr; }), kInvalidArg},
      {"EmptyName", data([](ACADHatchData& r) { r.patternName = ""; }), kInvalidArg},
      {"LongName", data([&](ACADHatchData& r) { r.patternName = longName.c_str(); }), kInvalidArg},
      {"SolidTwo", data([](ACADHatchData& r) { r.solid = 2; }), kInvalidArg},
      {"ScaleZero", data([](ACADHatchData& r) { r.scale = 0.0; }), kInvalidArg},
      {"ScaleNaN", data([](ACADHatchData& r) { r.scale = kNaN; }), kFailed},
      {"AngleInfinite", data([](ACADHatchData& r) { r.angleRad = kInf; }), kFailed},
      {"LinesMissing", data([](ACADHatchData& r) { r.lines = nullptr; }), kInvalidArg},
      {"PathsMissing", data([](ACADHatchData& r) { r.paths = nullptr; }), kInvalidArg},
      {"SevenDashes", data([&](ACADHatchData& r) { r.lines = &sevenDashes; }), kInvalidArg},
      {"EmptyPolygon", data([&](ACADHatchData& r) { r.paths = &emptyPolygon; }), kInvalidArg},
      {"CircleOfThreePoints", data([&](ACADHatchData& r) { r.paths = &threePointCircle; }), kInvalidArg},
      {"UnknownPathKind", data([&](ACADHatchData& r) { r.paths = &unknownKind; }), kInvalidArg},
      {"NaNPoint", data([&](ACADHatchData& r) { r.paths = &nanPath; }), kFailed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hatch->SetHatchData(&c.record), c.answer) << c.name;
    const TACADHatch& stored = d.Drawing().hatches[0];
    EXPECT_TRUE(stored.solid && stored.pattern == "SOLID" && stored.paths.empty()) << c.name;
  }
  EXPECT_EQ(hatch->SetHatchData(nullptr), kInvalidArg);
}

TEST(IACADHatchSetHatchData, KeepsACopy) {
  TDocument d;
  IACADHatch* raw = nullptr;
  ASSERT_EQ(d.modelSpace->AddHatch(&raw), kOk);
  const auto hatch = Adopt(raw);
  EXPECT_EQ(hatch->SetColorIndex(4), kOk);
  T_POINT2D points[4] = {{0, 0}, {1, 0}, {1, 1}, {5, 5}};
  ACADHatchLine line{0.5, 0, 0, 0, 1, 2, {1, -1}};
  const ACADHatchPath paths[2] = {{kACADHatchPathPolygon, 3, points}, {kACADHatchPathCircle, 2, points + 2}};
  std::string name = "NET";
  const ACADHatchData record{sizeof record, 0, name.c_str(), 0.25, 3.0, 1, &line, 2, paths};
  ASSERT_EQ(hatch->SetHatchData(&record), kOk);
  points[0].x = 99;
  line.spacing = 99;
  name[0] = 'X';
  const TACADHatch& stored = d.Drawing().hatches[0];
  EXPECT_EQ(stored.pattern, "NET");
  EXPECT_FALSE(stored.solid);
  EXPECT_EQ(stored.attrs.color, 4) << "the entity's settings stay";
  EXPECT_EQ(stored.angleRad, 0.25);
  EXPECT_EQ(stored.scale, 3.0);
  ASSERT_EQ(stored.lines.size(), 1u);
  EXPECT_EQ(stored.lines[0].spacing, 1.0);
  ASSERT_EQ(stored.paths.size(), 2u);
  EXPECT_EQ(stored.paths[0].points.size(), 3u);
  EXPECT_EQ(stored.paths[0].points[0].x, 0.0);
  EXPECT_EQ(stored.paths[1].kind, kACADHatchPathCircle);
  EXPECT_EQ(stored.paths[1].points[1].x, 5.0);
}

// -- Tables ---------------------------------------------------------------------------------------

TEST(IACADLayerTableAddLayer, NamesAndSettings) {
  TDocument d;
  const std::string longName(256, 'N');
  struct Case {
    const char* name;
    const char* layer;
    int32_t answer;
  };
  const Case cases[] = {
      {"Null", nullptr, kInvalidArg},          {"Empty", "", kInvalidArg},
      {"Angle", "a<b", kInvalidArg},           {"Colon", "C:", kInvalidArg},
      {"Tab", "a\tb", kInvalidArg},            {"TooLong", longName.c_str(), kInvalidArg},
      {"Zero", "0", kFailed},                  {"Walls", "Walls", kOk},
      {"WallsWithoutCase", "WALLS", kFailed},  {"Accented", "Mauern ü", kOk},
  };
  for (const Case& c : cases) EXPECT_EQ(d.layers->AddLayer(c.layer, nullptr), c.answer) << c.name;
  EXPECT_EQ(d.layers->GetLayerCount(), 3u);

  IACADLayer* raw = nullptr;
  ASSERT_EQ(d.layers->AddLayer("Vectors", &raw), kOk);
  const auto layer = Adopt(raw);
  EXPECT_EQ(layer->SetColorIndex(0), kInvalidArg);
  EXPECT_EQ(layer->SetColorIndex(256), kInvalidArg);
  EXPECT_EQ(layer->SetColorIndex(5), kOk);
  EXPECT_EQ(layer->SetLayerOption2(2), kInvalidArg);
  EXPECT_EQ(layer->SetLayerOption2(5), kOk);
  EXPECT_EQ(layer->SetLayerOption1(2), kInvalidArg);
  EXPECT_EQ(layer->SetLayerOption1(0), kOk);
  const TACADLayer& stored = d.Drawing().layers[3];
  EXPECT_EQ(stored.name, "Vectors");
  EXPECT_EQ(stored.color, 5);
  EXPECT_EQ(stored.flags, 5);
  EXPECT_FALSE(stored.plotted);
}

TEST(IACADTextStyleTable, AddGetAndName) {
  TDocument d;
  IACADTextStyle* raw = nullptr;
  EXPECT_EQ(d.styles->AddStyle(nullptr, 0), kInvalidArg);
  EXPECT_EQ(d.styles->AddStyle(&raw, 1), kInvalidArg);
  EXPECT_EQ(raw, nullptr);
  ASSERT_EQ(d.styles->AddStyle(&raw, 0), kOk);
  const auto first = Adopt(raw);
  char name[256];
  ASSERT_EQ(first->GetName(name, sizeof name), kOk);
  EXPECT_STREQ(name, "Style1");
  EXPECT_EQ(d.Drawing().styles[1].fontFile, "txt.shx");
  EXPECT_EQ(first->SetName("Style2"), kOk);
  ASSERT_EQ(d.styles->AddStyle(&raw, 0), kOk);
  const auto second = Adopt(raw);
  ASSERT_EQ(second->GetName(name, sizeof name), kOk);
  EXPECT_STREQ(name, "Style3") << "names taken are skipped";
  EXPECT_EQ(second->SetName("STYLE2"), kFailed);
  EXPECT_EQ(second->SetName("Bad|Name"), kInvalidArg);
  EXPECT_EQ(first->SetName("STYLE2"), kOk) << "a style may change the case of its own name";
  EXPECT_EQ(first->SetFontFileName(""), kInvalidArg);
  EXPECT_EQ(first->SetFontFileName("a\nb.ttf"), kInvalidArg);
  EXPECT_EQ(first->SetFontFileName("times.ttf"), kOk);
  EXPECT_EQ(d.Drawing().styles[1].fontFile, "times.ttf");
  char small[6] = "xxxxx";
  EXPECT_EQ(first->GetName(small, sizeof small), kInvalidArg);
  EXPECT_STREQ(small, "");
  EXPECT_EQ(first->GetName(small, 0), kInvalidArg);
  EXPECT_EQ(d.styles->GetStyleCount(), 3u);
  IACADTextStyle* fetched = first.get();
  EXPECT_EQ(d.styles->GetStyle(3, &fetched), kInvalidArg);
  EXPECT_EQ(fetched, nullptr);
  ASSERT_EQ(d.styles->GetStyle(0, &fetched), kOk);
  ASSERT_EQ(Adopt(fetched)->GetName(name, sizeof name), kOk);
  EXPECT_STREQ(name, "Standard");
}

} // namespace
} // namespace Autrel
