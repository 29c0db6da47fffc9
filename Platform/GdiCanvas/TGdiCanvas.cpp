#include "GdiCanvas/TGdiCanvas.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <QVector>

namespace GdiCanvas {

uint32_t ToQRgb(COLORREF color) {
  return 0xFF000000u | ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}

COLORREF FromQRgb(uint32_t rgb) { return ((rgb >> 16) & 0xFFu) | (rgb & 0xFF00u) | ((rgb & 0xFFu) << 16); }

uint32_t GreyQRgb(uint32_t rgb) {
  const auto grey = static_cast<uint32_t>(qGray(rgb));
  return 0xFF000000u | (grey << 16) | (grey << 8) | grey;
}

namespace {

QFont QFontOf(const TFontSpec& wanted) {
  QFont font(QString::fromStdString(wanted.face));
  font.setPixelSize(std::max(1, std::abs(wanted.height)));
  font.setWeight(wanted.weight >= 600 ? QFont::Bold : QFont::Normal);
  font.setItalic(wanted.italic);
  font.setUnderline(wanted.underline);
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

TTextExtent ExtentIn(const QFontMetrics& metrics, const std::string& text) {
  return {metrics.horizontalAdvance(QString::fromStdString(text)), metrics.height()};
}

// Dash patterns of the one-pixel pens, in pixels: static tables, since every stepped line asks.
std::span<const int32_t> DashesOf(TPenStyle style) {
  static constexpr int32_t kDash[] = {18, 6}, kDot[] = {3, 3}, kDashDot[] = {9, 6, 3, 6},
                           kDashDotDot[] = {9, 3, 3, 3, 3, 3};
  switch (style) {
  case TPenStyle::Dash: return kDash;
  case TPenStyle::Dot: return kDot;
  case TPenStyle::DashDot: return kDashDot;
  case TPenStyle::DashDotDot: return kDashDotDot;
  case TPenStyle::Solid: break;
  }
  return {};
}

// Qt's arc angles run on the unit circle before it is stretched to the box; the ray through a point
// must be turned into that parameter so that arcs of ellipses meet the rays as GDI's do.
double ParamAngleDegrees(double dx, double dyUp, double rx, double ry) {
  return std::atan2(dyUp * rx, dx * ry) * 180.0 / std::numbers::pi;
}

} // namespace

uint32_t TGdiCanvas::Rgb(COLORREF color) const { return grey_ ? GreyQRgb(ToQRgb(color)) : ToQRgb(color); }

QColor TGdiCanvas::Colour(COLORREF color) const { return QColor::fromRgb(Rgb(color)); }

TGdiCanvas::TGdiCanvas(QImage& target) {
  if (target.format() == QImage::Format_RGB32 || target.format() == QImage::Format_ARGB32) {
    pixels_ = reinterpret_cast<uint32_t*>(target.bits()); // before the painter: no later detach
    width_ = target.width();
    height_ = target.height();
    stride_ = target.bytesPerLine() / 4;
  }
  painter_ = std::make_unique<QPainter>(&target);
  rasterOps_ = true;
  painter_->setRenderHint(QPainter::Antialiasing, false);
  painter_->setRenderHint(QPainter::TextAntialiasing, false);
  font_ = std::make_unique<QFont>();
}

TGdiCanvas::TGdiCanvas(QPaintDevice& target)
    : painter_(std::make_unique<QPainter>(&target)), rasterOps_(target.devType() == QInternal::Image) {
  painter_->setRenderHint(QPainter::Antialiasing, false);
  painter_->setRenderHint(QPainter::TextAntialiasing, false);
  font_ = std::make_unique<QFont>();
}

TGdiCanvas::~TGdiCanvas() = default;

void TGdiCanvas::SetPenColor(COLORREF color) { penColor_ = color; }
void TGdiCanvas::SetPenWidth(int32_t width) { penWidth_ = width < 0 ? 0 : width; }
void TGdiCanvas::SetPenStyle(TPenStyle style) { penStyle_ = style; }
void TGdiCanvas::SetPenMode(TPenMode mode) { penMode_ = mode; }
void TGdiCanvas::SetBrushColor(COLORREF color) { brushColor_ = color; }
void TGdiCanvas::SetBrushStyle(TBrushStyle style) { brushStyle_ = style; }
void TGdiCanvas::SetBrushOrigin(int32_t x, int32_t y) { painter_->setBrushOrigin(x, y); }

void TGdiCanvas::SetBkMode(TBkMode mode) {
  opaque_ = mode == TBkMode::Opaque;
  painter_->setBackgroundMode(mode == TBkMode::Opaque ? Qt::OpaqueMode : Qt::TransparentMode);
}

void TGdiCanvas::SetBkColor(COLORREF color) {
  bkColor_ = color;
  painter_->setBackground(Colour(color));
}

void TGdiCanvas::ApplyMode(TPenMode mode) {
  QPainter::CompositionMode composition = QPainter::CompositionMode_SourceOver;
  if (rasterOps_ && mode == TPenMode::Xor) composition = QPainter::RasterOp_SourceXorDestination;
  if (rasterOps_ && mode == TPenMode::Not) composition = QPainter::RasterOp_NotDestination;
  painter_->setCompositionMode(composition);
}

void TGdiCanvas::ApplyPen() {
  QPen pen(Colour(penColor_));
  if (penWidth_ <= 1) {
    pen.setCosmetic(true);
    pen.setWidth(0);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    if (const std::span<const int32_t> dashes = DashesOf(penStyle_); !dashes.empty())
      pen.setDashPattern(QList<qreal>(dashes.begin(), dashes.end()));
  } else {
    // GDI draws wide pens of every style solid, with round ends and joins.
    pen.setWidth(penWidth_);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
  }
  painter_->setPen(pen);
  ApplyMode(penMode_);
}

void TGdiCanvas::ApplyBrush() {
  switch (brushStyle_) {
  case TBrushStyle::Solid: painter_->setBrush(Colour(brushColor_)); break;
  case TBrushStyle::Clear: painter_->setBrush(Qt::NoBrush); break;
  case TBrushStyle::DiagCross: painter_->setBrush(QBrush(Colour(brushColor_), Qt::DiagCrossPattern)); break;
  }
}

void TGdiCanvas::MoveTo(int32_t x, int32_t y) {
  curX_ = x;
  curY_ = y;
}

void TGdiCanvas::LineTo(int32_t x, int32_t y) {
  const int32_t xy[] = {curX_, curY_, x, y};
  Polyline(xy, 2);
  MoveTo(x, y);
}

// One-pixel pens are stepped here rather than by Qt: Qt's cosmetic line leaves out the pixel with the
// larger coordinate whatever the direction, GDI the last one. Each segment leaves out its end, so a
// shared vertex is drawn once, and the dash pattern runs on across the vertices.
void TGdiCanvas::Polyline(const int32_t* xy, std::size_t count) {
  if (count < 2) return;
  if (penWidth_ > 1) {
    QtPolyline(xy, count);
    return;
  }
  if (pixels_ != nullptr) {
    // Straight into the rows: the mode's pixel operation, the background's in opaque gaps.
    const uint32_t pen = Rgb(penColor_), bk = Rgb(bkColor_);
    const bool gaps = opaque_;
    auto write = [this](int32_t x, int32_t y, uint32_t color) {
      if (static_cast<uint32_t>(x) >= static_cast<uint32_t>(width_) ||
          static_cast<uint32_t>(y) >= static_cast<uint32_t>(height_))
        return;
      uint32_t& pixel = pixels_[y * stride_ + x];
      switch (penMode_) {
      case TPenMode::Copy: pixel = color; break;
      case TPenMode::Xor: pixel ^= color & 0xFFFFFFu; break;
      case TPenMode::Not: pixel ^= 0xFFFFFFu; break;
      }
    };
    StepPolyline(xy, count, [&](int32_t x, int32_t y, bool on) {
      if (on)
        write(x, y, pen);
      else if (gaps)
        write(x, y, bk);
    });
    return;
  }
  if (!rasterOps_ && penStyle_ == TPenStyle::Solid) {
    // Paper has no pixel grid to match: a printer or PDF page takes the line as one path, where
    // stepping it would put thousands of dots per line into the document.
    QtPolyline(xy, count);
    return;
  }
  QVector<QPoint> on, off;
  StepPolyline(xy, count, [&](int32_t x, int32_t y, bool drawn) { (drawn ? on : off).push_back(QPoint(x, y)); });
  ApplyMode(penMode_);
  QPen pen(Colour(penColor_), 0);
  pen.setCosmetic(true);
  painter_->setPen(pen);
  painter_->drawPoints(on.constData(), static_cast<int>(on.size()));
  if (painter_->backgroundMode() == Qt::OpaqueMode && !off.isEmpty()) {
    painter_->setPen(QPen(painter_->background().color(), 0));
    painter_->drawPoints(off.constData(), static_cast<int>(off.size()));
  }
}

namespace {

// The dash pattern's place along a walk: the dash under way and the pixels left in it.
class TDashPhase {
public:
  explicit TDashPhase(std::span<const int32_t> dashes) : dashes_(dashes), left_(dashes.empty() ? 0 : dashes[0]) {
    for (const int32_t d : dashes) period_ += d;
  }
  bool On() const { return (dash_ & 1) == 0; }
  void Step() {
    if (dashes_.empty() || --left_ != 0) return;
    dash_ = (dash_ + 1) % dashes_.size();
    left_ = dashes_[dash_];
  }
  // As `steps` calls of Step, in at most one turn of the pattern.
  void Advance(int64_t steps) {
    if (dashes_.empty() || steps <= 0) return;
    for (int64_t n = steps % period_; n > 0; --n) Step();
  }

private:
  std::span<const int32_t> dashes_;
  std::size_t dash_ = 0;
  int32_t left_;
  int64_t period_ = 0;
};

// The pixels a walk may plot on: the target's, a pixel around them for the rounding of a cut end.
struct TStepBounds {
  double xMin, yMin, xMax, yMax;

  bool Holds(int64_t x, int64_t y) const { return x >= xMin && x <= xMax && y >= yMin && y <= yMax; }
  // The stretch [t0, t1] of the segment a + t (b - a), 0 <= t <= 1, in the bounds (Liang and Barsky);
  // false where none is.
  bool Part(double ax, double ay, double bx, double by, double& t0, double& t1) const {
    const double dx = bx - ax, dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - xMin, xMax - ax, ay - yMin, yMax - ay};
    t0 = 0, t1 = 1;
    for (int i = 0; i < 4; ++i) {
      if (p[i] == 0) {
        if (q[i] < 0) return false;
        continue;
      }
      const double t = q[i] / p[i];
      if (p[i] < 0)
        t0 = std::max(t0, t);
      else
        t1 = std::min(t1, t);
    }
    return t0 <= t1;
  }
};

// Bresenham's walk from (x, y) to (x1, y1) without the end point, in 64 bits: `plot` (x, y) gets each
// pixel. Answers the steps taken.
template <class Plot>
int64_t WalkSegment(int64_t x, int64_t y, int64_t x1, int64_t y1, Plot plot) {
  const int64_t dx = std::abs(x1 - x), dy = -std::abs(y1 - y);
  const int64_t sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
  int64_t error = dx + dy, steps = 0;
  while (x != x1 || y != y1) {
    plot(x, y);
    ++steps;
    const int64_t twice = 2 * error;
    if (twice >= dy) error += dy, x += sx;
    if (twice <= dx) error += dx, y += sy;
  }
  return steps;
}

} // namespace

QSize TGdiCanvas::TargetSize() const {
  if (pixels_ != nullptr) return {width_, height_};
  const QPaintDevice* device = painter_->device();
  return device != nullptr ? QSize(device->width(), device->height()) : QSize();
}

// Qt's painter takes the line as it stands where it lies on the target; a line reaching far beyond it
// goes over as its parts near the target, so that no coordinate the painter meets is larger than the
// target and the pen (its rasteriser holds coordinates in fewer bits than the integers).
void TGdiCanvas::QtPolyline(const int32_t* xy, std::size_t count) {
  ApplyPen();
  const QSize size = TargetSize();
  const double margin = std::max(penWidth_, 1) + 2.0;
  const TStepBounds bounds{-margin, -margin, size.width() + margin, size.height() + margin};
  bool inside = true;
  for (std::size_t i = 0; i < count && inside; ++i) inside = bounds.Holds(xy[2 * i], xy[2 * i + 1]);
  QPolygon run;
  if (inside) {
    run.resize(static_cast<int>(count));
    for (std::size_t i = 0; i < count; ++i) run.setPoint(static_cast<int>(i), xy[2 * i], xy[2 * i + 1]);
    painter_->drawPolyline(run);
    return;
  }
  const auto flush = [&] {
    if (run.size() >= 2) painter_->drawPolyline(run);
    run.clear();
  };
  for (std::size_t i = 1; i < count; ++i) {
    const double ax = xy[2 * i - 2], ay = xy[2 * i - 1], bx = xy[2 * i], by = xy[2 * i + 1];
    double t0 = 0, t1 = 0;
    if (!bounds.Part(ax, ay, bx, by, t0, t1)) {
      flush();
      continue;
    }
    const auto point = [&](double t) {
      return QPoint(static_cast<int>(std::lround(ax + t * (bx - ax))), static_cast<int>(std::lround(ay + t * (by - ay))));
    };
    if (t0 > 0 || run.isEmpty()) {
      flush();
      run << point(t0);
    }
    run << point(t1);
    if (t1 < 1) flush();
  }
  flush();
}

// Bresenham's walk of each segment without its end point; `plot` (x, y, on) gets each pixel with
// whether the dash pattern draws it. A segment reaching beyond the target is walked only where it can
// plot, from its cut ends rounded, the dash pattern moved on by the steps left out: its cost is the
// pixels it crosses on the target, wherever its ends lie in the integers.
template <class Plot>
void TGdiCanvas::StepPolyline(const int32_t* xy, std::size_t count, Plot plot) {
  TDashPhase dash(DashesOf(penStyle_));
  const QSize size = TargetSize();
  const TStepBounds bounds{-2, -2, size.width() + 1.0, size.height() + 1.0};
  const auto plotDashed = [&](int64_t x, int64_t y) {
    plot(static_cast<int32_t>(x), static_cast<int32_t>(y), dash.On());
    dash.Step();
  };
  for (std::size_t i = 1; i < count; ++i) {
    const int64_t x0 = xy[2 * i - 2], y0 = xy[2 * i - 1], x1 = xy[2 * i], y1 = xy[2 * i + 1];
    if (bounds.Holds(x0, y0) && bounds.Holds(x1, y1)) {
      WalkSegment(x0, y0, x1, y1, plotDashed);
      continue;
    }
    const int64_t steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    double t0 = 0, t1 = 0;
    if (!bounds.Part(double(x0), double(y0), double(x1), double(y1), t0, t1)) {
      dash.Advance(steps);
      continue;
    }
    const auto at = [&](double t, int64_t from, int64_t to) {
      return t >= 1 ? to : from + static_cast<int64_t>(std::llround(t * double(to - from)));
    };
    const int64_t skipped = static_cast<int64_t>(std::llround(t0 * double(steps)));
    dash.Advance(skipped);
    const int64_t walked = WalkSegment(at(t0, x0, x1), at(t0, y0, y1), at(t1, x0, x1), at(t1, y0, y1), plotDashed);
    dash.Advance(steps - skipped - walked);
  }
}

// The outline of a GDI box is right-1, bottom-1; Qt's one-pixel outline of QRect(x, y, w, h) covers
// w + 1 pixels.
// Sides are taken in 64 bits and kept within the integers: a box reaching from one end of them to the
// other is a box, not an overflow.
static QRect OutlineBox(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const auto side = [](int32_t a, int32_t b) {
    return static_cast<int>(std::min<int64_t>(std::abs(int64_t{b} - a) - 1, INT32_MAX));
  };
  return QRect(QPoint(std::min(left, right), std::min(top, bottom)), QSize(side(left, right), side(top, bottom)));
}

void TGdiCanvas::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  ApplyPen();
  ApplyBrush();
  HoldToTarget(left, top, right, bottom);
  painter_->drawRect(OutlineBox(left, top, right, bottom));
}

// A box's sides beyond the target are out of sight: they are brought to just outside it, where Qt draws
// what it shows (a box across the integers it drops).
void TGdiCanvas::HoldToTarget(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const {
  const QSize size = TargetSize();
  const int32_t margin = std::max(penWidth_, 1) + 2;
  const auto hold = [margin](int32_t& v, int32_t extent) { v = std::clamp(v, -margin, extent + margin); };
  hold(left, size.width());
  hold(right, size.width());
  hold(top, size.height());
  hold(bottom, size.height());
}

void TGdiCanvas::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  HoldToTarget(left, top, right, bottom);
  ApplyBrush();
  ApplyMode(TPenMode::Copy);
  painter_->setPen(Qt::NoPen);
  painter_->drawRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
}

bool TGdiCanvas::StepsCurves() const {
  return rasterOps_ && opaque_ && penMode_ != TPenMode::Copy && penWidth_ <= 1 && penStyle_ != TPenStyle::Solid;
}

void TGdiCanvas::StepCurve(const QPainterPath& curve) {
  std::vector<int32_t> xy;
  for (const QPolygonF& part : curve.toSubpathPolygons()) {
    xy.clear();
    for (const QPointF& p : part) xy.insert(xy.end(), {int32_t(std::lround(p.x())), int32_t(std::lround(p.y()))});
    Polyline(xy.data(), static_cast<std::size_t>(part.size()));
  }
}

void TGdiCanvas::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const QRect box = OutlineBox(left, top, right, bottom);
  if (!StepsCurves()) {
    ApplyPen();
    ApplyBrush();
    painter_->drawEllipse(box);
    return;
  }
  if (brushStyle_ != TBrushStyle::Clear) {
    ApplyBrush();
    ApplyMode(penMode_);
    painter_->setPen(Qt::NoPen);
    painter_->drawEllipse(box);
  }
  QPainterPath outline;
  outline.addEllipse(QRectF(box));
  StepCurve(outline);
}

void TGdiCanvas::Arc(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t xStart, int32_t yStart,
                     int32_t xEnd, int32_t yEnd) {
  const QRect box = OutlineBox(left, top, right, bottom);
  const double cx = (static_cast<double>(left) + right) / 2.0, cy = (static_cast<double>(top) + bottom) / 2.0;
  const double rx = std::fabs(double(right) - left) / 2.0, ry = std::fabs(double(bottom) - top) / 2.0;
  if (rx <= 0 || ry <= 0) return;
  const double start = ParamAngleDegrees(xStart - cx, cy - yStart, rx, ry);
  double span = ParamAngleDegrees(xEnd - cx, cy - yEnd, rx, ry) - start;
  while (span <= 0) span += 360.0; // the same ray twice is the whole ellipse
  if (StepsCurves()) {
    QPainterPath arc;
    arc.arcMoveTo(QRectF(box), start);
    arc.arcTo(QRectF(box), start, span);
    StepCurve(arc);
    return;
  }
  ApplyPen();
  painter_->drawArc(box, static_cast<int>(std::lround(start * 16)), static_cast<int>(std::lround(span * 16)));
}

void TGdiCanvas::SetPixel(int32_t x, int32_t y, COLORREF color) {
  painter_->setCompositionMode(QPainter::CompositionMode_Source);
  painter_->fillRect(QRect(x, y, 1, 1), Colour(color));
}

void TGdiCanvas::SetFont(const TFontSpec& wanted) {
  *font_ = QFontOf(wanted);
  escapement_ = wanted.escapement;
}

int32_t TGdiCanvas::AlignOffset(int32_t advance, TTextAlign align) {
  if (align == TTextAlign::Centre) return -advance / 2;
  if (align == TTextAlign::Right) return -advance;
  return 0;
}

void TGdiCanvas::TextOut(int32_t x, int32_t y, const std::string& text, TTextAlign align) {
  const QString string = QString::fromStdString(text);
  const int32_t dx = AlignOffset(QFontMetrics(*font_).horizontalAdvance(string), align);
  painter_->save();
  painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter_->setBackgroundMode(Qt::TransparentMode);
  painter_->setPen(Colour(penColor_));
  painter_->setFont(*font_);
  painter_->translate(x, y);
  painter_->rotate(-escapement_ / 10.0);
  painter_->drawText(dx, 0, string);
  painter_->restore();
}

void TGdiCanvas::StrokeTextOutline(int32_t x, int32_t y, const std::string& text, TTextAlign align) {
  const QString string = QString::fromStdString(text);
  QPainterPath outline;
  outline.addText(AlignOffset(QFontMetrics(*font_).horizontalAdvance(string), align), 0, *font_, string);
  QTransform turn;
  turn.translate(x, y);
  turn.rotate(-escapement_ / 10.0);
  ApplyPen();
  // The stroke is filled as one region, so the raster operation meets every pixel once.
  painter_->strokePath(turn.map(outline), painter_->pen());
}

TTextExtent TGdiCanvas::TextExtent(const std::string& text) const { return ExtentIn(QFontMetrics(*font_), text); }

int32_t TGdiCanvas::FontDescent() const { return QFontMetrics(*font_).descent(); }

TTextMetrics MeasureText(const TFontSpec& font, const std::string& text) {
  const QFontMetrics metrics(QFontOf(font));
  return {ExtentIn(metrics, text), metrics.descent()};
}

void TGdiCanvas::DrawSprite(int32_t x, int32_t y, const QImage& andMask, const QImage& xorImage) {
  if (!rasterOps_) return;
  painter_->setCompositionMode(QPainter::RasterOp_SourceAndDestination);
  painter_->drawImage(x, y, andMask);
  painter_->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter_->drawImage(x, y, xorImage);
}

} // namespace GdiCanvas
