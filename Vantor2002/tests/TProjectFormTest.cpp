/*
 * Drives a project window from the outside and checks what it shows, asks, stores and deletes. The
 * window tests build a TProjectWindowRig, make real image files on disk, and queue the answers to
 * the expected dialogs before running the command that asks for them. They then compare the tree,
 * the thumbnail list, the recorded box texts, the project's records and the files on disk. A node
 * is named by a pair of source and computed id, where -1 stands for none, so {-1, -1} is the
 * project itself. The remaining tests call the free functions behind the window directly: EXIF
 * conversion, list item geometry and drawing, and path shortening.
 */
#include "dialogs/TProjectFormImp.h"

#include <cmath>
#include <filesystem>
#include <sstream>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QCloseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "Contara/ITaggedValSetImp.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Fundal/testing/AllocationLimit.h"
#include "Pixora/IBaseImage.h"
#include "Pixora/IImgIOExpert.h"
#include "Pixora/IRasterImage.h"
#include "Pixora/PixoraTypes.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "TProjectFormFixtures.h"
#include "VantorLib/IVantorProjectImp.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/VantorImageRecords.h"
#include "Win32/MessageBox.h"
#include "dialogs/PrjImgListItem.h"
#include "dialogs/ProjectFormMessages.h"
#include "shell/TDKGUICmdSet.h"
#include "shell/TMainForm.h"

namespace Vantor {
namespace {

using VantorTesting::CommandOutput;
using VantorTesting::TProjectWindowRig;
using OrtivexTest::ReadBytes;

// A JPEG whose EXIF data exiftool wrote.
std::string MakeExifJpeg(const std::string& path) {
  TProjectWindowRig::MakeImage(path, 64, 48, "blue");
  CommandOutput("exiftool -q -overwrite_original -ImageDescription='North facade' -Artist='A. Rossi' "
                "-DateTimeOriginal='2002:05:17 10:31:07' "
                "-FocalLength=35 -SubjectDistance=2.5 '" + path + "'");
  // Handing the path back lets TThreeImages make the file inside its member initialiser.
  return path;
}

// Walks the tree depth first, so a computed image's text comes right after its source and before
// the next source. The const_cast is there because the iterator takes a non-const tree; nothing is
// changed through it.
std::vector<std::string> TreeTexts(const QTreeWidget& tree) {
  std::vector<std::string> texts;
  for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it != nullptr; ++it)
    texts.push_back((*it)->text(0).toStdString());
  return texts;
}

// Reads the id pair stored on each row, in row order. The signed 64-bit read keeps the -1 of a
// source row apart from the real ids.
std::vector<TPrjItemIds> ListIds(const QListWidget& list) {
  std::vector<TPrjItemIds> ids;
  for (int row = 0; row < list.count(); ++row)
    ids.push_back({list.item(row)->data(kSrcIdRole).toLongLong(), list.item(row)->data(kCmpIdRole).toLongLong()});
  return ids;
}

// Looks the source up by id and copies its record out. Adopt takes over the reference that
// GetSourceImageByID handed out, so it is released on return, after the record has been filled.
VantorLib::VantorImageInfo ImageInfoOf(VantorLib::IVantorProject& project, uint32_t srcId) {
  VantorLib::VantorImageInfo info{};
  info.size = sizeof info;
  VantorLib::IVantorSrcImage* held = nullptr;
  EXPECT_EQ(project.GetSourceImageByID(srcId, &held), Fundal::kOk);
  const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(held);
  source->GetImageInfo(&info);
  return info;
}

// The three images of most tests, added through the command.
struct TThreeImages {
  // Makes all three files before the first one is added. They lie in the project folder, so adding
  // them brings up no question about copying, and as the project starts empty they become sources
  // 1, 2 and 3.
  explicit TThreeImages(TProjectWindowRig& rig)
      : jpeg(MakeExifJpeg(rig.PrjFolder() + "a.jpg")),
        bmp(TProjectWindowRig::MakeImage(rig.PrjFolder() + "b.bmp", 30, 20)),
        png(TProjectWindowRig::MakeImage(rig.PrjFolder() + "c.png", 20, 40)) {
    for (const std::string& path : {jpeg, bmp, png}) rig.Window().DoCmd_AddSrcImage(path);
  }
  // Members are initialised in this order, which is also the order of the initialiser list and of
  // the ids the tests count on.
  std::string jpeg, bmp, png;
};

TEST(TProjectFormAddSrcImage, TreeListAndRolesFollowTheAddedFiles) {
  TProjectWindowRig rig;
  const TThreeImages images(rig);
  // Source 2 is b.bmp, the middle one, so a computed image under it shows whether tree and list
  // place it differently.
  const uint32_t computed = rig.AddComputed(2, rig.PrjFolder() + "b_R1.bmp");
  // The tree nests the computed image under its source, between the second and the third photo.
  EXPECT_EQ(TreeTexts(rig.Window().PrjTV()),
            (std::vector<std::string>{"site.vpj: 3 #4452", "#4453 1 a.jpg 0", "#4453 2 b.bmp 0", "1: b_R1.bmp",
                                      "#4453 3 c.png 0"}));
  EXPECT_EQ(rig.Window().windowTitle().toStdString(), "#4485 site.vpj");
  // The list keeps the order of adding instead: the computed image is last, at row 3, though its
  // source is at row 1.
  const std::vector<TPrjItemIds> expected = {{1, -1}, {2, -1}, {3, -1}, {2, computed}};
  EXPECT_EQ(ListIds(rig.Window().PrjImgList()), expected);
  // The new computed image is the selected node, and the list follows the tree.
  QTreeWidgetItem* current = rig.Window().PrjTV().currentItem();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->data(0, kSrcIdRole).toLongLong(), 2);
  EXPECT_EQ(current->data(0, kCmpIdRole).toLongLong(), computed);
  EXPECT_EQ(rig.Window().PrjImgList().currentRow(), 3);
  // Clicking a thumbnail selects its node.
  rig.Window().PrjImgList().setCurrentRow(0);
  // The click is sent by hand because setCurrentRow moves the current row without emitting
  // itemClicked, and it is the click that has to move the tree's selection.
  emit rig.Window().PrjImgList().itemClicked(rig.Window().PrjImgList().item(0));
  EXPECT_EQ(rig.Window().PrjTV().currentItem()->text(0).toStdString(), "#4453 1 a.jpg 0");
  // Filling again from the project gives the same tree.
  rig.Window().FillPrjTree();
  // Project, three sources and one computed image make five rows; a fill that did not clear the
  // old nodes first would give more.
  EXPECT_EQ(TreeTexts(rig.Window().PrjTV()).size(), 5u);
  EXPECT_TRUE(rig.BoxTexts().empty());
}

TEST(TProjectFormLocalizeTexts, ALanguageChangeTakesTheTextsAgain) {
  TProjectWindowRig rig;
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 8, 8));
  auto& pages = *rig.Window().findChild<QTabWidget*>("PrjPageControl");
  // The wrong texts are written on purpose: without them the checks below would pass even if the
  // event did nothing.
  pages.setTabText(0, "stale");
  rig.Window().PrjTV().topLevelItem(0)->setText(0, "stale");
  QEvent changed(kLanguageChangedEvent);
  // sendEvent delivers before it returns, so the texts can be checked at once without running the
  // event loop.
  QApplication::sendEvent(&rig.Window(), &changed);
  EXPECT_EQ(pages.tabText(0).toStdString(), "#4570");
  EXPECT_EQ(pages.tabText(1).toStdString(), "#4571");
  // With one image the project row uses text 4456, where three images gave 4452.
  EXPECT_EQ(TreeTexts(rig.Window().PrjTV()), (std::vector<std::string>{"site.vpj: 1 #4456", "#4453 1 p.bmp 0"}));
}

// Takes the expected values from exiftool's own reading of the file rather than from constants, so
// the record is held against a second reader.
TEST(TProjectFormAddSrcImage, ImageRecordHoldsWhatExiftoolReads) {
  TProjectWindowRig rig;
  const TThreeImages images(rig);
  const VantorLib::VantorImageInfo info = ImageInfoOf(rig.Project(), 1);
  // -s3 prints bare values, one a line in the order asked for, which the getline calls below
  // depend on. -n keeps the numbers free of units, so std::stod gets the plain value.
  const std::string tool = CommandOutput("exiftool -n -s3 -ImageDescription -Artist -DateTimeOriginal "
                                         "-FocalLength -SubjectDistance '" + images.jpeg + "'");
  std::istringstream lines(tool);
  std::string subject, author, date, focal, distance;
  std::getline(lines, subject);
  std::getline(lines, author);
  std::getline(lines, date);
  std::getline(lines, focal);
  std::getline(lines, distance);
  EXPECT_EQ(std::string(info.subject), subject);
  EXPECT_EQ(std::string(info.author), author);
  char taken[32];
  // Puts the separate date fields back into EXIF's zero-padded form, such as 2002:05:17 10:31:07,
  // to compare them as one text.
  std::snprintf(taken, sizeof taken, "%04u:%02u:%02u %02u:%02u:%02u", info.year, info.month, info.day, info.hour,
                info.minute, info.second);
  EXPECT_EQ(std::string(taken), date);
  // The record holds the focal length in metres where EXIF gives millimetres, so 35 becomes 0.035.
  // The subject distance is in metres in both and stays 2.5.
  EXPECT_DOUBLE_EQ(info.focalDist, std::stod(focal) * 0.001);
  EXPECT_DOUBLE_EQ(info.objDist, std::stod(distance));
  // The files without EXIF data keep the record's unset date.
  EXPECT_EQ(ImageInfoOf(rig.Project(), 2).year, VantorLib::kImageDateUnset);
}

TEST(TProjectFormAddSrcImage, ThumbnailsFitTheFilesIntoTheirBox) {
  TProjectWindowRig rig;
  const TThreeImages images(rig);
  // Counts up in step with the files, which TThreeImages added in this same order.
  uint32_t id = 1;
  for (const std::string& path : {images.jpeg, images.bmp, images.png}) {
    SCOPED_TRACE(path);
    std::istringstream size(CommandOutput("identify -format '%w %h' '" + path + "'"));
    double width = 0, height = 0;
    size >> width >> height;
    // The smaller ratio makes both sides fit into 160 x 128, and small files are enlarged too. 64
    // x 48 scales by 2.5 to 160 x 120, 30 x 20 by 5.33 to 160 x 107, and 20 x 40 by 3.2 to 64 x
    // 128.
    const double scale = std::min(160 / width, 128 / height);
    VantorLib::IVantorSrcImage* held = nullptr;
    ASSERT_EQ(rig.Project().GetSourceImageByID(id++, &held), Fundal::kOk);
    const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(held);
    Pixora::IBaseImage* thumb = nullptr;
    ASSERT_EQ(source->GetThumbnail(&thumb), Fundal::kOk);
    ASSERT_NE(thumb, nullptr);
    const auto thumbnail = Fundal::TRefPtr<Pixora::IBaseImage>::Adopt(thumb);
    uint32_t w = 0, h = 0;
    thumbnail->GetDimensions(&w, &h);
    // Sides are rounded up, as in 106.67 to 107. The small subtraction keeps a product that should
    // be whole, such as 30 * (160 / 30), from being pushed to 161 by floating-point error.
    EXPECT_EQ(w, static_cast<uint32_t>(std::ceil(width * scale - 1e-6)));
    EXPECT_EQ(h, static_cast<uint32_t>(std::ceil(height * scale - 1e-6)));
  }
}

TEST(TProjectFormAddSrcImage, AnUnreadableFileIsReportedAndTheOthersAreAdded) {
  TProjectWindowRig rig;
  const std::string text = rig.PrjFolder() + "notes.txt";
  OrtivexTest::WriteBytes(text, "not an image");
  const std::string photo = TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 8, 8);
  // The unreadable file comes first in the selection, so the photo is added only if the command
  // carries on after a failure.
  rig.dialogs.ExpectOpenFileName({text, 1, {text, photo}});
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  // An empty path makes the command ask for files through the open dialog; a path given here is
  // added without that dialog.
  rig.Window().DoCmd_AddSrcImage({});
  EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{"#11000 notes.txt#11001#11002"}));
  EXPECT_EQ(rig.dialogs.Calls()[0].request.title, "#4512");
  EXPECT_TRUE(rig.dialogs.Calls()[0].request.multiSelect);
  // The photo gets id 1: the refused file before it used up no id.
  EXPECT_EQ(rig.ImageFile(1), photo);
  EXPECT_EQ(rig.ImageFile(2), "<none>");
}

// A photo whose path is not UTF-8 text (a Latin-1 "e" with an accent) reads as an image, but the project
// refuses its name: that once added nothing without a word.
TEST(TProjectFormAddSrcImage, APathThatIsNotUtf8IsRefusedWithItsReason) {
  TProjectWindowRig rig;
  // The literal is split because a hex escape runs on as long as hex digits follow, and the "ade"
  // after it would be swallowed. In UTF-8 the byte E7 opens a three-byte sequence, so an "a" right
  // after it makes the name invalid.
  const std::string photo = TProjectWindowRig::MakeImage(rig.PrjFolder() + "fa\xE7" "ade.bmp", 8, 8);
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.Window().DoCmd_AddSrcImage(photo);
  EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{"#8312 " + photo}));
  EXPECT_EQ(rig.ImageFile(1), "<none>");
  // The next file is added.
  const std::string plain = TProjectWindowRig::MakeImage(rig.PrjFolder() + "facade.bmp", 8, 8);
  rig.Window().DoCmd_AddSrcImage(plain);
  // Id 1 is still free, so the refused photo left no record behind.
  EXPECT_EQ(rig.ImageFile(1), plain);
}

TEST(TProjectFormAddSrcImage, SameNamedPhotosFromTwoFoldersNeverShareOneCopy) {
  TProjectWindowRig rig;
  // The two colours give the files different bytes, so the comparisons below can tell which photo
  // a copy was made from.
  const std::string first = TProjectWindowRig::MakeImage(rig.Path("x/p.bmp"), 8, 8, "red");
  const std::string second = TProjectWindowRig::MakeImage(rig.Path("y/p.bmp"), 8, 8, "green");
  rig.dialogs.ExpectOpenFileName({first, 1, {first, second}});
  // Yes answers the one question about copying, which covers both files; the OK after it closes
  // the notice about the changed name.
  rig.dialogs.ExpectMessageBox(Win32::IDYES);
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.Window().DoCmd_AddSrcImage({});
  EXPECT_EQ(rig.BoxTexts().size(), 2u);
  EXPECT_EQ(rig.ImageFile(1), rig.PrjFolder() + "p.bmp");
  EXPECT_EQ(ReadBytes(rig.PrjFolder() + "p.bmp"), ReadBytes(first));
  // The second file would have replaced the first one's copy: it takes a numbered name, and says so.
  EXPECT_EQ(rig.ImageFile(2), rig.PrjFolder() + "p_1.bmp");
  EXPECT_EQ(ReadBytes(rig.PrjFolder() + "p_1.bmp"), ReadBytes(second));
}

// The question needs both a project file and a photo outside the project folder. In the first case
// the photo is already there, in the third the project has no file yet, and neither asks.
TEST(TProjectFormAddSrcImage, CopyingIsAskedOnlyForFilesElsewhereAndDecliningAddsThemInPlace) {
  struct Case {
    bool projectFile;
    bool elsewhere;
    int32_t answer; // 0: no question expected
  };
  for (const Case c : {Case{true, false, 0}, Case{true, true, Win32::IDNO}, Case{false, true, 0}}) {
    SCOPED_TRACE(testing::Message() << c.projectFile << c.elsewhere);
    TProjectWindowRig rig(c.projectFile);
    const std::string photo =
        TProjectWindowRig::MakeImage(c.elsewhere ? rig.Path("x/p.bmp") : rig.PrjFolder() + "p.bmp", 8, 8);
    rig.dialogs.ExpectOpenFileName({photo, 1, {photo}});
    if (c.answer != 0) rig.dialogs.ExpectMessageBox(c.answer);
    rig.Window().DoCmd_AddSrcImage({});
    EXPECT_EQ(rig.ImageFile(1), photo);
    // Where the photo lies elsewhere nothing may appear in the project folder. In the first case
    // the file exists because the test itself made it there.
    EXPECT_EQ(std::filesystem::exists(rig.PrjFolder() + "p.bmp"), !c.elsewhere);
  }
}

TEST(TProjectFormAddSrcImage, TheLimitStopsAtTwoThousandSourceImages) {
  TProjectWindowRig rig;
  Pixora::IIL_IMGINFO info{};
  info.size = sizeof info;
  std::snprintf(info.fileName, sizeof info.fileName, "%s", "/nowhere/x.bmp");
  // These records go straight into the project, past the command, so no image files have to be
  // made for them. They leave room for exactly one more source.
  for (uint32_t k = 0, id = 0; k < kMaxSourceImages - 1; ++k) ASSERT_EQ(rig.Project().AddSourceImage(&info, &id), Fundal::kOk);
  std::vector<std::string> ten;
  for (int k = 0; k < 10; ++k) ten.push_back(TProjectWindowRig::MakeImage(rig.PrjFolder() + std::to_string(k) + ".bmp", 4, 4));
  rig.dialogs.ExpectOpenFileName({ten[0], 1, ten});
  rig.Window().DoCmd_AddSrcImage({});
  uint32_t count = 0;
  rig.Project().GetSourceImageCount(&count);
  // Of the ten files offered one fits; the other nine are dropped without a message.
  EXPECT_EQ(count, kMaxSourceImages);
  EXPECT_TRUE(rig.BoxTexts().empty());
  // At the limit the command shows this notice in place of the open dialog, so no file answer is
  // queued.
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.Window().DoCmd_AddSrcImage({});
  EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{"#4454\r\n#4455 2000"}));
  EXPECT_EQ(rig.dialogs.Calls().back().type, Win32::MB_OK | Win32::MB_ICONINFORMATION);
}

// A 36 x 24 mm film scanned at 2540 dpi: its density is its film's, so the millimetres alone hold.
Pixora::IIL_IMGINFO ScannedFilm() {
  Pixora::IIL_IMGINFO photo{};
  photo.size = sizeof photo;
  // 3600 pixels at 2540 dpi are 3600 / 2540 * 25.4 = 36 mm, and 2400 pixels are 24 mm.
  photo.width = 3600, photo.height = 2400, photo.horzDpi = photo.vertDpi = 2540;
  return photo;
}

TEST(ExifToImageInfo, TheFirstValidValueOfEachFieldWins) {
  struct Case {
    const char* date;
    uint16_t year; // kImageDateUnset: not taken
    uint8_t hour;
  };
  // Refused are month 13, the year 1900 and a time without seconds. Year 1901 and hour 24 sit at
  // the edge and are still taken.
  const Case cases[] = {
      {"2002:05:17 10:31:07", 2002, 10}, {"2002:13:17 10:31:07", VantorLib::kImageDateUnset, 255},
      {"1900:05:17 10:31:07", VantorLib::kImageDateUnset, 255}, {"1901:05:17 24:00:00", 1901, 24},
      {"2002:05:17 10:31", VantorLib::kImageDateUnset, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    Contara::ITaggedValSetImp root;
    // Lives on the heap because it is reference counted and shared with the root, which must take
    // its own reference before the one held here is released.
    auto* exif = new Contara::ITaggedValSetImp;
    exif->SetSetID(1);
    exif->AddStrValue(36867, c.date);
    // The fallback date: when the first value is refused, the record must show the year 2010 and
    // the hour 3 from here.
    exif->AddStrValue(36868, "2010:01:02 03:04:05");
    exif->AddFloatValue(37386, 35);
    exif->AddFloatValue(37386, 50);
    // Longer than the record's description, which keeps 1023 characters of it.
    exif->AddStrValue(37510, std::string(1500, 'd').c_str());
    root.AddStrValue(315, "first");
    root.AddStrValue(315, "second");
    root.AddStrValue(270, "\xC3\xA9");
    root.AddSubSet(exif, nullptr);
    exif->Release(); // the root holds it now
    VantorLib::VantorImageInfo info{};
    info.size = sizeof info;
    // Year and hour start as unset, so a value found there afterwards was put in by the
    // conversion.
    info.year = VantorLib::kImageDateUnset;
    info.hour = 255;
    ExifToImageInfo(&root, ScannedFilm(), info);
    // A date refused in the first value leaves the field to the next one.
    const bool taken = c.year != VantorLib::kImageDateUnset;
    // In the rows with a refused date the table's year only marks the refusal and its hour is not
    // compared; the fallback's 2010 and 3 are expected instead.
    EXPECT_EQ(info.year, taken ? c.year : 2010);
    EXPECT_EQ(info.hour, taken ? c.hour : 3);
    EXPECT_EQ(std::string(info.author), "first");
    EXPECT_EQ(std::string(info.subject), "\xC3\xA9");
    EXPECT_EQ(std::string(info.description), std::string(1023, 'd'));
    // Of the two focal lengths, 35 and 50, the first one wins and is turned from millimetres into
    // metres.
    EXPECT_DOUBLE_EQ(info.focalDist, 0.035);
  }
}

TEST(ExifToImageInfo, TextsAreCutOnACharacterBoundary) {
  Contara::ITaggedValSetImp root;
  root.AddStrValue(315, (std::string(78, 'a') + "\xC3\xA9").c_str()); // 80 bytes: the last character does not fit
  VantorLib::VantorImageInfo info{};
  info.size = sizeof info;
  ExifToImageInfo(&root, ScannedFilm(), info);
  // A plain cut after 79 bytes would keep C3 and lose A9, leaving half a character. Both bytes go,
  // and the 78 letters before them remain.
  EXPECT_EQ(std::string(info.author), std::string(78, 'a'));
}

TEST(TProjectFormUpdateSets, EnabledIdsFollowTheSelectedNode) {
  TProjectWindowRig rig;
  TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 8, 8);
  rig.Window().DoCmd_AddSrcImage(rig.PrjFolder() + "p.bmp");
  const uint32_t computed = rig.AddComputed(1, rig.PrjFolder() + "p_R1.bmp");
  // The enabled ids are collected by walking this list, so the expected lists below must keep its
  // order.
  const std::vector<uint16_t> ids = {151, 152, 153, 301, 302, 303, 304, 305, 306, 307, 416, 903};
  struct Case {
    TPrjItemIds node;
    std::vector<uint16_t> enabled;
  };
  // The sets grow with the depth of the node. A source adds 301, 303, 304, 305 and 416 to what the
  // project node allows, and a computed image adds 151 to 153 on top.
  const Case cases[] = {
      {{-1, -1}, {302, 306, 307, 903}},
      {{1, -1}, {301, 302, 303, 304, 305, 306, 307, 416, 903}},
      {{1, computed}, ids},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.node.src << "/" << c.node.cmp);
    rig.Select(c.node);
    // New sets for each case, so no id enabled for an earlier node can linger.
    TDKGUICmdSet enabled, checked;
    rig.Window().UpdateSets(enabled, checked);
    std::vector<uint16_t> got;
    for (uint16_t id : ids)
      if (enabled.Check(id)) got.push_back(id);
    EXPECT_EQ(got, c.enabled);
  }
}

TEST(TProjectFormKeys, KeysRunTheirCommandOnlyWithoutShiftStates) {
  TProjectWindowRig rig;
  TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 8, 8);
  rig.Window().DoCmd_AddSrcImage(rig.PrjFolder() + "p.bmp");
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* call; // the dialog the command asks, "" none
    std::size_t windows; // image windows open afterwards
    int activations;     // Enter reaching the tree
  };
  // The rows build on one another: the second opens the photo's window, which stays open, so the
  // later rows expect a count of 1. Ctrl+Enter runs no command and reaches the tree as an ordinary
  // activation. Plus and minus are tested with the keypad modifier, and Plus without it does
  // nothing.
  const Case cases[] = {
      {Qt::Key_Return, Qt::ControlModifier, "", 0, 1},
      {Qt::Key_Return, Qt::NoModifier, "", 1, 0},
      {Qt::Key_Delete, Qt::ShiftModifier, "", 1, 0},
      {Qt::Key_Delete, Qt::NoModifier, "MessageBox", 1, 0},
      {Qt::Key_Minus, Qt::KeypadModifier, "MessageBox", 1, 0},
      {Qt::Key_Insert, Qt::NoModifier, "GetOpenFileName", 1, 0},
      {Qt::Key_Plus, Qt::KeypadModifier, "GetOpenFileName", 1, 0},
      {Qt::Key_Plus, Qt::NoModifier, "", 1, 0},
  };
  // Earlier tests may leave a button pressed in Qt's record of the mouse.
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
    if ((QGuiApplication::mouseButtons() & button) != 0) QTest::mouseRelease(&rig.Window().PrjTV(), button);
  ASSERT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " " << c.modifiers);
    rig.Select({1, -1});
    const std::size_t calls = rig.dialogs.Calls().size();
    // Cancel keeps the photo in the project, so the rows after a delete key still have a node to
    // select.
    if (std::string(c.call) == "MessageBox") rig.dialogs.ExpectMessageBox(Win32::IDCANCEL);
    if (std::string(c.call) == "GetOpenFileName") rig.dialogs.ExpectOpenFileName({});
    QSignalSpy activated(&rig.Window().PrjTV(), &QTreeWidget::activated);
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
    QApplication::sendEvent(&rig.Window().PrjTV(), &press);
    EXPECT_EQ(rig.Window().ImgFormCount(), c.windows);
    EXPECT_EQ(activated.count(), c.activations);
    // Stops the test here on a mismatch, since the check below reads the last recorded call. A key
    // that should do nothing must leave the count as it was.
    ASSERT_EQ(rig.dialogs.Calls().size(), calls + (*c.call != '\0' ? 1 : 0));
    if (*c.call != '\0') {
      EXPECT_EQ(rig.dialogs.Calls().back().kind, c.call);
    }
  }
  // A photo without computed images: its question speaks of none.
  EXPECT_EQ(rig.dialogs.Calls()[0].text,
            "#4486\n" + Vantor::ProjectFormText::Msg(Vantor::ProjectFormText::kMsgPhotoStays));
  // With the project selected 301 is not enabled: Enter reaches the tree.
  rig.Select({-1, -1});
  QSignalSpy activated(&rig.Window().PrjTV(), &QTreeWidget::activated);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(&rig.Window().PrjTV(), &enter);
  EXPECT_EQ(activated.count(), 1);
  // Enter on the page tabs opens the selected image as well.
  rig.Window().CloseAllImgForms();
  rig.Select({1, -1});
  QKeyEvent onTabs(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QTabBar* tabBar = rig.Window().findChild<QTabWidget*>("PrjPageControl")->tabBar();
  // The MDI area shows the project window's frame again when the last image window goes; the main
  // window forwards the project commands while the project window is hidden.
  rig.Window().hide();
  // Comes after the selection and the hiding, so the key below is judged by the command states of
  // the present situation.
  rig.Window().InvalidateCmdStates(true);
  QApplication::sendEvent(tabBar, &onTabs);
  EXPECT_EQ(rig.Window().ImgFormCount(), 1u);
}

TEST(TProjectFormCloseThisForm, AWindowThatRefusesToCloseGoesAllTheSame) {
  // Ignoring the close event makes QWidget::close() fail and leave the window standing, so a
  // polite close is not enough to get rid of it.
  struct TRefusingWindow : QWidget {
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
  };
  TProjectWindowRig rig;
  // QPointer turns null when the widget is destroyed, which lets the test ask about the window
  // after CloseThisForm without touching freed memory.
  QPointer<QWidget> window = new TRefusingWindow;
  rig.Window().AddImgForm(window, 1, -1);
  ASSERT_EQ(rig.Window().GetSrcImageForm(1), window.data());
  rig.Window().CloseThisForm(window);
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(rig.Window().ImgFormCount(), 0u);
  // Both windows must be usable again after the forced close.
  EXPECT_TRUE(MainForm->isEnabled());
  EXPECT_TRUE(rig.Window().isEnabled());
}

// How a project window goes while one of its images is shown in an image window.
struct TTeardownCase {
  const char* name;
  bool docked; // the panel lives in the main window's project dock, as in the program
  // A plain function pointer is enough because the lambdas below capture nothing and work through
  // the rig they are given.
  void (*end)(TProjectWindowRig& rig);
};

const TTeardownCase kTeardowns[] = {
    {"main window deleted, panel docked", true, [](TProjectWindowRig& rig) { rig.DeleteMainWindow(); }},
    {"main window deleted, panel in its window", false, [](TProjectWindowRig& rig) { rig.DeleteMainWindow(); }},
    {"project closed unsaved", true,
     [](TProjectWindowRig& rig) {
       // Answers the question about the unsaved changes with No, so closing goes ahead without
       // writing the project.
       rig.dialogs.ExpectMessageBox(Win32::IDNO);
       EXPECT_TRUE(rig.Main().CloseAllWindows(/*askUser=*/true));
     }},
    {"project window deleted", true, [](TProjectWindowRig& rig) { delete &rig.Window(); }},
};

TEST(TProjectFormTeardown, ThePanelAndTheImageWindowsGoWithTheWindow) {
  for (const TTeardownCase& c : kTeardowns) {
    SCOPED_TRACE(c.name);
    // Each case needs its own rig, as the way it ends destroys the windows.
    TProjectWindowRig rig;
    if (c.docked) rig.ReopenThroughMainWindow();
    rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 8, 8));
    rig.Select({1, -1});
    // Both pointers are taken while the widgets are alive; the checks after the end then see null
    // if they were destroyed along with the window.
    QPointer<QWidget> panel = rig.Window().BottomPanel();
    QPointer<QWidget> image = rig.Window().OpenSrcImageForm(1);
    ASSERT_FALSE(image.isNull());
    // Confirms the setup: docked, the panel has a parent other than the project window, so
    // deleting that window does not take the panel along as a child.
    ASSERT_EQ(panel->parentWidget() != &rig.Window(), c.docked);
    c.end(rig);
    EXPECT_TRUE(ProjectForm.isNull());
    EXPECT_TRUE(image.isNull());
    EXPECT_TRUE(panel.isNull());
  }
}

TEST(TProjectFormTeardown, AProjectOpenedAfterAClosedOneShowsOnlyItsOwnTree) {
  TProjectWindowRig rig;
  rig.ReopenThroughMainWindow();
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 8, 8));
  // Once saved, the project has nothing to ask about, and so the close below runs with askUser set
  // but no answer queued.
  rig.Window().SavePrj(false);
  rig.Window().OpenSrcImageForm(1);
  ASSERT_TRUE(rig.Main().CloseAllWindows(/*askUser=*/true));
  // The old tree must be gone before the next project opens; the search by name after reopening
  // would otherwise find two.
  EXPECT_TRUE(rig.Main().findChildren<QTreeWidget*>("PrjTV").isEmpty());
  rig.ReopenThroughMainWindow();
  const QList<QTreeWidget*> trees = rig.Main().findChildren<QTreeWidget*>("PrjTV");
  ASSERT_EQ(trees.size(), 1);
  EXPECT_EQ(trees.front(), &rig.Window().PrjTV());
  // The project row and its one saved photo.
  EXPECT_EQ(TreeTexts(*trees.front()).size(), 2u);
}

TEST(TProjectFormOpenSrcImageForm, AnOpenWindowIsShownAgainAndAMissingFileIsReported) {
  TProjectWindowRig rig;
  const std::string photo = TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 8, 8);
  rig.Window().DoCmd_AddSrcImage(photo);
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "gone.bmp", 8, 8));
  QWidget* window = rig.Window().OpenSrcImageForm(1);
  ASSERT_NE(window, nullptr);
  // Asking for the same source again returns the window that is already open, and the count stays
  // at 1.
  EXPECT_EQ(rig.Window().OpenSrcImageForm(1), window);
  EXPECT_EQ(rig.Window().GetSrcImageForm(1), window);
  EXPECT_EQ(rig.Window().ImgFormCount(), 1u);
  // The file is removed only after it was added, so the failure belongs to opening the image and
  // not to adding it.
  std::filesystem::remove(rig.PrjFolder() + "gone.bmp");
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  EXPECT_EQ(rig.Window().OpenSrcImageForm(2), nullptr);
  // The file was in the project's folder: it goes back there.
  const std::string gone = rig.PrjFolder() + "gone.bmp";
  EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{"#4480 " + gone + "\n\n#4481\n" + ProjectFormText::Msg(22627, {gone})}));
  EXPECT_TRUE(rig.Window().CloseAllImgForms());
  EXPECT_EQ(rig.Window().GetSrcImageForm(1), nullptr);
}

// A file that declares far more than its bytes hold (65,277 x 231 pixels of 264 samples in 220 bytes of
// TIFF, whose one strip alone would take 4 GB) is said to be damaged, with the size it declares, not
// short of memory, and its load asks for no more than a few megabytes on the way.
TEST(TProjectFormOpenSrcImageForm, AFileThatDeclaresMoreThanItHoldsIsReportedDamaged) {
  TProjectWindowRig rig;
  const std::string photo = TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.tif", 8, 8);
  // The photo is added while it is still a good 8 x 8 picture, so the damaged content is first met
  // when the window loads it.
  rig.Window().DoCmd_AddSrcImage(photo);
  // Replaces the photo under its own path; without overwrite_existing, copy_file fails on a file
  // that is already there.
  std::filesystem::copy_file(ORTIVEX_SOURCE_ROOT "/Platform/Imaging/fuzz/corpus/TiffDecoder/declared/tiff-264-samples-65277x231-lzw",
                             photo, std::filesystem::copy_options::overwrite_existing);
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  // 16 << 20 is 16,777,216 bytes, far below the 4 GB the declared strip would take.
  constexpr size_t kFewMegabytes = size_t{16} << 20;
  {
    // The limit ends with this block, so it covers the load and not the comparison of texts after
    // it.
    const Fundal::Testing::TAllocationLimit limit(kFewMegabytes);
    EXPECT_EQ(rig.Window().OpenSrcImageForm(1), nullptr);
    EXPECT_LE(limit.Largest(), kFewMegabytes);
  }
  EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{"#4480 " + photo + "\n\n#4481\n#4522 65277 231"}));
}

// A file of the same name beside the project may be another picture: the load reads only the path it is
// given. The project window takes the same picture from the project's folder before it loads (see
// TProjectFormOpening.AMovedPhotoIsReplacedOnlyByTheSamePicture).
TEST(TProjectFormLoadImageFromFile, AFileNotAtItsPathIsNotReadFromBesideTheProject) {
  TProjectWindowRig rig;
  TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 6, 4);
  Pixora::IRasterImage* raster = nullptr;
  // A p.bmp does lie in the project folder and must not be taken in its place, while q.bmp exists
  // nowhere. Both calls have to fail alike and leave the pointer null.
  EXPECT_NE(rig.Window().LoadImageFromFile(rig.Path("moved-away/p.bmp"), &raster), Fundal::kOk);
  EXPECT_EQ(raster, nullptr);
  EXPECT_NE(rig.Window().LoadImageFromFile(rig.Path("moved-away/q.bmp"), &raster), Fundal::kOk);
  EXPECT_EQ(raster, nullptr);
  // Shows that the same file loads when its real path is given, so the failures above come from
  // the path and not from the picture.
  ASSERT_EQ(rig.Window().LoadImageFromFile(rig.PrjFolder() + "p.bmp", &raster), Fundal::kOk);
  ASSERT_NE(raster, nullptr);
  raster->Release();
}

// A project that refuses to give up its images.
class TRefusingProject : public VantorLib::IVantorProjectImp {
public:
  using IVantorProjectImp::IVantorProjectImp;
  // Fails without calling the base class, so the project keeps the source and its computed images.
  int32_t RemoveSourceImageByID(uint32_t, int32_t) override { return Fundal::kFailed; }
};

TEST(TProjectFormDoCmd_DelSelPrjItem, ASourceGoesWithItsComputedImagesOnlyWhenTheProjectAgrees) {
  for (const bool refusing : {false, true}) {
    SCOPED_TRACE(refusing);
    // The return type is spelled out because the two returns give different pointer types, from
    // which none could be deduced.
    TProjectWindowRig rig(true, [refusing](Pixora::IImgIOExpert* expert) -> VantorLib::IVantorProject* {
      if (refusing) return new TRefusingProject(expert);
      return new VantorLib::IVantorProjectImp(expert);
    });
    const std::string photo = TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 8, 8);
    rig.Window().DoCmd_AddSrcImage(photo);
    rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "q.bmp", 8, 8));
    const std::string r1 = TProjectWindowRig::MakeImage(rig.PrjFolder() + "p_R1.bmp", 8, 8);
    const std::string r2 = TProjectWindowRig::MakeImage(rig.PrjFolder() + "p_R2.bmp", 8, 8);
    rig.AddComputed(1, r1);
    rig.AddComputed(1, r2);
    // An image window is open on one of the computed images, so the test can see the command close
    // it.
    rig.Window().OpenCmpImageForm(1, 1);
    rig.Select({1, -1});
    rig.dialogs.ExpectMessageBox(Win32::IDOK);
    // The beep is expected only when the project refuses; the question comes in both cases.
    if (refusing) rig.dialogs.ExpectBeep();
    rig.Window().DoCmd_DelSelPrjItem();
    EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{"#4486\n#4487"}));
    // The windows close either way; the tree, the list and the files change only with the project.
    EXPECT_EQ(rig.Window().ImgFormCount(), 0u);
    // Before the command there are five rows: the project, two photos and two computed images.
    // Agreeing leaves the project and q.bmp. The list has no project row, so it counts one fewer,
    // 4 or 1.
    EXPECT_EQ(TreeTexts(rig.Window().PrjTV()).size(), refusing ? 5u : 2u);
    EXPECT_EQ(rig.Window().PrjImgList().count(), refusing ? 4 : 1);
    EXPECT_EQ(std::filesystem::exists(r1), refusing);
    EXPECT_EQ(std::filesystem::exists(r2), refusing);
    // Only the computed images' files are deleted; the photo's own file stays on disk in both
    // cases.
    EXPECT_TRUE(std::filesystem::exists(photo));
    if (!refusing) {
      // With p.bmp gone, the row of q.bmp shows the number 1, though it was added second.
      EXPECT_EQ(TreeTexts(rig.Window().PrjTV()), (std::vector<std::string>{"site.vpj: 1 #4456", "#4453 1 q.bmp 0"}));
    }
  }
}

TEST(TProjectFormDoCmd_DelSelPrjItem, AComputedImageAsksItsOwnQuestion) {
  TProjectWindowRig rig;
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 8, 8));
  const std::string r1 = TProjectWindowRig::MakeImage(rig.PrjFolder() + "p_R1.bmp", 8, 8);
  const uint32_t computed = rig.AddComputed(1, r1);
  rig.Select({1, computed});
  // Cancel first: the file stays and so does the selection, so the second call asks the same
  // question about the same image.
  rig.dialogs.ExpectMessageBox(Win32::IDCANCEL);
  rig.Window().DoCmd_DelSelPrjItem();
  EXPECT_TRUE(std::filesystem::exists(r1));
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.Window().DoCmd_DelSelPrjItem();
  EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{"#4488\n\n#4489\n#4490", "#4488\n\n#4489\n#4490"}));
  EXPECT_FALSE(std::filesystem::exists(r1));
  EXPECT_EQ(TreeTexts(rig.Window().PrjTV()), (std::vector<std::string>{"site.vpj: 1 #4456", "#4453 1 p.bmp 0"}));
  EXPECT_EQ(rig.Window().PrjImgList().count(), 1);
}

TEST(PrjItemGeometry, FrameBoxAndPictureFollowTheItemHeight) {
  struct Case {
    int32_t height;
    bool computed;
    uint32_t thumbWidth, thumbHeight;
    // For height 40 the frame is 41 wide and the room inside it runs from x 4 to 42 and y 14 to
    // 48. A 160 x 120 thumbnail fills the width of 38 at a height of 28 (28.5 cut down), and half
    // of the 6 rows left over moves it down to y 17.
    Fundal::T_IRECT2D frame, picture, text;
  };
  // Item from x 0 to 200, from y 10; box sides counted inclusively, margins halved toward zero.
  const Case cases[] = {
      {40, false, 160, 120, {2, 12, 43, 49}, {4, 17, 42, 45}, {69, 14, 198, 46}},
      {80, true, 160, 120, {20, 12, 101, 89}, {22, 22, 100, 80}, {109, 14, 198, 86}},
      {160, false, 64, 128, {2, 12, 163, 169}, {44, 14, 121, 168}, {189, 14, 198, 166}},
      {120, false, 0, 128, {2, 12, 123, 129}, {0, 0, 0, 0}, {149, 14, 198, 126}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.height << " " << c.computed << " " << c.thumbWidth);
    // A computed item's frame is set 18 further right, yet the text begins at height + 29 either
    // way: 69 for height 40, 109 for height 80. A thumbnail of width 0 gives an empty picture
    // rectangle and leaves frame and text as usual.
    const TPrjItemGeometry g = PrjItemGeometry({0, 10, 200, 10 + c.height}, c.computed, c.thumbWidth, c.thumbHeight);
    EXPECT_EQ(std::tie(g.frame.xMin, g.frame.yMin, g.frame.xMax, g.frame.yMax),
              std::tie(c.frame.xMin, c.frame.yMin, c.frame.xMax, c.frame.yMax));
    EXPECT_EQ(std::tie(g.picture.xMin, g.picture.yMin, g.picture.xMax, g.picture.yMax),
              std::tie(c.picture.xMin, c.picture.yMin, c.picture.xMax, c.picture.yMax));
    EXPECT_EQ(std::tie(g.text.xMin, g.text.yMin, g.text.xMax, g.text.yMax),
              std::tie(c.text.xMin, c.text.yMin, c.text.xMax, c.text.yMax));
  }
}

TEST(DrawPrjImgListItem, FrameAndThumbnailLandOnTheirPixels) {
  TProjectWindowRig rig; // the image I/O expert
  Pixora::IRasterImage* made = new Pixora::ILTRasterImageImp(AppImgIOExpert);
  const auto thumbnail = Fundal::TRefPtr<Pixora::IRasterImage>::Adopt(made);
  // 16 x 12 has the 4:3 shape of the usual thumbnail but is smaller than its box, so drawing has
  // to enlarge it to 38 x 28.
  ASSERT_EQ(thumbnail->CreateNew(16, 12, 24, nullptr), Fundal::kOk);
  ASSERT_EQ(thumbnail->InitWithColor(Pixora::RGBValue(0, 0, 255)), Fundal::kOk);
  QImage target(200, 40, QImage::Format_RGB32);
  // Magenta is not among the expected colours, so a checked pixel that was never painted shows up
  // as a failure.
  target.fill(Qt::magenta);
  TPrjItemContent content;
  content.fileName = "/photos/a.jpg";
  content.thumbnail = thumbnail.get();
  DrawPrjImgListItem(target, {0, 0, 200, 40}, content);
  // Takes the same item rectangle and thumbnail size as the drawing, so the pixels to probe come
  // from the geometry and not from copied numbers.
  const TPrjItemGeometry g = PrjItemGeometry({0, 0, 200, 40}, false, 16, 12);
  const QRgb base = QApplication::palette().color(QPalette::Base).rgb();
  EXPECT_EQ(target.pixel(0, 0), base);
  EXPECT_EQ(target.pixel(g.frame.xMin, g.frame.yMin), qRgb(0, 0, 0));
  // The right and bottom edges are exclusive: the frame's last pixel lies one before them, and the
  // pixel on them already has the list's background.
  EXPECT_EQ(target.pixel(g.frame.xMax - 1, g.frame.yMax - 1), qRgb(0, 0, 0));
  EXPECT_EQ(target.pixel(g.frame.xMax, g.frame.yMax), base);
  EXPECT_EQ(target.pixel(g.frame.xMin + 1, g.frame.yMin + 1), qRgb(255, 255, 255));
  EXPECT_EQ(target.pixel(g.picture.xMin, g.picture.yMin), qRgb(0, 0, 255));
  EXPECT_EQ(target.pixel(g.picture.xMax - 1, g.picture.yMax - 1), qRgb(0, 0, 255));
  // Just left of the picture and, in the next check, just below it, the white inside of the frame
  // must show, so the thumbnail may not spill over its rectangle.
  EXPECT_EQ(target.pixel(g.picture.xMin - 1, g.picture.yMin), qRgb(255, 255, 255));
  EXPECT_EQ(target.pixel(g.picture.xMin, g.picture.yMax), qRgb(255, 255, 255));
}

TEST(PathEllipsis, KeepsTheFileNameAndShortensTheFolder) {
  const QFontMetrics metrics(QApplication::font());
  const QString path = "/very/long/folder/name/of/photos/facade.jpg";
  EXPECT_EQ(PathEllipsis(path, metrics, 100000), path);
  // The width is measured in the font in use, so the test does not depend on which fonts are
  // installed. It leaves room for the start of the folder but not for the whole path.
  const QString cut = PathEllipsis(path, metrics, metrics.horizontalAdvance("/very/...facade.jpg") + 30);
  EXPECT_TRUE(cut.endsWith(".../facade.jpg")) << cut.toStdString();
  EXPECT_TRUE(cut.startsWith("/very")) << cut.toStdString();
  // Even a width of one pixel keeps the file name whole: only the folder is ever given up, and the
  // result may be wider than asked for.
  EXPECT_EQ(PathEllipsis(path, metrics, 1), ".../facade.jpg");
}

} // namespace
} // namespace Vantor
