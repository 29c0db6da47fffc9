// A canvas that draws by the old GDI pixel rules over a QPainter, antialiasing off, so that what the
// image windows draw lands on the same pixels as on the system it comes from:
// - colours are COLORREF values 0x00BBGGRR;
// - a line omits its last pixel, and a polyline draws each shared vertex once; a line reaching beyond
//   the target costs only the pixels it crosses there, wherever its ends lie in the integers;
// - Rectangle and Ellipse (left, top, right, bottom) cover left..right-1 and top..bottom-1; a
//   rectangle's sides beyond the target are brought to its edge, where they are out of sight;
// - Arc runs counter-clockwise from the ray through the start point to the ray through the end point;
// - pens of width 0 or 1 are one pixel wide, with the dash patterns 18-6, 3-3, 9-6-3-6 and
//   9-3-3-3-3-3 in pixels; wider pens are solid with round ends;
// - the exclusive-or and not pen modes work only on image targets (QImage): a PDF or printer engine
//   claims raster operations but cannot do them, so on other targets they draw as copy;
// - an opaque background fills the gaps of dashed pens and of hatch brushes; in a raster mode each
//   pixel of a dashed line or curve takes the dash or the gap, never both.
// The painter is held from construction to destruction: the target must outlive the canvas.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class QColor;
class QFont;
class QImage;
class QPaintDevice;
class QPainterPath;
class QPainter;
class QSize;

namespace GdiCanvas {

using COLORREF = uint32_t;

enum class TPenStyle : uint8_t { Solid, Dash, Dot, DashDot, DashDotDot };
enum class TPenMode : uint8_t { Copy, Xor, Not };
enum class TBrushStyle : uint8_t { Solid, Clear, DiagCross };
enum class TBkMode : uint8_t { Transparent, Opaque };
enum class TTextAlign : uint8_t { Left, Centre, Right }; // always on the base line

struct TFontSpec {
  std::string face;   // Windows family names are mapped by the program's font set-up
  int32_t height = 0; // pixels; the character height whatever the sign
  int32_t weight = 400;
  bool italic = false;
  bool underline = false;
  int32_t escapement = 0; // tenths of a degree, counter-clockwise
};

struct TTextExtent {
  int32_t width;
  int32_t height;
};

// A text's extent with the descent below its base line, in pixels.
struct TTextMetrics {
  TTextExtent extent;
  int32_t descent;
};

// What TextOut of `text` in `font` covers, as any canvas measures it (the escapement aside): the glyphs'
// size does not depend on the target, so it is measured without one, as a hit test measures a text that
// a display list draws later.
TTextMetrics MeasureText(const TFontSpec& font, const std::string& text);

class TGdiCanvas {
public:
  explicit TGdiCanvas(QImage& target);
  explicit TGdiCanvas(QPaintDevice& target);
  ~TGdiCanvas();
  TGdiCanvas(const TGdiCanvas&) = delete;
  TGdiCanvas& operator=(const TGdiCanvas&) = delete;

  bool CanRasterOp() const { return rasterOps_; }
  // Every colour set from now on is drawn as its grey, as a printer set to print in grey prints it (a
  // PDF writer has no grey mode of its own). Set before anything is drawn.
  void SetGrey(bool grey) { grey_ = grey; }

  void SetPenColor(COLORREF color);
  void SetPenWidth(int32_t width);
  void SetPenStyle(TPenStyle style);
  void SetPenMode(TPenMode mode);
  COLORREF PenColor() const { return penColor_; }
  int32_t PenWidth() const { return penWidth_; }
  TPenStyle PenStyle() const { return penStyle_; }
  TPenMode PenMode() const { return penMode_; }

  void SetBrushColor(COLORREF color);
  void SetBrushStyle(TBrushStyle style);
  void SetBrushOrigin(int32_t x, int32_t y);
  void SetBkMode(TBkMode mode);
  void SetBkColor(COLORREF color);

  void MoveTo(int32_t x, int32_t y);
  void LineTo(int32_t x, int32_t y);
  void Polyline(const int32_t* xy, std::size_t count); // count points, x and y interleaved
  void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom); // brush only, no pen
  void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void Arc(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t xStart, int32_t yStart,
           int32_t xEnd, int32_t yEnd);
  void SetPixel(int32_t x, int32_t y, COLORREF color);

  void SetFont(const TFontSpec& font);
  // Text in the pen colour with its base line through (x, y), turned by the font's escapement.
  void TextOut(int32_t x, int32_t y, const std::string& text, TTextAlign align = TTextAlign::Left);
  // The outline of the glyphs TextOut would draw, stroked with the current pen in the current mode
  // (a path's one stroke: where the outline crosses itself no pixel is drawn twice).
  void StrokeTextOutline(int32_t x, int32_t y, const std::string& text, TTextAlign align = TTextAlign::Left);
  TTextExtent TextExtent(const std::string& text) const;
  int32_t FontDescent() const;

  // The sprite rule: the target is ANDed with the mask, then XORed with the image (both RGB32).
  void DrawSprite(int32_t x, int32_t y, const QImage& andMask, const QImage& xorImage);

  QPainter& Painter() { return *painter_; }
  // The target's size in pixels (empty without a device): what a drawing onto it can show.
  QSize TargetSize() const;

private:
  void ApplyPen();
  void ApplyBrush();
  void ApplyMode(TPenMode mode);

  // The pen-start offset along the base line of a text of `advance` pixels.
  static int32_t AlignOffset(int32_t advance, TTextAlign align);

  // Whether a curve is flattened and stepped like a polyline: a one-pixel dashed pen on an opaque
  // background in a raster mode, where Qt would put the dashes over a background line.
  bool StepsCurves() const;
  void StepCurve(const QPainterPath& curve);

  // The box's sides held to the target and a pen around it.
  void HoldToTarget(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;
  // A polyline drawn by Qt's pen (wide pens, and solid lines on paper).
  void QtPolyline(const int32_t* xy, std::size_t count);

  template <class Plot>
  void StepPolyline(const int32_t* xy, std::size_t count, Plot plot);

  // The Qt colour a COLORREF is drawn in, grey when the canvas draws in grey.
  uint32_t Rgb(COLORREF color) const;
  QColor Colour(COLORREF color) const;

  std::unique_ptr<QPainter> painter_;
  bool rasterOps_;
  bool grey_ = false;
  // One-pixel lines into an RGB32 image are written straight into its rows (null for other targets).
  uint32_t* pixels_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::ptrdiff_t stride_ = 0; // in pixels
  COLORREF bkColor_ = 0xFFFFFF;
  bool opaque_ = false;
  COLORREF penColor_ = 0;
  int32_t penWidth_ = 0;
  TPenStyle penStyle_ = TPenStyle::Solid;
  TPenMode penMode_ = TPenMode::Copy;
  COLORREF brushColor_ = 0xFFFFFF;
  TBrushStyle brushStyle_ = TBrushStyle::Solid;
  int32_t curX_ = 0;
  int32_t curY_ = 0;
  std::unique_ptr<QFont> font_;
  int32_t escapement_ = 0;
};

// COLORREF to Qt's colour and back.
uint32_t ToQRgb(COLORREF color);
COLORREF FromQRgb(uint32_t rgb);
// The opaque grey of a Qt colour, by the weights Qt's printing gives the grey mode (qGray).
uint32_t GreyQRgb(uint32_t rgb);

} // namespace GdiCanvas
