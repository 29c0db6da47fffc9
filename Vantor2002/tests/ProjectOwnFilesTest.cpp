// The program writes, copies and deletes only the files the project owns: every path that makes a file
// in a folder (the copy of an added photo, the copies of "Save as", "Save image as") leaves every other
// file of that folder as it was, takes no name the project records, and writes nothing into the
// temporary folder; the search for a moved photo writes nothing at all; a deletion deletes only in the
// project's own folder; a project opened by a bare name has the folder it lies in as its folder.
#include "dialogs/TProjectFormImp.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <QTreeWidget>
#include <gtest/gtest.h>

#include "TProjectFormFixtures.h"
#include "Vcl/tests/TempFolder.h"
#include "Win32/MessageBox.h"
#include "dialogs/ProjectFormMessages.h"
#include "shell/TMainForm.h"
#include "shell/TProjectForm.h"

namespace Vantor {
namespace {

using OrtivexTest::ReadBytes;
using OrtivexTest::WriteBytes;
using ProjectFormText::Msg;
using VantorTesting::FolderFiles;
using VantorTesting::TProjectWindowRig;

// TMPDIR names an empty folder of its own while the scope lives: whatever the program puts in the
// temporary folder shows there.
class TWatchedTmpDir {
public:
  TWatchedTmpDir() : had_(std::getenv("TMPDIR") != nullptr) {
    if (had_) saved_ = std::getenv("TMPDIR");
    ::setenv("TMPDIR", folder_.Path().c_str(), 1);
  }
  ~TWatchedTmpDir() {
    if (had_) ::setenv("TMPDIR", saved_.c_str(), 1);
    else ::unsetenv("TMPDIR");
  }
  TWatchedTmpDir(const TWatchedTmpDir&) = delete;
  TWatchedTmpDir& operator=(const TWatchedTmpDir&) = delete;
  std::map<std::string, std::string> Files() const { return FolderFiles(folder_.Path().string()); }

private:
  OrtivexTest::TTempFolder folder_;
  bool had_;
  std::string saved_;
};

// A photo chosen in another folder and copied into the project folder keeps its name only where no
// file has it and the project records none of it: over the user's own file of that name (camera names
// repeat from card to card) and over a name the project records whose file is gone, it takes the next
// numbered name and says so. The user's files stay as they were, no two images name one file, and the
// saved project, reopened, names what lies on the disk.
TEST(ProjectOwnFiles, TheCopyOfAnAddedPhotoNeverTakesAFileOrARecordedName) {
  struct Case {
    const char* what;
    bool userFile;     // the user's own IMG_0001.JPG lies in the project folder
    bool recordedGone; // an image of the project names prj/IMG_0001.JPG, whose file is gone
    const char* copy;
  };
  const Case kCases[] = {
      {"a free name", false, false, "IMG_0001.JPG"},
      {"the user's own file", true, false, "IMG_0001_1.JPG"},
      {"a recorded name whose file is gone", false, true, "IMG_0001_1.JPG"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TProjectWindowRig rig;
    const std::string photo = TProjectWindowRig::MakeImage(rig.Path("card2/IMG_0001.JPG"), 24, 16, "blue");
    const std::string same = rig.PrjFolder() + "IMG_0001.JPG";
    if (c.recordedGone) {
      rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(same, 24, 16, "red"));
      std::filesystem::remove(same);
    }
    if (c.userFile) WriteBytes(same, "the user's own photo");
    const auto before = FolderFiles(rig.PrjFolder());
    const bool renamed = std::string(c.copy) != "IMG_0001.JPG";
    rig.dialogs.ExpectOpenFileName({photo, 1, {photo}});
    rig.dialogs.ExpectMessageBox(Win32::IDYES); // copy it into the project folder
    if (renamed) rig.dialogs.ExpectMessageBox(Win32::IDOK);
    std::map<std::string, std::string> temporary;
    {
      const TWatchedTmpDir tmp;
      rig.Window().DoCmd_AddSrcImage("");
      temporary = tmp.Files();
    }
    EXPECT_EQ(temporary, (std::map<std::string, std::string>{}));
    std::vector<std::string> boxes{"#4550"};
    if (renamed) boxes.push_back(Msg(22980) + "\n" + Msg(22981, {"IMG_0001.JPG", c.copy}));
    EXPECT_EQ(rig.BoxTexts(), boxes);
    auto after = before;
    after[c.copy] = ReadBytes(photo);
    EXPECT_EQ(FolderFiles(rig.PrjFolder()), after);
    const uint32_t added = c.recordedGone ? 2 : 1;
    EXPECT_EQ(rig.ImageFile(added), rig.PrjFolder() + c.copy);
    if (c.recordedGone) {
      EXPECT_EQ(rig.ImageFile(1), same) << "the first image keeps its name";
    }

    ASSERT_EQ(rig.Window().SavePrj(false), 1);
    if (c.recordedGone) rig.dialogs.ExpectMessageBox(Win32::IDOK); // its photo is not there, and said
    rig.ReopenThroughMainWindow();
    EXPECT_EQ(rig.ImageFile(added), rig.PrjFolder() + c.copy);
    EXPECT_EQ(ReadBytes(rig.ImageFile(added)), ReadBytes(photo));
    if (c.userFile) {
      EXPECT_EQ(ReadBytes(same), "the user's own photo");
    }
  }
}

// "Save as" into a folder that holds a file of an image's name, answered Yes to copying the images: the
// copy takes a numbered name, says so, and the file there stays as it was; the folder the project came
// from is not touched.
TEST(ProjectOwnFiles, SaveAsIntoAFolderWithASameNamedFileNeverReplacesIt) {
  TProjectWindowRig rig;
  const std::string photo = TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 8, 8);
  rig.Window().DoCmd_AddSrcImage(photo);
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  std::filesystem::create_directories(rig.Path("other"));
  WriteBytes(rig.Path("other/p.bmp"), "the user's own p.bmp");
  const auto origin = FolderFiles(rig.PrjFolder());
  const auto other = FolderFiles(rig.Path("other"));
  rig.dialogs.ExpectSaveFileName({rig.Path("other/site.vpj"), 1});
  rig.dialogs.ExpectMessageBox(Win32::IDYES);
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  {
    const TWatchedTmpDir tmp;
    EXPECT_EQ(rig.Window().SavePrj(true), 1);
    EXPECT_EQ(tmp.Files(), (std::map<std::string, std::string>{}));
  }
  EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{"#4551", Msg(22980) + "\n" + Msg(22981, {"p.bmp", "p_1.bmp"})}));
  EXPECT_EQ(rig.ImageFile(1), rig.Path("other/p_1.bmp"));
  EXPECT_EQ(FolderFiles(rig.PrjFolder()), origin);
  const auto now = FolderFiles(rig.Path("other"));
  EXPECT_EQ(now.at("p.bmp"), other.at("p.bmp"));
  EXPECT_EQ(now.at("p_1.bmp"), ReadBytes(photo));
  EXPECT_EQ(now.size(), 3u) << "the project, the user's file and the copy";
}

// "Save image as" onto a name the project records whose file is gone (another image's): refused naming
// it, as onto another image's file that is there; no file is made, the image keeps its file. A new
// name is made; a file of the user's that the dialog asked about is replaced, as the user chose.
TEST(ProjectOwnFiles, SaveImageAsNeverPutsTwoImagesOnOneFile) {
  struct Case { const char* what; const char* target; bool gone; bool saved; };
  const Case kCases[] = {
      {"a recorded name whose file is gone", "b.bmp", true, false},
      {"another image's file", "b.bmp", false, false},
      {"the project's own file", "site.vpj", false, false},
      {"a new name", "c.bmp", false, true},
      {"the user's file the dialog asked about", "mine.bmp", false, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TProjectWindowRig rig;
    const std::string a = TProjectWindowRig::MakeImage(rig.PrjFolder() + "a.bmp", 8, 8, "red");
    const std::string b = TProjectWindowRig::MakeImage(rig.PrjFolder() + "b.bmp", 8, 8, "green");
    rig.Window().DoCmd_AddSrcImage(a);
    rig.Window().DoCmd_AddSrcImage(b);
    ASSERT_EQ(rig.Window().SavePrj(false), 1);
    if (c.gone) std::filesystem::remove(b);
    WriteBytes(rig.PrjFolder() + "mine.bmp", "the user's own file");
    const auto before = FolderFiles(rig.PrjFolder());
    const std::string target = rig.PrjFolder() + c.target;
    rig.Select({1, -1});
    rig.dialogs.ExpectSaveFileName({target, 1});
    if (!c.saved) rig.dialogs.ExpectMessageBox(Win32::IDOK);
    rig.Window().ProcessOnClick(304);
    if (!c.saved) {
      EXPECT_EQ(rig.BoxTexts(), std::vector<std::string>{Msg(22982, {target})});
      EXPECT_EQ(FolderFiles(rig.PrjFolder()), before);
      EXPECT_EQ(rig.ImageFile(1), a);
      continue;
    }
    EXPECT_TRUE(rig.BoxTexts().empty());
    auto after = before;
    after[c.target] = ReadBytes(a);
    EXPECT_EQ(FolderFiles(rig.PrjFolder()), after);
    EXPECT_EQ(rig.ImageFile(1), target);
  }
}

// A project folder copied whole (cp -a) and the copy opened: its images are read from the original's
// folder, and the opening's note says so; deleting its computed image leaves the original's file where
// it is, and says so. Nothing of the original's folder changes.
TEST(ProjectOwnFiles, ACopiedProjectFolderNeverDeletesTheOriginalsFiles) {
  TProjectWindowRig rig;
  const std::string photo = TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 8, 8);
  rig.Window().DoCmd_AddSrcImage(photo);
  const uint32_t computed = rig.AddComputed(1, TProjectWindowRig::MakeImage(rig.PrjFolder() + "p_R1.bmp", 8, 8));
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  const std::string copy = rig.Path("copy") + "/";
  VantorTesting::CommandOutput("cp -a '" + rig.PrjFolder() + "' '" + rig.Path("copy") + "'");
  const auto original = FolderFiles(rig.PrjFolder());

  ASSERT_TRUE(rig.Main().CloseAllWindows(/*askUser=*/false));
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.Main().DoCmd_FileOpen(copy + "site.vpj", -1);
  auto* window = dynamic_cast<TProjectFormImp*>(ProjectForm.data());
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(rig.dialogs.Calls().size(), 1u);
  EXPECT_EQ(rig.dialogs.Calls()[0].text, Msg(22984) + "\n\n" + Msg(22985, {rig.PrjFolder() + "p.bmp", copy + "p.bmp"}) +
                                             "\n" + Msg(22985, {rig.PrjFolder() + "p_R1.bmp", copy + "p_R1.bmp"}));

  window->PrjTV().setCurrentItem(window->FindPrjTVNodeByData({1, computed}));
  rig.dialogs.ExpectMessageBox(Win32::IDOK); // delete it
  rig.dialogs.ExpectMessageBox(Win32::IDOK); // its file is left where it is
  window->DoCmd_DelSelPrjItem();
  EXPECT_EQ(rig.BoxTexts().back(), Msg(22983) + "\n" + rig.PrjFolder() + "p_R1.bmp");
  EXPECT_EQ(FolderFiles(rig.PrjFolder()), original);
  EXPECT_TRUE(std::filesystem::exists(copy + "p_R1.bmp"));
}

// A project opened by its bare name, typed in its own folder, has that folder as its folder: its new
// files go beside it, never into the temporary folder.
TEST(ProjectOwnFiles, AProjectOpenedByItsBareNameHasItsOwnFolder) {
  TProjectWindowRig rig;
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  ASSERT_TRUE(rig.Main().CloseAllWindows(/*askUser=*/false));
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(rig.PrjFolder());
  rig.Main().DoCmd_FileOpen("site.vpj", -1);
  std::filesystem::current_path(before);
  auto* window = dynamic_cast<TProjectFormImp*>(ProjectForm.data());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetPrjFileName(), std::filesystem::canonical(rig.PrjFolder()).string() + "/site.vpj");
  const auto beside = FolderFiles(rig.PrjFolder());
  // A photo added with a copy goes beside the project.
  const std::string photo = TProjectWindowRig::MakeImage(rig.Path("card/q.bmp"), 8, 8);
  rig.dialogs.ExpectOpenFileName({photo, 1, {photo}});
  rig.dialogs.ExpectMessageBox(Win32::IDYES);
  {
    const TWatchedTmpDir tmp;
    window->DoCmd_AddSrcImage("");
    EXPECT_EQ(tmp.Files(), (std::map<std::string, std::string>{}));
  }
  auto after = beside;
  after["q.bmp"] = ReadBytes(photo);
  EXPECT_EQ(FolderFiles(rig.PrjFolder()), after);
}

// A photo moved beside the project is judged by its thumbnail coded as the project file codes it: coded
// in memory, with no file made beside the project or in the temporary folder.
TEST(ProjectOwnFiles, TheThumbnailOfAMovedPhotoIsCodedInMemory) {
  TProjectWindowRig rig;
  const std::string photo = TProjectWindowRig::MakeImage(rig.Path("card/p.jpg"), 24, 16, "blue");
  rig.Window().DoCmd_AddSrcImage(photo);
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  std::filesystem::rename(photo, rig.PrjFolder() + "p.jpg");
  const auto before = FolderFiles(rig.PrjFolder());
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  {
    const TWatchedTmpDir tmp;
    rig.ReopenThroughMainWindow();
    EXPECT_EQ(tmp.Files(), (std::map<std::string, std::string>{}));
  }
  EXPECT_EQ(rig.ImageFile(1), rig.PrjFolder() + "p.jpg") << "the same picture, taken";
  EXPECT_EQ(FolderFiles(rig.PrjFolder()), before);
}

} // namespace
} // namespace Vantor
