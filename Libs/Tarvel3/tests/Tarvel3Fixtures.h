// Builders for the Tarvel3 tests: one-bit DIBs drawn as ASCII art ('#' foreground, '.' background) in
// every storage form, chains written as step strings ("0077": two steps east, two south-east), and
// readers that turn images and chains back into those forms.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "Fundal/FundalTypes.h"
#include "Fundal/TOwnedPtr.h"
#include "Tarvel3/ITarvelBWImageImp.h"
#include "Tarvel3/ITarvelChainImp.h"
#include "Win32/GlobalMemory.h"

namespace Tarvel3::Testing {

using Art = std::vector<std::string>;

// How a DIB stores the picture: row order and which bits are foreground (colour entry 0 white makes 0
// bits background, so foreground pixels are 1 bits).
struct TDIBForm {
  const char* name;
  bool bottomUp;
  bool foregroundIsOne;
};
inline constexpr TDIBForm kDIBForms[4] = {{"BottomUpOnes", true, true},
                                          {"TopDownOnes", false, true},
                                          {"BottomUpZeros", true, false},
                                          {"TopDownZeros", false, false}};

// A packed DIB of the art in a new global block (caller frees it). Padding bits past the width read as
// foreground, so a reader that strays into them shows.
Win32::HGLOBAL MakeDIB(const Art& art, const TDIBForm& form);
// A new image that owns a DIB of the art.
Fundal::TOwnedPtr<ITarvelBWImageImp> MakeImage(const Art& art, const TDIBForm& form = kDIBForms[0]);
// The image's pixels as art.
Art ArtOf(ITarvelBWImage* image);

// A new chain at `start` with the steps of `steps` ('0' to '7').
Fundal::TOwnedPtr<ITarvelChainImp> MakeChain(Fundal::T_IPOINT2D start, const std::string& steps);
std::string StepsOf(ITarvelChain* chain);
// The start and every point the steps reach.
std::vector<Fundal::T_IPOINT2D> PointsOf(ITarvelChain* chain);

std::string ToString(const Fundal::T_IPOINT2D& p);

} // namespace Tarvel3::Testing

// Comparison and printing of points for the tests' expectations (found by argument lookup).
namespace Fundal {
bool operator==(const T_IPOINT2D& a, const T_IPOINT2D& b);
void PrintTo(const T_IPOINT2D& p, std::ostream* os);
} // namespace Fundal
