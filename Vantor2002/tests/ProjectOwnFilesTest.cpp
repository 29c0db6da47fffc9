// The program writes, copies and deletes only the files the project owns: every path that makes a file
// in a folder (the copy of an added photo, the copies of "Save as", "Save image as") leaves every other
// file of that folder as it was, takes no name the project records, and writes nothing into the
// temporary folder; the search for a moved photo writes nothing at all; a deletion deletes only the
// project's own files (in its folder, named by no other project there), and says what it left and what it
// could not delete; a turn or crop of a file another project names goes to a new file; every write to a
// file the user names refuses the project's files; a project opened by a bare name has the folder it lies
// in as its folder.
#include "dialogs/TProjectFormImp.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QTreeWidget>
#include <gtest/gtest.h>

#include "Fundal/testing/FileSystemFaults.h"
#include "Fundal/testing/PlainUserScope.h"
#include "PrintTestSupport.h"
#include "TProjectFormFixtures.h"
#include "Toolra/CheckedFormat.h"
#include "Toolra/FileNames.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorSrcImage.h"
#include "Vcl/tests/TempFolder.h"
#include "Win32/MessageBox.h"
#include "dialogs/ProjectFormMessages.h"
#include "dialogs/ProjectPaths.h"
#include "imagewindows/TBaseImageForm.h"
#include "imagewindows/TRectifiedImageForm.h"
#include "shell/PrinterSetup.h"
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
  EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{rig.CopiesQuestion(),
                                                      Msg(22980) + "\n" + Msg(22981, {"p.bmp", "p_1.bmp"})}));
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
  struct Case { const char* what; const char* target; bool gone; bool saved; uint32_t refusal; };
  const Case kCases[] = {
      {"a recorded name whose file is gone", "b.bmp", true, false, 23001},
      {"another image's file", "b.bmp", false, false, 23001},
      {"the project's own file", "site.vpj", false, false, 23000},
      {"a new name", "c.bmp", false, true, 0},
      {"the user's file the dialog asked about", "mine.bmp", false, true, 0},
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
    if (!c.saved) {
      rig.dialogs.ExpectMessageBox(Win32::IDOK);
      rig.dialogs.ExpectSaveFileName({}); // the dialog, still open: cancelled
    }
    rig.Window().ProcessOnClick(304);
    if (!c.saved) {
      EXPECT_EQ(rig.BoxTexts(), std::vector<std::string>{Msg(c.refusal, {target})});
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

// The size ImageMagick reads of a picture file, "<width>x<height>".
std::string PictureSize(const std::string& path) {
  return VantorTesting::CommandOutput("identify -format '%wx%h' '" + path + "'");
}

// The file the project of `window` names for the computed image `cmpId` of the source image `srcId`.
std::string ImageFileOf(TProjectFormImp& window, uint32_t srcId, uint32_t cmpId) {
  VantorLib::IVantorSrcImage* heldSource = nullptr;
  if (window.Project()->GetSourceImageByID(srcId, &heldSource) != Fundal::kOk) return {};
  const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
  VantorLib::IVantorCmpImage* heldComputed = nullptr;
  if (source->GetComputedImageByID(cmpId, &heldComputed) != Fundal::kOk) return {};
  const auto computed = Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(heldComputed);
  char name[256] = {};
  computed->GetFileName(name, nullptr);
  return name;
}

// The backup name of the file name `name`.
std::string BackupOf(const std::string& name) {
  char backup[Toolra::kFileNameBufferSize] = {};
  return Toolra::MakeBackupName(name.c_str(), backup);
}

// The open project window (after an opening through the main window).
TProjectFormImp& OpenWindow() {
  auto* window = dynamic_cast<TProjectFormImp*>(ProjectForm.data());
  EXPECT_NE(window, nullptr);
  return *window;
}

// The project `file` opened through the main window in place of the one open.
TProjectFormImp& OpenThroughMainWindow(TProjectWindowRig& rig, const std::string& file) {
  EXPECT_TRUE(rig.Main().CloseAllWindows(/*askUser=*/false));
  rig.Main().DoCmd_FileOpen(file, -1);
  return OpenWindow();
}

// A variant saved beside the original ("Save as" site_v2.vpj in the same folder, how users keep versions)
// names the same computed files. A computed image deleted, one turned and one cropped through either
// project leave every file the other names as it was: the deletion leaves the file and its question and
// its note name the project that uses it; the turn and the crop go to new files of the acting project,
// which the question names. The other project, reopened, finds each picture at its size under its
// drawing.
TEST(ProjectOwnFiles, AVariantSavedBesideNeverChangesTheOthersFiles) {
  for (const bool variantActs : {true, false}) {
    SCOPED_TRACE(variantActs ? "the variant acts" : "the original acts");
    TProjectWindowRig rig;
    const std::string prj = rig.PrjFolder();
    rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(prj + "p.bmp", 8, 8));
    const uint32_t deleted = rig.AddComputed(1, TProjectWindowRig::MakeImage(prj + "p_R1.bmp", 40, 30, "green"));
    const uint32_t turned = rig.AddComputed(1, TProjectWindowRig::MakeImage(prj + "p_R2.bmp", 40, 30, "blue"));
    const uint32_t cropped = rig.AddComputed(1, TProjectWindowRig::MakeImage(prj + "p_R3.bmp", 40, 30, "yellow"));
    ASSERT_EQ(rig.Window().SavePrj(false), 1);
    rig.dialogs.ExpectSaveFileName({prj + "site_v2.vpj", 1});
    ASSERT_EQ(rig.Window().SavePrj(true), 1);
    const std::string site = prj + "site.vpj", variant = prj + "site_v2.vpj";
    const std::string other = variantActs ? site : variant;
    TProjectFormImp& window = variantActs ? OpenThroughMainWindow(rig, variant) : OpenThroughMainWindow(rig, site);
    const auto before = FolderFiles(prj);
    const std::size_t boxes = rig.BoxTexts().size();

    window.PrjTV().setCurrentItem(window.FindPrjTVNodeByData({1, deleted}));
    rig.dialogs.ExpectMessageBox(Win32::IDOK); // delete it
    rig.dialogs.ExpectMessageBox(Win32::IDOK); // its file is left, named by the other
    window.DoCmd_DelSelPrjItem();
    auto* turning = dynamic_cast<TRectifiedImageForm*>(window.OpenCmpImageForm(1, turned));
    ASSERT_NE(turning, nullptr);
    rig.dialogs.ExpectMessageBox(Win32::IDOK);
    turning->ProcessOnClick(414);
    auto* cropping = dynamic_cast<TRectifiedImageForm*>(window.OpenCmpImageForm(1, cropped));
    ASSERT_NE(cropping, nullptr);
    rig.dialogs.ExpectMessageBox(Win32::IDOK);
    cropping->CropImage(0, 0, 19, 14);
    // The tree names the files the project now records, its numbers kept.
    for (const auto& [id, name] : {std::pair{turned, "p_R2_1.bmp"}, std::pair{cropped, "p_R3_1.bmp"}}) {
      const QTreeWidgetItem* node = window.FindPrjTVNodeByData({1, id});
      ASSERT_NE(node, nullptr);
      EXPECT_TRUE(node->text(0).endsWith(QStringLiteral(": ") + QString::fromLatin1(name))) << node->text(0).toStdString();
    }

    const auto text = [](uint32_t id, std::initializer_list<Toolra::TFormatArg> args) {
      return Toolra::FormatChecked(GetAppMessage(id), args);
    };
    const std::string lines = GetAppMessage(6208) + GetAppMessage(6209);
    const std::vector<std::string> expected{
        Msg(4488) + "\n\n" + Msg(23003, {prj + "p_R1.bmp", other}) + "\n" + Msg(4490),
        Msg(23005) + "\n" + Msg(23006, {prj + "p_R1.bmp", other}),
        GetAppMessage(6211) + text(23010, {prj + "p_R2_1.bmp", prj + "p_R2.bmp", other}) + lines,
        GetAppMessage(6205) + text(23010, {prj + "p_R3_1.bmp", prj + "p_R3.bmp", other}) + lines,
    };
    const std::vector<std::string> shown = rig.BoxTexts();
    ASSERT_GE(shown.size(), boxes);
    EXPECT_EQ(std::vector<std::string>(shown.begin() + static_cast<std::ptrdiff_t>(boxes), shown.end()), expected);
    // Every file but the acting project's own (and its backup) as it was; the turn and the crop in new
    // files, which the acting project names.
    auto after = FolderFiles(prj);
    const std::string acting = FileNameOf(variantActs ? variant : site);
    EXPECT_EQ(PictureSize(prj + "p_R2_1.bmp"), "30x40");
    EXPECT_EQ(PictureSize(prj + "p_R3_1.bmp"), "20x15");
    for (const std::string& name : {acting, BackupOf(acting), std::string("p_R2_1.bmp"), std::string("p_R3_1.bmp")}) {
      after.erase(name);
    }
    auto unchanged = before;
    unchanged.erase(acting);
    unchanged.erase(BackupOf(acting));
    EXPECT_EQ(after, unchanged);
    TProjectFormImp& reopened = OpenThroughMainWindow(rig, prj + acting);
    EXPECT_EQ(ImageFileOf(reopened, 1, turned), prj + "p_R2_1.bmp");
    EXPECT_EQ(ImageFileOf(reopened, 1, cropped), prj + "p_R3_1.bmp");

    // The other project names its three files, each at its size.
    TProjectFormImp& others = OpenThroughMainWindow(rig, other);
    for (const auto& [id, name] : {std::pair{deleted, "p_R1.bmp"}, std::pair{turned, "p_R2.bmp"}, std::pair{cropped, "p_R3.bmp"}}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(ImageFileOf(others, 1, id), prj + name);
      EXPECT_EQ(PictureSize(prj + name), "40x30");
      EXPECT_EQ(ReadBytes(prj + name), before.at(name));
    }
  }
}

// A turn and a crop of a computed file a variant beside names go to a new numbered file, whose path
// here passes the 255 bytes an image's record holds, which would cut it and name another file. Each is
// refused before its question, saying why; the drawing and the picture are undone, and every file of
// the folder stays as it was.
TEST(ProjectOwnFiles, ATurnOrCropToANewFileTooLongToRecordWritesNothing) {
  struct TChange {
    const char* name;
    uint32_t head;
    void (*make)(TRectifiedImageForm&);
  };
  const TChange kChanges[] = {
      {"turn", 6200, [](TRectifiedImageForm& form) { form.ProcessOnClick(414); }},
      {"crop", 6204, [](TRectifiedImageForm& form) { form.CropImage(0, 0, 19, 14); }},
  };
  for (const TChange& change : kChanges) {
    SCOPED_TRACE(change.name);
    TProjectWindowRig rig;
    const std::string prj = rig.PrjFolder();
    rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(prj + "p.bmp", 8, 8));
    // Its own path is 255 bytes; the numbered name beside it ("..._1.bmp") two more.
    const std::string file = prj + std::string(255 - prj.size() - 4, 'r') + ".bmp";
    const uint32_t computed = rig.AddComputed(1, TProjectWindowRig::MakeImage(file, 40, 30, "blue"));
    ASSERT_EQ(ImageFileOf(rig.Window(), 1, computed), file);
    ASSERT_EQ(rig.Window().SavePrj(false), 1);
    rig.dialogs.ExpectSaveFileName({prj + "site_v2.vpj", 1});
    ASSERT_EQ(rig.Window().SavePrj(true), 1);
    TProjectFormImp& window = OpenThroughMainWindow(rig, prj + "site_v2.vpj");
    const auto before = FolderFiles(prj);
    const std::size_t boxes = rig.BoxTexts().size();

    auto* form = dynamic_cast<TRectifiedImageForm*>(window.OpenCmpImageForm(1, computed));
    ASSERT_NE(form, nullptr);
    rig.dialogs.ExpectMessageBox(Win32::IDOK);
    change.make(*form);

    const std::vector<std::string> shown = rig.BoxTexts();
    ASSERT_EQ(shown.size(), boxes + 1);
    EXPECT_EQ(shown.back(), GetAppMessage(change.head) + GetAppMessage(4491) + "\n" + Msg(ProjectFormText::kMsgPathTooLong, {prj}));
    EXPECT_EQ(ImageFileOf(window, 1, computed), file);
    uint32_t width = 0, height = 0;
    ASSERT_EQ(form->Raster()->GetDimensions(&width, &height), Fundal::kOk);
    EXPECT_EQ(std::pair(width, height), std::pair(40u, 30u));
    EXPECT_EQ(FolderFiles(prj), before);
  }
}

// A source image whose computed images' files do not all go: its question says that the computed
// images are removed and names each of their files, deleted or staying and why (one a variant saved
// beside names, one of another folder); Cancel changes nothing, OK does as the question said. The
// question used to say that all their files were deleted.
TEST(ProjectOwnFiles, ASourceImagesQuestionSaysWhatHappensToEachFileOfItsComputedImages) {
  TProjectWindowRig rig;
  const std::string prj = rig.PrjFolder();
  const std::string photo = TProjectWindowRig::MakeImage(prj + "p.bmp", 8, 8);
  rig.Window().DoCmd_AddSrcImage(photo);
  const std::string shared = TProjectWindowRig::MakeImage(prj + "p_R1.bmp", 8, 8);
  const std::string elsewhere = TProjectWindowRig::MakeImage(rig.Path("other/p_R2.bmp"), 8, 8);
  rig.AddComputed(1, shared);
  rig.AddComputed(1, elsewhere);
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  rig.dialogs.ExpectSaveFileName({prj + "site_v2.vpj", 1});
  ASSERT_EQ(rig.Window().SavePrj(true), 1);
  const std::string own = TProjectWindowRig::MakeImage(prj + "p_R3.bmp", 8, 8);
  rig.AddComputed(1, own);
  const auto before = FolderFiles(prj);
  const auto otherBefore = FolderFiles(rig.Path("other"));
  const std::string question = Msg(4486) + "\n" + Msg(23060) + "\n\n" +
                               Msg(23003, {shared, prj + "site.vpj"}) + "\n" + Msg(23004, {elsewhere}) + "\n" +
                               Msg(23061, {own});

  rig.Select({1, -1});
  rig.dialogs.ExpectMessageBox(Win32::IDCANCEL);
  rig.Window().DoCmd_DelSelPrjItem();
  EXPECT_EQ(rig.BoxTexts().back(), question);
  EXPECT_EQ(FolderFiles(prj), before);
  EXPECT_NE(rig.Window().FindPrjTVNodeByData({1, -1}), nullptr);

  rig.dialogs.ExpectMessageBox(Win32::IDOK); // remove it
  rig.dialogs.ExpectMessageBox(Win32::IDOK); // the files left
  rig.Window().DoCmd_DelSelPrjItem();
  const std::vector<std::string> shown = rig.BoxTexts();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[1], question);
  EXPECT_EQ(shown[2], Msg(22983) + "\n" + elsewhere + "\n\n" + Msg(23005) + "\n" + Msg(23006, {shared, prj + "site.vpj"}));
  EXPECT_EQ(rig.Window().FindPrjTVNodeByData({1, -1}), nullptr);
  auto after = before;
  after.erase("p_R3.bmp");
  EXPECT_EQ(FolderFiles(prj), after);
  EXPECT_EQ(FolderFiles(rig.Path("other")), otherBefore);
}

// A delete in a read-only folder (a read-only disk, a folder the user may not change): the image leaves
// the project as the question said, and the note says that its file could not be deleted, why, and that
// it stays. Nothing else changes.
TEST(ProjectOwnFiles, ADeleteTheFolderRefusesIsSaidWithItsCause) {
  for (const int refusal : {EROFS, EACCES}) {
  SCOPED_TRACE(refusal);
  TProjectWindowRig rig;
  const std::string prj = rig.PrjFolder();
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(prj + "p.bmp", 8, 8));
  const uint32_t computed = rig.AddComputed(1, TProjectWindowRig::MakeImage(prj + "p_R1.bmp", 8, 8));
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  const auto before = FolderFiles(prj);
  rig.Select({1, computed});
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  {
    const Fundal::Testing::TFileSystemFaultScope readOnly(Fundal::Testing::TFileSystemFault::kDeletesFail, refusal);
    rig.Window().DoCmd_DelSelPrjItem();
  }
  EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{Msg(4488) + "\n\n" + Msg(4489) + "\n" + Msg(4490),
                                                      Msg(23007) + "\n" + prj + "p_R1.bmp\n" + Msg(23008, {prj})}));
  EXPECT_EQ(rig.dialogs.Calls().back().type, Win32::MB_OK | Win32::MB_ICONWARNING);
  EXPECT_EQ(FolderFiles(prj), before);
  EXPECT_EQ(rig.Window().FindPrjTVNodeByData({1, computed}), nullptr);
  }
}

// Every path that writes a file the user names (the vector export as DXF, DWG and DMP, a print to a
// file, "Save image as", "Save as") refuses the project's own file and the file of an image of the
// project, before anything is written, with one box naming it; every file of the folder stays as it
// was. A save after it finds its file as it left it ("changed by another program" is not asked). "Save
// as" may name the project's own file: that is a save of the project itself. A name chosen in a file
// dialog is refused over the dialog, as the user confirms it (before the dialog's own question whether
// to replace the file), and the dialog stays open on it; a print to a file is refused in the printer
// set-up the same way, and again when it prints to a file set up before.
TEST(ProjectOwnFiles, EveryWriteToANamedFileRefusesTheProjectsFiles) {
  enum class TPath { kExportDmp, kExportDxf, kExportDwg, kPrintToFile, kSaveImageAs, kSaveAs };
  struct Case { const char* what; TPath path; };
  const Case kPaths[] = {{"export DMP", TPath::kExportDmp}, {"export DXF", TPath::kExportDxf},
                         {"export DWG", TPath::kExportDwg}, {"print to a file", TPath::kPrintToFile},
                         {"save image as", TPath::kSaveImageAs}, {"save as", TPath::kSaveAs}};
  for (const Case& c : kPaths) {
    for (const char* target : {"site.vpj", "p_R1.bmp", "p.bmp"}) {
      if (c.path == TPath::kSaveAs && std::string(target) == "site.vpj") continue;
      SCOPED_TRACE(std::string(c.what) + " onto " + target);
      TProjectWindowRig rig;
      const std::string prj = rig.PrjFolder();
      rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(prj + "p.bmp", 8, 8));
      const uint32_t computed = rig.AddComputed(1, TProjectWindowRig::MakeImage(prj + "p_R1.bmp", 8, 8));
      ASSERT_EQ(rig.Window().SavePrj(false), 1);
      ASSERT_NE(rig.Window().OpenCmpImageForm(1, computed), nullptr); // an open image's file
      const auto before = FolderFiles(prj);
      const std::string file = prj + target;
      // "Save image as" onto the image's own file does nothing: the photo is saved onto the others.
      rig.Select({1, c.path == TPath::kSaveImageAs ? -1 : int64_t{computed}});
      switch (c.path) {
      case TPath::kExportDmp:
      case TPath::kExportDxf:
      case TPath::kExportDwg: {
        const int type = c.path == TPath::kExportDmp ? 1 : c.path == TPath::kExportDxf ? 2 : 4;
        rig.dialogs.ExpectSaveFileName({file, type});
        rig.dialogs.ExpectMessageBox(Win32::IDOK);
        rig.dialogs.ExpectSaveFileName({}); // the dialog, still open: cancelled
        rig.Window().ProcessOnClick(151);
        break;
      }
      case TPath::kPrintToFile:
        VantorTesting::UsePdfAsCurrentPrinter(file, 72);
        rig.dialogs.ExpectMessageBox(Win32::IDOK);
        rig.Window().PrintImage(1, computed);
        FreeCurrentPrinter();
        break;
      case TPath::kSaveImageAs:
        if (std::string(target) == "p.bmp") continue;
        rig.dialogs.ExpectSaveFileName({file, 1});
        rig.dialogs.ExpectMessageBox(Win32::IDOK);
        rig.dialogs.ExpectSaveFileName({});
        rig.Window().ProcessOnClick(305);
        break;
      case TPath::kSaveAs:
        rig.dialogs.ExpectSaveFileName({file, 1});
        rig.dialogs.ExpectMessageBox(Win32::IDOK);
        rig.dialogs.ExpectSaveFileName({}); // the dialog again: cancelled
        EXPECT_EQ(rig.Window().SavePrj(true), 0);
        break;
      }
      const uint32_t message = std::string(target) == "site.vpj" ? 23000 : 23001;
      EXPECT_EQ(rig.BoxTexts(), std::vector<std::string>{Msg(message, {file})});
      for (const VantorTesting::TDialogCall& call : rig.dialogs.Calls())
        if (call.kind == "MessageBox") {
          EXPECT_EQ(call.type, Win32::MB_OK | Win32::MB_ICONERROR);
          EXPECT_EQ(call.over, c.path == TPath::kPrintToFile ? "" : "GetSaveFileName") << "refused after the dialog";
        }
      EXPECT_EQ(FolderFiles(prj), before);
      EXPECT_EQ(rig.Window().SavePrj(false), 1);
      EXPECT_EQ(rig.BoxTexts().size(), 1u) << "the save asked nothing";
    }
  }
}

// A project file reached through a link: its name is the file the system opened, and the folder where
// it claims its new files is the folder that owns them. A rectified image added there is written beside
// the name and deleted with its image; every other file stays as it was.
TEST(ProjectOwnFiles, AProjectReachedThroughALinkOwnsTheFilesItMakes) {
  struct Case { const char* what; bool fileLink; };
  for (const Case& c : {Case{"the project file a link", true}, Case{"a folder link and ..", false}}) {
    SCOPED_TRACE(c.what);
    TProjectWindowRig rig;
    const std::string prj = rig.PrjFolder();
    rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(prj + "p.bmp", 8, 8));
    ASSERT_EQ(rig.Window().SavePrj(false), 1);
    std::string opened, folder;
    if (c.fileLink) {
      // prj/site.vpj names the file in store/.
      std::filesystem::create_directory(rig.Path("store"));
      std::filesystem::rename(prj + "site.vpj", rig.Path("store/site.vpj"));
      std::filesystem::create_symlink(rig.Path("store/site.vpj"), prj + "site.vpj");
      opened = prj + "site.vpj";
      folder = prj;
    } else {
      // link/.. is prj/deep, which the name taken apart as text ("site.vpj" beside the link) is not.
      std::filesystem::create_directories(prj + "deep/er");
      std::filesystem::create_directory_symlink(prj + "deep/er", rig.Path("link"));
      std::filesystem::rename(prj + "site.vpj", prj + "deep/site.vpj");
      opened = rig.Path("link") + "/../site.vpj";
      folder = std::filesystem::canonical(prj + "deep").string() + "/";
    }
    TProjectFormImp& window = OpenThroughMainWindow(rig, opened);
    EXPECT_EQ(FolderOf(window.GetPrjFileName()), folder);
    const auto before = FolderFiles(rig.Path(""));
    Pixora::IRasterImage* raster = nullptr;
    ASSERT_EQ(window.LoadImageFromFile(prj + "p.bmp", &raster), Fundal::kOk);
    const auto held = Fundal::TRefPtr<Pixora::IRasterImage>::Adopt(raster);
    VantorLib::IVantorSrcImage* heldSource = nullptr;
    ASSERT_EQ(window.Project()->GetSourceImageByID(1, &heldSource), Fundal::kOk);
    const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
    uint32_t computed = 0;
    ASSERT_EQ(window.AddRectifiedImgToPrj(source.get(), raster, &computed), Fundal::kOk);
    EXPECT_EQ(ImageFileOf(window, 1, computed), folder + "p_R1.bmp");
    EXPECT_EQ(FolderFiles(rig.Path("")).size(), before.size() + 1);
    window.PrjTV().setCurrentItem(window.FindPrjTVNodeByData({1, computed}));
    rig.dialogs.ExpectMessageBox(Win32::IDOK);
    window.DoCmd_DelSelPrjItem();
    EXPECT_EQ(rig.BoxTexts().back(), Msg(4488) + "\n\n" + Msg(4489) + "\n" + Msg(4490));
    EXPECT_EQ(FolderFiles(rig.Path("")), before);
  }
}


// How the file of the source image `srcId` (and its computed image `cmpId`) came to the project.
VantorLib::TFileOrigin ImageOrigin(TProjectFormImp& window, uint32_t srcId, int64_t cmpId = -1) {
  VantorLib::IVantorSrcImage* heldSource = nullptr;
  EXPECT_EQ(window.Project()->GetSourceImageByID(srcId, &heldSource), Fundal::kOk);
  const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
  if (cmpId < 0) return VantorLib::FileOriginOf(source.get());
  VantorLib::IVantorCmpImage* heldComputed = nullptr;
  EXPECT_EQ(source->GetComputedImageByID(static_cast<uint32_t>(cmpId), &heldComputed), Fundal::kOk);
  const auto computed = Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(heldComputed);
  return VantorLib::FileOriginOf(computed.get());
}

std::string Lines(std::initializer_list<uint32_t> ids) {
  std::string text;
  for (const uint32_t id : ids) text += GetAppMessage(id);
  return text;
}

// Every file of `folder` but the project's own and its backup, which a save rewrites.
std::map<std::string, std::string> FilesButTheProjects(const std::string& folder) {
  auto files = FolderFiles(folder);
  files.erase("site.vpj");
  files.erase(BackupOf("site.vpj"));
  return files;
}

// Adds the photo p.bmp and its computed image p_R1.bmp (40 x 30, made by the project) to the project
// and saves it; answers the computed image's identifier.
uint32_t AddPhotoAndComputed(TProjectWindowRig& rig) {
  const std::string prj = rig.PrjFolder();
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(prj + "p.bmp", 8, 8));
  const uint32_t computed = rig.AddComputed(1, TProjectWindowRig::MakeImage(prj + "p_R1.bmp", 40, 30, "green"));
  EXPECT_EQ(rig.Window().SavePrj(false), 1);
  return computed;
}

// A photo the user put in the project's folder, added where it lies (no copy: the project made nothing),
// then turned or cropped: the photo's bytes stay as they were, the change goes to a new file the project
// claims and records as its own (made), and the question says so. The project saved and reopened names
// the new file as made. The photo used to be re-encoded in place, its EXIF lost.
TEST(ProjectOwnFiles, APhotoAddedWhereItLiesIsNeverRewrittenItsTurnOrCropGoesToANewFile) {
  struct TChange {
    const char* name;
    uint32_t question;
    const char* size;
    void (*make)(TBaseImageForm&);
  };
  const TChange kChanges[] = {
      {"turn", 6211, "30x40", [](TBaseImageForm& form) { form.ProcessOnClick(414); }},
      {"crop", 6205, "20x15", [](TBaseImageForm& form) { form.CropImage(0, 0, 19, 14); }},
  };
  for (const TChange& change : kChanges) {
    SCOPED_TRACE(change.name);
    TProjectWindowRig rig;
    const std::string prj = rig.PrjFolder();
    const std::string photo = TProjectWindowRig::MakeImage(prj + "p.jpg", 40, 30, "blue");
    rig.Window().DoCmd_AddSrcImage(photo);
    ASSERT_EQ(rig.BoxTexts().size(), 0u) << "a photo in the project's folder is not offered a copy";
    EXPECT_EQ(ImageOrigin(rig.Window(), 1), VantorLib::TFileOrigin::kFound);
    ASSERT_EQ(rig.Window().SavePrj(false), 1);
    const auto before = FilesButTheProjects(prj);
    auto* form = dynamic_cast<TBaseImageForm*>(rig.Window().OpenSrcImageForm(1));
    ASSERT_NE(form, nullptr);
    rig.dialogs.ExpectMessageBox(Win32::IDOK);
    change.make(*form);

    const std::string made = prj + "p_1.jpg";
    EXPECT_EQ(rig.BoxTexts(), std::vector<std::string>{GetAppMessage(change.question) +
                                                       Toolra::FormatChecked(GetAppMessage(23491), {made, photo}) +
                                                       Lines({6208, 6209})});
    auto after = before;
    after["p_1.jpg"] = ReadBytes(made);
    EXPECT_EQ(FilesButTheProjects(prj), after) << "the photo's bytes as they were, the change in a new file";
    EXPECT_EQ(PictureSize(made), change.size);
    EXPECT_EQ(rig.ImageFile(1), made);
    rig.ReopenThroughMainWindow();
    EXPECT_EQ(rig.ImageFile(1), made);
    EXPECT_EQ(ImageOrigin(rig.Window(), 1), VantorLib::TFileOrigin::kMade);
  }
}

// A deletion and a turn whose question is answered after a second program saved a variant beside that
// names the file (a "Save as" in the same folder): whose the file is, is judged again right before the
// write, so the file is kept and unchanged, and the box names the variant; the turn is taken back. The
// answer given at the question used to be acted on: the variant lost its rectified image, or found it
// turned under its unturned drawing.
TEST(ProjectOwnFiles, AFileAVariantCameToNameWhileTheQuestionWasUpIsKept) {
  for (const bool deleting : {true, false}) {
    SCOPED_TRACE(deleting ? "delete" : "turn");
    TProjectWindowRig rig;
    const std::string prj = rig.PrjFolder();
    const uint32_t computed = AddPhotoAndComputed(rig);
    const std::string file = prj + "p_R1.bmp";
    const std::string variant = prj + "site_v2.vpj";
    const auto saveVariant = [&] { std::filesystem::copy_file(prj + "site.vpj", variant); };
    auto before = FolderFiles(prj);
    if (deleting) {
      rig.Select({1, computed});
      rig.dialogs.ExpectMessageBox(Win32::IDOK, saveVariant);
      rig.dialogs.ExpectMessageBox(Win32::IDOK);
      rig.Window().DoCmd_DelSelPrjItem();
      EXPECT_EQ(rig.BoxTexts().back(), Msg(23005) + "\n" + Msg(23006, {file, variant}));
      EXPECT_EQ(rig.Window().FindPrjTVNodeByData({1, computed}), nullptr) << "the image left the project as asked";
    } else {
      auto* form = dynamic_cast<TRectifiedImageForm*>(rig.Window().OpenCmpImageForm(1, computed));
      ASSERT_NE(form, nullptr);
      rig.dialogs.ExpectMessageBox(Win32::IDOK, saveVariant);
      rig.dialogs.ExpectMessageBox(Win32::IDOK);
      form->ProcessOnClick(414);
      EXPECT_EQ(rig.BoxTexts().back(), Toolra::FormatChecked(GetAppMessage(23493), {Msg(23003, {file, variant})}));
      uint32_t width = 0, height = 0;
      ASSERT_EQ(form->Raster()->GetDimensions(&width, &height), Fundal::kOk);
      EXPECT_EQ(std::pair(width, height), std::pair(40u, 30u));
      EXPECT_EQ(rig.ImageFile(1, computed), file);
    }
    before["site_v2.vpj"] = ReadBytes(variant);
    EXPECT_EQ(FolderFiles(prj), before);
  }
}

// A project beside that cannot be read whole (cut in its image lists, or another user's, which this user
// may not read) may name any file of the folder: a deletion keeps the file and a turn goes to a new file,
// and the question and the note say which project could not be read and why. Such a project used to
// count as naming nothing: its files were deleted and turned.
TEST(ProjectOwnFiles, AProjectBesideThatCannotBeReadKeepsEveryFileAndSaysWhy) {
  struct Case { const char* what; bool cut; };
  for (const Case& c : {Case{"cut in its image lists", true}, Case{"not readable", false}}) {
    for (const bool deleting : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (deleting ? ", delete" : ", turn"));
      TProjectWindowRig rig;
      const std::string prj = rig.PrjFolder();
      const uint32_t computed = AddPhotoAndComputed(rig);
      const std::string file = prj + "p_R1.bmp";
      const std::string other = prj + "other.vpj", whole = ReadBytes(prj + "site.vpj");
      WriteBytes(other, c.cut ? whole.substr(0, whole.find("CImL") + 20) : whole);
      if (!c.cut) std::filesystem::permissions(other, std::filesystem::perms::none);
      const std::string why = c.cut ? Msg(23483, {other}) : Msg(23482, {other, std::strerror(EACCES)});
      const auto before = FolderFiles(prj);
      // Run as root, the program reads the other user's file unless it gives up overriding permissions.
      std::optional<Fundal::Testing::TPlainUserScope> plain(std::in_place);
      if (deleting) {
        rig.Select({1, computed});
        rig.dialogs.ExpectMessageBox(Win32::IDOK);
        rig.dialogs.ExpectMessageBox(Win32::IDOK);
        rig.Window().DoCmd_DelSelPrjItem();
        plain.reset();
        const std::string question = Msg(4488) + "\n\n" + Msg(23481, {file, why}) + "\n" + Msg(4490);
        EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{question, Msg(23488) + "\n" + Msg(23489, {file, why})}));
        EXPECT_EQ(FolderFiles(prj), before);
      } else {
        auto* form = dynamic_cast<TRectifiedImageForm*>(rig.Window().OpenCmpImageForm(1, computed));
        ASSERT_NE(form, nullptr);
        rig.dialogs.ExpectMessageBox(Win32::IDOK);
        form->ProcessOnClick(414);
        plain.reset();
        const std::string made = prj + "p_R1_1.bmp";
        const std::string spared = Toolra::FormatChecked(GetAppMessage(23492), {made, file, why});
        EXPECT_EQ(rig.BoxTexts(), std::vector<std::string>{GetAppMessage(6211) + spared + Lines({6208, 6209})});
        auto after = FilesButTheProjects(prj);
        EXPECT_EQ(PictureSize(made), "30x40");
        after.erase("p_R1_1.bmp");
        auto unchanged = before;
        unchanged.erase("site.vpj");
        unchanged.erase(BackupOf("site.vpj"));
        EXPECT_EQ(after, unchanged);
        EXPECT_EQ(rig.ImageFile(1, computed), made);
      }
      std::filesystem::permissions(other, std::filesystem::perms::owner_all);
    }
  }
}

// A project whose records hold paths of a Windows machine (a drive and backslashes) opens with its
// images lying beside it, found by their file names, and the note says so; its images' files then are
// those beside it. They used to be looked for under the whole Windows path as one name.
TEST(ProjectOwnFiles, AProjectRecordedOnWindowsOpensWithItsImagesBesideIt) {
  TProjectWindowRig rig;
  const std::string prj = rig.PrjFolder();
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(prj + "left01.jpg", 24, 16, "blue"));
  VantorLib::IVantorSrcImage* held = nullptr;
  ASSERT_EQ(rig.Project().GetSourceImageByID(1, &held), Fundal::kOk);
  const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(held);
  const std::string recorded = "C:\\Rilievi\\left01.jpg";
  ASSERT_EQ(source->SetFileName(recorded.c_str()), Fundal::kOk);
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  const auto before = FilesButTheProjects(prj);
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.ReopenThroughMainWindow();
  EXPECT_EQ(rig.ImageFile(1), prj + "left01.jpg");
  const std::string note = rig.BoxTexts().back();
  EXPECT_NE(note.find(Msg(23495, {recorded, "left01.jpg"})), std::string::npos) << note;
  EXPECT_EQ(FilesButTheProjects(prj), before);
}

// What a save killed midway left beside the project (a hidden temporary holding a whole project) is no
// project: the files it names are the project's to delete and no box names it; the next opening removes
// it. It used to be named as "the project" that keeps them, and stayed.
TEST(ProjectOwnFiles, AKilledSavesTemporaryIsNoProjectAndTheNextOpeningRemovesIt) {
  TProjectWindowRig rig;
  const std::string prj = rig.PrjFolder();
  const uint32_t computed = AddPhotoAndComputed(rig);
  const std::string leftover = ".~0123456789abcdef-Ab12Cd";
  std::filesystem::copy_file(prj + "site.vpj", prj + leftover);
  auto before = FolderFiles(prj);
  rig.Select({1, computed});
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.Window().DoCmd_DelSelPrjItem();
  EXPECT_EQ(rig.BoxTexts(), std::vector<std::string>{Msg(4488) + "\n\n" + Msg(4489) + "\n" + Msg(4490)});
  before.erase("p_R1.bmp");
  EXPECT_EQ(FolderFiles(prj), before);
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  rig.ReopenThroughMainWindow();
  EXPECT_FALSE(std::filesystem::exists(prj + leftover));
}

// The project's folder renamed while the project is open: a deletion keeps the image's file (nothing can
// tell that no project beside names it) and the question and the note say why. The entry used to go
// with no word, the file staying.
TEST(ProjectOwnFiles, ADeleteAfterTheProjectsFolderWasRenamedSaysWhyTheFileStays) {
  TProjectWindowRig rig;
  const uint32_t computed = AddPhotoAndComputed(rig);
  const std::string folder = FolderOf(rig.Window().GetPrjFileName()), file = rig.ImageFile(1, computed);
  std::filesystem::rename(rig.Path("prj"), rig.Path("renamed"));
  const auto before = FolderFiles(rig.Path("renamed"));
  rig.Select({1, computed});
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.Window().DoCmd_DelSelPrjItem();
  const std::string why = Msg(23485, {folder.substr(0, folder.size() - 1)});
  EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{Msg(4488) + "\n\n" + Msg(23481, {file, why}) + "\n" + Msg(4490),
                                                      Msg(23488) + "\n" + Msg(23489, {file, why})}));
  EXPECT_EQ(FolderFiles(rig.Path("renamed")), before);
  std::filesystem::rename(rig.Path("renamed"), rig.Path("prj"));
}

// A photo without computed images: its deletion's question does not speak of them.
TEST(ProjectOwnFiles, APhotosDeleteQuestionSpeaksOfComputedImagesOnlyWhereItHasSome) {
  TProjectWindowRig rig;
  const std::string prj = rig.PrjFolder();
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(prj + "p.bmp", 8, 8));
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(prj + "q.bmp", 8, 8));
  rig.AddComputed(2, TProjectWindowRig::MakeImage(prj + "q_R1.bmp", 8, 8));
  const auto before = FolderFiles(prj);
  for (const uint32_t photo : {1u, 2u}) {
    rig.Select({photo, -1});
    rig.dialogs.ExpectMessageBox(Win32::IDCANCEL);
    rig.Window().DoCmd_DelSelPrjItem();
  }
  EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{Msg(4486) + "\n" + Msg(23490), Msg(4486) + "\n" + Msg(4487)}));
  EXPECT_EQ(FolderFiles(prj), before);
}

} // namespace
} // namespace Vantor
