#include "Imaging/Bitmap.h"

#include <gtest/gtest.h>
