// A photo rectified by its control points, then framed by the points the rectification carried onto the
// rectified image, one of which the user retyped afterwards (its X off by a metre, so no longer carried):
// the camera sweep's views (CameraLayoutsScene.h) of two rows of windows and spread points, the run's
// search and judge making the image, the points carried as the rectifier's grid carries them (the
// camera's plane scaled by the scale fit, at a resolution near the photo's), the framing's own judge
// over them. The oracle is the sweep's true camera: the world point a rectified pixel shows. Shared by
// the framing's test and its check program.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CameraLayoutsScene.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Pixora/IImgIOExpertImp.h"
#include "VantorLib/IVantorProjectImp.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/VantorRotoTransJudge.h"

namespace Vantor::Testing {

// The object's units of the sweep's plane (ControlPointsAt): 400 a plane unit, turned by 0.3 rad, from
// (1000, 2000).
inline T_POINT2D SceneWorld(const T_POINT2D& plane, const T_POINT2D& offset) {
  const double c = std::cos(0.3), s = std::sin(0.3);
  return {400 * (c * plane.x - s * plane.y) + 1000 + offset.x, 400 * (s * plane.x + c * plane.y) + 2000 + offset.y};
}

// The rectified image of a trial made with `camera`: its plane scaled by the scale fit's (sx, sy), in
// pixels of `size` plane units (y down from `top`, x from `left`).
struct TRectifiedOf {
  VantorLib::TVantorMathCameraCalibration camera{};
  double sx = 1, sy = 1, size = 1, left = 0, top = 0;
  uint32_t width = 0, height = 0;

  T_POINT2D PixelOfPhoto(const T_POINT2D& photo) const {
    T_POINT2D plane{};
    VantorLib::VantorPhoto2Rectified(&photo, &plane, &camera);
    return {(sx * plane.x - left) / size, (top - sy * plane.y) / size};
  }
  T_POINT2D PhotoOfPixel(const T_POINT2D& pixel) const {
    const T_POINT2D plane{(pixel.x * size + left) / sx, (top - pixel.y * size) / sy};
    T_POINT2D photo{};
    VantorLib::VantorRectified2Photo(&plane, &photo, &camera);
    return photo;
  }
};

// The scale fit's factors of the camera over the trial's points (ImageOutOfProportion's); false where
// they cannot be fitted.
inline bool ScaleFitOf(const TLayoutTrial& trial, const VantorLib::TVantorMathCameraCalibration& camera, double& sx,
                       double& sy) {
  Fundal::TOwnedPtr<Pictal::IGfxRotoTransImp> scales(new Pictal::IGfxRotoTransImp());
  scales->SetOption(0, 2);
  const auto planeOf = [&](const VantorLib::VantorSrcGCPoint& p) {
    const T_POINT2D photo = PhotoPoint(trial.frame, p.photoPt);
    T_POINT2D out{};
    VantorLib::VantorPhoto2Rectified(&photo, &out, &camera);
    return out;
  };
  for (const auto& [i, j] : ScaleFitPairs(trial.points, kScaleFitLengths)) {
    const VantorLib::VantorSrcGCPoint &a = trial.points[i], &b = trial.points[j];
    Pictal::GfxRotoTransPoint pair{};
    pair.size = sizeof pair;
    pair.first = planeOf(a);
    pair.second = planeOf(b);
    pair.distance = std::hypot(a.objPt.x - b.objPt.x, a.objPt.y - b.objPt.y);
    pair.angle = std::atan2(a.objPt.y - b.objPt.y, a.objPt.x - b.objPt.x);
    pair.flags = Pictal::kGfxRotoTransUseAngle;
    if (scales->AddRefPoint(&pair, nullptr) != 0) return false;
  }
  Pictal::GfxRotoTransStreamableCoeffs coeffs{};
  coeffs.size = sizeof coeffs;
  if (scales->Compute() != 0 || scales->GetStreamableCoeffs(&coeffs) != 0) return false;
  sx = coeffs.coeffs[0], sy = coeffs.coeffs[1];
  return std::isnormal(sx) && std::isnormal(sy);
}

// The rectified image of a trial's camera: as many pixels across the points' region as the photo has,
// reaching a third of that region beyond it on each side.
inline bool RectifiedOf(const TLayoutTrial& trial, const VantorLib::TVantorMathCameraCalibration& camera, TRectifiedOf& out) {
  out.camera = camera;
  if (!ScaleFitOf(trial, camera, out.sx, out.sy)) return false;
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY, photoDiagonal = 0;
  for (size_t i = 0; i < trial.region.size(); ++i) {
    T_POINT2D plane{};
    VantorLib::VantorPhoto2Rectified(&trial.region[i], &plane, &camera);
    plane = {out.sx * plane.x, out.sy * plane.y};
    x0 = std::min(x0, plane.x), y0 = std::min(y0, plane.y), x1 = std::max(x1, plane.x), y1 = std::max(y1, plane.y);
    const T_POINT2D& opposite = trial.region[(i + 2) % 4];
    photoDiagonal = std::max(photoDiagonal, std::hypot(trial.region[i].x - opposite.x, trial.region[i].y - opposite.y) / trial.pixel);
  }
  if (!std::isfinite(x0 + y0 + x1 + y1) || !(photoDiagonal > 0)) return false;
  out.size = std::hypot(x1 - x0, y1 - y0) / photoDiagonal;
  const double marginX = (x1 - x0) / 3, marginY = (y1 - y0) / 3;
  out.left = x0 - marginX, out.top = y1 + marginY;
  out.width = static_cast<uint32_t>(std::ceil((x1 - x0 + 2 * marginX) / out.size));
  out.height = static_cast<uint32_t>(std::ceil((y1 - y0 + 2 * marginY) / out.size));
  return out.width > 0 && out.height > 0 && std::isnormal(out.size);
}

// A project with one photo and one rectified image of it, its points those of a trial carried onto it.
struct TRectifiedProject {
  Fundal::TOwnedPtr<VantorLib::IVantorProjectImp> project;
  Fundal::TRefPtr<VantorLib::IVantorCmpImage> computed;
  VantorLib::IVantorRectifiedImageImp* rectified = nullptr;

  TRectifiedProject() {
    auto* expert = new Pixora::IImgIOExpertImp();
    project.reset(new VantorLib::IVantorProjectImp(expert));
    Fundal::StdClassFree(expert);
    Pixora::IIL_IMGINFO info{};
    info.size = sizeof info;
    std::strncpy(info.fileName, "photo.jpg", sizeof info.fileName - 1);
    info.width = 640, info.height = 480;
    uint32_t id = 0;
    VantorLib::IVantorSrcImage* source = nullptr;
    if (project->AddSourceImage(&info, &id) != Fundal::kOk || project->GetSourceImage(0, &source) != Fundal::kOk) return;
    const auto held = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(source);
    std::strncpy(info.fileName, "rect.jpg", sizeof info.fileName - 1);
    VantorLib::IVantorCmpImage* image = nullptr;
    if (held->AddComputedImage(VantorLib::kCmpKindRectified, &info, &id) != Fundal::kOk ||
        held->GetComputedImageByID(id, &image) != Fundal::kOk)
      return;
    computed = Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(image);
    rectified = dynamic_cast<VantorLib::IVantorRectifiedImageImp*>(computed.get());
  }
};

// What framing the retyped points gives: made or refused (the fault, and whether the retyped point is
// named first), and for a framing made how far out of shape (its proportions over the points' region)
// and of pixel size (the mean scale of the region's six distances) it lies against the truth, with
// the figure it states over the points (pixels) and its largest miss there (pixels).
struct TRetypedFraming {
  bool rectified = false;  // the run made the image
  int32_t code = Fundal::kFailed, fault = VantorLib::kRotoTransSound;
  bool namedFirst = false, judgedCarried = false;
  double outOfShape = INFINITY, pixelSizeOff = INFINITY, statedPx = 0, missPx = INFINITY;

  bool Made() const { return code == Fundal::kOk; }
  double Off() const { return std::max(outOfShape, pixelSizeOff); }
};

// The trial rectified by the run, its points carried (`carried` flags; the retyped one's dropped),
// point `retyped` given an X `retypedMetres` off (0: none), framed by an affine map.
inline TRetypedFraming FrameRetyped(const TLayoutTrial& trial, uint32_t retyped, double retypedMetres) {
  TRetypedFraming out;
  const TLayoutOutcome run = RunLayoutTrial(trial);
  TRectifiedOf image;
  if (!run.Made() || !RectifiedOf(trial, run.verdict.camera, image)) return out;
  out.rectified = true;
  TRectifiedProject rig;
  if (rig.rectified == nullptr) return out;
  const T_POINT2D offset = trial.surveyOffset ? Detail::kUtm : T_POINT2D{0, 0};
  std::vector<T_POINT2D> pixels;
  for (uint32_t k = 0; k < trial.points.size(); ++k) {
    const VantorLib::VantorSrcGCPoint& p = trial.points[k];
    VantorLib::VantorRctfdGCPoint point{};
    point.size = sizeof point;
    point.id = 0xFFFFFFFF;
    std::snprintf(point.code, sizeof point.code, "P%u", k);
    point.photoPt = image.PixelOfPhoto(PhotoPoint(trial.frame, p.photoPt));
    point.objPt = p.objPt;
    point.flags = VantorLib::kGCPointCarried;
    if (k == retyped && retypedMetres != 0) point.objPt.x += retypedMetres, point.flags = 0;
    pixels.push_back(point.photoPt);
    if (rig.rectified->AddGCPoint(&point, nullptr) != Fundal::kOk) return out;
  }
  Pictal::IGfxRotoTrans* framing = nullptr;
  out.code = rig.rectified->CalcRotoTransOverImage(VantorLib::kRotoTransByPointsAffine, image.width, image.height, &framing);
  out.fault = rig.rectified->RotoTransFault();
  const VantorLib::TFitVerdict& verdict = rig.rectified->FramingVerdict();
  out.judgedCarried = verdict.carried;
  char code[16];
  std::snprintf(code, sizeof code, "P%u", retyped);
  out.namedFirst = out.fault == VantorLib::kRotoTransPointsDisagree && !verdict.residuals.empty() &&
                   verdict.residuals.front().name == code;
  if (framing == nullptr) return out;
  const auto release = Fundal::TRefPtr<Pictal::IGfxRotoTrans>::Adopt(framing);
  if (!out.Made()) return out;
  out.statedPx = verdict.regionReachPx;
  // The truth at a rectified pixel: the world point the photo shows where the rectification took it from.
  const auto truth = [&](const T_POINT2D& pixel) { return SceneWorld(trial.truth(image.PhotoOfPixel(pixel)), offset); };
  const auto framed = [&](const T_POINT2D& pixel) {
    T_POINT2D world{};
    return framing->ApplyRotoTrans(&pixel, &world) == Fundal::kOk ? world : T_POINT2D{NAN, NAN};
  };
  const VantorLib::TPhotoBox box = VantorLib::BoxAround(pixels);
  const std::array<T_POINT2D, 4> corners{{box.min, {box.max.x, box.min.y}, box.max, {box.min.x, box.max.y}}};
  double lowest = INFINITY, highest = 0, logs = 0;
  for (size_t i = 0; i < 4; ++i)
    for (size_t j = i + 1; j < 4; ++j) {
      const T_POINT2D ti = truth(corners[i]), tj = truth(corners[j]), fi = framed(corners[i]), fj = framed(corners[j]);
      const double scale = std::hypot(fj.x - fi.x, fj.y - fi.y) / std::hypot(tj.x - ti.x, tj.y - ti.y);
      if (!(scale > 0) || !std::isfinite(scale)) return out;
      lowest = std::min(lowest, scale), highest = std::max(highest, scale), logs += std::log(scale) / 6;
    }
  out.outOfShape = highest / lowest - 1;
  out.pixelSizeOff = std::expm1(std::abs(logs));
  // The largest miss over the region, in rectified pixels (the truth's pixel size there).
  const T_POINT2D t0 = truth(box.min), t1 = truth({box.min.x + 1, box.min.y});
  const double metresPerPixel = std::hypot(t1.x - t0.x, t1.y - t0.y);
  out.missPx = 0;
  for (int i = 0; i <= 8; ++i)
    for (int j = 0; j <= 8; ++j) {
      const T_POINT2D q{box.min.x + (box.max.x - box.min.x) * i / 8, box.min.y + (box.max.y - box.min.y) * j / 8};
      const T_POINT2D f = framed(q), t = truth(q);
      out.missPx = std::max(out.missPx, std::hypot(f.x - t.x, f.y - t.y) / metresPerPixel);
    }
  return out;
}

// The families of the acceptance: two rows of 6 and 8 windows and 4-6 spread points.
inline constexpr TLayoutFamily kRetypedFamilies[] = {TLayoutFamily::kTwoRows6, TLayoutFamily::kTwoRows8, TLayoutFamily::kSpread};

// Which point a view retypes: in turn over the views.
inline uint32_t RetypedPoint(const TLayoutTrial& trial, int index) {
  return static_cast<uint32_t>(index) % static_cast<uint32_t>(trial.points.size());
}

}  // namespace Vantor::Testing
