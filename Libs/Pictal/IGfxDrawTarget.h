// The drawing surface every window, printer page and display list is drawn on.
//
// Three coordinate spaces: space (the world), drawing (the view's base plane, y up) and device
// (pixels of the zoomed view, y down, origin at the top left of the zoomed extents). Space and
// drawing are linked by an optional roto-translation, drawing and device by an optional zoomer.
// The points of the drawing operations are in the space that option 0 selects: 0 space,
// 1 drawing; targets refuse to draw (kFailed) while it is 2. The flags argument of a drawing
// operation carries the drawn object's bit 0 (selected); bits 0-2 select the drawing mode
// (0 normal, 1 highlighted). A target answers kNotImplemented to what it cannot draw; callers read
// that as "not supported" and go on.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdInterface.h"

namespace Stripel {
// A pattern definition of the hatch registry; the draw target only passes it on.
struct HatchID_Dummy;
} // namespace Stripel

namespace Pictal {

// The font of a two-point text (size-prefixed).
struct GfxDrawTargetText2PFontSettings {
  uint32_t size;
  char faceName[256]; // zero-terminated
  int32_t height;     // tenths of a millimetre or point (units 0, 2); drawing units (unit 1)
  int32_t secondValue; // carried along unchanged
  uint32_t flags;      // kText2P... below
};
static_assert(sizeof(GfxDrawTargetText2PFontSettings) == 272);

// Flag word of GfxDrawTargetText2PFontSettings.
inline constexpr uint32_t kText2PUnitMask = 0x3; // 0 millimetres, 1 drawing units, 2 points
inline constexpr uint32_t kText2PBold = 1u << 2;
inline constexpr uint32_t kText2PItalic = 1u << 3;
inline constexpr uint32_t kText2PStyle4 = 1u << 4; // carried into the display list's font
inline constexpr uint32_t kText2PUnderline = 1u << 5;
inline constexpr uint32_t kText2PStyle6 = 1u << 6; // carried into the display list's font
// Alignment on the two points: 0 starts at the first, 1 centred on the midpoint, 2 ends at the second.
inline constexpr uint32_t kText2PAlignShift = 7;
inline constexpr uint32_t kText2PAlignMask = 0x3u << kText2PAlignShift;
inline constexpr uint32_t kText2PField9Shift = 9; // a two-bit field carried into the display list's font
inline constexpr uint32_t kText2PField9Mask = 0x3u << kText2PField9Shift;
// Units 0 and 2: the height is in tenths of drawing units instead.
inline constexpr uint32_t kText2PTenthsOfDrawingUnits = 1u << 11;

class IGfxDrawTarget : public virtual Fundal::IStdInterface {
public:
  // -- Options and conversions -----------------------------------------------------------
  // Id 0: the coordinate mode; id 1: device clipping (1 on, 0 off). Other ids: *value 0 and
  // kInvalidArg. Null value: kInvalidArg.
  virtual int32_t GetOption(uint32_t id, int32_t* value) = 0;
  // Id 0 takes 0 to 2 (else kInvalidArg); id 1: clipping on when value != 0. Other ids kInvalidArg.
  virtual int32_t SetOption(uint32_t id, int32_t value) = 0;
  // Conversions between the spaces. Null in or out: kInvalidArg with nothing written; a failure of
  // the transform or zoomer is answered as it is. Without a transform or zoomer the point is copied.
  // Device y = (zoomed height - drawing y * factor).
  virtual int32_t CvtSpace2Drawing(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) = 0;
  virtual int32_t CvtDrawing2Space(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) = 0;
  virtual int32_t CvtDrawing2Device(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) = 0;
  virtual int32_t CvtDevice2Drawing(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) = 0;
  // Space to drawing to device through the object's own conversions; the first failure is answered.
  virtual int32_t CvtSpace2Device(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) = 0;
  virtual int32_t CvtDevice2Space(const Fundal::T_POINT2D* in, Fundal::T_POINT2D* out) = 0;
  // No capability or information identifiers are defined by the base.
  virtual int32_t QueryCap(uint32_t capability) = 0;
  virtual int32_t QueryInfo(uint32_t id, void* out) = 0;
  // The device area clipping keeps. Null: kInvalidArg.
  virtual int32_t GetDevClipRect(Fundal::T_RECT2D* rect) = 0;
  // Stored as given, not normalised (a minimum above the maximum then keeps nothing). Null: kInvalidArg.
  virtual int32_t SetDevClipRect(const Fundal::T_RECT2D* rect) = 0;

  // -- Drawing ---------------------------------------------------------------------------
  // Bracket everything drawn for one object (its interface pointer, flags bit 0 selected). Callers
  // treat kNotImplemented as kOk; any other failure makes them give the object up.
  virtual int32_t BeginVistaraGroup(void* object, uint32_t flags) = 0;
  virtual int32_t EndVistaraGroup(void* object) = 0;
  virtual int32_t GetColor(uint32_t* color) = 0;
  virtual int32_t SetColor(uint32_t color) = 0;
  virtual int32_t GetLineWidth(int32_t* width) = 0;
  virtual int32_t SetLineWidth(int32_t width) = 0;
  virtual int32_t Point(const Fundal::T_POINT2D* p, uint32_t flags) = 0;
  virtual int32_t Line(const Fundal::T_POINT2D* p1, const Fundal::T_POINT2D* p2, uint32_t flags) = 0;
  virtual int32_t Circle(const Fundal::T_POINT2D* centre, double radius, uint32_t flags) = 0;
  virtual int32_t Arc3P(const Fundal::T_POINT2D* p1, const Fundal::T_POINT2D* p2, const Fundal::T_POINT2D* p3,
                        uint32_t flags) = 0;
  virtual int32_t Triangle(const Fundal::T_POINT2D* p1, const Fundal::T_POINT2D* p2,
                           const Fundal::T_POINT2D* p3, uint32_t flags) = 0;
  virtual int32_t Text2P(const Fundal::T_POINT2D* p1, const Fundal::T_POINT2D* p2, const char* text,
                         const GfxDrawTargetText2PFontSettings* font, uint32_t flags) = 0;
  // One hatch: BeginHatch, HatchVertex for each boundary vertex (its path index, its 16-bit value, a
  // second 16-bit value, its position), EndHatch. `scale` multiplies the pattern's spacings and
  // dashes; `angleRad` is added to its line angles.
  virtual int32_t BeginHatch(Stripel::HatchID_Dummy* pattern, uint32_t fillMode, double scale,
                             double angleRad) = 0;
  virtual int32_t HatchVertex(uint32_t path, uint16_t value, uint16_t secondValue, double x, double y) = 0;
  virtual int32_t EndHatch() = 0;
  // The four corners of the text's box.
  virtual int32_t GetText2PBox(const Fundal::T_POINT2D* p1, const Fundal::T_POINT2D* p2, const char* text,
                               const GfxDrawTargetText2PFontSettings* font, Fundal::T_POINT2D* corners) = 0;
  virtual int32_t DrawHandle(const Fundal::T_POINT2D* p) = 0;
};

} // namespace Pictal
