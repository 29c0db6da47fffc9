// What a rectified image's status line and framing page say of the rectification by control points that
// made it, from the verdict kept with the image.
#pragma once

#include <string>

namespace Vantor {

struct TRectificationFigure {
  std::string figure;         // the statement of what the points fixed, where the verdict holds
  std::string noLongerHolds;  // why the verdict no longer holds, where its ground changed
};

} // namespace Vantor
