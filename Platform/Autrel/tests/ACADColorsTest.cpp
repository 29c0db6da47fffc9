#include "Autrel/ACADColors.h"

#include <gtest/gtest.h>

TEST(FindNearestACADColor, Placeholder) { EXPECT_EQ(Autrel::FindNearestACADColor(0xFFFFFF), 7u); }
