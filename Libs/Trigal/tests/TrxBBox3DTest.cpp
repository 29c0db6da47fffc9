#include "Trigal/TrxBBox3D.h"

#include <gtest/gtest.h>

namespace Trigal {
namespace {

bool Same(const Fundal::T_POINT3D& a, const Fundal::T_POINT3D& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

const T_BBOX3D kBox{{1, 2, 3}, {4, 5, 6}, false};

TEST(T_BBOX3DGetVertex, CornerBitsSelectMaxima) {
  struct Case {
    unsigned i;
    Fundal::T_POINT3D corner;
  };
  const Case cases[] = {{0, {1, 2, 3}}, {1, {1, 2, 6}}, {2, {1, 5, 3}}, {5, {4, 2, 6}}, {7, {4, 5, 6}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.i);
    Fundal::T_POINT3D out{};
    ASSERT_TRUE(kBox.GetVertex(c.i, &out));
    EXPECT_TRUE(Same(out, c.corner));
  }
  Fundal::T_POINT3D out{9, 9, 9};
  EXPECT_FALSE(kBox.GetVertex(8, &out));
  EXPECT_TRUE(Same(out, {9, 9, 9}));
}

TEST(T_BBOX3DGetFace, FourCornersPerFace) {
  struct Case {
    unsigned face;
    Fundal::T_POINT3D corners[4];
  };
  const Case cases[] = {
      {0, {{1, 2, 6}, {4, 2, 6}, {4, 5, 6}, {1, 5, 6}}}, {1, {{1, 2, 3}, {4, 2, 3}, {4, 5, 3}, {1, 5, 3}}},
      {2, {{1, 2, 3}, {1, 5, 3}, {1, 5, 6}, {1, 2, 6}}}, {3, {{4, 2, 3}, {4, 5, 3}, {4, 5, 6}, {4, 2, 6}}},
      {4, {{1, 2, 3}, {4, 2, 3}, {4, 2, 6}, {1, 2, 6}}}, {5, {{1, 5, 3}, {4, 5, 3}, {4, 5, 6}, {1, 5, 6}}},
      {6, {{1, 2, 0}, {4, 2, 0}, {4, 5, 0}, {1, 5, 0}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    Fundal::T_POINT3D out[4] = {};
    ASSERT_TRUE(kBox.GetFace(c.face, out));
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(Same(out[k], c.corners[k])) << k;
  }
  Fundal::T_POINT3D out[4] = {};
  EXPECT_FALSE(kBox.GetFace(7, out));
  T_BBOX3D empty = kBox;
  empty.empty = true;
  for (unsigned face = 0; face <= 6; ++face) EXPECT_FALSE(empty.GetFace(face, out));
}

} // namespace
} // namespace Trigal
