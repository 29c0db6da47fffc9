#include "DialogTestShell.h"
#include "dialogs/TProgressWaitDialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace Vantor {
namespace {

using VantorTesting::TDialogShell;

// A run of a window that sets its texts when made: its texts, first phase and flags, and the global
// pointer that names it while the run lasts. The rectification's window is modeless; the print's blocks
// every other window.
template <class Window>
void ExpectRunAtCreation(QPointer<Window>& slot, const char* caption, const char* statusCaption,
                         Qt::WindowModality modality) {
  QWidget mainWindow;
  mainWindow.show();
  {
    TProgressWindowRun<Window> run(slot, &mainWindow, "first");
    EXPECT_EQ(slot, &*run);
    const TProgressWaitDialog& window = *run;
    EXPECT_EQ(window.windowTitle(), caption);
    EXPECT_EQ(window.findChild<QLabel*>("StatusLabel1")->text(), statusCaption);
    EXPECT_EQ(window.findChild<QPushButton*>("CancelButton")->text(), "#501");
    EXPECT_EQ(window.StatusLabel()->text(), "first");
    EXPECT_EQ(window.ProgressBar()->value(), 0);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window.windowModality(), modality);
    EXPECT_EQ(QApplication::activeModalWidget(), modality == Qt::ApplicationModal ? &window : nullptr);
    EXPECT_FALSE(mainWindow.isEnabled());
  }
  EXPECT_TRUE(slot.isNull());
  EXPECT_TRUE(mainWindow.isEnabled());
}

// A print paints an image window's drawing while its progress window runs the events, and the
// disabled main window still takes a close from the window manager, which would free that drawing: the
// print's window is the application's modal window, which Qt lets no other window's input or close pass.
TEST(TProgressWaitDialogTexts, RectifyAndPrintAtCreationMosaicWhenShown) {
  const TDialogShell shell;
  ExpectRunAtCreation(RectifyWaitDialog, "#5900", "#5901", Qt::NonModal);
  ExpectRunAtCreation(PrintWaitDialog, "#7603", "#7604", Qt::ApplicationModal);
  QWidget mainWindow;
  TMosaicizingWaitDialog mosaic(&mainWindow);
  EXPECT_EQ(mosaic.windowTitle(), "");
  mosaic.show();
  EXPECT_EQ(mosaic.windowTitle(), "#4400");
  EXPECT_EQ(mosaic.findChild<QLabel*>("StatusLabel1")->text(), "#4401");
}

// Every phase is shown whole: the window grows by the lines a phase wraps to, and is wider only for a
// word no line of its width holds (a long file name). "Looking for left01.jpg in the project's folder
// (1 o..." was cut at two lines; a phase of one line keeps the window's own size.
TEST(TProgressWaitDialogPhase, EveryPhaseIsShownWhole) {
  const TDialogShell shell;
  const QString longName =
      QStringLiteral("survey_2024_north_facade_levels_0_to_4_taken_from_the_scaffold_at_dawn_01.jpg");
  const QString phases[] = {
      QStringLiteral("first"),
      QStringLiteral("Looking for left01.jpg in the project's folder (1 of 10)..."),
      QStringLiteral("Looking for ") + longName + QStringLiteral(" in the project's folder (10 of 10)..."),
      QStringLiteral("Reading ") + QString(40, QLatin1Char('x')).replace(QLatin1Char('x'), QStringLiteral("word ")) +
          QStringLiteral("(3 of 3)..."),
  };
  QWidget mainWindow;
  TProgressWindowRun<TRectifyWaitDialog> run(RectifyWaitDialog, &mainWindow, "first");
  TProgressWaitDialog& window = *run;
  const QSize own = window.size();
  for (const QString& phase : phases) {
    SCOPED_TRACE(phase.toStdString());
    window.SetPhase(phase);
    QApplication::processEvents();
    const QLabel& label = *window.StatusLabel();
    EXPECT_EQ(label.text(), phase);
    EXPECT_LE(label.heightForWidth(label.width()), label.height()) << "lines cut off below";
    const QFontMetrics metrics(label.font());
    for (const QString& word : phase.split(QLatin1Char(' '), Qt::SkipEmptyParts))
      EXPECT_LE(metrics.horizontalAdvance(word), label.width()) << word.toStdString();
    EXPECT_TRUE(window.rect().contains(QRect(label.mapTo(&window, QPoint(0, 0)), label.size())));
    EXPECT_GE(window.width(), own.width());
    EXPECT_GE(window.height(), own.height());
    if (phase == phases[0]) {
      EXPECT_EQ(window.size(), own);
    }
  }
}

// How the user may ask to stop: each leaves the window open with the flag set for good.
struct CancelCase {
  const char* name;
  void (*ask)(TProgressWaitDialog& window);
};
const CancelCase kCancelCases[] = {
    {"Escape", [](TProgressWaitDialog& window) { QTest::keyClick(&window, Qt::Key_Escape); }},
    {"Enter", [](TProgressWaitDialog& window) { QTest::keyClick(&window, Qt::Key_Return); }},
    {"CancelButton",
     [](TProgressWaitDialog& window) { window.findChild<QPushButton*>("CancelButton")->click(); }},
    {"CloseBox", [](TProgressWaitDialog& window) { EXPECT_FALSE(window.close()); }},
};

class TProgressWaitDialogCancel : public testing::TestWithParam<CancelCase> {};

TEST_P(TProgressWaitDialogCancel, SetsTheStickyFlagAndKeepsTheWindowOpen) {
  const TDialogShell shell;
  QWidget mainWindow;
  mainWindow.show();
  TProgressWindowRun<TMosaicizingWaitDialog> run(MosaicizingWaitDialog, &mainWindow, "phase");
  EXPECT_EQ(MosaicizingWaitDialog, &*run);
  EXPECT_FALSE(mainWindow.isEnabled());
  EXPECT_TRUE(run->findChild<QPushButton*>("CancelButton")->isEnabled());
  EXPECT_EQ(run->Step(40), 1);
  EXPECT_EQ(run->ProgressBar()->value(), 40);
  GetParam().ask(*run);
  EXPECT_TRUE(run->isVisible());
  EXPECT_TRUE(run->Cancelled());
  EXPECT_EQ(run->Step(45), 0);
  EXPECT_EQ(run->Step(50), 0);
  EXPECT_TRUE(run->Cancelled());
}

INSTANTIATE_TEST_SUITE_P(Ways, TProgressWaitDialogCancel, testing::ValuesIn(kCancelCases),
                         [](const testing::TestParamInfo<CancelCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(TProgressWindowRun, EndingTheRunDestroysTheWindowAndEnablesTheMainWindowAlsoOnAnException) {
  const TDialogShell shell;
  QWidget mainWindow;
  QPointer<TRectifyWaitDialog> window;
  try {
    TProgressWindowRun<TRectifyWaitDialog> run(RectifyWaitDialog, &mainWindow, "phase");
    window = &*run;
    EXPECT_FALSE(mainWindow.isEnabled());
    throw std::runtime_error("computation failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(window.isNull());
  EXPECT_TRUE(RectifyWaitDialog.isNull());
  EXPECT_TRUE(mainWindow.isEnabled());
}

// The print's callback divided by its page count, and a plan of 0 pages killed the program with a
// divide trap. No total is a divisor unguarded; the bar stays within 0 to 100.
TEST(PercentDone, EveryCountGivesAPercentageAndNoneIsADivisorUnguarded) {
  const struct Row {
    int32_t done, total;
    int percent;
  } rows[] = {{0, 0, 100},          {5, 0, 100},   {0, -1, 100}, {0, 3, 0},
              {1, 3, 33},           {2, 3, 66},    {3, 3, 100},  {4, 3, 100},
              {-1, 3, 0},           {INT32_MAX - 1, INT32_MAX, 99}, {INT32_MAX, INT32_MAX, 100},
              {1, INT32_MAX, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.done) + " of " + std::to_string(row.total));
    EXPECT_EQ(PercentDone(row.done, row.total), row.percent);
  }
}

} // namespace
} // namespace Vantor
