#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Fundal/testing/FileSystemCases.h"
#include "Fundal/testing/ShellWord.h"
#include "InkLines.h"
#include "Pictal/IGfxDrawTarget.h"
#include "Pictal/IGfxZoomer.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "PrintTestSupport.h"
#include "PrintedScene.h"
#include "QtForkCases.h"
#include "Stripel/IHatchRegistry.h"
#include "TProjectFormFixtures.h"
#include "TQuietRctfdToolOwner.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectorHatch.h"
#include "VantorLib/IVantorVectorHatchImp.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorVectorTypes.h"
#include "Win32/MessageBox.h"
#include "dialogs/ProjectImageWindows.h"
#include "dialogs/THatchSetupDlg.h"
#include "dialogs/TProgressWaitDialog.h"
#include "dialogs/TProjectFormImp.h"
#include "dialogs/TVantorPrintDialog.h"
#include "imagewindows/TRectifiedImageForm.h"
#include "imagewindows/TSourceImageForm.h"
#include "imagewindows/ZoomedFrame.h"
#include "shell/AppHatchRegistry.h"
#include "shell/PrinterSetup.h"
#include "shell/TMainForm.h"
#include "shell/TScrollPaintBox.h"
#include "shell/VantorGlobals.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QScrollBar>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <numbers>
#include <sys/stat.h>

namespace Vantor {
namespace {

using OrtivexTest::ReadBytes;
using VantorTesting::HasRed;
using VantorTesting::PdfPageCount;
using VantorTesting::TProjectWindowRig;

constexpr int kDpi = 40;

// A project with one photo and its rectified image (200 x 100 pixels by default), the program's
// printer writing a PDF at 40 dpi (0: at the resolution the program's printer has, as a user who
// prints to a file gets it), no margins and the print choices as the run starts them; all put back at
// the end.
struct TPrintingRig {
  TProjectWindowRig rig;
  TPrintChoices savedChoices = PrintChoices;
  std::string pdf = rig.Path("print.pdf");
  uint32_t src = 0;
  uint32_t cmp = 0;

  explicit TPrintingRig(int width = 200, int height = 100, int dpi = kDpi) {
    PrintChoices = {200.0, 1, 0};
    AppGlobals->MarginL = AppGlobals->MarginT = AppGlobals->MarginR = AppGlobals->MarginB = 0;
    if (dpi != 0) {
      VantorTesting::UsePdfAsCurrentPrinter(pdf, dpi);
    } else {
      QPrinter& printer = CurrentPrinter();
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(QString::fromStdString(pdf));
      printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    }
    rig.Window().DoCmd_AddSrcImage(
        TProjectWindowRig::MakeImage(rig.PrjFolder() + "photo.bmp", 60, 40, "blue"));
    VantorLib::IVantorSrcImage* held = nullptr;
    EXPECT_EQ(rig.Project().GetSourceImage(0, &held), Fundal::kOk);
    const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(held);
    source->GetID(&src);
    cmp = rig.AddComputed(src,
                          TProjectWindowRig::MakeImage(rig.PrjFolder() + "photo_R1.bmp", width, height, "gray"));
  }
  ~TPrintingRig() {
    PrintChoices = savedChoices;
    FreeCurrentPrinter();
  }
  // The rectified image, held while the result lives.
  Fundal::TRefPtr<VantorLib::IVantorCmpImage> Computed() const {
    VantorLib::IVantorSrcImage* heldSource = nullptr;
    EXPECT_EQ(rig.Project().GetSourceImageByID(src, &heldSource), Fundal::kOk);
    const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
    VantorLib::IVantorCmpImage* held = nullptr;
    if (source.get() != nullptr) {
      EXPECT_EQ(source->GetComputedImageByID(cmp, &held), Fundal::kOk);
    }
    return Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(held);
  }
  // The rectified image gets pixels of `metres` (1 cm unless told).
  void Georeference(double metres = 0.01) const { Georeference(*VantorTesting::MakeScaledTransform(metres).get()); }
  void Georeference(Pictal::IGfxRotoTrans& transform) const {
    const auto computed = Computed();
    auto* rectified =
        Fundal::CastTo<VantorLib::IVantorRectifiedImage, VantorLib::IVantorRectifiedImageImp>(computed.get());
    ASSERT_NE(rectified, nullptr);
    ASSERT_EQ(rectified->SetRotoTrans(&transform), Fundal::kOk);
  }
};

using VantorTesting::TRectifiedWindows;

// A selected red line in `drawing`, printed with and without RasterOnly: red on paper only without,
// and the selection is dropped for the print only when the drawing goes on paper.
void ExpectDrawingPrintedUnlessRasterOnly(TPrintingRig& printing, Planora::ICADDrawing* drawing, int64_t cmpId) {
  Planora::ICADEntity* line = nullptr;
  ASSERT_EQ(drawing->NewEntity(Planora::kCADKindLine, 1, &line, 0), Fundal::kOk);
  const auto held = Fundal::TRefPtr<Planora::ICADEntity>::Adopt(line);
  const Fundal::T_POINT2D from{0, 50}, to{200, 50};  // drawing coordinates: image pixels, y up
  line->SetPoint(0, &from);
  line->SetPoint(1, &to);
  line->SetColor(0x0000FF);
  line->SetLineWidth(3);
  for (const int32_t rasterOnly : {1, 0}) {
    SCOPED_TRACE(rasterOnly);
    std::filesystem::remove(printing.pdf);
    EXPECT_EQ(line->Select(1), Fundal::kOk);
    PrintChoices.RasterOnly = rasterOnly;
    printing.rig.Window().PrintImage(printing.src, cmpId);
    ASSERT_EQ(PdfPageCount(printing.pdf), 1);
    EXPECT_EQ(HasRed(VantorTesting::RenderPdfPage(printing.pdf, 1, kDpi)), rasterOnly == 0);
    uint32_t selected = 0;
    drawing->GetSelectedCount(&selected);
    EXPECT_EQ(selected, rasterOnly != 0 ? 1u : 0u);
  }
}

TEST(TProjectFormPrintImage, TheWindowsDrawingIsPrintedWithoutItsSelectionUnlessRasterOnly) {
  TPrintingRig printing;
  printing.Georeference();
  const TRectifiedWindows windows;
  auto* window =
      dynamic_cast<TRectifiedImageForm*>(printing.rig.Window().OpenCmpImageForm(printing.src, printing.cmp));
  ASSERT_NE(window, nullptr);
  ASSERT_NO_FATAL_FAILURE(ExpectDrawingPrintedUnlessRasterOnly(printing, window->Drawing(), printing.cmp));
  EXPECT_TRUE(printing.rig.dialogs.Calls().empty());
}

TEST(TProjectFormDoCmd_Print, PrintAtTheTypedScaleOfAComputedImage) {
  TPrintingRig printing;
  printing.Georeference();
  const std::string file = printing.rig.ImageFile(printing.src, printing.cmp);
  printing.rig.dialogs.ExpectDialog<TVantorPrintDialog>([&](TVantorPrintDialog& shown) {
    EXPECT_EQ(VantorTesting::Control<QLabel>(shown, "ImgPathLabel2")->text().toStdString(), " " + file);
    VantorTesting::SetChecked(shown, "UseUserScaleRB", true);
    VantorTesting::TypeText(shown, "ScaleEdit", "4");
    VantorTesting::Click(shown, "PrintBtn");
  });
  printing.rig.Window().DoCmd_Print(printing.src, printing.cmp);
  EXPECT_EQ(printing.rig.BoxTexts(), std::vector<std::string>{});
  // 2 m x 1 m at 1:4 and 40 dpi: 787 x 393 pixels over pages of 331 x 468.
  EXPECT_EQ(PdfPageCount(printing.pdf), 3);
  EXPECT_EQ(PrintChoices.Scale, 4);
}

TEST(TProjectFormDoCmd_Print, CloseAndPreviewPrintNothing) {
  TPrintingRig printing;
  printing.rig.dialogs.ExpectDialog<TVantorPrintDialog>(
      [](TVantorPrintDialog& shown) { VantorTesting::Click(shown, "CloseBtn"); });
  printing.rig.Window().DoCmd_Print(printing.src, -1);
  EXPECT_FALSE(std::filesystem::exists(printing.pdf));
  EXPECT_EQ(printing.rig.Window().ImgFormCount(), 0u);
}

TEST(TProjectFormDoCmd_Print, IdsNamingNoImageShowNoDialog) {
  TPrintingRig printing;
  for (const auto& [src, cmp] :
       {std::pair<int64_t, int64_t>{-1, -1}, {printing.src + 7, -1}, {printing.src, 99}})
    printing.rig.Window().DoCmd_Print(src, cmp);
  EXPECT_TRUE(printing.rig.dialogs.Calls().empty());
}

TEST(TProjectFormPrintImage, AScaleWithoutGeoreferenceIsRefusedWithItsMessage) {
  TPrintingRig printing;
  PrintChoices.FitToPage = 0;
  printing.rig.dialogs.ExpectMessageBox(Win32::IDOK);
  printing.rig.Window().PrintImage(printing.src, printing.cmp);
  EXPECT_EQ(printing.rig.BoxTexts(), std::vector<std::string>{"#10150#10151#10152#10153"});
  EXPECT_EQ(printing.rig.dialogs.Calls().back().type, Win32::MB_OK | Win32::MB_ICONERROR);
  EXPECT_FALSE(std::filesystem::exists(printing.pdf));
}

// The source window's drawing (its control geometry) goes on paper too, without its selection.
TEST(TProjectFormPrintImage, ASourceImagePrintsItsWindowsDrawingUnlessRasterOnly) {
  TPrintingRig printing;
  auto* window = dynamic_cast<TSourceImageForm*>(printing.rig.Window().OpenSrcImageForm(printing.src));
  ASSERT_NE(window, nullptr);
  ASSERT_NO_FATAL_FAILURE(ExpectDrawingPrintedUnlessRasterOnly(printing, window->Drawing(), -1));
  EXPECT_TRUE(printing.rig.dialogs.Calls().empty());
}

// A printer set to grey prints grey: the photo (blue) and the window's red line, each still seen. The
// PDF of a print to a file is written by a writer of its own, which has no grey mode, and came out in
// colour whatever the printer's set-up.
TEST(TProjectFormPrintImage, APrinterSetToGreyGetsTheImageAndTheDrawingInGrey) {
  TPrintingRig printing;
  CurrentPrinter().setColorMode(QPrinter::GrayScale);
  auto* window = dynamic_cast<TSourceImageForm*>(printing.rig.Window().OpenSrcImageForm(printing.src));
  ASSERT_NE(window, nullptr);
  Planora::ICADEntity* line = nullptr;
  ASSERT_EQ(window->Drawing()->NewEntity(Planora::kCADKindLine, 1, &line, 0), Fundal::kOk);
  const auto held = Fundal::TRefPtr<Planora::ICADEntity>::Adopt(line);
  const Fundal::T_POINT2D from{0, 20}, to{60, 20};
  line->SetPoint(0, &from);
  line->SetPoint(1, &to);
  line->SetColor(0x0000FF);
  line->SetLineWidth(3);
  PrintChoices.RasterOnly = 0;
  printing.rig.Window().PrintImage(printing.src, -1);
  ASSERT_EQ(PdfPageCount(printing.pdf), 1);
  const QImage page = VantorTesting::RenderPdfPage(printing.pdf, 1, kDpi).convertToFormat(QImage::Format_RGB32);
  int coloured = 0, dark = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QRgb c = page.pixel(x, y);
      const int spread = std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)});
      coloured += spread > 8 ? 1 : 0;
      dark += qGray(c) < 200 ? 1 : 0;
    }
  EXPECT_EQ(coloured, 0) << "pixels in colour";
  EXPECT_GT(dark, 100) << "the photo and the line are printed";
}

TEST(TProjectFormPrintImage, ASourceImageIsFittedWhateverTheChoice) {
  TPrintingRig printing;
  PrintChoices.FitToPage = 0;
  PrintChoices.Scale = 0.001;  // would need millions of pages
  PrintChoices.RasterOnly = 1;
  printing.rig.Window().PrintImage(printing.src, -1);
  EXPECT_EQ(PdfPageCount(printing.pdf), 1);
  EXPECT_EQ(printing.rig.dialogs.Calls().size(), 0u);
}

TEST(TProjectFormPrintImage, RasterOnlyLeavesTheWindowClosedElseTheWindowOpens) {
  for (const int32_t rasterOnly : {1, 0}) {
    SCOPED_TRACE(rasterOnly);
    TPrintingRig printing;
    PrintChoices.RasterOnly = rasterOnly;
    printing.rig.Window().PrintImage(printing.src, printing.cmp);
    EXPECT_EQ(PdfPageCount(printing.pdf), 1);
    EXPECT_EQ(printing.rig.Window().ImgFormCount(), rasterOnly != 0 ? 0u : 1u);
    EXPECT_NE(printing.rig.Window().GetCmpImageForm(printing.src, printing.cmp) == nullptr, rasterOnly == 0);
  }
}

TEST(TProjectFormPrintImage, AnImageFileThatCannotBeLoadedPrintsNothingAndSaysNothing) {
  TPrintingRig printing;
  std::filesystem::remove(printing.rig.ImageFile(printing.src, printing.cmp));
  PrintChoices.RasterOnly = 1;
  printing.rig.Window().PrintImage(printing.src, printing.cmp);
  EXPECT_FALSE(std::filesystem::exists(printing.pdf));
  EXPECT_TRUE(printing.rig.dialogs.Calls().empty());
}

TEST(TProjectFormPrintImage, AnExceptionInTheRunShowsTheStandardBox) {
  TPrintingRig printing;
  AppGlobals->MarginL = AppGlobals->MarginR = 20000;  // wider than the paper
  printing.rig.dialogs.ExpectMessageBox(Win32::IDOK);
  printing.rig.Window().PrintImage(printing.src, printing.cmp);
  ASSERT_EQ(printing.rig.BoxTexts().size(), 1u);
  EXPECT_EQ(printing.rig.BoxTexts()[0].rfind("[TProjectForm::PrintImage()]", 0), 0u)
      << printing.rig.BoxTexts()[0];
  EXPECT_FALSE(std::filesystem::exists(printing.pdf));
}

// A vector of `kind` through `points` (image pixels; world 1 cm a pixel) in `colour` on the computed
// image, for the window that prints it to load.
Fundal::TRefPtr<VantorLib::IVantorVector> AddVector(VantorLib::IVantorCmpImage& image, int32_t kind,
                                                    std::initializer_list<Fundal::T_POINT2D> points,
                                                    uint32_t colour) {
  VantorLib::IVantorVectors* held = nullptr;
  EXPECT_EQ(image.GetVectors(&held), Fundal::kOk);
  const auto vectors = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(held);
  const VantorLib::VantorVectorKind vectorKind{kind, 0};
  VantorLib::IVantorVector* made = nullptr;
  EXPECT_EQ(vectors->NewVector(&vectorKind, &made, nullptr, nullptr), Fundal::kOk);
  auto vector = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(made);
  for (const Fundal::T_POINT2D& p : points) {
    const VantorLib::VantorVectorVertex vertex{sizeof vertex, p, {p.x * 0.01, p.y * 0.01, 0}};
    EXPECT_EQ(vector->AddVtx(&vertex, nullptr), Fundal::kOk);
  }
  EXPECT_EQ(vector->SetColor(colour), Fundal::kOk);
  return vector;
}

bool IsGray(QRgb c) {
  return std::abs(qRed(c) - qGreen(c)) < 12 && std::abs(qGreen(c) - qBlue(c)) < 12 && qRed(c) > 90 && qRed(c) < 230;
}

// Printed at 1:50 and 1:100 on the program's own printer writing a PDF (as a user who prints to a file
// gets it): every length on paper within 0.1 mm of the scale, the photo's size too. The printer used to
// draw on the screen's grid of 1/96 inch: the 200 mm edge of a board printed 4.233 mm at 1:50 (+5.8 %),
// its 122 mm edge 2.7 % short, the photo 1.7 % short.
TEST(TProjectFormPrintImage, PrintedLengthsAreWithinATenthOfAMillimetreOfTheScale) {
  constexpr int kWidth = 1000, kHeight = 800; // 10 m x 8 m
  TPrintingRig printing(kWidth, kHeight, /*dpi=*/0);
  printing.Georeference();
  const struct TLine {
    Fundal::T_POINT2D from, to;
  } lines[] = {{{103.3, 500.5}, {123.3, 500.5}},  // the board's 200 mm edge
               {{300.7, 200.3}, {300.7, 212.5}},  // its 122 mm edge
               {{20.25, 700.6}, {820.25, 700.6}}, // 8 m
               {{950.4, 50.2}, {950.4, 650.2}}};  // 6 m
  const auto computed = printing.Computed();
  ASSERT_NE(computed.get(), nullptr);
  for (const TLine& line : lines) AddVector(*computed.get(), VantorLib::kVectorLine, {line.from, line.to}, 0x0000FF);
  PrintChoices.FitToPage = 0;
  constexpr int kReadDpi = 1200;
  constexpr double kNear = 1.5; // mm around an end where it is looked for
  for (const double scale : {50.0, 100.0}) {
    SCOPED_TRACE(scale);
    PrintChoices.Scale = scale;
    std::filesystem::remove(printing.pdf);
    printing.rig.Window().PrintImage(printing.src, printing.cmp);
    ASSERT_EQ(PdfPageCount(printing.pdf), 1);
    // An image pixel is 1 cm: 10 / scale mm on paper, y down from the image's top edge.
    const double mmPerPixel = 10.0 / scale;
    const auto paper = [&](const Fundal::T_POINT2D& p) { return QPointF(p.x * mmPerPixel, (kHeight - p.y) * mmPerPixel); };
    const auto extent = [&](const QPointF& at, bool (*inside)(QRgb)) {
      const QRectF around(at.x() - kNear, at.y() - kNear, 2 * kNear, 2 * kNear);
      return VantorTesting::ExtentMm(VantorTesting::RenderPdfRegion(printing.pdf, 1, kReadDpi, around), kReadDpi,
                                     around, inside);
    };
    for (const TLine& line : lines) {
      const bool across = line.from.y == line.to.y;
      const QRectF first = extent(paper(line.from), &VantorTesting::IsRed);
      const QRectF last = extent(paper(line.to), &VantorTesting::IsRed);
      ASSERT_FALSE(first.isEmpty() || last.isEmpty()) << "the line's ends on paper";
      const double printed = across ? last.right() - first.left() : first.bottom() - last.top();
      const double expected = std::hypot(line.to.x - line.from.x, line.to.y - line.from.y) * mmPerPixel;
      EXPECT_NEAR(printed, expected, 0.1) << "a line of " << expected << " mm";
    }
    // The photo from the page's corner (no margins) to its far corner.
    const QRectF corner = extent(QPointF(kNear, kNear), &IsGray);
    const QRectF farCorner = extent(QPointF(kWidth * mmPerPixel, kHeight * mmPerPixel), &IsGray);
    ASSERT_FALSE(corner.isEmpty() || farCorner.isEmpty());
    EXPECT_NEAR(corner.left(), 0, 0.1);
    EXPECT_NEAR(corner.top(), 0, 0.1);
    EXPECT_NEAR(farCorner.right(), kWidth * mmPerPixel, 0.1);
    EXPECT_NEAR(farCorner.bottom(), kHeight * mmPerPixel, 0.1);
  }
}

// The horizontal distance between neighbouring runs of `ink` along the rows of `region` of `image`:
// the median over the rows of the distances between the runs' centres; 0 when no row crosses two runs.
double RunSpacing(const QImage& image, const QRect& region, bool (*ink)(QRgb)) {
  std::vector<double> gaps;
  for (int y = region.top(); y <= region.bottom(); ++y) {
    double previous = -1;
    for (int x = region.left(); x <= region.right(); ++x) {
      if (!ink(image.pixel(x, y))) continue;
      const int start = x;
      while (x + 1 <= region.right() && ink(image.pixel(x + 1, y))) ++x;
      const double centre = (start + x) / 2.0;
      // A run touching the region's edge may be cut: its centre is not the line's.
      if (start > region.left() && x < region.right()) {
        if (previous >= 0) gaps.push_back(centre - previous);
        previous = centre;
      } else {
        previous = -1;
      }
    }
  }
  if (gaps.empty()) return 0;
  std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2), gaps.end());
  return gaps[gaps.size() / 2];
}

bool IsBlue(QRgb c) { return qBlue(c) > 180 && qRed(c) < 80 && qGreen(c) < 80; }

// The square of the drawings below: 1 m at (1 m, 1 m), image pixels 100 to 200 at 1 cm a pixel.
constexpr Fundal::T_POINT2D kSquare[] = {{100, 100}, {200, 100}, {200, 200}, {100, 200}};
constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000;

// The square drawn in red and hatched in red with `pattern` at scale 1, turned by `angleRad`.
void AddHatchedSquare(VantorLib::IVantorCmpImage& image, const char* pattern, double angleRad) {
  AddVector(image, VantorLib::kVectorPolygon, {kSquare[0], kSquare[1], kSquare[2], kSquare[3]}, kRed);
  const auto hatchVector = AddVector(image, VantorLib::kVectorHatch, {}, kRed);
  auto* hatch = Fundal::CastTo<VantorLib::IVantorVectorHatch, VantorLib::IVantorVectorHatchImp>(hatchVector.get());
  ASSERT_NE(hatch, nullptr);
  EXPECT_EQ(hatch->SetHatchName(pattern), Fundal::kOk);
  EXPECT_EQ(hatch->SetHatchScaleFactor(1.0), Fundal::kOk);
  EXPECT_EQ(hatch->SetHatchAngle(angleRad), Fundal::kOk);
  for (const Fundal::T_POINT2D& p : kSquare) {
    VantorLib::VantorHatchPathVertex vertex{};
    vertex.size = sizeof vertex;
    vertex.image = p;
    vertex.world = {p.x * 0.01, p.y * 0.01, 0};
    EXPECT_EQ(hatch->AddPathVertex(&vertex, nullptr), Fundal::kOk);
  }
}

// What the rectified image's window shows in a 1024 x 768 main window, scrolled to 20 pixels before the
// image's top left corner: its viewport grabbed, the square in it (4 pixels in from its edges) and the
// zoom. An empty image when the window does not open.
struct TWindowShot {
  QImage screen;
  QRect square;
  double zoom = 0;
};
TWindowShot ShootWindow(TPrintingRig& printing) {
  printing.rig.Main().resize(1024, 768);
  printing.rig.Main().show();
  auto* window = dynamic_cast<TRectifiedImageForm*>(printing.rig.Window().OpenCmpImageForm(printing.src, printing.cmp));
  if (window == nullptr) return {};
  window->parentWidget()->resize(700, 600);
  for (int pass = 0; pass < 4; ++pass) QApplication::processEvents();
  window->PaintBox()->horizontalScrollBar()->setValue(kScrollMargin - 20);
  window->PaintBox()->verticalScrollBar()->setValue(kScrollMargin - 20);
  for (int pass = 0; pass < 4; ++pass) QApplication::processEvents();
  TWindowShot shot;
  EXPECT_EQ(window->Zoomer()->GetZoomFactor(&shot.zoom), Fundal::kOk);
  shot.screen = window->PaintBox()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const auto onScreen = [&](const Fundal::T_POINT2D& p) {
    Fundal::T_POINT2D zoomed{};
    EXPECT_EQ(DrawingToZoomed(*window->Zoomer(), p, &zoomed), Fundal::kOk);
    const Fundal::T_POINT2D origin = ZoomedOrigin(*window->PaintBox());
    return QPoint(static_cast<int>(zoomed.x + origin.x), static_cast<int>(zoomed.y + origin.y));
  };
  shot.square = QRect(onScreen(kSquare[3]), onScreen(kSquare[1])).normalized().adjusted(4, 4, -4, -4);
  return shot;
}

// Printed at 1:20 without margins: the square lies 50 to 100 mm from the image's corner; the page from
// 52 to 98 mm read at 10 pixels a millimetre.
constexpr int kSquareReadDpi = 254;
QImage PrintedSquare(TPrintingRig& printing) {
  PrintChoices.FitToPage = 0;
  PrintChoices.Scale = 20;
  std::filesystem::remove(printing.pdf);
  printing.rig.Window().PrintImage(printing.src, printing.cmp);
  EXPECT_EQ(PdfPageCount(printing.pdf), 1);
  return VantorTesting::RenderPdfRegion(printing.pdf, 1, kSquareReadDpi, QRectF(52, 52, 46, 46));
}

// The image's drawing exported to `file` (DXF) and read by ezdxf: hatch_and_text_dxf.py's facts.
std::string DxfFacts(TPrintingRig& printing, const std::string& file) {
  printing.rig.Select({printing.src, printing.cmp});
  printing.rig.dialogs.ExpectSaveFileName({file, 3});
  EXPECT_TRUE(printing.rig.Window().ProcessOnClick(151));
  return VantorTesting::CommandOutput(
      "/usr/bin/python3 " +
      Fundal::Testing::ShellWord(ORTIVEX_SOURCE_ROOT "/Vantor2002/tests/hatch_and_text_dxf.py") + " '" +
      file + "'");
}

// One drawing as a user meets it in three places: on the screen of its window, printed to a PDF at
// 1:20 and exported to DXF (read by ezdxf). A hatch "Lines at 45 degrees" at scale 1 on a metre drawing
// has its lines 0.125 m apart in all three, and a text is present in all three. The window used to fill
// the hatch solid (its spacing taken in image pixels, not metres) and the print had neither hatch nor
// text.
TEST(TProjectFormPrintImage, TheSameDrawingOnScreenOnPaperAndInTheDxf) {
  constexpr int kWidth = 400, kHeight = 300; // 4 m x 3 m, 1 cm a pixel
  constexpr double kSpacing = 0.125;          // the pattern's, in metres at scale 1
  TPrintingRig printing(kWidth, kHeight, /*dpi=*/0);
  printing.Georeference();
  const auto computed = printing.Computed();
  ASSERT_NE(computed.get(), nullptr);
  ASSERT_NO_FATAL_FAILURE(AddHatchedSquare(*computed.get(), "DIAGONAL", 0));
  const auto text = AddVector(*computed.get(), VantorLib::kVectorText, {{100, 250}, {300, 250}}, kBlue);
  EXPECT_EQ(text->SetText("SAME"), Fundal::kOk);
  Pictal::GfxDrawTargetText2PFontSettings font{};
  font.size = sizeof font;
  std::snprintf(font.faceName, sizeof font.faceName, "DejaVu Sans");
  font.height = 360; // tenths of a point
  font.flags = 2;    // the height in points
  EXPECT_EQ(text->SetFontSettings(&font), Fundal::kOk);

  // On the screen: the window shows the whole square; its spacing in window pixels back to metres.
  const TRectifiedWindows windows;
  const TWindowShot shot = ShootWindow(printing);
  ASSERT_FALSE(shot.screen.isNull());
  ASSERT_TRUE(shot.screen.rect().contains(shot.square)) << "the square is shown whole";
  const double screenSpacing = RunSpacing(shot.screen, shot.square, &VantorTesting::IsRed) / std::numbers::sqrt2;
  EXPECT_NEAR(screenSpacing / shot.zoom * 0.01, kSpacing, 1.0 / shot.zoom * 0.01) << "one pixel of the screen";
  int blue = 0;
  for (int y = 0; y < shot.screen.height(); ++y)
    for (int x = 0; x < shot.screen.width(); ++x) blue += IsBlue(shot.screen.pixel(x, y)) ? 1 : 0;
  EXPECT_GT(blue, 50) << "the text on the screen";

  // On paper at 1:20: the square's spacing in millimetres.
  const QImage paper = PrintedSquare(printing);
  ASSERT_FALSE(paper.isNull());
  const double paperSpacing = RunSpacing(paper, paper.rect(), &VantorTesting::IsRed) / std::numbers::sqrt2 / 10;
  EXPECT_NEAR(paperSpacing * 20 / 1000, kSpacing, 0.1 * 20 / 1000) << "a tenth of a millimetre on paper";
  EXPECT_NE(VantorTesting::PdfText(printing.pdf).find("SAME"), std::string::npos) << "the text on paper";

  // In the DXF, as ezdxf lays the hatch's lines out itself.
  const std::string facts = DxfFacts(printing, printing.rig.Path("same.dxf"));
  double dxfSpacing = 0;
  char pattern[64] = {};
  ASSERT_EQ(std::sscanf(facts.c_str(), "hatch %63s %lf", pattern, &dxfSpacing), 2) << facts;
  EXPECT_STREQ(pattern, "DIAGONAL");
  EXPECT_NEAR(dxfSpacing, kSpacing, 1e-6);
  EXPECT_NE(facts.find("text SAME"), std::string::npos) << facts;
}

// The hatch dialog opened on `pattern`: the direction of its preview's lines, measured in the grabbed
// pattern list.
double PreviewDegrees(const char* pattern) {
  Stripel::HatchID_Dummy* id = nullptr;
  EXPECT_EQ(AppHatchRegistry->GetHatchDefByName(pattern, nullptr, &id), Fundal::kOk) << pattern;
  const THatchSetupChoices saved = HatchSetupChoices;
  HatchSetupChoices.HatchID = id;
  HatchSetupChoices.CompactView = 0;
  THatchSetupDlg dialog(nullptr);
  HatchSetupChoices = saved;
  dialog.show();
  for (int pass = 0; pass < 4; ++pass) QApplication::processEvents();
  auto* list = dialog.findChild<QListWidget*>(QStringLiteral("HatchesListBox"));
  if (list == nullptr || list->currentItem() == nullptr) return std::nan("");
  const QImage shot = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The preview's frame begins 126 pixels into the item and 2 down; its lines 2 pixels inside it.
  const QRect item = list->visualItemRect(list->currentItem());
  const QRect preview(item.left() + 129, item.top() + 5, item.width() - 134, item.height() - 10);
  return VantorTesting::InkLinesDegrees(shot, preview, VantorTesting::NotTheBackground(shot, preview));
}

// A hatch turns one way wherever the user meets it: its pattern's angles and the hatch's own, counter-
// clockwise with north up, on the screen, on paper, in the hatch dialog's preview (which shows the
// pattern alone) and in the DXF (as ezdxf lays its lines out), each direction measured from what is
// drawn. "Lines at 45 degrees" rose to the right in the preview and the DXF but fell to the right on the
// screen and on paper, which mirrored the pattern.
TEST(TProjectFormPrintImage, TheHatchTurnsTheSameWayOnScreenOnPaperInThePreviewAndInTheDxf) {
  constexpr double kWithinDegrees = 0.5;
  const struct Row {
    const char* name;
    const char* pattern;
    double angleDeg;   // the hatch's own
    double seenDeg;    // its lines', counter-clockwise from east
    double previewDeg; // the pattern's lines'
  } rows[] = {{"PatternLineAt45", "DIAGONAL", 0, 45, 45},
              {"Turned45", "HORIZONTAL", 45, 45, 0},
              {"Turned30", "HORIZONTAL", 30, 30, 0},
              {"PatternLineAt45Turned30", "DIAGONAL", 30, 75, 45}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TPrintingRig printing(400, 300, /*dpi=*/0);
    printing.Georeference();
    const auto computed = printing.Computed();
    ASSERT_NE(computed.get(), nullptr);
    ASSERT_NO_FATAL_FAILURE(AddHatchedSquare(*computed.get(), row.pattern, row.angleDeg * std::numbers::pi / 180));

    const TRectifiedWindows windows;
    const TWindowShot shot = ShootWindow(printing);
    ASSERT_TRUE(!shot.screen.isNull() && shot.screen.rect().contains(shot.square)) << "the square is shown whole";
    const double screen = VantorTesting::InkLinesDegrees(shot.screen, shot.square, &VantorTesting::IsRed);
    EXPECT_LT(VantorTesting::DegreesApart(screen, row.seenDeg), kWithinDegrees) << "on the screen: " << screen;

    const QImage page = PrintedSquare(printing);
    ASSERT_FALSE(page.isNull());
    const double paper = VantorTesting::InkLinesDegrees(page, page.rect(), &VantorTesting::IsRed);
    EXPECT_LT(VantorTesting::DegreesApart(paper, row.seenDeg), kWithinDegrees) << "on paper: " << paper;

    const double preview = PreviewDegrees(row.pattern);
    EXPECT_LT(VantorTesting::DegreesApart(preview, row.previewDeg), kWithinDegrees) << "in the preview: " << preview;

    const std::string facts = DxfFacts(printing, printing.rig.Path("turned.dxf"));
    char pattern[64] = {};
    double spacing = 0, dxf = 0;
    ASSERT_EQ(std::sscanf(facts.c_str(), "hatch %63s %lf %lf", pattern, &spacing, &dxf), 3) << facts;
    EXPECT_LT(VantorTesting::DegreesApart(dxf, row.seenDeg), kWithinDegrees) << "in the DXF: " << dxf;
  }
}

// -- The drawing on the photo at a scale ------------------------------------------------------------

// The scene's control points, measures and vectors given to the rectified image, as a user makes them.
void AddScene(VantorLib::IVantorCmpImage& image, const VantorTesting::TScene& scene, const VantorTesting::TSceneCase& c) {
  auto* rectified = Fundal::CastTo<VantorLib::IVantorRectifiedImage, VantorLib::IVantorRectifiedImageImp>(&image);
  ASSERT_NE(rectified, nullptr);
  for (std::size_t k = 0; k < scene.marks.size(); ++k) {
    VantorLib::VantorRctfdGCPoint point{};
    point.size = sizeof point;
    point.id = 0xFFFFFFFF;
    std::snprintf(point.code, sizeof point.code, "P%zu", k + 1);
    point.photoPt = scene.marks[k];
    const Fundal::T_POINT2D world = VantorTesting::SceneWorld(c, scene.marks[k]);
    point.objPt = {world.x, world.y, 0};
    ASSERT_EQ(rectified->AddGCPoint(&point, nullptr), Fundal::kOk);
  }
  for (const bool known : {true, false}) {
    const Fundal::T_POINT2D* ends = known ? scene.knownMeasure : scene.computedMeasure;
    VantorLib::VantorRctfdMeasure measure{};
    measure.size = sizeof measure;
    measure.id = 0xFFFFFFFF;
    std::snprintf(measure.code, sizeof measure.code, known ? "K1" : "C1");
    measure.p1 = ends[0], measure.p2 = ends[1];
    measure.length = known ? 4 : 3;
    ASSERT_EQ(known ? rectified->AddKnownMeasure(&measure, nullptr) : rectified->AddComputedMeasure(&measure, nullptr),
              Fundal::kOk);
  }
  VantorLib::IVantorVectors* held = nullptr;
  ASSERT_EQ(image.GetVectors(&held), Fundal::kOk);
  const auto vectors = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(held);
  ASSERT_EQ(VantorTesting::AddSceneVectors(*vectors.get(), scene, c), Fundal::kOk);
}

// A photo whose pixel is not square in the world: axes 1 : 1.3 at survey coordinates at 1:2, and axes
// 0.78 % apart (a level facade scaled by a vertical and a horizontal known length) near the world's origin
// at 1:50, printed through the print command of the rectified image's window to a PDF at 1200 dpi and
// read back with poppler: every mark, measure and figure of the window within 0.2 mm of the photo's dot
// it was drawn on, the dots where the scale puts them, and the 3 m and 4 m measures and lines within
// 0.1 % of the scale along both image axes. The print drew the photo with each axis at its own scale and
// the drawing with one zoom for both: at 1:50 a facade's horizontal 4 m printed 79.42 mm, and its right
// end lay 7 to 10 mm off the photo. (Two of the twelve cases of the check program PrintedFiguresCheck,
// which adds the square pixel.)
TEST(TProjectFormPrintImage, EveryFigureLiesOnThePhotoWhereTheWindowShowsItAndLengthsKeepTheScale) {
  const std::vector<VantorTesting::TSceneCase> all = VantorTesting::SceneCases();
  for (const std::size_t k : {std::size_t{7}, std::size_t{8}}) {
    const VantorTesting::TSceneCase& c = all.at(k);
    SCOPED_TRACE(VantorTesting::SceneCaseName(c));
    TPrintingRig printing(VantorTesting::kSceneWidth, VantorTesting::kSceneHeight, VantorTesting::kScenePrinterDpi);
    const VantorTesting::TScene scene = VantorTesting::SceneOf(c);
    ASSERT_TRUE(VantorTesting::SceneRaster(scene).convertToFormat(QImage::Format_RGB888).save(
        QString::fromStdString(printing.rig.PrjFolder() + "photo_R1.bmp")));
    ASSERT_NO_FATAL_FAILURE(printing.Georeference(*VantorTesting::SceneTransform(c).get()));
    const auto computed = printing.Computed();
    ASSERT_NE(computed.get(), nullptr);
    ASSERT_NO_FATAL_FAILURE(AddScene(*computed.get(), scene, c));
    CurrentPrinter().setPageLayout(QPageLayout(QPageSize(VantorTesting::ScenePageMm(c), QPageSize::Millimeter),
                                               QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    PrintChoices.FitToPage = 0;
    PrintChoices.Scale = c.scale;
    const TRectifiedWindows windows;
    printing.rig.Window().PrintImage(printing.src, printing.cmp);
    ASSERT_EQ(PdfPageCount(printing.pdf), 1);
    const VantorTesting::TSceneMeasures measured = VantorTesting::MeasurePrintedScene(printing.pdf, scene, c);
    EXPECT_TRUE(VantorTesting::ScenePasses(measured)) << VantorTesting::SceneHeader() << "\n"
                                                      << VantorTesting::SceneRow(c, measured);
    for (const std::string& miss : measured.misses) ADD_FAILURE() << "not found: " << miss;
  }
}

// -- Faults on the way to paper ---------------------------------------------------------------------

// An incompressible image of `width` x `height` in place of the file at `path`: its print is larger than
// the small disks below, and reaches the file in several writes.
void MakeNoiseImage(const std::string& path, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  uint32_t state = 12345;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      image.setPixel(x, y, state >> 8);
    }
  EXPECT_TRUE(image.save(QString::fromStdString(path), "BMP"));
}

// The names in `folder`, sorted, each followed by a blank.
std::string Listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string listing;
  for (const std::string& name : names) listing += name + " ";
  return listing;
}

// The boxes shown so far, each followed by "|".
std::string Boxes(const TPrintingRig& printing) {
  std::string texts;
  for (const std::string& text : printing.rig.BoxTexts()) texts += text + "|";
  return texts;
}

// The print command on the rectified image, Print pressed in its dialog, the box that may follow
// answered with OK.
void PrintThroughTheDialog(TPrintingRig& printing, bool boxFollows) {
  printing.rig.dialogs.ExpectDialog<TVantorPrintDialog>(
      [](TVantorPrintDialog& shown) { VantorTesting::Click(shown, "PrintBtn"); });
  if (boxFollows) printing.rig.dialogs.ExpectMessageBox(Win32::IDOK);
  printing.rig.Window().DoCmd_Print(printing.src, printing.cmp);
}

// The print command again, with `file` chosen as the printer's file in the printer set-up first.
void PrintThroughTheDialogTo(TPrintingRig& printing, const std::string& file) {
  printing.rig.dialogs.ExpectDialog<TVantorPrintDialog>([](TVantorPrintDialog& shown) {
    VantorTesting::Click(shown, "PrnSetupBtn");
    VantorTesting::Click(shown, "PrintBtn");
  });
  printing.rig.dialogs.ExpectRunModal([file](QDialog& dialog) {
    auto* setup = qobject_cast<QPrintDialog*>(&dialog);
    if (setup == nullptr) return int(QDialog::Rejected);
    setup->printer()->setOutputFileName(QString::fromStdString(file));
    return int(QDialog::Accepted);
  });
  printing.rig.Window().DoCmd_Print(printing.src, printing.cmp);
}

// A child process that runs `work` in a situation of its own; -1 with `reason` when it cannot be made.
using TInChild = std::function<int32_t(const std::function<int32_t()>& work, std::string* reason)>;

// Within what `inChild` sets up (a child process or a file-size limit): the print command to `folder` +
// "print.pdf" after `prepare`, its box answered; then `between`, and the print command again to a file
// elsewhere chosen in the printer set-up. Answers the boxes shown, each followed by "|", then ";" and what `folder` held after the first
// print; empty, with `reason`, when that could not be set up. The second PDF is `next`.
std::string PrintFailingThenElsewhere(TPrintingRig& printing, const std::string& folder, const std::string& next,
                                      const TInChild& inChild, const std::function<void()>& prepare,
                                      const std::function<void()>& between, std::string* reason) {
  MakeNoiseImage(printing.rig.ImageFile(printing.src, printing.cmp), 200, 100);
  const std::string told = printing.rig.Path("told.txt");
  const int32_t answer = inChild(
      [&] {
        prepare();
        VantorTesting::UsePdfAsCurrentPrinter(folder + "print.pdf", kDpi);
        PrintThroughTheDialog(printing, /*boxFollows=*/true);
        const std::string afterFirst = Listing(folder);
        between();
        PrintThroughTheDialogTo(printing, next);
        OrtivexTest::WriteBytes(told, Boxes(printing) + ";" + afterFirst);
        return 0;
      },
      reason);
  return answer == -1 ? std::string() : ReadBytes(told);
}

// A print to a full disk closed its dialog as after a success and left what fitted of the PDF; every
// later print of the run, to any folder, wrote an empty PDF without a word: the program's one printer
// kept the failed state of its PDF engine. The full disk is named, nothing of the print stays on it,
// and the next print, to another folder, is whole.
TEST(TProjectFormDoCmd_Print, AFullDiskIsNamedAndTheNextPrintIsWhole) {
  TPrintingRig printing;
  const std::string disk = printing.rig.Path("disk/");
  std::filesystem::create_directories(disk);
  const std::string next = printing.rig.Path("next.pdf");
  std::string reason;
  const std::string told = PrintFailingThenElsewhere(
      printing, disk, next,
      [&](const std::function<int32_t()>& work, std::string* why) {
        return VantorTesting::OnASmallDisk(disk, 64 * 1024, work, why);
      },
      [&] { OrtivexTest::WriteBytes(disk + "filler", std::string(64 * 1024, 'x')); }, [] {}, &reason);
  if (told.empty()) GTEST_SKIP() << "no small disk: " << reason;
  EXPECT_EQ(told, "#7607 print.pdf\n\n#4515 " + disk + "\n#7610\n#7611|;filler ");
  EXPECT_EQ(PdfPageCount(next), 1);
}

// The same path where no disk can be mounted: the file may not grow past 16 KiB, so its writes fail as
// on a disk that cannot hold it (a cause the system does not name: the box lists the likely ones).
TEST(TProjectFormDoCmd_Print, AFailedWriteIsSaidAndTheNextPrintIsWhole) {
  TPrintingRig printing;
  const std::string folder = printing.rig.Path("prints/");
  std::filesystem::create_directories(folder);
  const std::string next = printing.rig.Path("next.pdf");
  std::string reason;
  const std::string told = PrintFailingThenElsewhere(
      printing, folder, next,
      [](const std::function<int32_t()>& work, std::string* why) {
        return Fundal::Testing::WithFileSizeLimit(16 * 1024, work, why);
      },
      [] {}, &Fundal::Testing::LiftFileSizeLimit, &reason);
  if (told.empty()) GTEST_SKIP() << "no file-size limit: " << reason;
  EXPECT_EQ(told, "#7607 print.pdf\n\n#4476\n#4477\n#4478\n#7611|;");
  EXPECT_EQ(PdfPageCount(next), 1);
}

// A print the user may not write: to a folder of another user's, over a write-protected file. Each
// ended with the program's exception box; each names its cause, and nothing in the folder changes.
TEST(TProjectFormPrintImage, AProtectedFolderOrFileIsNamedAsTheCause) {
  const struct Row {
    const char* name;
    bool lockFolder;  // else an earlier print is write-protected
    const char* cause;
  } rows[] = {{"ReadOnlyFolder", true, "#4501 {folder}\n#7609"},
              {"WriteProtectedFile", false, "#4498\n#7608"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TPrintingRig printing;
    const std::string folder = printing.rig.Path("prints/");
    std::filesystem::create_directories(folder);
    const std::string pdf = folder + "print.pdf";
    if (!row.lockFolder) {
      OrtivexTest::WriteBytes(pdf, "an earlier print");
      ASSERT_EQ(chmod(pdf.c_str(), 0444), 0);
    }
    const std::string before = Listing(folder);
    ASSERT_EQ(chmod(printing.rig.Path("").c_str(), 0777), 0);  // the ordinary user reaches the image
    ASSERT_EQ(chmod(printing.rig.PrjFolder().c_str(), 0777), 0);
    ASSERT_EQ(chmod(folder.c_str(), row.lockFolder ? 0555 : 0777), 0);
    VantorTesting::UsePdfAsCurrentPrinter(pdf, kDpi);
    PrintChoices.RasterOnly = 1;
    const std::string told = printing.rig.Path("told.txt");
    std::string reason;
    const int32_t answer = VantorTesting::AsOrdinaryUser(
        [&] {
          printing.rig.dialogs.ExpectMessageBox(Win32::IDOK);
          printing.rig.Window().PrintImage(printing.src, printing.cmp);
          OrtivexTest::WriteBytes(told, Boxes(printing));
          return 0;
        },
        &reason);
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    if (answer == -1) GTEST_SKIP() << "cannot print as an ordinary user: " << reason;
    std::string cause = row.cause;
    if (const std::size_t at = cause.find("{folder}"); at != std::string::npos) cause.replace(at, 8, folder);
    EXPECT_EQ(ReadBytes(told), "#7607 print.pdf\n\n" + cause + "\n#7611|");
    EXPECT_EQ(Listing(folder), before);
    if (!row.lockFolder) {
      EXPECT_EQ(ReadBytes(pdf), "an earlier print");
    }
  }
}

// The scale 1:0.001, typed for 1:1000, was accepted and the print ran toward 32 million pages with
// no way to stop it but killing the program. It is asked about, naming the pages; No prints nothing.
// No closed the print dialog too, and the scale typed was lost: the dialog stays with it, the focus in
// the scale, and the mended scale prints.
TEST(TProjectFormDoCmd_Print, AScaleOfMillionsOfPagesIsAskedAboutAndNoLeavesTheDialogWithIt) {
  TPrintingRig printing;
  printing.Georeference();
  printing.rig.dialogs.ExpectDialog<TVantorPrintDialog>([&printing](TVantorPrintDialog& shown) {
    VantorTesting::SetChecked(shown, "UseUserScaleRB", true);
    VantorTesting::TypeText(shown, "ScaleEdit", "0.001");
    VantorTesting::Click(shown, "PrintBtn");
    ASSERT_TRUE(shown.isVisible()) << "No closed the dialog";
    EXPECT_EQ(VantorTesting::Control<QLineEdit>(shown, "ScaleEdit")->text(), "0.001");
    EXPECT_TRUE(VantorTesting::Control<QRadioButton>(shown, "UseUserScaleRB")->isChecked());
    EXPECT_EQ(VantorTesting::FocusName(shown), "ScaleEdit");
    EXPECT_EQ(PrintChoices.Scale, 200);
    EXPECT_FALSE(std::filesystem::exists(printing.pdf));
    VantorTesting::TypeText(shown, "ScaleEdit", "4");
    VantorTesting::Click(shown, "PrintBtn");
  });
  printing.rig.dialogs.ExpectMessageBox(Win32::IDNO);
  printing.rig.Window().DoCmd_Print(printing.src, printing.cmp);
  // 2 m x 1 m at 1:0.001 and 40 dpi: 3149606.3 x 1574803.1 pixels over pages of 331 x 468:
  // trunc((331 + 3149606.3 - 1) / 331) = 9516 across, trunc((468 + 1574803.1 - 1) / 468) = 3365 down.
  EXPECT_EQ(printing.rig.BoxTexts(),
            std::vector<std::string>{"#7600 32021340 9516 3365\n#7601 0.001\n#7602"});
  EXPECT_EQ(printing.rig.dialogs.Calls().back().type,
            Win32::MB_YESNO | Win32::MB_ICONQUESTION | Win32::MB_DEFBUTTON2);
  // At 1:4: 787 x 393 pixels over the same pages.
  EXPECT_EQ(PdfPageCount(printing.pdf), 3);
  EXPECT_EQ(PrintChoices.Scale, 4);
}

// The scale typed in the print dialog of `printing`'s rectified image, Print pressed; a refusal of the
// dialog answered and the dialog closed; the box of a refused scale answered, the question of many
// pages answered No. `boxes`: the boxes the dialog and the command show.
void PrintAtTypedScale(TPrintingRig& printing, const std::string& typed, int dialogBoxes, int commandBoxes) {
  printing.rig.dialogs.ExpectDialog<TVantorPrintDialog>([typed](TVantorPrintDialog& shown) {
    VantorTesting::SetChecked(shown, "UseUserScaleRB", true);
    VantorTesting::TypeText(shown, "ScaleEdit", QString::fromStdString(typed));
    VantorTesting::Click(shown, "PrintBtn");
    if (shown.isVisible()) VantorTesting::Click(shown, "CloseBtn");
  });
  for (int box = 0; box < dialogBoxes; ++box) printing.rig.dialogs.ExpectMessageBox(Win32::IDOK);
  for (int box = 0; box < commandBoxes; ++box) printing.rig.dialogs.ExpectMessageBox(Win32::IDNO);
  printing.rig.Window().DoCmd_Print(printing.src, printing.cmp);
}

// The ids that begin the lines of `text` ("#7612 50000\n#7613 ..." gives "7612 7613").
std::string LineIds(const std::string& text) {
  std::string ids;
  for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
    const std::size_t end = text.find_first_of(" \n", at);
    ids += (ids.empty() ? "" : " ") + text.substr(at + 1, (end == std::string::npos ? text.size() : end) - at - 1);
    if (text.find('\n', at) == std::string::npos) break;
  }
  return ids;
}

// Every scale typed in the print dialog, over images of 1 mm to 10 km, on the program's own printer
// writing a PDF at 1200 dpi: refused by the dialog (0, not a number), refused with the box that names
// the scale, what it gives on paper and the scales that print (under a printer's dot, more pages than a
// document holds), asked about (more than 100 pages, No) or printed on the pages the oracle counts, at
// least one. A scale that left the image under a device pixel made a plan of 0 pages, and the progress
// window's step divided by it: the program died of a divide trap (1:50,000 for the board). 1E-320 got
// the program's internal error box; the dialog now refuses it as too near 0, and a scale not read whole
// ("1,5" was 1:1, "200 m" 1:200) with what was not read.
TEST(TProjectFormDoCmd_Print, EveryTypedScalePrintsAPageOrIsRefusedWithTheScalesThatPrint) {
  const struct Image {
    const char* name;
    int width, height;  // pixels
    double metres;      // a pixel's
  } images[] = {{"AMillimetre", 200, 100, 5e-6}, {"TheBoard", 110, 86, 0.005}, {"TenKilometres", 200, 100, 50}};
  // The dialog's refusal of a scale that is not a number greater than 0 read whole: the reason after
  // its two numbered lines, in the shipped words.
  const struct {
    const char* text;
    const char* dialogRefusal; // null: the dialog takes it
  } typedScales[] = {{"0", "0 is out of range."},
                     {"1e-320", "1e-320 is out of range."},
                     {"1e-6", nullptr},
                     {"1", nullptr},
                     {"50000", nullptr},
                     {"1e9", nullptr},
                     {"1e308", nullptr},
                     {"nan", "\"nan\" is not a number."},
                     {"1,5", "The decimal mark is the point: type 1.5."},
                     {"200 m", "\"m\" after the number is not read: type the number alone, in decimal digits without "
                               "separators."}};
  constexpr int kDpi1200 = 1200;
  for (const Image& image : images)
    for (const auto& [typed, dialogRefusal] : typedScales) {
      SCOPED_TRACE(std::string(image.name) + " at 1:" + typed);
      TPrintingRig printing(image.width, image.height, /*dpi=*/0);
      printing.Georeference(image.metres);
      ASSERT_EQ(CurrentPrinter().logicalDpiX(), kDpi1200);
      const bool dialogRefuses = dialogRefusal != nullptr;
      const VantorTesting::TPrintOracle oracle =
          dialogRefuses ? VantorTesting::TPrintOracle{}
                        : VantorTesting::PrintOracle(CurrentPrinter().width(), CurrentPrinter().height(),
                                                     image.width * image.metres, image.height * image.metres,
                                                     std::strtod(typed, nullptr), kDpi1200, kDpi1200);
      const bool refused = !dialogRefuses && !oracle.Prints();
      const bool asked = !dialogRefuses && !refused && oracle.across * oracle.down > 100;
      PrintAtTypedScale(printing, typed, dialogRefuses || refused ? 1 : 0, asked ? 1 : 0);
      const std::vector<std::string> boxes = printing.rig.BoxTexts();
      std::string expected = asked ? "7600 7601 7602" : "";
      if (refused) expected = oracle.across < 1 || oracle.down < 1 ? "7612 7613 7615" : "7612 7614 7615";
      ASSERT_EQ(boxes.size(), expected.empty() && !dialogRefuses ? 0u : 1u);
      if (dialogRefuses) {
        EXPECT_EQ(boxes[0], std::string("#10016\n#10017\n") + dialogRefusal);
      } else if (!boxes.empty()) {
        EXPECT_EQ(LineIds(boxes[0]), expected) << boxes[0];
      }
      if (refused) {
        EXPECT_EQ(printing.rig.Window().ImgFormCount(), 0u) << "refused before the image's window opens";
      }
      if (dialogRefuses || refused || asked) {
        EXPECT_FALSE(std::filesystem::exists(printing.pdf));
      } else {
        EXPECT_GE(PdfPageCount(printing.pdf), 1);
        EXPECT_EQ(PdfPageCount(printing.pdf), oracle.across * oracle.down);
      }
    }
}

// The board, 0.55 m x 0.43 m, at 1:50,000: the box in the program's words, with the board on paper,
// the printer's dot and the scales that print it: from 1:0.0000420222 (below, more pages than a 32-bit
// count; worked out in exact fractions) rounded up, to 1:20,314.96 (where it is a dot high at 1200 dpi)
// rounded down.
TEST(TProjectFormDoCmd_Print, TheBoardAtOneTo50000IsRefusedNamingItsSizeOnPaperAndTheScalesThatPrintIt) {
  TPrintingRig printing(110, 86, /*dpi=*/0);
  printing.Georeference(0.005);
  PrintAtTypedScale(printing, "50000", 1, 0);
  EXPECT_EQ(printing.rig.BoxTexts(),
            std::vector<std::string>{"#7612 50000\n#7613 0.011 0.0086 0.0212\n#7615 0.0000421 20300"});
  EXPECT_EQ(printing.rig.dialogs.Calls().back().type, Win32::MB_OK | Win32::MB_ICONERROR);
  EXPECT_FALSE(std::filesystem::exists(printing.pdf));
  // Refused, the scale is not taken: the dialog kept it as typed for the user to mend, and Close
  // leaves the choice as it was.
  EXPECT_EQ(PrintChoices.Scale, 200);
}

// A refused scale closed the print dialog, and the user had to open it again, choose the scale again
// and type it again. The dialog stays open with what was typed, the focus in the scale, and the mended
// scale prints; so after a print at a scale refused for want of georeference, fit to page prints.
TEST(TProjectFormDoCmd_Print, ARefusedPrintLeavesTheDialogOpenWithWhatWasTyped) {
  TPrintingRig printing(110, 86, /*dpi=*/0);
  printing.Georeference(0.005);
  printing.rig.dialogs.ExpectDialog<TVantorPrintDialog>([](TVantorPrintDialog& shown) {
    VantorTesting::SetChecked(shown, "UseUserScaleRB", true);
    VantorTesting::SetChecked(shown, "RasterOnlyCB", true);
    VantorTesting::TypeText(shown, "ScaleEdit", "50000");
    VantorTesting::Click(shown, "PrintBtn");
    ASSERT_TRUE(shown.isVisible());
    EXPECT_EQ(VantorTesting::Control<QLineEdit>(shown, "ScaleEdit")->text(), "50000");
    EXPECT_TRUE(VantorTesting::Control<QRadioButton>(shown, "UseUserScaleRB")->isChecked());
    EXPECT_TRUE(VantorTesting::Control<QCheckBox>(shown, "RasterOnlyCB")->isChecked());
    EXPECT_EQ(VantorTesting::FocusName(shown), "ScaleEdit");
    EXPECT_EQ(PrintChoices.Scale, 200);
    VantorTesting::TypeText(shown, "ScaleEdit", "5");
    VantorTesting::Click(shown, "PrintBtn");
  });
  printing.rig.dialogs.ExpectMessageBox(Win32::IDOK);
  printing.rig.Window().DoCmd_Print(printing.src, printing.cmp);
  ASSERT_EQ(printing.rig.BoxTexts().size(), 1u);
  EXPECT_EQ(LineIds(printing.rig.BoxTexts()[0]), "7612 7613 7615");
  EXPECT_EQ(PdfPageCount(printing.pdf), 1);
  EXPECT_EQ(PrintChoices.Scale, 5);
  EXPECT_EQ(printing.rig.Window().ImgFormCount(), 0u) << "the raster alone, as chosen";
}

TEST(TProjectFormDoCmd_Print, APrintAtAScaleWithoutGeoreferenceLeavesTheDialogOpenForFitToPage) {
  TPrintingRig printing;
  printing.rig.dialogs.ExpectDialog<TVantorPrintDialog>([](TVantorPrintDialog& shown) {
    VantorTesting::SetChecked(shown, "UseUserScaleRB", true);
    VantorTesting::TypeText(shown, "ScaleEdit", "4");
    VantorTesting::Click(shown, "PrintBtn");
    ASSERT_TRUE(shown.isVisible());
    EXPECT_EQ(VantorTesting::Control<QLineEdit>(shown, "ScaleEdit")->text(), "4");
    VantorTesting::SetChecked(shown, "FitToPageRB", true);
    VantorTesting::Click(shown, "PrintBtn");
  });
  printing.rig.dialogs.ExpectMessageBox(Win32::IDOK);
  printing.rig.Window().DoCmd_Print(printing.src, printing.cmp);
  ASSERT_EQ(printing.rig.BoxTexts().size(), 1u);
  EXPECT_EQ(printing.rig.BoxTexts()[0].substr(0, 6), "#10150");
  EXPECT_EQ(PdfPageCount(printing.pdf), 1);
}

// A sheet plan of up to 100 pages prints without a question; more pages are asked about: Yes prints
// them all, No nothing.
TEST(TProjectFormPrintImage, MoreThanAHundredPagesAreAskedAbout) {
  const struct Row {
    const char* name;
    int height;      // image pixels of 1 cm: 2 m wide, at 1:1 10 pages across, ceil(height / 29.7 cm) down
    int32_t answer;  // 0: no question
    int pages;       // in the PDF; 0: no PDF
  } rows[] = {{"AHundredPrintWithoutAQuestion", 280, 0, 100},
              {"AHundredAndTenAskedYesPrintsThem", 300, Win32::IDYES, 110},
              {"AHundredAndTenAskedNoPrintsNothing", 300, Win32::IDNO, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TPrintingRig printing(200, row.height);
    printing.Georeference();
    PrintChoices = {1.0, 0, 1};
    if (row.answer != 0) printing.rig.dialogs.ExpectMessageBox(row.answer);
    printing.rig.Window().PrintImage(printing.src, printing.cmp);
    const std::vector<std::string> asked{"#7600 110 10 11\n#7601 1\n#7602"};
    EXPECT_EQ(printing.rig.BoxTexts(), row.answer != 0 ? asked : std::vector<std::string>{});
    if (row.pages != 0) {
      EXPECT_EQ(PdfPageCount(printing.pdf), row.pages);
    } else {
      EXPECT_FALSE(std::filesystem::exists(printing.pdf));
    }
  }
}

// The progress window shown by a print, null when none is shown.
TProgressWaitDialog* ShownProgressWindow() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* progress = qobject_cast<TProgressWaitDialog*>(window);
        progress != nullptr && progress->isVisible())
      return progress;
  return nullptr;
}

// Stops the print running under the progress window the way a user does, once its bar has reached
// `percent`; notes what the window showed and what `folder` held then. Watches from the event loop,
// which the print's progress window runs between pages.
class TStopPrintAt {
 public:
  TStopPrintAt(int percent, void (*stop)(TProgressWaitDialog&), std::string folder) {
    watch_.setInterval(0);
    QObject::connect(&watch_, &QTimer::timeout, [this, percent, stop, folder] {
      TProgressWaitDialog* window = ShownProgressWindow();
      if (window == nullptr || window->ProgressBar()->value() < percent) return;
      watch_.stop();
      shown = window->windowTitle().toStdString() + "|" +
              window->findChild<QLabel*>("StatusLabel1")->text().toStdString() + "|" +
              window->StatusLabel()->text().toStdString();
      mainWindowEnabled = MainForm != nullptr && MainForm->isEnabled();
      during = Listing(folder);
      stop(*window);
    });
    watch_.start();
  }
  std::string shown, during;
  bool mainWindowEnabled = true;

 private:
  QTimer watch_;
};

// A print could not be stopped: no progress window, and the print dialog ignored Close and Escape. The
// print shows the progress window; Escape or its close box stops it between two pages, the partial
// file goes (an earlier print under the name stays as it was), and the next print is whole.
TEST(TProjectFormPrintImage, ALongPrintIsStoppedFromItsProgressWindowAndLeavesNoPartialFile) {
  const struct Way {
    const char* name;
    void (*stop)(TProgressWaitDialog&);
  } ways[] = {{"Escape", [](TProgressWaitDialog& window) { QTest::keyClick(&window, Qt::Key_Escape); }},
              {"CloseBox", [](TProgressWaitDialog& window) { window.close(); }}};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    TPrintingRig printing;
    printing.Georeference();
    PrintChoices = {1.0, 0, 1};  // 2 m x 1 m at 1:1: 10 x 4 pages
    const std::string folder = std::filesystem::path(printing.pdf).parent_path().string() + "/";
    const auto printStopped = [&] {
      TStopPrintAt stopper(25, way.stop, folder);
      printing.rig.Window().PrintImage(printing.src, printing.cmp);
      EXPECT_EQ(stopper.shown, "#7603|#7604|#7605 11 40");
      EXPECT_FALSE(stopper.mainWindowEnabled);
      EXPECT_NE(stopper.during.find(".~"), std::string::npos)
          << "the partial file while printing: " << stopper.during;
      EXPECT_EQ(ShownProgressWindow(), nullptr);
      EXPECT_TRUE(printing.rig.Main().isEnabled());
    };
    printStopped();
    EXPECT_EQ(printing.rig.BoxTexts(), std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(printing.pdf));
    EXPECT_EQ(Listing(folder).find(".~"), std::string::npos) << Listing(folder);

    printing.rig.Window().PrintImage(printing.src, printing.cmp);
    ASSERT_EQ(PdfPageCount(printing.pdf), 40);
    const std::string whole = ReadBytes(printing.pdf);
    printStopped();
    EXPECT_EQ(ReadBytes(printing.pdf), whole);
    EXPECT_EQ(Listing(folder).find(".~"), std::string::npos) << Listing(folder);
  }
}

}  // namespace
}  // namespace Vantor
