// The same drawing through the rectified-image target onto the window's canvas and onto a PDF page: the
// page, rendered by poppler's pdftoppm at 72 dpi (one pixel per point), must match the window pixel for
// pixel within ImageMagick's compare tolerance, and paper shows the handles in copy mode. On a page whose
// image axes differ in scale every figure follows the page's map as the photo does.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "DrawTargetFixtures.h"
#include "Fundal/ResultCodes.h"
#include "GdiCanvas/TGdiCanvas.h"
#include "HatchRegistryFixture.h"
#include "Pictal/IGfxDrawTarget.h"
#include "Vcl/tests/TempFolder.h"
#include "shell/TScrollPaintBox.h"

namespace Vantor {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;
using Testing::TRctfdRig;

constexpr int kPageWidth = 300;
constexpr int kPageHeight = 240;
// The zoomed image's corner on the page and in the window.
constexpr int kOriginX = 40;
constexpr int kOriginY = 30;
// The handle, image (20, 20): zoomed (10, 140) at zoom 0.5, page (50, 170).
constexpr int kHandleX = 50;
constexpr int kHandleY = 170;

void DrawScene(IRctfdImgDrawTargetImp& target) {
  target.SetColor(0x0000FF);
  target.SetLineWidth(3);
  const T_POINT2D a{20, 260}, b{380, 40}, c{200, 150}, s{330, 150}, e{200, 280}, m{200 + 65 * std::numbers::sqrt2 / 2, 150 + 65 * std::numbers::sqrt2 / 2};
  EXPECT_EQ(target.Line(&a, &b, 0), kOk);
  target.SetColor(0x008000);
  EXPECT_EQ(target.Circle(&c, 100, 0), kOk);
  target.SetColor(0xFF0000);
  EXPECT_EQ(target.Arc3P(&s, &e, &m, 0), kOk);
  target.SetLineWidth(4);
  const T_POINT2D p1{40, 60}, p2{360, 60};
  EXPECT_EQ(target.Line(&p1, &p2, 0), kOk);
  const T_POINT2D handle{20, 20};
  EXPECT_EQ(target.DrawHandle(&handle), kOk);
}

std::string Output(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    ::pclose(pipe);
  }
  return output;
}

// Paints the handle's box white after checking it is the copy-mode handle of paper or the exclusive-or
// handle of the screen.
void CheckAndBlankHandle(QImage& image, bool paper) {
  const QRgb border = image.pixel(kHandleX - 3, kHandleY - 3), inside = image.pixel(kHandleX, kHandleY);
  if (paper) {
    EXPECT_EQ(qBlue(border) > 200 && qRed(border) < 60 && qGreen(border) < 60, true) << std::hex << border;
    EXPECT_EQ(qRed(inside) > 200 && qGreen(inside) > 200 && qBlue(inside) < 60, true) << std::hex << inside;
  } else {
    // The brush is XORed too: the inside is white XOR yellow, the border that again XOR blue.
    EXPECT_EQ(inside, 0xFF0000FFu);
    EXPECT_EQ(border, 0xFF000000u);
  }
  for (int y = kHandleY - 4; y <= kHandleY + 4; ++y)
    for (int x = kHandleX - 4; x <= kHandleX + 4; ++x) image.setPixel(x, y, 0xFFFFFFFFu);
}

TEST(IRctfdImgDrawTargetPrint, PdfPageMatchesTheWindowCanvasWithHandlesInCopyMode) {
  OrtivexTest::TTempFolder folder;
  const std::string pdf = folder.File("page.pdf"), window = folder.File("window.png");
  const std::string rendered = folder.File("page");

  // The window: a paint box scrolled so that the zoomed image's corner sits at the page origin.
  QImage screen(kPageWidth, kPageHeight, QImage::Format_RGB32);
  screen.fill(Qt::white);
  {
    QWidget owner;
    TScrollPaintBox box(&owner, nullptr);
    box.horizontalScrollBar()->setRange(0, 20000);
    box.verticalScrollBar()->setRange(0, 20000);
    box.horizontalScrollBar()->setValue(kScrollMargin - kOriginX);
    box.verticalScrollBar()->setValue(kScrollMargin - kOriginY);
    TRctfdRig rig(0.5, 1);
    GdiCanvas::TGdiCanvas canvas(screen);
    rig.parms.displayList = nullptr;
    rig.parms.canvas = &canvas;
    rig.parms.paintBox = &box;
    DrawScene(*rig.target.get());
  }
  CheckAndBlankHandle(screen, false);
  ASSERT_TRUE(screen.save(QString::fromStdString(window)));

  // The print: the page origin instead of the scroll bars.
  {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    printer.setResolution(72);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(QSizeF(kPageWidth, kPageHeight), QPageSize::Point),
                                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    TRctfdRig rig(0.5, 1);
    GdiCanvas::TGdiCanvas canvas(printer);
    rig.parms.displayList = nullptr;
    rig.parms.canvas = &canvas;
    const TPageFromImage page{kOriginX, kOriginY, 0.5, 0.5, Testing::kImageHeight};
    rig.parms.page = &page;
    rig.parms.flags = kDrawTargetPrinting;
    DrawScene(*rig.target.get());
  }
  const std::string pdftoppm = Output("pdftoppm -r 72 -png -singlefile '" + pdf + "' '" + rendered + "'");
  QImage page;
  ASSERT_TRUE(page.load(QString::fromStdString(rendered + ".png"))) << pdftoppm;
  ASSERT_EQ(page.size(), screen.size());
  page = page.convertToFormat(QImage::Format_RGB32);
  CheckAndBlankHandle(page, true);
  ASSERT_TRUE(page.save(QString::fromStdString(rendered + ".png")));

  // Poppler smooths the edges of what it fills: colours count alike within 35 %, and the outer pixel
  // of a stroke's edge may differ (about one in ten painted pixels here); a page shifted by even two
  // pixels differs in most of them.
  const std::string metric = Output("compare -metric AE -fuzz 35% '" + window + "' '" + rendered + ".png' null:");
  const long differing = std::strtol(metric.c_str(), nullptr, 10);
  std::size_t painted = 0;
  for (int y = 0; y < screen.height(); ++y)
    for (int x = 0; x < screen.width(); ++x) painted += screen.pixel(x, y) != 0xFFFFFFFFu;
  ASSERT_GT(painted, 1000u);
  EXPECT_LT(static_cast<double>(differing), 0.2 * static_cast<double>(painted)) << metric;
}

// -- A page whose image axes differ in scale ---------------------------------------------------------------

struct TPrintScaleCase {
  const char* name;
  T_POINT2D direction;
  double along, across;
};

// x at 1 and y at 2 device pixels an image pixel: a unit band turned to a direction covers the area 2 on
// the page, its side along the direction grows by `along` and its height across it by 2 / along.
TEST(TPageFromImage, MapsBothWaysAndScalesAlongAndAcrossADirection) {
  const TPageFromImage page{5e5, -3.5, 1, 2, 300};
  const TPrintScaleCase cases[] = {{"AlongX", {3, 0}, 1, 2},
                             {"AlongY", {0, -0.5}, 2, 1},
                             {"Diagonal", {1, 1}, std::sqrt(2.5), 2 / std::sqrt(2.5)},
                             {"NoneCountsAsUp", {0, 0}, 2, 1}};
  for (const TPrintScaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(page.ScaleAlong(c.direction), c.along);
    EXPECT_DOUBLE_EQ(page.ScaleAcross(c.direction), c.across);
  }
  EXPECT_DOUBLE_EQ(page.SymbolScale(), std::sqrt(2.0));
  const T_POINT2D corner = page.DeviceOf({0, 300}), p = page.DeviceOf({10, 20});
  EXPECT_EQ(corner.x, 5e5);
  EXPECT_EQ(corner.y, -3.5);
  EXPECT_EQ(p.x, 5e5 + 10);
  EXPECT_EQ(p.y, -3.5 + 560);
  const T_POINT2D back = page.DrawingOf(p);
  EXPECT_EQ(back.x, 10);
  EXPECT_EQ(back.y, 20);
  EXPECT_TRUE((TPageFromImage{0, 0, 3, 3, 1}.KeepsCircles()));
  EXPECT_FALSE(page.KeepsCircles());
}

// The rig's 400 x 300 image on a page with its corner at (20, 30), x at 1 and y at 1.6 device pixels an
// image pixel (a print at a scale of an image whose pixel is 1.6 times as high as wide in the world),
// drawn in red on a white canvas.
struct TTallPageRig : Testing::TRctfdRig {
  TPageFromImage page{20, 30, 1, 1.6, Testing::kImageHeight};
  QImage image{460, 540, QImage::Format_RGB32};
  std::unique_ptr<GdiCanvas::TGdiCanvas> canvas;

  TTallPageRig() : TRctfdRig(1, 1) {
    image.fill(Qt::white);
    canvas = std::make_unique<GdiCanvas::TGdiCanvas>(image);
    parms.displayList = nullptr;
    parms.canvas = canvas.get();
    parms.page = &page;
    parms.flags = kDrawTargetPrinting;
    target->SetColor(0x0000FF);
  }
  // The device pixels drawn on.
  std::vector<QPoint> Ink() const {
    std::vector<QPoint> ink;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != 0xFFFFFFFFu) ink.emplace_back(x, y);
    return ink;
  }
};

// The device point of an image point, worked out apart from the target: x + 20, (300 - y) x 1.6 + 30.
QPointF OnTallPage(const T_POINT2D& p) { return {20 + p.x, 30 + (300 - p.y) * 1.6}; }

double Distance(const QPointF& a, const QPointF& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// The farthest any of `from` lies from the nearest of `to`.
double Farthest(const std::vector<QPointF>& from, const std::vector<QPointF>& to) {
  double farthest = 0;
  for (const QPointF& p : from) {
    double nearest = std::numeric_limits<double>::infinity();
    for (const QPointF& q : to) nearest = std::min(nearest, Distance(p, q));
    farthest = std::max(farthest, nearest);
  }
  return farthest;
}

struct FigureCase {
  const char* name;
  std::function<int32_t(IRctfdImgDrawTargetImp&)> draw;
  std::function<T_POINT2D(double)> curve; // the figure's image points for t from 0 to 1
};

// Every figure lies on the page's image of its own image points, as the photo's pixels do: lines, the
// circle (an ellipse on this page), the arc (walked as an elliptical arc: a canvas arc would be a
// circle's), the point's cross and the hatch. Each within 2 device pixels of the curve, and the curve
// within 2 pixels of the ink: a point's truncation to its pixel and the chords of a canvas circle. The print used one zoom for both axes, the smaller: the drawing came out
// squeezed to the photo's width and off its features.
TEST(IRctfdImgDrawTargetPrint, EveryFigureFollowsThePagesMapWhereItsAxesDiffer) {
  const VantorTesting::THatchRegistryOf registry(VantorTesting::TPatternFiles{{"Lines", "*LINES, lines\n0, 0,0, 0,5\n"}});
  const T_POINT2D centre{200, 150};
  const double r = 80, quarter = std::numbers::pi / 2;
  const auto onCircle = [=](double angle) { return T_POINT2D{centre.x + r * std::cos(angle), centre.y + r * std::sin(angle)}; };
  const T_POINT2D box[4] = {{100, 40}, {300, 40}, {300, 120}, {100, 120}};
  const auto boxEdge = [&](double t) {
    const double s = t * 4;
    const int k = std::min(static_cast<int>(s), 3);
    const T_POINT2D a = box[k], b = box[(k + 1) % 4];
    return T_POINT2D{a.x + (b.x - a.x) * (s - k), a.y + (b.y - a.y) * (s - k)};
  };
  const FigureCase cases[] = {
      {"Line",
       [](IRctfdImgDrawTargetImp& t) {
         const T_POINT2D a{20, 30}, b{380, 250};
         return t.Line(&a, &b, 0);
       },
       [](double t) { return T_POINT2D{20 + 360 * t, 30 + 220 * t}; }},
      {"Circle", [&](IRctfdImgDrawTargetImp& t) { return t.Circle(&centre, r, 0); },
       [&](double t) { return onCircle(2 * std::numbers::pi * t); }},
      {"Arc",
       [&](IRctfdImgDrawTargetImp& t) {
         const T_POINT2D start = onCircle(0), end = onCircle(quarter), middle = onCircle(quarter / 2);
         return t.Arc3P(&start, &end, &middle, 0);
       },
       [&](double t) { return onCircle(quarter * t); }},
      {"Hatch",
       [&](IRctfdImgDrawTargetImp& t) {
         if (const int32_t code = t.BeginHatch(registry.IdOf("LINES"), 0, 1, 0); code != kOk) return code;
         for (const T_POINT2D& p : box)
           if (const int32_t code = t.HatchVertex(0, 0, 0, p.x, p.y); code != kOk) return code;
         return t.EndHatch();
       },
       boxEdge},
  };
  for (const FigureCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTallPageRig rig;
    rig.parms.transform = nullptr; // the pattern's units are the image's pixels
    ASSERT_EQ(c.draw(*rig.target.get()), kOk);
    std::vector<QPointF> ink, curve;
    for (const QPoint& p : rig.Ink()) ink.emplace_back(p);
    ASSERT_FALSE(ink.empty());
    for (int k = 0; k <= 400; ++k) curve.push_back(OnTallPage(c.curve(k / 400.0)));
    const bool filled = std::string(c.name) == "Hatch";
    // A hatch fills its outline: its ink lies within it and reaches each of its sides.
    if (filled) {
      const QRectF outline = QRectF(OnTallPage(box[3]), OnTallPage(box[1])).adjusted(-1.5, -1.5, 1.5, 1.5);
      for (const QPointF& p : ink) ASSERT_TRUE(outline.contains(p)) << p.x() << ", " << p.y();
      const auto [left, right] = std::minmax_element(ink.begin(), ink.end(), [](auto& a, auto& b) { return a.x() < b.x(); });
      const auto [top, bottom] = std::minmax_element(ink.begin(), ink.end(), [](auto& a, auto& b) { return a.y() < b.y(); });
      EXPECT_LT(left->x() - outline.left(), 4);
      EXPECT_LT(outline.right() - right->x(), 4);
      EXPECT_LT(top->y() - outline.top(), 4);
      EXPECT_LT(outline.bottom() - bottom->y(), 4);
    } else {
      EXPECT_LE(Farthest(ink, curve), 2) << "ink off the figure";
      EXPECT_LE(Farthest(curve, ink), 2) << "the figure not drawn whole";
    }
  }
  // The point's cross: its middle on the point's device pixel.
  TTallPageRig rig;
  const T_POINT2D p{123, 45};
  ASSERT_EQ(rig.target->Point(&p, 0), kOk);
  QRect cross;
  for (const QPoint& q : rig.Ink()) cross |= QRect(q, QSize(1, 1));
  const QPointF expected = OnTallPage(p);
  EXPECT_NEAR(cross.left() + cross.width() / 2.0, std::trunc(expected.x()) + 0.5, 0.5);
  EXPECT_NEAR(cross.top() + cross.height() / 2.0, std::trunc(expected.y()) + 0.5, 0.5);
}

// A text on such a page runs along the page's image of its two points and is as high as the page shows a
// band of its height across them: its box, given back in image points, keeps the text's direction there
// (at 45 degrees in the image, 58 on the page), and a text along x is 1.6 times as high as on a page of
// one scale. The print turned and sized texts by the image's points alone.
TEST(IRctfdImgDrawTargetPrint, ATextFollowsThePagesMapWhereItsAxesDiffer) {
  const Pictal::GfxDrawTargetText2PFontSettings font = [] {
    Pictal::GfxDrawTargetText2PFontSettings f{};
    f.size = sizeof f;
    std::snprintf(f.faceName, sizeof f.faceName, "DejaVu Sans");
    f.height = 30;
    f.flags = 1; // image pixels
    return f;
  }();
  TTallPageRig rig;
  const T_POINT2D p1{100, 100}, p2{200, 200};
  T_POINT2D corners[4];
  ASSERT_EQ(rig.target->GetText2PBox(&p1, &p2, "Hxg", &font, corners), kOk);
  // The base line from corner 0 to corner 1 runs along p1 to p2 (or against it) in the image.
  const T_POINT2D base{corners[1].x - corners[0].x, corners[1].y - corners[0].y};
  EXPECT_NEAR(base.x * (p2.y - p1.y) - base.y * (p2.x - p1.x), 0, 1e-6 * std::hypot(base.x, base.y) * 100);

  const auto heightOnPage = [&](double scaleY) {
    rig.page.scaleY = scaleY;
    const T_POINT2D a{100, 100}, b{200, 100};
    T_POINT2D box[4];
    EXPECT_EQ(rig.target->GetText2PBox(&a, &b, "Hxg", &font, box), kOk);
    T_POINT2D bottom{}, top{};
    EXPECT_EQ(rig.target->CvtDrawing2Device(&box[0], &bottom), kOk);
    EXPECT_EQ(rig.target->CvtDrawing2Device(&box[3], &top), kOk);
    return std::abs(bottom.y - top.y);
  };
  EXPECT_NEAR(heightOnPage(1.6) / heightOnPage(1), 1.6, 0.05);
}

} // namespace
} // namespace Vantor
