#include "imagewindows/ISrcImgDrawTargetImp.h"


#include <cmath>

#include "Fundal/ResultCodes.h"
#include "GdiCanvas/TGdiCanvas.h"
#include "Trigal/TrxViewClip2D.h"
#include "imagewindows/DrawTargetShapes.h"
#include "imagewindows/IVantorDisplayList.h"
#include "imagewindows/TBaseImageForm.h"
#include "imagewindows/ZoomedFrame.h"
#include "shell/TScrollPaintBox.h"

namespace Vantor {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::T_IPOINT2D;
using Fundal::T_POINT2D;
using Fundal::T_RECT2D;

const char* const ISrcImgDrawTargetImp::ClassID = "ISrcImgDrawTargetImp";

namespace {
constexpr uint32_t kDrawHighlighted = 1;
constexpr int32_t kHighlightWidth = 2;
} // namespace

ISrcImgDrawTargetImp::ISrcImgDrawTargetImp(TBaseImageForm* window) : window_(window) {}

void* ISrcImgDrawTargetImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return this;
  return TImageWindowDrawTarget::CastTo(classId);
}

// -- Helpers ------------------------------------------------------------------------------------------

Vistara::IDisplayList* ISrcImgDrawTargetImp::List() const {
  IVantorDisplayList* list = window_->DisplayList();
  if (list == nullptr) return nullptr;
  return static_cast<Vistara::IDisplayListImp*>(list);
}

int32_t ISrcImgDrawTargetImp::ToPixel(const T_POINT2D* in, T_IPOINT2D* out) {
  T_POINT2D device{};
  if (const int32_t answer = CvtSpace2Device(in, &device); answer != kOk) return answer;
  return ToDevicePixel(device, out) ? kOk : kFailed;
}

template <class Draw>
void ISrcImgDrawTargetImp::OnCanvas(uint32_t flags, Draw draw) {
  window_->DrawOnWindow([&](GdiCanvas::TGdiCanvas& canvas) {
    canvas.SetPenColor(canvasColor_);
    canvas.SetBrushColor(canvasColor_);
    canvas.SetPenWidth((flags & 0x7) == kDrawHighlighted ? kHighlightWidth : 0);
    draw(canvas);
  });
}

// -- Options and conversions ----------------------------------------------------------------------------

int32_t ISrcImgDrawTargetImp::CvtSpace2Drawing(const T_POINT2D* in, T_POINT2D* out) {
  if (in == nullptr || out == nullptr) return kInvalidArg;
  *out = *in;
  return kOk;
}

int32_t ISrcImgDrawTargetImp::CvtDrawing2Space(const T_POINT2D* in, T_POINT2D* out) {
  return CvtSpace2Drawing(in, out);
}

int32_t ISrcImgDrawTargetImp::CvtDrawing2Device(const T_POINT2D* in, T_POINT2D* out) {
  if (in == nullptr || out == nullptr) return kInvalidArg;
  T_POINT2D zoomed{};
  if (const int32_t answer = DrawingToZoomed(*window_->Zoomer(), *in, &zoomed); answer != kOk) return answer;
  if (window_->DisplayList() == nullptr) {
    const T_POINT2D origin = ZoomedOrigin(*window_->PaintBox());
    zoomed.x += origin.x;
    zoomed.y += origin.y;
  }
  *out = zoomed;
  return kOk;
}

int32_t ISrcImgDrawTargetImp::CvtDevice2Drawing(const T_POINT2D* in, T_POINT2D* out) {
  if (in == nullptr || out == nullptr) return kInvalidArg;
  const T_POINT2D origin = ZoomedOrigin(*window_->PaintBox());
  return ZoomedToDrawing(*window_->Zoomer(), {in->x - origin.x, in->y - origin.y}, out);
}

int32_t ISrcImgDrawTargetImp::CvtSpace2Device(const T_POINT2D* in, T_POINT2D* out) {
  return CvtDrawing2Device(in, out);
}

int32_t ISrcImgDrawTargetImp::CvtDevice2Space(const T_POINT2D* in, T_POINT2D* out) {
  return CvtDevice2Drawing(in, out);
}

// -- Groups, colour, width ------------------------------------------------------------------------------

int32_t ISrcImgDrawTargetImp::GetColor(uint32_t* color) {
  if (color == nullptr) return kInvalidArg;
  if (List() == nullptr) *color = canvasColor_;
  return kOk;
}

int32_t ISrcImgDrawTargetImp::SetColor(uint32_t color) {
  if (Vistara::IDisplayList* list = List()) return list->PenColor(color);
  canvasColor_ = color;
  return kOk;
}

int32_t ISrcImgDrawTargetImp::GetLineWidth(int32_t*) { return kOk; }
int32_t ISrcImgDrawTargetImp::SetLineWidth(int32_t) { return kOk; }

// -- Figures --------------------------------------------------------------------------------------------

int32_t ISrcImgDrawTargetImp::Point(const T_POINT2D* p, uint32_t flags) {
  if (p == nullptr) return kInvalidArg;
  T_IPOINT2D at{};
  if (const int32_t answer = ToPixel(p, &at); answer != kOk) return answer;
  const int32_t n = CrossHalfSize(window_->ZoomFactor());
  T_POINT2D device{};
  CvtSpace2Device(p, &device);
  if (!CrossInReach(device, n)) return kOk;
  if (Vistara::IDisplayList* list = List()) return RecordCross(*list, at, n);
  OnCanvas(flags, [&](GdiCanvas::TGdiCanvas& canvas) { CanvasCross(canvas, at, n); });
  return kOk;
}

int32_t ISrcImgDrawTargetImp::Line(const T_POINT2D* p1, const T_POINT2D* p2, uint32_t flags) {
  if (p1 == nullptr || p2 == nullptr) return kInvalidArg;
  T_POINT2D ends[2];
  for (int i = 0; i < 2; ++i) {
    if (const int32_t answer = CvtSpace2Device(i == 0 ? p1 : p2, &ends[i]); answer != kOk) return answer;
    if (!std::isfinite(ends[i].x) || !std::isfinite(ends[i].y)) return kFailed;
  }
  const T_RECT2D reach = Reach(kLineReach);
  if (Vistara::IDisplayList* list = List())
    return DrawRunsInReach(ends, 2, reach, [&](const T_IPOINT2D* run, std::size_t n) { return RecordFigure(*list, run, n); });
  const int32_t n = CrossHalfSize(window_->ZoomFactor());
  OnCanvas(flags, [&](GdiCanvas::TGdiCanvas& canvas) {
    DrawRunsInReach(ends, 2, reach, [&](const T_IPOINT2D* run, std::size_t count) {
      CanvasFigure(canvas, run, count);
      return kOk;
    });
    for (const T_POINT2D& end : ends) {
      T_IPOINT2D at{};
      if (CrossInReach(end, n) && ToDevicePixel(end, &at)) CanvasCross(canvas, at, n);
    }
  });
  return kOk;
}

T_RECT2D ISrcImgDrawTargetImp::Reach(double around) const {
  if (window_->DisplayList() != nullptr) return ZoomedReach(*window_->Zoomer());
  const QImage& front = window_->PaintBox()->FrontImage();
  return PixelsReach(front.width(), front.height(), around);
}

bool ISrcImgDrawTargetImp::CrossInReach(const T_POINT2D& at, int32_t n) const {
  return Trigal::RectsMeet({at.x - n, at.y - n, at.x + n + 1, at.y + n + 1}, Reach());
}

int32_t ISrcImgDrawTargetImp::Circle(const T_POINT2D*, double, uint32_t) { return kNotImplemented; }

int32_t ISrcImgDrawTargetImp::Arc3P(const T_POINT2D*, const T_POINT2D*, const T_POINT2D*, uint32_t) {
  return kNotImplemented;
}

int32_t ISrcImgDrawTargetImp::Text2P(const T_POINT2D*, const T_POINT2D*, const char*,
                                     const Pictal::GfxDrawTargetText2PFontSettings*, uint32_t) {
  return kNotImplemented;
}

int32_t ISrcImgDrawTargetImp::BeginHatch(Stripel::HatchID_Dummy*, uint32_t, double, double) {
  return kNotImplemented;
}

int32_t ISrcImgDrawTargetImp::HatchVertex(uint32_t, uint16_t, uint16_t, double, double) { return kNotImplemented; }

int32_t ISrcImgDrawTargetImp::EndHatch() { return kNotImplemented; }

int32_t ISrcImgDrawTargetImp::GetText2PBox(const T_POINT2D*, const T_POINT2D*, const char*,
                                           const Pictal::GfxDrawTargetText2PFontSettings*, T_POINT2D*) {
  return kNotImplemented;
}

int32_t ISrcImgDrawTargetImp::DrawHandle(const T_POINT2D*) { return kOk; }

int32_t ISrcImgDrawTargetImp::IsScreenTarget() { return 1; }

} // namespace Vantor
