/*
 * Drives the colour dialog through its named child widgets and compares what it shows, how it ends
 * and what it leaves in the caller's TColorSelRec. A test that opens the dialog first creates a
 * text loader, which turns each text into "#" plus its id, so captions and messages can be
 * compared by number. Where a message box is due, a scripted service answers it and keeps the call
 * for inspection. The dialog works on the record by reference: picking a colour changes only the
 * edit and its preview, while OK, a double click or a logical colour button writes the record. The
 * last two tests go one level up, to the function and the installed runner through which the
 * program opens the dialog.
 */
#include "dialogs/TColorSelDialog.h"

#include "Autrel/ACADColors.h"
#include "IdTextLoader.h"
#include "TScriptedDialogService.h"
#include "Win32/MessageBox.h"
#include "dialogs/DlgShared.h"
#include "shell/TQtDialogService.h"
#include "DlgTestControls.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace Vantor {
namespace {

using VantorTesting::TIdTextLoader;
using VantorTesting::TScriptedDialogService;

// Rows that use this offer both letters, so a refusal there comes from the text itself and not
// from a missing offer.
constexpr uint8_t kBoth = kColorSelByLayerOffered | kColorSelByBlockOffered;

using VantorTesting::Control;
using VantorTesting::MouseClick;

QString EditText(QDialog& dialog) { return Control<QLineEdit>(dialog, "ColorEdit")->text(); }


// The text is replaced as a whole, so whatever the dialog showed before plays no part. The click
// is handled before this returns, and the caller can read result() and the record at once.
void TypeAndConfirm(QDialog& dialog, const QString& text) {
  Control<QLineEdit>(dialog, "ColorEdit")->setText(text);
  MouseClick(dialog, "OkButton");
}

// Which preview shows: "panel", "picture" or "none".
std::string Preview(QDialog& dialog) {
  // isHidden() reads the widget's own flag. isVisible() would be false for both previews here,
  // because most tests never show the dialog itself.
  const bool panel = !Control(dialog, "SelColorPanel")->isHidden();
  const bool picture = !Control(dialog, "SelColorPanelBW")->isHidden();
  // "both" matches no expected value in the tests, so two previews shown at once fail with a
  // readable text.
  return panel && picture ? "both" : panel ? "panel" : picture ? "picture" : "none";
}

// -- Palette geometry ------------------------------------------------------------------------------------

TEST(PaletteCell, CellsOfA250By120PaintBox) {
  // Working rectangle 10..240 x 4..116: 231 wide, cells 231 / 24 = 9 wide and (113 - 4) / 10 = 10 high,
  // the first column 7 pixels right of the working rectangle's left edge.
  struct TCase {
    int index;
    // Left, top, right, bottom, with right and bottom just outside the cell: a cell is 8 x 9
    // pixels in a 9 x 10 grid. Index 248 is in column 248 / 10 - 1 = 23, so its left edge is 17 +
    // 23 * 9 = 224. Even last digits climb from the middle to the top, odd ones descend from the
    // middle to the bottom. Indexes outside 10..249 have no cell and give the zero rectangle.
    TVclRect cell;
  } const cases[] = {
      {10, {17, 44, 25, 53}},    // lowest row of the upper block
      {18, {17, 4, 25, 13}},     // its top row
      {11, {17, 67, 25, 76}},    // highest row of the lower block
      {19, {17, 107, 25, 116}},  // its bottom row
      {20, {26, 44, 34, 53}},    // the next column
      {248, {224, 4, 232, 13}},  // the last column
      {249, {224, 107, 232, 116}},
      {9, {0, 0, 0, 0}},
      {250, {0, 0, 0, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(PaletteCell(250, 120, c.index), c.cell);
  }
}

// Ties three things to the same rectangle for each index: the pixels painted, the area that reacts
// to a click and the result of PaletteCell. Changing the geometry in one place only makes this
// fail.
TEST(PalettePaintBoxMouseDown, EveryCellIsPaintedAndHitAndItsEdgesAreGaps) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  TColorSelRec choice{1, 0};
  TColorSelDialog dialog(nullptr, choice);
  QWidget* palette = Control(dialog, "PalettePaintBox");
  // The rectangles below are computed for this size, so with another size the remaining checks
  // would mean nothing.
  ASSERT_EQ(palette->size(), QSize(250, 120));
  // Taken once before any click, so the colours compared are those of the untouched palette.
  // grab() renders the widget although the dialog is not shown.
  const QImage painted = palette->grab().toImage();
  for (int index = 10; index <= 249; ++index) {
    SCOPED_TRACE(index);
    const TVclRect cell = PaletteCell(250, 120, index);
    const QColor color = ColorOfRef(Autrel::MapACADColorToRGB(static_cast<uint32_t>(index)));
    EXPECT_EQ(painted.pixelColor(cell.left, cell.top), color);
    EXPECT_EQ(painted.pixelColor(cell.right - 1, cell.bottom - 1), color);
    // Without this the number left by the previous index would still stand there, and a click in
    // the gap could not be told from a hit.
    Control<QLineEdit>(dialog, "ColorEdit")->clear();
    // The right and bottom edges belong to the gap of one pixel. Index 10 covers x 17..24, x = 25
    // is the gap and index 20 starts at 26.
    QTest::mouseClick(palette, Qt::LeftButton, {}, QPoint(cell.right, cell.top));
    QTest::mouseClick(palette, Qt::LeftButton, {}, QPoint(cell.left, cell.bottom));
    EXPECT_EQ(EditText(dialog), QString()) << "an edge is no hit";
    // The last pixel inside the cell, one step up and left from the gap, has to hit.
    QTest::mouseClick(palette, Qt::LeftButton, {}, QPoint(cell.right - 1, cell.bottom - 1));
    EXPECT_EQ(EditText(dialog), QString::number(index));
  }
  EXPECT_EQ(choice.color, 1) << "a pick is not applied";
}

// -- Applying the colour text ------------------------------------------------------------------------------

TEST(OkButtonClick, AppliesTheColourTextOrRefusesIt) {
  // The same letter is accepted or refused depending on the offered flags: " l " gives 256 when
  // ByLayer is offered, but brings up a message of its own when only ByBlock is. Blanks around the
  // text and the case of the letter do not matter. Numbers count from 1 to 255 only, so "0" and
  // "256" are refused although the record uses these values for the logical colours, and "12a" is
  // refused as a whole.
  struct TCase {
    const char* text;
    uint8_t flags;
    // 42 is the result of no accepted row, so finding it afterwards proves that the record was not
    // written.
    int32_t color;   // after OK; the record starts with 42
    const char* box; // null: none, the dialog closes unless the text is empty
  } const cases[] = {
      {" l ", kColorSelByLayerOffered, 256, nullptr},
      {" l ", kColorSelByBlockOffered, 42, "#17000#17001#17002#17003"},
      {"b", kColorSelByBlockOffered, 0, nullptr},
      {"B", kColorSelByLayerOffered, 42, "#17004#17005#17006#17007"},
      {"0", kBoth, 42, "#17008#17009#17010"},
      {"256", kBoth, 42, "#17008#17009#17010"},
      {"-3", kBoth, 42, "#17008#17009#17010"},
      {"12a", kBoth, 42, "#17008#17009#17010"},
      {"LB", kBoth, 42, "#17008#17009#17010"},
      {"1", 0, 1, nullptr},
      {" 255 ", 0, 255, nullptr},
      {"35", kBoth, 35, nullptr},
      {"  ", kBoth, 42, nullptr},
  };
  const TIdTextLoader texts;
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    // Made anew for each row so that Calls() starts empty, and before the dialog so that it
    // outlives it.
    TScriptedDialogService dialogs;
    // The answer must be scripted before the click, because the box opens while the click is being
    // handled.
    if (c.box != nullptr) dialogs.ExpectMessageBox(Win32::IDOK);
    TColorSelRec choice{42, c.flags};
    TColorSelDialog dialog(nullptr, choice);
    TypeAndConfirm(dialog, QString::fromLatin1(c.text));
    const bool empty = QString::fromLatin1(c.text).trimmed().isEmpty();
    // A QDialog's result starts at 0, so a refused or an empty text reads 0 and an accepted one 1.
    EXPECT_EQ(dialog.result(), c.box == nullptr && !empty ? 1 : 0);
    EXPECT_EQ(choice.color, c.color);
    // An empty text is no error: it sets the no-colour flag and leaves the colour value alone.
    // None of the rows starts with this flag, so a refused text must not set it either.
    EXPECT_EQ((choice.flags & kColorSelNoColor) != 0, empty);
    if (c.box != nullptr) {
      ASSERT_EQ(dialogs.Calls().size(), 1u);
      EXPECT_EQ(dialogs.Calls()[0].text, c.box);
      EXPECT_EQ(dialogs.Calls()[0].caption, "");
      EXPECT_EQ(dialogs.Calls()[0].type, Win32::MB_OK | Win32::MB_ICONERROR);
    }
  }
}

TEST(OkButtonClick, KeepsTheFlagsItDoesNotOwnAndClearsNoColourOnAValidText) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  // The upper five bits stand for flags the dialog does not know. They must survive OK, while the
  // no-colour bit has to go once a number is accepted.
  TColorSelRec choice{5, static_cast<uint8_t>(0xF8 | kColorSelNoColor)};
  TColorSelDialog dialog(nullptr, choice);
  // The no-colour flag wins over the stored colour: the edit starts empty, not with "5".
  EXPECT_EQ(EditText(dialog), QString());
  TypeAndConfirm(dialog, QStringLiteral("9"));
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(choice.color, 9);
  EXPECT_EQ(choice.flags, 0xF8);
}

// Cancel has its own result, 2, which differs from both the initial 0 and the 1 of OK. The swatch
// is clicked first so that there is a pending pick to throw away.
TEST(CancelButtonClick, EndsWithTwoAndLeavesAnUnappliedRecord) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  TColorSelRec choice{42, kBoth};
  TColorSelDialog dialog(nullptr, choice);
  MouseClick(dialog, "Panel3");
  MouseClick(dialog, "CancelButton");
  EXPECT_EQ(dialog.result(), 2);
  EXPECT_EQ(choice.color, 42);
}

// -- What the dialog shows ---------------------------------------------------------------------------------

TEST(TColorSelDialog, ShowsTheRecordsColourWithItsPreviewAndOffersTheLogicalColours) {
  // The logical colours 0 and 256 appear as letters without a preview, index 7 uses the picture
  // instead of the panel, and the no-colour flag hides even a valid 35.
  struct TCase {
    TColorSelRec choice;
    const char* text;
    const char* preview;
  } const cases[] = {
      {{0, kBoth}, "B", "none"},
      {{256, kColorSelByLayerOffered}, "L", "none"},
      {{7, 0}, "7", "picture"},
      {{35, kColorSelByBlockOffered}, "35", "panel"},
      {{35, kColorSelNoColor}, "", "none"},
  };
  const TIdTextLoader texts;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    // The dialog takes a record it can write to, and the table is const, so each row works on a
    // copy.
    TColorSelRec choice = c.choice;
    TColorSelDialog dialog(nullptr, choice);
    EXPECT_EQ(EditText(dialog), QString::fromLatin1(c.text));
    EXPECT_EQ(Preview(dialog), c.preview);
    // The offered flags alone decide whether the buttons are enabled, whatever colour the record
    // holds: with {7, 0} both are disabled.
    EXPECT_EQ(Control(dialog, "ByLayerButton")->isEnabled(), (c.choice.flags & kColorSelByLayerOffered) != 0);
    EXPECT_EQ(Control(dialog, "ByBlockButton")->isEnabled(), (c.choice.flags & kColorSelByBlockOffered) != 0);
  }
  TColorSelRec choice{35, 0};
  TColorSelDialog dialog(nullptr, choice);
  EXPECT_EQ(Control(dialog, "SelColorPanel")->palette().color(QPalette::Window),
            ColorOfRef(Autrel::MapACADColorToRGB(35)));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("#17019"));
  EXPECT_EQ(Control<QPushButton>(dialog, "OkButton")->text(), QStringLiteral("#500"));
  EXPECT_EQ(Control<QLabel>(dialog, "BLInfoLabel")->text(), QStringLiteral("#17018"));
}

// The number in a swatch's name is not its colour index: Panel7 is 6 and Panel12 is 250. The
// record starts with 256, shown as "L" without a preview, so both the text and the preview have to
// change.
TEST(Panel2Click, ASwatchShowsItsIndexWithItsPreview) {
  struct TCase {
    const char* swatch;
    const char* text;
    const char* preview;
  } const cases[] = {{"Panel2", "1", "panel"},   {"Panel7", "6", "panel"},   {"Image1", "7", "picture"},
                     {"Panel10", "9", "panel"},  {"Panel12", "250", "panel"}, {"Panel17", "255", "panel"}};
  const TIdTextLoader texts;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.swatch);
    TColorSelRec choice{256, kBoth};
    TColorSelDialog dialog(nullptr, choice);
    MouseClick(dialog, c.swatch);
    EXPECT_EQ(EditText(dialog), QString::fromLatin1(c.text));
    EXPECT_EQ(Preview(dialog), c.preview);
    EXPECT_EQ(choice.color, 256);
  }
}

// Unlike a single click, a double click applies the colour and ends the dialog with 1, just as OK
// does.
TEST(Panel2DblClick, ADoubleClickedCellOrSwatchEndsTheDialogWithItsColour) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  {
    TColorSelRec choice{1, 0};
    TColorSelDialog dialog(nullptr, choice);
    // Index 35 lies in column 35 / 10 - 1 = 2, so its left edge is 17 + 2 * 9 = 35. The clicks go
    // two pixels inside the cell, away from the gaps.
    const TVclRect cell = PaletteCell(250, 120, 35);
    // QTest's double click on a widget is the second press alone: the user's second release follows it.
    QTest::mouseDClick(Control(dialog, "PalettePaintBox"), Qt::LeftButton, {}, QPoint(cell.left + 2, cell.top + 2));
    QTest::mouseRelease(Control(dialog, "PalettePaintBox"), Qt::LeftButton, {}, QPoint(cell.left + 2, cell.top + 2));
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(choice.color, 35);
  }
  {
    TColorSelRec choice{1, 0};
    TColorSelDialog dialog(nullptr, choice);
    QTest::mouseDClick(Control(dialog, "Panel16"), Qt::LeftButton);
    QTest::mouseRelease(Control(dialog, "Panel16"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(choice.color, 254);
  }
}

// These two buttons write the record without OK, unlike the swatches and the palette. The result
// stays 0, so the user can still choose something else.
TEST(ByLayerButtonClick, TheLogicalButtonsApplyAtOnceAndKeepTheDialogOpen) {
  const TIdTextLoader texts;
  TColorSelRec choice{35, kBoth};
  TColorSelDialog dialog(nullptr, choice);
  MouseClick(dialog, "ByLayerButton");
  EXPECT_EQ(EditText(dialog), QStringLiteral("L"));
  EXPECT_EQ(choice.color, 256);
  EXPECT_EQ(Preview(dialog), "none");
  MouseClick(dialog, "ByBlockButton");
  EXPECT_EQ(choice.color, 0);
  EXPECT_EQ(dialog.result(), 0);
}

TEST(ColorEditExit, LeavingTheEditWithAWrongTextReportsItAndTakesTheFocusBack) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  dialogs.ExpectMessageBox(Win32::IDOK);
  TColorSelRec choice{42, 0};
  TColorSelDialog dialog(nullptr, choice);
  dialog.show();
  // Qt reports a focus widget only within the active window, so the focus checks below depend on
  // this.
  QApplication::setActiveWindow(&dialog);
  ASSERT_EQ(QApplication::activeWindow(), &dialog);
  auto* edit = Control<QLineEdit>(dialog, "ColorEdit");
  EXPECT_EQ(QApplication::focusWidget(), edit);
  edit->setText(QStringLiteral("300"));
  // The record offers no ByLayer, which leaves the button disabled, and a disabled widget cannot
  // take the focus.
  Control(dialog, "ByLayerButton")->setEnabled(true);
  // The focus moves within this call, so the edit's exit check and its message box have run when
  // it returns.
  Control(dialog, "ByLayerButton")->setFocus(Qt::TabFocusReason);
  // Exactly one box: giving the focus back to the edit must not start a second report.
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  EXPECT_EQ(dialogs.Calls()[0].text, "#17008#17009#17010");
  EXPECT_EQ(QApplication::focusWidget(), edit);
  EXPECT_EQ(choice.color, 42);
}

// -- How the program runs it -------------------------------------------------------------------------------

TEST(ExecColorSelDialog, RunsTheDialogThroughTheServiceOverTheCallersRecord) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  // The function runs where the modal loop would, on the dialog that ExecColorSelDialog builds
  // itself. Its return value becomes the answer of that call.
  dialogs.ExpectRunModal([](QDialog& dialog) {
    TypeAndConfirm(dialog, QStringLiteral("35"));
    return dialog.result();
  });
  TColorSelRec choice{7, 0};
  EXPECT_EQ(ExecColorSelDialog(choice), 1);
  EXPECT_EQ(choice.color, 35);
}

// A runner is a plain function pointer and cannot capture anything, so it leaves what it saw here.
// The start value -1 is none of the colours used.
int recordedColor = -1;
// Changes the record as well, which shows that the service passes on the caller's own record and
// not a copy.
int RecordingRunner(TColorSelRec& choice) {
  recordedColor = choice.color;
  choice.color = 12;
  return 1;
}

TEST(RunColorSelDialog, TheProgramsServiceRunsTheInstalledDialog) {
  TQtDialogService service;
  // Installing returns the runner that was there before, so null means that none was left
  // installed by other code.
  ASSERT_EQ(InstallColorSelDialogRunner(&RecordingRunner), nullptr);
  TColorSelRec choice{42, 0};
  EXPECT_EQ(service.RunColorSelDialog(choice), 1);
  EXPECT_EQ(recordedColor, 42);
  EXPECT_EQ(choice.color, 12);
  // The runner is not tied to the service object. Taking it out here keeps it from reaching later
  // tests.
  EXPECT_EQ(InstallColorSelDialogRunner(nullptr), &RecordingRunner);
  EXPECT_EQ(service.RunColorSelDialog(choice), 0) << "no dialog installed: Cancel";
  EXPECT_EQ(choice.color, 12);
}

} // namespace
} // namespace Vantor
