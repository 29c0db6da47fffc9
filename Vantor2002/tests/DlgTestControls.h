// Test helpers of the dialogs' tests beside those of TScriptedDialogService.h: clicks and typing as a
// user does them on controls found by their object names, and a dialog shown and active.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QCheckBox>
#include <QtTest/QTest>

#include <algorithm>
#include <ostream>

#include "TScriptedDialogService.h"

namespace VantorTesting {

// A click in the middle of a button; on the box of a check box or radio button, which take clicks only
// there and on their text.
inline void DlgClick(QDialog& dialog, const char* name) {
  QWidget* control = Control<QWidget>(dialog, name);
  const bool box = qobject_cast<QCheckBox*>(control) != nullptr || qobject_cast<QRadioButton*>(control) != nullptr;
  QTest::mouseClick(control, Qt::LeftButton, {}, box ? QPoint(6, control->height() / 2) : QPoint());
}

// A click of the mouse in the middle of the control.
inline void MouseClick(QDialog& dialog, const char* name) {
  QTest::mouseClick(Control<QWidget>(dialog, name), Qt::LeftButton);
}

inline void DlgSetText(QDialog& dialog, const char* name, const QString& text) {
  Control<QLineEdit>(dialog, name)->setText(text);
}

// Shown and active, as a user sees it: the dialogs fill their controls when they are shown.
inline void DlgShowActive(QDialog& dialog) {
  dialog.show();
  QApplication::setActiveWindow(&dialog);
}

// Makes `owner` fill the smallest screen the program is used on (768 x 590, less where the screen is
// smaller) and shows it.
inline void ShowOnTheSmallestScreen(QWidget& owner) {
  const QRect screen = owner.screen()->availableGeometry();
  owner.setGeometry(screen.x(), screen.y(), std::min(768, screen.width()), std::min(590, screen.height()));
  owner.show();
}

// Whether `dialog`, once shown and its events handled, lies wholly within `owner`.
inline void ExpectWhollyWithin(const QWidget& owner, const QWidget& dialog) {
  QApplication::processEvents();
  const QRect frame = dialog.frameGeometry();
  EXPECT_TRUE(owner.geometry().contains(frame))
      << "dialog at " << frame.x() << ", " << frame.y() << ", " << frame.width() << " x " << frame.height();
}

// Where a wizard's Back, Next and Cancel buttons stand in it.
struct TWizardButtonPlaces {
  QRect back, next, cancel;
  bool operator==(const TWizardButtonPlaces&) const = default;
};

inline void PrintTo(const TWizardButtonPlaces& places, std::ostream* out) {
  for (const QRect& r : {places.back, places.next, places.cancel})
    *out << "(" << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << ") ";
}

inline TWizardButtonPlaces WizardButtonPlaces(QDialog& wizard) {
  const auto place = [&](const char* name) {
    const QWidget* button = Control<QWidget>(wizard, name);
    return QRect(button->mapTo(&wizard, QPoint()), button->size());
  };
  return {place("PrevBtn"), place("NextBtn"), place("CancelButton")};
}

} // namespace VantorTesting
