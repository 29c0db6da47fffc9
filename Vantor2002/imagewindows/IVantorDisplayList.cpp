#include "imagewindows/IVantorDisplayList.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

#include <QPainter>

#include "Fundal/ResultCodes.h"
#include "GdiCanvas/TGdiCanvas.h"
#include "GdiCanvas/TQtDIBContext.h"
#include "Pictal/IGfxDrawTarget.h"
#include "Pictal/IGfxZoomer.h"
#include "Pixora/IRasterImage.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADEntity.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/IVantorSrcImageImp.h"
#include "imagewindows/DrawTargetShapes.h"
#include "imagewindows/ImageWindowSeams.h"
#include "imagewindows/VectorEntities.h"

namespace Vantor {

using namespace Fundal;
using GdiCanvas::TPenStyle;
using Vistara::DLFontDef;
using Vistara::TVistaraExecuteParms;
using Vistara::TVistaraOpInfo;

const char* const IVantorDisplayList::ClassID = "IVantorDisplayList";

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kLabelColor = 0x0000FF; // red
constexpr uint32_t kGripColor = 0xFF0000;  // blue
constexpr double kLabelSize = 11.0;
constexpr int32_t kMaxPenWidth = 32;
constexpr uint32_t kBreakAfterMs = 15;

Planora::ICADEntity* EntityOf(const TVistaraOpInfo* info) {
  if (info == nullptr) return nullptr;
  return static_cast<Planora::ICADEntity*>(Vistara::GroupKeyObject(info->refs));
}

TPenStyle StyleOf(uint32_t code) {
  switch (code) {
  case 1: return TPenStyle::Dash;
  case 2: return TPenStyle::Dot;
  case 3: return TPenStyle::DashDot;
  case 4: return TPenStyle::DashDotDot;
  default: return TPenStyle::Solid;
  }
}

// The code of the control point `id` of a source image, else of a rectified image; empty when the
// image holds no such point.
std::string ControlPointCode(IStdInterface* image, uint32_t id) {
  uint32_t index = 0;
  if (auto* source = CastTo<VantorLib::IVantorSrcImage, VantorLib::IVantorSrcImageImp>(image)) {
    VantorLib::VantorSrcGCPoint point{};
    point.size = sizeof point;
    if (source->IndexOfGCPointById(id, &index) == kOk && source->GetGCPoint(index, &point) == kOk)
      return std::string(point.code, strnlen(point.code, sizeof point.code));
    return {};
  }
  if (auto* rectified = CastTo<VantorLib::IVantorRectifiedImage, VantorLib::IVantorRectifiedImageImp>(image)) {
    VantorLib::VantorRctfdGCPoint point{};
    point.size = sizeof point;
    if (rectified->IndexOfGCPointById(id, &index) == kOk && rectified->GetGCPoint(index, &point) == kOk)
      return std::string(point.code, strnlen(point.code, sizeof point.code));
  }
  return {};
}

T_POINT2D Rotated(double x, double y, double angle) {
  return {x * std::cos(angle) - y * std::sin(angle), x * std::sin(angle) + y * std::cos(angle)};
}

} // namespace

IVantorDisplayList::IVantorDisplayList(Stripel::IHatchRegistry* hatchRegistry, const TDisplayListInitParms* init)
    : IDisplayListImp(hatchRegistry), init_(init != nullptr ? *init : TDisplayListInitParms{}),
      clock_(&SystemClock()), probe_(&NoInputProbe()) {}

// The kernel's destructor would release the groups through its own hooks: release them through ours.
IVantorDisplayList::~IVantorDisplayList() {
  ClearAllLists();
  FreeBackBuffer();
}

void* IVantorDisplayList::CastTo(ClassIdRef classId) {
  if (classId == &ClassID) return this;
  return IDisplayListImp::CastTo(classId);
}

void IVantorDisplayList::SetInputSeams(IClock* clock, IInputProbe* probe) {
  clock_ = clock != nullptr ? clock : &SystemClock();
  probe_ = probe != nullptr ? probe : &NoInputProbe();
}

int32_t IVantorDisplayList::OnHoldGroup(const TVistaraOpInfo* info) {
  if (Planora::ICADEntity* entity = EntityOf(info)) entity->AddRef();
  return kOk;
}

int32_t IVantorDisplayList::OnReleaseGroup(const TVistaraOpInfo* info) {
  if (Planora::ICADEntity* entity = EntityOf(info)) entity->Release();
  return kOk;
}

// -- Render side ----------------------------------------------------------------------------------------

int32_t IVantorDisplayList::CheckBreak() {
  if (render_.interruptible == 0) return 0;
  if (probe_->KeyPending()) return 1;
  if (!probe_->MousePending()) return 0;
  const uint32_t now = clock_->NowMs();
  const uint32_t last = std::exchange(lastTick_, now);
  if (last == ~0u || last > now) return 0;
  return now - last > kBreakAfterMs ? 1 : 0;
}

int32_t IVantorDisplayList::BeginRender() {
  if (backBuffer_.isNull()) return kFailed;
  canvas_ = std::make_unique<GdiCanvas::TGdiCanvas>(backBuffer_);
  curX_ = curY_ = 0;
  penColor_ = 0;
  canvas_->SetPenColor(0);
  canvas_->SetBrushColor(0);
  canvas_->SetPenWidth(penWidth_);
  canvas_->SetPenStyle(StyleOf(penStyle_));
  return kOk;
}

int32_t IVantorDisplayList::EndRender() {
  if (backBuffer_.isNull()) return kFailed;
  canvas_.reset();
  return kOk;
}

int32_t IVantorDisplayList::BeginGroup(const TVistaraOpInfo* info, uint32_t flags, const TVistaraExecuteParms*) {
  selected_ = (flags & Vistara::kDLGroupSelected) != 0;
  if (info != nullptr && canvas_) DrawPointLabel(*info);
  return kOk;
}

int32_t IVantorDisplayList::EndGroup(const TVistaraOpInfo* info, const TVistaraExecuteParms* parms) {
  if (selected_ && info != nullptr && parms != nullptr && canvas_) DrawGrips(*info, *parms);
  selected_ = false;
  return kOk;
}

int32_t IVantorDisplayList::GetPenColor(uint32_t* color) {
  if (color != nullptr) *color = penColor_;
  return kOk;
}

int32_t IVantorDisplayList::SetPenColor(uint32_t color) {
  penColor_ = color;
  if (canvas_) {
    canvas_->SetPenColor(color);
    canvas_->SetBrushColor(color);
  }
  return kOk;
}

int32_t IVantorDisplayList::GetPenWidth(int32_t* width) {
  if (width != nullptr) *width = penWidth_;
  return kOk;
}

int32_t IVantorDisplayList::SetPenWidth(int32_t width) {
  const int64_t magnitude = std::llabs(int64_t{width});
  penWidth_ = selected_ || magnitude > kMaxPenWidth ? 0 : static_cast<int32_t>(magnitude);
  if (canvas_) canvas_->SetPenWidth(penWidth_);
  return kOk;
}

int32_t IVantorDisplayList::GetPenStyle(uint32_t* style) {
  if (style != nullptr) *style = penStyle_;
  return kOk;
}

int32_t IVantorDisplayList::SetPenStyle(uint32_t style) {
  penStyle_ = style;
  if (canvas_) {
    canvas_->SetPenStyle(selected_ ? TPenStyle::Dot : StyleOf(style));
    canvas_->SetBrushStyle(GdiCanvas::TBrushStyle::Clear);
  }
  return kOk;
}

int32_t IVantorDisplayList::GetCurPos(int32_t* x, int32_t* y) {
  if (x != nullptr) *x = curX_;
  if (y != nullptr) *y = curY_;
  return kOk;
}

int32_t IVantorDisplayList::SetCurPos(int32_t x, int32_t y) {
  curX_ = x;
  curY_ = y;
  return kOk;
}

int32_t IVantorDisplayList::Point(int32_t x, int32_t y) {
  SetCurPos(x, y);
  if (canvas_) canvas_->SetPixel(x, y, penColor_);
  return kOk;
}

int32_t IVantorDisplayList::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const int32_t*) {
  SetCurPos(x2, y2);
  if (!canvas_) return kOk;
  if (selected_) {
    canvas_->SetPenStyle(TPenStyle::Dot);
    canvas_->SetPenWidth(0);
    canvas_->SetBkColor(kWhite);
    canvas_->SetBkMode(GdiCanvas::TBkMode::Opaque);
  }
  canvas_->MoveTo(x1, y1);
  canvas_->LineTo(x2, y2);
  if (selected_) canvas_->SetBkMode(GdiCanvas::TBkMode::Transparent);
  return kOk;
}

int32_t IVantorDisplayList::Text2P(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* text,
                                   const DLFontDef* font) {
  SetCurPos(x2, y2);
  if (!canvas_ || text == nullptr || font == nullptr || std::abs(int32_t{font->height}) <= 3) return kOk;
  const double angle = TextAngle({static_cast<double>(x1), static_cast<double>(y1)},
                                 {static_cast<double>(x2), static_cast<double>(y2)});
  canvas_->SetFont(CanvasFontOf(*font, static_cast<int32_t>((std::numbers::pi - angle) * 1800.0 / std::numbers::pi)));
  const int32_t align = (font->flags & Vistara::kDLFontAlignMask) >> Vistara::kDLFontAlignShift;
  switch (align) {
  case 1: canvas_->TextOut(x1 / 2 + x2 / 2, y1 / 2 + y2 / 2, text, GdiCanvas::TTextAlign::Centre); break;
  case 2: canvas_->TextOut(x2, y2, text, GdiCanvas::TTextAlign::Right); break;
  default: canvas_->TextOut(x1, y1, text, GdiCanvas::TTextAlign::Left); break;
  }
  if (selected_) DrawSelectionBox(x1, y1, x2, y2, text, align, angle + std::numbers::pi);
  return kOk;
}

// A dotted box around a selected text, drawn inverting what lies under it.
void IVantorDisplayList::DrawSelectionBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* text,
                                          int32_t align, double angle) {
  const GdiCanvas::TTextExtent extent = canvas_->TextExtent(text);
  const double w = extent.width, h = extent.height, d = canvas_->FontDescent();
  T_POINT2D anchor{static_cast<double>(x1), static_cast<double>(y1)};
  if (align == 1) {
    const T_POINT2D half = Rotated(w / 2, 0, angle);
    anchor = {x1 / 2 + x2 / 2 - half.x, y1 / 2 + y2 / 2 - half.y};
  } else if (align == 2) {
    const T_POINT2D whole = Rotated(w, 0, angle);
    anchor = {x2 - whole.x, y2 - whole.y};
  }
  const double corners[5][2] = {{0, d}, {w, d}, {w, d - h}, {0, d - h}, {0, d}};
  int32_t xy[10];
  for (int i = 0; i < 5; ++i) {
    const T_POINT2D p = Rotated(corners[i][0], corners[i][1], angle);
    T_IPOINT2D corner{};
    ToDevicePixel({anchor.x + p.x, anchor.y + p.y}, &corner);
    xy[2 * i] = corner.x;
    xy[2 * i + 1] = corner.y;
  }
  const int32_t width = canvas_->PenWidth();
  const GdiCanvas::TPenMode mode = canvas_->PenMode();
  const TPenStyle style = canvas_->PenStyle();
  canvas_->SetPenWidth(0);
  canvas_->SetPenMode(GdiCanvas::TPenMode::Not);
  canvas_->SetPenStyle(TPenStyle::Dot);
  canvas_->Polyline(xy, 5);
  canvas_->SetPenWidth(width);
  canvas_->SetPenMode(mode);
  canvas_->SetPenStyle(style);
}

int32_t IVantorDisplayList::CvtPoint(int32_t x, int32_t y, int32_t* outX, int32_t* outY) {
  double px = x, py = y;
  const T_POINT2D &a = render_.a, &b = render_.b;
  switch (render_.previewMode) {
  case kPreviewMirror: {
    // Reflection across the line through A and B, by its normal (b.y - a.y, a.x - b.x).
    const double nx = b.y - a.y, ny = a.x - b.x, squared = nx * nx + ny * ny;
    if (squared == 0) break;
    const double twice = 2 * ((px - a.x) * nx + (py - a.y) * ny);
    px -= twice * nx / squared;
    py -= twice * ny / squared;
    break;
  }
  case kPreviewRotate: {
    const double rx = px - a.x, ry = py - a.y;
    px = a.x + rx * b.x - ry * b.y;
    py = a.y + rx * b.y + ry * b.x;
    break;
  }
  case kPreviewScale:
    px = a.x + (px - a.x) * b.x;
    py = a.y + (py - a.y) * b.x;
    break;
  case kPreviewStretch:
    if (px >= std::min(a.x, b.x) && px <= std::max(a.x, b.x) && py >= std::min(a.y, b.y) &&
        py <= std::max(a.y, b.y)) {
      px += render_.d.x - render_.c.x;
      py += render_.d.y - render_.c.y;
    }
    break;
  default: break;
  }
  // A preview may carry a point out of the integers (a scale by 1e9): it stays at their edge, as the
  // replay's own offsets do, out of sight.
  T_IPOINT2D converted{};
  if (!ToDevicePixel({px, py}, &converted)) converted = {x, y};
  if (outX != nullptr) *outX = converted.x;
  if (outY != nullptr) *outY = converted.y;
  return kOk;
}

// -- Labels and grips -----------------------------------------------------------------------------------

void IVantorDisplayList::DrawPointLabel(const TVistaraOpInfo& info) {
  Planora::ICADEntity* entity = EntityOf(&info);
  if (entity == nullptr || init_.image == nullptr) return;
  uint16_t kind = 0;
  uint32_t appId = 0;
  uintptr_t id = 0;
  if (entity->GetIntfID(&kind) != kOk || kind != Planora::kCADKindPoint) return;
  if (entity->GetAppID(&appId) != kOk || appId != kAppIdControlPoint) return;
  if (entity->GetAppData(0, &id) != kOk) return;
  const std::string code = ControlPointCode(init_.image, static_cast<uint32_t>(id));
  if (code.empty()) return;
  double size = kLabelSize, zoom = 1.0;
  if (init_.zoomer != nullptr && init_.zoomer->GetZoomFactor(&zoom) == kOk && zoom < 1.0) size *= zoom;
  if (size < 1.0) return;
  DLFontDef font{};
  std::strncpy(font.faceName, "Arial", sizeof font.faceName - 1);
  font.height = static_cast<int16_t>(-static_cast<int32_t>(size));
  const auto middle = [](int32_t a, int32_t b) {
    return static_cast<int32_t>(std::clamp<int64_t>((int64_t{a} + b) / 2, INT32_MIN + 16, INT32_MAX - 16));
  };
  const int32_t cx = middle(info.box.xMin, info.box.xMax), cy = middle(info.box.yMin, info.box.yMax);
  const uint32_t color = penColor_;
  SetPenColor(kLabelColor);
  canvas_->SetPenStyle(TPenStyle::Solid);
  canvas_->SetPenWidth(0);
  canvas_->SetBrushStyle(GdiCanvas::TBrushStyle::Clear);
  const bool selected = std::exchange(selected_, false); // a label never gets the selection box
  Text2P(cx + 5, cy - 2, cx + 10, cy - 2, code.c_str(), &font);
  selected_ = selected;
  SetPenColor(color);
}

void IVantorDisplayList::DrawGrips(const TVistaraOpInfo& info, const TVistaraExecuteParms& parms) {
  Planora::ICADEntity* entity = EntityOf(&info);
  uint32_t count = 0;
  if (entity == nullptr || init_.drawTarget == nullptr || entity->GetNumHandles(&count) != kOk || count == 0)
    return;
  int32_t option = 0;
  init_.drawTarget->GetOption(0, &option);
  SetPenColor(kGripColor);
  canvas_->SetPenStyle(TPenStyle::Solid);
  canvas_->SetPenWidth(0);
  canvas_->SetBrushStyle(GdiCanvas::TBrushStyle::Clear);
  const double ox = std::trunc(parms.outputOffsetX), oy = std::trunc(parms.outputOffsetY);
  // A grip square is drawn only where the back buffer can show it.
  const T_RECT2D shown{-5.0, -5.0, backBuffer_.width() + 5.0, backBuffer_.height() + 5.0};
  for (uint32_t i = 0; i < count; ++i) {
    Planora::CADEntityHandleInfo handle{};
    handle.size = sizeof handle;
    if (entity->GetHandleInfo(i, &handle) != kOk) continue;
    T_POINT2D device{};
    const int32_t converted = option == 1 ? init_.drawTarget->CvtDrawing2Device(&handle.position, &device)
                                          : init_.drawTarget->CvtSpace2Device(&handle.position, &device);
    entity->ReleaseHandleInfo(&handle);
    if (converted != kOk || !std::isfinite(device.x) || !std::isfinite(device.y)) continue;
    const T_POINT2D at{std::trunc(device.x) + ox, std::trunc(device.y) + oy};
    if (at.x < shown.xMin || at.x > shown.xMax || at.y < shown.yMin || at.y > shown.yMax) continue;
    const auto x = static_cast<int32_t>(at.x), y = static_cast<int32_t>(at.y);
    canvas_->Rectangle(x - 4, y - 4, x + 5, y + 5);
  }
}

// -- Back buffer ----------------------------------------------------------------------------------------

int32_t IVantorDisplayList::CreateBackBuffer(uint32_t width, uint32_t height) {
  // There is no DirectDraw here: its first step fails, and the flag clears for good.
  init_.useDirectDraw = 0;
  if (!backBuffer_.isNull() && (static_cast<uint32_t>(backBuffer_.width()) < width ||
                                static_cast<uint32_t>(backBuffer_.height()) < height))
    FreeBackBuffer();
  if (backBuffer_.isNull()) {
    if (width == 0 || height == 0 || width > 32767 || height > 32767) return kOutOfMemory;
    backBuffer_ = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    if (backBuffer_.isNull()) return kOutOfMemory;
    backBuffer_.setDevicePixelRatio(1.0);
  }
  backBuffer_.fill(0xFFFFFFFFu);
  return kOk;
}

int32_t IVantorDisplayList::GetBackBufferSize(uint32_t* width, uint32_t* height) {
  if (width == nullptr && height == nullptr) return kInvalidArg;
  if (width != nullptr) *width = static_cast<uint32_t>(backBuffer_.width());
  if (height != nullptr) *height = static_cast<uint32_t>(backBuffer_.height());
  return kOk;
}

int32_t IVantorDisplayList::DrawRasterToBackBuffer(Pixora::IRasterImage* raster, const T_IRECT2D* source,
                                                   const T_IRECT2D* destination) {
  if (raster == nullptr || source == nullptr || destination == nullptr) return kInvalidArg;
  if (backBuffer_.isNull()) return kFailed;
  GdiCanvas::TQtDIBContext dc(backBuffer_);
  const Pixora::DisplayOnDCParams params{sizeof(Pixora::DisplayOnDCParams), &dc, *source, *source,
                                         *destination, *destination};
  return raster->DisplayOnDC(&params);
}

int32_t IVantorDisplayList::SetRenderParms(const TDisplayListRenderParms* parms) {
  if (parms == nullptr) return kInvalidArg;
  if (backBuffer_.isNull()) return kFailed;
  render_ = *parms;
  lastTick_ = ~0u;
  TVistaraExecuteParms execute{};
  execute.size = sizeof execute;
  execute.clipRect = parms->clip;
  execute.inputOffsetX = parms->offsetX;
  execute.inputOffsetY = parms->offsetY;
  execute.outputOffsetX = parms->originX;
  execute.outputOffsetY = parms->originY;
  execute.hatchScale = parms->zoom;
  execute.renderer = this;
  execute.flags = (parms->selectedOnly & 1) != 0 ? Vistara::kDLExecSelectedOnly : 0;
  return Execute(&execute);
}

int32_t IVantorDisplayList::PresentBackBuffer(QPainter* target, const T_IPOINT2D* at) {
  if (target == nullptr || at == nullptr) return kInvalidArg;
  if (backBuffer_.isNull()) return kFailed;
  target->save();
  target->setCompositionMode(QPainter::CompositionMode_Source);
  target->drawImage(QPoint(at->x, at->y), backBuffer_);
  target->restore();
  return kOk;
}

int32_t IVantorDisplayList::FreeBackBuffer() {
  canvas_.reset();
  backBuffer_ = QImage();
  return kOk;
}

} // namespace Vantor
