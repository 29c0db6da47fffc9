// The zoomer. Other libraries construct it with `new IGfxZoomerImp()` (in the Reset state, not
// marked modified) and free it through the base object model.
#pragma once

#include "Fundal/IStdDataInterfaceImp.h"
#include "Pictal/IGfxZoomer.h"

namespace Pictal {

// Implements the zoomer on one small set of plain values: the factor, the base extents, the two
// zoomed limits and the snapping flag. Setters check their arguments before storing them, and the
// conversions then use the stored values without testing them again. The state is private, so a
// derived class changes it through the methods.
class IGfxZoomerImp : public IGfxZoomer, public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID;

  IGfxZoomerImp();

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t Reset(int32_t quiet) override;
  int32_t GetOption(uint32_t id) override;
  int32_t SetOption(uint32_t id, int32_t value) override;
  int32_t GetBaseExts(double* width, double* height) override;
  int32_t SetBaseExts(double width, double height) override;
  int32_t GetZoomFactor(double* factor) override;
  int32_t SetZoomFactor(int32_t relative, double factor) override;
  int32_t GetMinZoomedExts(double* width, double* height) override;
  int32_t SetMinZoomedExts(double width, double height) override;
  int32_t GetMaxZoomedExts(double* width, double* height) override;
  int32_t SetMaxZoomedExts(double width, double height) override;
  int32_t CheckCanZoom(int32_t relative, double factor) override;
  int32_t GetZoomedExts(double* width, double* height) override;
  int32_t CalcZoomFit(double width, double height) override;
  int32_t CvtZoomedToBase(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) override;
  int32_t CvtBaseToZoomed(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) override;
  int32_t GetBaseAndZoomedRectWithClip(const Fundal::T_RECT2D* zoomedIn, Fundal::T_RECT2D* baseOut,
                                       Fundal::T_RECT2D* zoomedOut) override;
  int32_t InvertBaseY(double* y) override;
  int32_t InvertZoomedY(double* y) override;

private:
  struct Extents {
    double width;
    double height;
  };

  // The initial values here repeat those in Reset, which the constructor runs over them; change
  // both together.
  bool snapToBaseUnits_ = true;
  // Stays above 0 because CheckCanZoom refuses anything else; the conversions to base units divide
  // by it.
  double factor_ = 1.0;
  // Both sides stay above 0. Replacing them leaves factor_ as it is, so the zoomed extents may lie
  // outside the limits until a new factor is set.
  Extents base_{100.0, 100.0};
  Extents minZoomed_{1.0, 1.0};
  Extents maxZoomed_{32000.0, 32000.0};
};

} // namespace Pictal
