// The CAD draw target of the rectified-image window and of printing a rectified image. It turns entity
// points (space or drawing coordinates, by option 0) into device points and either records the figures
// into the window's display list, one group per entity, or, without a display list, draws them on a
// canvas: the window's, or the printer's page.
//
// Device frames: with a display list, zoomed-image pixels (what the list records); with a paint box and
// no list, window pixels (zoomed + 8212 - scroll position); with neither, the page of a print through its
// map (the photo's: each image axis at its own scale), or zoomed pixels where no page is given.
// Paper has no exclusive-or or "not" mode: while printing, the highlight pens, the text boxes and the
// handles draw in copy mode.
//
// What can be drawn is the target's reach (ZoomedFrame.h): with a list all its window can scroll to, on a
// canvas its pixels. Every figure is cut to it in doubles before its points become integers: a line
// keeps its part there in its direction, a circle or arc larger than the reach walks only its stretches
// in it (in the steps its count rules give), a text is drawn only where it can reach in, a hatch's paths
// are cut to it. So a figure of any size costs the view's work, never its own, and a cut figure's
// group keeps in its box the part of the figure's box in the reach (where picks look for it).
//
// The owner fills the parameter record and keeps it alive as long as the target; the target keeps only
// its address and reads it at every call, so fields may change between calls. Nothing is owned.
#pragma once

#include <cstdint>
#include <vector>

#include "imagewindows/DrawTargetShapes.h"
#include "imagewindows/TImageWindowDrawTarget.h"
#include "imagewindows/TPageFromImage.h"
#include "imagewindows/ZoomedFrame.h"

namespace GdiCanvas {
class TGdiCanvas;
}
namespace Pictal {
class IGfxRotoTrans;
class IGfxZoomer;
} // namespace Pictal
namespace Pixora {
class IBaseImage;
}

namespace Vantor {

class IVantorDisplayList;
class TScrollPaintBox;

// Flag of TRctfdImgDrawTargetParms::flags: the target draws a print.
inline constexpr uint32_t kDrawTargetPrinting = 0x1;

struct TRctfdImgDrawTargetParms {
  GdiCanvas::TGdiCanvas* canvas;     // canvas drawing and text measuring; may be null with a list
  IVantorDisplayList* displayList;   // null: draw on the canvas
  Pictal::IGfxZoomer* zoomer;        // every conversion to or from the device but a page's
  Pictal::IGfxRotoTrans* transform;  // image to world; null: space is drawing
  TScrollPaintBox* paintBox;         // null when printing
  const TPageFromImage* page;        // a print's map to its page, used without paint box and list
  Pixora::IBaseImage* rasterImage;   // its vertical resolution sizes texts; null counts as 10 dpi
  uint32_t flags;                    // kDrawTargetPrinting
};

class IRctfdImgDrawTargetImp : public TImageWindowDrawTarget {
public:
  static const char* const ClassID;

  // Option 0 starts at 0, colour 0, width -1, no line style. Make it with new; it is reference
  // counted. Queries, capabilities and triangles answer kNotImplemented (the base's).
  explicit IRctfdImgDrawTargetImp(const TRctfdImgDrawTargetParms* parms);

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t CvtSpace2Drawing(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) override;
  int32_t CvtDrawing2Space(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) override;
  // Without a zoomer (or a page) kFailed.
  int32_t CvtDrawing2Device(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) override;
  // The input is a window point whenever there is a paint box (a mouse position); otherwise the inverse
  // of CvtDrawing2Device.
  int32_t CvtDevice2Drawing(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) override;
  int32_t CvtSpace2Device(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) override;
  int32_t CvtDevice2Space(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) override;

  // With a list the output is left as it is (the colour lives in the list).
  int32_t GetColor(uint32_t* color) override;
  int32_t SetColor(uint32_t color) override;
  // 0 is kept as -1 and recorded as 0.
  int32_t GetLineWidth(int32_t* width) override;
  int32_t SetLineWidth(int32_t width) override;
  int32_t Point(const Fundal::T_POINT2D* p, uint32_t flags) override;
  int32_t Line(const Fundal::T_POINT2D* p1, const Fundal::T_POINT2D* p2, uint32_t flags) override;
  int32_t Circle(const Fundal::T_POINT2D* centre, double radius, uint32_t flags) override;
  // Start, end and a point of the arc between them; collinear points kFailed. On a page whose axes
  // differ in scale the arc is walked as the list records it: its image there is no circle's.
  int32_t Arc3P(const Fundal::T_POINT2D* start, const Fundal::T_POINT2D* end, const Fundal::T_POINT2D* onArc,
                uint32_t flags) override;
  // An empty text draws nothing. On a canvas a font of 3 pixels or less is drawn as the line p1-p2
  // unless flags bit 28 is set. On a page the text runs along the page's image of p1-p2, as high as the
  // page shows a band of its height across it.
  int32_t Text2P(const Fundal::T_POINT2D* p1, const Fundal::T_POINT2D* p2, const char* text,
                 const Pictal::GfxDrawTargetText2PFontSettings* font, uint32_t flags) override;
  // The scale and angle are the pattern's in world units, turned into image pixels through the
  // transform (and on a page through its map). The vertices are collected until EndHatch (a vertex the
  // figure has no memory for: kOutOfMemory); with a list the hatch is recorded there, its paths cut to
  // the reach (HatchPathsInReach) and the list's answer given; on a canvas (a page) it is hatched through
  // the program's hatch registry in the current colour and width, over the reach. Neither: kFailed.
  int32_t BeginHatch(Stripel::HatchID_Dummy* pattern, uint32_t fillMode, double scale, double angleRad) override;
  int32_t HatchVertex(uint32_t path, uint16_t value, uint16_t secondValue, double x, double y) override;
  int32_t EndHatch() override;
  // The text's box as its font measures it (null or empty text: "|g"), with or without a canvas, its
  // corners in drawing coordinates: (0, d), (w, d), (w, d - h), (0, d - h) of the measured size and
  // descent (device y down), turned to the text's direction and anchored by its alignment. No zoomer
  // (nor page): kFailed.
  int32_t GetText2PBox(const Fundal::T_POINT2D* p1, const Fundal::T_POINT2D* p2, const char* text,
                       const Pictal::GfxDrawTargetText2PFontSettings* font, Fundal::T_POINT2D* corners) override;
  // On a canvas a 7 x 7 yellow box with a blue exclusive-or border; with a list nothing.
  int32_t DrawHandle(const Fundal::T_POINT2D* p) override;

  int32_t GetLineStyle(char* buffer, uint32_t* length) override;
  int32_t SetLineStyle(const char* name) override;
  // 0 while printing, 1 otherwise.
  int32_t IsScreenTarget() override;

private:
  Vistara::IDisplayList* List() const override;
  // The page map the device points are on: the parameters' page without list and paint box, else null.
  const TPageFromImage* Page() const;
  // Device pixels an image pixel for what has one size both ways: the zoom, or the page's symbol scale.
  double Zoom() const;
  // The recorded font height of the settings at `zoom` and the raster image's vertical resolution.
  int16_t FontHeight(const Pictal::GfxDrawTargetText2PFontSettings& font, double zoom) const;
  // A text's direction on the device (counter-clockwise, y up, as TextAngle) and the zoom of its height.
  struct TTextLook {
    double angleRad, zoom;
  };
  int32_t TextLook(const Fundal::T_POINT2D& p1, const Fundal::T_POINT2D& p2, TTextLook* out);
  bool Printing() const { return (parms_->flags & kDrawTargetPrinting) != 0; }
  // What CvtDrawing2Device adds to a zoomed point.
  Fundal::T_POINT2D DeviceOffset() const;
  // The inverse of CvtDrawing2Device.
  int32_t DeviceToDrawing(const Fundal::T_POINT2D& device, Fundal::T_POINT2D* drawing);
  // The entity point in drawing coordinates by option 0; kFailed for option 2.
  int32_t ToDrawing(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out);
  // The entity point to device by option 0; kFailed for option 2 or a point that is not finite.
  int32_t ToDevice(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out);
  int32_t ToPixel(const Fundal::T_POINT2D* in, Fundal::T_IPOINT2D* out);
  // The canvas pen for drawing flags bits 0-2 (0 normal, 1 highlighted); `point` draws width 0.
  void PreparePen(GdiCanvas::TGdiCanvas& canvas, uint32_t flags, bool point) const;
  int32_t DrawFigure(const Fundal::T_IPOINT2D* points, std::size_t count, uint32_t flags);
  // What can be drawn, in device points: with a list all its window can scroll to (ZoomedReach), on a
  // canvas its pixels grown by `around` (PixelsReach); nothing without either.
  Fundal::T_RECT2D Reach(double around = kPenReach) const;
  // The polyline of device points cut to the reach (on a canvas to kLineReach around it), each run drawn
  // with DrawFigure.
  int32_t DrawInReach(const Fundal::T_POINT2D* points, std::size_t count, uint32_t flags);
  // With a list: the open group's box takes in the part of `figureBox` in the reach.
  void WidenGroup(const Fundal::T_RECT2D& figureBox);
  // A circle of entity space and its device image c + u cos t + v sin t at the entity angle t (exact
  // for the affine maps the window and the page draw through).
  struct TDeviceArc {
    Fundal::T_POINT2D centre;
    double radius;
    Fundal::T_POINT2D c, u, v;
  };
  int32_t DeviceArc(const Fundal::T_POINT2D& centre, double radius, TDeviceArc* out);
  // Whether the arc from `startRad` over `sweepRad` lies wholly in the reach: by its whole ellipse's
  // bound first (every figure at zoom to extents, with no trigonometry), else by its own box, which `box`
  // then receives.
  bool ArcInReach(const TDeviceArc& arc, double startRad, double sweepRad, Fundal::T_RECT2D& box) const;
  // Walks the stretches of the arc from `startRad` over `sweepRad` that lie in the reach.
  int32_t WalkStretches(const TDeviceArc& arc, double startRad, double sweepRad, double step,
                        const Fundal::T_POINT2D* last, uint32_t flags);
  int32_t CanvasArcInReach(const Fundal::T_POINT2D& start, const Fundal::T_POINT2D& end,
                           const Fundal::T_POINT2D& onArc, double deviceRadius, uint32_t flags);
  // The device radius of a circle: the distance of the device points of centre and centre + (r, r)
  // over sqrt 2.
  int32_t DeviceRadius(const Fundal::T_POINT2D& centre, double radius, double* out);
  // scratch_ holds the n device pixels at start + sweep x k / n (k < n) and room for one more.
  int32_t WalkArc(const Fundal::T_POINT2D& centre, double radius, double startRad, double sweepRad, int32_t n);
  // The arc walked in pieces as the list records it; drawn on a canvas with `flags`.
  int32_t WalkedArc(const Fundal::T_POINT2D& start, const Fundal::T_POINT2D& end, const Fundal::T_POINT2D& onArc,
                    uint32_t flags);
  int32_t CanvasArc(const Fundal::T_POINT2D& start, const Fundal::T_POINT2D& end, const Fundal::T_POINT2D& onArc,
                    uint32_t flags);
  // The pattern's scale and angle in image pixels for `scale` and `angleRad` in world units; the same
  // without a transform.
  void DrawingHatchLook(double scale, double angleRad, double* drawingScale, double* drawingAngleRad);
  int32_t CanvasText(const Fundal::T_POINT2D* p1, const Fundal::T_POINT2D* p2, const Fundal::T_IPOINT2D& d1,
                     const Fundal::T_IPOINT2D& d2, const char* text,
                     const Pictal::GfxDrawTargetText2PFontSettings& font, uint32_t flags);

  const TRctfdImgDrawTargetParms* parms_;
  uint32_t color_ = 0;
  int32_t lineWidth_ = -1;
  char lineStyle_[256] = {};
  uint8_t canvasPenStyle_ = 0;
  std::vector<Fundal::T_IPOINT2D> scratch_; // the points of one circle or arc
  THatchOnCanvas hatch_;                     // the hatch being collected, in device points
};

} // namespace Vantor
