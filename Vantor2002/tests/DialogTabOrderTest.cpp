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

#include "DialogFixtures.h"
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

TEST(DialogTabOrder, EveryFieldOfEveryDialogInReadingOrderAndBack) {
  VantorTesting::TProjectWindowRig rig;
  QMainWindow* main = &rig.Main();
  main->show();
  TDialogRecords records;
  const auto check = [](const char* name, QDialog& dialog) {
    SCOPED_TRACE(name);
    ExpectTabsInReadingOrder(dialog);
  };
  ForEachRecordDialog(main, records, "/prj/facade.bmp", check);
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
