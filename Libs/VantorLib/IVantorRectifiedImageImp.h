// The rectified-image object over a VS_CMPIMAGE record of kind 'Rect': the computed image's
// operations unchanged, and the rectified image's own over the record's rectified part.
#pragma once

#include "VantorLib/IVantorCmpImageImp.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/TVantorModelList.h"
#include "VantorLib/VantorLayoutJudge.h"

#include <span>
#include <vector>

namespace VantorLib {

struct TRectificationVerdict;

class IVantorRectifiedImageImp : public virtual IVantorRectifiedImage, public virtual IVantorCmpImageImp {
 public:
  static const char* const ClassID;  // "IVantorRectifiedImageImp": answered with IVantorRectifiedImage

  explicit IVantorRectifiedImageImp(VS_CMPIMAGE* record) : IVantorCmpImageImp(record) {}

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetOmega(double* omega) override;
  int32_t SetOmega(double omega) override;
  int32_t GetFi(double* fi) override;
  int32_t SetFi(double fi) override;
  int32_t GetKappa(double* kappa) override;
  int32_t SetKappa(double kappa) override;
  int32_t GetFocalDist(double* focalDist) override;
  int32_t SetFocalDist(double focalDist) override;
  int32_t GetOpticalAxis(Fundal::T_POINT2D* axis) override;
  int32_t SetOpticalAxis(const Fundal::T_POINT2D* axis) override;
  int32_t GetGCPointCount(uint32_t* count) override;
  int32_t AddGCPoint(VantorRctfdGCPoint* point, uint32_t* index) override;
  int32_t GetGCPoint(uint32_t index, VantorRctfdGCPoint* point) override;
  int32_t SetGCPoint(uint32_t index, const VantorRctfdGCPoint* point) override;
  int32_t DeleteGCPoint(uint32_t index) override;
  int32_t IndexOfGCPointById(uint32_t id, uint32_t* index) override;
  int32_t IdOfGCPointByIndex(uint32_t index, uint32_t* id) override;
  int32_t IndexOfGCPointByCode(const char* code, uint32_t* index) override;
  int32_t NewGCPointCode(const char* prefix, char* buffer) override;
  int32_t GetKnownMeasureCount(uint32_t* count) override;
  int32_t AddKnownMeasure(VantorRctfdKnownMeasure* measure, uint32_t* index) override;
  int32_t GetKnownMeasure(uint32_t index, VantorRctfdKnownMeasure* measure) override;
  int32_t SetKnownMeasure(uint32_t index, const VantorRctfdKnownMeasure* measure) override;
  int32_t DeleteKnownMeasure(uint32_t index) override;
  int32_t IndexOfKnownMeasureById(uint32_t id, uint32_t* index) override;
  int32_t IdOfKnownMeasureByIndex(uint32_t index, uint32_t* id) override;
  int32_t IndexOfKnownMeasureByCode(const char* code, uint32_t* index) override;
  int32_t NewKnownMeasureCode(const char* prefix, char* buffer) override;
  int32_t GetComputedMeasureCount(uint32_t* count) override;
  int32_t AddComputedMeasure(VantorRctfdComputedMeasure* measure, uint32_t* index) override;
  int32_t GetComputedMeasure(uint32_t index, VantorRctfdComputedMeasure* measure) override;
  int32_t SetComputedMeasure(uint32_t index, const VantorRctfdComputedMeasure* measure) override;
  int32_t DeleteComputedMeasure(uint32_t index) override;
  int32_t IndexOfComputedMeasureById(uint32_t id, uint32_t* index) override;
  int32_t IdOfComputedMeasureByIndex(uint32_t index, uint32_t* id) override;
  int32_t IndexOfComputedMeasureByCode(const char* code, uint32_t* index) override;
  int32_t NewComputedMeasureCode(const char* prefix, char* buffer) override;
  int32_t CalcRotoTrans(uint32_t method, Pictal::IGfxRotoTrans** out) override;
  int32_t CalcRotoTransByDFocDObj(double focalDist, double objDist, uint32_t dpiX, uint32_t dpiY,
                                  Pictal::IGfxRotoTrans** out) override;
  int32_t GetRotoTrans(Pictal::IGfxRotoTrans** out) override;
  int32_t SetRotoTrans(Pictal::IGfxRotoTrans* rotoTrans) override;
  int32_t CalcRotoTrans3D(Pictal::IGfxRotoTrans3D** out) override;
  int32_t GetTrapezium(Fundal::T_POINT2D* corners) override;
  int32_t SetTrapezium(const Fundal::T_POINT2D* corners) override;
  int32_t GetTolvexLayers(ITolvexLayers** layers) override;
  int32_t TarvelGetNumBkColors(uint32_t* count) override;
  int32_t TarvelClrAllBkColors() override;
  int32_t TarvelAddBkColor(uint32_t color, uint32_t* index) override;
  int32_t TarvelGetBkColor(uint32_t index, uint32_t* color) override;
  int32_t TarvelSetBkColor(uint32_t index, uint32_t color) override;
  int32_t TarvelDelBkColor(uint32_t index) override;
  int32_t TarvelGetAcqSettings(VantorTarvelAcqSettings* settings) override;
  int32_t TarvelSetAcqSettings(const VantorTarvelAcqSettings* settings) override;
  int32_t ApplyGeometricFx(const VantorVectorGFx* fx) override;

  // -- The fits behind CalcRotoTrans, on a new roto-translation ---------------------------------------
  // The usable control points as pairs, model 3 when `bilinear`, else 1; fitted with more than two. More
  // than the roto-translation's table holds: those spread widest (FramingLeftOut names the others).
  int32_t CalcRotoTrans_GeoRefByPt(bool bilinear, Pictal::IGfxRotoTrans* rotoTrans);
  // kNotImplemented.
  int32_t CalcRotoTrans_ScaleByPt(Pictal::IGfxRotoTrans* rotoTrans);
  // The usable known measures as segments of known length, model 2; fitted with at least one.
  int32_t CalcRotoTrans_ScaleByMs(Pictal::IGfxRotoTrans* rotoTrans);

  // Why the last roto-translation computation failed (VantorRotoTransJudge.h): too few points or no
  // measure, points on one line, points or lengths that are not finite, or a result the image cannot
  // use; kRotoTransSound when it succeeded, failed for want of memory or was not supported.
  int32_t RotoTransFault() const { return rotoTransFault_; }
  // What the judge found of the last framing by points (VantorLayoutJudge.h): how far a pixel of
  // clicking carries over the image, the checks the points leave, their residuals, the lone point off
  // the line of the others; empty before a framing was judged and after any other computation.
  const TFitVerdict& FramingVerdict() const { return framingVerdict_; }
  // The control points (indices among the image's) the last framing by points left out: more were used
  // than its reference table holds, and it took those spread widest (SpreadWidest). Empty otherwise.
  const std::vector<uint32_t>& FramingLeftOut() const { return framingLeftOut_; }
  // CalcRotoTrans, with a framing by points judged over the raster the user works on, `width` x
  // `height` pixels (after a crop, the cropped one). CalcRotoTrans alone judges it over the area the
  // rectifier reported with every point used, the raster being unknown here.
  int32_t CalcRotoTransOverImage(uint32_t method, uint32_t width, uint32_t height, Pictal::IGfxRotoTrans** out);

  // What the rectification by control points that made this image found (VantorRectificationVerdict.h),
  // or null where none is kept: an image made otherwise, or read from a file that kept none.
  const TRectificationVerdict* RectificationVerdict() const;
  // Keeps a copy of `verdict` with the image in place of any (null: none); kOutOfMemory keeps the one
  // before. Marks modified.
  int32_t KeepRectificationVerdict(const TRectificationVerdict* verdict);

  // Moves the principal point, the trapezium, the control points' photo points and both ends of
  // every measure by `image`, the control points' object X, Y by `world` (each when given), and the
  // roto-translation with them. Both null: kInvalidArg. Marks modified.
  int32_t ApplyDelta(const Fundal::T_POINT2D* image, const Fundal::T_POINT2D* world);
  // Turns the same points counter-clockwise by `angleRad` about `image` and `world`.
  int32_t ApplyRotation(const Fundal::T_POINT2D* image, const Fundal::T_POINT2D* world, double angleRad);

 private:
  int32_t rotoTransFault_ = 0;
  TFitVerdict framingVerdict_;
  std::vector<uint32_t> framingLeftOut_;
  // The raster a framing is judged over while CalcRotoTransOverImage runs.
  const TPhotoBox* workedImage_ = nullptr;

  TVantorModelList<VantorRctfdGCPoint> GCPoints();
  TVantorModelList<VantorRctfdMeasure> KnownMeasures();
  TVantorModelList<VantorRctfdMeasure> ComputedMeasures();
  // A double of the orientation: get or set (marks modified).
  int32_t GetValue(double VS_CMPIMAGE::*field, double* out);
  int32_t SetValue(double VS_CMPIMAGE::*field, double value);
  // Runs `fit` on a new roto-translation of the image's, after removing the current one; see
  // CalcRotoTrans.
  template <class Fit>
  int32_t ComputeRotoTrans(Pictal::IGfxRotoTrans** out, Fit&& fit);
  // Why a framing of the control points at `pixels` into `rotoTrans` (`fitted` when its fit succeeded)
  // is refused, judged over the image, or over their region where the rectification carried all of them
  // but the `clicked` (indices into `pixels`, at most one) (VantorLayoutJudge.h); kRotoTransSound. Keeps
  // the verdict.
  int32_t FramingFault(bool fitted, bool bilinear, std::span<const uint32_t> clicked,
                       std::span<const Fundal::T_POINT2D> pixels,
                       Pictal::IGfxRotoTrans& rotoTrans);
  // Compute of axis scales, keeping why it failed.
  int32_t ComputeScales(Pictal::IGfxRotoTrans& rotoTrans);
  template <class ImageFn, class WorldFn>
  void MapPoints(bool image, bool world, ImageFn&& imageFn, WorldFn&& worldFn);
  // MapPoints as the callable that MoveImagePoints and TurnImagePoints take.
  auto MapOwnPoints() {
    return [this](bool image, bool world, auto&& imageFn, auto&& worldFn) {
      MapPoints(image, world, imageFn, worldFn);
    };
  }
};

}  // namespace VantorLib
