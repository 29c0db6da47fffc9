// A CAD draw target for tests: it records every colour, width, style, group and primitive call with its
// arguments, answers the group calls as configured, and says whether it is a screen as configured.
// Make it with new (it is reference counted; TOwnedPtr holds it) and read `calls` or Log().
#pragma once

#include "Planora/ICADDrawTargetImp.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace Planora::Testing {

enum class TDrawOp : uint8_t {
  BeginGroup,
  EndGroup,
  Color,
  Width,
  Style,
  Point,
  Line,
  Circle,
  Arc3P,
  Triangle,
  Text2P,
  BeginHatch,
  HatchVertex,
  EndHatch
};

struct TDrawCall {
  TDrawOp op;
  uint32_t flags = 0;     // the primitive's or group's flags
  void* object = nullptr; // the group's object
  int64_t value = 0;      // colour; width; hatch fill mode; hatch vertex path
  int64_t value2 = 0;     // hatch vertex kind; text font height
  int64_t value3 = 0;     // hatch vertex hole flag; text font second value and style (second << 32)
  Fundal::T_POINT2D p[3] = {};
  double a = 0.0;   // radius; hatch scale
  double b = 0.0;   // hatch angle
  std::string text; // style name; text ("<null>" for none) and its face after a '|'
  Stripel::HatchID_Dummy* pattern = nullptr;
};

// One line per call, e.g. "begin 1", "color 5", "line (0,0) (1,1) 1", "end".
std::string Describe(const TDrawCall& call);

class TRecordingDrawTarget : public ICADDrawTargetImp {
public:
  std::vector<TDrawCall> calls;
  int32_t beginGroupAnswer = 0;
  int32_t endGroupAnswer = 0;
  int32_t screen = 1;
  // GetText2PBox answers textBoxAnswer with these corners (the base target's answer while unset); the
  // settings of the last call are kept.
  bool answersTextBox = false;
  int32_t textBoxAnswer = 0;
  Fundal::T_POINT2D textBox[4] = {};
  Pictal::GfxDrawTargetText2PFontSettings lastTextBoxFont{};

  // Describe() of every call.
  std::vector<std::string> Log() const;

  int32_t BeginVistaraGroup(void* object, uint32_t flags) override;
  int32_t EndVistaraGroup(void* object) override;
  int32_t SetColor(uint32_t color) override;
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
  int32_t GetLineStyle(char* buffer, uint32_t* length) override;
  int32_t SetLineStyle(const char* name) override;
  int32_t IsScreenTarget() override;
  int32_t GetText2PBox(const Fundal::T_POINT2D* p1, const Fundal::T_POINT2D* p2, const char* text,
                       const Pictal::GfxDrawTargetText2PFontSettings* font,
                       Fundal::T_POINT2D* corners) override;

private:
  TDrawCall& Add(TDrawOp op, uint32_t flags = 0, std::initializer_list<Fundal::T_POINT2D> points = {});
  std::string style_;
};

} // namespace Planora::Testing
