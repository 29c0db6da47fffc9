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

// What the tree's and the fit's calls answer besides the result codes: done, or not done.
inline constexpr int32_t kDone = 1;
inline constexpr int32_t kNotDone = 0;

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

// A chain of another implementation: every operation handed on to an inner chain of this library, so
// the library's paths for foreign chains run.
class TForwardingChain : public ITarvelChain, public virtual Fundal::IStdInterfaceImp {
public:
  TForwardingChain(Fundal::T_IPOINT2D start, const std::string& steps) : inner_(MakeChain(start, steps)) {}
  ITarvelChainImp& Inner() { return *inner_; }

  int32_t Clear() override { return inner_->Clear(); }
  int32_t GetStepCount(uint32_t* out) override { return inner_->GetStepCount(out); }
  int32_t HaveLessThanNSteps(uint32_t n) override { return inner_->HaveLessThanNSteps(n); }
  int32_t GetStep(uint32_t index, uint32_t* out) override { return inner_->GetStep(index, out); }
  int32_t AddStep(uint32_t direction) override { return inner_->AddStep(direction); }
  int32_t GetStartPt(Fundal::T_IPOINT2D* out) override { return inner_->GetStartPt(out); }
  int32_t SetStartPt(const Fundal::T_IPOINT2D* point) override { return inner_->SetStartPt(point); }
  int32_t GetEndPt(Fundal::T_IPOINT2D* out) override { return inner_->GetEndPt(out); }
  int32_t ApplyRelStep(uint32_t index, Fundal::T_IPOINT2D* point) override { return inner_->ApplyRelStep(index, point); }
  int32_t ApplyReverseRelStep(uint32_t index, Fundal::T_IPOINT2D* point) override {
    return inner_->ApplyReverseRelStep(index, point);
  }
  int32_t Invert() override { return inner_->Invert(); }
  int32_t SuggestMergeMode(ITarvelChain* other, uint32_t* mode) override { return inner_->SuggestMergeMode(other, mode); }
  int32_t Merge(ITarvelChain* other, uint32_t mode) override { return inner_->Merge(other, mode); }
  int32_t CalcBoundingBox(Fundal::T_IRECT2D* out) override { return inner_->CalcBoundingBox(out); }
  int32_t Clone(ITarvelChain** out) override { return inner_->Clone(out); }
  int32_t IsClosed() override { return inner_->IsClosed(); }
  int32_t OpenClose(int32_t open) override { return inner_->OpenClose(open); }

private:
  Fundal::TOwnedPtr<ITarvelChainImp> inner_;
};
// The start and every point the steps reach.
std::vector<Fundal::T_IPOINT2D> PointsOf(ITarvelChain* chain);

std::string ToString(const Fundal::T_IPOINT2D& p);

} // namespace Tarvel3::Testing

// Comparison and printing of points for the tests' expectations (found by argument lookup).
namespace Fundal {
bool operator==(const T_IPOINT2D& a, const T_IPOINT2D& b);
void PrintTo(const T_IPOINT2D& p, std::ostream* os);
} // namespace Fundal
