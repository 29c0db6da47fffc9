// What the project window says of image files it cannot read, and how it opens a photo that takes long.
#include "dialogs/TProjectFormImp.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Planora/ICADDrawing.h"
#include "TProjectFormFixtures.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectors.h"
#include "imagewindows/TSourceImageForm.h"
#include "Vcl/tests/TempFolder.h"
#include "Win32/MessageBox.h"
#include "dialogs/OpenImageProgress.h"
#include "imagewindows/ImageWindowSeams.h"
#include "shell/AppMessages.h"
#include "shell/TMainForm.h"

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

class TOpenClock {
public:
  explicit TOpenClock(IClock& clock) { SetOpenImageClock(&clock); }
  ~TOpenClock() { SetOpenImageClock(nullptr); }
};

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
      const TOpenClock clock(quick);
      QWidget* window = rig.Window().OpenSrcImageForm(1);
      ASSERT_NE(window, nullptr);
      EXPECT_TRUE(quick.seen.empty());
      rig.Window().CloseThisForm(window);
    }
    {
      TReadingClock slow(300, 0);
      const TOpenClock clock(slow);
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
      const TOpenClock clock(cancelled);
      EXPECT_EQ(rig.Window().OpenSrcImageForm(1), nullptr);
      EXPECT_EQ(cancelled.seen.size(), 2u); // the read stops at its next report
      EXPECT_EQ(OpenImageWaitDialog.data(), nullptr);
      EXPECT_TRUE(MainForm->isEnabled());
      EXPECT_EQ(rig.Window().ImgFormCount(), 0u);
      EXPECT_TRUE(rig.BoxTexts().empty());
      // The next opening works as the first.
      TReadingClock again(0, 0);
      const TOpenClock quick(again);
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

// What the progress window shows, each time it paints another phase: its phase, bar and cancel button.
class TPhaseWatcher : public QObject {
public:
  TPhaseWatcher() { QApplication::instance()->installEventFilter(this); }
  ~TPhaseWatcher() override { QApplication::instance()->removeEventFilter(this); }
  std::vector<TOpeningClock::TSeen> seen;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    TOpenImageWaitDialog* window = OpenImageWaitDialog.data();
    if (event->type() == QEvent::Paint && window != nullptr && watched == window->StatusLabel()) {
      const std::string phase = window->StatusLabel()->text().toStdString();
      if (seen.empty() || seen.back().phase != phase) seen.push_back(TOpeningClock::SeenOn(*window));
    }
    return QObject::eventFilter(watched, event);
  }
};

// An image window over a drawing of many figures that takes more than a second to load shows the
// progress window with the share of the drawing loaded, then what it does while it shows the window
// (a busy bar, nothing to cancel); Cancel while the drawing loads opens no window at all (none made
// and left, no box) and the next opening works with the whole drawing.
TEST(TProjectFormOpenSrcImageForm, ADrawingLongToLoadShowsItsProgressWhoseCancelOpensNoWindow) {
  TProjectWindowRig rig;
  const std::string photo = TProjectWindowRig::MakeImage(rig.PrjFolder() + "facade.jpg", 16, 16);
  rig.Window().DoCmd_AddSrcImage(photo);
  constexpr uint32_t kFigures = 300;
  AddPoints(rig, 1, kFigures);
  const std::string loading = "#4526 facade.jpg";
  {
    TOpeningClock slow(300, "", 0);
    const TOpenClock clock(slow);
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
    EXPECT_EQ(painted.seen.back().maximum, 0);
    EXPECT_FALSE(painted.seen.back().cancelEnabled);
    EXPECT_EQ(OpenImageWaitDialog.data(), nullptr);
    EXPECT_TRUE(MainForm->isEnabled());
    rig.Window().CloseThisForm(window);
  }
  {
    TOpeningClock cancelling(300, loading, 3);
    const TOpenClock clock(cancelling);
    EXPECT_EQ(rig.Window().OpenSrcImageForm(1), nullptr);
    EXPECT_EQ(cancelling.seen.back().phase, loading); // the loading stops at its next report
    EXPECT_EQ(rig.Window().ImgFormCount(), 0u);
    const QWidgetList widgets = QApplication::allWidgets();
    EXPECT_EQ(std::count_if(widgets.begin(), widgets.end(), [](QWidget* w) { return dynamic_cast<TSourceImageForm*>(w) != nullptr; }),
              0);
    EXPECT_EQ(OpenImageWaitDialog.data(), nullptr);
    EXPECT_TRUE(MainForm->isEnabled());
    EXPECT_TRUE(rig.BoxTexts().empty());
  }
  TOpeningClock quick(0, "", 0);
  const TOpenClock clock(quick);
  auto* window = dynamic_cast<TSourceImageForm*>(rig.Window().OpenSrcImageForm(1));
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(quick.seen.empty());
  uint32_t entities = 0;
  ASSERT_EQ(window->Drawing()->GetEntityCount(&entities), Fundal::kOk);
  EXPECT_EQ(entities, kFigures);
  EXPECT_EQ(rig.Window().ImgFormCount(), 1u);
}

} // namespace
} // namespace Vantor
