/*
 * Supplies the state and coordinate conversions that draw targets share, and answers
 * kNotImplemented to the drawing operations so that a derived target overrides what it supports. A
 * point goes from space through the inverse roto-translation to drawing coordinates, then through
 * the zoomer and a y flip to device pixels; the opposite conversions undo these steps in reverse
 * order. The combined conversions call the single ones virtually, so overriding one step changes
 * the whole path. The clip helpers expect points already converted to device coordinates and share
 * the rectangle and switch set by SetDevClipRect and SetOption.
 */
#include "Pictal/IGfxDrawTargetImp.h"

#include "Fundal/ResultCodes.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Pictal/IGfxZoomer.h"
#include "Trigal/TrxClipper2D.h"

namespace Pictal {

using Fundal::kInvalidArg;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_RECT2D;

const char* const IGfxDrawTargetImp::ClassID = "IGfxDrawTargetImp";

// Identity is the address of the ClassID variable, not its text, so an equal string elsewhere does
// not match. The explicit cast fixes which subobject the void pointer refers to; the caller must
// read it back as IGfxDrawTarget.
void* IGfxDrawTargetImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IGfxDrawTarget*>(this);
  return IStdInterfaceImp::CastTo(classId);
}

// -- Options and conversions -----------------------------------------------------------

int32_t IGfxDrawTargetImp::GetOption(uint32_t id, int32_t* value) {
  if (value == nullptr) return kInvalidArg;
  switch (id) {
  case 0: *value = coordinateMode_; return kOk;
  case 1: *value = devClipping_ ? 1 : 0; return kOk;
  default: *value = 0; return kInvalidArg;
  }
}

int32_t IGfxDrawTargetImp::SetOption(uint32_t id, int32_t value) {
  switch (id) {
  case 0:
    if (value < 0 || value > 2) return kInvalidArg;
    // The mode is only stored: no conversion here consults it. A derived target reads it back
    // through GetOption, the field being private, and picks the matching conversion itself.
    coordinateMode_ = value;
    return kOk;
  case 1: devClipping_ = value != 0; return kOk;
  default: return kInvalidArg;
  }
}

int32_t IGfxDrawTargetImp::CvtSpace2Drawing(const T_POINT2D* in, T_POINT2D* out) {
  if (in == nullptr || out == nullptr) return kInvalidArg;
  // The transform maps drawing to space, so this direction needs its inverse.
  if (spaceTransform_ != nullptr) return spaceTransform_->ApplyRotoTransInv(in, out);
  *out = *in;
  return kOk;
}

int32_t IGfxDrawTargetImp::CvtDrawing2Space(const T_POINT2D* in, T_POINT2D* out) {
  if (in == nullptr || out == nullptr) return kInvalidArg;
  if (spaceTransform_ != nullptr) return spaceTransform_->ApplyRotoTrans(in, out);
  *out = *in;
  return kOk;
}

int32_t IGfxDrawTargetImp::CvtDrawing2Device(const T_POINT2D* in, T_POINT2D* out) {
  if (in == nullptr || out == nullptr) return kInvalidArg;
  if (zoomer_ == nullptr) {
    *out = *in;
    return kOk;
  }
  const int32_t answer = zoomer_->CvtBaseToZoomed(in, out);
  // The flip comes after scaling because it works on zoomed pixels. With a zoomed height of 600
  // and a factor of 2, drawing y 100 scales to 200 and flips to device y 400.
  if (answer == kOk) zoomer_->InvertZoomedY(&out->y);
  return answer;
}

int32_t IGfxDrawTargetImp::CvtDevice2Drawing(const T_POINT2D* in, T_POINT2D* out) {
  if (in == nullptr || out == nullptr) return kInvalidArg;
  if (zoomer_ == nullptr) {
    *out = *in;
    return kOk;
  }
  // InvertZoomedY changes its argument in place and the input is const, so a copy is flipped. The
  // flip must precede the unscaling: device y 400 of 600 becomes 200, then drawing y 100 at factor
  // 2.
  T_POINT2D flipped = *in;
  if (const int32_t answer = zoomer_->InvertZoomedY(&flipped.y); answer != kOk) return answer;
  return zoomer_->CvtZoomedToBase(&flipped, out);
}

int32_t IGfxDrawTargetImp::CvtSpace2Device(const T_POINT2D* in, T_POINT2D* out) {
  if (in == nullptr || out == nullptr) return kInvalidArg;
  // The intermediate point lives in a local, so `out` stays unwritten when the first step fails.
  T_POINT2D drawing;
  if (const int32_t answer = CvtSpace2Drawing(in, &drawing); answer != kOk) return answer;
  return CvtDrawing2Device(&drawing, out);
}

int32_t IGfxDrawTargetImp::CvtDevice2Space(const T_POINT2D* in, T_POINT2D* out) {
  if (in == nullptr || out == nullptr) return kInvalidArg;
  T_POINT2D drawing;
  if (const int32_t answer = CvtDevice2Drawing(in, &drawing); answer != kOk) return answer;
  return CvtDrawing2Space(&drawing, out);
}

int32_t IGfxDrawTargetImp::QueryCap(uint32_t) { return kNotImplemented; }

// `out` is left unwritten, as in the getters below, so callers must check the answer before
// reading it.
int32_t IGfxDrawTargetImp::QueryInfo(uint32_t, void*) { return kNotImplemented; }

int32_t IGfxDrawTargetImp::GetDevClipRect(T_RECT2D* rect) {
  if (rect == nullptr) return kInvalidArg;
  *rect = devClipRect_;
  return kOk;
}

int32_t IGfxDrawTargetImp::SetDevClipRect(const T_RECT2D* rect) {
  if (rect == nullptr) return kInvalidArg;
  devClipRect_ = *rect;
  return kOk;
}

// -- Drawing: nothing in the base ------------------------------------------------------

int32_t IGfxDrawTargetImp::BeginVistaraGroup(void*, uint32_t) { return kNotImplemented; }
int32_t IGfxDrawTargetImp::EndVistaraGroup(void*) { return kNotImplemented; }
int32_t IGfxDrawTargetImp::GetColor(uint32_t*) { return kNotImplemented; }
int32_t IGfxDrawTargetImp::SetColor(uint32_t) { return kNotImplemented; }
int32_t IGfxDrawTargetImp::GetLineWidth(int32_t*) { return kNotImplemented; }
int32_t IGfxDrawTargetImp::SetLineWidth(int32_t) { return kNotImplemented; }
int32_t IGfxDrawTargetImp::Point(const T_POINT2D*, uint32_t) { return kNotImplemented; }
int32_t IGfxDrawTargetImp::Line(const T_POINT2D*, const T_POINT2D*, uint32_t) { return kNotImplemented; }
int32_t IGfxDrawTargetImp::Circle(const T_POINT2D*, double, uint32_t) { return kNotImplemented; }

int32_t IGfxDrawTargetImp::Arc3P(const T_POINT2D*, const T_POINT2D*, const T_POINT2D*, uint32_t) {
  return kNotImplemented;
}

int32_t IGfxDrawTargetImp::Triangle(const T_POINT2D*, const T_POINT2D*, const T_POINT2D*, uint32_t) {
  return kNotImplemented;
}

int32_t IGfxDrawTargetImp::Text2P(const T_POINT2D*, const T_POINT2D*, const char*,
                                  const GfxDrawTargetText2PFontSettings*, uint32_t) {
  return kNotImplemented;
}

int32_t IGfxDrawTargetImp::BeginHatch(Stripel::HatchID_Dummy*, uint32_t, double, double) {
  return kNotImplemented;
}

int32_t IGfxDrawTargetImp::HatchVertex(uint32_t, uint16_t, uint16_t, double, double) {
  return kNotImplemented;
}

int32_t IGfxDrawTargetImp::EndHatch() { return kNotImplemented; }

int32_t IGfxDrawTargetImp::GetText2PBox(const T_POINT2D*, const T_POINT2D*, const char*,
                                        const GfxDrawTargetText2PFontSettings*, T_POINT2D*) {
  return kNotImplemented;
}

int32_t IGfxDrawTargetImp::DrawHandle(const T_POINT2D*) { return kNotImplemented; }

// -- Device clipping for derived targets ------------------------------------------------

bool IGfxDrawTargetImp::DevClipPoint(const T_POINT2D& p) const {
  if (!devClipping_) return true;
  const T_RECT2D& r = devClipRect_;
  // Both borders count as inside: with the default rectangle x = 16384 is kept and 16384.5 is not.
  // A NaN coordinate fails the comparisons and is refused while clipping is on.
  return r.xMin <= p.x && p.x <= r.xMax && r.yMin <= p.y && p.y <= r.yMax;
}

bool IGfxDrawTargetImp::DevClipLine(const T_POINT2D& p1, const T_POINT2D& p2, T_POINT2D& out1,
                                    T_POINT2D& out2) const {
  if (!devClipping_) {
    // The outs are filled even without clipping, so a derived target can draw from them whenever
    // the answer is true.
    out1 = p1;
    out2 = p2;
    return true;
  }
  // Built anew for each line from the current rectangle, so a change through SetDevClipRect
  // applies from the next line on.
  const Trigal::T_CLIPPER2D clipper{Trigal::T_CLIPPER2D::kLiangBarsky, devClipRect_};
  return clipper.ClipLine(p1, p2, out1, out2);
}

} // namespace Pictal
