// The base of every draw target: options, the device clip rectangle and the conversions between
// the three spaces. It draws nothing: every drawing operation answers kNotImplemented. A derived
// target sets the zoomer and space transform it wants the conversions to use (both borrowed, never
// released here) and overrides what it can draw.
#pragma once

#include "Fundal/IStdInterfaceImp.h"
#include "Pictal/IGfxDrawTarget.h"

namespace Pictal {

class IGfxRotoTrans;
class IGfxZoomer;

class IGfxDrawTargetImp : public IGfxDrawTarget, public virtual Fundal::IStdInterfaceImp {
public:
  static const char* const ClassID;

  // Option 0 is 0, clipping on, no zoomer or transform, clip rectangle (0, 0)-(16384, 16384).
  IGfxDrawTargetImp() = default;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetOption(uint32_t id, int32_t* value) override;
  int32_t SetOption(uint32_t id, int32_t value) override;
  int32_t CvtSpace2Drawing(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) override;
  int32_t CvtDrawing2Space(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) override;
  int32_t CvtDrawing2Device(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) override;
  int32_t CvtDevice2Drawing(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) override;
  int32_t CvtSpace2Device(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) override;
  int32_t CvtDevice2Space(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) override;
  int32_t QueryCap(uint32_t capability) override;
  int32_t QueryInfo(uint32_t id, void* out) override;
  int32_t GetDevClipRect(Fundal::T_RECT2D* rect) override;
  int32_t SetDevClipRect(const Fundal::T_RECT2D* rect) override;
  int32_t BeginVistaraGroup(void* object, uint32_t flags) override;
  int32_t EndVistaraGroup(void* object) override;
  int32_t GetColor(uint32_t* color) override;
  int32_t SetColor(uint32_t color) override;
  int32_t GetLineWidth(int32_t* width) override;
  int32_t SetLineWidth(int32_t width) override;
  int32_t Point(const Fundal::T_POINT2D* p, uint32_t flags) override;
  int32_t Line(const Fundal::T_POINT2D* p1, const Fundal::T_POINT2D* p2, uint32_t flags) override;
  int32_t Circle(const Fundal::T_POINT2D* centre, double radius, uint32_t flags) override;
  int32_t Arc3P(const Fundal::T_POINT2D* p1, const Fundal::T_POINT2D* p2, const Fundal::T_POINT2D* p3,
                uint32_t flags) override;
  int32_t Triangle(const Fundal::T_POINT2D* p1, const Fundal::T_POINT2D* p2, const Fundal::T_POINT2D* p3,
                   uint32_t flags) override;
  int32_t Text2P(const Fundal::T_POINT2D* p1, const Fundal::T_POINT2D* p2, const char* text,
                 const GfxDrawTargetText2PFontSettings* font, uint32_t flags) override;
  int32_t BeginHatch(Stripel::HatchID_Dummy* pattern, uint32_t fillMode, double scale,
                     double angleRad) override;
  int32_t HatchVertex(uint32_t path, uint16_t value, uint16_t secondValue, double x, double y) override;
  int32_t EndHatch() override;
  int32_t GetText2PBox(const Fundal::T_POINT2D* p1, const Fundal::T_POINT2D* p2, const char* text,
                       const GfxDrawTargetText2PFontSettings* font, Fundal::T_POINT2D* corners) override;
  int32_t DrawHandle(const Fundal::T_POINT2D* p) override;

  // -- Device clipping for derived targets ------------------------------------------------
  // True when the device point is to be drawn: clipping off, or inside the clip rectangle with its
  // border.
  bool DevClipPoint(const Fundal::T_POINT2D& p) const;
  // True with the visible part in the outs (Liang-Barsky), or with clipping off and the ends
  // unchanged; false with the unclipped ends in the outs when nothing is visible.
  bool DevClipLine(const Fundal::T_POINT2D& p1, const Fundal::T_POINT2D& p2, Fundal::T_POINT2D& out1,
                   Fundal::T_POINT2D& out2) const;

protected:
  IGfxZoomer* zoomer_ = nullptr;
  IGfxRotoTrans* spaceTransform_ = nullptr;

private:
  int32_t coordinateMode_ = 0;
  bool devClipping_ = true;
  Fundal::T_RECT2D devClipRect_{0.0, 0.0, 16384.0, 16384.0};
};

} // namespace Pictal
