#include "Bookal/IFBKScalerImp.h"
#include <gtest/gtest.h>
TEST(X, Y) {}
