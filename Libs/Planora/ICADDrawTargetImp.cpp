/*
 * Joins Pictal's ready draw target with the line-style interface, so that a derived target has one
 * final version of each graphics operation. A call arriving through either IGfxDrawTarget part
 * lands in the override here, which passes its arguments on unchanged and returns Pictal's answer
 * as it is. No state is kept at this level: colour, width, options and clip rectangle are left to
 * Pictal's base. The line-style pair has no such base to fall back on and answers kNotImplemented
 * until a target supplies it.
 */
#include "Planora/ICADDrawTargetImp.h"

#include "Fundal/ResultCodes.h"

namespace Planora {

// The identity is the address of this variable, as CastTo compares `&ClassID`; the text plays no
// part in the match.
const char* const ICADDrawTargetImp::ClassID = "ICADDrawTargetImp";

// Converts to the ICADDrawTarget part before the pointer becomes void*, since a caller can only
// cast it back to that same type. The object has several base parts, so plain `this` need not be
// that part's address. Other ids go on to Pictal's base.
void* ICADDrawTargetImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ICADDrawTarget*>(this);
  return IGfxDrawTargetImp::CastTo(classId);
}

// The qualified name calls Pictal's version directly; an unqualified call would be virtual and
// come back to this override without end. The same holds for the forwarders that follow.
int32_t ICADDrawTargetImp::GetOption(uint32_t id, int32_t* value) {
  return IGfxDrawTargetImp::GetOption(id, value);
}
int32_t ICADDrawTargetImp::SetOption(uint32_t id, int32_t value) {
  return IGfxDrawTargetImp::SetOption(id, value);
}
int32_t ICADDrawTargetImp::CvtSpace2Drawing(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) {
  return IGfxDrawTargetImp::CvtSpace2Drawing(in, out);
}
int32_t ICADDrawTargetImp::CvtDrawing2Space(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) {
  return IGfxDrawTargetImp::CvtDrawing2Space(in, out);
}
int32_t ICADDrawTargetImp::CvtDrawing2Device(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) {
  return IGfxDrawTargetImp::CvtDrawing2Device(in, out);
}
int32_t ICADDrawTargetImp::CvtDevice2Drawing(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) {
  return IGfxDrawTargetImp::CvtDevice2Drawing(in, out);
}
int32_t ICADDrawTargetImp::CvtSpace2Device(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) {
  return IGfxDrawTargetImp::CvtSpace2Device(in, out);
}
int32_t ICADDrawTargetImp::CvtDevice2Space(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) {
  return IGfxDrawTargetImp::CvtDevice2Space(in, out);
}
int32_t ICADDrawTargetImp::QueryCap(uint32_t capability) { return IGfxDrawTargetImp::QueryCap(capability); }
int32_t ICADDrawTargetImp::QueryInfo(uint32_t id, void* out) { return IGfxDrawTargetImp::QueryInfo(id, out); }
int32_t ICADDrawTargetImp::GetDevClipRect(Fundal::T_RECT2D* rect) {
  return IGfxDrawTargetImp::GetDevClipRect(rect);
}
int32_t ICADDrawTargetImp::SetDevClipRect(const Fundal::T_RECT2D* rect) {
  return IGfxDrawTargetImp::SetDevClipRect(rect);
}
int32_t ICADDrawTargetImp::BeginVistaraGroup(void* object, uint32_t flags) {
  return IGfxDrawTargetImp::BeginVistaraGroup(object, flags);
}
int32_t ICADDrawTargetImp::EndVistaraGroup(void* object) {
  return IGfxDrawTargetImp::EndVistaraGroup(object);
}
int32_t ICADDrawTargetImp::GetColor(uint32_t* color) { return IGfxDrawTargetImp::GetColor(color); }
int32_t ICADDrawTargetImp::SetColor(uint32_t color) { return IGfxDrawTargetImp::SetColor(color); }
int32_t ICADDrawTargetImp::GetLineWidth(int32_t* width) { return IGfxDrawTargetImp::GetLineWidth(width); }
int32_t ICADDrawTargetImp::SetLineWidth(int32_t width) { return IGfxDrawTargetImp::SetLineWidth(width); }
int32_t ICADDrawTargetImp::Point(const Fundal::T_POINT2D* p, uint32_t flags) {
  return IGfxDrawTargetImp::Point(p, flags);
}
int32_t ICADDrawTargetImp::Line(const Fundal::T_POINT2D* p1, const Fundal::T_POINT2D* p2, uint32_t flags) {
  return IGfxDrawTargetImp::Line(p1, p2, flags);
}
int32_t ICADDrawTargetImp::Circle(const Fundal::T_POINT2D* centre, double radius, uint32_t flags) {
  return IGfxDrawTargetImp::Circle(centre, radius, flags);
}
int32_t ICADDrawTargetImp::Arc3P(const Fundal::T_POINT2D* p1, const Fundal::T_POINT2D* p2,
                                 const Fundal::T_POINT2D* p3, uint32_t flags) {
  return IGfxDrawTargetImp::Arc3P(p1, p2, p3, flags);
}
int32_t ICADDrawTargetImp::Triangle(const Fundal::T_POINT2D* p1, const Fundal::T_POINT2D* p2,
                                    const Fundal::T_POINT2D* p3, uint32_t flags) {
  return IGfxDrawTargetImp::Triangle(p1, p2, p3, flags);
}
int32_t ICADDrawTargetImp::Text2P(const Fundal::T_POINT2D* p1, const Fundal::T_POINT2D* p2, const char* text,
                                  const Pictal::GfxDrawTargetText2PFontSettings* font, uint32_t flags) {
  return IGfxDrawTargetImp::Text2P(p1, p2, text, font, flags);
}
int32_t ICADDrawTargetImp::BeginHatch(Stripel::HatchID_Dummy* pattern, uint32_t fillMode, double scale,
                                      double angleRad) {
  return IGfxDrawTargetImp::BeginHatch(pattern, fillMode, scale, angleRad);
}
int32_t ICADDrawTargetImp::HatchVertex(uint32_t path, uint16_t value, uint16_t secondValue, double x,
                                       double y) {
  return IGfxDrawTargetImp::HatchVertex(path, value, secondValue, x, y);
}
int32_t ICADDrawTargetImp::EndHatch() { return IGfxDrawTargetImp::EndHatch(); }
int32_t ICADDrawTargetImp::GetText2PBox(const Fundal::T_POINT2D* p1, const Fundal::T_POINT2D* p2,
                                        const char* text, const Pictal::GfxDrawTargetText2PFontSettings* font,
                                        Fundal::T_POINT2D* corners) {
  return IGfxDrawTargetImp::GetText2PBox(p1, p2, text, font, corners);
}
int32_t ICADDrawTargetImp::DrawHandle(const Fundal::T_POINT2D* p) { return IGfxDrawTargetImp::DrawHandle(p); }

// Neither argument is touched, so after kNotImplemented the buffer and length hold what the caller
// put there.
int32_t ICADDrawTargetImp::GetLineStyle(char*, uint32_t*) { return Fundal::kNotImplemented; }
// The name is dropped: a target that draws with line styles has to override both operations
// together, or a style that was set could not be read back.
int32_t ICADDrawTargetImp::SetLineStyle(const char*) { return Fundal::kNotImplemented; }

} // namespace Planora
