// The image information dialog driven as a user drives it: edits set by name, OK and Cancel clicked;
// the format page against GraphicsMagick's `identify` and `stat` on files `gm convert` makes.
#include "dialogs/TImgInfoDialog.h"

#include "Fundal/ResultCodes.h"
#include "DlgTestControls.h"
#include "IdTextLoader.h"
#include "TAppImgIOExpert.h"
#include "TScriptedDialogService.h"
#include "VantorProjectFixtures.h"
#include "Vcl/SysUtils.h"
#include "VisibleTexts.h"
#include "ShellFixtures.h"
#include "TInstallTree.h"
#include "shell/AppMessages.h"
#include "Vcl/tests/TempFolder.h"
#include "Win32/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace Vantor {
namespace {

using VantorLib::VantorImageInfo;
using VantorTesting::Control;
using VantorTesting::DlgClick;
using VantorTesting::DlgSetText;
using VantorTesting::DlgShowActive;
using VantorTesting::ExpectWhollyWithin;
using VantorTesting::ShowOnTheSmallestScreen;
using VantorTesting::TIdTextLoader;
using VantorTesting::TScriptedDialogService;

const std::string kExifSampleJpeg = std::string(ORTIVEX_SOURCE_ROOT) + "/Libs/Metavue/tests/data/exif-II.jpg";

QString TextOfLabel(QDialog& dialog, const char* name) { return Control<QLabel>(dialog, name)->text(); }

// Runs a shell command and returns what it prints, without the line ends at its end. If the pipe
// can't be opened or nothing is printed the result is empty, and std::stod on it throws.
std::string TrimmedOutputOf(const std::string& command) {
  std::string out;
  // The deleter closes the pipe on return, and unique_ptr doesn't call it for a null pipe.
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  char buffer[256];
  while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) out += buffer;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// A project with one source image whose file is `fileName` and whose record is `info`.
struct TOneImage {
  // Declared before the source, so that the source reference is given up first and the project
  // last.
  VantorLib::Testing::ProjectPtr project = VantorLib::Testing::MakeProject();
  VantorLib::Testing::SrcImageRef source;

  explicit TOneImage(const std::string& fileName = "photo.jpg") {
    VantorLib::Testing::AddSource(*project, fileName.c_str());
    source = VantorLib::Testing::SourceAt(*project, 0);
  }
  VantorImageInfo Info() {
    // Zeroed first, so that a field GetImageInfo leaves alone is equal in two records that a test
    // compares with memcmp. The size is filled in before the call.
    VantorImageInfo info{};
    info.size = sizeof info;
    EXPECT_EQ(source->GetImageInfo(&info), Fundal::kOk);
    return info;
  }
  void SetInfo(const VantorImageInfo& info) { EXPECT_EQ(source->SetImageInfo(&info), Fundal::kOk); }
};

// The image of a copy of the photo `sample` in a folder of its own: the project records the photo's path,
// which its record holds only up to 255 bytes, and a sample's path is as long as the checkout's.
struct TOneSamplePhoto {
  // Must stay before the image: the constructor copies the sample into this folder while it
  // initialises the image, and the folder has to outlive the project that names a file in it.
  OrtivexTest::TTempFolder folder;
  TOneImage image;

  explicit TOneSamplePhoto(const std::string& sample) : image(CopyInto(folder, sample)) {}
  static std::string CopyInto(const OrtivexTest::TTempFolder& folder, const std::string& sample) {
    // The copy keeps the sample's own file name, and copy_file throws if the sample is missing,
    // which fails the test before any dialog opens.
    const std::string copy = folder.File(std::filesystem::path(sample).filename().string());
    std::filesystem::copy_file(sample, copy);
    return copy;
  }
};

// Its texts (the project's folder, a long file name) come after the base placed it: it is placed again
// wholly on a 768 x 590 screen, in both languages.
TEST(TImgInfoDialogShow, LiesWhollyOnTheSmallestScreen) {
  QWidget owner;
  ShowOnTheSmallestScreen(owner);
  const VantorTesting::TInstallTree tree;
  const VantorTesting::TLoadedGlobals loaded(tree);
  TScriptedDialogService dialogs;
  // A name of 99 characters, to make the texts that are filled in late as wide as a real long name
  // would.
  TOneImage image(std::string(60, 'n') + "_facade_north_elevation_survey_2026.jpg");
  for (const char* language : {"ENG", "ITA"}) {
    SCOPED_TRACE(language);
    // The language is switched before the dialog is built, so each pass measures a dialog made in
    // that language.
    ASSERT_TRUE(SwitchMessageLoaders(language));
    TImgInfoDialog dialog(&owner, image.project.get(), image.source.get(), nullptr, 1);
    DlgShowActive(dialog);
    ExpectWhollyWithin(owner, dialog);
    dialog.reject();
  }
}

// -- General page --------------------------------------------------------------------------------------------

TEST(TImgInfoDialogShow, EmptyEditsForValuesNotGivenAndOkKeepsThem) {
  // With this loader a text appears as # and its message number, followed by its arguments. The
  // expectations therefore don't depend on a language's wording.
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  TOneImage image;
  VantorImageInfo info = image.Info();
  // Only the month and the hour are given. The other dates, times and distances keep the values of
  // a new record, which the edits must show as empty and not as a number.
  info.month = 5;
  info.hour = 7;
  std::strcpy(info.description, "first\r\nsecond");
  image.SetInfo(info);
  TImgInfoDialog dialog(nullptr, image.project.get(), image.source.get(), nullptr, 1);
  DlgShowActive(dialog);
  const std::pair<const char*, const char*> shown[] = {
      {"Gen_DateDayEdit", ""}, {"Gen_DateMonthEdit", "05"}, {"Gen_DateYearEdit", ""}, {"Gen_TimeHourEdit", "07"},
      {"Gen_TimeMinuteEdit", ""}, {"Gen_FDistEdit", ""}, {"Gen_ObjDistEdit", ""}};
  // Months and hours are padded to two digits, so 5 shows as 05 and 7 as 07.
  for (const auto& [name, text] : shown) EXPECT_EQ(Control<QLineEdit>(dialog, name)->text(), QString::fromLatin1(text)) << name;
  // The record separates lines with CR LF, the memo with LF alone. OK has to turn them back, or
  // the comparison of the whole record below would fail.
  EXPECT_EQ(Control<QPlainTextEdit>(dialog, "Gen_ImgDescrMemo")->toPlainText(), QStringLiteral("first\nsecond"));
  EXPECT_EQ(TextOfLabel(dialog, "WorkLabel2"), QStringLiteral("#3007"));
  EXPECT_EQ(Control<QTabWidget>(dialog, "ThePageControl")->currentIndex(), 0);

  DlgClick(dialog, "OkBtn");
  EXPECT_EQ(dialog.result(), 1);
  const VantorImageInfo stored = image.Info();
  EXPECT_EQ(std::memcmp(&stored, &info, sizeof info), 0); // nothing changed, the CR LF kept
}

// Types one entry per case into a fresh dialog and clicks OK. An accepted entry must close the
// dialog with result 1 and reach the record; a refused one must bring up the expected box and
// leave the record as it was, byte for byte.
TEST(TImgInfoDialogOk, ChecksEachEntryAndStoresOnlyWhenAllPass) {
  struct TCase {
    const char* edit;
    const char* typed;
    // The box has four lines. The first goes with the kind of entry: #3030 date, #3032 time, #3033
    // focal distance, #3034 object distance. The third gives the reason: #8202 for a number out of
    // range, #8200 for no number at all, #8205 for text left over after a number, #8203 for a
    // decimal comma, with the number rewritten with a point. The last gives the limits. So 2e3 as
    // a year reads 2 and reports e3.
    const char* box; // null: accepted
  } const cases[] = {
      {"Gen_DateDayEdit", "31", nullptr},  // with month 2: each part is checked alone
      {"Gen_DateDayEdit", "0", "#3030\n#3031\n#8202 0\n#513 1 31"},
      {"Gen_DateDayEdit", "32", "#3030\n#3031\n#8202 32\n#513 1 31"},
      {"Gen_DateDayEdit", "x", "#3030\n#3031\n#8200 x\n#513 1 31"},
      {"Gen_DateDayEdit", " 7", nullptr},
      // The class library's integers took "$1" as hexadecimal 1, and refused "7 ".
      {"Gen_DateDayEdit", "$1", "#3030\n#3031\n#8200 $1\n#513 1 31"},
      {"Gen_DateDayEdit", "7 ", nullptr},
      {"Gen_DateMonthEdit", "13", "#3030\n#3031\n#8202 13\n#513 1 12"},
      {"Gen_DateYearEdit", "1899", "#3030\n#3031\n#8202 1899\n#513 1900 65534"},
      {"Gen_DateYearEdit", "1900", nullptr},
      {"Gen_DateYearEdit", "0x7E", "#3030\n#3031\n#8205 x7E\n#513 1900 65534"},
      {"Gen_DateYearEdit", "2e3", "#3030\n#3031\n#8205 e3\n#513 1900 65534"},
      {"Gen_TimeHourEdit", "24", "#3032\n#3031\n#8202 24\n#513 0 23"},
      {"Gen_TimeMinuteEdit", "60", "#3032\n#3031\n#8202 60\n#513 0 59"},
      {"Gen_TimeSecondsEdit", "-1", "#3032\n#3031\n#8202 -1\n#513 0 59"},
      {"Gen_TimeSecondsEdit", "5s", "#3032\n#3031\n#8205 s\n#513 0 59"},
      {"Gen_TimeMinuteEdit", "1,", "#3032\n#3031\n#8205 ,\n#513 0 59"},
      {"Gen_TimeHourEdit", "7", nullptr},
      {"Gen_TimeHourEdit", "-0", nullptr},
      {"Gen_FDistEdit", "0.00099", nullptr},
      {"Gen_FDistEdit", "0.00098", "#3033\n#3031\n#8202 0.00098\n#513 0.00099 204000"},
      {"Gen_FDistEdit", "abc", "#3033\n#3031\n#8200 abc\n#513 0.00099 204000"},
      {"Gen_FDistEdit", "inf", "#3033\n#3031\n#8200 inf\n#513 0.00099 204000"},
      {"Gen_FDistEdit", "50 mm", "#3033\n#3031\n#8205 mm\n#513 0.00099 204000"},
      {"Gen_FDistEdit", "4,5", "#3033\n#3031\n#8203 4.5\n#513 0.00099 204000"},
      {"Gen_ObjDistEdit", "0", nullptr},
      {"Gen_ObjDistEdit", " ", nullptr}, // blank: not given
      {"Gen_ObjDistEdit", "-0.5", "#3034\n#3031\n#8202 -0.5\n#513 0 100000"},
      {"Gen_ObjDistEdit", "nan", "#3034\n#3031\n#8200 nan\n#513 0 100000"},
  };
  const TIdTextLoader texts;
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.edit) + " = " + c.typed);
    TScriptedDialogService dialogs;
    // Queued before the click, because the box comes up inside it and needs its answer ready.
    if (c.box != nullptr) dialogs.ExpectMessageBox(Win32::IDOK);
    TOneImage image;
    const VantorImageInfo before = image.Info();
    TImgInfoDialog dialog(nullptr, image.project.get(), image.source.get(), nullptr, 1);
    DlgShowActive(dialog);
    // A valid month goes in with each case. When the case's own entry is refused, this month must
    // not be stored either, which shows that nothing is written until every entry has passed. The
    // case that types a month overwrites it.
    DlgSetText(dialog, "Gen_DateMonthEdit", QStringLiteral("2"));
    DlgSetText(dialog, c.edit, QString::fromLatin1(c.typed));
    DlgClick(dialog, "OkBtn");
    if (c.box != nullptr) {
      // Neither 1 for OK nor 2 for Cancel: the refused click has not ended the dialog.
      EXPECT_EQ(dialog.result(), 0);
      ASSERT_EQ(dialogs.Calls().size(), 1u);
      EXPECT_EQ(dialogs.Calls()[0].text, c.box);
      EXPECT_EQ(dialogs.Calls()[0].type, Win32::MB_OK | Win32::MB_ICONERROR);
      // The focus goes to the entry at fault, so the user can correct it at once.
      EXPECT_EQ(dialog.focusWidget(), Control<QWidget>(dialog, c.edit));
      const VantorImageInfo after = image.Info();
      EXPECT_EQ(std::memcmp(&after, &before, sizeof before), 0);
      continue;
    }
    EXPECT_EQ(dialog.result(), 1);
    const VantorImageInfo stored = image.Info();
    EXPECT_EQ(stored.month, 2);
    const std::string edit = c.edit;
    // Blanks around an entry are ignored, so " 7" and "7 " both stand for 7, and a single blank
    // counts as empty.
    const std::string typed = Vcl::Trim(c.typed);
    // The field typed, in the record's unit, and the value the text stands for.
    const double field = edit == "Gen_DateDayEdit"    ? stored.day
                         : edit == "Gen_DateYearEdit" ? stored.year
                         : edit == "Gen_TimeHourEdit" ? stored.hour
                         : edit == "Gen_FDistEdit"    ? stored.focalDist
                                                      : stored.objDist;
    // An empty entry is stored as -1, the mark of a distance not given. The last arm above reads
    // the object distance, so an accepted case for the month, the minutes or the seconds would
    // need an arm of its own.
    const double value = typed.empty() ? -1.0 : std::stod(typed);
    // The focal distance is typed in millimetres and stored in metres: 0.00099 becomes 0.00000099.
    // The comparison is exact, so the expected value is formed by multiplying by 0.001; a division
    // by 1000 could differ in the last bit.
    EXPECT_EQ(field, edit == "Gen_FDistEdit" ? value * 0.001 : value);
  }
}

// Goes the whole way round: a first dialog stores typed values, a second shows them again and then
// clears one. The focal distance changes unit on the way, 50 to 0.05 and back to 50.00, while the
// object distance is stored as typed.
TEST(TImgInfoDialogOk, StoresNumbersInTheRecordsUnits) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  TOneImage image;
  {
    TImgInfoDialog dialog(nullptr, image.project.get(), image.source.get(), nullptr, 1);
    DlgShowActive(dialog);
    DlgSetText(dialog, "Gen_DateDayEdit", QStringLiteral("3"));
    DlgSetText(dialog, "Gen_DateYearEdit", QStringLiteral("2021"));
    DlgSetText(dialog, "Gen_TimeSecondsEdit", QStringLiteral("7"));
    DlgSetText(dialog, "Gen_FDistEdit", QStringLiteral("50"));
    DlgSetText(dialog, "Gen_ObjDistEdit", QStringLiteral(" 12.5 "));
    DlgClick(dialog, "OkBtn");
    ASSERT_EQ(dialog.result(), 1);
  }
  const VantorImageInfo info = image.Info();
  EXPECT_EQ(info.day, 3);
  // The month and the hour were left empty while their neighbours were filled in, and must keep
  // their marks for a value not given.
  EXPECT_EQ(info.month, VantorLib::kImageDateUnset);
  EXPECT_EQ(info.year, 2021);
  EXPECT_EQ(info.second, 7);
  EXPECT_EQ(info.hour, VantorLib::kImageTimeUnset);
  EXPECT_DOUBLE_EQ(info.focalDist, 0.05);
  EXPECT_DOUBLE_EQ(info.objDist, 12.5);

  TImgInfoDialog again(nullptr, image.project.get(), image.source.get(), nullptr, 1);
  DlgShowActive(again);
  EXPECT_EQ(Control<QLineEdit>(again, "Gen_TimeSecondsEdit")->text(), QStringLiteral("07"));
  EXPECT_EQ(Control<QLineEdit>(again, "Gen_FDistEdit")->text(), QStringLiteral("50.00"));
  // An empty distance and a distance of 0 are different things: the first is stored as -1, not
  // given, the second as the value 0.
  DlgSetText(again, "Gen_FDistEdit", QString());
  DlgSetText(again, "Gen_ObjDistEdit", QStringLiteral("0"));
  DlgClick(again, "OkBtn");
  EXPECT_EQ(image.Info().focalDist, -1.0);
  EXPECT_EQ(image.Info().objDist, 0.0);
}

// Texts too long for their fields are shortened without a message, and OK still closes the dialog.
TEST(TImgInfoDialogOk, CutsTextsToTheirFieldsAndTheDescriptionsTrailingLines) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  TOneImage image;
  TImgInfoDialog dialog(nullptr, image.project.get(), image.source.get(), nullptr, 1);
  DlgShowActive(dialog);
  DlgSetText(dialog, "Gen_ImgSubjEdit", QString(120, QLatin1Char('s')));
  DlgSetText(dialog, "Gen_ImgAuthEdit", QString(80, QLatin1Char('a')));
  DlgSetText(dialog, "Gen_ImgCodeEdit", QString(40, QChar(0xE9))); // 80 bytes of UTF-8: cut before a whole character
  Control<QPlainTextEdit>(dialog, "Gen_ImgDescrMemo")->setPlainText(QStringLiteral("north\nside\n\n"));
  DlgClick(dialog, "OkBtn");
  ASSERT_EQ(dialog.result(), 1);
  const VantorImageInfo info = image.Info();
  EXPECT_EQ(std::string(info.subject), std::string(119, 's'));
  EXPECT_EQ(std::string(info.author), std::string(79, 'a'));
  // Each of the 40 characters takes two bytes. 39 of them make 78 bytes; a 79th would be half a
  // character, which fromUtf8 would turn into a replacement character.
  EXPECT_EQ(QString::fromUtf8(info.code), QString(39, QChar(0xE9)));
  // The inner line end becomes CR LF, and the two at the end are dropped.
  EXPECT_EQ(std::string(info.description), "north\r\nside");
}

// Tests the conversion alone, at its limits. Line ends become CR LF, the text is cut at 1023
// bytes, and line ends are then taken off the end, but never the first character.
TEST(DescriptionOfMemo, KeepsAFirstCharacterAndCutsAtTheLimit) {
  // One line end becomes CR LF; the LF is taken off, and the CR stays because it is the first
  // character.
  EXPECT_EQ(DescriptionOfMemo(QStringLiteral("\n")), "\r");
  EXPECT_EQ(DescriptionOfMemo(QStringLiteral("\n\n")), "\r");
  EXPECT_EQ(DescriptionOfMemo(QString()), "");
  EXPECT_EQ(DescriptionOfMemo(QString(1030, QLatin1Char('d'))).size(), 1023u);
  // The order of steps shows here: 1021 letters, CR LF and x make 1024 bytes. The cut removes the
  // x, which leaves the line end last, and trimming after the cut removes that too. Trimming
  // before the cut would leave 1023 bytes ending in CR LF.
  EXPECT_EQ(DescriptionOfMemo(QString(1021, QLatin1Char('d')) + QStringLiteral("\nx")), std::string(1021, 'd'));
}

// A changed entry followed by Cancel gives result 2, and the record stays the same byte for byte.
TEST(TImgInfoDialogCancel, LeavesTheImageAsItWas) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  TOneImage image;
  const VantorImageInfo before = image.Info();
  TImgInfoDialog dialog(nullptr, image.project.get(), image.source.get(), nullptr, 1);
  DlgShowActive(dialog);
  DlgSetText(dialog, "Gen_ImgCodeEdit", QStringLiteral("changed"));
  DlgClick(dialog, "CancelBtn");
  EXPECT_EQ(dialog.result(), 2);
  const VantorImageInfo after = image.Info();
  EXPECT_EQ(std::memcmp(&after, &before, sizeof before), 0);
}

// -- Format page ---------------------------------------------------------------------------------------------

TEST(TImgInfoDialogFormat, ShowsWhatIdentifyAndStatSay) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  // Set up before any dialog, in each test that expects data read from an image file. The tests of
  // the general page's entries do without it.
  const VantorTesting::TAppImgIOExpert imgIO;
  const OrtivexTest::TTempFolder folder;
  struct TCase {
    const char* name;
    const char* make; // gm convert arguments before the output
    // The format prefix, placed directly before the quoted file name, so that it and not the .bmp
    // ending picks the kind of BMP that gm writes.
    const char* output;
    // The number of colours is two to the power of the bits per pixel, not the number in use: the
    // palette reduced to 200 colours still shows 256. For 32 bits it is 4294967296, one more than
    // a 32-bit unsigned integer holds.
    const char* colours;
  } const cases[] = {
      {"24-bit", "-size 1000x800 gradient:red-blue -density 300 -units PixelsPerInch", "BMP3:", "#3049 16777216 24"},
      {"8-bit", "-size 64x64 gradient:red-blue -colors 200 -type Palette -compress None", "BMP3:", "#3050 256 8"},
      {"32-bit", "-size 16x16 gradient:red-blue -matte", "BMP:", "#3049 4294967296 32"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = folder.File(std::string(c.name) + ".bmp");
    ASSERT_EQ(std::system(("gm convert " + std::string(c.make) + " " + c.output + "'" + file + "'").c_str()), 0);
    TOneImage image(file);
    TImgInfoDialog dialog(nullptr, image.project.get(), image.source.get(), nullptr, 1);
    DlgShowActive(dialog);
    const std::string size = TrimmedOutputOf("gm identify -format '%w %h' '" + file + "'");
    EXPECT_EQ(TextOfLabel(dialog, "Fmt_ImgWH").toStdString(), "#3047 " + size);
    EXPECT_EQ(TextOfLabel(dialog, "Fmt_ImgBPP").toStdString(), c.colours);
    const double fileBytes = std::stod(TrimmedOutputOf("stat -c %s '" + file + "'"));
    char expected[64];
    // The size is in units of 1048576 bytes with two decimals.
    std::snprintf(expected, sizeof expected, "%0.2f #608", fileBytes / 1048576);
    EXPECT_EQ(TextOfLabel(dialog, "Fmt_ImgFSz").toStdString(), expected);
    // The wording of the format isn't compared with a second source; it only has to be there.
    EXPECT_FALSE(TextOfLabel(dialog, "Fmt_ImgFFmt").isEmpty());
    EXPECT_EQ(TextOfLabel(dialog, "Fmt_ImgIsLoaded"), QStringLiteral("#508"));
  }
  // The 24-bit file in memory: 3 bytes a pixel, and the resolution it was written with.
  TOneImage image(folder.File("24-bit.bmp"));
  TImgInfoDialog dialog(nullptr, image.project.get(), image.source.get(), nullptr, 1);
  DlgShowActive(dialog);
  // 1000 x 800 pixels of 3 bytes are 2400000 bytes, and divided by 1048576 that is 2.29.
  EXPECT_EQ(TextOfLabel(dialog, "Fmt_ImgRAMSz"), QStringLiteral("2.29 #608"));
  // A BMP file holds its resolution in whole pixels per metre: 300 dpi is written as 11811, which
  // reads back as 299.9994, so the label depends on rounding.
  EXPECT_EQ(TextOfLabel(dialog, "Fmt_ImgDPIs"), QStringLiteral("#3048 300 300"));
}

// A missing file must not keep the dialog from opening.
TEST(TImgInfoDialogFormat, AFileThatCannotBeReadShowsZerosAndAnUnknownSize) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  const VantorTesting::TAppImgIOExpert imgIO;
  TOneImage image("/nonexistent/photo.xyz");
  TImgInfoDialog dialog(nullptr, image.project.get(), image.source.get(), nullptr, 1);
  DlgShowActive(dialog);
  EXPECT_EQ(TextOfLabel(dialog, "Fmt_ImgWH"), QStringLiteral("#3047 0 0"));
  // The same rule as for real images, two to the power of 0 bits, gives 1 colour.
  EXPECT_EQ(TextOfLabel(dialog, "Fmt_ImgBPP"), QStringLiteral("#3050 1 0"));
  // The size gets a text of its own, so that an unreadable file doesn't look like an empty one.
  EXPECT_EQ(TextOfLabel(dialog, "Fmt_ImgFSz"), QStringLiteral("#3051"));
  EXPECT_EQ(TextOfLabel(dialog, "Fmt_ImgFFmt"), QString());
}

// -- Focal distance ----------------------------------------------------------------------------------------------

// The focal distance is in millimetres of the photograph at its dpi: the unit names the photograph's
// dpi, and beside it the focal length in 35-mm terms follows what is typed, so a newcomer typing the
// lens's 50 mm sees a 3 mm lens of this 1500 x 1000 photo at 72 dpi (the field once read "[mm]" alone
// and the contradiction box then blamed the photo's tags). A rectified image keeps its photograph's
// focal distance, so its units are the photograph's; a file that cannot be read leaves "[mm]".
TEST(TImgInfoDialogFocal, TheUnitNamesThePhotosDpiAndThe35mmEquivalentFollowsTheTyping) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  const VantorTesting::TAppImgIOExpert imgIO;
  const OrtivexTest::TTempFolder folder;
  // The rectified image differs from the photo in both size and dpi, so a unit or an equivalent
  // taken from the wrong image would give other numbers.
  const std::string photo = folder.File("photo.jpg"), rectified = folder.File("photo_R1.bmp");
  ASSERT_EQ(std::system(("gm convert -size 1500x1000 xc:gray -density 72x72 -units PixelsPerInch '" + photo + "'").c_str()), 0);
  ASSERT_EQ(std::system(("gm convert -size 800x600 xc:gray -density 300x300 -units PixelsPerInch BMP3:'" + rectified + "'").c_str()),
            0);
  TOneImage image(photo);
  const uint32_t cmpId = VantorLib::Testing::AddComputed(*image.source, VantorLib::kCmpKindRectified, rectified.c_str());
  const auto computed = VantorLib::Testing::ComputedByID(*image.source, cmpId);
  for (VantorLib::IVantorImage* shown : {static_cast<VantorLib::IVantorImage*>(image.source.get()),
                                         static_cast<VantorLib::IVantorImage*>(computed.get())}) {
    SCOPED_TRACE(shown == image.source.get() ? "photo" : "rectified");
    TImgInfoDialog dialog(nullptr, image.project.get(), shown, nullptr, 1);
    DlgShowActive(dialog);
    // Expected for both images: the rectified one, though written at 300 dpi, shows the 72 of its
    // photo.
    EXPECT_EQ(TextOfLabel(dialog, "Gen_DFocLabel2"), QStringLiteral("[#6244 72]"));
    EXPECT_EQ(Control<QLineEdit>(dialog, "Gen_FDistEdit")->toolTip(), QStringLiteral("#6246"));
    // At 72 dpi the 1500 pixels are 529.17 mm wide, and a 35-mm frame is 36 mm wide, so 50 mm
    // stands for 50 x 36 / 529.17 = 3.401575. The entries that give no equivalent come after valid
    // ones, so they also show that the old line is cleared.
    const std::pair<const char*, const char*> typed[] = {
        {"50", "#6245 3.401575"}, {"2000", "#6245 136.062992"}, {"", ""}, {"abc", ""}, {"0", ""}};
    for (const auto& [text, equivalent] : typed) {
      DlgSetText(dialog, "Gen_FDistEdit", text);
      EXPECT_EQ(TextOfLabel(dialog, "Gen_DFocEquivLabel").toStdString(), equivalent) << text;
    }
  }
  TOneImage lost("/nonexistent/photo.jpg");
  TImgInfoDialog dialog(nullptr, lost.project.get(), lost.source.get(), nullptr, 1);
  DlgShowActive(dialog);
  EXPECT_EQ(TextOfLabel(dialog, "Gen_DFocLabel2"), QStringLiteral("[#605]"));
  DlgSetText(dialog, "Gen_FDistEdit", "50");
  // Even a valid entry gives no equivalent here, as there is no photo size or dpi to work it out
  // from.
  EXPECT_EQ(TextOfLabel(dialog, "Gen_DFocEquivLabel"), QString());
}

// The focal distance's unit and its 35-mm line whole in each language, on a photograph whose dpi
// differ (the longest unit) and with the longest focal distance the field takes; the general page needs
// no scrolling sideways at the dialog's opening size (the unit once widened a column of the page).
TEST(TImgInfoDialogFocal, TheUnitAndThe35mmLineAreWholeAndThePageNeedsNoSidewaysScroll) {
  // This test measures widths, so it loads the shipped texts of each language and not the message
  // numbers the other tests use.
  const VantorTesting::TFakeGlobals globals;
  TScriptedDialogService dialogs;
  const VantorTesting::TAppImgIOExpert imgIO;
  const OrtivexTest::TTempFolder folder;
  const std::string photo = folder.File("photo.jpg");
  ASSERT_EQ(std::system(("gm convert -size 6000x4000 xc:gray -density 72x96 -units PixelsPerInch '" + photo + "'").c_str()), 0);
  for (const char* language : VantorTesting::kShippedLanguages) {
    SCOPED_TRACE(language);
    const VantorTesting::TShippedMessages messages(language);
    TOneImage image(photo);
    TImgInfoDialog dialog(nullptr, image.project.get(), image.source.get(), nullptr, 1);
    DlgShowActive(dialog);
    DlgSetText(dialog, "Gen_FDistEdit", "25460.00");
    // Changing a text posts layout requests, and handling one can post another. Several rounds let
    // the sizes settle before they are measured.
    for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
    EXPECT_FALSE(TextOfLabel(dialog, "Gen_DFocEquivLabel").isEmpty());
    // Compared with an empty list and not just tested for emptiness, so that a failure prints the
    // texts that were cut.
    EXPECT_EQ(VantorTesting::CutTexts(dialog), std::vector<std::string>{});
    auto* page = Control<QScrollArea>(dialog, "TabSheet_General");
    EXPECT_FALSE(page->horizontalScrollBar()->isVisible()) << page->widget()->sizeHint().width() << " in "
                                                            << page->viewport()->width();
  }
}

// -- EXIF and processing pages -------------------------------------------------------------------------------

TEST(TImgInfoDialogExif, TheCheckBoxSwitchesToTheFullView) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  const VantorTesting::TAppImgIOExpert imgIO;
  TOneSamplePhoto photo(kExifSampleJpeg);
  TImgInfoDialog dialog(nullptr, photo.image.project.get(), photo.image.source.get(), nullptr, 1);
  DlgShowActive(dialog);
  // The pointer to the tree stays in use after the check box is clicked, but its items are fetched
  // anew each time, since the switch may have replaced them.
  QTreeWidget* tree = Control<QTreeWidget>(dialog, "Exif_Tree");
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("#3205"));
  EXPECT_EQ(tree->topLevelItem(0)->childCount(), 2);
  // Brings up the page with the check box before clicking it, as a user has to.
  Control<QTabWidget>(dialog, "ThePageControl")->setCurrentIndex(2);
  DlgClick(dialog, "Exif_ShowAllInfosCB");
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  EXPECT_EQ(tree->topLevelItem(0)->childCount(), 3); // the GPS group beside the main and EXIF groups
  EXPECT_EQ(tree->topLevelItem(0)->child(2)->text(0), QStringLiteral("#3202"));
}

// Without EXIF data the root remains, but under another text, #3206 in place of #3205, and has no
// groups below it.
TEST(TImgInfoDialogExif, AnImageWithoutExifShowsTheRootAlone) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  const VantorTesting::TAppImgIOExpert imgIO;
  TOneSamplePhoto photo(std::string(ORTIVEX_SOURCE_ROOT) + "/Libs/Metavue/tests/data/plain.jpg");
  TImgInfoDialog dialog(nullptr, photo.image.project.get(), photo.image.source.get(), nullptr, 1);
  DlgShowActive(dialog);
  QTreeWidget* tree = Control<QTreeWidget>(dialog, "Exif_Tree");
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("#3206"));
  EXPECT_EQ(tree->topLevelItem(0)->childCount(), 0);
}

// Covers the page on how an image was made for three kinds: a rectified image with its parameters,
// a mosaic that has none to show, and a source image, for which the page is hidden.
TEST(TImgInfoDialogElab, ShowsHowAComputedImageWasMade) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  VantorLib::Testing::TRectifiedRig rig;
  // A quarter turn in radians; the dialog shows it as 90.000000, in degrees.
  rig.rectified->SetOmega(std::acos(-1.0) / 2);
  uint32_t sourceId = 0;
  rig.source->GetID(&sourceId);
  {
    TImgInfoDialog dialog(nullptr, rig.project.get(), rig.computed.get(), nullptr, sourceId);
    DlgShowActive(dialog);
    QTabWidget* pages = Control<QTabWidget>(dialog, "ThePageControl");
    EXPECT_TRUE(pages->isTabVisible(3));
    EXPECT_EQ(TextOfLabel(dialog, "Elab_SrcImgLabel2"), QStringLiteral("photo.jpg"));
    EXPECT_EQ(TextOfLabel(dialog, "Elab_KindLabel2"), QStringLiteral("#3084"));
    // Only the first two parameters are pinned, the angle set above and the one after it; whatever
    // lines follow are left open.
    EXPECT_TRUE(TextOfLabel(dialog, "Elab_ParamsLabel2").startsWith(QStringLiteral("#3085 90.000000\n#3086 0.000000\n")));
    EXPECT_EQ(TextOfLabel(dialog, "Elab_MoreInfosLabel2"), QStringLiteral("-\n-\n-\n-\n-\n-"));
  }
  const uint32_t mosaicId = VantorLib::Testing::AddComputed(*rig.source, VantorLib::kCmpKindMosaic, "mosaic.bmp");
  const auto mosaic = VantorLib::Testing::ComputedByID(*rig.source, mosaicId);
  TImgInfoDialog dialog(nullptr, rig.project.get(), mosaic.get(), nullptr, sourceId);
  DlgShowActive(dialog);
  EXPECT_EQ(TextOfLabel(dialog, "Elab_KindLabel2"), QStringLiteral("#3089"));
  // A mosaic has no rectification values, and each line shows a dash so that the lines stay level
  // with their captions.
  EXPECT_EQ(TextOfLabel(dialog, "Elab_ParamsLabel2"), QStringLiteral("-\n-\n-\n-"));
  TImgInfoDialog ofSource(nullptr, rig.project.get(), rig.source.get(), nullptr, sourceId);
  DlgShowActive(ofSource);
  // The page belongs to computed images only, so its tab must be hidden for the photo itself.
  EXPECT_FALSE(Control<QTabWidget>(ofSource, "ThePageControl")->isTabVisible(3));
}

} // namespace
} // namespace Vantor
