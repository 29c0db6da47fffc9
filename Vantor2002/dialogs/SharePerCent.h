// A share of the object as the rectification's boxes and lines write it.
#pragma once

#include <string>

#include "Toolra/CheckedFormat.h"

namespace Vantor {

// "10.0 %"; past the whole object "> 100 %": how far out of proportion an image lies grows without bound
// (a camera the points hardly fix put one 3,652 % out), a share a user reads does not. The message loader
// takes "%%" for a macro's mark, so the sign goes in as an argument.
inline std::string PerCent(double share) {
  return share <= 1 ? Toolra::FormatChecked("%.1f %s", {share * 100, "%"}) : std::string("> 100 %");
}

}  // namespace Vantor
