/*
 * Pins down the rules of an axis-aligned 3D box: when it counts as empty, how points, intervals
 * and other boxes extend it, and how its faces and vertices are numbered. Emptiness is the state
 * the tests share: it decides whether an addition replaces the corners or grows them, whether
 * another box is taken in, and whether a face can be read. Queries answer with result codes, so
 * kOk from IsEmpty means the box is empty.
 */
#include "Pictal/IGfxBBox3DImp.h"

#include <gtest/gtest.h>

#include <functional>

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"

namespace Pictal {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::T_POINT3D;

using BoxPtr = Fundal::TOwnedPtr<IGfxBBox3DImp>;

// Exact comparison is enough because the expected coordinates are input values or zeros, with no
// arithmetic in between.
void ExpectPoint(const T_POINT3D& p, double x, double y, double z) {
  EXPECT_EQ(p.x, x);
  EXPECT_EQ(p.y, y);
  EXPECT_EQ(p.z, z);
}

TEST(IGfxBBox3DConstruct, StartsEmptyAndModified) {
  BoxPtr box(new IGfxBBox3DImp());
  EXPECT_EQ(box->IsEmpty(), kOk);
  EXPECT_EQ(box->CheckModified(), kOk);
  // Filled with ones so that the zero corner has to be written by GetMin.
  T_POINT3D min{1, 1, 1};
  EXPECT_EQ(box->GetMin(&min), kOk);
  ExpectPoint(min, 0, 0, 0);
  EXPECT_EQ(box->CastTo(&IGfxBBox3DImp::ClassID), static_cast<IGfxBBox3D*>(box.get()));
}

// Two conditions must hold before a box stops being empty: a coordinate was added with its last
// flag set, and the diagonal is long enough. A single point meets the first but has a zero
// diagonal.
TEST(IGfxBBox3DIsEmpty, NeedsALastCoordinateAndARealDiagonal) {
  struct Case {
    const char* name;
    std::function<void(IGfxBBox3D&)> build;
    int32_t empty;
  };
  // b lies 0.001 from a and makes a real box; near lies only 2e-7 away, which is under the
  // threshold, so that box still counts as empty.
  const T_POINT3D a{1, 2, 3}, b{1, 2, 3.001}, near{1, 2, 3 + 2e-7};
  const Case cases[] = {
      {"OneCoordinateWithoutLast", [](IGfxBBox3D& x) { x.AddX(3, 0); }, kOk},
      {"OnePoint", [&](IGfxBBox3D& x) { x.Add(&a); }, kOk},
      {"TwoPoints", [&](IGfxBBox3D& x) { x.Add(&a), x.Add(&b); }, kNo},
      {"DiagonalBelowTheThreshold", [&](IGfxBBox3D& x) { x.Init(&a, &near); }, kOk},
      {"IntervalWithLast", [](IGfxBBox3D& x) { x.AddZ(0, 1, 1); }, kNo},
      {"EmptiedAgain", [&](IGfxBBox3D& x) { x.Init(&a, &b), x.Empty(); }, kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoxPtr box(new IGfxBBox3DImp());
    c.build(*box);
    EXPECT_EQ(box->IsEmpty(), c.empty);
  }
}

TEST(IGfxBBox3DAdd, ExtendsEachCoordinate) {
  BoxPtr box(new IGfxBBox3DImp());
  EXPECT_EQ(box->AddX(5, 2, 1), kOk); // an empty box takes the interval, ordered
  T_POINT3D min{}, max{};
  box->GetMinMax(&min, &max);
  EXPECT_EQ(min.x, 2.0);
  EXPECT_EQ(max.x, 5.0);
  box->AddX(3, 0);   // inside: no change
  box->AddX(-1, 0);  // below
  // The ends may come in either order: 4 and -6 give y from -6 to 4.
  box->AddY(4, -6, 0);
  box->AddZ(8, 1);
  box->GetMinMax(&min, &max);
  ExpectPoint(min, -1, -6, 0); // y and z grow from the zero corners: the box stopped being empty
  ExpectPoint(max, 5, 4, 8);
  // Cleared first, so the kOk from CheckModified below can only be due to Add.
  box->SetModified(0);
  const T_POINT3D p{10, -10, 1};
  EXPECT_EQ(box->Add(&p), kOk);
  EXPECT_EQ(box->CheckModified(), kOk);
  box->GetMinMax(&min, &max);
  ExpectPoint(min, -1, -10, 0);
  ExpectPoint(max, 10, 4, 8);
  EXPECT_EQ(box->Add(nullptr), kInvalidArg);
  EXPECT_EQ(box->GetMinMax(nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(box->GetMax(nullptr), kInvalidArg);
}

TEST(IGfxBBox3DAddOther, AddsOnlyABoxWithExtent) {
  BoxPtr box(new IGfxBBox3DImp()), other(new IGfxBBox3DImp());
  const T_POINT3D a{0, 0, 0}, b{1, 1, 1}, c{-2, 3, 5}, d{-1, 4, 6};
  box->Init(&a, &b);
  EXPECT_EQ(box->AddOther(other.get()), kOk); // empty
  // other now has both corners at c, so its diagonal is zero and box must stay as it is.
  other->Add(&c);
  EXPECT_EQ(box->AddOther(other.get()), kOk); // a single point counts as empty too
  T_POINT3D min{}, max{};
  box->GetMinMax(&min, &max);
  ExpectPoint(min, 0, 0, 0);
  // With d added, other spans (-2, 3, 5) to (-1, 4, 6). Joined with the unit box this gives (-2,
  // 0, 0) to (1, 4, 6).
  other->Add(&d);
  EXPECT_EQ(box->AddOther(other.get()), kOk);
  box->GetMinMax(&min, &max);
  ExpectPoint(min, -2, 0, 0);
  ExpectPoint(max, 1, 4, 6);
  EXPECT_EQ(box->AddOther(nullptr), kInvalidArg);
}

TEST(IGfxBBox3DCorners, FacesAndVertices) {
  BoxPtr box(new IGfxBBox3DImp());
  T_POINT3D corners[4] = {};
  // A face of an empty box is answered with kNo, unlike a vertex, which is still handed out at the
  // end of this test.
  EXPECT_EQ(box->GetFace(0, corners), kNo);
  const T_POINT3D a{0, 0, 0}, b{1, 2, 3};
  // The larger corner is passed first; the corners read below show that Init puts them in order.
  box->Init(&b, &a);
  T_POINT3D v{};
  EXPECT_EQ(box->GetVertex(6, &v), kOk);
  ExpectPoint(v, 1, 2, 0);
  EXPECT_EQ(box->GetVertex(8, &v), kInvalidArg);
  // Face 2 is the side at minimum x. Its corners run around the edge, each differing from the one
  // before in a single coordinate, so they can be used as an outline.
  EXPECT_EQ(box->GetFace(2, corners), kOk);
  ExpectPoint(corners[0], 0, 0, 0);
  ExpectPoint(corners[1], 0, 2, 0);
  ExpectPoint(corners[2], 0, 2, 3);
  ExpectPoint(corners[3], 0, 0, 3);
  EXPECT_EQ(box->GetFace(5, corners), kOk);
  ExpectPoint(corners[2], 1, 2, 3);
  EXPECT_EQ(box->GetFace(6, corners), kInvalidArg);
  EXPECT_EQ(box->GetFace(0, nullptr), kInvalidArg);
  box->Empty();
  EXPECT_EQ(box->GetVertex(7, &v), kOk); // corners are read even from an empty box
  ExpectPoint(v, 0, 0, 0);
}

} // namespace
} // namespace Pictal
