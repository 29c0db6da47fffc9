// The CAD draw target of the source-image window: its vanishing lines, optical axis and control points
// are points and lines, recorded into the window's display list (one group per entity) or, while the
// window has no list, drawn on its paint box. A source image has no world coordinates: space and
// drawing coordinates are the same, and points are always taken as space points.
//
// Points and lines are cut to the target's reach (ZoomedFrame.h) in doubles: all the list's window can
// scroll to, or the window's pixels.
//
// The window's zoomer, scroll bars and display list are read from the window at every call; the
// target keeps no colour, width or line style of its own (the colour lives in the list or, for canvas
// drawing, in the pen the target sets up for each figure).
#pragma once

#include <cstdint>

#include "imagewindows/TImageWindowDrawTarget.h"
#include "imagewindows/ZoomedFrame.h"

namespace Vantor {

class TBaseImageForm;

class ISrcImgDrawTargetImp : public TImageWindowDrawTarget {
public:
  static const char* const ClassID;

  // `window` is not owned and must outlive the target. Option 0 starts at 0. Make it with new; it is
  // reference counted.
  explicit ISrcImgDrawTargetImp(TBaseImageForm* window);

  void* CastTo(Fundal::ClassIdRef classId) override;

  // Copies.
  int32_t CvtSpace2Drawing(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) override;
  int32_t CvtDrawing2Space(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) override;
  // Zoomed points with a display list, window points without.
  int32_t CvtDrawing2Device(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) override;
  // The input is a window point.
  int32_t CvtDevice2Drawing(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) override;
  int32_t CvtSpace2Device(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) override;
  int32_t CvtDevice2Space(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) override;

  // Without a list the canvas pen's colour; with a list the output is left as it is.
  int32_t GetColor(uint32_t* color) override;
  // With a list a pen-colour op; else the canvas pen and brush colour.
  int32_t SetColor(uint32_t color) override;
  // Nothing (the output is not written); kOk.
  int32_t GetLineWidth(int32_t* width) override;
  int32_t SetLineWidth(int32_t width) override;
  // Points and lines take space points whatever option 0 says.
  // A cross of half size ceil(4 x zoom); on the canvas width 0, or 2 for flags 1.
  int32_t Point(const Fundal::T_POINT2D* p, uint32_t flags) override;
  // On the canvas the segment ends in the crosses of Point at both ends.
  int32_t Line(const Fundal::T_POINT2D* p1, const Fundal::T_POINT2D* p2, uint32_t flags) override;
  // Circles, arcs, triangles, texts, hatches and text boxes answer kNotImplemented.
  int32_t Circle(const Fundal::T_POINT2D* centre, double radius, uint32_t flags) override;
  int32_t Arc3P(const Fundal::T_POINT2D* p1, const Fundal::T_POINT2D* p2, const Fundal::T_POINT2D* p3,
                uint32_t flags) override;
  int32_t Text2P(const Fundal::T_POINT2D* p1, const Fundal::T_POINT2D* p2, const char* text,
                 const Pictal::GfxDrawTargetText2PFontSettings* font, uint32_t flags) override;
  int32_t BeginHatch(Stripel::HatchID_Dummy* pattern, uint32_t fillMode, double scale, double angleRad) override;
  int32_t HatchVertex(uint32_t path, uint16_t value, uint16_t secondValue, double x, double y) override;
  int32_t EndHatch() override;
  int32_t GetText2PBox(const Fundal::T_POINT2D* p1, const Fundal::T_POINT2D* p2, const char* text,
                       const Pictal::GfxDrawTargetText2PFontSettings* font, Fundal::T_POINT2D* corners) override;
  // Draws nothing; kOk.
  int32_t DrawHandle(const Fundal::T_POINT2D* p) override;
  // Always 1.
  int32_t IsScreenTarget() override;

private:
  Vistara::IDisplayList* List() const override;
  int32_t ToPixel(const Fundal::T_POINT2D* in, Fundal::T_IPOINT2D* out);
  // Device points: zoomed with a list, window points without (grown by `around`).
  Fundal::T_RECT2D Reach(double around = kPenReach) const;
  // Whether the cross of half size n at the device point can be seen.
  bool CrossInReach(const Fundal::T_POINT2D& at, int32_t n) const;
  // Draws on the window with the canvas colour, width 0 (flags 1: 2) in copy mode; nothing before the
  // box's first paint (the next one composes from the drawing anyway).
  template <class Draw>
  void OnCanvas(uint32_t flags, Draw draw);

  TBaseImageForm* window_;
  uint32_t canvasColor_ = 0;
};

} // namespace Vantor
