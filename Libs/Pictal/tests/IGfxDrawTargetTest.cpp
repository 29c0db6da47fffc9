/*
 * Exercises the draw target base through a bare subclass: six point conversions, two options, the
 * clip rectangle and the drawing calls that the base leaves undone. The conversions chain space,
 * drawing and device. An optional transform links the first pair and a zoomer the second, and a
 * missing helper turns its step into a plain copy. The target borrows both helpers, so the tests
 * keep them in owners of their own while converting. Option 1 switches clipping, which the point
 * and line checks combine with the stored rectangle.
 */
#include "Pictal/IGfxDrawTargetImp.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "Pictal/IGfxZoomerImp.h"
#include "PictalFixtures.h"

namespace Pictal {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Fundal::T_RECT2D;

// A derived target as other libraries write them: it sets the borrowed zoomer and transform.
class TestTarget : public IGfxDrawTargetImp {
public:
  // Sets both pointers together, so leaving out the second argument resets the transform to null
  // and does not keep an earlier one.
  void Use(IGfxZoomer* zoomer, IGfxRotoTrans* transform = nullptr) {
    zoomer_ = zoomer;
    spaceTransform_ = transform;
  }
};

using TargetPtr = Fundal::TOwnedPtr<TestTarget>;
using ZoomerPtr = Fundal::TOwnedPtr<IGfxZoomerImp>;

using Testing::MakeZoomer;

using Conversion = int32_t (IGfxDrawTarget::*)(const T_POINT2D*, T_POINT2D*);
// Pointers to interface members still dispatch virtually, so looping over this table runs the
// target's own overrides. A conversion added to the interface needs an entry here before the loops
// cover it.
const Conversion kConversions[] = {
    &IGfxDrawTarget::CvtSpace2Drawing, &IGfxDrawTarget::CvtDrawing2Space, &IGfxDrawTarget::CvtDrawing2Device,
    &IGfxDrawTarget::CvtDevice2Drawing, &IGfxDrawTarget::CvtSpace2Device, &IGfxDrawTarget::CvtDevice2Space};

TEST(IGfxDrawTargetConvert, FreshTargetCopiesInEveryDirection) {
  TargetPtr t(new TestTarget());
  for (Conversion cvt : kConversions) {
    // The fractional and negative values would expose rounding, a y flip or a clamp to zero. With
    // no helper set the point is copied, so exact comparison holds.
    const T_POINT2D in{12.5, -3.25};
    T_POINT2D out{};
    EXPECT_EQ((t.get()->*cvt)(&in, &out), kOk);
    EXPECT_EQ(out.x, in.x);
    EXPECT_EQ(out.y, in.y);
  }
}

TEST(IGfxDrawTargetConvert, NullPointsAnswerInvalidArgAndWriteNothing) {
  TargetPtr t(new TestTarget());
  ZoomerPtr z = MakeZoomer(100, 100, 2);
  // With a zoomer in place, the null checks are tested on conversions that would otherwise do real
  // mapping. The 7 in the output then shows whether anything was written.
  t->Use(z.get());
  for (Conversion cvt : kConversions) {
    const T_POINT2D in{1, 2};
    T_POINT2D out{7, 7};
    EXPECT_EQ((t.get()->*cvt)(nullptr, &out), kInvalidArg);
    EXPECT_EQ((t.get()->*cvt)(&in, nullptr), kInvalidArg);
    EXPECT_EQ(out.x, 7.0);
  }
}

// Device x is x * factor and device y is (base height - y) * factor. FactorTwo gives 10 * 2 = 20
// and (100 - 30) * 2 = 140. OutsideTheContent gives -1 * 4 = -4 and (50 - 60) * 4 = -40, so points
// off the content are mapped and not clamped.
TEST(IGfxDrawTargetConvert, ZoomerMapsDrawingToDeviceWithYDown) {
  struct Case {
    const char* name;
    double baseWidth, baseHeight, factor;
    T_POINT2D drawing, device;
  };
  const Case cases[] = {
      {"FactorTwo", 100, 100, 2, {10, 30}, {20, 140}},
      {"Origin", 100, 100, 2, {0, 0}, {0, 200}},
      {"TopRight", 100, 50, 0.5, {100, 50}, {50, 0}},
      {"OutsideTheContent", 100, 50, 4, {-1, 60}, {-4, -40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TargetPtr t(new TestTarget());
    ZoomerPtr z = MakeZoomer(c.baseWidth, c.baseHeight, c.factor);
    t->Use(z.get());
    T_POINT2D out{};
    EXPECT_EQ(t->CvtDrawing2Device(&c.drawing, &out), kOk);
    EXPECT_EQ(out.x, c.device.x);
    EXPECT_EQ(out.y, c.device.y);
    // The way back starts from the table's device point, not from the computed one, so an error in
    // one direction cannot cancel an error in the other.
    EXPECT_EQ(t->CvtDevice2Drawing(&c.device, &out), kOk);
    EXPECT_EQ(out.x, c.drawing.x);
    EXPECT_EQ(out.y, c.drawing.y);
    EXPECT_EQ(t->CvtSpace2Device(&c.drawing, &out), kOk); // no transform: space is drawing
    EXPECT_EQ(out.y, c.device.y);
  }
}

TEST(IGfxDrawTargetConvert, DeviceDrawingDeviceRoundTrips) {
  // The fixed seed repeats the same 500 trials on a given library, and the trial number in the
  // failure message tells which one broke.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> extent(1, 5000), factor(0.05, 6), coord(-3000, 3000);
  for (int trial = 0; trial < 500; ++trial) {
    const double w = extent(rng), h = extent(rng), f = factor(rng);
    TargetPtr t(new TestTarget());
    ZoomerPtr z(new IGfxZoomerImp());
    z->SetBaseExts(w, h);
    // The limits are opened before the factor is set, so that it is not refused or limited by
    // them. The largest zoomed extent here is 5000 * 6 = 30000, far below 1e9.
    z->SetMinZoomedExts(0, 0);
    z->SetMaxZoomedExts(1e9, 1e9);
    ASSERT_EQ(z->SetZoomFactor(0, f), kOk);
    t->Use(z.get());
    const T_POINT2D device{coord(rng), coord(rng)};
    T_POINT2D drawing{}, back{};
    ASSERT_EQ(t->CvtDevice2Space(&device, &drawing), kOk);
    ASSERT_EQ(t->CvtSpace2Device(&drawing, &back), kOk);
    EXPECT_NEAR(back.x, device.x, 1e-9 * (1 + std::abs(device.x))) << trial;
    // The y tolerance grows with h * f because the flip subtracts from the zoomed height. A device
    // y near zero still carries rounding error of that height's size.
    EXPECT_NEAR(back.y, device.y, 1e-9 * (h * f + std::abs(device.y))) << trial;
  }
}

// Space is the transform's second system, drawing its first.
TEST(IGfxDrawTargetConvert, SpaceGoesThroughTheTransform) {
  GfxRotoTransStreamableCoeffs rec{};
  rec.size = sizeof rec;
  rec.mode = 0; // X = 2 x + 10, Y = 2 y + 20
  const double coeffs[6] = {0, 0, 0, 2, 10, 20};
  std::copy(std::begin(coeffs), std::end(coeffs), rec.coeffs);
  Fundal::TOwnedPtr<IGfxRotoTransImp> transform(new IGfxRotoTransImp());
  ASSERT_EQ(transform->InitFromStreamableCoeffs(&rec), kOk);
  ZoomerPtr z = MakeZoomer(100, 100, 2);
  TargetPtr t(new TestTarget());
  t->Use(z.get(), transform.get());

  // One point in all three systems. Space is 2 * 1 + 10 = 12 and 2 * 1 + 20 = 22; device is 1 * 2
  // = 2 and (100 - 1) * 2 = 198.
  const T_POINT2D drawing{1, 1}, space{12, 22}, device{2, 198};
  T_POINT2D out{};
  EXPECT_EQ(t->CvtDrawing2Space(&drawing, &out), kOk);
  EXPECT_EQ(out.x, space.x);
  EXPECT_EQ(out.y, space.y);
  EXPECT_EQ(t->CvtSpace2Drawing(&space, &out), kOk);
  EXPECT_EQ(out.x, drawing.x);
  // Goes back through the transform's inverse first and then through the zoomer: (12, 22) to (1,
  // 1) to (2, 198).
  EXPECT_EQ(t->CvtSpace2Device(&space, &out), kOk);
  EXPECT_EQ(out.x, device.x);
  EXPECT_EQ(out.y, device.y);
  EXPECT_EQ(t->CvtDevice2Space(&device, &out), kOk);
  EXPECT_EQ(out.x, space.x);
  EXPECT_EQ(out.y, space.y);

  transform->Clear(); // no longer valid: its failure is passed on, with the input copied
  EXPECT_EQ(t->CvtSpace2Drawing(&space, &out), kFailed);
  EXPECT_EQ(out.x, space.x);
  // The composite also reports the failure of its first step, although the zoomer behind the
  // second one still works.
  EXPECT_EQ(t->CvtSpace2Device(&space, &out), kFailed);
}

// A zoomer that refuses to flip y: the target passes the failure on.
class NoFlipZoomer : public IGfxZoomerImp {
public:
  // Fails without touching the value, so a caller that ignores the answer carries on with an
  // unflipped y.
  int32_t InvertZoomedY(double*) override { return kFailed; }
};

TEST(IGfxDrawTargetConvert, ZoomerFailuresArePassedOn) {
  TargetPtr t(new TestTarget());
  Fundal::TOwnedPtr<NoFlipZoomer> z(new NoFlipZoomer());
  t->Use(z.get());
  const T_POINT2D in{1, 2};
  T_POINT2D out{7, 7};
  EXPECT_EQ(t->CvtDevice2Drawing(&in, &out), kFailed);
  // There is no transform here, so the failure can come only from the device to drawing step. The
  // output keeps its 7 because nothing is written when the flip fails.
  EXPECT_EQ(t->CvtDevice2Space(&in, &out), kFailed);
  EXPECT_EQ(out.x, 7.0);
  EXPECT_EQ(t->CvtDrawing2Device(&in, &out), kOk); // the flip's answer is not consulted this way
}

// The composite conversions call the object's own virtual steps, so overrides take part.
class CountingTarget : public IGfxDrawTargetImp {
public:
  int spaceToDrawing = 0, drawingToDevice = 0, deviceToDrawing = 0, drawingToSpace = 0;

  // Adding 1 here and multiplying by 10 in the next step makes the order visible: (1 + 1) * 10 =
  // 20, while the reverse order would give 1 * 10 + 1 = 11.
  int32_t CvtSpace2Drawing(const T_POINT2D* in, T_POINT2D* out) override {
    ++spaceToDrawing;
    *out = {in->x + 1, in->y};
    return kOk;
  }
  int32_t CvtDrawing2Device(const T_POINT2D* in, T_POINT2D* out) override {
    ++drawingToDevice;
    *out = {in->x * 10, in->y};
    return kOk;
  }
  // Writes a usable point and still fails, so a composite has to stop on the answer and not on the
  // state of the output.
  int32_t CvtDevice2Drawing(const T_POINT2D* in, T_POINT2D* out) override {
    ++deviceToDrawing;
    *out = *in;
    return kFailed;
  }
  // Answers kOk, so a composite that returned its last step's answer would hide the earlier
  // failure. The counter shows whether this step was reached at all.
  int32_t CvtDrawing2Space(const T_POINT2D*, T_POINT2D*) override {
    ++drawingToSpace;
    return kOk;
  }
};

TEST(IGfxDrawTargetConvert, CompositesRouteThroughTheVirtualSteps) {
  Fundal::TOwnedPtr<CountingTarget> t(new CountingTarget());
  const T_POINT2D in{1, 2};
  T_POINT2D out{};
  EXPECT_EQ(t->CvtSpace2Device(&in, &out), kOk);
  EXPECT_EQ(out.x, 20.0);
  EXPECT_EQ(t->spaceToDrawing, 1);
  EXPECT_EQ(t->drawingToDevice, 1);
  EXPECT_EQ(t->CvtDevice2Space(&in, &out), kFailed); // the first failure ends it
  EXPECT_EQ(t->deviceToDrawing, 1);
  EXPECT_EQ(t->drawingToSpace, 0);
}

// Option 0 starts at 0 and takes 2 but refuses 3 and -1. Option 1 starts at 1 and stores a nonzero
// value as 1, so 5 reads back as 1.
TEST(IGfxDrawTargetOption, AcceptsOnlyKnownIdsAndModes) {
  TargetPtr t(new TestTarget());
  int32_t value = 9;
  EXPECT_EQ(t->GetOption(0, &value), kOk);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(t->GetOption(1, &value), kOk);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(t->SetOption(0, 2), kOk);
  EXPECT_EQ(t->SetOption(0, 3), kInvalidArg);
  EXPECT_EQ(t->SetOption(0, -1), kInvalidArg);
  // Still 2: the two refused calls left the stored mode alone.
  t->GetOption(0, &value);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(t->SetOption(1, 5), kOk);
  t->GetOption(1, &value);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(t->SetOption(1, 0), kOk);
  t->GetOption(1, &value);
  EXPECT_EQ(value, 0);
  value = 9;
  // An unknown id also writes 0 to the output, so the caller's earlier value does not survive the
  // failure.
  EXPECT_EQ(t->GetOption(2, &value), kInvalidArg);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(t->SetOption(2, 0), kInvalidArg);
  EXPECT_EQ(t->GetOption(0, nullptr), kInvalidArg);
}

// Both ends of each range belong to the rectangle: x from 10 to 30 and y from 20 to 40. A point
// 0.001 outside is already rejected.
TEST(IGfxDrawTargetClip, PointsOnTheBorderAreDrawn) {
  struct Case {
    const char* name;
    T_POINT2D p;
    bool drawn;
  };
  const Case cases[] = { // clip rectangle (10, 20)-(30, 40)
      {"Inside", {15, 25}, true},      {"Corner", {10, 20}, true}, {"FarCorner", {30, 40}, true},
      {"LeftOf", {9.999, 25}, false},  {"Above", {15, 40.001}, false},
  };
  TargetPtr t(new TestTarget());
  const T_RECT2D r{10, 20, 30, 40};
  ASSERT_EQ(t->SetDevClipRect(&r), kOk);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(t->DevClipPoint(c.p), c.drawn);
  }
  // With option 1 at 0 the rectangle is ignored, so even a point a billion units away counts as
  // drawn.
  t->SetOption(1, 0);
  EXPECT_TRUE(t->DevClipPoint({-1e9, 1e9}));
}

TEST(IGfxDrawTargetClip, RectangleIsKeptUnnormalised) {
  TargetPtr t(new TestTarget());
  T_RECT2D r{};
  ASSERT_EQ(t->GetDevClipRect(&r), kOk);
  EXPECT_EQ(r.xMax, 16384.0);
  EXPECT_EQ(r.yMin, 0.0);
  // Minimum and maximum are swapped and stored as given. No x satisfies 30 <= x <= 10, so points
  // inside the span and on its corners are all rejected, and so is a line across it.
  const T_RECT2D inverted{30, 40, 10, 20};
  ASSERT_EQ(t->SetDevClipRect(&inverted), kOk);
  ASSERT_EQ(t->GetDevClipRect(&r), kOk);
  EXPECT_EQ(r.xMin, 30.0);
  EXPECT_EQ(r.yMax, 20.0);
  for (const T_POINT2D p : {T_POINT2D{20, 30}, T_POINT2D{10, 20}, T_POINT2D{30, 40}}) EXPECT_FALSE(t->DevClipPoint(p));
  T_POINT2D a{}, b{};
  EXPECT_FALSE(t->DevClipLine({0, 0}, {50, 50}, a, b));
  EXPECT_EQ(t->SetDevClipRect(nullptr), kInvalidArg);
  EXPECT_EQ(t->GetDevClipRect(nullptr), kInvalidArg);
}

// Crossing runs along y = 5 from x = -5 to 15 and is cut to 0 and 10. A line on the border stays
// visible. Outside lies wholly left of x = 0, so it is invisible and its end points come back
// unchanged; the same line with clipping off is unchanged but visible.
TEST(IGfxDrawTargetClip, LinesAreCutToTheRectangle) {
  struct Case {
    const char* name;
    int32_t clipping;
    T_POINT2D p1, p2;
    bool visible;
    T_POINT2D q1, q2;
  };
  const Case cases[] = { // clip rectangle (0, 0)-(10, 10)
      {"Inside", 1, {1, 1}, {9, 9}, true, {1, 1}, {9, 9}},
      {"Crossing", 1, {-5, 5}, {15, 5}, true, {0, 5}, {10, 5}},
      {"AlongTheBorder", 1, {-5, 10}, {5, 10}, true, {0, 10}, {5, 10}},
      {"Outside", 1, {-5, -5}, {-1, 20}, false, {-5, -5}, {-1, 20}},
      {"ClippingOff", 0, {-5, -5}, {-1, 20}, true, {-5, -5}, {-1, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh target for each case keeps the rectangle and the clipping option from carrying over
    // to the next.
    TargetPtr t(new TestTarget());
    const T_RECT2D r{0, 0, 10, 10};
    t->SetDevClipRect(&r);
    t->SetOption(1, c.clipping);
    T_POINT2D q1{}, q2{};
    EXPECT_EQ(t->DevClipLine(c.p1, c.p2, q1, q2), c.visible);
    EXPECT_EQ(q1.x, c.q1.x);
    EXPECT_EQ(q1.y, c.q1.y);
    EXPECT_EQ(q2.x, c.q2.x);
    EXPECT_EQ(q2.y, c.q2.y);
  }
}

TEST(IGfxDrawTargetDraw, TheBaseDrawsNothing) {
  TargetPtr t(new TestTarget());
  IGfxDrawTarget& d = *t;
  const T_POINT2D p{1, 1};
  GfxDrawTargetText2PFontSettings font{};
  font.size = sizeof font;
  T_POINT2D corners[4];
  uint32_t color = 0;
  int32_t width = 0;
  // Wrapping the calls in std::function puts different signatures in one array. The lambdas
  // capture by reference, so the locals above must stay alive until the loop has run.
  const std::function<int32_t()> calls[] = {
      [&] { return d.QueryCap(1); },
      [&] { return d.QueryInfo(1, &color); },
      [&] { return d.BeginVistaraGroup(&d, 1); },
      [&] { return d.EndVistaraGroup(&d); },
      [&] { return d.GetColor(&color); },
      [&] { return d.SetColor(0xFF); },
      [&] { return d.GetLineWidth(&width); },
      [&] { return d.SetLineWidth(3); },
      [&] { return d.Point(&p, 0); },
      [&] { return d.Line(&p, &p, 0); },
      [&] { return d.Circle(&p, 2, 0); },
      [&] { return d.Arc3P(&p, &p, &p, 0); },
      [&] { return d.Triangle(&p, &p, &p, 0); },
      [&] { return d.Text2P(&p, &p, "x", &font, 0); },
      [&] { return d.BeginHatch(nullptr, 1, 2.0, 0.5); },
      [&] { return d.HatchVertex(0, 1, 0, 1, 1); },
      [&] { return d.EndHatch(); },
      [&] { return d.GetText2PBox(&p, &p, "x", &font, corners); },
      [&] { return d.DrawHandle(&p); },
  };
  for (const auto& call : calls) EXPECT_EQ(call(), kNotImplemented);
}

TEST(IGfxDrawTargetCastTo, AnswersTheInterfaceForItsClassId) {
  TargetPtr t(new TestTarget());
  // The cast picks the interface part of the object, whose address may differ from the object's
  // own when there are several bases. An id of another class gives null.
  EXPECT_EQ(t->CastTo(&IGfxDrawTargetImp::ClassID), static_cast<IGfxDrawTarget*>(t.get()));
  EXPECT_EQ(t->CastTo(&IGfxZoomerImp::ClassID), nullptr);
}

} // namespace
} // namespace Pictal
