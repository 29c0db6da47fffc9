// A file the program rewrites keeps what it holds, and a write or delete that cannot be done says its
// true cause. A turn of the project's copy of a photo keeps the camera's data (read back by exiftool, the
// independent reader), its orientation set to the pixels written, and its question names the file it
// rewrites; a save on a disk that takes no writes, "Save image as" to a name no format writes or of an
// image whose file is gone, and a delete in a folder renamed while the project was open each say why,
// and leave every file of the folders as it was.
#include "dialogs/TProjectFormImp.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QtForkCases.h"
#include "TProjectFormFixtures.h"
#include "Vcl/tests/TempFolder.h"
#include "Win32/MessageBox.h"
#include "dialogs/ProjectFormMessages.h"
#include "imagewindows/ImageTurnCrop.h"
#include "imagewindows/TSourceImageForm.h"
#include "shell/AppMessages.h"

namespace Vantor {
namespace {

using OrtivexTest::ReadBytes;
using namespace ProjectFormText;
using VantorTesting::CommandOutput;
using VantorTesting::FolderFiles;
using VantorTesting::TProjectWindowRig;

// A 16 x 8 photo whose camera data (Exif, little-endian) hold make, model, a 35 mm focal length, the
// date taken, a thumbnail and the orientation "turn 90° clockwise".
const std::string kCameraPhoto =
    std::string(ORTIVEX_SOURCE_ROOT) + "/Platform/Imaging/fuzz/corpus/ExifCarry/exif-II-turned.jpg";

// What exiftool reads of `tag` in `file` ("" where the file has none), as numbers.
std::string ExiftoolReads(const std::string& file, const std::string& tag) {
  std::string value = CommandOutput("exiftool -s3 -n -" + tag + " '" + file + "'");
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

// A photo taken from a card into the project (its copy asked for) and turned a quarter clockwise in its
// window, OK answered: the copy is rewritten turned, and keeps the camera's make, model, focal length
// and date, with its orientation upright and no thumbnail of the picture as it was; the question named
// the file it rewrites. The card's photo and every other file stay as they were.
TEST(RewriteKeepsCameraData, ATurnedCopyOfAPhotoKeepsItsCameraData) {
  TProjectWindowRig rig;
  const std::string photo = rig.Path("card/IMG_0001.JPG");
  std::filesystem::create_directories(rig.Path("card"));
  std::filesystem::copy_file(kCameraPhoto, photo);
  rig.dialogs.ExpectOpenFileName({photo, 1, {photo}});
  rig.dialogs.ExpectMessageBox(Win32::IDYES); // copy it into the project folder
  rig.Window().DoCmd_AddSrcImage("");
  const std::string copy = rig.PrjFolder() + "IMG_0001.JPG";
  ASSERT_EQ(rig.ImageFile(1), copy);
  const auto card = FolderFiles(rig.Path("card"));
  auto project = FolderFiles(rig.PrjFolder());
  auto* window = dynamic_cast<TSourceImageForm*>(rig.Window().OpenSrcImageForm(1));
  ASSERT_NE(window, nullptr);
  const std::size_t boxes = rig.BoxTexts().size();

  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  window->ProcessOnClick(414);

  const std::vector<std::string> shown = rig.BoxTexts();
  ASSERT_EQ(shown.size(), boxes + 1);
  EXPECT_EQ(shown.back(), GetAppMessage(6211) + RewriteQuestionLines(copy));
  EXPECT_EQ(CommandOutput("identify -format '%wx%h' '" + copy + "'"), "8x16");
  for (const char* tag : {"Make", "Model", "FocalLength", "DateTimeOriginal"})
    EXPECT_EQ(ExiftoolReads(copy, tag), ExiftoolReads(photo, tag)) << tag;
  EXPECT_EQ(ExiftoolReads(copy, "Make"), "Ortivex Test");
  EXPECT_EQ(ExiftoolReads(copy, "FocalLength"), "35");
  EXPECT_EQ(ExiftoolReads(copy, "DateTimeOriginal"), "2021:06:15 10:30:00");
  EXPECT_EQ(ExiftoolReads(copy, "Orientation"), "1");
  EXPECT_EQ(ExiftoolReads(copy, "ExifImageWidth"), "16"); // the camera's frame, which the set-up reads
  EXPECT_EQ(ExiftoolReads(copy, "ThumbnailLength"), "");
  EXPECT_EQ(FolderFiles(rig.Path("card")), card);
  auto after = FolderFiles(rig.PrjFolder());
  for (const char* changed : {"IMG_0001.JPG", "site.vpj", "site.~vpj"}) {
    after.erase(changed);
    project.erase(changed);
  }
  EXPECT_EQ(after, project);
}

// The project saved on a disk that takes no writes (a card whose lock is on, a read-only mount): the
// box said the file was write-protected, which no change of its permissions would mend; it names the
// disk, and the project file stays as it was.
TEST(TrueCauses, ASaveOnADiskThatTakesNoWritesSaysSo) {
  TProjectWindowRig rig;
  const std::string prj = rig.PrjFolder();
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(prj + "p.bmp", 8, 8));
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(prj + "q.bmp", 8, 8));
  const auto before = FolderFiles(prj);
  const std::string told = rig.Path("told.txt");
  std::string reason;
  const int32_t saved = VantorTesting::InAReadOnlyFolder(
      prj,
      [&] {
        rig.dialogs.ExpectMessageBox(Win32::IDOK); // the child's box: the parent's script sees none
        const int answer = rig.Window().SavePrj(false);
        std::string texts;
        for (const std::string& text : rig.BoxTexts()) texts += text + "|";
        OrtivexTest::WriteBytes(told, texts);
        return answer;
      },
      &reason);
  if (saved == -1) GTEST_SKIP() << reason;
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(ReadBytes(told), Msg(4475, {"site.vpj"}) + "\n\n" + Msg(kMsgDiskReadOnly, {prj}) + "\n" + Msg(4502) +
                                 "\n" + Msg(4479) + "|");
  EXPECT_EQ(FolderFiles(prj), before);
}

// "Save image as" to a name whose extension no format the program writes (a slip: .txt, or none): the
// box said to check the folder and the free space; it names the extension, before any file is made.
// A name of the image's own extension is a copy of its file, whatever its format.
TEST(TrueCauses, SaveImageAsToANameNoFormatWritesSaysSo) {
  struct Case { const char* name; const char* extension; };
  for (const Case c : {Case{"p.txt", "txt"}, Case{"p_copy", ""}, Case{"p.vpj", "vpj"}}) {
    SCOPED_TRACE(c.name);
    TProjectWindowRig rig;
    const std::string prj = rig.PrjFolder();
    rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(prj + "p.bmp", 8, 8));
    rig.Select({1, -1});
    const auto before = FolderFiles(prj);
    rig.dialogs.ExpectSaveFileName({prj + c.name, 1});
    rig.dialogs.ExpectMessageBox(Win32::IDOK);
    rig.Window().ProcessOnClick(305);
    EXPECT_EQ(rig.BoxTexts(), std::vector<std::string>{Msg(kMsgNoFormatWritesExtension, {prj + c.name, c.extension})});
    EXPECT_EQ(FolderFiles(prj), before);
  }
}

// "Save image as" of an image whose file is gone (moved, renamed or deleted since it was added): the
// box said to check the destination folder and the free space; it says the image's file is not there,
// before a name is asked for.
TEST(TrueCauses, SaveImageAsOfAnImageWhoseFileIsGoneSaysSo) {
  for (const bool rectified : {false, true}) {
    SCOPED_TRACE(rectified ? "a rectified image" : "a photo");
    TProjectWindowRig rig;
    const std::string prj = rig.PrjFolder();
    rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(prj + "p.bmp", 8, 8));
    const uint32_t computed = rig.AddComputed(1, TProjectWindowRig::MakeImage(prj + "p_R1.bmp", 8, 8));
    const std::string gone = rectified ? prj + "p_R1.bmp" : prj + "p.bmp";
    std::filesystem::remove(gone);
    rig.Select({1, rectified ? int64_t{computed} : -1});
    const auto before = FolderFiles(prj);
    rig.dialogs.ExpectMessageBox(Win32::IDOK);
    rig.Window().ProcessOnClick(305);
    EXPECT_EQ(rig.BoxTexts(), std::vector<std::string>{Msg(kMsgImageFileGone, {gone})});
    for (const VantorTesting::TDialogCall& call : rig.dialogs.Calls()) EXPECT_EQ(call.kind, "MessageBox");
    EXPECT_EQ(FolderFiles(prj), before);
  }
}

} // namespace
} // namespace Vantor
