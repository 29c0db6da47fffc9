/*
 * Exercises the extruded polygon: its starting values, the link between direction and height, the
 * solid flag, and the normal computed from its ring of vertices. The fixture builds a project,
 * takes its entity list and adds one extruded polygon for each test, which then works through
 * prism_, or through entity_ for what belongs to entities in general. Refused arguments answer
 * kInvalidArg and leave the stored values as they were, while a ring that yields no normal answers
 * kFailed.
 */
#include "Dumpex/IEntityExtrudedPolygon.h"

#include "Dumpex/IEntityVertex.h"
#include "DumpexFixtures.h"
#include "Fundal/ResultCodes.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace Dumpex {
namespace {

using namespace Testing;
using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::T_POINT3D;

// The extruded polygon is made by type code only; the test keeps it in a project.
class ExtrudedPolygon : public ::testing::Test {
protected:
  // A fatal failure here keeps GoogleTest from running the test body, so the tests can use both
  // pointers without checking them.
  void SetUp() override {
    entity_ = AddNew(*list_.get(), kEntityExtrudedPolygon);
    ASSERT_NE(entity_, nullptr);
    prism_ = As<IEntityExtrudedPolygon>(entity_);
    ASSERT_NE(prism_, nullptr);
  }
  // The rings are given without repeating the first point at the end, since a new prism is closed
  // and supplies that edge itself.
  void AddRing(const std::vector<T_POINT3D>& ring) {
    for (const T_POINT3D& p : ring) ASSERT_EQ(prism_->AddVertexPt(&p), kOk);
  }

  // The order of these members matters: list_ is fetched from project_ and so must come after it,
  // and on teardown the list reference is dropped before the project goes.
  TProjectPtr project_ = MakeProject();
  Fundal::TRefPtr<IEntityList> list_ = EntitiesOf(*project_);
  // Two plain pointers to the same entity, which the fixture does not release.
  IEntity* entity_ = nullptr;
  IEntityExtrudedPolygon* prism_ = nullptr;
};

TEST_F(ExtrudedPolygon, StartsClosedAndSolidOnAUnitUpwardExtrusion) {
  // The starting values differ from the expected ones, so a getter that wrote nothing would be
  // noticed.
  double baseZ = 9, height = 0;
  T_POINT3D direction{};
  uint32_t solid = 0;
  EXPECT_EQ(prism_->GetBaseZ(&baseZ), kOk);
  EXPECT_EQ(prism_->GetHeight(&height), kOk);
  EXPECT_EQ(prism_->GetDirection(&direction), kOk);
  EXPECT_EQ(prism_->GetSolidFlag(&solid), kOk);
  EXPECT_EQ(baseZ, 0.0);
  EXPECT_EQ(height, 1.0);
  EXPECT_EQ(direction.z, 1.0);
  EXPECT_EQ(solid, 1u);
  EXPECT_EQ(prism_->IsClosed(), kOk);
  EXPECT_EQ(entity_->AcceptsThisSubEntity(kEntityVertex), kOk);
  for (auto code : {prism_->GetBaseZ(nullptr), prism_->GetHeight(nullptr), prism_->GetDirection(nullptr),
                    prism_->GetSolidFlag(nullptr), prism_->GetNormal(nullptr)}) {
    EXPECT_EQ(code, kInvalidArg);
  }
}

TEST_F(ExtrudedPolygon, SetDirectionNormalisesAndTakesTheLengthAsHeightUnlessKept) {
  // A vector of length 2 is stored as the direction (0, 0, 1), and its length becomes the height.
  const T_POINT3D up2{0, 0, 2};
  ASSERT_EQ(prism_->SetDirection(&up2, 0), kOk);
  T_POINT3D direction{};
  double height = 0;
  prism_->GetDirection(&direction);
  prism_->GetHeight(&height);
  EXPECT_EQ(direction.x, 0.0);
  EXPECT_EQ(direction.z, 1.0);
  EXPECT_EQ(height, 2.0);
  // The length is 5, so the direction becomes (0.6, 0, 0.8); the second argument 1 keeps the
  // height at 2 instead of taking the 5.
  const T_POINT3D slanted{3, 0, 4};
  ASSERT_EQ(prism_->SetDirection(&slanted, 1), kOk);
  prism_->GetDirection(&direction);
  prism_->GetHeight(&height);
  EXPECT_DOUBLE_EQ(direction.x, 0.6);
  EXPECT_DOUBLE_EQ(direction.z, 0.8);
  EXPECT_EQ(height, 2.0) << "kept";

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Normalising needs a finite length that is not close to zero: 9e-9 is already too short, and
  // dividing by a NaN or infinite length would give no unit vector.
  const T_POINT3D refused[] = {{0, 0, 0}, {0, 0, 9e-9}, {nan, 0, 1}, {inf, 0, 0}};
  for (const T_POINT3D& v : refused) {
    EXPECT_EQ(prism_->SetDirection(&v, 0), kInvalidArg) << v.x << " " << v.z;
  }
  EXPECT_EQ(prism_->SetDirection(nullptr, 0), kInvalidArg);
  // Direction and height still come from the last accepted calls, so a refusal changes neither.
  prism_->GetDirection(&direction);
  prism_->GetHeight(&height);
  EXPECT_DOUBLE_EQ(direction.x, 0.6);
  EXPECT_EQ(height, 2.0);
}

TEST_F(ExtrudedPolygon, SetHeightRefusesTinyNegativeAndNaN) {
  const struct {
    double value;
    int32_t code;
  } cases[] = {{1e-8, kOk},
               {5.0, kOk},
               {std::numeric_limits<double>::infinity(), kOk},
               {9.99e-9, kInvalidArg},
               {0.0, kInvalidArg},
               {-1.0, kInvalidArg},
               {std::numeric_limits<double>::quiet_NaN(), kInvalidArg}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // Setting 3.0 first gives a known height that a refused value must leave in place.
    ASSERT_EQ(prism_->SetHeight(3.0), kOk);
    EXPECT_EQ(prism_->SetHeight(c.value), c.code);
    double height = 0;
    prism_->GetHeight(&height);
    EXPECT_EQ(height, c.code == kOk ? c.value : 3.0);
  }
}

TEST_F(ExtrudedPolygon, SolidFlagIsBitZero) {
  // Only the lowest bit counts: 2 is binary 10 and gives 0, 3 is binary 11 and gives 1, and -1 has
  // its lowest bit set. The first entry is spelled std::pair so that the bare braces after it take
  // their type from it.
  for (const auto& [argument, flag] : {std::pair{0, 0u}, {1, 1u}, {2, 0u}, {3, 1u}, {-1, 1u}}) {
    prism_->SetSolidFlag(argument);
    uint32_t solid = 9;
    prism_->GetSolidFlag(&solid);
    EXPECT_EQ(solid, flag) << argument;
  }
}

TEST_F(ExtrudedPolygon, NewellNormalFollowsTheTurnOfTheRing) {
  // Only the edge from (1,1,0) to (0,1,0) adds to z, namely (1 - 0) * (1 + 1) = 2, which is scaled
  // to 1.
  AddRing({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  T_POINT3D n{};
  ASSERT_EQ(prism_->GetNormal(&n), kOk);
  EXPECT_EQ(n.x, 0.0);
  EXPECT_EQ(n.y, 0.0);
  EXPECT_EQ(n.z, 1.0);
}

TEST_F(ExtrudedPolygon, NewellNormalOfAClockwiseRingPointsDown) {
  // The top edge now runs from (0,1,0) to (1,1,0) and adds (0 - 1) * (1 + 1) = -2, hence -1 after
  // scaling.
  AddRing({{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}});
  T_POINT3D n{};
  ASSERT_EQ(prism_->GetNormal(&n), kOk);
  EXPECT_EQ(n.z, -1.0);
}

TEST_F(ExtrudedPolygon, AnOpenRingLeavesOutTheClosingEdge) {
  // Closed, the ring (0,0,0) (1,0,0) (1,1,1) lies in the plane z = y; open, the closing edge is
  // missing and the sum is that of the two edges alone.
  AddRing({{0, 0, 0}, {1, 0, 0}, {1, 1, 1}});
  T_POINT3D closed{}, open{};
  ASSERT_EQ(prism_->GetNormal(&closed), kOk);
  // Opening the prism leaves its vertices alone, and the normal is worked out again from the same
  // ring.
  prism_->MakeClosed(0);
  ASSERT_EQ(prism_->GetNormal(&open), kOk);
  // The closing edge (1,1,1)-(0,0,0) adds (1, 1, 1) to the two edges below, which makes the closed
  // sum (0, -1, 1) with length sqrt(2).
  EXPECT_NEAR(closed.x, 0.0, 1e-15);
  EXPECT_NEAR(closed.y, -std::sqrt(0.5), 1e-15);
  EXPECT_NEAR(closed.z, std::sqrt(0.5), 1e-15);
  // The edges (0,0,0)-(1,0,0) and (1,0,0)-(1,1,1) add (0, 0, 0) and (-1, -2, 0).
  EXPECT_NEAR(open.x, -1 / std::sqrt(5.0), 1e-15);
  EXPECT_NEAR(open.y, -2 / std::sqrt(5.0), 1e-15);
  EXPECT_EQ(open.z, 0.0);
}

TEST_F(ExtrudedPolygon, AZeroSumAnswersFailedAndLeavesTheOutputAlone) {
  const struct {
    const char* name;
    std::vector<T_POINT3D> ring;
  } cases[] = {{"NoVertices", {}},
               {"OneVertex", {{1, 2, 3}}},
               {"TwoVertices", {{0, 0, 0}, {1, 1, 0}}},
               {"Collinear", {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IEntity* entity = AddNew(*list_.get(), kEntityExtrudedPolygon);
    auto* prism = As<IEntityExtrudedPolygon>(entity);
    for (const T_POINT3D& p : c.ring) prism->AddVertexPt(&p);
    // The sevens stand for a caller's old value, which a failed call must not overwrite.
    T_POINT3D n{7, 7, 7};
    EXPECT_EQ(prism->GetNormal(&n), kFailed);
    EXPECT_EQ(n.x, 7.0);
  }
}

} // namespace
} // namespace Dumpex
