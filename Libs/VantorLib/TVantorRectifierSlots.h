// The accessor operations every rectifier shares (images, principal point, background, options,
// scaling factors), over TVantorRectifierState. `Iface` declares them in its own slot order; the
// rectifier class derives from this and adds its model, SetupGridder and Compute.
#pragma once

#include <cmath>
#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "Fundal/HeldReference.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Pixora/IRasterImage.h"
#include "VantorLib/TVantorRectifierState.h"
#include "VantorLib/VantorRecordHelpers.h"

namespace VantorLib {

// The setters only store values. A grid takes the scaling factors while it is being prepared, so a
// later change reaches only grids prepared afterwards.
template <class Iface>
class TVantorRectifierSlots : public Iface {
public:
  int32_t GetSourceImage(Pixora::IRasterImage** image) override { return Fundal::HandOutHeld(state_.source.get(), image); }
  int32_t SetSourceImage(Pixora::IRasterImage* image) override { return Hold(state_.source, image); }
  int32_t GetDestinationImage(Pixora::IRasterImage** image) override {
    return Fundal::HandOutHeld(state_.destination.get(), image);
  }
  int32_t SetDestinationImage(Pixora::IRasterImage* image) override { return Hold(state_.destination, image); }

  // The centre is (-1, -1) until one is set, and the setter does not compare it with the image
  // size.
  int32_t GetImageCenter(Fundal::T_POINT2D* centre) override {
    if (centre == nullptr) return Fundal::kInvalidArg;
    *centre = state_.centre;
    return Fundal::kOk;
  }
  int32_t SetImageCenter(const Fundal::T_POINT2D* centre) override {
    if (centre == nullptr) return Fundal::kInvalidArg;
    state_.centre = *centre;
    return Fundal::kOk;
  }
  int32_t GetStdBkColor(uint32_t* colour) override {
    if (colour == nullptr) return Fundal::kInvalidArg;
    *colour = state_.background;
    return Fundal::kOk;
  }
  int32_t SetStdBkColor(uint32_t colour) override {
    state_.background = colour;
    return Fundal::kOk;
  }
  int32_t GetOption(uint32_t index, int32_t* value) override {
    if (value == nullptr) return Fundal::kInvalidArg;
    // An unknown index still writes 0 to `value` before kInvalidArg is answered.
    int32_t* option = Option(index);
    *value = option != nullptr ? *option : 0;
    return option != nullptr ? Fundal::kOk : Fundal::kInvalidArg;
  }
  int32_t SetOption(uint32_t index, int32_t value) override {
    int32_t* option = Option(index);
    // The enlargement limit is later converted to an unsigned 64-bit factor: -1 would become a
    // huge limit and 0 would make every destination too large. The method is stored unchecked,
    // since the pixel loop treats values other than 1 and 2 as 0.
    if (option == nullptr || (index == kRectifierOptionMaxEnlargement && value <= 0)) return Fundal::kInvalidArg;
    *option = value;
    return Fundal::kOk;
  }
  int32_t GetScalingFactors(double* x, double* y) override {
    // Either pointer may be null to ask for one factor only.
    if (x == nullptr && y == nullptr) return Fundal::kInvalidArg;
    SetIfGiven(x, state_.scaling[0]);
    SetIfGiven(y, state_.scaling[1]);
    return Fundal::kOk;
  }
  // The grid divides by the factors: each must be a positive normal number.
  int32_t SetScalingFactors(double x, double y) override {
    // isnormal rules out zero, subnormals, infinities and NaN, and the comparison rules out
    // negatives. Both factors are tested before either is stored, so a refused call keeps the old
    // pair.
    if (!(std::isnormal(x) && x > 0.0 && std::isnormal(y) && y > 0.0)) return Fundal::kInvalidArg;
    state_.scaling[0] = x, state_.scaling[1] = y;
    return Fundal::kOk;
  }

protected:
  TVantorRectifierState state_;

private:
  // A null image is accepted and empties the slot; the state's Run then answers kFailed.
  static int32_t Hold(Fundal::TRefPtr<Pixora::IRasterImage>& held, Pixora::IRasterImage* image) {
    held = Fundal::TRefPtr<Pixora::IRasterImage>(image);
    return Fundal::kOk;
  }
  // Returning the field's address lets GetOption and SetOption share one mapping, so a new option
  // needs its case only here.
  int32_t* Option(uint32_t index) {
    switch (index) {
      case kRectifierOptionMethod: return &state_.method;
      case kRectifierOptionMaxEnlargement: return &state_.maxEnlargement;
      default: return nullptr;
    }
  }
};

} // namespace VantorLib
