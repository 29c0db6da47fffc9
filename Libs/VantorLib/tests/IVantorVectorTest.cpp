// One vector's attributes: kind changes, the z rule of its vertices, measures in closed form, the
// by-layer and by-block resolution, texts, fonts, line styles and codes.
#include "Fundal/AllocFailure.h"
#include "Pictal/IGfxDrawTarget.h"
#include "VantorLib/IVantorLayers.h"
#include "VantorLib/IVantorVectorImp.h"
#include "VantorLib/VantorText.h"
#include "VantorLibFixtures.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <string>

namespace VantorLib {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT2D;
using Pictal::GfxDrawTargetText2PFontSettings;
using Testing::AddVector;
using Testing::AddWorldVector;
using Testing::MakeVectors;
using Testing::CodeOf;
using Testing::VectorRef;
using Testing::Vertex;

// Each test makes a fresh collection, adds a vector to it and drives one group of its calls, often
// from a table of cases whose name or input is traced on failure. Change tracking is tested by
// clearing the mark with SetModified(0), making the call and asking CheckModified, so the clearing
// has to come directly before the call under test. Running out of memory is tested by arming
// FailNthAllocation before a call and disarming it with 0 afterwards, or later allocations could
// fail too. Outputs often start with a value the call must not leave behind, so that an untouched
// one is noticed.
TEST(IVantorVectorVertices, WorldZIsTheVectorsZWhileFlagTwoIsClear) {
  struct Case {
    const char* name;
    bool ownZ;
    double z, writtenZ, readZ;
  };
  // Both rows write z = -3 to a vertex of a vector at z = 5. Sharing reads back 5, own z reads
  // back -3.
  const Case cases[] = {{"SharedZ", false, 5.0, -3.0, 5.0}, {"OwnZ", true, 5.0, -3.0, -3.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto vectors = MakeVectors();
    VectorRef v = AddVector(*vectors, kVectorPolyline, {});
    v->SetFlag(kVectorOwnZ, c.ownZ ? 1 : 0);
    v->SetZ(c.z);
    const VantorVectorVertex written = Vertex({1, 2}, {3, 4, c.writtenZ});
    // The four calls take every way a vertex is written: add gives one vertex, insert at 0 gives
    // two, insert at 99 gives a third at the end, and the last call overwrites the middle one.
    ASSERT_EQ(v->AddVtx(&written, nullptr), kOk);
    ASSERT_EQ(v->InsertVtx(0, &written), kOk);
    ASSERT_EQ(v->InsertVtx(99, &written), kOk);  // past the end appends
    ASSERT_EQ(v->SetVtx(1, &written), kOk);
    for (const VantorVectorVertex& read : Testing::VerticesOf(*v)) {
      EXPECT_EQ(read.world.z, c.readZ);
      EXPECT_EQ(read.world.x, 3.0);
      EXPECT_EQ(read.image.y, 2.0);
    }
    // Moving the vector afterwards takes sharing vertices along to 7 and leaves those with their
    // own z at -3.
    v->SetZ(7.0);
    for (const VantorVectorVertex& read : Testing::VerticesOf(*v))
      EXPECT_EQ(read.world.z, c.ownZ ? -3.0 : 7.0);
  }
}

TEST(IVantorVectorVertices, IndexAndRecordChecks) {
  auto vectors = MakeVectors();
  VectorRef v = AddVector(*vectors, kVectorPolyline, {{0, 0}, {1, 0}});
  VantorVectorVertex vertex = Vertex({5, 5}, {5, 5, 5});
  uint32_t index = 0;
  ASSERT_EQ(v->AddVtx(&vertex, &index), kOk);
  EXPECT_EQ(index, 2u);
  // The size field is how a call recognises the record; one byte short is refused for writing and
  // for reading alike.
  vertex.size = sizeof vertex - 1;
  EXPECT_EQ(v->AddVtx(&vertex, nullptr), kInvalidArg);
  EXPECT_EQ(v->SetVtx(0, &vertex), kInvalidArg);
  EXPECT_EQ(v->GetVtx(0, &vertex), kInvalidArg);
  EXPECT_EQ(v->InsertVtx(0, nullptr), kInvalidArg);
  vertex.size = sizeof vertex;
  // Three vertices have indices 0 to 2, so 3 is the first bad one. The failed read still wipes the
  // (5,5) held by `vertex`, and the size survives, so the SetVtx after it is refused for its
  // index.
  EXPECT_EQ(v->GetVtx(3, &vertex), kInvalidArg);
  EXPECT_EQ(vertex.image.x, 0.0);  // cleared after its size
  EXPECT_EQ(v->SetVtx(3, &vertex), kInvalidArg);
  EXPECT_EQ(v->DeleteVtx(3), kInvalidArg);
  ASSERT_EQ(v->DeleteVtx(0), kOk);
  // Deleting vertex 0 moves the others down, so (1,0) is now first.
  EXPECT_EQ(Testing::ImagePoints(*v).front().x, 1.0);

  // Both marks have to be cleared first, or the collection could still carry the one left by
  // adding the vector.
  vectors->SetModified(0);
  v->SetModified(0);
  EXPECT_EQ(v->Clear(), kOk);
  EXPECT_EQ(v->CheckModified(), kOk);
  EXPECT_EQ(vectors->CheckModified(), kOk);  // the mark reaches the collection
  v->SetModified(0);
  EXPECT_EQ(v->Clear(), kOk);
  EXPECT_EQ(v->CheckModified(), kNo);  // nothing to clear
}

TEST(IVantorVectorSetKind, OnlyPolygonAndPolylineTurnIntoEachOther) {
  // `after` is the kind read back whatever the answer was, and `marked` tells whether the vector
  // counts as changed.
  struct Case {
    const char* name;
    int32_t from, to, toSubKind;
    int32_t answer;
    VantorVectorKind after;
    bool marked;
  };
  // A polygon turned into a polyline with sub-kind 3 ends with sub-kind 0, so the requested
  // sub-kind is not taken over. Asking for the kind it already has succeeds even with another
  // sub-kind, but changes nothing and sets no mark.
  const Case cases[] = {
      {"PolylineToPolygon", kVectorPolyline, kVectorPolygon, 0, kOk, {kVectorPolygon, 0}, true},
      {"PolygonToPolyline", kVectorPolygon, kVectorPolyline, 3, kOk, {kVectorPolyline, 0}, true},
      {"LineToPolyline", kVectorLine, kVectorPolyline, 0, kFailed, {kVectorLine, 0}, false},
      {"SameCodeOtherSubKind", kVectorLine, kVectorLine, 5, kOk, {kVectorLine, 0}, false},
      {"PolylineToSpline", kVectorPolyline, kVectorSpline, 0, kFailed, {kVectorPolyline, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto vectors = MakeVectors();
    VectorRef v = AddVector(*vectors, c.from, {});
    // Adding the vector may have marked it, so the mark is cleared for CheckModified to speak of
    // SetKind alone.
    v->SetModified(0);
    const VantorVectorKind to{c.to, c.toSubKind};
    EXPECT_EQ(v->SetKind(&to), c.answer);
    VantorVectorKind after{};
    ASSERT_EQ(v->GetKind(&after), kOk);
    EXPECT_EQ(after.kind, c.after.kind);
    EXPECT_EQ(after.subKind, c.after.subKind);
    EXPECT_EQ(v->CheckModified(), c.marked ? kOk : kNo);
  }
  auto vectors = MakeVectors();
  EXPECT_EQ(AddVector(*vectors, kVectorLine, {})->SetKind(nullptr), kInvalidArg);
}

TEST(IVantorVectorMeasures, ClosedFormByKindAndCount) {
  const double pi = std::numbers::pi;
  // A measure that does not exist for the kind or the number of points answers kNo and sets its
  // output to -1. Area and length are judged separately: a polygon of two points has a length but
  // no area.
  struct Case {
    const char* name;
    int32_t kind;
    std::vector<T_POINT2D> world;
    int32_t areaAnswer;
    double area;
    int32_t lengthAnswer;
    double length;
  };
  const std::vector<T_POINT2D> square = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  // Clockwise corners still give a positive area, 1 * 3 = 3. A polygon of two points counts the
  // way back, 5 + 5 = 10. A circle is its centre and a point on the rim: (1,1) and (1,3) give
  // radius 2, so area and circumference are both 4 pi. An arc is start, end and a point between: a
  // half circle of radius 1 and a quarter of radius 2 both measure pi. Three points in a line
  // define no circle, so that arc has no length.
  const Case cases[] = {
      {"Square", kVectorSquare, square, kOk, 4.0, kOk, 8.0},
      {"FourCornersClockwise", kVectorFourCorners, {{0, 0}, {0, 3}, {1, 3}, {1, 0}}, kOk, 3.0, kOk, 8.0},
      {"RectangleOfThree", kVectorRectangle, {{0, 0}, {2, 0}, {2, 2}}, kNo, -1.0, kNo, -1.0},
      {"Triangle", kVectorPolygon, {{0, 0}, {4, 0}, {0, 3}}, kOk, 6.0, kOk, 12.0},
      {"PolygonOfTwo", kVectorPolygon, {{0, 0}, {3, 4}}, kNo, -1.0, kOk, 10.0},
      {"PolygonOfOne", kVectorPolygon, {{0, 0}}, kNo, -1.0, kNo, -1.0},
      {"Circle", kVectorCircle, {{1, 1}, {1, 3}}, kOk, 4 * pi, kOk, 4 * pi},
      {"CircleOfThree", kVectorCircle, {{1, 1}, {1, 3}, {0, 0}}, kNo, -1.0, kNo, -1.0},
      {"HalfCircleArc", kVectorArc, {{1, 0}, {-1, 0}, {0, 1}}, kNo, -1.0, kOk, pi},
      {"QuarterArc", kVectorArc, {{2, 0}, {0, 2}, {std::sqrt(2.0), std::sqrt(2.0)}}, kNo, -1.0, kOk, pi},
      {"StraightArc", kVectorArc, {{0, 0}, {2, 0}, {1, 0}}, kNo, -1.0, kNo, -1.0},
      {"Polyline", kVectorPolyline, {{0, 0}, {3, 4}, {3, 0}}, kNo, -1.0, kOk, 9.0},
      {"PolylineOfOne", kVectorPolyline, {{0, 0}}, kNo, -1.0, kNo, -1.0},
      {"Line", kVectorLine, {{1, 1}, {4, 5}}, kNo, -1.0, kOk, 5.0},
      {"LineOfThree", kVectorLine, {{1, 1}, {4, 5}, {0, 0}}, kNo, -1.0, kNo, -1.0},
      {"Point", kVectorPoint, {{1, 1}}, kNo, -1.0, kNo, -1.0},
      {"Text", kVectorText, {{1, 1}, {4, 5}}, kNo, -1.0, kNo, -1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto vectors = MakeVectors();
    VectorRef v = AddWorldVector(*vectors, c.kind, c.world);
    // Starting at 0 shows that the -1 of a missing measure is written by the call.
    double area = 0.0, length = 0.0;
    EXPECT_EQ(v->GetArea(&area), c.areaAnswer);
    // The tolerance covers rounding in the rows that use pi and square roots.
    EXPECT_NEAR(area, c.area, 1e-12);
    EXPECT_EQ(v->GetLength(&length), c.lengthAnswer);
    EXPECT_NEAR(length, c.length, 1e-12);
  }
  auto vectors = MakeVectors();
  VectorRef v = AddWorldVector(*vectors, kVectorSquare, square);
  EXPECT_EQ(v->GetArea(nullptr), kInvalidArg);
  EXPECT_EQ(v->GetLength(nullptr), kInvalidArg);
}

TEST(IVantorVectorMeasures, ImagePointsAreNotMeasured) {
  auto vectors = MakeVectors();
  // Image (0,0)-(1,0) is WorldOf'd to a line twice as long.
  VectorRef v = AddVector(*vectors, kVectorLine, {{0, 0}, {1, 0}});
  double length = 0.0;
  ASSERT_EQ(v->GetLength(&length), kOk);
  // A length of 1 would mean that the image points had been measured.
  EXPECT_EQ(length, 2.0);
}

// A collection whose layer 1 is "Red" (colour 0xFF, width 9, style "DASHED" at scale 3).
Testing::VectorsPtr VectorsWithRedLayer() {
  auto vectors = MakeVectors();
  IVantorLayers* layers = nullptr;
  // The reference handed out here is given back by Release below; the collection goes on using its
  // table.
  vectors->GetLayers(&layers);
  // The settings start zeroed and carry their own size, like the other records passed by pointer.
  VantorLayerSettings red{};
  red.size = sizeof red;
  FillField(red.name, "Red");
  red.color = 0xFF;
  red.lineWidth = 9;
  FillField(red.lineStyle, "DASHED");
  red.lineStyleScale = 3.0;
  layers->AddLayer(&red, nullptr);
  layers->Release();
  return vectors;
}

TEST(IVantorVectorResolve, ColorWidthAndStyleByLayerAndByBlock) {
  // The first half of a row is what is stored in the vector, the second half what the resolve
  // calls must report for it.
  struct Case {
    const char* name;
    uint32_t layer;
    uint32_t color;
    int32_t width;
    const char* style;
    uint32_t resolvedColor;
    int32_t resolvedWidth;
    const char* resolvedStyle;
    double resolvedScale;
  };
  // A marker name is matched without regard to case. By block gives fixed values and takes nothing
  // from the red layer. A layer index with no entry, or no layer at all, is not an error: the
  // answer is kOk with colour 0, width 0, an empty style and scale 0.
  const Case cases[] = {
      {"Own", 1, 0x123456, 4, "DOTTED", 0x123456, 4, "DOTTED", 0.5},
      {"ByLayer", 1, kVectorColorByLayer, kVectorWidthByLayer, "BYLAYER", 0xFF, 9, "DASHED", 3.0},
      {"ByLayerLowerCase", 1, kVectorColorByLayer, kVectorWidthByLayer, "bylayer", 0xFF, 9, "DASHED", 3.0},
      {"ByBlock", 1, kVectorColorByBlock, kVectorWidthByBlock, "ByBlock", 0xFF0000, 0, "CONTINUOUS", 1.0},
      {"ByLayerOutsideTheTable", 7, kVectorColorByLayer, kVectorWidthByLayer, "BYLAYER", 0, 0, "", 0.0},
      {"ByLayerOnNoLayer", kNoLayer, kVectorColorByLayer, kVectorWidthByLayer, "BYLAYER", 0, 0, "", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto vectors = VectorsWithRedLayer();
    VectorRef v = AddVector(*vectors, kVectorLine, {});
    v->SetLayerIndex(c.layer);
    v->SetColor(c.color);
    v->SetLineWidth(c.width);
    v->SetLineStyleName(c.style);
    // The vector's own factor counts only for its own style: by layer the scale is the layer's
    // 3.0, not 3.0 * 0.5 = 1.5.
    v->SetLineStyleFactor(0.5);
    uint32_t color = 1;
    int32_t width = 1;
    char style[128] = "x";
    uint32_t length = 0;
    double scale = 0;
    EXPECT_EQ(v->ResolveColorValue(&color), kOk);
    EXPECT_EQ(color, c.resolvedColor);
    EXPECT_EQ(v->ResolveLineWidthValue(&width), kOk);
    EXPECT_EQ(width, c.resolvedWidth);
    EXPECT_EQ(v->ResolveLineStyleValues(style, &length, &scale), kOk);
    EXPECT_STREQ(style, c.resolvedStyle);
    // The length leaves out the terminating zero.
    EXPECT_EQ(length, std::strlen(c.resolvedStyle));
    EXPECT_EQ(scale, c.resolvedScale);
    // The stored values are the markers, not what they resolve to.
    uint32_t stored = 0;
    v->GetColor(&stored);
    EXPECT_EQ(stored, c.color);
  }
}

// The style call fills whichever outputs are given, so one pointer is enough, and only a request
// with none of them is refused.
TEST(IVantorVectorResolve, PartialRequestsAndNulls) {
  auto vectors = VectorsWithRedLayer();
  VectorRef v = AddVector(*vectors, kVectorLine, {});
  v->SetLineStyleName("BYLAYER");
  v->SetLayerIndex(1);
  double scale = 0;
  EXPECT_EQ(v->ResolveLineStyleValues(nullptr, nullptr, &scale), kOk);
  EXPECT_EQ(scale, 3.0);
  uint32_t length = 0;
  EXPECT_EQ(v->ResolveLineStyleValues(nullptr, &length, nullptr), kOk);
  // "DASHED" has six bytes, and the length can be asked for without a buffer.
  EXPECT_EQ(length, 6u);
  EXPECT_EQ(v->ResolveLineStyleValues(nullptr, nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(v->ResolveColorValue(nullptr), kInvalidArg);
  EXPECT_EQ(v->ResolveLineWidthValue(nullptr), kInvalidArg);
}

TEST(IVantorVectorResolve, WithoutALayerTableFallsBack) {
  for (const uint32_t failing : {1u, 2u}) { // the table, then its list
    SCOPED_TRACE(failing);
    // Armed before MakeVectors because the layer table is allocated while the collection is made.
    // The collection itself must still come out usable.
    Fundal::FailNthAllocation(failing);
    auto vectors = MakeVectors();
    // Disarmed before GetLayers, so the kOutOfMemory below reports the earlier failure and not a
    // new one.
    Fundal::FailNthAllocation(0);
    // A non-null pointer that is never followed shows that GetLayers sets its output to null when
    // it fails.
    IVantorLayers* layers = reinterpret_cast<IVantorLayers*>(0x8);
    EXPECT_EQ(vectors->GetLayers(&layers), kOutOfMemory);
    EXPECT_EQ(layers, nullptr);
    VectorRef v = AddVector(*vectors, kVectorLine, {});
    v->SetColor(kVectorColorByLayer);
    v->SetLineWidth(kVectorWidthByLayer);
    v->SetLineStyleName("BYLAYER");
    v->SetLineStyleFactor(4);
    uint32_t color = 0;
    int32_t width = 7;
    char style[128];
    double scale = 0;
    // The error comes with a usable value: block colour, width 0 and a continuous line at scale 1,
    // so drawing could continue.
    EXPECT_EQ(v->ResolveColorValue(&color), kOutOfMemory);
    EXPECT_EQ(color, kVectorColorOfBlock);
    EXPECT_EQ(v->ResolveLineWidthValue(&width), kOutOfMemory);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(v->ResolveLineStyleValues(style, nullptr, &scale), kOutOfMemory);
    EXPECT_STREQ(style, "CONTINUOUS");
    // The vector's factor of 4 does not leak into the fallback scale.
    EXPECT_EQ(scale, 1.0);
    // Values that do not defer to the layer still resolve.
    v->SetColor(0x10);
    // A colour of its own needs no layer table, so the missing table is not reported.
    EXPECT_EQ(v->ResolveColorValue(&color), kOk);
    EXPECT_EQ(color, 0x10u);
  }
}

TEST(IVantorVectorLineStyle, SolidNamesScaleAndCut) {
  auto vectors = MakeVectors();
  VectorRef v = AddVector(*vectors, kVectorLine, {});
  struct Case {
    const char* name;
    int32_t solid;
  };
  // Case does not matter here either. BYLAYER is judged by the stored name, not by the style of
  // the layer, so it is not solid.
  for (const Case& c : {Case{"", kOk}, Case{"continuous", kOk}, Case{"CONTINUOUS", kOk}, Case{"BYLAYER", kNo},
                        Case{"DASHED", kNo}}) {
    v->SetLineStyleName(c.name);
    EXPECT_EQ(v->IsSolidLineStyle(), c.solid) << c.name;
  }
  // Making the style solid stores the name in capitals.
  EXPECT_EQ(v->SetSolidLineStyle(), kOk);
  char name[128];
  v->GetLineStyleName(name, nullptr);
  EXPECT_STREQ(name, "CONTINUOUS");
  EXPECT_EQ(v->SetLineStyleName(nullptr), kInvalidArg);
  const std::string longName(200, 'x');
  v->SetLineStyleName(longName.c_str());
  uint32_t length = 0;
  v->GetLineStyleName(nullptr, &length);
  // A name of 200 characters is cut to 127, which together with the terminating zero fits a buffer
  // of 128.
  EXPECT_EQ(length, 127u);
  EXPECT_EQ(v->GetLineStyleName(nullptr, nullptr), kInvalidArg);

  // The sign is dropped and the result is kept from falling below 1e-5: -2 becomes 2, while 0 and
  // 1e-6 both become 1e-5. A scale read back is therefore never zero or negative.
  for (const auto& [given, kept] : {std::pair{-2.0, 2.0}, {0.0, 1e-5}, {1e-6, 1e-5}, {3.5, 3.5}}) {
    v->SetLineStyleFactor(given);
    double scale = 0;
    v->GetLineStyleScaleFactor(&scale);
    EXPECT_EQ(scale, kept) << given;
  }
}

TEST(IVantorVectorText, CopiesMeasuresAndRemoves) {
  auto vectors = MakeVectors();
  VectorRef v = AddVector(*vectors, kVectorText, {});
  // Junk in the buffer and 9 in the length show that a vector without text writes both outputs.
  char buffer[32] = "junk";
  uint32_t length = 9;
  EXPECT_EQ(v->GetText(buffer, &length), kOk);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(v->GetText(nullptr, nullptr), kInvalidArg);

  v->SetModified(0);
  // Null removes the text. Removing what is not there succeeds and leaves the mark clear.
  EXPECT_EQ(v->SetText(nullptr), kOk);
  EXPECT_EQ(v->CheckModified(), kNo);  // nothing to remove
  ASSERT_EQ(v->SetText("Façade"), kOk);
  EXPECT_EQ(v->CheckModified(), kOk);
  EXPECT_EQ(v->GetText(buffer, &length), kOk);
  EXPECT_STREQ(buffer, "Façade");
  // The length counts bytes, not characters: six letters, one of which takes two bytes in UTF-8.
  EXPECT_EQ(length, 7u);

  // A failed allocation must leave the vector as it was, so the new text needs its memory before
  // the old one is given up.
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(v->SetText("other"), kOutOfMemory);
  Fundal::FailNthAllocation(0);
  v->GetText(buffer, nullptr);
  EXPECT_STREQ(buffer, "Façade");  // the old text is kept

  // This time there is a text to remove, and the length afterwards is 0.
  EXPECT_EQ(v->SetText(nullptr), kOk);
  v->GetText(nullptr, &length);
  EXPECT_EQ(length, 0u);
}

TEST(IVantorVectorFont, DefaultUntilSetThenOwnCopy) {
  auto vectors = MakeVectors();
  VectorRef v = AddVector(*vectors, kVectorText, {});
  GfxDrawTargetText2PFontSettings font{};
  font.size = sizeof font;
  // Filling the face name without a terminating zero makes the comparison below fail unless the
  // call writes one.
  std::memset(font.faceName, 'q', sizeof font.faceName);
  // A vector without settings of its own still answers with kOk and complete defaults, so callers
  // need no special case.
  ASSERT_EQ(v->GetFontSettings(&font), kOk);
  EXPECT_STREQ(font.faceName, "Arial");
  EXPECT_EQ(font.height, 120);
  EXPECT_EQ(font.secondValue, 0);
  EXPECT_EQ(font.flags, 2u);

  GfxDrawTargetText2PFontSettings own{};
  own.size = sizeof own;
  FillField(own.faceName, "Courier");
  own.height = -40;
  own.flags = Pictal::kText2PBold;
  // The first settings given to a vector need memory, so this call can fail; the same settings are
  // then accepted once memory is back.
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(v->SetFontSettings(&own), kOutOfMemory);
  Fundal::FailNthAllocation(0);
  ASSERT_EQ(v->SetFontSettings(&own), kOk);
  // Changing the caller's record after the call must not show in the vector, which still reports
  // -40.
  own.height = 1;  // the vector keeps its own copy
  ASSERT_EQ(v->GetFontSettings(&font), kOk);
  EXPECT_STREQ(font.faceName, "Courier");
  EXPECT_EQ(font.height, -40);
  EXPECT_EQ(font.flags, Pictal::kText2PBold);

  // One byte short is refused in both directions, as with vertex records.
  font.size = sizeof font - 1;
  EXPECT_EQ(v->GetFontSettings(&font), kInvalidArg);
  EXPECT_EQ(v->SetFontSettings(&font), kInvalidArg);
  EXPECT_EQ(v->GetFontSettings(nullptr), kInvalidArg);
}

TEST(IVantorVectorCode, KeepsSixtyThreeBytesCutOnACharacterBoundary) {
  auto vectors = MakeVectors();
  VectorRef v = AddVector(*vectors, kVectorPoint, {});
  // The first vector of a new collection already has a code before any is set.
  EXPECT_EQ(CodeOf(*v), "V1");
  struct Case {
    const char* name;
    std::string code, kept;
  };
  // Sixty-two bytes leave room for one more, which is too little for a character of two.
  const std::string sixtyTwo(62, 'a');
  // The limit is 63 bytes, but no character is split. 62 + 2 = 64 is too long, so the last
  // character is dropped and 62 bytes remain. 61 + 2 = 63 just fits. 61 + 4 = 65 would be cut
  // inside the character, so only 61 are kept.
  const Case cases[] = {
      {"Short", "Well", "Well"},
      {"SixtyThree", std::string(63, 'b'), std::string(63, 'b')},
      {"SeventyCut", std::string(70, 'c'), std::string(63, 'c')},
      // A two-byte character across the cut goes whole.
      {"TwoByteAtTheCut", sixtyTwo + "é" + "z", sixtyTwo},
      {"TwoByteBeforeTheCut", std::string(61, 'a') + "é" + "z", std::string(61, 'a') + "é"},
      {"FourByteAtTheCut", std::string(61, 'a') + "😀", std::string(61, 'a')},
      {"Empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(v->SetCode(c.code.c_str()), kOk);
    EXPECT_EQ(CodeOf(*v), c.kept);
    uint32_t length = 0;
    v->GetCode(nullptr, &length);
    // The reported length is that of the kept code, again in bytes.
    EXPECT_EQ(length, c.kept.size());
  }
  EXPECT_EQ(v->SetCode(nullptr), kInvalidArg);
  EXPECT_EQ(v->GetCode(nullptr, nullptr), kInvalidArg);
  // A code handed back from the vector's own field.
  char own[64];
  v->SetCode("Self");
  v->GetCode(own, nullptr);
  ASSERT_EQ(v->SetCode(own), kOk);
  EXPECT_EQ(CodeOf(*v), "Self");
}

TEST(IVantorVectorAttributes, SettersMarkOnlyOnChange) {
  auto vectors = MakeVectors();
  VectorRef v = AddVector(*vectors, kVectorPoint, {});
  struct Case {
    const char* name;
    // Wrapping the setter lets the loop call the very same change twice, once as a new value and
    // once as a repeat.
    std::function<int32_t(IVantorVector&)> set;
    bool marksAgain;  // setting the same value marks again
  };
  // One vector serves all rows, and the values set here are read back after the loop. Each value
  // must differ from what the vector holds at that moment, or the first call would not mark it. Z
  // and elevation mark even when the value stays the same.
  const Case cases[] = {
      {"Color", [](IVantorVector& x) { return x.SetColor(5); }, false},
      {"Width", [](IVantorVector& x) { return x.SetLineWidth(5); }, false},
      {"Layer", [](IVantorVector& x) { return x.SetLayerIndex(5); }, false},
      {"Parent", [](IVantorVector& x) { return x.SetParentUniqueID(5); }, false},
      {"UniqueID", [](IVantorVector& x) { return x.SetUniqueID(50); }, false},
      {"RuntimeID", [](IVantorVector& x) { return x.SetRuntimeID(5); }, false},
      {"Flag", [](IVantorVector& x) { return x.SetFlag(kVectorFlag4 | 0x100, 1); }, false},
      {"Z", [](IVantorVector& x) { return x.SetZ(5); }, true},
      {"Elevation", [](IVantorVector& x) { return x.SetElevation(5); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the mark of the previous row, which would otherwise make the next check pass on its
    // own.
    v->SetModified(0);
    EXPECT_EQ(c.set(*v), kOk);
    EXPECT_EQ(v->CheckModified(), kOk);
    v->SetModified(0);
    EXPECT_EQ(c.set(*v), kOk);
    EXPECT_EQ(v->CheckModified(), c.marksAgain ? kOk : kNo);
  }
  v->SetModified(0);
  int marker = 0;
  // The application's pointer is stored and handed back but does not count as a change to the
  // vector.
  EXPECT_EQ(v->SetAppRef(&marker), kOk);
  EXPECT_EQ(v->CheckModified(), kNo);
  void* ref = nullptr;
  v->GetAppRef(&ref);
  EXPECT_EQ(ref, &marker);

  EXPECT_EQ(v->CheckFlag(kVectorFlag4), kOk);
  // CheckFlag answers yes only when all the bits asked for are set: flag 4 is set, the own-z flag
  // is not, so the pair gives kNo.
  EXPECT_EQ(v->CheckFlag(kVectorFlag4 | kVectorOwnZ), kNo);
  // The two bits were set in one call, and clearing one of them must leave the other.
  v->SetFlag(0x100, 0);
  EXPECT_EQ(v->CheckFlag(0x100), kNo);
  EXPECT_EQ(v->CheckFlag(kVectorFlag4), kOk);

  double value = 0;
  v->GetZ(&value);
  EXPECT_EQ(value, 5.0);
  v->GetElevation(&value);
  EXPECT_EQ(value, 5.0);
  uint32_t u = 0;
  v->GetLayerIndex(&u);
  EXPECT_EQ(u, 5u);
  // Every getter listed here has a single output, so a null pointer leaves it nothing to do and is
  // refused.
  for (const int32_t answer :
       {v->GetColor(nullptr), v->GetLineWidth(nullptr), v->GetLayerIndex(nullptr),
        v->GetParentUniqueID(nullptr), v->GetUniqueID(nullptr), v->GetRuntimeID(nullptr),
        v->GetAppRef(nullptr), v->GetZ(nullptr), v->GetElevation(nullptr), v->GetKind(nullptr),
        v->GetVtxCount(nullptr), v->GetLineStyleScaleFactor(nullptr)})
    EXPECT_EQ(answer, kInvalidArg);
}

TEST(IVantorVectorDefaults, NewVectorStartsWithTheRecordDefaults) {
  auto vectors = MakeVectors();
  VectorRef v = AddVector(*vectors, kVectorLine, {});
  VantorVectorUniqueID_Dymmy parent = 0;
  // Colour starts at 9, width and scale at 0, so that the expected 0, -1 and 1.0 can only come
  // from the vector.
  uint32_t layer = 0, color = 9;
  int32_t width = 0;
  double scale = 0;
  char style[128];
  v->GetParentUniqueID(&parent);
  v->GetLayerIndex(&layer);
  v->GetColor(&color);
  v->GetLineWidth(&width);
  v->GetLineStyleScaleFactor(&scale);
  v->GetLineStyleName(style, nullptr);
  EXPECT_EQ(parent, kNoVectorUniqueID);
  // A new vector lies on no layer, so by-layer values have nothing to resolve to until
  // SetLayerIndex is called.
  EXPECT_EQ(layer, kNoLayer);
  EXPECT_EQ(color, 0u);
  EXPECT_EQ(width, -1);
  EXPECT_EQ(scale, 1.0);
  EXPECT_STREQ(style, "CONTINUOUS");
  EXPECT_EQ(v->CheckFlag(0xFFFFFFFF), kNo);
}

}  // namespace
}  // namespace VantorLib
