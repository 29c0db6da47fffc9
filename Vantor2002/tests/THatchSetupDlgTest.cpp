/*
 * Drives the hatch setup dialog through its own controls and compares the outcome with the global
 * HatchSetupChoices, the scripted message boxes and the painted pixels. A test first builds the
 * text loader, then a THatchRegistryOf from pattern file texts, and only then the dialog, since
 * the dialog fills its lists from the registry and its fields from HatchSetupChoices while it is
 * constructed. Choices that a test presets therefore have to be assigned between the registry and
 * the dialog. OK writes the controls back to HatchSetupChoices or shows an error box and stays
 * open, while Cancel keeps only the view. The last part skips the dialog and paints single list
 * items into an image.
 */
#include "dialogs/THatchSetupDlg.h"

#include "Fundal/ResultCodes.h"
#include "HatchRegistryFixture.h"
#include "IdTextLoader.h"
#include "Stripel/IHatchRegistry.h"
#include "TScriptedDialogService.h"
#include "Vcl/tests/TempFolder.h"
#include "Win32/MessageBox.h"
#include "shell/AppHatchRegistry.h"
#include "shell/VantorGlobals.h"
#include "DlgTestControls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QtTest/QTest>

#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Vantor {
namespace {

using VantorTesting::TIdTextLoader;
using VantorTesting::TScriptedDialogService;

using VantorTesting::THatchRegistryOf;
using VantorTesting::TPatternFiles;

// File name and file text of each category. The order and the spelling matter: Zeta is loaded
// first but is listed second, and as 'Z' precedes 'a' in byte order, only a sort that ignores case
// yields alpha, Zeta. SOLID sits in the alpha file so that its move to the first loaded category,
// Zeta, can be seen.
const TPatternFiles kTwoCategories = {
    {"Zeta", "*LINES, lines\n0, 0,0, 0,.125\n*ANSI31, Ansi iron\n45, 0,0, 0,.125\n*BRICK, Brick\n0, 0,0, 0,.25\n"},
    {"alpha", "*DOTS, Dots\n0, 0,0, .1,.1, 0,-.1\n*SOLID, Solid fill\n45, 0,0, 0,.125\n"}};

using VantorTesting::Control;
using VantorTesting::MouseClick;

// Reads the entries of a combo box or a list box in display order. At most one of the two casts
// succeeds, and a control of another type gives an empty vector, just as an empty list does.
std::vector<std::string> Items(QDialog& dialog, const char* name) {
  std::vector<std::string> items;
  if (auto* combo = qobject_cast<QComboBox*>(Control(dialog, name)))
    for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
  if (auto* list = qobject_cast<QListWidget*>(Control(dialog, name)))
    for (int i = 0; i < list->count(); ++i) items.push_back(list->item(i)->text().toStdString());
  return items;
}

// Triggers the first menu entry with exactly this text, without opening the menu. A text that
// isn't found is recorded as a failure, but the calling test goes on.
void TriggerAngleItem(QDialog& dialog, const QString& text) {
  for (QAction* action : Control<QMenu>(dialog, "AnglesPopupMenu")->actions())
    if (action->text() == text) return action->trigger();
  ADD_FAILURE() << text.toStdString();
}

// -- The lists --------------------------------------------------------------------------------------------------

TEST(FormCreate, CategoriesSortedPatternsByDescriptionAndTheSolidFillAtopTheFirstCategory) {
  const TIdTextLoader texts;
  const THatchRegistryOf registry(kTwoCategories);
  THatchSetupDlg dialog(nullptr);
  EXPECT_EQ(Items(dialog, "CategoryComboBox"), (std::vector<std::string>{"alpha", "Zeta"}));
  // No choice yet: the registry's first definition, in category 1.
  EXPECT_EQ(Control<QComboBox>(dialog, "CategoryComboBox")->currentText(), QStringLiteral("Zeta"));
  // By description alone "Solid fill" would come last but one, after "Brick"; it is put first and
  // the rest are sorted below it.
  EXPECT_EQ(Items(dialog, "HatchesListBox"), (std::vector<std::string>{"Solid fill", "Ansi iron", "Brick", "lines"}));
  EXPECT_EQ(Control<QListWidget>(dialog, "HatchesListBox")->currentItem()->text(), QStringLiteral("lines"));
  // The default pattern is in HatchSetupChoices as soon as the dialog is built, before any OK.
  EXPECT_EQ(HatchSetupChoices.HatchID, registry.IdOf("LINES"));
  auto* categories = Control<QComboBox>(dialog, "CategoryComboBox");
  // The key moves the combo box from index 1 to index 0 as a user would, so the pattern list has
  // to be refilled. Only "Dots" is left there, because the solid fill of that file is shown under
  // Zeta.
  QTest::keyClick(categories, Qt::Key_Up);
  EXPECT_EQ(categories->currentText(), QStringLiteral("alpha"));
  EXPECT_EQ(Items(dialog, "HatchesListBox"), std::vector<std::string>{"Dots"});
  EXPECT_EQ(Control<QLineEdit>(dialog, "AngleEdit")->text(), QStringLiteral("0"));
  EXPECT_EQ(Control<QLineEdit>(dialog, "ScaleEdit")->text(), QStringLiteral("1"));
  EXPECT_TRUE(Control<QAbstractButton>(dialog, "AlternateSpeedBtn")->isChecked());
  // With TIdTextLoader a text appears as # and its id, so the expected strings don't depend on the
  // wording.
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("#17100"));
  EXPECT_EQ(Control<QLabel>(dialog, "AngLabel2")->text(), QStringLiteral("[#601]"));
}

TEST(FormCreate, ShowsTheLastChoices) {
  const TIdTextLoader texts;
  const THatchRegistryOf registry(kTwoCategories);
  // The fields are pattern, angle in radians, scale, associativity, fill mode and compact view.
  // The angle is shown in degrees: -pi/6 becomes "-30". Mode 9 lies outside the modes 0 to 5, and
  // the dialog falls back to the button of mode 0.
  HatchSetupChoices = {registry.IdOf("DOTS"), -std::numbers::pi / 6, 2.5, 0, 9, 1};
  THatchSetupDlg dialog(nullptr);
  EXPECT_EQ(Control<QComboBox>(dialog, "CategoryComboBox")->currentText(), QStringLiteral("alpha"));
  EXPECT_EQ(Control<QListWidget>(dialog, "HatchesListBox")->currentItem()->text(), QStringLiteral("Dots"));
  EXPECT_EQ(Control<QLineEdit>(dialog, "AngleEdit")->text(), QStringLiteral("-30"));
  EXPECT_EQ(Control<QLineEdit>(dialog, "ScaleEdit")->text(), QStringLiteral("2.5"));
  EXPECT_TRUE(Control<QAbstractButton>(dialog, "AlternateSpeedBtn")->isChecked()) << "mode 9 is no mode";
  EXPECT_TRUE(Control<QCheckBox>(dialog, "CompactViewCB")->isChecked());
  EXPECT_TRUE(Control<QListWidget>(dialog, "HatchesListBox")->isWrapping());
}

TEST(CompactViewCBClick, KeepsTheSelectedPattern) {
  const TIdTextLoader texts;
  const THatchRegistryOf registry(kTwoCategories);
  THatchSetupDlg dialog(nullptr);
  auto* list = Control<QListWidget>(dialog, "HatchesListBox");
  // Row 2 is "Brick", neither the first row nor the default "lines" in row 3, so a selection lost
  // while the view changes can't pass unnoticed.
  list->setCurrentRow(2);
  EXPECT_EQ(list->visualItemRect(list->item(0)).height(), 60);
  MouseClick(dialog, "CompactViewCB");
  EXPECT_TRUE(list->isWrapping());
  EXPECT_EQ(list->currentRow(), 2);
  EXPECT_EQ(list->count(), 4);
  EXPECT_EQ(list->visualItemRect(list->item(0)).height(), 58);
  MouseClick(dialog, "CompactViewCB");
  EXPECT_FALSE(list->isWrapping());
  EXPECT_EQ(list->currentRow(), 2);
}

TEST(OkButtonClick, WithoutPatternsOkIsDisabled) {
  const TIdTextLoader texts;
  {
    // A file with nothing but a comment line gives a category without patterns.
    const THatchRegistryOf registry(TPatternFiles{{"Empty", "; no patterns\n"}});
    THatchSetupDlg dialog(nullptr);
    EXPECT_TRUE(Items(dialog, "HatchesListBox").empty());
    EXPECT_FALSE(Control(dialog, "OkButton")->isEnabled());
    // A disabled button ignores the click, so the result keeps its initial 0 and nothing is
    // stored.
    MouseClick(dialog, "OkButton");
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(HatchSetupChoices.HatchID, nullptr);
  }
  // The registry went out of scope with the block above, which leaves the global pointer null. The
  // dialog must still open, with empty lists.
  ASSERT_EQ(AppHatchRegistry, nullptr);
  THatchSetupDlg withoutRegistry(nullptr);
  EXPECT_TRUE(Items(withoutRegistry, "CategoryComboBox").empty());
  EXPECT_FALSE(Control(withoutRegistry, "OkButton")->isEnabled());
}

// -- OK and Cancel -----------------------------------------------------------------------------------------------

TEST(OkButtonClick, StoresTheChoicesOrRefusesTheNumbers) {
  // Angles lose whole turns but keep their sign: 390 - 360 = 30, and -750 + 720 = -30, not 330.
  // Blanks around a number are accepted. In refused rows both stored values are 0 and aren't read.
  // The box names the reason and then the allowed range, and for a decimal comma it gives the
  // number with a point, "22,5" as 22.5.
  struct TCase {
    const char* angle;
    const char* scale;
    double angleDeg; // stored
    double hatchScale;
    const char* box; // null: accepted
  } const cases[] = {
      {"390", "1", 30, 1, nullptr},
      {"-30", "1", -30, 1, nullptr},
      {"-750", "1", -30, 1, nullptr},
      {" 45 ", "0.5 ", 45, 0.5, nullptr},
      {"1e2", "2", 100, 2, nullptr},
      {"abc", "1", 0, 0, "#17128#17129\n#8200 abc\n#513 -1E15 1E15"},
      {"", "1", 0, 0, "#17128#17129\n#8201\n#513 -1E15 1E15"},
      {"inf", "1", 0, 0, "#17128#17129\n#8200 inf\n#513 -1E15 1E15"},
      {"nan", "1", 0, 0, "#17128#17129\n#8200 nan\n#513 -1E15 1E15"},
      // What follows a number was dropped: " 45 deg" turned 45 degrees, "0.5x" scaled by a half.
      {" 45 deg", "1", 0, 0, "#17128#17129\n#8205 deg\n#513 -1E15 1E15"},
      {"22,5", "1", 0, 0, "#17128#17129\n#8203 22.5\n#513 -1E15 1E15"},
      {"45", "0.5x", 0, 0, "#17130#8205 x\n#7061 0.000008 8E7\n#7062"},
      {"45", "0,5", 0, 0, "#17130#8203 0.5\n#7061 0.000008 8E7\n#7062"},
  };
  const TIdTextLoader texts;
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.angle) + " / " + c.scale);
    // A new registry in each pass goes with choices that are back at their defaults: the refused
    // cases expect a scale of 1.0 although the case before "abc" stored 2.
    const THatchRegistryOf registry(kTwoCategories);
    TScriptedDialogService dialogs;
    // The answer has to be scripted before the click, because the box is opened while OK is being
    // handled.
    if (c.box != nullptr) dialogs.ExpectMessageBox(Win32::IDOK);
    THatchSetupDlg dialog(nullptr);
    // Row 1 is "Ansi iron", the ANSI31 pattern, which sets the scale range named in the boxes.
    Control<QListWidget>(dialog, "HatchesListBox")->setCurrentRow(1);
    Control<QLineEdit>(dialog, "AngleEdit")->setText(QString::fromLatin1(c.angle));
    Control<QLineEdit>(dialog, "ScaleEdit")->setText(QString::fromLatin1(c.scale));
    MouseClick(dialog, "OkButton");
    if (c.box != nullptr) {
      EXPECT_EQ(dialog.result(), 0);
      // An ASSERT, since the next lines read the first call; it ends the whole test, including the
      // cases still to come.
      ASSERT_EQ(dialogs.Calls().size(), 1u);
      EXPECT_EQ(dialogs.Calls()[0].text, c.box);
      EXPECT_EQ(dialogs.Calls()[0].type, Win32::MB_OK | Win32::MB_ICONERROR);
      EXPECT_EQ(HatchSetupChoices.HatchScale, 1.0);
      continue;
    }
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(HatchSetupChoices.HatchID, registry.IdOf("ANSI31"));
    // The angle goes from degrees to radians, so a few units of rounding are allowed; the scale is
    // stored as typed and is compared exactly.
    EXPECT_DOUBLE_EQ(HatchSetupChoices.Angle, c.angleDeg * std::numbers::pi / 180);
    EXPECT_EQ(HatchSetupChoices.HatchScale, c.hatchScale);
  }
}

// A scale is taken only where the chosen pattern can be drawn (Stripel/HatchScaleRange.h): its lines
// at least a micrometre apart and none of its lengths over ten million units. -1 and 1e-320 used to
// be stored, and every DXF export of the image then failed. ANSI31 has lines 0.125 apart: 8e-6 to 8e7;
// DOTS repeats its dots every 0.1 on lines 0.1 apart: 0.00001 (exactly 9.999999999999999e-06) to 1e8.
TEST(OkButtonClick, TakesOnlyAScaleThePatternCanBeDrawnAt) {
  // The limits follow from the line distance: 1e-6 / 0.125 = 8e-6 and 1e7 / 0.125 = 8e7. The
  // refused neighbours are the closest doubles outside. Near 8e7 doubles are about 1.5e-8 apart,
  // so 80000000.00000001 is read as the next one above 8e7. "1e999" is a number too large and gets
  // only the range, while "inf" and "nan" are reported as not being numbers. 1e-320 is refused
  // even for the solid fill; it is positive, but below the smallest normal double, about 2.2e-308.
  const char* const ansi31 = "#17130#7061 0.000008 8E7\n#7062";
  const char* const dots = "#17130#7061 0.00001 1E8\n#7062";
  struct TCase {
    const char* pattern;
    const char* scale;
    double stored;
    const char* box; // null: accepted
  } const cases[] = {
      {"ANSI31", "1", 1, nullptr},
      {"ANSI31", "8E-6", 8e-6, nullptr},
      {"ANSI31", "8E7", 8e7, nullptr},
      {"ANSI31", "7.999999999999998e-06", 0, ansi31},
      {"ANSI31", "80000000.00000001", 0, ansi31},
      {"ANSI31", "-1", 0, ansi31},
      {"ANSI31", "-2", 0, ansi31},
      {"ANSI31", "0", 0, ansi31},
      {"ANSI31", "-0.0", 0, ansi31},
      {"ANSI31", "1e-320", 0, ansi31},
      {"ANSI31", "nan", 0, "#17130#8200 nan\n#7061 0.000008 8E7\n#7062"},
      {"ANSI31", "inf", 0, "#17130#8200 inf\n#7061 0.000008 8E7\n#7062"},
      {"ANSI31", "1e999", 0, ansi31},
      {"ANSI31", "scale", 0, "#17130#8200 scale\n#7061 0.000008 8E7\n#7062"},
      {"DOTS", "1E-5", 1e-5, nullptr},
      {"DOTS", "9.999999999999999e-06", 9.999999999999999e-06, nullptr},
      {"DOTS", "9.999999999999997e-06", 0, dots},
      {"DOTS", "1E8", 1e8, nullptr},
      {"DOTS", "100000000.00000001", 0, dots},
      // The solid fill has no lines to scale: any positive number.
      {"SOLID", "1e300", 1e300, nullptr},
      {"SOLID", "-1", 0, "#17130#17131"},
      {"SOLID", "1e-320", 0, "#17130#17131"},
  };
  const TIdTextLoader texts;
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " " + c.scale);
    const THatchRegistryOf registry(kTwoCategories);
    const bool solid = std::string_view(c.pattern) == "SOLID";
    // SOLID is reached by way of ANSI31, which makes the dialog open on Zeta, where the solid fill
    // is row 0. The other patterns are selected by the dialog itself from the stored choice.
    HatchSetupChoices = {registry.IdOf(solid ? "ANSI31" : c.pattern), 0.0, 1.0, 1, 0, 0};
    TScriptedDialogService dialogs;
    if (c.box != nullptr) dialogs.ExpectMessageBox(Win32::IDOK);
    THatchSetupDlg dialog(nullptr);
    if (solid) Control<QListWidget>(dialog, "HatchesListBox")->setCurrentRow(0); // atop the first category
    const QListWidgetItem* chosen = Control<QListWidget>(dialog, "HatchesListBox")->currentItem();
    // An item carries its definition's pointer as an integer under Qt::UserRole. The check stops
    // the test on a wrong selection, because the expected range belongs to the pattern.
    ASSERT_EQ(chosen->data(Qt::UserRole).value<qulonglong>(), reinterpret_cast<uintptr_t>(registry.IdOf(c.pattern)));
    Control<QLineEdit>(dialog, "ScaleEdit")->setText(QString::fromLatin1(c.scale));
    MouseClick(dialog, "OkButton");
    if (c.box == nullptr) {
      EXPECT_EQ(dialog.result(), 1);
      EXPECT_EQ(HatchSetupChoices.HatchScale, c.stored);
      continue;
    }
    EXPECT_EQ(dialog.result(), 0);
    ASSERT_EQ(dialogs.Calls().size(), 1u);
    EXPECT_EQ(dialogs.Calls()[0].text, c.box);
    EXPECT_EQ(HatchSetupChoices.HatchScale, 1.0);
  }
}

// A click on a label must choose the same mode as its button. Each pass also needs the compact
// view back at 0: the pass before stored 1, and the click on the check box would otherwise switch
// it off.
TEST(OkButtonClick, StoresTheFillModeAssociativityAndView) {
  struct TCase {
    const char* clicked; // a button or one of its labels
    uint8_t mode;
  } const cases[] = {{"XORSpeedBtn", 1}, {"AND_L2", 2}, {"PAND_L1", 3}, {"ORSpeedBtn", 4}, {"HOLES_L2", 5},
                     {"Normal_L1", 0}};
  const TIdTextLoader texts;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.clicked);
    const THatchRegistryOf registry(kTwoCategories);
    HatchSetupChoices.Associative = 0;
    HatchSetupChoices.FillMode = 3;
    THatchSetupDlg dialog(nullptr);
    MouseClick(dialog, c.clicked);
    MouseClick(dialog, "CompactViewCB");
    MouseClick(dialog, "OkButton");
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(HatchSetupChoices.FillMode, c.mode);
    EXPECT_EQ(HatchSetupChoices.Associative, 0);
    EXPECT_EQ(HatchSetupChoices.CompactView, 1);
  }
}

TEST(CancelButtonClick, KeepsOnlyTheCompactViewChoice) {
  const TIdTextLoader texts;
  const THatchRegistryOf registry(kTwoCategories);
  // Each value differs from what is entered below, so a choice that slipped through Cancel would
  // show: BRICK against the solid fill in row 0, scale 3 against 7, mode 4 against 1.
  const THatchSetupChoices before{registry.IdOf("BRICK"), 0.5, 3.0, 1, 4, 0};
  HatchSetupChoices = before;
  THatchSetupDlg dialog(nullptr);
  Control<QListWidget>(dialog, "HatchesListBox")->setCurrentRow(0);
  Control<QLineEdit>(dialog, "AngleEdit")->setText(QStringLiteral("10"));
  Control<QLineEdit>(dialog, "ScaleEdit")->setText(QStringLiteral("7"));
  MouseClick(dialog, "XORSpeedBtn");
  MouseClick(dialog, "CompactViewCB");
  MouseClick(dialog, "CancelButton");
  // Cancel ends with 2, unlike QDialog::Rejected, which is 0 and can't be told from a dialog still
  // open.
  EXPECT_EQ(dialog.result(), 2);
  EXPECT_EQ(HatchSetupChoices.HatchID, before.HatchID);
  EXPECT_EQ(HatchSetupChoices.Angle, before.Angle);
  EXPECT_EQ(HatchSetupChoices.HatchScale, before.HatchScale);
  EXPECT_EQ(HatchSetupChoices.FillMode, before.FillMode);
  EXPECT_EQ(HatchSetupChoices.CompactView, 1);
}

// The sign changes only on an angle read whole: "1,5" became -1, and a text that is no angle became 0,
// the typing lost unsaid; it stays for OK to name what is wrong with it.
TEST(AnglesPopupMenu, PutsItsAngleOrChangesTheSign) {
  // A menu number replaces the text, whereas "+ / -" reads it, negates it and writes it anew. That
  // drops the blanks, " 7 " becoming "-7", and rounds, 123.456 becoming "-123.5". OK is never
  // clicked, so nothing is stored and one registry serves all the cases.
  struct TCase {
    const char* before;
    const char* item;
    const char* after;
  } const cases[] = {{"10", "45", "45"},           {"30", "+ / -", "-30"},     {"-12.5", "+ / -", "12.5"},
                     {" 7 ", "+ / -", "-7"},        {"abc", "+ / -", "abc"},    {"1,5", "+ / -", "1,5"},
                     {"45 junk", "+ / -", "45 junk"}, {"123.456", "+ / -", "-123.5"}};
  const TIdTextLoader texts;
  const THatchRegistryOf registry(kTwoCategories);
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " " + c.item);
    THatchSetupDlg dialog(nullptr);
    Control<QLineEdit>(dialog, "AngleEdit")->setText(QString::fromLatin1(c.before));
    TriggerAngleItem(dialog, QString::fromLatin1(c.item));
    EXPECT_EQ(Control<QLineEdit>(dialog, "AngleEdit")->text(), QString::fromLatin1(c.after));
  }
}

// -- The preview -------------------------------------------------------------------------------------------------

// A normal-view item 300 x 60 at the origin: the preview's frame is (126, 2)-(297, 57), inside it 170 x 54
// pixels from (127, 3).
QImage PaintedItem(const char* name) {
  QImage image(300, 60, QImage::Format_RGB32);
  // Green is neither paper nor ink, so a pixel the painter leaves out differs from both. The
  // palette is set explicitly because the tests compare with pure black and white, whatever the
  // system's colours are.
  image.fill(Qt::green);
  QPalette palette;
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Text, Qt::black);
  QPainter painter(&image);
  // Starts as null, so that an unknown name such as "NONE" reaches the painter as no definition.
  // The caller must keep its registry alive, as the lookup goes through the global pointer.
  Stripel::HatchID_Dummy* id = nullptr;
  AppHatchRegistry->GetHatchDefByName(name, nullptr, &id);
  PaintHatchItem(painter, QRect(0, 0, 300, 60), *AppHatchRegistry, id, /*selected=*/false, /*compact=*/false, palette);
  return image;
}

// Counts the pixels that are exactly black; a grey one doesn't count. QRect's bottom and right are
// the last row and column inside, hence the <= in both loops.
int InkPixels(const QImage& image, const QRect& area) {
  int ink = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) ink += image.pixelColor(x, y) == Qt::black;
  return ink;
}

TEST(PaintHatchItem, TheRegistryHatchesThePreviewInPixels) {
  // At scale 1 the lines of FINE would fall 1 / 0.05 = 20 to a pixel, so its preview must come out
  // as solid as that of SOLID.
  const TIdTextLoader texts;
  // Horizontal lines 10 preview pixels apart; one 0.05 apart at scale 1, which is filled; the solid fill.
  const THatchRegistryOf registry(TPatternFiles{{"One", "*HLINES, Horizontal\n;[PrwScale=1]\n0, 0,0, 0,10\n"
                                           "*FINE, Too fine\n;[PrwScale=1]\n0, 0,0, 0,.05\n"
                                           "*SOLID, Solid\n0, 0,0, 0,1\n"}});
  const QRect inside(127, 3, 170, 54);
  // The strips measured below run from x = 150 to 289, inside the frame. Each is two rows high but
  // must hold 140 black pixels, one full row, so a line may lie in either row but can't be doubled
  // or broken.
  const QImage lines = PaintedItem("HLINES");
  EXPECT_EQ(lines.pixelColor(0, 0), Qt::white) << "the item's background";
  EXPECT_EQ(lines.pixelColor(126, 30), Qt::black) << "the frame";
  // The pattern's origin is the preview's centre, row 3 + 54 / 2: lines 10 pixels apart through it (a
  // line computed on a row's edge may be truncated to the row above).
  for (const int row : {10, 20, 30, 40, 50}) EXPECT_EQ(InkPixels(lines, QRect(150, row - 1, 140, 2)), 140) << row;
  // These rows lie midway between two lines, 5 pixels from each, and must be blank; this catches
  // lines drawn too densely.
  for (const int row : {5, 15, 25, 35, 45, 55}) EXPECT_EQ(InkPixels(lines, QRect(150, row, 140, 1)), 0) << row;
  // The whole inside has to be black, 170 * 54 = 9180 pixels.
  EXPECT_EQ(InkPixels(PaintedItem("FINE"), inside), inside.width() * inside.height());
  EXPECT_EQ(InkPixels(PaintedItem("SOLID"), inside), inside.width() * inside.height());
  // The area is the entire item, so the frame must be absent too.
  EXPECT_EQ(InkPixels(PaintedItem("NONE"), QRect(0, 0, 300, 60)), 0) << "no definition: only the background";
}

} // namespace
} // namespace Vantor
