/*
 * Inserts 10000 random or lattice points into a TIN that starts from an enclosing triangle, then
 * checks that all went in and that the result validates.
 */
#include <gtest/gtest.h>

#include "Trimesa/testing/TinFixtures.h"
#include "Trimesa/testing/TinValidator.h"
#include "Trimesa/TINRandom.h"

namespace Trimesa::testing {
void RunIt(double x0, double size, uint32_t batch) {
  SeedTINRandom(1);
  TinLists tin = MakeTinLists();
  AddEnclosingTriangle(tin, x0, x0, size);
  auto pts = AddPoints(tin.points.get(), RandomPoints(10000, 7, x0, x0, size));
  InsertStats s = InsertAndOptimize(tin.trgs.get(), pts, batch);
  EXPECT_EQ(s.inserted, 10000u);
  EXPECT_EQ(s.firstFailure, 0);
  // The count is printed for reading and not checked.
  std::printf("fallbacks %llu\n", (unsigned long long)tin.trgs->ScanFallbackCount());
  EXPECT_TRUE(ValidateTin(tin.trgs.get()));
}
TEST(Scratch, Random) { RunIt(0, 1, 1); RunIt(5e5, 1, 1); RunIt(5e6, 1, 1); RunIt(5e6, 1000, 1);}
TEST(Scratch, Batch) { RunIt(0, 1, 10); RunIt(5e6, 1, 10); }
TEST(Scratch, Lattice) {
  TinLists tin = MakeTinLists();
  AddEnclosingTriangle(tin, 0, 0, 99);
  std::vector<Xyz> xyz;
  // Unit steps from 0 to 99 give 100 * 100 points. The four corners of each cell lie on one
  // circle, so the Delaunay rule prefers neither diagonal.
  for (int i = 0; i < 100; ++i) for (int j = 0; j < 100; ++j) xyz.push_back({double(i), double(j), 0});
  auto pts = AddPoints(tin.points.get(), xyz);
  InsertStats s = InsertAndOptimize(tin.trgs.get(), pts, 10);
  EXPECT_EQ(s.inserted, 10000u);
  std::printf("fallbacks %llu\n", (unsigned long long)tin.trgs->ScanFallbackCount());
  EXPECT_TRUE(ValidateTin(tin.trgs.get()));
}
}
