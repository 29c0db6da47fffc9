// The base of the program's CAD draw targets: Pictal's draw target (its conversions, options, clip
// rectangle and the drawing operations, which answer kNotImplemented until a target overrides them)
// with line-style operations that answer kNotImplemented. A derived target supplies IsScreenTarget.
//
// Pictal's target and ICADDrawTarget each bring an IGfxDrawTarget part; every IGfxDrawTarget operation
// is overridden here once, handing the call to Pictal's implementation, so both parts answer alike and
// a derived target overrides an operation for both.
#pragma once

#include "Pictal/IGfxDrawTargetImp.h"
#include "Planora/ICADDrawTarget.h"

namespace Planora {

class ICADDrawTargetImp : public ICADDrawTarget, public virtual Pictal::IGfxDrawTargetImp {
public:
  // Answers the ICADDrawTarget interface.
  static const char* const ClassID;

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
                 const Pictal::GfxDrawTargetText2PFontSettings* font, uint32_t flags) override;
  int32_t BeginHatch(Stripel::HatchID_Dummy* pattern, uint32_t fillMode, double scale,
                     double angleRad) override;
  int32_t HatchVertex(uint32_t path, uint16_t value, uint16_t secondValue, double x, double y) override;
  int32_t EndHatch() override;
  int32_t GetText2PBox(const Fundal::T_POINT2D* p1, const Fundal::T_POINT2D* p2, const char* text,
                       const Pictal::GfxDrawTargetText2PFontSettings* font,
                       Fundal::T_POINT2D* corners) override;
  int32_t DrawHandle(const Fundal::T_POINT2D* p) override;

  int32_t GetLineStyle(char* buffer, uint32_t* length) override;
  int32_t SetLineStyle(const char* name) override;
  int32_t IsScreenTarget() override = 0;
};

} // namespace Planora
