// The dialogs as a user reads them, in each shipped language: every caption, label, note, value and
// heading whole on the screen (measured against its text's font metrics), with values as long as a
// survey gives them.
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "DlgTestControls.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Planora/ICADDrawingImp.h"
#include "ShellFixtures.h"
#include "Toolra/CheckedFormat.h"
#include "VantorLib/IVantorLayers.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorProjectFixtures.h"
#include "VisibleTexts.h"
#include "dialogs/TCadenteEditDlg.h"
#include "dialogs/TGeoRefWizardDlg.h"
#include "dialogs/TLayersDialog.h"
#include "dialogs/TProgressWaitDialog.h"
#include "dialogs/TRctfdMeasureEditDlg.h"
#include "shell/AppMessages.h"

namespace Vantor {
namespace {

using VantorTesting::CutTexts;
using VantorTesting::DlgClick;
using VantorTesting::DlgShowActive;
using VantorTesting::kShippedLanguages;
using VantorTesting::TShippedMessages;

using TCuts = std::vector<std::string>;

// `check` in each shipped language, with that language's messages installed.
void InEachLanguage(const std::function<void()>& check) {
  const VantorTesting::TFakeGlobals globals;
  for (const char* language : kShippedLanguages) {
    SCOPED_TRACE(language);
    const TShippedMessages messages(language);
    check();
  }
}

TCuts CutTextsShown(QDialog& dialog) {
  DlgShowActive(dialog);
  for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
  return CutTexts(dialog);
}

// End points far from the origin, as a photograph of some thousands of pixels gives them.
constexpr Fundal::T_POINT2D kFar1{12345.890123, 23456.789012}, kFar2{34567.123456, 4567.891234};

// A vanishing line's or a measure's record named `code`, its end points far from the origin.
template <class Record>
Record FarRecord(const char* code) {
  Record record{};
  record.size = sizeof record;
  std::strcpy(record.code, code);
  record.p1 = kFar1;
  record.p2 = kFar2;
  return record;
}

// The vanishing line's note used to be cut off after its first line.
TEST(DialogTexts, TheVanishingLineDialogShowsEveryTextWhole) {
  InEachLanguage([&] {
    VantorLib::Testing::TRectifiedRig rig;
    auto line = FarRecord<VantorLib::VantorSrcCadente>("V1");
    line.length = 4.0;
    line.weight = 1.0;
    TCadenteEditDlg dialog(nullptr, *rig.source, line);
    EXPECT_EQ(CutTextsShown(dialog), TCuts{});
  });
}

// The known measure's u and v fields showed ".890000" of "12345.890000".
TEST(DialogTexts, TheMeasureDialogsShowEveryTextWhole) {
  InEachLanguage([&] {
    VantorLib::Testing::TRectifiedRig rig;
    auto measure = FarRecord<VantorLib::VantorRctfdMeasure>("K1");
    measure.length = 12345.6789;
    VantorLib::VantorRctfdKnownMeasure known = measure;
    TRctfdKMeasureEditDlg knownDialog(nullptr, rig.rectified, known);
    EXPECT_EQ(CutTextsShown(knownDialog), TCuts{}) << "known";
    VantorLib::VantorRctfdComputedMeasure computed = measure;
    TRctfdCMeasureEditDlg computedDialog(nullptr, rig.rectified, computed);
    EXPECT_EQ(CutTextsShown(computedDialog), TCuts{}) << "computed";
  });
}

// A print's progress window with its longest phases: the last page of the most a document holds, and
// the end of the document.
TEST(DialogTexts, ThePrintsProgressWindowShowsEveryPhaseWhole) {
  InEachLanguage([&] {
    const std::string phases[] = {Toolra::FormatChecked(GetAppMessage(7605), {2147483647, 2147483647}),
                                  GetAppMessage(7606)};
    for (const std::string& phase : phases) {
      SCOPED_TRACE(phase);
      TPrintWaitDialog window(nullptr);
      window.StatusLabel()->setText(QString::fromStdString(phase));
      EXPECT_EQ(CutTextsShown(window), TCuts{});
    }
  });
}

// Every page of the wizard, each way through it: the radio captions and "metres per pixel" were cut.
TEST(DialogTexts, TheGeoreferencingWizardShowsEveryTextWholeOnEveryPage) {
  const std::vector<std::vector<const char*>> ways = {
      {"Main_Kind_PtAbs", "NextBtn", "NextBtn"}, {"Main_Kind_ScaleMs", "NextBtn", "NextBtn"},
      {"Main_Kind_RemoveRotoTrans", "NextBtn"}};
  InEachLanguage([&] {
    for (const std::vector<const char*>& way : ways) {
      VantorLib::Testing::TRectifiedRig rig;
      // Three control points and a known measure, so that every way can be gone to its end.
      const double points[3][4] = {{0, 0, 100, 200}, {1000, 0, 110, 200}, {0, 1000, 100, 210}};
      for (const auto& p : points) {
        VantorLib::VantorRctfdGCPoint point{};
        point.size = sizeof point;
        point.id = 0xFFFFFFFF;
        point.photoPt = {p[0], p[1]};
        point.objPt = {p[2], p[3], 0};
        EXPECT_EQ(rig.rectified->AddGCPoint(&point, nullptr), Fundal::kOk);
      }
      VantorLib::VantorRctfdMeasure measure{};
      measure.size = sizeof measure;
      measure.id = 0xFFFFFFFF;
      measure.p2 = {100, 0};
      measure.length = 2.0;
      EXPECT_EQ(rig.rectified->AddKnownMeasure(&measure, nullptr), Fundal::kOk);
      TGeoRefWizardDlg wizard(nullptr, rig.rectified, nullptr);
      EXPECT_EQ(CutTextsShown(wizard), TCuts{}) << "first page";
      for (const char* step : way) {
        SCOPED_TRACE(step);
        DlgClick(wizard, step);
        EXPECT_EQ(CutTextsShown(wizard), TCuts{}) << wizard.CurrentPageName().toStdString();
      }
    }
  });
}

// The layer names in the Name column (one read "lam"), their line types ("CONTIN...") and every
// heading, whole.
TEST(DialogTexts, TheLayersDialogShowsEveryNameAndHeadingWhole) {
  const std::vector<std::string> names = {"Walls", "lamp posts and street furniture", "Windows of the ground floor"};
  InEachLanguage([&] {
    Fundal::TOwnedPtr<VantorLib::IVantorVectors> vectors{new VantorLib::IVantorVectorsImp};
    Fundal::TOwnedPtr<Planora::ICADDrawing> drawing{new Planora::ICADDrawingImp};
    VantorLib::IVantorLayers* layers = nullptr;
    ASSERT_EQ(vectors->GetLayers(&layers), Fundal::kOk);
    layers->Release(); // the collection keeps it
    for (const std::string& name : names) {
      VantorLib::VantorLayerSettings layer{};
      layer.size = sizeof layer;
      std::strncpy(layer.name, name.c_str(), sizeof layer.name - 1);
      layer.flags = VantorLib::kLayerVisible | VantorLib::kLayerPrintable;
      std::strcpy(layer.lineStyle, name.size() % 2 == 0 ? "CONTINUOUS" : "DASH-DOT-DOT");
      ASSERT_EQ(layers->AddLayer(&layer, nullptr), Fundal::kOk);
    }
    TLayersDialog dialog(nullptr, drawing.get(), vectors.get());
    EXPECT_EQ(CutTextsShown(dialog), TCuts{});
    const auto& grid = *dialog.findChild<QTableWidget*>(QStringLiteral("LayersGrid"));
    const QFontMetrics metrics(grid.font());
    for (const std::string& name : names)
      EXPECT_GE(grid.columnWidth(0), metrics.horizontalAdvance(QString::fromStdString(name)) + 4) << name;
    for (const char* lineType : {"CONTINUOUS", "DASH-DOT-DOT"})
      EXPECT_GE(grid.columnWidth(3), metrics.horizontalAdvance(QString::fromLatin1(lineType)) + 4) << lineType;
  });
}

} // namespace
} // namespace Vantor
