// The operations every mapping grid interface has in common, over the shared frame. `Iface` is the
// grid's interface (IVantorRectificationGrid or one with its slots in another order); the grid class
// derives from this and supplies the model of TVantorGridFrame and ClearModel.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "Fundal/ResultCodes.h"
#include "VantorLib/TVantorGridFrame.h"
#include "VantorLib/VantorRecordHelpers.h"

namespace VantorLib {

template <class Iface>
class TVantorGridSlots : public Iface, public TVantorGridFrame {
public:
  int32_t Clear() override {
    f_ = TFrame{};
    ClearModel();
    return Fundal::kOk;
  }

  int32_t GetSourceImageDims(uint32_t* width, uint32_t* height) override { return GetPair(f_.sourceSize, width, height); }
  int32_t SetSourceImageDims(uint32_t width, uint32_t height) override { return SetPair(f_.sourceSize, width, height); }
  int32_t GetSourceImageDPI(uint32_t* horizontal, uint32_t* vertical) override {
    return GetPair(f_.sourceDpi, horizontal, vertical);
  }
  int32_t SetSourceImageDPI(uint32_t horizontal, uint32_t vertical) override {
    return SetPair(f_.sourceDpi, horizontal, vertical);
  }
  int32_t GetSourceImageCenter(Fundal::T_POINT2D* centre) override { return GetPoint(f_.sourceCentre, centre); }
  int32_t SetSourceImageCenter(const Fundal::T_POINT2D* centre) override { return SetPoint(f_.sourceCentre, centre); }
  int32_t GetDestinationImageDims(uint32_t* width, uint32_t* height) override {
    return GetPair(f_.destinationSize, width, height);
  }
  int32_t SetDestinationImageDims(uint32_t width, uint32_t height) override {
    return SetPair(f_.destinationSize, width, height);
  }
  int32_t GetDestinationImageDPI(uint32_t* horizontal, uint32_t* vertical) override {
    return GetPair(f_.destinationDpi, horizontal, vertical);
  }
  int32_t SetDestinationImageDPI(uint32_t horizontal, uint32_t vertical) override {
    return SetPair(f_.destinationDpi, horizontal, vertical);
  }
  int32_t GetDestinationImageCenter(Fundal::T_POINT2D* centre) override { return GetPoint(f_.destinationCentre, centre); }
  int32_t SetDestinationImageCenter(const Fundal::T_POINT2D* centre) override {
    return SetPoint(f_.destinationCentre, centre);
  }
  int32_t GetScaleCorrections(double* x, double* y) override { return GetPair(scaleCorrection_, x, y); }
  // Keeps the grid prepared, with the pixel sizes of the last Prepare.
  int32_t SetScaleCorrections(double x, double y) override {
    scaleCorrection_[0] = x, scaleCorrection_[1] = y;
    return Fundal::kOk;
  }

  int32_t Prepare() override { return PrepareFrame(); }

  int32_t CalcSrc2Dst(const Fundal::T_POINT2D* source, Fundal::T_POINT2D* destination) override {
    return MapSrc2Dst(source, destination);
  }
  int32_t CalcSrc2DstEx(uint32_t count, const Fundal::T_POINT2D* source, Fundal::T_POINT2D* destination) override {
    return MapEach(count, source, destination, &Iface::CalcSrc2Dst);
  }
  int32_t CalcDst2Src(const Fundal::T_POINT2D* destination, Fundal::T_POINT2D* source) override {
    return MapDst2Src(destination, source);
  }
  int32_t CalcDst2SrcEx(uint32_t count, const Fundal::T_POINT2D* destination, Fundal::T_POINT2D* source) override {
    return MapEach(count, destination, source, &Iface::CalcDst2Src);
  }

protected:
  // The model's part of Clear: its record back to its size with valid 0.
  virtual void ClearModel() = 0;

  template <class T>
  static int32_t GetPair(const T (&pair)[2], T* a, T* b) {
    if (a == nullptr && b == nullptr) return Fundal::kInvalidArg;
    SetIfGiven(a, pair[0]);
    SetIfGiven(b, pair[1]);
    return Fundal::kOk;
  }
  template <class T>
  int32_t SetPair(T (&pair)[2], T a, T b) {
    pair[0] = a, pair[1] = b;
    f_.prepared = false;
    return Fundal::kOk;
  }
  static int32_t GetPoint(const Fundal::T_POINT2D& point, Fundal::T_POINT2D* out) {
    if (out == nullptr) return Fundal::kInvalidArg;
    *out = point;
    return Fundal::kOk;
  }
  int32_t SetPoint(Fundal::T_POINT2D& point, const Fundal::T_POINT2D* in) {
    if (in == nullptr) return Fundal::kInvalidArg;
    point = *in;
    f_.prepared = false;
    return Fundal::kOk;
  }

private:
  // Point by point through the interface's own slot, so that a class overriding it is heard.
  int32_t MapEach(uint32_t count, const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out,
                  int32_t (Iface::*map)(const Fundal::T_POINT2D*, Fundal::T_POINT2D*)) {
    if (in == nullptr || out == nullptr) return Fundal::kInvalidArg;
    for (uint32_t i = 0; i < count; ++i) {
      if (const int32_t code = (this->*map)(&in[i], &out[i]); code != Fundal::kOk) return code;
    }
    return Fundal::kOk;
  }
};

} // namespace VantorLib
