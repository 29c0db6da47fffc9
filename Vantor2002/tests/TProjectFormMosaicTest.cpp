// Computed images stored by the project window: the bitmaps' names and format beside the project
// file, what the project and the tree gain, that nothing is left behind when a step fails, and the
// mosaic command from the wizard to the opened window.
#include "dialogs/TProjectFormImp.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "MosaicFixtures.h"
#include "Scanner/testing/SaneTestBackend.h"
#include "Pixora/IBaseImage.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/IVantorProjectImp.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/VantorImageRecords.h"
#include "Win32/MessageBox.h"
#include "dialogs/ProjectPaths.h"
#include "dialogs/TMosaicSetupDlg.h"
#include "dialogs/TProgressWaitDialog.h"
#include "Ordonna/ICmdProcessor.h"
#include "imagewindows/ImageCmdCtx.h"
#include "imagewindows/TSourceImageForm.h"
#include "shell/TCmdEditorFrameType.h"
#include "shell/TMainForm.h"
#include "shell/TMainFormDataLinker.h"

namespace Vantor {
namespace {

using VantorTesting::AddRectifiedImage;
using VantorTesting::Click;
using VantorTesting::CommandOutput;
using VantorTesting::FilesStartingWith;
using VantorTesting::Source;
using VantorTesting::TProjectWindowRig;
using VantorTesting::TRectifiedIds;
using VantorTesting::TSaverlessExpert;
using RasterPtr = Fundal::TOwnedPtr<Pixora::ILTRasterImageImp>;

// A `width` x `height` raster of 24 bits over the program's expert.
RasterPtr MakeRaster(uint32_t width, uint32_t height) {
  RasterPtr raster(new Pixora::ILTRasterImageImp(AppImgIOExpert));
  EXPECT_EQ(raster->CreateNew(width, height, 24, nullptr), Fundal::kOk);
  return raster;
}

uint32_t SourceCount(const TProjectWindowRig& rig) {
  uint32_t count = 0;
  rig.Project().GetSourceImageCount(&count);
  return count;
}

uint32_t ComputedCount(VantorLib::IVantorSrcImage& source) {
  uint32_t count = 0;
  source.GetComputedImageCount(&count);
  return count;
}

// "<format> <width>x<height>" as GraphicsMagick reads the file, and the bits per pixel its bitmap
// header gives (offset 28, 16 bits little-endian).
std::string Identify(const std::string& path) {
  return CommandOutput("gm identify -format '%m %wx%h' '" + path + "'");
}
int BitmapBits(const std::string& path) {
  const std::string bytes = OrtivexTest::ReadBytes(path);
  return bytes.size() < 30 ? -1 : static_cast<uint8_t>(bytes[28]) | static_cast<uint8_t>(bytes[29]) << 8;
}

// The program's expert replaced by `expert` while it lives.
class TExpertSwap {
public:
  explicit TExpertSwap(Pixora::IImgIOExpert* expert) : previous_(std::exchange(AppImgIOExpert, expert)) {}
  ~TExpertSwap() { AppImgIOExpert = previous_; }
  TExpertSwap(const TExpertSwap&) = delete;
  TExpertSwap& operator=(const TExpertSwap&) = delete;

private:
  Pixora::IImgIOExpert* previous_;
};

// -- Names --------------------------------------------------------------------------------------------

TEST(ComputedImagePrefix, StemCutTo22BytesThenTheSuffix) {
  const struct {
    const char* file;
    const char* suffix;
    const char* prefix;
  } rows[] = {
      {"/p/abcdefghijklmnopqrstuvw.jpg", "_R", "abcdefghijklmnopqrstuv_R"}, // 23 characters
      {"/p/abcdefghijklmnopqrstuv.jpg", "_R", "abcdefghijklmnopqrstuv_R"},  // exactly 22
      {"/p/abcdefghijklmnopqrstuvwxyz", "_R", "abcdefghijklmnopqrstuv_R"},  // no extension
      {"/p/noext", "_R", "noext_R"},
      {"/p.d/name", "_R", "name_R"}, // a dot in the folder is no extension
      {"/p/x.y.tif", "_R", "x.y_R"},
      {"/p/site.vpj", "_M", "site_M"},
      {"", "_M", "_M"},
      // "a" and twelve two-byte letters: 25 bytes, cut before the letter that would pass 22.
      {"/p/a\u00e0\u00e0\u00e0\u00e0\u00e0\u00e0\u00e0\u00e0\u00e0\u00e0\u00e0\u00e0.jpg", "_R",
       "a\u00e0\u00e0\u00e0\u00e0\u00e0\u00e0\u00e0\u00e0\u00e0\u00e0_R"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    EXPECT_EQ(ComputedImagePrefix(row.file, row.suffix), row.prefix);
  }
}

// -- Rectified images -----------------------------------------------------------------------------------

TEST(AddRectifiedImgToPrj, WritesNumberedBitmapsNamedAfterTheSource) {
  const struct {
    const char* source;
    std::vector<std::string> written; // by two rectifications
  } rows[] = {
      {"abcdefghijklmnopqrstuvw.bmp", {"abcdefghijklmnopqrstuv_R1.bmp", "abcdefghijklmnopqrstuv_R2.bmp"}},
      {"withoutextension", {"withoutextension_R1.bmp", "withoutextension_R2.bmp"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.source);
    TProjectWindowRig rig;
    // Made as a bitmap, then given the name (GraphicsMagick takes the format from the extension).
    const std::string sourceFile = rig.Path(std::string("photos/") + row.source);
    std::filesystem::rename(TProjectWindowRig::MakeImage(rig.Path("photos/made.bmp"), 16, 12), sourceFile);
    // A source image file elsewhere: the bitmaps still go beside the project file.
    uint32_t srcId = 0;
    ASSERT_EQ(rig.Window().AddSourceImgToPrj(sourceFile, &srcId), Fundal::kOk);
    const auto source = Source(rig, srcId);
    const RasterPtr raster = MakeRaster(40, 30);
    const uint32_t references = raster->GetRefCount();
    for (const std::string& expected : row.written) {
      SCOPED_TRACE(expected);
      uint32_t cmpId = 0;
      ASSERT_EQ(rig.Window().AddRectifiedImgToPrj(source.get(), raster.get(), &cmpId), Fundal::kOk);
      const std::string path = rig.PrjFolder() + expected;
      EXPECT_EQ(rig.ImageFile(srcId, cmpId), path);
      EXPECT_EQ(Identify(path), "BMP 40x30\n");
      EXPECT_EQ(BitmapBits(path), 24);
      VantorLib::IVantorCmpImage* held = nullptr;
      ASSERT_EQ(source->GetComputedImageByID(cmpId, &held), Fundal::kOk);
      const auto computed = Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(held);
      uint32_t kind = 0;
      computed->GetCompKindID(&kind);
      EXPECT_EQ(kind, 0x74636552u);
      Pixora::IBaseImage* thumbnail = nullptr;
      ASSERT_EQ(computed->GetThumbnail(&thumbnail), Fundal::kOk);
      ASSERT_NE(thumbnail, nullptr);
      uint32_t quality = 0;
      thumbnail->GetQualityLevel(&quality);
      EXPECT_EQ(quality, 100u);
      thumbnail->Release();
      // The tree shows the new image, selected, and its source's node counts it.
      const QTreeWidgetItem* node = rig.Window().PrjTV().currentItem();
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(node->data(0, kCmpIdRole).toLongLong(), cmpId);
      EXPECT_EQ(node->data(0, kSrcIdRole).toLongLong(), srcId);
      ASSERT_NE(node->parent(), nullptr);
      // The count is the caption's last field ("(n)" with the English messages).
      QString count = node->parent()->text(0).section(QLatin1Char(' '), -1);
      count.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
      EXPECT_EQ(count.toStdString(), std::to_string(ComputedCount(*source.get())));
    }
    EXPECT_EQ(raster->GetRefCount(), references); // the raster stays the caller's
  }
}

TEST(AddRectifiedImgToPrj, MissingArgumentAnswersInvalidArg) {
  TProjectWindowRig rig;
  const RasterPtr raster = MakeRaster(4, 4);
  const uint32_t srcId = AddRectifiedImage(rig, "photo", 8, 8, "red", {}).srcId;
  const auto source = Source(rig, srcId);
  uint32_t cmpId = 0;
  EXPECT_EQ(rig.Window().AddRectifiedImgToPrj(nullptr, raster.get(), &cmpId), Fundal::kInvalidArg);
  EXPECT_EQ(rig.Window().AddRectifiedImgToPrj(source.get(), nullptr, &cmpId), Fundal::kInvalidArg);
  EXPECT_EQ(rig.Window().AddRectifiedImgToPrj(source.get(), raster.get(), nullptr), Fundal::kInvalidArg);
  EXPECT_TRUE(FilesStartingWith(rig.PrjFolder(), "photo_R").size() == 1); // only the fixture's own
}

// An allocation failing anywhere either leaves nothing behind or, when only the new image's fetch
// failed, leaves it recorded with its file and shown in the tree. A failure while the project's names
// are read is no reason to take the name of a recorded image whose file the user deleted.
TEST(AddRectifiedImgToPrj, EveryAllocationFailureLeavesNoOrphan) {
  TProjectWindowRig rig;
  const TRectifiedIds ids = AddRectifiedImage(rig, "photo", 8, 8, "red", {});
  const auto source = Source(rig, ids.srcId);
  const RasterPtr raster = MakeRaster(20, 10);
  const QTreeWidgetItem* sourceNode = rig.Window().PrjTV().topLevelItem(0)->child(0);
  rig.AddComputed(ids.srcId, rig.PrjFolder() + "photo_R1.bmp"); // its file deleted in the shell
  std::vector<std::string> files = {"photo_R.bmp"};
  bool failedOnce = false;
  for (uint32_t n = 1; n < 1000; ++n) {
    SCOPED_TRACE(n);
    const uint32_t before = ComputedCount(*source.get());
    const int nodes = sourceNode->childCount();
    uint32_t cmpId = 0;
    Fundal::FailNthAllocation(n);
    const int32_t answer = rig.Window().AddRectifiedImgToPrj(source.get(), raster.get(), &cmpId);
    const bool failed = !Fundal::AllocationFailurePending();
    Fundal::FailNthAllocation(0);
    const bool added = ComputedCount(*source.get()) == before + 1;
    EXPECT_TRUE(added || answer != Fundal::kOk);
    EXPECT_EQ(sourceNode->childCount(), nodes + (added ? 1 : 0));
    if (added) {
      uint32_t newId = 0;
      source->GetComputedImageID(before, &newId);
      const std::string file = FileNameOf(rig.ImageFile(ids.srcId, newId));
      EXPECT_NE(file, "photo_R1.bmp");
      // A failure survived (a thumbnail not made) is taken away again, so the runs go on to the end.
      if (answer == Fundal::kOk && failed) source->RemoveComputedImageByID(newId, /*deleteFiles=*/1);
      else files.push_back(file);
      std::sort(files.begin(), files.end());
    }
    EXPECT_EQ(FilesStartingWith(rig.PrjFolder(), "photo_R"), files);
    if (!failed) break;
    failedOnce = true;
  }
  EXPECT_TRUE(failedOnce);
}

// -- Mosaics --------------------------------------------------------------------------------------------

TEST(AddMosaicizedImgToPrj, AddsTheLastSourceImageBesideTheProjectWithoutFreeingTheRaster) {
  TProjectWindowRig rig;
  AddRectifiedImage(rig, "photo", 8, 8, "red", {});
  const RasterPtr raster = MakeRaster(36, 20);
  const uint32_t references = raster->GetRefCount();
  for (const char* expected : {"site_M1.bmp", "site_M2.bmp"}) {
    SCOPED_TRACE(expected);
    uint32_t srcId = 0;
    ASSERT_EQ(rig.Window().AddMosaicizedImgToPrj(raster.get(), &srcId), Fundal::kOk);
    const std::string path = rig.PrjFolder() + expected;
    EXPECT_EQ(rig.ImageFile(srcId), path);
    EXPECT_EQ(Identify(path), "BMP 36x20\n");
    EXPECT_EQ(BitmapBits(path), 24);
    uint32_t lastId = 0;
    rig.Project().GetSourceImageID(SourceCount(rig) - 1, &lastId);
    EXPECT_EQ(lastId, srcId);
    const QTreeWidgetItem* root = rig.Window().PrjTV().topLevelItem(0);
    EXPECT_EQ(root->child(root->childCount() - 1)->data(0, kSrcIdRole).toLongLong(), srcId);
    Pixora::IBaseImage* thumbnail = nullptr;
    Source(rig, srcId)->GetThumbnail(&thumbnail);
    ASSERT_NE(thumbnail, nullptr);
    thumbnail->Release();
  }
  EXPECT_EQ(raster->GetRefCount(), references);
}

// A project that takes no further source image.
class TRefusingMosaicProject : public VantorLib::IVantorProjectImp {
public:
  using IVantorProjectImp::IVantorProjectImp;
  int32_t AddSourceImage(const Pixora::IIL_IMGINFO*, uint32_t*) override { return Fundal::kFailed; }
};

TEST(AddMosaicizedImgToPrj, ImageTheProjectRefusesLeavesNoFile) {
  TProjectWindowRig rig(true, [](Pixora::IImgIOExpert* expert) -> VantorLib::IVantorProject* {
    return new TRefusingMosaicProject(expert);
  });
  const RasterPtr raster = MakeRaster(8, 8);
  const uint32_t references = raster->GetRefCount();
  uint32_t srcId = 0;
  EXPECT_EQ(rig.Window().AddMosaicizedImgToPrj(raster.get(), &srcId), Fundal::kFailed);
  EXPECT_TRUE(FilesStartingWith(rig.PrjFolder(), "site_M").empty());
  EXPECT_EQ(SourceCount(rig), 0u);
  EXPECT_EQ(rig.Window().PrjTV().topLevelItem(0)->childCount(), 0);
  EXPECT_EQ(raster->GetRefCount(), references);
}

TEST(AddMosaicizedImgToPrj, MissingOrFailingSaverAnswersAndWritesNothing) {
  for (const bool missing : {true, false}) {
    SCOPED_TRACE(missing ? "missing" : "failing");
    TProjectWindowRig rig;
    const RasterPtr raster = MakeRaster(8, 8);
    const Fundal::TOwnedPtr<TSaverlessExpert> expert(new TSaverlessExpert(missing));
    const TExpertSwap swap(expert.get());
    uint32_t srcId = 0;
    EXPECT_NE(rig.Window().AddMosaicizedImgToPrj(raster.get(), &srcId), Fundal::kOk);
    EXPECT_TRUE(FilesStartingWith(rig.PrjFolder(), "site_M").empty());
    EXPECT_EQ(SourceCount(rig), 0u);
  }
  TProjectWindowRig rig;
  uint32_t srcId = 0;
  EXPECT_EQ(rig.Window().AddMosaicizedImgToPrj(nullptr, &srcId), Fundal::kInvalidArg);
}

// -- A new image's file ----------------------------------------------------------------------------------

// Where an image written by the project window is recorded: a source image (`cmpId` -1) or a computed one.
struct TRecordedImage {
  uint32_t srcId;
  int64_t cmpId;
};

TRecordedImage Rectify(TProjectWindowRig& rig, uint32_t srcId) {
  const RasterPtr raster = MakeRaster(12, 10);
  uint32_t cmpId = 0;
  EXPECT_EQ(rig.Window().AddRectifiedImgToPrj(Source(rig, srcId).get(), raster.get(), &cmpId), Fundal::kOk);
  return {srcId, cmpId};
}

TRecordedImage StoreMosaic(TProjectWindowRig& rig, uint32_t /*srcId*/) {
  const RasterPtr raster = MakeRaster(12, 10);
  uint32_t srcId = 0;
  EXPECT_EQ(rig.Window().AddMosaicizedImgToPrj(raster.get(), &srcId), Fundal::kOk);
  return {srcId, -1};
}

// A scan from SANE's test backend at its coarsest, through the scanner command.
TRecordedImage Scan(TProjectWindowRig& rig, uint32_t /*srcId*/) {
  const Scanner::Testing::TSaneConfig sane;
  const Scanner::Testing::TScriptedDialogs options(std::vector<Scanner::Testing::TOptionSetting>{{"resolution", "1"}});
  rig.Window().DoCmd_TWAINAcquireImage(0);
  uint32_t srcId = 0;
  rig.Project().GetSourceImageID(SourceCount(rig) - 1, &srcId);
  return {srcId, -1};
}

// The three ways the project window writes a new image file beside the project file, each with the
// names its first two images get.
struct TNewImagePath {
  const char* name;
  TRecordedImage (*write)(TProjectWindowRig&, uint32_t srcId);
  const char* first;
  const char* second;
};
const TNewImagePath kNewImagePaths[] = {
    {"Rectification", &Rectify, "photo_R1.bmp", "photo_R2.bmp"},
    {"Mosaic", &StoreMosaic, "site_M1.bmp", "site_M2.bmp"},
    {"Scan", &Scan, "Img1.bmp", "Img2.bmp"},
};

// The project went on naming a file the user had deleted in the shell; the next image took the free
// name, and the two entries then shared one file (deleting either deleted the other's picture).
TEST(ProjectImageFiles, ANewImageNeverTakesTheNameTheProjectRecordsForADeletedFile) {
  for (const TNewImagePath& path : kNewImagePaths) {
    SCOPED_TRACE(path.name);
    TProjectWindowRig rig;
    const uint32_t photo = AddRectifiedImage(rig, "photo", 8, 8, "red", {}).srcId;
    const TRecordedImage first = path.write(rig, photo);
    const std::string firstFile = rig.PrjFolder() + path.first;
    ASSERT_EQ(rig.ImageFile(first.srcId, first.cmpId), firstFile);
    ASSERT_TRUE(std::filesystem::remove(firstFile));
    const TRecordedImage second = path.write(rig, photo);
    EXPECT_EQ(rig.ImageFile(second.srcId, second.cmpId), rig.PrjFolder() + path.second);
    EXPECT_EQ(Identify(rig.PrjFolder() + path.second).substr(0, 4), "BMP ");
    EXPECT_EQ(rig.ImageFile(first.srcId, first.cmpId), firstFile); // still its own, still gone
    EXPECT_FALSE(std::filesystem::exists(firstFile));
    EXPECT_TRUE(rig.BoxTexts().empty());
  }
}

// An image recorded with another folder is looked for beside the project file when its own path holds
// no file (a project moved with its images): its name is taken there too.
TEST(ProjectImageFiles, ANameRecordedInAnotherFolderIsPassedOver) {
  for (const TNewImagePath& path : kNewImagePaths) {
    SCOPED_TRACE(path.name);
    TProjectWindowRig rig;
    const uint32_t photo = AddRectifiedImage(rig, "photo", 8, 8, "red", {}).srcId;
    rig.AddComputed(photo, rig.Path(std::string("moved/") + path.first));
    const TRecordedImage written = path.write(rig, photo);
    EXPECT_EQ(rig.ImageFile(written.srcId, written.cmpId), rig.PrjFolder() + path.second);
  }
}

// The project's own file, gone from the disk while the project is open, keeps its name too.
TEST(ProjectImageFiles, TheProjectsOwnFileNameIsPassedOver) {
  TProjectWindowRig rig;
  const uint32_t photo = AddRectifiedImage(rig, "photo", 8, 8, "red", {}).srcId;
  const std::string own = rig.PrjFolder() + "photo_R1.bmp";
  ASSERT_EQ(rig.Project().SaveToFile(own.c_str(), 0x30000), Fundal::kOk);
  ASSERT_EQ(rig.Window().GetPrjFileName(), own);
  ASSERT_TRUE(std::filesystem::remove(own));
  const TRecordedImage written = Rectify(rig, photo);
  EXPECT_EQ(rig.ImageFile(written.srcId, written.cmpId), rig.PrjFolder() + "photo_R2.bmp");
}

// A scan whose bitmap cannot be written says why and leaves no file, not even the name it claimed.
TEST(ProjectImageFiles, AScanNotWrittenLeavesNoFileAndSaysWhy) {
  for (const bool missing : {true, false}) {
    SCOPED_TRACE(missing ? "missing" : "failing");
    TProjectWindowRig rig;
    const Fundal::TOwnedPtr<TSaverlessExpert> expert(new TSaverlessExpert(missing));
    rig.dialogs.ExpectMessageBox(Win32::IDOK);
    {
      const TExpertSwap swap(expert.get());
      Scan(rig, 0);
    }
    EXPECT_TRUE(FilesStartingWith(rig.PrjFolder(), "Img").empty());
    EXPECT_EQ(SourceCount(rig), 0u);
    EXPECT_EQ(rig.BoxTexts(), std::vector<std::string>{missing ? "#4493\n#4494" : "#4491\n#4492"});
  }
}

// -- The mosaic command ---------------------------------------------------------------------------------

struct TMosaicRig {
  TProjectWindowRig rig;
  TRectifiedIds left = AddRectifiedImage(rig, "left", 240, 160, "red", VantorTesting::LeftTilePoints());
  TRectifiedIds right = AddRectifiedImage(rig, "right", 240, 160, "blue", VantorTesting::RightTilePoints());

  // Runs command 903 with both tiles chosen; `afterWizard` runs once the wizard has ended.
  void Run(const std::function<void()>& afterWizard = {}) {
    rig.dialogs.ExpectDialog<TMosaicSetupDlg>([&](TMosaicSetupDlg& wizard) {
      Click(wizard, "NextBtn");
      Click(wizard, "NextBtn");
      Click(wizard, "AddAllImgsButton");
      for (int k = 0; k < 3; ++k) Click(wizard, "NextBtn");
      if (afterWizard) afterWizard();
    });
    EXPECT_TRUE(rig.Window().ProcessOnClick(903));
    EXPECT_TRUE(MosaicizingWaitDialog.isNull());
    EXPECT_TRUE(MainForm->isEnabled());
  }
};

TEST(DoCmd_Mosaicize, StoresTheMosaicAsANewSourceImageAndOpensIt) {
  MosaicSetupDlgLP = {};
  TMosaicRig mosaic;
  const uint32_t before = SourceCount(mosaic.rig);
  mosaic.Run();
  ASSERT_EQ(SourceCount(mosaic.rig), before + 1);
  uint32_t srcId = 0;
  mosaic.rig.Project().GetSourceImageID(before, &srcId);
  const std::string path = mosaic.rig.PrjFolder() + "site_M1.bmp";
  EXPECT_EQ(mosaic.rig.ImageFile(srcId), path);
  // Every pixel of the tiles: 360 x 160 from two 240 x 160 tiles 120 apart, the red left one's first
  // column and the blue right one's last column and their last row among them (those were left out).
  EXPECT_EQ(Identify(path), "BMP 360x160\n");
  for (const auto& [at, colour] : {std::pair{"+0+0", "#FF0000"}, {"+0+159", "#FF0000"}, {"+359+0", "#0000FF"},
                                   {"+359+159", "#0000FF"}}) {
    const std::string pixel = CommandOutput("gm convert '" + path + "' -crop 1x1" + at + " txt:-");
    EXPECT_NE(pixel.find(colour), std::string::npos) << at << ": " << pixel;
  }
  EXPECT_EQ(BitmapBits(path), 24);
  EXPECT_NE(mosaic.rig.Window().GetSrcImageForm(srcId), nullptr);
  EXPECT_TRUE(mosaic.rig.BoxTexts().empty());
  MosaicSetupDlgLP = {};
}

// The mosaic's window, opened in front after Create, is the window that acts: the active one of the main
// window, ticked in its Window menu, the one a typed command starts in, whose dialogs take its image. A
// tile's window was the active one before, and kept the activation and the commands under the mosaic.
TEST(DoCmd_Mosaicize, TheMosaicsWindowIsTheActiveOneForCommandsAndTheWindowMenu) {
  MosaicSetupDlgLP = {};
  TMosaicRig mosaic;
  MainForm->show();
  QApplication::setActiveWindow(MainForm);
  QWidget* tile = mosaic.rig.Window().OpenCmpImageForm(mosaic.left.srcId, mosaic.left.cmpId);
  ASSERT_NE(tile, nullptr);
  QApplication::processEvents();
  ASSERT_EQ(MainForm->ActiveMDIChild(), tile);
  tile->setFocus(); // the user clicked into the tile
  QApplication::processEvents();
  const uint32_t before = SourceCount(mosaic.rig);
  mosaic.Run();
  // The progress window gone, the desktop gives the main window the activation back.
  QApplication::setActiveWindow(nullptr);
  QApplication::setActiveWindow(MainForm);
  QApplication::processEvents();
  uint32_t srcId = 0;
  ASSERT_EQ(mosaic.rig.Project().GetSourceImageID(before, &srcId), Fundal::kOk);
  QWidget* shown = mosaic.rig.Window().GetSrcImageForm(srcId);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(MainForm->ActiveMDIChild(), shown);
  QMenu* windows = MainForm->findChild<QMenu*>(QStringLiteral("WindowMenu"));
  ASSERT_NE(windows, nullptr);
  emit windows->aboutToShow();
  QStringList ticked;
  for (const QAction* action : windows->actions())
    if (action->isCheckable() && action->isChecked()) ticked << action->text();
  ASSERT_EQ(ticked.size(), 1);
  EXPECT_TRUE(ticked.front().contains(shown->windowTitle())) << ticked.front().toStdString();
  // Typed commands start in its context, under its own prompt; the data linker gives its image to the
  // dialogs and panels.
  Ordonna::ICmdContext* active = nullptr;
  ASSERT_EQ(AppCmdProcessor->GetActiveCmdCtx(&active), Fundal::kOk);
  const auto activeHold = Fundal::TRefPtr<Ordonna::ICmdContext>::Adopt(active);
  auto* form = dynamic_cast<TSourceImageForm*>(shown);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(active, static_cast<Ordonna::ICmdContext*>(form->CmdCtx()));
  EXPECT_EQ(AppCmdEditor->CurrentForm(), shown);
  QWidget* linked = nullptr;
  EXPECT_TRUE(MainFormDataLinker().GetCurrentLinkData(nullptr, nullptr, &linked, nullptr));
  EXPECT_EQ(linked, shown);
  // A window opened again from the tree is brought to the top and acts in its turn.
  shown->setFocus();
  ASSERT_EQ(mosaic.rig.Window().OpenCmpImageForm(mosaic.left.srcId, mosaic.left.cmpId), tile);
  QApplication::setActiveWindow(nullptr);
  QApplication::setActiveWindow(MainForm);
  QApplication::processEvents();
  EXPECT_EQ(MainForm->ActiveMDIChild(), tile);
  EXPECT_EQ(AppCmdEditor->CurrentForm(), tile);
  MosaicSetupDlgLP = {};
}

// The mosaic computed but not stored once ended the command without a word; the box names the folder.
TEST(DoCmd_Mosaicize, SaverMissingOrFailingAddsNothingAndSaysWhere) {
  for (const bool missing : {true, false}) {
    SCOPED_TRACE(missing ? "missing" : "failing");
    MosaicSetupDlgLP = {};
    TMosaicRig mosaic;
    const uint32_t before = SourceCount(mosaic.rig);
    const Fundal::TOwnedPtr<TSaverlessExpert> expert(new TSaverlessExpert(missing));
    Pixora::IImgIOExpert* program = AppImgIOExpert;
    // The wizard opens the tiles' windows with the program's expert; the mosaic is stored with this one.
    mosaic.Run([&] {
      AppImgIOExpert = expert.get();
      mosaic.rig.dialogs.ExpectMessageBox(Win32::IDOK);
    });
    AppImgIOExpert = program;
    EXPECT_EQ(SourceCount(mosaic.rig), before);
    EXPECT_TRUE(FilesStartingWith(mosaic.rig.PrjFolder(), "site_M").empty());
    EXPECT_EQ(mosaic.rig.BoxTexts(),
              std::vector<std::string>{"#8320\n\n#8328 " + FolderOf(mosaic.rig.Window().GetPrjFileName()) + "\n#4492"});
  }
  MosaicSetupDlgLP = {};
}

TEST(DoCmd_Mosaicize, CancelAtTheFirstCallbackAddsNothing) {
  MosaicSetupDlgLP = {};
  TMosaicRig mosaic;
  const uint32_t before = SourceCount(mosaic.rig);
  // Presses the progress window's Cancel button as soon as it is there.
  QTimer press;
  QString statusWhenPressed;
  press.setInterval(0);
  QObject::connect(&press, &QTimer::timeout, [&] {
    if (MosaicizingWaitDialog.isNull()) return;
    statusWhenPressed = MosaicizingWaitDialog->StatusLabel()->text();
    QTest::mouseClick(MosaicizingWaitDialog->findChild<QPushButton*>(QStringLiteral("CancelButton")), Qt::LeftButton);
    press.stop();
  });
  mosaic.Run([&] { press.start(); });
  EXPECT_EQ(statusWhenPressed, QStringLiteral("#4495"));
  EXPECT_EQ(SourceCount(mosaic.rig), before);
  EXPECT_TRUE(FilesStartingWith(mosaic.rig.PrjFolder(), "site_M").empty());
  EXPECT_TRUE(mosaic.rig.BoxTexts().empty());
  MosaicSetupDlgLP = {};
}

TEST(DoCmd_Mosaicize, CancelledWizardStartsNothing) {
  MosaicSetupDlgLP = {};
  TMosaicRig mosaic;
  const uint32_t before = SourceCount(mosaic.rig);
  mosaic.rig.dialogs.ExpectDialog<TMosaicSetupDlg>([](TMosaicSetupDlg& wizard) { Click(wizard, "CancelButton"); });
  mosaic.rig.Window().ProcessOnClick(903);
  EXPECT_EQ(SourceCount(mosaic.rig), before);
  EXPECT_EQ(mosaic.rig.Window().ImgFormCount(), 0u);
  EXPECT_FALSE(MosaicSetupDlgLP.held);
}

TEST(VantorImgMosCB, PhaseTextsProgressAndCancel) {
  TProjectWindowRig rig;
  EXPECT_EQ(VantorImgMosCB(0, 0, nullptr), 1); // no progress window: nothing to stop it
  const TProgressWindowRun<TMosaicizingWaitDialog> run(MosaicizingWaitDialog, MainForm, QStringLiteral("start"));
  const struct {
    uint32_t phase, value;
    const char* status;
  } rows[] = {{0, 0, "#4495"}, {1, 0, "#4496"}, {2, 40, "#4497"}, {7, 55, "#4497"}, {1, 60, "#4496"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.phase);
    EXPECT_EQ(VantorImgMosCB(row.phase, row.value, nullptr), 1);
    EXPECT_EQ(run->StatusLabel()->text(), QString::fromLatin1(row.status));
    EXPECT_EQ(run->ProgressBar()->value(), static_cast<int>(row.value));
  }
  QTest::mouseClick(run->findChild<QPushButton*>(QStringLiteral("CancelButton")), Qt::LeftButton);
  EXPECT_EQ(VantorImgMosCB(2, 70, nullptr), 0);
  EXPECT_EQ(VantorImgMosCB(2, 80, nullptr), 0);
}

} // namespace
} // namespace Vantor
