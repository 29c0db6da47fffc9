// A copy the project window makes (the images "Save as" copies into the new folder, a photo added with
// its copy into the project's folder) or a file it claims that cannot be made says so, with its cause: a
// full disk, a read-only folder, a path longer than an image's record holds. The project then names the
// files it has: an image whose copy failed keeps its file, and nothing is left of the copy. A scan the
// project refuses leaves no file; a moved photo is recognised in a folder that cannot be written; a
// project in a folder whose path passes 255 bytes keeps its backup; after copies that took numbered names
// the image windows' captions name them.
#include "dialogs/TProjectFormImp.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Fundal/testing/FileSystemCases.h"
#include "QtForkCases.h"
#include "Scanner/testing/SaneTestBackend.h"
#include "TProjectFormFixtures.h"
#include "VantorLib/IVantorProjectImp.h"
#include "VantorLib/IVantorSrcImage.h"
#include "Vcl/tests/TempFolder.h"
#include "Win32/MessageBox.h"
#include "dialogs/ProjectFormMessages.h"
#include "shell/TMainForm.h"

namespace Vantor {
namespace {

using OrtivexTest::ReadBytes;
using OrtivexTest::WriteBytes;
using namespace ProjectFormText;
using VantorTesting::FolderFiles;
using VantorTesting::Modified;
using VantorTesting::TProjectWindowRig;

// The paths of the images a project file records, source images in order each followed by its
// computed images.
std::vector<std::string> ImagesOfFile(const std::string& path) {
  VantorLib::IVantorProjectImp project(AppImgIOExpert);
  uint32_t version = 0;
  std::vector<std::string> names;
  if (project.LoadFromFile(path.c_str(), &version) != Fundal::kOk) return {"<not read>"};
  uint32_t count = 0;
  project.GetSourceImageCount(&count);
  for (uint32_t k = 0; k < count; ++k) {
    VantorLib::IVantorSrcImage* held = nullptr;
    if (project.GetSourceImage(k, &held) != Fundal::kOk) continue;
    names.push_back(FileNameOfImage(Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(held).get()));
  }
  return names;
}

// The lines of `lines`, one under the other.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Whether every file `names` gives is there.
std::string Missing(const std::vector<std::string>& names) {
  std::string missing;
  for (const std::string& name : names)
    if (!std::filesystem::exists(name)) missing += name + " ";
  return missing;
}

// A folder of `bytes` bytes, the trailing '/' included, in nested folders under `base` (which ends in '/').
std::string FolderOfLength(const std::string& base, std::size_t bytes) {
  const std::string folder = Fundal::Testing::MakeNestedPath(base, bytes - 1) + "/";
  std::filesystem::create_directories(folder);
  return folder;
}

// Runs `work` in this process, on a small disk mounted at `disk`, or with `folder` read-only.
enum class TWhere { kHere, kSmallDisk, kReadOnly };
int32_t RunWhere(TWhere where, const std::string& folder, const std::function<int32_t()>& work, std::string* why) {
  switch (where) {
  case TWhere::kHere: return work();
  case TWhere::kSmallDisk: return VantorTesting::OnASmallDisk(folder, 64 * 1024, work, why);
  case TWhere::kReadOnly: return VantorTesting::InAReadOnlyFolder(folder, work, why);
  }
  return -1;
}

// "Save as" into another folder with the copies asked for, where the copy of the second photo cannot be
// made: onto a full disk, or where its path would pass 255 bytes. The save answered success, no box said
// a word, and the project went on naming the old folder's files as if they were copied. The box names
// the photo not copied and why; the first photo's copy is made and named; the saved file names the
// copy and the photo left where it was, both there; nothing else is written into the new folder (no
// part of the failed copy) and the photos' own folder is as it was.
TEST(CopyFailures, SaveAsCopiesThatFailAreNamedWithTheirCause) {
  struct Case {
    const char* name;
    TWhere where;
    const char* failing; // the second photo's name
    int size;            // its side, pixels
  };
  const Case kCases[] = {{"FullDisk", TWhere::kSmallDisk, "big.bmp", 1000},
                         {"PathTooLong", TWhere::kHere, "a_photo_with_a_long_name.bmp", 8}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TProjectWindowRig rig;
    const std::string small = TProjectWindowRig::MakeImage(rig.Path("photos/p.bmp"), 8, 8, "red");
    const std::string failing = TProjectWindowRig::MakeImage(rig.Path(std::string("photos/") + c.failing), c.size, c.size, "blue");
    rig.Window().DoCmd_AddSrcImage(small);
    rig.Window().DoCmd_AddSrcImage(failing);
    ASSERT_EQ(rig.Window().SavePrj(false), 1);
    // The new folder: "site.vpj" and "p.bmp" fit beside it, the long name passes 255 bytes there.
    const std::string folder =
        c.where == TWhere::kSmallDisk ? rig.Path("disk") + "/" : FolderOfLength(rig.Path(""), 240);
    std::filesystem::create_directories(folder);
    const auto photos = FolderFiles(rig.Path("photos")), project = FolderFiles(rig.PrjFolder());
    const std::string told = rig.Path("told.txt");
    std::string why;
    const int32_t outcome = RunWhere(
        c.where, folder,
        [&] {
          rig.dialogs.ExpectSaveFileName({folder + "site.vpj", 1});
          rig.dialogs.ExpectMessageBox(Win32::IDYES); // copy the images
          rig.dialogs.ExpectMessageBox(Win32::IDOK);
          const int saved = rig.Window().SavePrj(true);
          std::string files;
          for (const auto& [name, bytes] : FolderFiles(folder))
            files += name + (bytes == ReadBytes(name == "p.bmp" ? small : folder + name) ? "" : " (other bytes)") + "\n";
          const std::vector<std::string> recorded = ImagesOfFile(folder + "site.vpj");
          WriteBytes(told, Joined(rig.BoxTexts()) + "|" + rig.ImageFile(1) + "\n" + rig.ImageFile(2) + "\n|" +
                               Joined(recorded) + "|" + Missing(recorded) + "|" + files);
          return saved + (Modified(rig.Project()) ? 10 : 0);
        },
        &why);
    if (outcome == -1) GTEST_SKIP() << why;
    EXPECT_EQ(outcome, 1);
    const std::string cause = c.where == TWhere::kSmallDisk ? Msg(4515, {folder}) : Msg(kMsgPathTooLong, {folder});
    const std::string box = Msg(kMsgCopiesNotMade, {folder}) + "\n" + Msg(kMsgCopyNotMadeLine, {failing, cause});
    const std::string images = folder + "p.bmp\n" + failing + "\n";
    EXPECT_EQ(ReadBytes(told), rig.CopiesQuestion() + "\n" + box + "\n|" + images + "|" + images + "||p.bmp\nsite.vpj\n");
    EXPECT_EQ(FolderFiles(rig.Path("photos")), photos);
    EXPECT_EQ(FolderFiles(rig.PrjFolder()), project);
  }
}

// A photo added with its copy into the project's folder asked for, where the copy cannot be made: onto a
// full disk, into a read-only folder, or where its path would pass 255 bytes. The photo was added from
// where it lies without a word. It still is, and one box says which photo was not copied and why; the
// project's folder holds what it held, and the photos' folder too.
TEST(CopyFailures, AnAddedPhotoWhoseCopyFailsIsUsedFromWhereItLiesAndSaysWhy) {
  struct Case {
    const char* name;
    TWhere where;
    const char* photo;
    int size;
  };
  const Case kCases[] = {{"FullDisk", TWhere::kSmallDisk, "big.bmp", 1000},
                         {"ReadOnlyFolder", TWhere::kReadOnly, "p.bmp", 8},
                         {"PathTooLong", TWhere::kHere, "a_photo_with_a_long_name.bmp", 8}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TProjectWindowRig rig;
    const std::string photo = TProjectWindowRig::MakeImage(rig.Path(std::string("photos/") + c.photo), c.size, c.size);
    // The project's folder: the rig's (read-only in the child), a small disk, or one whose path leaves
    // room for the project file and not for the photo's copy.
    std::string folder = rig.PrjFolder();
    if (c.where == TWhere::kSmallDisk) folder = rig.Path("disk") + "/";
    if (c.where == TWhere::kHere) folder = FolderOfLength(rig.Path(""), 240);
    std::filesystem::create_directories(folder);
    const auto photos = FolderFiles(rig.Path("photos"));
    const std::string told = rig.Path("told.txt");
    std::string why;
    const int32_t outcome = RunWhere(
        c.where, folder,
        [&] {
          if (folder != rig.PrjFolder()) {
            rig.dialogs.ExpectSaveFileName({folder + "site.vpj", 1});
            rig.dialogs.ExpectMessageBox(Win32::IDNO); // nothing to copy
            if (rig.Window().SavePrj(true) != 1) return 100;
          }
          const auto before = FolderFiles(folder);
          rig.dialogs.ExpectOpenFileName({photo});
          rig.dialogs.ExpectMessageBox(Win32::IDYES); // copy it
          rig.dialogs.ExpectMessageBox(Win32::IDOK);
          rig.Window().DoCmd_AddSrcImage("");
          const std::size_t asked = folder != rig.PrjFolder() ? 1 : 0;
          const std::vector<std::string> shown = rig.BoxTexts();
          const std::vector<std::string> boxes(shown.begin() + static_cast<long>(asked), shown.end());
          WriteBytes(told, Joined(boxes) + "|" + rig.ImageFile(1));
          return FolderFiles(folder) == before ? 0 : 101;
        },
        &why);
    if (outcome == -1) GTEST_SKIP() << why;
    EXPECT_EQ(outcome, 0) << "the project's folder changed";
    const std::string cause = c.where == TWhere::kSmallDisk ? Msg(4515, {folder})
                              : c.where == TWhere::kReadOnly ? Msg(4501, {folder})
                                                             : Msg(kMsgPathTooLong, {folder});
    const std::string box = Msg(kMsgPhotoCopiesNotMade, {folder}) + "\n" + Msg(kMsgCopyNotMadeLine, {photo, cause});
    EXPECT_EQ(ReadBytes(told), Msg(4550) + "\n" + box + "\n|" + photo);
    EXPECT_EQ(FolderFiles(rig.Path("photos")), photos);
  }
}

// A photo whose own path passes 255 bytes: the project cannot record it whole, and it was refused as
// "not an image of a known format", its copy made and then removed. Added from where it lies it is
// refused for its path; its copy, whose path the project records, is added.
TEST(CopyFailures, APhotoWhosePathTheProjectCannotRecordIsRefusedForItUnlessItsCopyIsAdded) {
  const std::string name = "a_photo_with_a_long_name.bmp";
  for (const bool copy : {false, true}) {
    SCOPED_TRACE(copy ? "copied" : "from where it lies");
    TProjectWindowRig rig;
    const std::string folder = FolderOfLength(rig.Path(""), 240);
    const std::string photo = TProjectWindowRig::MakeImage(folder + name, 8, 8);
    ASSERT_GT(photo.size(), 255u);
    const auto photos = FolderFiles(folder);
    const auto files = FolderFiles(rig.PrjFolder());
    rig.dialogs.ExpectOpenFileName({photo});
    rig.dialogs.ExpectMessageBox(copy ? Win32::IDYES : Win32::IDNO);
    if (!copy) rig.dialogs.ExpectMessageBox(Win32::IDOK);
    rig.Window().DoCmd_AddSrcImage("");
    const std::vector<std::string> shown = rig.BoxTexts();
    EXPECT_EQ(FolderFiles(folder), photos);
    if (copy) {
      EXPECT_EQ(shown.size(), 1u); // the question alone
      EXPECT_EQ(rig.ImageFile(1), rig.PrjFolder() + name);
      EXPECT_EQ(ReadBytes(rig.PrjFolder() + name), photos.at(name));
    } else {
      ASSERT_EQ(shown.size(), 2u);
      EXPECT_NE(shown[1].find(Msg(23054)), std::string::npos) << shown[1];
      EXPECT_NE(shown[1].find(name), std::string::npos) << shown[1];
      EXPECT_EQ(shown[1].find(Msg(11001)), std::string::npos) << shown[1];
      EXPECT_EQ(FolderFiles(rig.PrjFolder()), files);
    }
  }
}

// A photo moved away whose file of the same picture lies in the project's folder, which cannot be
// written: the photo's thumbnail was coded through a file claimed in that folder, so the same picture
// was called "another picture" and not used. It is coded in memory: the picture is taken and said, and
// the folder is as it was.
TEST(CopyFailures, AMovedPhotoIsRecognisedInAFolderThatCannotBeWritten) {
  TProjectWindowRig rig;
  const std::string photo = rig.Path("photos/p.bmp");
  std::filesystem::create_directories(rig.Path("photos"));
  // A detailed picture: its stored thumbnail, coded as JPEG, differs from one made again unless that one
  // is coded too.
  std::filesystem::copy_file(ORTIVEX_SOURCE_ROOT "/Support/GUI/Images/AboutBox_ENG.bmp", photo);
  rig.Window().DoCmd_AddSrcImage(photo);
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  const std::string beside = rig.PrjFolder() + "p.bmp";
  std::filesystem::rename(photo, beside);
  const auto files = FolderFiles(rig.PrjFolder());
  const std::string told = rig.Path("told.txt");
  std::string why;
  const int32_t outcome = VantorTesting::InAReadOnlyFolder(
      rig.PrjFolder(),
      [&] {
        rig.dialogs.ExpectMessageBox(Win32::IDOK);
        rig.ReopenThroughMainWindow();
        WriteBytes(told, Joined(rig.BoxTexts()) + "|" + rig.ImageFile(1));
        return FolderFiles(rig.PrjFolder()) == files ? 0 : 1;
      },
      &why);
  if (outcome == -1) GTEST_SKIP() << why;
  EXPECT_EQ(outcome, 0) << "the project's folder changed";
  EXPECT_EQ(ReadBytes(told), Msg(21506) + "\n\n" + Msg(21504, {photo, beside}) + "\n|" + beside);
}

// A moved photo whose picture lies in the project's folder under a path longer than the project can
// record: the record, cut short, named another file. The image keeps the name it has, and the note says
// why the file beside is not used.
TEST(CopyFailures, AMovedPhotoBesideUnderAPathTooLongToRecordIsNotTaken) {
  TProjectWindowRig rig;
  // The photo in the folder that holds the project's folder, its path 255 bytes long: the same name in
  // the project's folder passes that.
  std::string root = rig.Path("x");
  root.pop_back();
  ASSERT_LT(root.size() + 4, 251u);
  const std::string name = std::string(255 - root.size() - 4, 'p') + ".bmp";
  const std::string photo = TProjectWindowRig::MakeImage(root + name, 8, 8);
  ASSERT_EQ(photo.size(), 255u);
  rig.Window().DoCmd_AddSrcImage(photo);
  ASSERT_EQ(rig.ImageFile(1), photo);
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  const std::string beside = rig.PrjFolder() + name;
  ASSERT_GT(beside.size(), 255u);
  std::filesystem::rename(photo, beside);
  const std::size_t before = rig.BoxTexts().size();
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.ReopenThroughMainWindow();
  const std::vector<std::string> shown = rig.BoxTexts();
  ASSERT_EQ(shown.size(), before + 1);
  EXPECT_NE(shown.back().find(Msg(kMsgPathTooLong, {rig.PrjFolder()})), std::string::npos) << shown.back();
  EXPECT_EQ(rig.ImageFile(1), photo);
}

// A project that takes no new source image (one full, or out of memory).
class TRefusingProject : public VantorLib::IVantorProjectImp {
public:
  using IVantorProjectImp::IVantorProjectImp;
  int32_t AddSourceImage(const Pixora::IIL_IMGINFO*, uint32_t*) override { return Fundal::kOutOfMemory; }
};

// A scan written into the project's folder and then refused by the project stayed there, a file nothing
// names. It is removed, as a refused rectified image's is; the box says why; the folder is as it was.
TEST(CopyFailures, AScanTheProjectRefusesLeavesNoFile) {
  TProjectWindowRig rig(true, [](Pixora::IImgIOExpert* expert) -> VantorLib::IVantorProject* {
    return new TRefusingProject(expert);
  });
  const auto files = FolderFiles(rig.PrjFolder());
  const Scanner::Testing::TSaneConfig sane;
  const Scanner::Testing::TScriptedDialogs options(std::vector<Scanner::Testing::TOptionSetting>{{"resolution", "1"}});
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.Window().DoCmd_TWAINAcquireImage(0);
  EXPECT_EQ(rig.BoxTexts(), std::vector<std::string>{Msg(8311, {rig.PrjFolder() + "Img1.bmp"})});
  EXPECT_EQ(FolderFiles(rig.PrjFolder()), files);
}

// A project in a folder whose path passes 255 bytes had no backup name: each save asked whether to save
// without a backup, naming the file's name as the fault. The backup is made beside it as anywhere else.
TEST(CopyFailures, AProjectInAFolderPastTwoHundredFiftyFiveBytesKeepsItsBackup) {
  TProjectWindowRig rig;
  const std::string folder = FolderOfLength(rig.Path(""), 300);
  rig.dialogs.ExpectSaveFileName({folder + "site.vpj", 1});
  rig.dialogs.ExpectMessageBox(Win32::IDNO); // nothing to copy
  ASSERT_EQ(rig.Window().SavePrj(true), 1);
  const std::string first = ReadBytes(folder + "site.vpj");
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 8, 8));
  EXPECT_EQ(rig.Window().SavePrj(false), 1);
  EXPECT_EQ(rig.BoxTexts(), std::vector<std::string>{rig.CopiesQuestion()});
  EXPECT_EQ(ReadBytes(folder + "site.~vpj"), first);
  EXPECT_EQ(ImagesOfFile(folder + "site.vpj"), std::vector<std::string>{rig.PrjFolder() + "p.bmp"});
}

// "Save as" with copies that took numbered names (two photos named p.bmp from two cards): the open
// windows of the photos went on showing the old names. Each caption names the project and the copy it
// reads now.
TEST(CopyFailures, AfterSaveAsTheImageWindowsCaptionsNameTheCopies) {
  TProjectWindowRig rig;
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.Path("x/p.bmp"), 8, 8, "red"));
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.Path("y/p.bmp"), 8, 8, "green"));
  QWidget* first = rig.Window().OpenSrcImageForm(1);
  QWidget* second = rig.Window().OpenSrcImageForm(2);
  ASSERT_TRUE(first != nullptr && second != nullptr);
  std::filesystem::create_directories(rig.Path("other"));
  rig.dialogs.ExpectSaveFileName({rig.Path("other/copy.vpj"), 1});
  rig.dialogs.ExpectMessageBox(Win32::IDYES);
  rig.dialogs.ExpectMessageBox(Win32::IDOK); // the copies renamed
  ASSERT_EQ(rig.Window().SavePrj(true), 1);
  ASSERT_EQ(rig.ImageFile(1), rig.Path("other/p_1.bmp"));
  for (const auto& [window, name] : {std::pair{first, " p_1.bmp "}, std::pair{second, " p.bmp "}}) {
    const std::string caption = window->windowTitle().toStdString();
    EXPECT_TRUE(caption.starts_with("copy.vpj: ")) << caption;
    EXPECT_NE(caption.find(name), std::string::npos) << caption;
  }
}

} // namespace
} // namespace Vantor
