// Tab through every dialog of the program as a user does: it stops at every field once, in reading order
// (each next field below the one before or to its right), and comes back to the first; Shift+Tab goes
// the same way back. The control point's code was passed over: it was made before its box.
#include <QApplication>
#include <QMainWindow>
#include <QRadioButton>
#include <QtTest/QTest>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DlgTestControls.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Planora/ICADDrawingImp.h"
#include "TProjectFormFixtures.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorProjectFixtures.h"
#include "dialogs/TCadenteEditDlg.h"
#include "dialogs/TColorSelDialog.h"
#include "dialogs/TEditRctfCoeffsDialog.h"
#include "dialogs/TGCPointEditDlg.h"
#include "dialogs/TGeoRefWizardDlg.h"
#include "dialogs/THatchSetupDlg.h"
#include "dialogs/TImgInfoDialog.h"
#include "dialogs/TLayersDialog.h"
#include "dialogs/TMosaicSetupDlg.h"
#include "dialogs/TRctfParmsDialog.h"
#include "dialogs/TRctfdMeasureEditDlg.h"
#include "dialogs/TRectificationSetupDlg.h"
#include "dialogs/TVantorPrintDialog.h"
#include "dialogs/TZEPNDialog.h"
#include "shell/TMainForm.h"

namespace Vantor {
namespace {

using VantorTesting::DlgShowActive;

// What Tab stops at for `widget`: a set of radio buttons once (at one of them; the arrows reach the
// others), so by the set's box; any other field by itself.
const QObject* Stop(const QWidget* widget) {
  const auto* radio = qobject_cast<const QRadioButton*>(widget);
  return radio != nullptr && radio->autoExclusive() ? static_cast<const QObject*>(radio->parentWidget()) : widget;
}

// The fields Tab stops at: shown, enabled, taking the focus by Tab (a compound field by its own part).
std::vector<QWidget*> Fields(QDialog& dialog) {
  std::vector<QWidget*> fields;
  std::vector<const QObject*> stops;
  for (QWidget* widget : dialog.findChildren<QWidget*>()) {
    if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy() != nullptr || !widget->isVisible() ||
        !widget->isEnabled() || std::find(stops.begin(), stops.end(), Stop(widget)) != stops.end())
      continue;
    stops.push_back(Stop(widget));
    fields.push_back(widget);
  }
  return fields;
}

QRect OnScreen(const QWidget& widget) { return {widget.mapToGlobal(QPoint(0, 0)), widget.size()}; }

// Whether `next` comes after `field` in reading order: below it, to its right, or inside it (a field on
// a page after the page).
bool ReadAfter(const QWidget& field, const QWidget& next) {
  const QRect a = OnScreen(field), b = OnScreen(next);
  return b.top() > a.bottom() || b.left() > a.right() || a.contains(b);
}

std::string Name(const QWidget* widget) {
  if (widget == nullptr) return "(none)";
  return widget->objectName().isEmpty() ? widget->metaObject()->className() : widget->objectName().toStdString();
}

// The fields the focus goes to, key after key, from the field that has it, until it is back there (at
// most one round more than there are fields).
std::vector<QWidget*> Round(Qt::Key key, std::size_t fields) {
  std::vector<QWidget*> visited{QApplication::focusWidget()};
  for (std::size_t i = 0; i <= fields; ++i) {
    QTest::keyClick(QApplication::focusWidget(), key);
    if (QApplication::focusWidget() == visited.front()) break;
    visited.push_back(QApplication::focusWidget());
  }
  return visited;
}

void ExpectTabsInReadingOrder(QDialog& dialog) {
  DlgShowActive(dialog);
  QApplication::processEvents();
  const std::vector<QWidget*> fields = Fields(dialog);
  ASSERT_FALSE(fields.empty());
  if (QApplication::focusWidget() == nullptr || QApplication::focusWidget()->window() != &dialog)
    fields.front()->setFocus();
  SCOPED_TRACE("from " + Name(QApplication::focusWidget()));
  const std::vector<QWidget*> forth = Round(Qt::Key_Tab, fields.size());
  std::string round;
  for (const QWidget* field : forth) round += Name(field) + " ";
  for (QWidget* field : fields)
    EXPECT_TRUE(std::any_of(forth.begin(), forth.end(), [&](const QWidget* at) { return Stop(at) == Stop(field); }))
        << Name(field) << " is never reached: " << round;
  EXPECT_EQ(forth.size(), fields.size()) << "Tab does not come back, or stops twice: " << round;
  // One step back to the start of the round, wherever the round began; every other step reads on.
  int backwards = 0;
  for (std::size_t i = 0; i < forth.size(); ++i) {
    const QWidget* next = forth[(i + 1) % forth.size()];
    if (!ReadAfter(*forth[i], *next)) ++backwards;
  }
  EXPECT_EQ(backwards, 1) << round;
  // Shift+Tab: the same round backwards.
  std::vector<QWidget*> back = Round(Qt::Key_Backtab, fields.size());
  std::reverse(back.begin() + 1, back.end());
  EXPECT_EQ(back, forth) << round;
  dialog.hide();
}

// The records the dialogs edit, on a photograph and its rectified image.
struct TRecords {
  TRecords() {
    VantorLib::VantorRctfdGCPoint point{};
    point.size = sizeof point;
    point.id = 0xFFFFFFFF;
    std::strcpy(point.code, "P");
    point.objPt = {100, 200, 0};
    EXPECT_EQ(images.rectified->AddGCPoint(&point, nullptr), Fundal::kOk);
    measure.size = sizeof measure;
    measure.id = 0xFFFFFFFF;
    std::strcpy(measure.code, "K1");
    measure.p2 = {100, 0};
    measure.length = 2.0;
    cadente.size = sizeof cadente;
    std::strcpy(cadente.code, "V1");
    cadente.p2 = {0, 100};
    cadente.length = 4.0;
    cadente.weight = 1.0;
    sourcePoint.size = sizeof sourcePoint;
    std::strcpy(sourcePoint.code, "A1");
    rectifiedPoint.size = sizeof rectifiedPoint;
    std::strcpy(rectifiedPoint.code, "A2");
  }

  VantorLib::Testing::TRectifiedRig images;
  VantorLib::VantorRctfdMeasure measure{};
  VantorLib::VantorSrcCadente cadente{};
  VantorLib::VantorSrcGCPoint sourcePoint{};
  VantorLib::VantorRctfdGCPoint rectifiedPoint{};
};

TEST(DialogTabOrder, EveryFieldOfEveryDialogInReadingOrderAndBack) {
  VantorTesting::TProjectWindowRig rig;
  QMainWindow* main = &rig.Main();
  main->show();
  TRecords records;
  const auto check = [](const char* name, QDialog& dialog) {
    SCOPED_TRACE(name);
    ExpectTabsInReadingOrder(dialog);
  };
  {
    TCadenteEditDlg dialog(main, *records.images.source, records.cadente);
    check("vanishing line", dialog);
  }
  {
    TGCPointEditDlg dialog(main, *records.images.source, records.sourcePoint);
    check("control point of a photograph", dialog);
  }
  {
    TRctfdGCPointEditDlg dialog(main, *records.images.rectified, records.rectifiedPoint);
    check("control point of a rectified image", dialog);
  }
  {
    VantorLib::VantorRctfdKnownMeasure known = records.measure;
    TRctfdKMeasureEditDlg dialog(main, records.images.rectified, known);
    check("known measure", dialog);
  }
  {
    VantorLib::VantorRctfdComputedMeasure computed = records.measure;
    TRctfdCMeasureEditDlg dialog(main, records.images.rectified, computed);
    check("computed measure", dialog);
  }
  {
    TColorSelRec choice{1, 0};
    TColorSelDialog dialog(main, choice);
    check("colour", dialog);
  }
  {
    TRctfCoeffs3D coeffs{0.0, 0.0, 0.0, 0.036};
    TEditRctfCoeffsDialog dialog(main, coeffs);
    check("3D framing", dialog);
  }
  {
    THatchSetupDlg dialog(main);
    check("hatch", dialog);
  }
  {
    TImgInfoDialog dialog(main, records.images.project.get(), records.images.source.get(), nullptr, 0);
    check("image information", dialog);
  }
  {
    Fundal::TOwnedPtr<VantorLib::IVantorVectors> vectors{new VantorLib::IVantorVectorsImp};
    Planora::ICADDrawingImp drawing;
    TLayersDialog dialog(main, &drawing, vectors.get());
    check("layers", dialog);
  }
  {
    TRctfParmsDialog dialog(main, *records.images.project);
    check("search parameters", dialog);
  }
  {
    TRectificationSetupDlg dialog(main, *records.images.project, *records.images.source);
    check("rectification set-up", dialog);
  }
  for (const bool source : {true, false}) {
    TVantorPrintDialog dialog(main, source, "/prj/facade.bmp");
    check(source ? "print of a photograph" : "print of a rectified image", dialog);
  }
  {
    TZEPNSettings settings{};
    TZEPNDialog dialog(main, settings);
    check("Z, elevation and solid sign", dialog);
  }
  {
    TMosaicSetupParms parms{};
    TMosaicSetupDlg wizard(main, &rig.Project(), &rig.Window(), &parms);
    check("mosaic wizard", wizard);
  }
  {
    TGeoRefWizardDlg wizard(main, records.images.rectified, nullptr);
    check("georeferencing wizard", wizard);
  }
}

} // namespace
} // namespace Vantor
