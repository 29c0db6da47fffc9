// A rectified image: a computed image of kind 'Rect' with the orientation it was rectified with, its
// own control points, known measures and computed measures, the roto-translation from its pixels to
// world X, Y, the code-table layers of the area computation and the raster-to-vector settings with
// their background colours.
//
// The three lists behave as a source image's control points (IVantorSrcImage.h: a given identifier
// is kept, 0xFFFFFFFF numbers from the counter): at most 16000 control points, 2000 known and 5000
// computed measures. Pixels of the rectified image; world coordinates in metres; angles in radians.
#pragma once

#include "Fundal/FundalTypes.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorTarvelAcqSettings.h"
#include "VantorLib/VantorVectorTypes.h"

#include <cstdint>

namespace Pictal {
class IGfxRotoTrans;
class IGfxRotoTrans3D;
}  // namespace Pictal

namespace VantorLib {

class ITolvexLayers;

// Methods of CalcRotoTrans.
inline constexpr uint32_t kRotoTransByPointsAffine = 0;    // control points, two scales (model 1)
inline constexpr uint32_t kRotoTransByPointsBilinear = 1;  // control points, bilinear (model 3)
inline constexpr uint32_t kRotoTransScaleByPoints = 2;     // not supported
inline constexpr uint32_t kRotoTransScaleByMeasures = 3;   // known measures, axis scales (model 2)

class IVantorRectifiedImage : public virtual IVantorCmpImage {
 public:
  // -- Orientation (as rectified; no range is checked) -----------------------------------------
  // Null: kInvalidArg. Setters mark modified; a value that is not finite (NaN, infinite): kInvalidArg,
  // nothing stored.
  virtual int32_t GetOmega(double* omega) = 0;
  virtual int32_t SetOmega(double omega) = 0;
  virtual int32_t GetFi(double* fi) = 0;
  virtual int32_t SetFi(double fi) = 0;
  virtual int32_t GetKappa(double* kappa) = 0;
  virtual int32_t SetKappa(double kappa) = 0;
  virtual int32_t GetFocalDist(double* focalDist) = 0;
  virtual int32_t SetFocalDist(double focalDist) = 0;
  virtual int32_t GetOpticalAxis(Fundal::T_POINT2D* axis) = 0;
  virtual int32_t SetOpticalAxis(const Fundal::T_POINT2D* axis) = 0;

  // -- Control points, known and computed measures -------------------------------------------------
  // Add and Set refuse a record with a point, an object coordinate or a length that is not finite:
  // kInvalidArg, nothing stored (Add's index 0xFFFFFFFF).
  virtual int32_t GetGCPointCount(uint32_t* count) = 0;
  virtual int32_t AddGCPoint(VantorRctfdGCPoint* point, uint32_t* index) = 0;
  virtual int32_t GetGCPoint(uint32_t index, VantorRctfdGCPoint* point) = 0;
  virtual int32_t SetGCPoint(uint32_t index, const VantorRctfdGCPoint* point) = 0;
  virtual int32_t DeleteGCPoint(uint32_t index) = 0;
  virtual int32_t IndexOfGCPointById(uint32_t id, uint32_t* index) = 0;
  virtual int32_t IdOfGCPointByIndex(uint32_t index, uint32_t* id) = 0;
  virtual int32_t IndexOfGCPointByCode(const char* code, uint32_t* index) = 0;
  virtual int32_t NewGCPointCode(const char* prefix, char* buffer) = 0;

  // -- Known measures ------------------------------------------------------------------------------
  virtual int32_t GetKnownMeasureCount(uint32_t* count) = 0;
  virtual int32_t AddKnownMeasure(VantorRctfdKnownMeasure* measure, uint32_t* index) = 0;
  virtual int32_t GetKnownMeasure(uint32_t index, VantorRctfdKnownMeasure* measure) = 0;
  virtual int32_t SetKnownMeasure(uint32_t index, const VantorRctfdKnownMeasure* measure) = 0;
  virtual int32_t DeleteKnownMeasure(uint32_t index) = 0;
  virtual int32_t IndexOfKnownMeasureById(uint32_t id, uint32_t* index) = 0;
  virtual int32_t IdOfKnownMeasureByIndex(uint32_t index, uint32_t* id) = 0;
  virtual int32_t IndexOfKnownMeasureByCode(const char* code, uint32_t* index) = 0;
  virtual int32_t NewKnownMeasureCode(const char* prefix, char* buffer) = 0;

  // -- Computed measures ---------------------------------------------------------------------------
  virtual int32_t GetComputedMeasureCount(uint32_t* count) = 0;
  virtual int32_t AddComputedMeasure(VantorRctfdComputedMeasure* measure, uint32_t* index) = 0;
  virtual int32_t GetComputedMeasure(uint32_t index, VantorRctfdComputedMeasure* measure) = 0;
  virtual int32_t SetComputedMeasure(uint32_t index, const VantorRctfdComputedMeasure* measure) = 0;
  virtual int32_t DeleteComputedMeasure(uint32_t index) = 0;
  virtual int32_t IndexOfComputedMeasureById(uint32_t id, uint32_t* index) = 0;
  virtual int32_t IdOfComputedMeasureByIndex(uint32_t index, uint32_t* id) = 0;
  virtual int32_t IndexOfComputedMeasureByCode(const char* code, uint32_t* index) = 0;
  virtual int32_t NewComputedMeasureCode(const char* prefix, char* buffer) = 0;

  // -- Roto-translation ------------------------------------------------------------------------------
  // Each computation first removes the image's roto-translation, so a failed one leaves none. On
  // success the new one is the image's and marks it modified; `out` (optional) receives it with a
  // reference added (null until then). The image's roto-translation has the project as owner.
  //
  // By `method` (kRotoTrans... above): the control points not flagged kGCPointNotUsed as pairs (photo
  // point, object X, Y) fitted with model 1 or 3 (more than two needed, else kFailed); or the known
  // measures not flagged kMeasureNotUsed as segments of known length, model 2 (at least one, else
  // kFailed). Method 2: kNotImplemented; others: kInvalidArg. A failing fit is answered. Too few
  // points (three, four for the bilinear model) or no measure, points on one line, a point or length
  // that is not finite, or a result the image cannot use (a coefficient or error not finite, an axis
  // scale not a normal number, a measure's or a control point's pixel or a trapezium corner mapped past
  // kMaxWorldCoordinate or not mapped back onto itself): kFailed, the reason kept for
  // IVantorRectifiedImageImp::RotoTransFault (VantorRotoTransJudge.h).
  virtual int32_t CalcRotoTrans(uint32_t method, Pictal::IGfxRotoTrans** out) = 0;
  // Pixels at the image's resolution (a resolution of 0 counts as 100 dots per inch) scaled by
  // objDist / focalDist: pixel (x, y) goes to world (x s / px, y s / py) with px, py the pixels per
  // metre. A distance not above 0 or not finite: kInvalidArg (the current roto-translation stays); a
  // result the image cannot use as above: kFailed.
  virtual int32_t CalcRotoTransByDFocDObj(double focalDist, double objDist, uint32_t dpiX, uint32_t dpiY,
                                          Pictal::IGfxRotoTrans** out) = 0;
  // The roto-translation or null, a non-null one with a reference added. Null: kInvalidArg.
  virtual int32_t GetRotoTrans(Pictal::IGfxRotoTrans** out) = 0;
  // Holds `rotoTrans` (a reference added, owner link the project; null removes it) and drops the
  // previous one (owner link cleared, released). Marks modified unless both are null. kOk. A valid
  // one the judge refuses on the image's points as it refuses a fit (JudgeRotoTransOnImage):
  // kInvalidArg, nothing changed.
  virtual int32_t SetRotoTrans(Pictal::IGfxRotoTrans* rotoTrans) = 0;
  // A 3D similarity fitted to the control points flagged kGCPointPlaneReference: (X, Y, 0) from the
  // roto-translation of the photo point to the object point. The caller receives it as its first
  // holder; the image keeps nothing and changes nothing. Null: kInvalidArg; no roto-translation:
  // kFailed; a failing fit is answered with null.
  virtual int32_t CalcRotoTrans3D(Pictal::IGfxRotoTrans3D** out) = 0;

  // -- Trapezium (the rectified area's corners; neither marks modified; a corner not finite: kInvalidArg) --
  virtual int32_t GetTrapezium(Fundal::T_POINT2D* corners) = 0;
  virtual int32_t SetTrapezium(const Fundal::T_POINT2D* corners) = 0;

  // -- Code-table layers ---------------------------------------------------------------------------
  // With a reference added. Null: kInvalidArg.
  virtual int32_t GetTolvexLayers(ITolvexLayers** layers) = 0;

  // -- Background colours of the raster-to-vector acquisition (none marks modified) ------------------
  virtual int32_t TarvelGetNumBkColors(uint32_t* count) = 0;
  virtual int32_t TarvelClrAllBkColors() = 0;
  // `index` (optional) gets the new position, 0xFFFFFFFF on failure.
  virtual int32_t TarvelAddBkColor(uint32_t color, uint32_t* index) = 0;
  virtual int32_t TarvelGetBkColor(uint32_t index, uint32_t* color) = 0;
  virtual int32_t TarvelSetBkColor(uint32_t index, uint32_t color) = 0;
  virtual int32_t TarvelDelBkColor(uint32_t index) = 0;

  // -- Acquisition settings ------------------------------------------------------------------------
  // Copies as much as both size words allow (each keeps its own). Null or short: kInvalidArg. Set
  // marks modified; it refuses (kInvalidArg, nothing changed) more than 32 profiles in use, a profile
  // in use with more than 64 pairs or a name that is not UTF-8, which the project file cannot keep.
  virtual int32_t TarvelGetAcqSettings(VantorTarvelAcqSettings* settings) = 0;
  virtual int32_t TarvelSetAcqSettings(const VantorTarvelAcqSettings* settings) = 0;

  // -- Transformation ------------------------------------------------------------------------------
  // As IVantorSrcImage::ApplyGeometricFx over the principal point, the trapezium, the control points'
  // photo points and both ends of every measure (image operands) and the control points' object X, Y
  // (world operands). A roto-translation follows: its reference points move or turn alike and it is
  // fitted again; one without reference points (restored from saved coefficients) first gets pairs
  // from its own map at the pixels (0, 0), (1024, 0), (0, 1024) and (1024, 1024).
  virtual int32_t ApplyGeometricFx(const VantorVectorGFx* fx) = 0;
};

}  // namespace VantorLib
