// A mapping grid: the geometric half of a rectification. It knows the source photograph's size,
// resolution and principal point, the destination raster's size and resolution and a camera model,
// and maps points both ways between source and destination pixels; Prepare fixes the destination
// frame. Nothing is tabulated: every mapping is computed from the model.
//
// Pixel coordinates of both images count rows from the bottom of the raster. A source pixel (px, py)
// lies on the photograph at ((px - cx) 0.0254 / dpiX, (py - cy) 0.0254 / dpiY) metres, (cx, cy) the
// source centre. Every setter of sizes, resolutions, centres and the model makes the grid unprepared;
// the mappings then answer kFailed until the next successful Prepare. Setting the scale corrections
// keeps it prepared. The destination resolution and centre are stored and reported only.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdDataInterface.h"

namespace VantorLib {

// Destination width and height both this value: Prepare computes them.
inline constexpr uint32_t kGridAutoSize = 0xFFFFFFFF;

// The operations every grid interface has, in their slot order behind those `Head` declares first
// (Clear, and for some models the model's record). Grid interfaces are made of it and their head.
template <class Head>
class TVantorGridOperations : public Head {
public:
  // -- Frame ------------------------------------------------------------------------------------
  // Getters of two values deliver the non-null outs; kInvalidArg when both are null. Point getters and
  // setters answer kInvalidArg for null.
  virtual int32_t GetSourceImageDims(uint32_t* width, uint32_t* height) = 0;
  virtual int32_t SetSourceImageDims(uint32_t width, uint32_t height) = 0;
  virtual int32_t GetSourceImageDPI(uint32_t* horizontal, uint32_t* vertical) = 0;
  virtual int32_t SetSourceImageDPI(uint32_t horizontal, uint32_t vertical) = 0;
  virtual int32_t GetSourceImageCenter(Fundal::T_POINT2D* centre) = 0;
  virtual int32_t SetSourceImageCenter(const Fundal::T_POINT2D* centre) = 0;
  virtual int32_t GetDestinationImageDims(uint32_t* width, uint32_t* height) = 0;
  // Both kGridAutoSize: Prepare chooses the size; any other pair is used as it is.
  virtual int32_t SetDestinationImageDims(uint32_t width, uint32_t height) = 0;
  virtual int32_t GetDestinationImageDPI(uint32_t* horizontal, uint32_t* vertical) = 0;
  virtual int32_t SetDestinationImageDPI(uint32_t horizontal, uint32_t vertical) = 0;
  virtual int32_t GetDestinationImageCenter(Fundal::T_POINT2D* centre) = 0;
  virtual int32_t SetDestinationImageCenter(const Fundal::T_POINT2D* centre) = 0;
  // Ratios between the axes of an automatic destination (1.0, 1.0 at construction).
  virtual int32_t GetScaleCorrections(double* x, double* y) = 0;
  virtual int32_t SetScaleCorrections(double x, double y) = 0;

  // -- Prepare ----------------------------------------------------------------------------------
  // Carries the four source corners onto the plane; their bounding box is the destination frame.
  // With an automatic size the destination gets about W x scale x by H x scale y pixels (the integer
  // part of the corners' span) and its centre half that. kFailed, unprepared, when a size or
  // resolution is 0, the model is not usable, a corner maps to no finite point or an automatic size
  // comes out below 1 or not below 2^31.
  virtual int32_t Prepare() = 0;

  // -- Mappings ---------------------------------------------------------------------------------
  // kInvalidArg for null, kFailed when not prepared. A point on the plane's vanishing line maps to an
  // infinite or undefined position, still with kOk.
  virtual int32_t CalcSrc2Dst(const Fundal::T_POINT2D* source, Fundal::T_POINT2D* destination) = 0;
  // Point by point through CalcSrc2Dst; the first answer other than kOk ends it and is answered.
  // kInvalidArg when either array is null (also for a count of 0).
  virtual int32_t CalcSrc2DstEx(uint32_t count, const Fundal::T_POINT2D* source, Fundal::T_POINT2D* destination) = 0;
  virtual int32_t CalcDst2Src(const Fundal::T_POINT2D* destination, Fundal::T_POINT2D* source) = 0;
  virtual int32_t CalcDst2SrcEx(uint32_t count, const Fundal::T_POINT2D* destination, Fundal::T_POINT2D* source) = 0;
};

class IVantorRectificationGridHead : public virtual Fundal::IStdDataInterface {
public:
  // Sizes, resolutions, centres, the plane frame and the model's record go back to zero (the record
  // keeps its size, valid 0); the scale corrections stay. kOk.
  virtual int32_t Clear() = 0;
};

class IVantorRectificationGrid : public TVantorGridOperations<IVantorRectificationGridHead> {};

} // namespace VantorLib
