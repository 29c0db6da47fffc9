// The state and the work every mapping grid shares whatever its model (camera, polynomial, Tsai):
// source and destination frame, the rectangle of the plane the destination covers, the two-phase
// Prepare and the scaling between plane and destination pixels. A grid class derives from it through
// TVantorGridSlots and supplies its model: when it is usable, and how a source pixel maps to the plane
// and back.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"

namespace VantorLib {

class TVantorGridFrame {
public:
  virtual ~TVantorGridFrame() = default;

  // Fixes the destination frame (the contract of IVantorRectificationGrid::Prepare).
  int32_t PrepareFrame();
  // The mappings of a prepared grid; kInvalidArg for null, kFailed when not prepared, else the model's
  // answer.
  int32_t MapSrc2Dst(const Fundal::T_POINT2D* source, Fundal::T_POINT2D* destination) const;
  int32_t MapDst2Src(const Fundal::T_POINT2D* destination, Fundal::T_POINT2D* source) const;
  // Source positions of the destination points (dx0 + i, dy), i < count, of a prepared grid, for the
  // pixel loops: one call per row of points. A point the model cannot map gets NaN. This form goes
  // point by point through the model; a model that can do better overrides it.
  virtual void MapDst2SrcRow(uint32_t dy, uint32_t dx0, uint32_t count, double* sx, double* sy) const;

  bool IsPrepared() const { return f_.prepared; }
  uint32_t DestinationWidth() const { return f_.destinationSize[0]; }
  uint32_t DestinationHeight() const { return f_.destinationSize[1]; }

protected:
  // -- The model ----------------------------------------------------------------------------------
  // True when the model's record can be used (a valid camera, fitted coefficients ...).
  virtual bool ModelReady() const = 0;
  virtual int32_t SourceToPlane(const Fundal::T_POINT2D& source, Fundal::T_POINT2D& plane) const = 0;
  virtual int32_t PlaneToSource(const Fundal::T_POINT2D& plane, Fundal::T_POINT2D& source) const = 0;
  // Called at the end of every successful Prepare, for models that keep a folded form of the mapping.
  virtual void FramePrepared() {}

  // What Clear resets: everything but the scale corrections.
  struct TFrame {
    uint32_t sourceSize[2];
    uint32_t sourceDpi[2];
    Fundal::T_POINT2D sourceCentre;
    uint32_t destinationSize[2];
    uint32_t destinationDpi[2];
    Fundal::T_POINT2D destinationCentre;
    // The destination's rectangle on the plane: smallest corner, span, plane units per pixel.
    double origin[2];
    double extent[2];
    double pixelSize[2];
    bool prepared;
  };
  TFrame f_{};
  double scaleCorrection_[2] = {1.0, 1.0};

private:
  struct TCorners;
  int32_t CornersOnPlane(TCorners& corners) const;
  int32_t ChooseDestinationSize();
};

} // namespace VantorLib
