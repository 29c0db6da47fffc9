/*
 * Turns draw calls into TDrawCall entries that a test can read one by one or as text. Each
 * drawing, setting and group call goes through Add, which appends an entry to `calls` in call
 * order; the method then fills in whatever Add does not take. Log() runs Describe over the
 * entries. The queries for line style, screen and text box leave no entry. Points, texts and names
 * are copied, while group objects and hatch patterns are kept as bare pointers.
 */
#include "Planora/testing/TRecordingDrawTarget.h"

#include "Fundal/ResultCodes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Planora::Testing {

using Fundal::kOk;
using Fundal::T_POINT2D;

namespace {

// The arguments reach snprintf as C varargs, so each must match its specifier exactly; this is why
// callers cast int64_t to long long for %lld. Output is cut at 511 characters.
std::string Format(const char* format, auto... args) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

std::string PointText(const T_POINT2D& p) { return Format("(%g,%g)", p.x, p.y); }

} // namespace

// Numbers are printed with %g, six significant digits, so 1234567 reads 1.23457e+06 and close
// values can look equal; compare the TDrawCall fields where that matters. Group objects and hatch
// patterns do not appear in the text. Names and texts are joined on outside Format, so its buffer
// does not limit them.
std::string Describe(const TDrawCall& call) {
  switch (call.op) {
  case TDrawOp::BeginGroup: return Format("begin %u", call.flags);
  case TDrawOp::EndGroup: return "end";
  case TDrawOp::Color: return Format("color %lld", static_cast<long long>(call.value));
  case TDrawOp::Width: return Format("width %lld", static_cast<long long>(call.value));
  case TDrawOp::Style: return "style " + call.text;
  case TDrawOp::Point: return "point " + PointText(call.p[0]) + Format(" %u", call.flags);
  case TDrawOp::Line:
    return "line " + PointText(call.p[0]) + " " + PointText(call.p[1]) + Format(" %u", call.flags);
  case TDrawOp::Circle: return "circle " + PointText(call.p[0]) + Format(" %g %u", call.a, call.flags);
  case TDrawOp::Arc3P:
  case TDrawOp::Triangle:
    return (call.op == TDrawOp::Arc3P ? "arc " : "triangle ") + PointText(call.p[0]) + " " +
           PointText(call.p[1]) + " " + PointText(call.p[2]) + Format(" %u", call.flags);
  case TDrawOp::Text2P:
    return "text " + PointText(call.p[0]) + " " + PointText(call.p[1]) + " " + call.text +
           Format(" %lld %lld %u", static_cast<long long>(call.value2), static_cast<long long>(call.value3),
                  call.flags);
  case TDrawOp::BeginHatch:
    return Format("hatch %lld %g %g", static_cast<long long>(call.value), call.a, call.b);
  case TDrawOp::HatchVertex:
    return Format("vertex %lld %lld %lld ", static_cast<long long>(call.value),
                  static_cast<long long>(call.value2), static_cast<long long>(call.value3)) +
           PointText(call.p[0]);
  case TDrawOp::EndHatch: return "endhatch";
  }
  // Reached only by a value outside the enum, since every enumerator has a case above.
  return "?";
}

std::vector<std::string> TRecordingDrawTarget::Log() const {
  std::vector<std::string> lines;
  for (const TDrawCall& call : calls) lines.push_back(Describe(call));
  return lines;
}

// The reference points into the `calls` vector and holds only until the next Add, which may move
// the entries. At most three points fit in `p`; those not given stay zero.
TDrawCall& TRecordingDrawTarget::Add(TDrawOp op, uint32_t flags, std::initializer_list<T_POINT2D> points) {
  TDrawCall& call = calls.emplace_back();
  call.op = op;
  call.flags = flags;
  std::copy(points.begin(), points.end(), call.p);
  return call;
}

int32_t TRecordingDrawTarget::BeginVistaraGroup(void* object, uint32_t flags) {
  // The entry is made whatever the configured answer is, so a group that the target refuses still
  // shows in the log.
  Add(TDrawOp::BeginGroup, flags).object = object;
  return beginGroupAnswer;
}

int32_t TRecordingDrawTarget::EndVistaraGroup(void* object) {
  Add(TDrawOp::EndGroup).object = object;
  return endGroupAnswer;
}

int32_t TRecordingDrawTarget::SetColor(uint32_t color) {
  // Widening from unsigned keeps large colours positive: 0xFFFFFFFF is logged as 4294967295.
  Add(TDrawOp::Color).value = color;
  return kOk;
}

int32_t TRecordingDrawTarget::SetLineWidth(int32_t width) {
  Add(TDrawOp::Width).value = width;
  return kOk;
}

int32_t TRecordingDrawTarget::Point(const T_POINT2D* p, uint32_t flags) {
  Add(TDrawOp::Point, flags, {*p});
  return kOk;
}

int32_t TRecordingDrawTarget::Line(const T_POINT2D* p1, const T_POINT2D* p2, uint32_t flags) {
  Add(TDrawOp::Line, flags, {*p1, *p2});
  return kOk;
}

int32_t TRecordingDrawTarget::Circle(const T_POINT2D* centre, double radius, uint32_t flags) {
  Add(TDrawOp::Circle, flags, {*centre}).a = radius;
  return kOk;
}

int32_t TRecordingDrawTarget::Arc3P(const T_POINT2D* p1, const T_POINT2D* p2, const T_POINT2D* p3,
                                    uint32_t flags) {
  Add(TDrawOp::Arc3P, flags, {*p1, *p2, *p3});
  return kOk;
}

int32_t TRecordingDrawTarget::Triangle(const T_POINT2D* p1, const T_POINT2D* p2, const T_POINT2D* p3,
                                       uint32_t flags) {
  Add(TDrawOp::Triangle, flags, {*p1, *p2, *p3});
  return kOk;
}

int32_t TRecordingDrawTarget::Text2P(const T_POINT2D* p1, const T_POINT2D* p2, const char* text,
                                     const Pictal::GfxDrawTargetText2PFontSettings* font, uint32_t flags) {
  TDrawCall& call = Add(TDrawOp::Text2P, flags, {*p1, *p2});
  // A null text is logged as "<null>", but the font must be given. strnlen stops at the array's
  // end, so a face name that fills it without a terminator is still read correctly.
  call.text = std::string(text == nullptr ? "<null>" : text) + "|" +
              std::string(font->faceName, strnlen(font->faceName, sizeof font->faceName));
  call.value2 = font->height;
  // Packs two settings into one number, widening first because a 32-bit value cannot be shifted by
  // 32. Second value 2 with flags 1 gives 8589934593.
  call.value3 = (static_cast<int64_t>(font->secondValue) << 32) | font->flags;
  return kOk;
}

int32_t TRecordingDrawTarget::BeginHatch(Stripel::HatchID_Dummy* pattern, uint32_t fillMode, double scale,
                                         double angleRad) {
  TDrawCall& call = Add(TDrawOp::BeginHatch);
  call.pattern = pattern;
  call.value = fillMode;
  call.a = scale;
  call.b = angleRad;
  return kOk;
}

int32_t TRecordingDrawTarget::HatchVertex(uint32_t path, uint16_t value, uint16_t secondValue, double x,
                                          double y) {
  // The 0 is there only to reach the points argument; a hatch vertex has no flags.
  TDrawCall& call = Add(TDrawOp::HatchVertex, 0, {{x, y}});
  call.value = path;
  call.value2 = value;
  call.value3 = secondValue;
  return kOk;
}

int32_t TRecordingDrawTarget::EndHatch() {
  Add(TDrawOp::EndHatch);
  return kOk;
}

// Either pointer may be null to ask for the other answer alone. The length leaves out the
// terminating zero, and the name is empty until SetLineStyle has been called.
int32_t TRecordingDrawTarget::GetLineStyle(char* buffer, uint32_t* length) {
  if (buffer != nullptr) std::snprintf(buffer, 256, "%s", style_.c_str());
  if (length != nullptr) *length = static_cast<uint32_t>(style_.size());
  return kOk;
}

int32_t TRecordingDrawTarget::SetLineStyle(const char* name) {
  // Kept as well as logged, because GetLineStyle answers from this copy; `name` must not be null.
  style_ = name;
  Add(TDrawOp::Style).text = style_;
  return kOk;
}

int32_t TRecordingDrawTarget::IsScreenTarget() { return screen; }

int32_t TRecordingDrawTarget::GetText2PBox(const Fundal::T_POINT2D* p1, const Fundal::T_POINT2D* p2,
                                           const char* text,
                                           const Pictal::GfxDrawTargetText2PFontSettings* font,
                                           Fundal::T_POINT2D* corners) {
  // On this path the font is not kept, so lastTextBoxFont still holds what an earlier configured
  // answer stored.
  if (!answersTextBox) return ICADDrawTargetImp::GetText2PBox(p1, p2, text, font, corners);
  if (font != nullptr) lastTextBoxFont = *font;
  // The corners are written even when textBoxAnswer is a failure code, so the caller needs room
  // for four points in either case.
  for (int i = 0; i < 4; ++i) corners[i] = textBox[i];
  return textBoxAnswer;
}

} // namespace Planora::Testing
