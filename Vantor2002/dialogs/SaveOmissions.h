// What tells the user of the figures a project save left out of its file (IVantorProjectImp::
// TakeSaveOmissions): records holding a number the file cannot hold, which the drawing keeps. A save
// never leaves one out in silence.
#pragma once

#include <string>
#include <vector>

#include "VantorLib/IVantorProjectImp.h"

namespace VantorLib {
class IVantorProject;
}

namespace Vantor {

// A box names at most this many left-out figures one by one; its details name them all.
inline constexpr std::size_t kSaveOmissionsListed = 10;

struct TSaveOmissionsText {
  std::string text;     // the heading, the first kSaveOmissionsListed lines, how many more, what to do
  std::string details;  // every line
};

// One line a figure: its image's file, then a vector's kind, layer (the name in its image's layer table,
// "?" without one) and first point, or a record's kind, code and pixel. Empty for none.
TSaveOmissionsText SaveOmissionsText(VantorLib::IVantorProject& project,
                                     const std::vector<VantorLib::IVantorProjectImp::TSaveOmission>& omissions);

// Takes the last save's omissions from `project` and tells them in a box; nothing when there are none.
void ReportSaveOmissions(VantorLib::IVantorProject& project);

} // namespace Vantor
