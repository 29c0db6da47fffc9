#include "Fundal/testing/FileSystemCases.h"
#include "PrintTestSupport.h"
#include "TProjectFormFixtures.h"
#include "Vcl/tests/TempFolder.h"
#include "Win32/Win32File.h"
#include "dialogs/TPrintOutput.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace Vantor {
namespace {

using OrtivexTest::ReadBytes;
using VantorTesting::MakePdfPrinter;
using VantorTesting::PdfPageCount;

// The device of a print to a file has the printer's geometry, which plans the pages: the same size
// in device pixels and the same resolution, whatever the paper, margins and page mode.
TEST(TPrintOutputOpen, TheFilesDeviceHasThePrintersGeometry) {
  const struct Row {
    const char* name;
    QPageSize::PageSizeId paper;
    QPageLayout::Orientation orientation;
    QMarginsF marginsMm;
    int dpi;
    bool fullPage;
  } rows[] = {
      {"A4At40DpiWithoutMargins", QPageSize::A4, QPageLayout::Portrait, {0, 0, 0, 0}, 40, false},
      {"A5LandscapeAt300DpiWithMargins", QPageSize::A5, QPageLayout::Landscape, {12, 7.5, 3, 20}, 300, false},
      {"LetterFullPageAt1200Dpi", QPageSize::Letter, QPageLayout::Portrait, {10, 10, 10, 10}, 1200, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OrtivexTest::TTempFolder folder;
    const std::unique_ptr<QPrinter> printer = MakePdfPrinter(folder.File("out.pdf"), row.dpi);
    printer->setPageLayout(
        QPageLayout(QPageSize(row.paper), row.orientation, row.marginsMm, QPageLayout::Millimeter));
    printer->setFullPage(row.fullPage);
    TPrintOutput output(*printer);
    ASSERT_TRUE(output.Open(QStringLiteral("geometry")));
    QPagedPaintDevice& device = output.Device();
    EXPECT_NE(static_cast<QPaintDevice*>(&device), static_cast<QPaintDevice*>(printer.get()));
    EXPECT_EQ(device.width(), printer->width());
    EXPECT_EQ(device.height(), printer->height());
    EXPECT_EQ(device.logicalDpiX(), printer->logicalDpiX());
    EXPECT_EQ(device.logicalDpiY(), printer->logicalDpiY());
  }
}

// The file takes its name only when committed; until then, and when the output is abandoned before
// or after the painter ends, the name keeps what it held. Nothing else stays in the folder.
TEST(TPrintOutputCommit, TheFileTakesItsNameOnlyWhenCommitted) {
  const struct Row {
    const char* name;
    bool earlier;   // a file of the name exists before
    int abandonAt;  // 0: committed; 1: abandoned while painting; 2: abandoned once painted
  } rows[] = {{"CommittedNew", false, 0},
              {"CommittedOverAnEarlierFile", true, 0},
              {"AbandonedWhilePainting", true, 1},
              {"AbandonedOncePainted", true, 2},
              {"AbandonedWithoutEarlierFile", false, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OrtivexTest::TTempFolder folder;
    const std::string pdf = folder.File("out.pdf");
    if (row.earlier) OrtivexTest::WriteBytes(pdf, "earlier");
    const std::unique_ptr<QPrinter> printer = MakePdfPrinter(pdf, 72);
    {
      TPrintOutput output(*printer);
      ASSERT_TRUE(output.Open(QStringLiteral("commit")));
      {
        QPainter painter(&output.Device());
        painter.drawText(100, 100, QStringLiteral("a page"));
        output.Device().newPage();
        painter.drawText(100, 100, QStringLiteral("another"));
        if (row.abandonAt == 1) output.Abandon();
      }
      EXPECT_EQ(std::filesystem::exists(pdf), row.earlier);
      if (row.abandonAt == 2) output.Abandon();
      if (row.abandonAt == 0) {
        EXPECT_TRUE(output.Commit());
      }
    }
    if (row.abandonAt == 0) {
      EXPECT_EQ(PdfPageCount(pdf), 2);
      EXPECT_NE(VantorTesting::PdfText(pdf).find("another"), std::string::npos);
    } else if (row.earlier) {
      EXPECT_EQ(ReadBytes(pdf), "earlier");
    }
    const auto files = std::distance(std::filesystem::directory_iterator(folder.Path()), {});
    EXPECT_EQ(files, row.earlier || row.abandonAt == 0 ? 1 : 0);
  }
}

// A file whose writes stop (a file-size limit, as on a disk that cannot hold it): the output says so
// before the end, Commit fails, and nothing of it is left.
TEST(TPrintOutputCommit, AFailedWriteIsSeenAndLeavesNothing) {
  OrtivexTest::TTempFolder folder;
  const std::string pdf = folder.File("out.pdf");
  const std::unique_ptr<QPrinter> printer = MakePdfPrinter(pdf, 300);
  std::string reason;
  const int32_t answer = Fundal::Testing::WithFileSizeLimit(
      64 * 1024,
      [&] {
        TPrintOutput output(*printer);
        if (!output.Open(QStringLiteral("limit"))) return 1;
        // Pages of noise until the file runs past its limit; a bound in case it never does.
        QImage noise(300, 300, QImage::Format_RGB32);
        uint32_t state = 1;
        for (int y = 0; y < noise.height(); ++y)
          for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, (state = state * 1664525u + 1013904223u) >> 8);
        {
          QPainter painter(&output.Device());
          for (int page = 0; page < 100 && !output.WriteFailed(); ++page) {
            if (page != 0) output.Device().newPage();
            noise.setPixel(0, 0, static_cast<QRgb>(page));  // no two pages share an image
            painter.drawImage(QRect(0, 0, 1000, 1000), noise);
          }
        }
        if (!output.WriteFailed()) return 2;
        if (output.Commit()) return 3;
        return std::filesystem::directory_iterator(folder.Path()) == std::filesystem::directory_iterator()
                   ? 0
                   : 4;
      },
      &reason);
  if (answer == -1) GTEST_SKIP() << "no file-size limit: " << reason;
  EXPECT_EQ(answer, 0);
}

// A file that cannot be made: Open fails and names the cause through the last error.
TEST(TPrintOutputOpen, AFileInAMissingFolderCannotBeOpened) {
  OrtivexTest::TTempFolder folder;
  const std::unique_ptr<QPrinter> printer = MakePdfPrinter(folder.File("missing/out.pdf"), 72);
  TPrintOutput output(*printer);
  EXPECT_FALSE(output.Open(QStringLiteral("missing")));
  EXPECT_FALSE(std::filesystem::exists(folder.File("missing")));
}

// The document's title is the PDF's.
TEST(TPrintOutputOpen, TheTitleIsTheDocuments) {
  OrtivexTest::TTempFolder folder;
  const std::string pdf = folder.File("out.pdf");
  const std::unique_ptr<QPrinter> printer = MakePdfPrinter(pdf, 72);
  TPrintOutput output(*printer);
  ASSERT_TRUE(output.Open(QStringLiteral("Ortivex 2003")));
  QPainter(&output.Device()).drawText(100, 100, QStringLiteral("a page"));
  ASSERT_TRUE(output.Commit());
  EXPECT_NE(VantorTesting::CommandOutput("pdfinfo '" + pdf + "'").find("Title:           Ortivex 2003"),
            std::string::npos);
}

}  // namespace
}  // namespace Vantor
