// The Tsai camera model: a pinhole camera with one coefficient of radial lens distortion, mapping
// world points to image pixels and image pixels back onto a world plane of constant height.
//
// Frames: camera = R world + T, R row by row r1..r9; the camera looks along its +z axis, its x axis
// runs to the right of the picture and its y axis down it. Sensor lengths (f, dpx, dpy) share one
// unit, usually millimetres. Image pixels: column Xi from the left, row Yi counted from the bottom of
// the picture, (Cx, Cy) the image centre. Undistorted sensor point (Xu, Yu) = f (xc, yc) / zc;
// distorted (Xd, Yd) with (Xu, Yu) = (Xd, Yd)(1 + kappa1 rd^2), rd^2 = Xd^2 + Yd^2; then
// Xi = sx Xd / dpx + Cx and Yi = Cy - Yd / dpy.
//
// With kappa1 < 0 the distortion folds back beyond rd^2 = 1 / (3 |kappa1|): image points past the fold
// are refused, so that the two mappings are inverses wherever they both succeed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace TSAIns {

#pragma pack(push, 4)
// The camera's sensor. Read only by this library, apart from the image centre its callers keep.
struct TTSAICameraParameters {
  uint32_t size;    // sizeof
  double Ncx;       // sensor elements along x (not read by the mappings)
  double Nfx;       // pixels along a frame row (not read)
  double dx, dy;    // distance between sensor elements along x and y (not read)
  double dpx, dpy;  // effective size of a pixel along x and y
  double Cx, Cy;    // image centre, pixels (Cy counted from the bottom)
  double sx;        // horizontal scale factor: uncertainty of the frame grabber's timing
};

// The camera's inside and outside orientation.
struct TTSAICalibrationConstants {
  uint32_t size;  // sizeof
  double f;       // focal length
  double kappa1;  // radial distortion, per unit squared
  double p1, p2;  // tangential distortion (not read by the mappings)
  double Tx, Ty, Tz;
  double Rx, Ry, Rz;  // rotation angles, radians (not read: the mappings use r1..r9)
  double r1, r2, r3, r4, r5, r6, r7, r8, r9;
  double reserved[3];
};
#pragma pack(pop)

// Records that cross library boundaries: the layouts are fixed.
static_assert(sizeof(TTSAICameraParameters) == 76 && offsetof(TTSAICameraParameters, dpx) == 36 &&
              offsetof(TTSAICameraParameters, Cx) == 52 && offsetof(TTSAICameraParameters, Cy) == 60 &&
              offsetof(TTSAICameraParameters, sx) == 68);
static_assert(sizeof(TTSAICalibrationConstants) == 180 && offsetof(TTSAICalibrationConstants, f) == 4 &&
              offsetof(TTSAICalibrationConstants, Tx) == 36 &&
              offsetof(TTSAICalibrationConstants, r1) == 84 &&
              offsetof(TTSAICalibrationConstants, r9) == 148);

// The image centre of a parameter record (its fields are 4-byte aligned: read and written by copy).
void GetImageCentre(const TTSAICameraParameters& params, double& cx, double& cy);
void SetImageCentre(TTSAICameraParameters& params, double cx, double cy);

// The values of the two records the mappings read, as plain doubles.
struct TTSAIModel {
  double dpx, dpy, sx, cx, cy;
  double f, kappa1;
  double t[3];  // Tx, Ty, Tz
  double r[9];  // r1..r9
};

// One camera, checked once, for callers that map many points under the same records.
class TTSAICamera {
 public:
  // False, leaving the camera unusable, for a null record, one shorter than its size, f, sx, dpx or
  // dpy zero, or any value the mappings read that is not finite.
  bool Load(const TTSAICameraParameters* params, const TTSAICalibrationConstants* constants);
  bool Loaded() const { return loaded_; }
  // The values read by the last successful Load.
  const TTSAIModel& Model() const { return m_; }

  // The most negative kappa1 Ru^2 that still has a distorted radius (the fold): -4/27.
  static constexpr double kFoldLimit = -4.0 / 27.0;

  // World point to image pixel. False, with nothing written, for a point at or behind the camera's
  // plane, one past the fold, or a non-finite result.
  bool WorldToImage(double xw, double yw, double zw, double& xi, double& yi) const;
  // Image pixel to the world point of height zw on its ray. False, with nothing written, for a pixel
  // past the fold, a ray parallel to the plane, an intersection behind the camera or a non-finite one.
  bool ImageToWorld(double xi, double yi, double zw, double& xw, double& yw) const;

 private:
  // Rd / Ru for the undistorted radius ru; false past the fold.
  bool DistortionRatio(double ru, double& ratio) const;

  bool loaded_ = false;
  TTSAIModel m_{};
};

// The library's two calls: non-zero on success, 0 (outputs untouched) for null pointers, unusable
// records and the failures of TTSAICamera.
int Image2WorldCoord(const TTSAICameraParameters* params, const TTSAICalibrationConstants* constants,
                     double Xi, double Yi, double Zw, double* Xw, double* Yw);
int World2ImageCoord(const TTSAICameraParameters* params, const TTSAICalibrationConstants* constants,
                     double Xw, double Yw, double Zw, double* Xi, double* Yi);

}  // namespace TSAIns
