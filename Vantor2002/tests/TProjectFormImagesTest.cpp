// What the project window says of image files it cannot read, and how it opens a photo that takes long.
#include "dialogs/TProjectFormImp.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sys/resource.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Planora/ICADDrawing.h"
#include "TProjectFormFixtures.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectors.h"
#include "imagewindows/TSourceImageForm.h"
#include "dialogs/ProjectImageWindows.h"
#include "imagewindows/TRectifiedImageForm.h"
#include "Vcl/tests/TempFolder.h"
#include "Win32/MessageBox.h"
#include "dialogs/OpenImageProgress.h"
#include "imagewindows/ImageWindowSeams.h"
#include "shell/AppMessages.h"
#include "shell/TMainForm.h"
#include "shell/VantorGlobals.h"

namespace Vantor {
namespace {

using VantorTesting::TProjectWindowRig;

// A JPEG header declaring 60,000 x 60,000 pixels of colour over 64 bytes of data.
const std::string kDamagedJpeg =
    ORTIVEX_SOURCE_ROOT "/Platform/Imaging/fuzz/corpus/JpegDecoder/declared/jpeg-colour-60000-square-few-bytes";

// The rig's messages switched to the shipped English ones.
void SpeakEnglish(TProjectWindowRig& rig) {
  rig.tree.Write("Vantor2002.ENG", OrtivexTest::ReadBytes(ORTIVEX_SOURCE_ROOT "/Vantor2002/data/Vantor2002.ENG"));
  ASSERT_TRUE(SwitchMessageLoaders("ENG"));
}

// A damaged file is called damaged, with the size its header declares; a text file named .jpg an image
// of no known format. Each box names its file, and nothing is added. By ids, then as the user reads it.
TEST(TProjectFormAddSrcImage, ADamagedFileIsCalledDamagedWithItsSizeAndATextFileNoImage) {
  TProjectWindowRig rig;
  const std::string damaged = rig.PrjFolder() + "facade.jpg";
  std::filesystem::copy_file(kDamagedJpeg, damaged);
  const std::string text = rig.PrjFolder() + "notes.jpg";
  OrtivexTest::WriteBytes(text, "Measured on site, 12 May.\n");
  for (int i = 0; i < 4; ++i) rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.Window().DoCmd_AddSrcImage(damaged);
  rig.Window().DoCmd_AddSrcImage(text);
  EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{"#11000 facade.jpg#4521 60000 60000#11002",
                                                      "#11000 notes.jpg#11001#11002"}));
  SpeakEnglish(rig);
  rig.Window().DoCmd_AddSrcImage(damaged);
  rig.Window().DoCmd_AddSrcImage(text);
  ASSERT_EQ(rig.BoxTexts().size(), 4u);
  EXPECT_EQ(rig.BoxTexts()[2], "The file facade.jpg could not be read—it is damaged: its header declares a picture of "
                               "60000 x 60000 pixels, which its data cannot hold—and has not been added.");
  EXPECT_EQ(rig.BoxTexts()[3], "The file notes.jpg could not be read—it is not an image of a known format—and has not "
                               "been added.");
  for (const auto& call : rig.dialogs.Calls()) EXPECT_EQ(call.type, Win32::MB_OK | Win32::MB_ICONERROR);
  EXPECT_EQ(rig.ImageFile(1), "<none>");
}

// A named pipe chosen as a photo (named like one) is said to be no regular file, not an image of no
// known format, and is never opened for reading (the addition would wait for a writer forever); a photo
// whose path a named pipe takes later is said so when its window opens. By ids, then as the user reads it.
TEST(TProjectFormAddSrcImage, ANamedPipeIsSaidToBeNoRegularFileAndNeverRead) {
  TProjectWindowRig rig;
  const std::string pipe = rig.PrjFolder() + "facade.jpg";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.Window().DoCmd_AddSrcImage(pipe);
  EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{"#11000 facade.jpg" + GetAppMessage(22835) + "#11002"}));
  EXPECT_EQ(rig.ImageFile(1), "<none>");
  SpeakEnglish(rig);
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.Window().DoCmd_AddSrcImage(pipe);
  ASSERT_EQ(rig.BoxTexts().size(), 2u);
  EXPECT_EQ(rig.BoxTexts()[1], "The file facade.jpg could not be read—it is no regular file but a named pipe, a device or "
                               "a folder—and has not been added.");

  // Added while a photo, the path a named pipe since.
  const std::string photo = TProjectWindowRig::MakeImage(rig.PrjFolder() + "porch.bmp", 8, 8);
  rig.Window().DoCmd_AddSrcImage(photo);
  ASSERT_EQ(rig.ImageFile(1), photo);
  std::filesystem::remove(photo);
  ASSERT_EQ(::mkfifo(photo.c_str(), 0600), 0);
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  EXPECT_EQ(rig.Window().OpenSrcImageForm(1), nullptr);
  ASSERT_EQ(rig.BoxTexts().size(), 3u);
  const std::string opened = rig.BoxTexts()[2];
  EXPECT_NE(opened.find("It is no regular file but a named pipe, a device or a folder."), std::string::npos) << opened;
  EXPECT_EQ(opened.find("damaged"), std::string::npos) << opened;
}

// A named pipe chosen in the file dialog from another folder is refused at once: the user is not asked
// first whether to copy into the project folder what cannot be added. Chosen with a photo, the question
// is asked for the photo, which is copied, and the pipe refused.
TEST(TProjectFormAddSrcImage, ANamedPipeFromAnotherFolderIsRefusedWithoutTheCopyQuestion) {
  TProjectWindowRig rig;
  const std::string elsewhere = rig.Path("photos") + "/";
  std::filesystem::create_directories(elsewhere);
  const std::string pipe = elsewhere + "facade.jpg";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  rig.dialogs.ExpectOpenFileName({pipe, 1, {pipe}});
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.Window().DoCmd_AddSrcImage("");
  EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{"#11000 facade.jpg" + GetAppMessage(22835) + "#11002"}));
  EXPECT_EQ(rig.ImageFile(1), "<none>");

  const std::string photo = TProjectWindowRig::MakeImage(elsewhere + "porch.bmp", 8, 8);
  rig.dialogs.ExpectOpenFileName({photo, 1, {pipe, photo}});
  rig.dialogs.ExpectMessageBox(Win32::IDYES); // copy the photo into the project folder
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.Window().DoCmd_AddSrcImage("");
  ASSERT_EQ(rig.BoxTexts().size(), 3u);
  EXPECT_EQ(rig.BoxTexts()[1], "#4550");
  EXPECT_EQ(rig.BoxTexts()[2], "#11000 facade.jpg" + GetAppMessage(22835) + "#11002");
  EXPECT_EQ(rig.ImageFile(1), rig.PrjFolder() + "porch.bmp");
}

// A photo damaged after it was added is called damaged when it is opened, with its declared size.
TEST(TProjectFormOpenSrcImageForm, APhotoDamagedSinceItWasAddedIsCalledDamaged) {
  TProjectWindowRig rig;
  SpeakEnglish(rig);
  const std::string photo = TProjectWindowRig::MakeImage(rig.PrjFolder() + "facade.jpg", 8, 8);
  rig.Window().DoCmd_AddSrcImage(photo);
  std::filesystem::copy_file(kDamagedJpeg, photo, std::filesystem::copy_options::overwrite_existing);
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  EXPECT_EQ(rig.Window().OpenSrcImageForm(1), nullptr);
  EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{
                                "The image file " + photo + " could not be opened.\n\nThe image is not shown.\nThe file is "
                                "damaged: its header declares a picture of 60000 x 60000 pixels, which its data cannot "
                                "hold."}));
  EXPECT_EQ(rig.Window().ImgFormCount(), 0u);
}

// The open window's clock (see TProgressClock).
class TReadingClock : public VantorTesting::TProgressClock {
public:
  TReadingClock(uint32_t stepMs, int cancelAfter)
      : TProgressClock([] { return OpenImageWaitDialog.data(); }, stepMs, cancelAfter) {}
};

using VantorTesting::TProgressClockScope;

// A photo that opens within a second shows no progress window; one that takes longer shows it after
// that second, over a disabled main window, with the file's name and the share read growing, and goes
// when the photo is open; its cancel stops the reading: no window, no box, nothing added. A TIFF of one
// strip (as GraphicsMagick writes them) reported only its start, so it showed no progress.
TEST(TProjectFormOpenSrcImageForm, APhotoLongToOpenShowsItsProgressWhoseCancelOpensNothing) {
  for (const std::string name : {"facade.jpg", "facade.tif"}) {
    SCOPED_TRACE(name);
    TProjectWindowRig rig;
    const std::string photo = TProjectWindowRig::MakeImage(rig.PrjFolder() + name, 1200, 900);
    rig.Window().DoCmd_AddSrcImage(photo);
    {
      TReadingClock quick(0, 0);
      const TProgressClockScope clock(quick);
      QWidget* window = rig.Window().OpenSrcImageForm(1);
      ASSERT_NE(window, nullptr);
      EXPECT_TRUE(quick.seen.empty());
      rig.Window().CloseThisForm(window);
    }
    {
      TReadingClock slow(300, 0);
      const TProgressClockScope clock(slow);
      ASSERT_NE(rig.Window().OpenSrcImageForm(1), nullptr);
      ASSERT_GE(slow.seen.size(), 2u);
      EXPECT_EQ(slow.seen.front().title, "#4523");
      EXPECT_EQ(slow.seen.front().phase, "#4525 " + name);
      EXPECT_TRUE(slow.seen.front().visible);
      EXPECT_FALSE(slow.seen.front().mainEnabled);
      EXPECT_GT(slow.seen.back().percent, slow.seen.front().percent);
      EXPECT_EQ(OpenImageWaitDialog.data(), nullptr);
      EXPECT_TRUE(MainForm->isEnabled());
      EXPECT_EQ(rig.Window().ImgFormCount(), 1u);
      rig.Window().CloseAllImgForms();
    }
    {
      TReadingClock cancelled(300, 2);
      const TProgressClockScope clock(cancelled);
      EXPECT_EQ(rig.Window().OpenSrcImageForm(1), nullptr);
      EXPECT_EQ(cancelled.seen.size(), 2u); // the read stops at its next report
      EXPECT_EQ(OpenImageWaitDialog.data(), nullptr);
      EXPECT_TRUE(MainForm->isEnabled());
      EXPECT_EQ(rig.Window().ImgFormCount(), 0u);
      EXPECT_TRUE(rig.BoxTexts().empty());
      // The next opening works as the first.
      TReadingClock again(0, 0);
      const TProgressClockScope quick(again);
      EXPECT_NE(rig.Window().OpenSrcImageForm(1), nullptr);
      EXPECT_EQ(rig.Window().ImgFormCount(), 1u);
    }
  }
}

// `count` points in the drawing of the source image `srcId`.
void AddPoints(TProjectWindowRig& rig, uint32_t srcId, uint32_t count) {
  VantorLib::IVantorSrcImage* heldSource = nullptr;
  ASSERT_EQ(rig.Project().GetSourceImageByID(srcId, &heldSource), Fundal::kOk);
  const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
  VantorLib::IVantorVectors* heldVectors = nullptr;
  ASSERT_EQ(source->GetVectors(&heldVectors), Fundal::kOk);
  const auto vectors = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(heldVectors);
  const VantorLib::VantorVectorKind kind{VantorLib::kVectorPoint, 0};
  for (uint32_t i = 0; i < count; ++i) {
    VantorLib::IVantorVector* made = nullptr;
    ASSERT_EQ(vectors->NewVector(&kind, &made, nullptr, nullptr), Fundal::kOk);
    const auto vector = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(made);
    const double at = i % 8;
    const VantorLib::VantorVectorVertex vertex{sizeof vertex, {at, at}, {at, at, 0}};
    ASSERT_EQ(vector->AddVtx(&vertex, nullptr), Fundal::kOk);
  }
}

// The open window's clock that cancels in a phase (see TProgressClock).
class TOpeningClock : public VantorTesting::TProgressClock {
public:
  TOpeningClock(uint32_t stepMs, std::string cancelIn, int cancelAt)
      : TProgressClock([] { return OpenImageWaitDialog.data(); }, stepMs, cancelAt, std::move(cancelIn)) {}
};

// What the progress window shows, each time it paints another phase, bar or cancel button.
class TPhaseWatcher : public QObject {
public:
  TPhaseWatcher() { QApplication::instance()->installEventFilter(this); }
  ~TPhaseWatcher() override { QApplication::instance()->removeEventFilter(this); }
  std::vector<TOpeningClock::TSeen> seen;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    TOpenImageWaitDialog* window = OpenImageWaitDialog.data();
    if (event->type() == QEvent::Paint && window != nullptr && watched == window->StatusLabel()) {
      const TOpeningClock::TSeen now = TOpeningClock::SeenOn(*window);
      if (seen.empty() || seen.back().phase != now.phase || seen.back().maximum != now.maximum ||
          seen.back().cancelEnabled != now.cancelEnabled)
        seen.push_back(now);
    }
    return QObject::eventFilter(watched, event);
  }
};

// An image window over a drawing of many figures that takes more than a second to load shows the
// progress window with the share of the drawing loaded, then the share of it displayed as the window
// shows, with its cancel; Cancel while the drawing loads, or while it is displayed, opens no window at
// all (none made and left, no box) and the next opening works with the whole drawing.
TEST(TProjectFormOpenSrcImageForm, ADrawingLongToLoadShowsItsProgressWhoseCancelOpensNoWindow) {
  TProjectWindowRig rig;
  rig.Main().show(); // as in the program: the window made shows, and displays its drawing, within the opening
  const std::string photo = TProjectWindowRig::MakeImage(rig.PrjFolder() + "facade.jpg", 16, 16);
  rig.Window().DoCmd_AddSrcImage(photo);
  constexpr uint32_t kFigures = 300;
  AddPoints(rig, 1, kFigures);
  const std::string loading = "#4526 facade.jpg";
  {
    TOpeningClock slow(300, "", 0);
    const TProgressClockScope clock(slow);
    const TPhaseWatcher painted;
    QWidget* window = rig.Window().OpenSrcImageForm(1);
    ASSERT_NE(window, nullptr);
    std::vector<int> shares;
    for (const auto& seen : slow.seen)
      if (seen.phase == loading) shares.push_back(seen.percent);
    ASSERT_GE(shares.size(), 10u);
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_GT(shares.back(), shares.front());
    ASSERT_FALSE(painted.seen.empty());
    EXPECT_EQ(painted.seen.back().phase, "#4527 facade.jpg");
    EXPECT_EQ(painted.seen.back().maximum, 100);
    EXPECT_TRUE(painted.seen.back().cancelEnabled);
    EXPECT_EQ(OpenImageWaitDialog.data(), nullptr);
    EXPECT_TRUE(MainForm->isEnabled());
    rig.Window().CloseThisForm(window);
  }
  // Cancel while the drawing loads (the loading stops at its next report), or while the window shows it
  // (the window made is thrown away): none left.
  for (const std::string& phase : {loading, std::string("#4527 facade.jpg")}) {
    SCOPED_TRACE(phase);
    TOpeningClock cancelling(300, phase, 3);
    const TProgressClockScope clock(cancelling);
    EXPECT_EQ(rig.Window().OpenSrcImageForm(1), nullptr);
    EXPECT_EQ(cancelling.seen.back().phase, phase);
    EXPECT_EQ(rig.Window().ImgFormCount(), 0u);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QWidgetList widgets = QApplication::allWidgets();
    EXPECT_EQ(std::count_if(widgets.begin(), widgets.end(), [](QWidget* w) { return dynamic_cast<TSourceImageForm*>(w) != nullptr; }),
              0);
    EXPECT_EQ(OpenImageWaitDialog.data(), nullptr);
    EXPECT_TRUE(MainForm->isEnabled());
    EXPECT_TRUE(rig.BoxTexts().empty());
  }
  TOpeningClock quick(0, "", 0);
  const TProgressClockScope clock(quick);
  auto* window = dynamic_cast<TSourceImageForm*>(rig.Window().OpenSrcImageForm(1));
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(quick.seen.empty());
  uint32_t entities = 0;
  ASSERT_EQ(window->Drawing()->GetEntityCount(&entities), Fundal::kOk);
  EXPECT_EQ(entities, kFigures);
  EXPECT_EQ(rig.Window().ImgFormCount(), 1u);
}

// A drawing of many figures loaded within the quiet second still takes seconds to display (81,922
// figures: 4.4 s with no window): the progress window shows at once, painted from its first showing
// with the step, the share displayed and its cancel (a window of 200,000 figures showed an empty frame
// and a disabled Cancel for seconds), and goes with it.
TEST(TProjectFormOpenSrcImageForm, ADrawingLongToDisplayShowsItsShareAtOnce) {
  TProjectWindowRig rig;
  rig.Main().show(); // as in the program: the window made shows, and displays its drawing, within the opening
  const std::string photo = TProjectWindowRig::MakeImage(rig.PrjFolder() + "facade.jpg", 16, 16);
  rig.Window().DoCmd_AddSrcImage(photo);
  AddPoints(rig, 1, kFiguresDisplayedSlowly);
  const std::string showing = "#4527 facade.jpg";
  TOpeningClock still(0, "", 0);
  const TProgressClockScope clock(still);
  const TPhaseWatcher painted;
  QWidget* window = rig.Window().OpenSrcImageForm(1);
  ASSERT_NE(window, nullptr);
  {
    ASSERT_FALSE(painted.seen.empty());
    for (const TOpeningClock::TSeen& seen : painted.seen) {
      EXPECT_EQ(seen.phase, showing);
      EXPECT_EQ(seen.maximum, 100);
      EXPECT_TRUE(seen.cancelEnabled);
      EXPECT_TRUE(seen.visible);
    }
    std::vector<int> shares;
    for (const auto& seen : still.seen)
      if (seen.phase == showing) shares.push_back(seen.percent);
    ASSERT_GE(shares.size(), 10u) << "the share displayed is reported as it goes";
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_EQ(OpenImageWaitDialog.data(), nullptr);
    EXPECT_TRUE(MainForm->isEnabled());
    EXPECT_EQ(rig.Window().ImgFormCount(), 1u);
  }
}

// Switching the language closed every image window without a word. It asks first, naming the language
// and the windows open: Cancel keeps the language and the windows; OK switches with them closed (the
// project stays open). The language in use switches nothing and asks nothing, nor does a switch with no
// image window open.
TEST(TMainFormDoCmdSwitchLanguage, AsksBeforeClosingTheImageWindowsAndCancelKeepsLanguageAndWindows) {
  TProjectWindowRig rig;
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "facade.jpg", 16, 16));
  ASSERT_NE(rig.Window().OpenSrcImageForm(1), nullptr);
  const std::size_t before = rig.dialogs.Calls().size();
  rig.dialogs.ExpectMessageBox(Win32::IDCANCEL);
  rig.Main().DoCmd_SwitchLanguage(1422);
  ASSERT_EQ(rig.dialogs.Calls().size(), before + 1);
  EXPECT_EQ(rig.dialogs.Calls().back().text,
            "Switching the language to Italiano closes the image windows (1 open). The project and the images' "
            "drawings stay as they are; a figure still being drawn is dropped. Switch the language now?");
  EXPECT_EQ(rig.dialogs.Calls().back().type, Win32::MB_OKCANCEL | Win32::MB_ICONQUESTION);
  EXPECT_EQ(AppGlobals->Language, 1);
  EXPECT_EQ(rig.Window().ImgFormCount(), 1u);
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.Main().DoCmd_SwitchLanguage(1422);
  EXPECT_EQ(rig.dialogs.Calls().size(), before + 2);
  EXPECT_EQ(AppGlobals->Language, 2);
  EXPECT_EQ(rig.Window().ImgFormCount(), 0u);
  EXPECT_EQ(ProjectForm.data(), &rig.Window());
  rig.Main().DoCmd_SwitchLanguage(1422);
  rig.Main().DoCmd_SwitchLanguage(1421);
  EXPECT_EQ(AppGlobals->Language, 1);
  EXPECT_EQ(rig.dialogs.Calls().size(), before + 2);
}

// The rectified image's window over a drawing of many figures, opened through the program's maker, shows
// the progress of loading its drawing after the quiet second, as the photo's window does; Cancel while
// it loads opens no window; the next opening loads the whole drawing.
TEST(TProjectFormOpenCmpImageForm, ADrawingLongToLoadShowsItsProgressWhoseCancelOpensNoWindow) {
  TProjectWindowRig rig;
  const VantorTesting::TRectifiedWindows rectified;
  NewProjectImageWindow = &NewSubjectImageWindow; // the program's, with its progress (put back by `rectified`)
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "facade.jpg", 16, 16));
  const uint32_t cmpId = rig.AddComputed(1, TProjectWindowRig::MakeImage(rig.PrjFolder() + "facade_R1.bmp", 64, 48));
  VantorLib::IVantorSrcImage* heldSource = nullptr;
  ASSERT_EQ(rig.Project().GetSourceImageByID(1, &heldSource), Fundal::kOk);
  const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
  VantorLib::IVantorCmpImage* heldComputed = nullptr;
  ASSERT_EQ(source->GetComputedImageByID(cmpId, &heldComputed), Fundal::kOk);
  const auto computed = Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(heldComputed);
  VantorLib::IVantorVectors* heldVectors = nullptr;
  ASSERT_EQ(computed->GetVectors(&heldVectors), Fundal::kOk);
  const auto vectors = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(heldVectors);
  constexpr uint32_t kFigures = 300;
  const VantorLib::VantorVectorKind kind{VantorLib::kVectorLine, 0};
  for (uint32_t i = 0; i < kFigures; ++i) {
    VantorLib::IVantorVector* made = nullptr;
    ASSERT_EQ(vectors->NewVector(&kind, &made, nullptr, nullptr), Fundal::kOk);
    const auto vector = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(made);
    const double at = 0.125 * i;
    constexpr uint32_t kSize = sizeof(VantorLib::VantorVectorVertex);
    const VantorLib::VantorVectorVertex ends[] = {{kSize, {at, 2}, {12.5 + at, 3.25, 0}},
                                                  {kSize, {at + 9, 30}, {21.5 + at, 31.25, 0}}};
    for (const VantorLib::VantorVectorVertex& vertex : ends) ASSERT_EQ(vector->AddVtx(&vertex, nullptr), Fundal::kOk);
  }
  const std::string loading = "#4526 facade_R1.bmp";
  {
    TOpeningClock slow(300, "", 0);
    const TProgressClockScope clock(slow);
    QWidget* window = rig.Window().OpenCmpImageForm(1, cmpId);
    ASSERT_NE(window, nullptr);
    std::vector<int> shares;
    for (const auto& seen : slow.seen)
      if (seen.phase == loading) shares.push_back(seen.percent);
    ASSERT_GE(shares.size(), 10u);
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_GT(shares.back(), shares.front());
    EXPECT_EQ(OpenImageWaitDialog.data(), nullptr);
    EXPECT_TRUE(MainForm->isEnabled());
    rig.Window().CloseThisForm(window);
  }
  {
    TOpeningClock cancelling(300, loading, 3);
    const TProgressClockScope clock(cancelling);
    EXPECT_EQ(rig.Window().OpenCmpImageForm(1, cmpId), nullptr);
    EXPECT_EQ(cancelling.seen.back().phase, loading);
    EXPECT_EQ(rig.Window().ImgFormCount(), 0u);
    EXPECT_TRUE(rig.BoxTexts().empty());
  }
  TOpeningClock quick(0, "", 0);
  const TProgressClockScope clock(quick);
  auto* window = dynamic_cast<TRectifiedImageForm*>(rig.Window().OpenCmpImageForm(1, cmpId));
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(quick.seen.empty());
  uint32_t entities = 0;
  ASSERT_EQ(window->Drawing()->GetEntityCount(&entities), Fundal::kOk);
  EXPECT_EQ(entities, kFigures);
}

// The addition's window's clock (see TProgressClock).
class TAddingClock : public VantorTesting::TProgressClock {
public:
  TAddingClock(uint32_t stepMs, int cancelAt, std::string cancelIn = {})
      : TProgressClock([] { return AddImagesWaitDialog.data(); }, stepMs, cancelAt, std::move(cancelIn)) {}
};

// The shares the window showed, in order.
std::vector<int> SharesSeen(const std::vector<VantorTesting::TProgressClock::TSeen>& seen) {
  std::vector<int> shares;
  for (const auto& s : seen) shares.push_back(s.percent);
  return shares;
}

// TIFF files as writers lay out large pictures: strips, one strip of the whole picture (GraphicsMagick's),
// tiles; samples read as they are and samples libtiff converts (CMYK, JPEG's YCbCr, a palette of 2 bits).
// Made from a 600 x 900 picture by GraphicsMagick and tiffcp in `folder`; the last command writes out.tif.
struct TTiffLayout {
  const char* file;
  const char* make;
};
const TTiffLayout kTiffLayouts[] = {
    {"strips.tif", "tiffcp -r 8 picture.tif out.tif"},
    {"one-strip.tif", "tiffcp -c lzw -r 900 picture.tif out.tif"},
    {"tiles.tif", "tiffcp -c lzw -t -w 64 -l 64 picture.tif out.tif"},
    {"cmyk-one-strip.tif", "gm convert picture.tif -colorspace CMYK cmyk.tif && tiffcp -c lzw -r 900 cmyk.tif out.tif"},
    {"cmyk-tiles.tif", "gm convert picture.tif -colorspace CMYK cmyk.tif && tiffcp -c lzw -t -w 64 -l 64 cmyk.tif out.tif"},
    {"jpeg-one-strip.tif", "tiffcp -c jpeg -r 900 picture.tif out.tif"},
    {"palette-one-strip.tif", "gm convert picture.tif -colors 4 -type palette -depth 2 out.tif"},
    // Bits stored low bit first, which libtiff reversed a whole strip at a time: no progress after the
    // first report, no cancel.
    {"low-bit-first-one-strip.tif", "tiffcp -f lsb2msb -c lzw -r 900 picture.tif out.tif"},
};

std::string MakeTiff(const std::string& folder, const TTiffLayout& layout) {
  const std::string made = VantorTesting::CommandOutput(
      "cd '" + folder + "' && gm convert -size 600x900 gradient:red-blue -depth 8 picture.tif && " + layout.make +
      " && mv out.tif " + layout.file + " && rm -f picture.tif cmyk.tif && echo made");
  EXPECT_NE(made.find("made"), std::string::npos) << layout.make << ": " << made;
  return folder + layout.file;
}

// A large TIFF of each layout, added and opened: after the quiet second the progress window names the
// step and shows its share growing over a disabled main window; its cancel adds nothing (no image, no
// identifier taken, the project not modified, no box) and opens nothing; the next try works. Adding
// showed no window at all: the add dialog stayed frozen on the screen for the whole read.
TEST(TProjectFormAddSrcImage, ALargeTiffOfEachLayoutShowsItsProgressAddedAndOpenedWhoseCancelLeavesAllAsItWas) {
  for (const TTiffLayout& layout : kTiffLayouts) {
    SCOPED_TRACE(layout.file);
    TProjectWindowRig rig;
    const std::string file = MakeTiff(rig.PrjFolder(), layout);
    rig.Project().SetModified(0);
    uint32_t id = 0;
    {
      TAddingClock cancelling(300, 2);
      const TProgressClockScope clock(cancelling);
      EXPECT_EQ(rig.Window().AddSourceImgToPrj(file, &id), Fundal::kNo);
      ASSERT_FALSE(cancelling.seen.empty());
      EXPECT_EQ(cancelling.seen.size(), 2u); // the read stops at its next report
    }
    uint32_t count = 0;
    EXPECT_EQ(rig.Project().GetSourceImageCount(&count), Fundal::kOk);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(id, VantorLib::VPRJ_BADIMGID);
    EXPECT_NE(rig.Project().CheckModified(), Fundal::kOk);
    EXPECT_EQ(AddImagesWaitDialog.data(), nullptr);
    EXPECT_TRUE(MainForm->isEnabled());
    {
      TAddingClock slow(300, 0);
      const TProgressClockScope clock(slow);
      ASSERT_EQ(rig.Window().AddSourceImgToPrj(file, &id), Fundal::kOk);
      EXPECT_EQ(id, 1u); // the cancelled addition took no identifier
      ASSERT_GE(slow.seen.size(), 2u);
      EXPECT_EQ(slow.seen.front().title, "#8500");
      EXPECT_EQ(slow.seen.front().phase, std::string("#8501 ") + layout.file + " 1 1");
      EXPECT_TRUE(slow.seen.front().visible);
      EXPECT_TRUE(slow.seen.front().cancelEnabled);
      EXPECT_FALSE(slow.seen.front().mainEnabled);
      const std::vector<int> shares = SharesSeen(slow.seen);
      EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
      EXPECT_GT(shares.back(), shares.front());
    }
    EXPECT_EQ(rig.ImageFile(1), file);
    EXPECT_EQ(AddImagesWaitDialog.data(), nullptr);
    EXPECT_TRUE(MainForm->isEnabled());
    {
      TReadingClock cancelling(300, 2);
      const TProgressClockScope clock(cancelling);
      EXPECT_EQ(rig.Window().OpenSrcImageForm(1), nullptr);
      EXPECT_EQ(rig.Window().ImgFormCount(), 0u);
    }
    {
      TReadingClock slow(300, 0);
      const TProgressClockScope clock(slow);
      ASSERT_NE(rig.Window().OpenSrcImageForm(1), nullptr);
      ASSERT_GE(slow.seen.size(), 2u);
      EXPECT_EQ(slow.seen.front().phase, std::string("#4525 ") + layout.file);
      EXPECT_GT(slow.seen.back().percent, slow.seen.front().percent);
    }
    EXPECT_EQ(rig.Window().ImgFormCount(), 1u);
    EXPECT_TRUE(rig.BoxTexts().empty());
  }
}

// The files of the project folder, by name.
std::set<std::string> FolderNames(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Two photos chosen from another folder and copied into the project folder: each copy and each read is
// a step of its own, named with the file and its place in the choice. A cancel in any step adds neither
// photo and leaves no copy (not even a temporary one) in the project folder; without one both are added
// as their copies.
TEST(TProjectFormAddSrcImage, AChoiceCopiedIntoTheProjectFolderShowsEachStepAndACancelAddsNothing) {
  TProjectWindowRig rig;
  std::filesystem::create_directories(rig.Path("photos"));
  const std::string a = MakeTiff(rig.Path("photos") + "/", {"a.tif", "tiffcp -c lzw -r 900 picture.tif out.tif"});
  const std::string b = MakeTiff(rig.Path("photos") + "/", {"b.tif", "tiffcp -c lzw -r 900 picture.tif out.tif"});
  const std::set<std::string> before = FolderNames(rig.PrjFolder());
  const auto choose = [&] {
    rig.dialogs.ExpectOpenFileName({a, 1, {a, b}});
    rig.dialogs.ExpectMessageBox(Win32::IDYES); // copy them into the project folder
  };
  for (const std::string step : {"#8502 a.tif 1 2", "#8501 a.tif 1 2", "#8502 b.tif 2 2", "#8501 b.tif 2 2"}) {
    SCOPED_TRACE(step);
    choose();
    TAddingClock cancelling(1000, 1, step);
    const TProgressClockScope clock(cancelling);
    rig.Window().DoCmd_AddSrcImage("");
    ASSERT_FALSE(cancelling.seen.empty());
    EXPECT_EQ(cancelling.seen.back().phase, step);
    uint32_t count = 0;
    rig.Project().GetSourceImageCount(&count);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(FolderNames(rig.PrjFolder()), before);
    EXPECT_EQ(AddImagesWaitDialog.data(), nullptr);
  }
  choose();
  TAddingClock slow(1000, 0);
  const TProgressClockScope clock(slow);
  rig.Window().DoCmd_AddSrcImage("");
  std::vector<std::string> phases;
  for (const auto& seen : slow.seen)
    if (phases.empty() || phases.back() != seen.phase) phases.push_back(seen.phase);
  EXPECT_EQ(phases, (std::vector<std::string>{"#8502 a.tif 1 2", "#8501 a.tif 1 2", "#8502 b.tif 2 2", "#8501 b.tif 2 2"}));
  // The share is the whole addition's, each file half of it and its copy half of that: it went from 0 to
  // 100 in each step (600 photos showed each file's share); it never goes back.
  const std::vector<int> shares = SharesSeen(slow.seen);
  EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
  for (const auto& seen : slow.seen) {
    const int least = seen.phase == "#8501 a.tif 1 2" ? 25 : seen.phase == "#8502 b.tif 2 2" ? 50 : seen.phase == "#8501 b.tif 2 2" ? 75 : 0;
    EXPECT_GE(seen.percent, least) << seen.phase;
  }
  EXPECT_EQ(rig.ImageFile(1), rig.PrjFolder() + "a.tif");
  EXPECT_EQ(rig.ImageFile(2), rig.PrjFolder() + "b.tif");
  EXPECT_EQ(OrtivexTest::ReadBytes(rig.PrjFolder() + "b.tif"), OrtivexTest::ReadBytes(b));
  std::set<std::string> after = before;
  after.insert({"a.tif", "b.tif"});
  EXPECT_EQ(FolderNames(rig.PrjFolder()), after);
  EXPECT_EQ(rig.BoxTexts(), std::vector<std::string>(5, "#4550")); // the copy question, each time: nothing else
}

// The files under `folder` this process has open (a library's own, opened once, are not counted).
std::vector<std::string> OpenFilesUnder(const std::string& folder) {
  std::vector<std::string> open;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (!error && target.starts_with(folder)) open.push_back(target);
  }
  return open;
}

// The limit of the files this process may hold open lowered to `soft` while the scope lives.
class TOpenFilesLimit {
public:
  explicit TOpenFilesLimit(rlim_t soft) {
    if (::getrlimit(RLIMIT_NOFILE, &before_) != 0) return;
    rlimit lowered = before_;
    lowered.rlim_cur = std::min(soft, before_.rlim_max);
    set_ = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
  }
  ~TOpenFilesLimit() {
    if (set_) ::setrlimit(RLIMIT_NOFILE, &before_);
  }
  TOpenFilesLimit(const TOpenFilesLimit&) = delete;
  TOpenFilesLimit& operator=(const TOpenFilesLimit&) = delete;
  bool Set() const { return set_; }

private:
  rlimit before_{};
  bool set_ = false;
};

// 600 photos chosen in another folder and copied into the project folder, under a desktop's usual limit
// of 1,024 open files: every copy was kept open until all were read, so past the limit the copies
// failed and 95 photos were added from their own folder without a word. All are added as their copies,
// nothing is left open and no temporary file stays behind.
TEST(TProjectFormAddSrcImage, SixHundredPhotosCopiedUnderTheUsualLimitOfOpenFilesAreAllAddedAsCopies) {
  TProjectWindowRig rig;
  constexpr int kPhotos = 600;
  const std::string photos = rig.Path("photos") + "/";
  const std::string first = TProjectWindowRig::MakeImage(photos + "facade-000.jpg", 24, 16, "blue");
  std::vector<std::string> chosen{first}, names{"facade-000.jpg"};
  for (int i = 1; i < kPhotos; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "facade-%03d.jpg", i);
    std::filesystem::copy_file(first, photos + name);
    chosen.push_back(photos + name);
    names.emplace_back(name);
  }
  std::set<std::string> expected = FolderNames(rig.PrjFolder());
  expected.insert(names.begin(), names.end());
  rig.dialogs.ExpectOpenFileName({first, 1, chosen});
  rig.dialogs.ExpectMessageBox(Win32::IDYES); // copy them into the project folder
  {
    const TOpenFilesLimit limit(1024);
    ASSERT_TRUE(limit.Set());
    rig.Window().DoCmd_AddSrcImage("");
  }
  EXPECT_EQ(OpenFilesUnder(rig.work.Path().string()), std::vector<std::string>{});
  uint32_t count = 0;
  rig.Project().GetSourceImageCount(&count);
  EXPECT_EQ(count, static_cast<uint32_t>(kPhotos));
  int fromTheirFolder = 0;
  for (int i = 0; i < kPhotos; ++i) fromTheirFolder += rig.ImageFile(i + 1) != rig.PrjFolder() + names[i] ? 1 : 0;
  EXPECT_EQ(fromTheirFolder, 0);
  EXPECT_EQ(FolderNames(rig.PrjFolder()), expected);
  EXPECT_EQ(rig.BoxTexts(), std::vector<std::string>{"#4550"}); // the copy question: nothing else
}

// A JPEG cut short among good photos, its header whole: it was added without a word (its thumbnail
// alone could not be made) and called damaged only when opened. It is named with the size its header
// declares and left out, as is a TIFF whose header reads but whose LZW codes are broken, their copies
// not kept; the good ones are added.
TEST(TProjectFormAddSrcImage, AJpegCutShortAmongGoodPhotosIsNamedAndLeftOutAndTheOthersAdded) {
  TProjectWindowRig rig;
  const std::string photos = rig.Path("photos") + "/";
  const std::string good = TProjectWindowRig::MakeImage(photos + "north.jpg", 40, 30, "green");
  const std::string other = TProjectWindowRig::MakeImage(photos + "south.tif", 40, 30, "yellow");
  const std::string whole = photos + "whole.jpg";
  VantorTesting::CommandOutput("gm convert -size 640x480 plasma:fractal -quality 95 '" + whole + "'");
  const std::string bytes = OrtivexTest::ReadBytes(whole);
  ASSERT_GT(bytes.size(), 20000u);
  const std::string cut = photos + "east.jpg";
  OrtivexTest::WriteBytes(cut, bytes.substr(0, bytes.size() / 2));
  const std::string broken = photos + "west.tif";
  VantorTesting::CommandOutput("gm convert -size 64x48 gradient:red-blue -compress LZW '" + broken + "'");
  std::string codes = OrtivexTest::ReadBytes(broken);
  ASSERT_GT(codes.size(), 208u);
  codes.replace(8, 200, 200, '\xff'); // the strip's codes, past the header: none names a string yet
  OrtivexTest::WriteBytes(broken, codes);
  const std::set<std::string> before = FolderNames(rig.PrjFolder());
  rig.dialogs.ExpectOpenFileName({good, 1, {good, cut, broken, other}});
  rig.dialogs.ExpectMessageBox(Win32::IDYES); // copy them into the project folder
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.Window().DoCmd_AddSrcImage("");
  EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{"#4550", "#11000 east.jpg#4521 640 480#11002",
                                                      "#11000 west.tif#21700#11002"}));
  EXPECT_EQ(rig.ImageFile(1), rig.PrjFolder() + "north.jpg");
  EXPECT_EQ(rig.ImageFile(2), rig.PrjFolder() + "south.tif");
  EXPECT_EQ(rig.ImageFile(3), "<none>");
  std::set<std::string> after = before;
  after.insert({"north.jpg", "south.tif"});
  EXPECT_EQ(FolderNames(rig.PrjFolder()), after);
}

// Paints of a widget.
class TPaintCounter : public QObject {
public:
  explicit TPaintCounter(QWidget& widget) { widget.installEventFilter(this); }
  int paints = 0;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    paints += event->type() == QEvent::Paint ? 1 : 0;
    return QObject::eventFilter(watched, event);
  }
};

// The clock that notes the main window's paints when the addition starts reading.
class TPaintsAtStartClock : public TAddingClock {
public:
  explicit TPaintsAtStartClock(const TPaintCounter& counter) : TAddingClock(0, 0), counter_(counter) {}
  uint32_t NowMs() override {
    if (paintsAtStart < 0) paintsAtStart = counter_.paints;
    return TAddingClock::NowMs();
  }
  int paintsAtStart = -1;

private:
  const TPaintCounter& counter_;
};

// The windows under the add dialog are painted again before the chosen files are read: the dialog stayed
// on the screen, frozen, for as long as the reading took.
TEST(TProjectFormAddSrcImage, TheWindowsUnderTheClosedDialogArePaintedBeforeTheFilesAreRead) {
  TProjectWindowRig rig;
  rig.Main().show();
  QApplication::processEvents();
  const std::string photo = TProjectWindowRig::MakeImage(rig.PrjFolder() + "facade.tif", 64, 64);
  rig.dialogs.ExpectOpenFileName({photo});
  const TPaintCounter counter(rig.Main());
  TPaintsAtStartClock clock(counter);
  const TProgressClockScope scope(clock);
  rig.Window().DoCmd_AddSrcImage("");
  EXPECT_GT(clock.paintsAtStart, 0);
  EXPECT_EQ(rig.ImageFile(1), photo);
}

} // namespace
} // namespace Vantor

