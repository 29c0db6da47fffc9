#include "dialogs/TProjectFormImp.h"

#include <filesystem>

#include <sys/stat.h>

#include <QTreeWidget>
#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Fundal/testing/FileSystemCases.h"
#include "TProjectFormFixtures.h"
#include "VantorLib/IVantorProjectImp.h"
#include "VantorLib/IVantorSrcImage.h"
#include "Win32/MessageBox.h"
#include "shell/TMainForm.h"
#include "shell/VantorGlobals.h"

namespace Vantor {
namespace {

using OrtivexTest::ReadBytes;
using VantorTesting::CommandOutput;
using VantorTesting::TProjectWindowRig;

constexpr char kSaveFailure[] = "#4475 site.vpj\n\n#4476\n#4477\n#4478\n#4479";

// Whether `cmp` finds the two files equal.
bool SameBytes(const std::string& a, const std::string& b) {
  return std::system(("cmp -s '" + a + "' '" + b + "'").c_str()) == 0;
}

bool Modified(VantorLib::IVantorProject& project) { return project.CheckModified() == Fundal::kOk; }

// The source image file the project file at `path` names first.
std::string FirstImageOfFile(const std::string& path) {
  VantorLib::IVantorProjectImp project(AppImgIOExpert);
  uint32_t version = 0;
  EXPECT_EQ(project.LoadFromFile(path.c_str(), &version), Fundal::kOk);
  VantorLib::IVantorSrcImage* held = nullptr;
  if (project.GetSourceImage(0, &held) != Fundal::kOk) return "<none>";
  const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(held);
  char name[256] = {};
  source->GetFileName(name, nullptr);
  return name;
}

// Answers its saves from the real project until save number `failFrom` (counted from 1), which
// fails with every later one.
class TFailingSavesProject : public VantorLib::IVantorProjectImp {
public:
  TFailingSavesProject(Pixora::IImgIOExpert* expert, int failFrom) : IVantorProjectImp(expert), failFrom_(failFrom) {}
  int32_t SaveToFile(const char* path, uint32_t value) override {
    if (++saves_ >= failFrom_) return Fundal::kFailed;
    return IVantorProjectImp::SaveToFile(path, value);
  }

private:
  int failFrom_;
  int saves_ = 0;
};

TEST(TProjectFormSavePrj, AnOverwrittenProjectFileLeavesItsBackup) {
  TProjectWindowRig rig;
  const std::string file = rig.PrjFolder() + "site.vpj";
  const std::string first = ReadBytes(file);
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 8, 8));
  ASSERT_TRUE(Modified(rig.Project()));
  EXPECT_EQ(rig.Window().SavePrj(false), 1);
  EXPECT_EQ(ReadBytes(rig.PrjFolder() + "site.~vpj"), first);
  EXPECT_FALSE(Modified(rig.Project()));
  EXPECT_TRUE(rig.dialogs.Calls().empty());
  // The next save's backup is this save.
  const std::string second = ReadBytes(file);
  OrtivexTest::WriteBytes(rig.Path("second.vpj"), second);
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "q.bmp", 8, 8));
  EXPECT_EQ(rig.Window().SavePrj(false), 1);
  EXPECT_TRUE(SameBytes(rig.PrjFolder() + "site.~vpj", rig.Path("second.vpj")));
}

TEST(TProjectFormSavePrj, ABackupThatCannotBeMadeLetsTheUserChoose) {
  for (const int32_t answer : {Win32::IDCANCEL, Win32::IDOK}) {
    SCOPED_TRACE(answer);
    TProjectWindowRig rig;
    const std::string file = rig.PrjFolder() + "site.vpj";
    const std::string before = ReadBytes(file);
    // A folder where the backup should go: the copy cannot take its name.
    std::filesystem::create_directories(rig.PrjFolder() + "site.~vpj");
    rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 8, 8));
    rig.dialogs.ExpectMessageBox(answer);
    EXPECT_EQ(rig.Window().SavePrj(false), answer == Win32::IDOK ? 1 : 0);
    EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{"#4471 site.vpj\n#4472 " + rig.PrjFolder() +
                                                        "site.~vpj\n\n#4473\n#4474"}));
    EXPECT_EQ(rig.dialogs.Calls()[0].type, Win32::MB_OKCANCEL | Win32::MB_ICONINFORMATION);
    EXPECT_EQ(ReadBytes(file) == before, answer != Win32::IDOK);
    EXPECT_EQ(Modified(rig.Project()), answer != Win32::IDOK);
  }
}

TEST(TProjectFormSavePrj, AFailedSaveIsReportedAndTheProjectStaysModified) {
  TProjectWindowRig rig;
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 8, 8));
  // The folder the user chose is gone by the time the project is written.
  rig.dialogs.ExpectSaveFileName({rig.Path("gone/site.vpj"), 1});
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  EXPECT_EQ(rig.Window().SavePrj(true), 0);
  EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{kSaveFailure}));
  EXPECT_EQ(rig.dialogs.Calls()[0].request.title, "#4511");
  EXPECT_EQ(rig.dialogs.Calls()[0].request.fileName, rig.PrjFolder() + "site.vpj");
  EXPECT_TRUE(Modified(rig.Project()));
  EXPECT_EQ(rig.Window().GetPrjFileName(), rig.PrjFolder() + "site.vpj");
}

// The box of a save the file's protection refused listed a missing folder, a full disk and another
// program as the possible causes; it names the file and says it is write-protected.
TEST(TProjectFormSavePrj, AWriteProtectedProjectFileIsNamedAsTheCause) {
  TProjectWindowRig rig;
  const std::string file = rig.PrjFolder() + "site.vpj";
  const std::string before = ReadBytes(file);
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 8, 8));
  ASSERT_EQ(chmod(rig.Path("").c_str(), 0777), 0); // the folders themselves may be written
  ASSERT_EQ(chmod(rig.PrjFolder().c_str(), 0777), 0);
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  const std::string told = rig.Path("told.txt");
  std::string reason;
  const int32_t saved = Fundal::Testing::AsOrdinaryUser(
      [&] {
        rig.dialogs.ExpectMessageBox(Win32::IDOK); // the child's box: the parent's script sees none
        const int answer = rig.Window().SavePrj(false);
        std::string texts;
        for (const std::string& text : rig.BoxTexts()) texts += text + "|";
        OrtivexTest::WriteBytes(told, texts);
        return answer;
      },
      &reason);
  if (saved == -1) GTEST_SKIP() << "cannot save as an ordinary user: " << reason;
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(ReadBytes(told), "#4475 site.vpj\n\n#4498\n#4499\n#4479|");
  EXPECT_EQ(ReadBytes(file), before);
}

// A project file the user may write in a folder the user may not write could not be saved (right),
// but the box listed a missing folder, a full disk and another program as the possible causes; it
// names the folder. For a link, that is the folder of the file the link names, which a save replaces.
TEST(TProjectFormSavePrj, AFolderTheUserMayNotWriteIsNamedAsTheCause) {
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "a link to the file" : "the file");
    TProjectWindowRig rig;
    rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 8, 8));
    std::string file = rig.PrjFolder() + "site.vpj";
    std::string locked = rig.PrjFolder();
    if (link) {
      locked = rig.Path("locked/");
      std::filesystem::create_directories(locked);
      std::filesystem::rename(file, locked + "site.vpj");
      std::filesystem::create_symlink(locked + "site.vpj", file);
      file = locked + "site.vpj";
    }
    const std::string before = ReadBytes(file);
    ASSERT_EQ(chmod(rig.Path("").c_str(), 0777), 0);
    ASSERT_EQ(chmod(rig.PrjFolder().c_str(), 0777), 0);
    ASSERT_EQ(chmod(file.c_str(), 0666), 0);
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    const std::string told = rig.Path("told.txt");
    std::string reason;
    const int32_t saved = Fundal::Testing::AsOrdinaryUser(
        [&] {
          // The backup copy cannot be made in the locked folder either: the user saves without one.
          rig.dialogs.ExpectMessageBox(Win32::IDOK);
          rig.dialogs.ExpectMessageBox(Win32::IDOK);
          const int answer = rig.Window().SavePrj(false);
          OrtivexTest::WriteBytes(told, rig.BoxTexts().empty() ? "" : rig.BoxTexts().back());
          return answer;
        },
        &reason);
    ASSERT_EQ(chmod(locked.c_str(), 0777), 0);
    if (saved == -1) GTEST_SKIP() << "cannot save as an ordinary user: " << reason;
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(ReadBytes(told), "#4475 site.vpj\n\n#4501 " + locked + "\n#4502\n#4479");
    EXPECT_EQ(ReadBytes(file), before);
  }
}

// A save to a full disk listed a missing folder, a full disk and another program as the possible
// causes; it names the full disk and its folder, and the project stays modified.
TEST(TProjectFormSavePrj, AFullDiskIsNamedAsTheCause) {
  TProjectWindowRig rig;
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 8, 8));
  const std::string disk = rig.Path("disk/");
  std::filesystem::create_directories(disk);
  const std::string told = rig.Path("told.txt");
  std::string reason;
  const int32_t saved = Fundal::Testing::OnASmallDisk(
      disk, 64 * 1024,
      [&] {
        OrtivexTest::WriteBytes(disk + "filler", std::string(64 * 1024, 'x')); // takes what it can
        rig.dialogs.ExpectSaveFileName({disk + "site.vpj", 1});
        rig.dialogs.ExpectMessageBox(Win32::IDOK);
        const int answer = rig.Window().SavePrj(true);
        OrtivexTest::WriteBytes(told, rig.BoxTexts().empty() ? "" : rig.BoxTexts().back());
        return answer + (Modified(rig.Project()) ? 0 : 10);
      },
      &reason);
  if (saved == -1) GTEST_SKIP() << "no small disk: " << reason;
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(ReadBytes(told), "#4475 site.vpj\n\n#4515 " + disk + "\n#4516\n#4479");
}

TEST(TProjectFormSavePrj, NamesOfMoreThanTwentyTwoCharactersBringTheDialogBack) {
  struct Case {
    std::size_t stem;
    bool accepted;
  };
  for (const Case c : {Case{22, true}, Case{23, false}}) {
    SCOPED_TRACE(c.stem);
    TProjectWindowRig rig(/*withFile=*/false);
    const std::string name = rig.PrjFolder() + std::string(c.stem, 'n') + ".vpj";
    rig.dialogs.ExpectSaveFileName({name, 1});
    if (!c.accepted) {
      rig.dialogs.ExpectMessageBox(Win32::IDOK);
      rig.dialogs.ExpectSaveFileName({}); // the user gives up
    }
    EXPECT_EQ(rig.Window().SavePrj(false), c.accepted ? 1 : 0);
    EXPECT_EQ(std::filesystem::exists(name), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(rig.Window().windowTitle().toStdString(), "#4485 " + std::string(c.stem, 'n') + ".vpj");
    } else {
      EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{"#4465\n#4466\n#4467\n#4468\n#4469\n#4470"}));
    }
  }
}

TEST(TProjectFormSavePrj, SavingIntoAnotherFolderCopiesTheImagesAndRepointsThem) {
  TProjectWindowRig rig;
  const std::string photo = TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 8, 8);
  rig.Window().DoCmd_AddSrcImage(photo);
  std::filesystem::create_directories(rig.Path("other"));
  const std::string moved = rig.Path("other/site.vpj");
  rig.dialogs.ExpectSaveFileName({moved, 1});
  rig.dialogs.ExpectMessageBox(Win32::IDYES);
  EXPECT_EQ(rig.Window().SavePrj(true), 1);
  EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{"#4551"}));
  EXPECT_EQ(rig.ImageFile(1), rig.Path("other/p.bmp"));
  EXPECT_TRUE(SameBytes(photo, rig.Path("other/p.bmp")));
  EXPECT_EQ(FirstImageOfFile(moved), rig.Path("other/p.bmp"));
  EXPECT_FALSE(Modified(rig.Project()));
  EXPECT_EQ(rig.Window().PrjTV().topLevelItem(0)->text(0).toStdString(), "site.vpj: 1 #4456");
}

TEST(TProjectFormSavePrj, AFailedSaveAfterTheCopiesIsReported) {
  // Saves: the rig's first one, the save-as, then the one that records the copies fails.
  TProjectWindowRig rig(true, [](Pixora::IImgIOExpert* expert) -> VantorLib::IVantorProject* {
    return new TFailingSavesProject(expert, 3);
  });
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 8, 8));
  std::filesystem::create_directories(rig.Path("other"));
  rig.dialogs.ExpectSaveFileName({rig.Path("other/site.vpj"), 1});
  rig.dialogs.ExpectMessageBox(Win32::IDYES);
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  EXPECT_EQ(rig.Window().SavePrj(true), 0);
  EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{"#4551", kSaveFailure}));
  EXPECT_TRUE(Modified(rig.Project()));
}

TEST(TProjectFormSavePrj, AFirstSaveNeverAsksAboutCopies) {
  TProjectWindowRig rig(/*withFile=*/false);
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.Path("x/p.bmp"), 8, 8));
  rig.dialogs.ExpectSaveFileName({rig.PrjFolder() + "site.vpj", 1});
  EXPECT_EQ(rig.Window().SavePrj(false), 1);
  EXPECT_TRUE(rig.BoxTexts().empty());
  EXPECT_EQ(rig.ImageFile(1), rig.Path("x/p.bmp"));
  EXPECT_EQ(rig.Window().windowTitle().toStdString(), "#4485 site.vpj");
}

TEST(TProjectFormCopyPrjImagesToFolder, ACopyNeverReplacesAFileAnotherImageUses) {
  TProjectWindowRig rig;
  const std::string first = TProjectWindowRig::MakeImage(rig.Path("x/p.bmp"), 8, 8, "red");
  const std::string second = TProjectWindowRig::MakeImage(rig.Path("y/p.bmp"), 8, 8, "green");
  const std::string there = TProjectWindowRig::MakeImage(rig.Path("other/q.bmp"), 8, 8, "blue");
  for (const std::string& path : {first, second, there}) rig.Window().DoCmd_AddSrcImage(path);
  rig.Window().CopyPrjImagesToFolder(rig.Path("other") + "/");
  EXPECT_EQ(rig.ImageFile(1), rig.Path("other/p.bmp"));
  EXPECT_EQ(rig.ImageFile(2), second);
  EXPECT_EQ(rig.ImageFile(3), there);
  EXPECT_TRUE(SameBytes(first, rig.Path("other/p.bmp")));
}

TEST(TProjectFormDoCmd_SaveSelImg, SavingAJpegAsBitmapRepointsTheImageOrLeavesTheProject) {
  for (const bool copy : {false, true}) {
    SCOPED_TRACE(copy);
    TProjectWindowRig rig;
    const std::string photo = TProjectWindowRig::MakeImage(rig.PrjFolder() + "a.jpg", 24, 16);
    rig.Window().DoCmd_AddSrcImage(photo);
    ASSERT_EQ(rig.Window().SavePrj(false), 1);
    const std::string saved = ReadBytes(rig.PrjFolder() + "site.vpj");
    rig.Select({1, -1});
    const std::string target = rig.PrjFolder() + "a2.bmp";
    rig.dialogs.ExpectSaveFileName({target, 1});
    rig.Window().ProcessOnClick(copy ? 305 : 304);
    ASSERT_EQ(rig.dialogs.Calls().size(), 1u);
    const Vantor::TFileDialogRequest& request = rig.dialogs.Calls()[0].request;
    EXPECT_EQ(request.title, "#4513");
    EXPECT_EQ(request.fileName, "a");
    EXPECT_NE(request.filter.find("|*.bmp"), std::string::npos) << request.filter;
    EXPECT_FALSE(request.defaultExt.empty());
    EXPECT_EQ(request.defaultExt, CommandOutput("printf %s '" + request.defaultExt + "' | tr A-Z a-z"));
    EXPECT_EQ(CommandOutput("identify -format %m '" + target + "'").substr(0, 3), "BMP");
    EXPECT_EQ(rig.ImageFile(1), copy ? photo : target);
    EXPECT_EQ(Modified(rig.Project()), !copy);
    EXPECT_EQ(rig.Window().PrjTV().topLevelItem(0)->child(0)->text(0).toStdString(),
              copy ? "#4453 1 a.jpg 0" : "#4453 1 a2.bmp 0");
    if (copy) {
      ASSERT_EQ(rig.Window().SavePrj(false), 1);
      EXPECT_EQ(ReadBytes(rig.PrjFolder() + "site.vpj"), saved);
    }
  }
}

TEST(TProjectFormDoCmd_SaveSelImg, TheSameExtensionCopiesTheFileAndItsOwnPathDoesNothing) {
  TProjectWindowRig rig;
  const std::string photo = TProjectWindowRig::MakeImage(rig.PrjFolder() + "a.jpg", 24, 16);
  rig.Window().DoCmd_AddSrcImage(photo);
  struct Case {
    std::string target;
    std::string box;   // "" none
    std::string after; // the image's file afterwards
  };
  const Case cases[] = {
      {rig.PrjFolder() + "../prj/a.jpg", "", photo},
      {rig.PrjFolder() + "b.JPG", "", rig.PrjFolder() + "b.JPG"},
      {rig.Path("gone/c.jpg"), "#4491\n#4492", rig.PrjFolder() + "b.JPG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const std::size_t boxes = rig.BoxTexts().size();
    rig.dialogs.ExpectSaveFileName({c.target, 1});
    if (!c.box.empty()) rig.dialogs.ExpectMessageBox(Win32::IDOK);
    rig.Window().DoCmd_SaveSelImg(false, 1, -1);
    EXPECT_EQ(rig.BoxTexts().size(), boxes + (c.box.empty() ? 0 : 1));
    if (!c.box.empty()) {
      EXPECT_EQ(rig.BoxTexts().back(), c.box);
    }
    EXPECT_EQ(rig.ImageFile(1), c.after);
  }
  EXPECT_TRUE(SameBytes(photo, rig.PrjFolder() + "b.JPG"));
}

TEST(TProjectFormFormCloseQuery, YesClosesOnlyWhenTheSaveSucceeded) {
  TProjectWindowRig rig;
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.Path("x/p.bmp"), 8, 8));
  std::filesystem::remove_all(rig.PrjFolder());
  rig.dialogs.ExpectMessageBox(Win32::IDYES);
  rig.dialogs.ExpectMessageBox(Win32::IDOK); // the save fails
  EXPECT_FALSE(rig.Window().FormCloseQuery());
  EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{"#4485 site.vpj\n\n#4463\n#4464", kSaveFailure}));
  rig.dialogs.ExpectMessageBox(Win32::IDCANCEL);
  EXPECT_FALSE(rig.Window().FormCloseQuery());
  rig.dialogs.ExpectMessageBox(Win32::IDNO);
  EXPECT_TRUE(rig.Window().FormCloseQuery());
}

TEST(TProjectFormDestructor, TheProjectJoinsTheRecentListWhichKeepsTen) {
  TProjectWindowRig rig;
  for (int k = 0; k < 12; ++k) AppGlobals->MRUFileList.Add(("/old/" + std::to_string(k) + ".vpj").c_str());
  delete ProjectForm.data();
  EXPECT_EQ(AppGlobals->MRUFileList.Count(), kMaxRecentProjects);
  char first[256] = {};
  AppGlobals->MRUFileList.Get(0, first);
  EXPECT_EQ(std::string(first), rig.PrjFolder() + "site.vpj");
}

} // namespace
} // namespace Vantor
