#include "DialogTestShell.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntity.h"
#include "PrintTestSupport.h"
#include "TProjectFormFixtures.h"
#include "Vcl/tests/TempFolder.h"
#include "Win32/Win32File.h"
#include "dialogs/TVantorImagePrintExpert.h"
#include "shell/VantorGlobals.h"

#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Vantor {
namespace {

using VantorTesting::CommandOutput;
using VantorTesting::HasRed;
using VantorTesting::MakeCentimetreTransform;
using VantorTesting::MakePdfPrinter;
using VantorTesting::MakeRaster;
using VantorTesting::PdfPageCount;
using VantorTesting::RenderPdfPage;

constexpr int32_t kNoMargins[4] = {0, 0, 0, 0};

// -- Geometry ---------------------------------------------------------------------------------------

struct AreaCase {
  const char* name;
  TPrintArea clip;
  int32_t margins[4];  // left, top, right, bottom in hundredths of a millimetre
  int32_t dpiX, dpiY;
  TPrintArea area;
};

const AreaCase kAreaCases[] = {
    {"ZeroMarginsGiveTheWholeClip", {0, 0, 2100, 2970}, {0, 0, 0, 0}, 254, 254, {0, 0, 2100, 2970}},
    // 10 mm x 0.0393700787 x 254 comes to 99.99999999999999: 99 pixels.
    {"TenMillimetresAt254DpiAre99Pixels",
     {0, 0, 2100, 2970},
     {1000, 1000, 1000, 1000},
     254,
     254,
     {99, 99, 2001, 2871}},
    {"HundredthsCountOnlyInWholeMillimetres",
     {0, 0, 2100, 2970},
     {1299, 1299, 99, 1200},
     254,
     254,
     {120, 120, 2100, 2850}},
    {"EachAxisAtItsOwnResolution",
     {0, 0, 4960, 3508},
     {1000, 1000, 2500, 2500},
     600,
     300,
     {236, 118, 4370, 3213}},
    {"TheClipsCornerIsKept", {10, 20, 800, 1100}, {500, 500, 0, 0}, 72, 72, {24, 34, 800, 1100}},
};

TEST(PrintableArea, MarginsCutToWholeMillimetresThenToPixels) {
  for (const AreaCase& c : kAreaCases) {
    SCOPED_TRACE(c.name);
    const TPrintArea area = PrintableArea(c.clip, c.margins, c.dpiX, c.dpiY);
    EXPECT_EQ(area.left, c.area.left);
    EXPECT_EQ(area.top, c.area.top);
    EXPECT_EQ(area.right, c.area.right);
    EXPECT_EQ(area.bottom, c.area.bottom);
  }
}

struct GridCase {
  const char* name;
  TPrintArea area;
  TPrintedSize size;
  bool refused;
  int32_t across, down;
};

constexpr double kInf = std::numeric_limits<double>::infinity();
const GridCase kGridCases[] = {
    {"TwoPointThreeByHalfAreasIsThreeColumnsOfOneRow", {0, 0, 1000, 2000}, {2300, 1000}, false, 3, 1},
    {"ExactlyOneAreaIsOnePage", {0, 0, 1000, 2000}, {1000, 2000}, false, 1, 1},
    {"OnePixelMoreNeedsAnotherPage", {0, 0, 1000, 2000}, {1001, 2001}, false, 2, 2},
    {"LessThanAPixelMoreDoesNot", {0, 0, 1000, 2000}, {1000.9, 2000.5}, false, 1, 1},
    {"LargestCountStillPrints", {0, 0, 1, 1}, {46340, 46340}, false, 46340, 46340},
    {"MorePagesThanA32BitCountRefused", {0, 0, 1, 1}, {46341, 46341}, true, 0, 0},
    {"EmptyAreaRefused", {0, 0, 0, 2000}, {100, 100}, true, 0, 0},
    {"NegativeAreaRefused", {0, 500, 1000, 400}, {100, 100}, true, 0, 0},
    {"InfiniteSizeRefused", {0, 0, 1000, 2000}, {kInf, 100}, true, 0, 0},
    {"NaNSizeRefused", {0, 0, 1000, 2000}, {100, std::nan("")}, true, 0, 0},
    // Under a device pixel one way the image gives no page: the run had 0 pages to divide by.
    {"ADevicePixelEachWayIsOnePage", {0, 0, 1000, 2000}, {1, 1}, false, 1, 1},
    {"UnderADevicePixelAcrossGivesNoPage", {0, 0, 1000, 2000}, {0.999, 500}, true, 0, 0},
    {"UnderADevicePixelDownGivesNoPage", {0, 0, 1000, 2000}, {500, 0.5}, true, 0, 0},
    {"NoSizeGivesNoPage", {0, 0, 1000, 2000}, {0, 0}, true, 0, 0},
};

TEST(PageGrid, PagesAcrossAndDownOrRefusal) {
  for (const GridCase& c : kGridCases) {
    SCOPED_TRACE(c.name);
    const std::optional<TPageGrid> grid = PageGrid(c.area, c.size);
    ASSERT_EQ(!grid, c.refused);
    if (!grid) continue;
    EXPECT_EQ(grid->across, c.across);
    EXPECT_EQ(grid->down, c.down);
  }
}

// -- Judging a scale ---------------------------------------------------------------------------------

using VantorTesting::PrintOracle;
using VantorTesting::TPrintOracle;

// A board of 0.55 m x 0.43 m on an A4 page at 1200 dpi: above 1:20,314.96 it is under a
// device pixel high; at 1:50,000 the run divided by its 0 pages and the program died.
TEST(JudgeScale, TheBoardAtOneTo50000IsUnderADotWithTheScalesThatPrintIt) {
  const TPrintArea a4{0, 0, VantorTesting::A4WidthPixels(1200), VantorTesting::A4HeightPixels(1200)};
  const TScaleOutcome outcome = JudgeScale(a4, 0.55, 0.43, 50000, 1200, 1200);
  EXPECT_FALSE(outcome.prints);
  EXPECT_DOUBLE_EQ(static_cast<double>(outcome.widthMm), 0.011);
  EXPECT_DOUBLE_EQ(static_cast<double>(outcome.heightMm), 0.0086);
  EXPECT_DOUBLE_EQ(outcome.dotMm, 25.4 / 1200);
  EXPECT_EQ(outcome.across, 0);
  EXPECT_EQ(outcome.down, 0);
  // Up to where the board is a device pixel high, within the rounding of the page plan.
  EXPECT_NEAR(outcome.greatestScale / (0.43 / 0.0254 * 1200), 1, 1e-11);
  // From where its pages first fit a 32-bit count, worked out in exact fractions.
  EXPECT_NEAR(outcome.leastScale / 4.202217675666737e-05, 1, 1e-11);
}

// The scales of the sweep: those users have typed, then one in each factor of ten from 1E-320 to
// 1E308.
std::vector<double> SweptScales() {
  std::vector<double> scales = {9.99989e-321, 1e-6, 1, 50000, 1e9, 1e308};
  for (int decade = -320; decade <= 307; ++decade) scales.push_back(3.7 * std::pow(10.0, decade));
  return scales;
}

// Page counts alike: exactly up to the counts a plan may have; beyond, which the box shows to three
// digits, within a page or 14 digits (the two sides round the inches in a metre differently).
bool SameCount(long double a, long double b) {
  return a == b || (a > 2147483647.0L && std::abs(a - b) <= std::max(1.0L, 1e-14L * a));
}

// How near a threshold rounding decides: the plan's (W + PW - 1) / W loses a part of PW under an ulp of
// W (up to 10^-11 on an A0 page at 2400 dpi), and the inches in a metre are rounded once.
constexpr long double kThreshold = 1e-10L;

// Whether the oracle answers alike kThreshold either side of `scale`: else the scale lies on a
// threshold, where rounding decides and either answer is right.
bool OracleFirm(const TPrintArea& area, double ex, double ey, long double scale, int dpi) {
  const auto prints = [&](long double n) {
    return PrintOracle(area.Width(), area.Height(), ex, ey, n, dpi, dpi).Prints();
  };
  return prints(scale * (1 - kThreshold)) == prints(scale) && prints(scale * (1 + kThreshold)) == prints(scale);
}

// Images of 1 mm to 10 km, square, twice as wide as high and a hundredth as high, on A4 with and
// without 20 mm margins and on A0, at 72 to 2400 dpi, at every scale from 1E-320 to 1E308: the answer
// whether a scale prints, the size on paper, the pages and the least and greatest scales that print,
// each against the oracle worked out in extended precision from the definitions. A scale within
// kThreshold of a threshold counts for either answer.
TEST(JudgeScale, SweepOfImagesPapersAndScalesAgainstTheOracle) {
  const double widths[] = {1e-3, 1e-2, 0.55, 20, 1e3, 1e4};
  const double aspects[] = {1, 0.5, 0.01};
  const int dpis[] = {72, 300, 1200, 2400};
  const struct Paper {
    const char* name;
    double widthMm, heightMm, marginMm;
  } papers[] = {{"A4", 210, 297, 0}, {"A4 less 20 mm", 210, 297, 20}, {"A0", 841, 1189, 0}};
  const std::vector<double> scales = SweptScales();
  std::printf("%-8s %8s %10s %10s %10s %8s %10s\n", "image m", "scales", "threshold", "decision", "figures",
              "ranges", "wrong");
  for (const double width : widths) {
    int judged = 0, atThreshold = 0, wrongDecision = 0, wrongFigures = 0, ranges = 0, wrongRange = 0;
    for (const double aspect : aspects)
      for (const int dpi : dpis)
        for (const Paper& paper : papers) {
          const auto pixels = [&](double mm) { return static_cast<int32_t>(mm / 25.4 * dpi); };
          const TPrintArea area{pixels(paper.marginMm), pixels(paper.marginMm),
                                pixels(paper.widthMm - paper.marginMm), pixels(paper.heightMm - paper.marginMm)};
          const double height = width * aspect;
          const auto prints = [&](long double n) {
            return PrintOracle(area.Width(), area.Height(), width, height, n, dpi, dpi).Prints();
          };
          for (const double scale : scales) {
            ++judged;
            const TScaleOutcome outcome = JudgeScale(area, width, height, scale, dpi, dpi);
            const TPrintOracle oracle = PrintOracle(area.Width(), area.Height(), width, height, scale, dpi, dpi);
            char where[160];
            std::snprintf(where, sizeof where, "%g m x %g m at 1:%g on %s at %d dpi: %Lg x %Lg pages, oracle %Lg x %Lg",
                          width, height, scale, paper.name, dpi, outcome.across, outcome.down, oracle.across,
                          oracle.down);
            if (!OracleFirm(area, width, height, scale, dpi)) {
              ++atThreshold;
              continue;
            }
            if (outcome.prints != oracle.Prints()) {
              ++wrongDecision;
              ADD_FAILURE() << "decision for " << where;
            }
            // On paper: the size, the pages, and a dot named exactly where a way gives no page.
            const bool underADot = oracle.across < 1 || oracle.down < 1;
            if (std::abs(outcome.widthMm * 1e-3L * scale / width - 1) > 1e-15L ||
                std::abs(outcome.heightMm * 1e-3L * scale / height - 1) > 1e-15L ||
                !SameCount(outcome.across, oracle.across) || !SameCount(outcome.down, oracle.down) ||
                (outcome.dotMm > 0) != underADot) {
              ++wrongFigures;
              ADD_FAILURE() << "figures for " << where;
            }
          }
          // The scales that print are the extent's and the paper's alone.
          ++ranges;
          const TScaleOutcome outcome = JudgeScale(area, width, height, 1, dpi, dpi);
          const long double least = outcome.leastScale, greatest = outcome.greatestScale;
          if (!(least > 0 && least <= greatest && prints(least * (1 + kThreshold)) &&
                prints(greatest * (1 - kThreshold)) && !prints(least * (1 - kThreshold)) &&
                !prints(greatest * (1 + kThreshold)))) {
            ++wrongRange;
            ADD_FAILURE() << "the scales that print " << width << " m x " << height << " m on " << paper.name
                          << " at " << dpi << " dpi: 1:" << outcome.leastScale << " to 1:" << outcome.greatestScale;
          }
        }
    std::printf("%-8g %8d %10d %10d %10d %8d %10d\n", width, judged, atThreshold, wrongDecision, wrongFigures,
                ranges, wrongRange);
  }
}

// An extent of no size prints at no scale, and says so.
TEST(JudgeScale, AnExtentOfNoSizePrintsAtNoScale) {
  const TPrintArea area{0, 0, 1000, 1400};
  for (const double extent : {0.0, std::nan(""), kInf}) {
    SCOPED_TRACE(extent);
    const TScaleOutcome outcome = JudgeScale(area, extent, 1, 100, 300, 300);
    EXPECT_FALSE(outcome.prints);
    EXPECT_EQ(outcome.leastScale, 0);
    EXPECT_EQ(outcome.greatestScale, 0);
  }
}

struct SpanCase {
  const char* name;
  uint32_t pixels;
  int64_t origin;
  double extent;
  int32_t clipMin, clipMax;
  bool none;
  TVisibleSpan span;
};

const SpanCase kSpanCases[] = {
    {"WholeRasterInsideTheClip", 100, 10, 200, 0, 1000, false, {0, 100, 10, 210}},
    // Four device pixels a pixel from -150: pixel 37 covers -2..2, pixel 62 covers 98..102.
    {"OnlyThePixelsTouchingTheClip", 100, -150, 400, 0, 100, false, {37, 63, -2, 102}},
    // Edges 0, 3, 6, 10 (10 / 3 per pixel, rounded down).
    {"UnevenScaleFollowsTheWholePaint", 3, 0, 10, 4, 7, false, {1, 3, 3, 10}},
    {"ExtentIsCutToWholeDevicePixels", 3, 0, 9.9, 8, 9, false, {2, 3, 6, 9}},
    {"RasterRightOfTheClipShowsNothing", 100, 500, 100, 0, 100, true, {}},
    {"RasterEndingAtTheClipShowsNothing", 100, -100, 100, 0, 100, true, {}},
    {"NoExtentShowsNothing", 100, 0, 0.5, 0, 100, true, {}},
    {"EmptyRasterShowsNothing", 0, 0, 100, 0, 100, true, {}},
    {"HugePixelIsSaturatedOnTheDevice",
     1,
     0,
     1e12,
     0,
     100,
     false,
     {0, 1, 0, std::numeric_limits<int32_t>::max()}},
};

TEST(VisibleSpan, PixelsWhoseDevicePixelsMeetTheClip) {
  for (const SpanCase& c : kSpanCases) {
    SCOPED_TRACE(c.name);
    const std::optional<TVisibleSpan> span = VisibleSpan(c.pixels, c.origin, c.extent, c.clipMin, c.clipMax);
    ASSERT_EQ(!span, c.none);
    if (!span) continue;
    EXPECT_EQ(span->first, c.span.first);
    EXPECT_EQ(span->last, c.span.last);
    EXPECT_EQ(span->deviceFirst, c.span.deviceFirst);
    EXPECT_EQ(span->deviceLast, c.span.deviceLast);
  }
}

// -- Runs onto PDF pages ----------------------------------------------------------------------------

// A started shell (its settings record holds the margins), a folder and the job's parts.
struct TPrintRig {
  VantorTesting::TDialogShell shell;
  OrtivexTest::TTempFolder folder;
  std::string pdf = folder.File("print.pdf");
  std::unique_ptr<QPrinter> printer;
  Fundal::TRefPtr<Pixora::ILTRasterImageImp> raster;
  Fundal::TRefPtr<Pictal::IGfxRotoTransImp> transform;

  TPrintRig(int dpi, const int32_t (&margins)[4]) : printer(MakePdfPrinter(pdf, dpi)) {
    AppGlobals->MarginL = margins[0], AppGlobals->MarginT = margins[1];
    AppGlobals->MarginR = margins[2], AppGlobals->MarginB = margins[3];
  }
  TImagePrintJob Job(uint8_t flags, double scale, Planora::ICADDrawing* drawing = nullptr) const {
    TImagePrintJob job{};
    job.raster = raster.get();
    job.transform = transform.get();
    job.drawing = drawing;
    job.printer = printer.get();
    std::snprintf(job.title, sizeof job.title, "print test");
    job.flags = flags;
    job.scale = scale;
    return job;
  }
  int32_t Run(const TImagePrintJob& job, const TVantorImagePrintExpert::TProgress& progress = {}) const {
    return TVantorImagePrintExpert(job).Run(progress);
  }
};

int32_t MarginPixels(int32_t hundredths, int dpi) {
  return static_cast<int32_t>((hundredths / 100) * 0.03937007874015748 * dpi);
}

struct CountCase {
  const char* name;
  double scale;
};

// A 300 x 200 raster of 1 cm pixels (3 m x 2 m) at 100 dpi with 10 mm margins.
TEST(TVantorImagePrintExpertRun, PdfPagesAreTheGridOfPaperAndMargins) {
  const int32_t margins[4] = {1000, 1000, 1000, 1500};
  for (const CountCase c :
       {CountCase{"OnePage", 20}, CountCase{"FourByTwo", 5}, CountCase{"UnevenScale", 7.3}}) {
    SCOPED_TRACE(c.name);
    TPrintRig rig(100, margins);
    rig.raster = MakeRaster(300, 200, [](uint32_t x, uint32_t) { return x % 2 ? 0x3060A0 : 0xA06030; });
    rig.transform = MakeCentimetreTransform();
    EXPECT_EQ(rig.Run(rig.Job(0, c.scale)), Fundal::kOk);
    const int32_t w = VantorTesting::A4WidthPixels(100) - 2 * MarginPixels(1000, 100);
    const int32_t h = VantorTesting::A4HeightPixels(100) - MarginPixels(1000, 100) - MarginPixels(1500, 100);
    const double pw = 3 / c.scale / 0.0254 * 100, ph = 2 / c.scale / 0.0254 * 100;
    const int across = static_cast<int>((w + pw - 1) / w), down = static_cast<int>((h + ph - 1) / h);
    EXPECT_EQ(PdfPageCount(rig.pdf), across * down) << across << " x " << down;
    const TPageGrid pages = TVantorImagePrintExpert(rig.Job(0, c.scale)).Pages();
    EXPECT_EQ(pages.across, across);
    EXPECT_EQ(pages.down, down);
  }
}

// The left edges of the dark runs along row y.
std::vector<int> DarkRunStarts(const QImage& page, int y) {
  std::vector<int> starts;
  bool dark = false;
  for (int x = 0; x < page.width(); ++x) {
    const bool now = qGray(page.pixel(x, y)) < 128;
    if (now && !dark) starts.push_back(x);
    dark = now;
  }
  return starts;
}

TEST(TVantorImagePrintExpertRun, MarksOneMetreApartAtOneTo50Are200PixelsAt254Dpi) {
  TPrintRig rig(254, kNoMargins);
  // 4 m x 1 m of 1 cm pixels with a 2-pixel black mark at every metre.
  rig.raster = MakeRaster(400, 100, [](uint32_t x, uint32_t) { return x % 100 < 2 ? 0x000000 : 0xFFFFFF; });
  rig.transform = MakeCentimetreTransform();
  rig.Run(rig.Job(0, 50));
  ASSERT_EQ(PdfPageCount(rig.pdf), 1);
  const QImage page = RenderPdfPage(rig.pdf, 1, 254);
  ASSERT_FALSE(page.isNull());
  const std::vector<int> marks = DarkRunStarts(page, 100);
  ASSERT_EQ(marks.size(), 4u);
  for (std::size_t k = 1; k < marks.size(); ++k) EXPECT_NEAR(marks[k] - marks[k - 1], 200, 1) << k;
  EXPECT_NEAR(marks[0], 0, 1);
}

// The bounding box of the pixels that are not white.
QRect PaintedBox(const QImage& page) {
  QRect box;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (qGray(page.pixel(x, y)) < 200) box |= QRect(x, y, 1, 1);
  return box;
}

TEST(TVantorImagePrintExpertRun, FitToPageFillsTheWidthAndCentresAWideImage) {
  const int32_t margins[4] = {1000, 2000, 3000, 4000};
  TPrintRig rig(50, margins);
  const TPrintArea area = PrintableArea(
      {0, 0, VantorTesting::A4WidthPixels(50), VantorTesting::A4HeightPixels(50)}, margins, 50, 50);
  // Twice the area's ratio of width to height.
  const uint32_t w = 2 * static_cast<uint32_t>(area.Width()), h = static_cast<uint32_t>(area.Height());
  rig.raster = MakeRaster(w, h, [](uint32_t, uint32_t) { return 0x2040C0; });
  rig.Run(rig.Job(kPrintFitToPage, 1));
  ASSERT_EQ(PdfPageCount(rig.pdf), 1);
  const QRect box = PaintedBox(RenderPdfPage(rig.pdf, 1, 50));
  EXPECT_NEAR(box.left(), area.left, 1);
  EXPECT_NEAR(box.right() + 1, area.right, 1);
  EXPECT_NEAR(box.height(), area.Height() / 2, 1);
  EXPECT_NEAR(box.top() - area.top, area.bottom - (box.bottom() + 1), 1);
}

// Colour blocks of 10 x 10 pixels, each its own.
uint32_t BlockColour(uint32_t x, uint32_t y) {
  const uint32_t block = (x / 10) * 7919 + (y / 10) * 104729;
  return ((block * 2654435761u) >> 8) & 0xFFFFFF;
}

// gm compare's mean absolute error of two images, 0 to 1.
double MeanAbsoluteError(const std::string& a, const std::string& b) {
  const std::string out = CommandOutput("gm compare -metric MAE '" + a + "' '" + b + "'");
  const std::size_t at = out.find("Total:");
  double error = 1;
  if (at == std::string::npos || std::sscanf(out.c_str() + at, "Total: %lf", &error) != 1)
    ADD_FAILURE() << out;
  return error;
}

// Each page against the same part of a reference run that prints the whole raster at the same scale on
// one page as large as all the pages together (72 dpi: a pixel is a point). A page compared with its
// neighbour's part shows that the measure tells pages apart.
TEST(TVantorImagePrintExpertRun, PagesEqualTheirPartOfTheWholeRasterPrintedAtOnce) {
  const int32_t margins[4] = {1500, 1000, 1000, 2000};
  constexpr int kDpi = 72;
  TPrintRig rig(kDpi, margins);
  const uint32_t w = 240, h = 300;
  rig.raster = MakeRaster(w, h, BlockColour);
  rig.transform = MakeCentimetreTransform();
  const double scale = 8;
  rig.Run(rig.Job(0, scale));
  const TPrintArea area = PrintableArea(
      {0, 0, VantorTesting::A4WidthPixels(kDpi), VantorTesting::A4HeightPixels(kDpi)}, margins, kDpi, kDpi);
  const double pw = w * 0.01 / scale / 0.0254 * kDpi, ph = h * 0.01 / scale / 0.0254 * kDpi;
  const int across = static_cast<int>((area.Width() + pw - 1) / area.Width());
  const int down = static_cast<int>((area.Height() + ph - 1) / area.Height());
  ASSERT_GT(across * down, 2);
  ASSERT_EQ(PdfPageCount(rig.pdf), across * down);

  const std::string whole = rig.folder.File("whole.pdf");
  rig.printer = MakePdfPrinter(whole, kDpi);
  rig.printer->setPageLayout(
      QPageLayout(QPageSize(QSizeF(across * area.Width(), down * area.Height()), QPageSize::Point),
                  QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  AppGlobals->MarginL = AppGlobals->MarginT = AppGlobals->MarginR = AppGlobals->MarginB = 0;
  rig.Run(rig.Job(0, scale));
  const QImage reference = RenderPdfPage(whole, 1, kDpi);
  ASSERT_EQ(reference.width(), across * area.Width());
  ASSERT_EQ(reference.height(), down * area.Height());
  const auto part = [&](int i, int j) {
    const std::string file =
        rig.folder.File("reference" + std::to_string(i) + "-" + std::to_string(j) + ".png");
    reference.copy(i * area.Width(), j * area.Height(), area.Width(), area.Height())
        .save(QString::fromStdString(file));
    return file;
  };
  int page = 1;
  for (int i = 0; i < across; ++i)
    for (int j = 0; j < down; ++j, ++page) {
      SCOPED_TRACE("page " + std::to_string(page));
      const QImage rendered = RenderPdfPage(rig.pdf, page, kDpi);
      ASSERT_FALSE(rendered.isNull());
      const std::string file = rig.folder.File("page" + std::to_string(page) + ".png");
      rendered.copy(area.left, area.top, area.Width(), area.Height()).save(QString::fromStdString(file));
      EXPECT_LT(MeanAbsoluteError(file, part(i, j)), 0.01);
      EXPECT_GT(MeanAbsoluteError(file, part(i, (j + 1) % down)), 0.1);
    }
}

// pdfimages lists every image of the document: together the pages hold the raster about once.
TEST(TVantorImagePrintExpertRun, PagesEmbedOnlyTheirPartOfTheRaster) {
  TPrintRig rig(60, kNoMargins);
  const uint32_t w = 400, h = 400;
  rig.raster = MakeRaster(w, h, BlockColour);
  rig.transform = MakeCentimetreTransform();
  rig.Run(rig.Job(0, 8));
  ASSERT_GT(PdfPageCount(rig.pdf), 3);
  const std::string list = CommandOutput("pdfimages -list '" + rig.pdf + "'");
  std::size_t line = list.find('\n', list.find('\n') + 1);
  uint64_t pixels = 0;
  int images = 0;
  while (line != std::string::npos && line + 1 < list.size()) {
    int page = 0, number = 0, width = 0, height = 0;
    char type[16] = {};
    if (std::sscanf(list.c_str() + line + 1, "%d %d %15s %d %d", &page, &number, type, &width, &height) ==
        5) {
      pixels += uint64_t(width) * uint64_t(height);
      ++images;
    }
    line = list.find('\n', line + 1);
  }
  EXPECT_EQ(images, PdfPageCount(rig.pdf)) << list;
  EXPECT_LE(pixels, uint64_t{w + 4} * (h + 4)) << list;
  EXPECT_GE(pixels, uint64_t{w} * h) << list;
}

TEST(TVantorImagePrintExpertRun, DrawingIsPrintedOnEveryPageItCrosses) {
  TPrintRig rig(40, kNoMargins);
  rig.raster = MakeRaster(200, 100, [](uint32_t, uint32_t) { return 0xE0E0E0; });
  rig.transform = MakeCentimetreTransform();
  Fundal::TOwnedPtr<Planora::ICADDrawingImp> drawing(new Planora::ICADDrawingImp());
  Planora::ICADEntity* line = nullptr;
  ASSERT_EQ(drawing->NewEntity(Planora::kCADKindLine, 1, &line, 0), Fundal::kOk);
  // Across the whole image on its middle row, in drawing coordinates (image pixels, y up).
  const Fundal::T_POINT2D from{0, 50}, to{200, 50};
  line->SetPoint(0, &from);
  line->SetPoint(1, &to);
  line->SetColor(0x0000FF);
  line->SetLineWidth(3);
  line->Release();
  for (const bool withDrawing : {true, false}) {
    SCOPED_TRACE(withDrawing ? "with the drawing" : "raster only");
    rig.Run(rig.Job(0, 4, withDrawing ? drawing.get() : nullptr));
    const int pages = PdfPageCount(rig.pdf);
    ASSERT_EQ(pages, 3);  // 2 m x 1 m at 1:4 and 40 dpi: 787 x 393 pixels over areas of 331 x 468
    for (int page = 1; page <= pages; ++page)
      EXPECT_EQ(HasRed(RenderPdfPage(rig.pdf, page, 40)), withDrawing) << page;
  }
}

// Prints whose image spans more device pixels than the zoomer of the drawing was let reach: a frieze of
// 6 m x 0.2 m at 1:1 and 2400 dpi spans 566,929 pixels over 29 pages; a drawing fitted to an A0 page at
// 2880 dpi 134,800 pixels. The zoomer refused the fit (500,000 and 120,000 pixels at most) and the
// drawing was drawn at the image's own pixels, on the first page's corner. A red line across the image
// near its right end lies where the raster's column lies, on the page that shows it.
TEST(TVantorImagePrintExpertRun, TheDrawingKeepsTheRastersScaleOnPrintsOfMillionsOfPixels) {
  const struct Row {
    const char* name;
    int dpi;
    QPageSize::PageSizeId paper;
    uint32_t w, h;  // raster pixels of 1 cm
    uint8_t flags;
  } rows[] = {{"AFriezeAtOneToOneAt2400Dpi", 2400, QPageSize::A4, 600, 20, 0},
              {"FittedToA0At2880Dpi", 2880, QPageSize::A0, 100, 140, kPrintFitToPage}};
  constexpr double kColumn = 0.95;  // of the raster's width, where the line is drawn
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TPrintRig rig(row.dpi, kNoMargins);
    rig.printer->setPageLayout(QPageLayout(QPageSize(row.paper), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    rig.raster = MakeRaster(row.w, row.h, [](uint32_t, uint32_t) { return 0xE0E0E0; });
    rig.transform = MakeCentimetreTransform();
    Fundal::TOwnedPtr<Planora::ICADDrawingImp> drawing(new Planora::ICADDrawingImp());
    Planora::ICADEntity* line = nullptr;
    ASSERT_EQ(drawing->NewEntity(Planora::kCADKindLine, 1, &line, 0), Fundal::kOk);
    const Fundal::T_POINT2D from{kColumn * row.w, 0}, to{kColumn * row.w, static_cast<double>(row.h)};
    line->SetPoint(0, &from);
    line->SetPoint(1, &to);
    line->SetColor(0x0000FF);
    line->SetLineWidth(3);
    line->Release();
    ASSERT_EQ(rig.Run(rig.Job(row.flags, 1, drawing.get())), Fundal::kOk);
    // Where the raster puts the column: at 1:1 a pixel is 1 cm on paper; fitted, the page's width or
    // height over the raster's, the image centred.
    const int32_t pageW = rig.printer->width(), pageH = rig.printer->height();
    const double zoom = row.flags != 0 ? std::min(double(pageW) / row.w, double(pageH) / row.h)
                                       : 0.01 / 0.0254 * row.dpi;
    const double x0 = row.flags != 0 ? std::trunc((pageW - row.w * zoom) / 2) : 0;
    const double y0 = row.flags != 0 ? std::trunc((pageH - row.h * zoom) / 2) : 0;
    const double x = x0 + kColumn * row.w * zoom;
    const int page = static_cast<int>(x / pageW) + 1;
    ASSERT_EQ(PdfPageCount(rig.pdf), row.flags != 0 ? 1 : 29);
    const double mmPerPixel = 25.4 / row.dpi;
    const QPointF at((x - (page - 1) * pageW) * mmPerPixel, (y0 + row.h * zoom / 2) * mmPerPixel);
    const QRectF around(at.x() - 2, at.y() - 2, 4, 4);
    const QRectF red = VantorTesting::ExtentMm(VantorTesting::RenderPdfRegion(rig.pdf, page, row.dpi, around),
                                               row.dpi, around, &VantorTesting::IsRed);
    ASSERT_FALSE(red.isEmpty()) << "the line on page " << page << " near " << at.x() << ", " << at.y() << " mm";
    EXPECT_NEAR(red.center().x(), at.x(), 0.1);
  }
}

struct RefusalCase {
  const char* name;
  int32_t margins[4];
  uint8_t flags;
  double scale;
  bool transform;
  bool pixels = true;
};

// A raster without pixels has no map to paper: fitted, its zoom was infinite and its corner's device
// point not a number.
const RefusalCase kRefusalCases[] = {
    {"MarginsWiderThanThePaper", {11000, 0, 11000, 0}, kPrintFitToPage, 1, true},
    {"MarginsTallerThanThePaper", {0, 15000, 0, 15000}, 0, 100, true},
    {"MorePagesThanA32BitCount", {0, 0, 0, 0}, 0, 1e-9, true},
    {"UnderADevicePixel", {0, 0, 0, 0}, 0, 1e6, true},
    {"AScaleWithoutTransform", {0, 0, 0, 0}, 0, 100, false},
    {"ARasterWithoutPixelsFitted", {0, 0, 0, 0}, kPrintFitToPage, 1, true, false},
    {"ARasterWithoutPixelsAtAScale", {0, 0, 0, 0}, 0, 100, true, false},
};

TEST(TVantorImagePrintExpertRun, RefusalsComeBeforeTheDocumentStarts) {
  for (const RefusalCase& c : kRefusalCases) {
    SCOPED_TRACE(c.name);
    TPrintRig rig(50, c.margins);
    rig.raster = c.pixels ? MakeRaster(30, 20, [](uint32_t, uint32_t) { return 0; })
                          : Fundal::TRefPtr<Pixora::ILTRasterImageImp>::Adopt(new Pixora::ILTRasterImageImp(nullptr));
    if (c.transform) rig.transform = MakeCentimetreTransform();
    EXPECT_THROW(rig.Run(rig.Job(c.flags, c.scale)), std::exception);
    EXPECT_FALSE(std::filesystem::exists(rig.pdf));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
}

// A file that cannot be made (its folder is missing) fails before anything is painted; the last error
// names the missing folder, which the caller's box then says.
TEST(TVantorImagePrintExpertRun, AFileThatCannotBeMadeFailsBeforeAPageIsPainted) {
  TPrintRig rig(50, kNoMargins);
  rig.printer->setOutputFileName(QString::fromStdString(rig.folder.File("missing/folder/print.pdf")));
  rig.raster = MakeRaster(30, 20, [](uint32_t, uint32_t) { return 0; });
  int progressCalls = 0;
  EXPECT_EQ(rig.Run(rig.Job(kPrintFitToPage, 1), [&](int32_t, int32_t) { return ++progressCalls, 1; }),
            Fundal::kFailed);
  EXPECT_EQ(progressCalls, 0);
  EXPECT_EQ(Win32::GetLastError(), Win32::ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(std::filesystem::exists(rig.folder.File("missing")));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The progress callback sees each page before it is painted and the end before the document ends;
// a stop at any of them prints nothing, and an earlier print under the name stays as it was.
TEST(TVantorImagePrintExpertRun, ProgressSeesEveryPageAndStopsThePrint) {
  const struct Row {
    const char* name;
    int32_t stopAt;  // the `done` answered with 0; -1 never
  } rows[] = {{"NeverStopped", -1},
              {"StoppedBeforeTheFirstPage", 0},
              {"StoppedBeforeTheThird", 2},
              {"StoppedAtTheEnd", 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TPrintRig rig(40, kNoMargins);
    OrtivexTest::WriteBytes(rig.pdf, "earlier");
    rig.raster = MakeRaster(200, 100, [](uint32_t, uint32_t) { return 0x808080; });
    rig.transform = MakeCentimetreTransform();
    std::vector<std::pair<int32_t, int32_t>> calls;
    const int32_t answer = rig.Run(rig.Job(0, 4), [&](int32_t done, int32_t pages) {
      calls.emplace_back(done, pages);
      return done == row.stopAt ? 0 : 1;
    });
    // 2 m x 1 m at 1:4 and 40 dpi: 3 pages.
    const int32_t seen = row.stopAt < 0 ? 3 : row.stopAt;
    std::vector<std::pair<int32_t, int32_t>> expected;
    for (int32_t done = 0; done <= seen; ++done) expected.emplace_back(done, 3);
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(answer, row.stopAt < 0 ? Fundal::kOk : Fundal::kNo);
    if (row.stopAt < 0) {
      EXPECT_EQ(PdfPageCount(rig.pdf), 3);
    } else {
      EXPECT_EQ(OrtivexTest::ReadBytes(rig.pdf), "earlier");
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(rig.folder.Path()), {}), 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
}

// A raster that fails while the second page is painted.
class TFailingRaster : public Pixora::ILTRasterImageImp {
 public:
  TFailingRaster() : ILTRasterImageImp(nullptr) {}
  int32_t DisplayOnDC(const Pixora::DisplayOnDCParams* params) override {
    if (++paints_ == 2) throw std::runtime_error("paint failed");
    return ILTRasterImageImp::DisplayOnDC(params);
  }

 private:
  int paints_ = 0;
};

TEST(TVantorImagePrintExpertRun, AnInterruptedDocumentIsAbandoned) {
  TPrintRig rig(50, kNoMargins);
  rig.raster = Fundal::TRefPtr<Pixora::ILTRasterImageImp>::Adopt(new TFailingRaster());
  ASSERT_EQ(rig.raster->CreateNew(300, 200, 24, nullptr), Fundal::kOk);
  rig.transform = MakeCentimetreTransform();
  EXPECT_THROW(rig.Run(rig.Job(0, 1)), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(rig.pdf));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(rig.folder.Path()), {}), 0);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace Vantor
