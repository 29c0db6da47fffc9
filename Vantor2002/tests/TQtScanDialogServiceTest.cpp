#include "dialogs/TQtScanDialogService.h"

#include <filesystem>

#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <gtest/gtest.h>

#include "Scanner/IScanDialogService.h"
#include "Scanner/testing/SaneTestBackend.h"
#include "TProjectFormFixtures.h"
#include "VantorLib/IVantorProject.h"
#include "shell/AppMessages.h"
#include "shell/TMainForm.h"

namespace Vantor {
namespace {

using VantorTesting::CommandOutput;
using VantorTesting::TProjectWindowRig;

// The program's scanner dialogs while it lives.
struct TQtScanDialogs {
  TQtScanDialogs() { Scanner::SetDialogService(&service); }
  ~TQtScanDialogs() { Scanner::SetDialogService(nullptr); }
  TQtScanDialogService service;
};

// Sets the options dialog's controls by name and confirms it.
int ChooseColourArea(QDialog& dialog) {
  auto* mode = dialog.findChild<QComboBox*>("mode");
  if (mode == nullptr) return QDialog::Rejected;
  // The items hold the device's names of its modes and show them in the user's language.
  const int colour = mode->findData(QStringLiteral("Color"));
  if (colour < 0 || mode->itemText(colour) != QString::fromStdString(GetAppMessage(8813))) return QDialog::Rejected;
  mode->setCurrentIndex(colour);
  const std::pair<const char*, double> numbers[] = {{"resolution", 25}, {"tl-x", 2}, {"tl-y", 3}, {"br-x", 30}, {"br-y", 20}};
  for (const auto& [name, value] : numbers) {
    auto* box = dialog.findChild<QDoubleSpinBox*>(name);
    if (box == nullptr) return QDialog::Rejected;
    box->setValue(value);
  }
  return QDialog::Accepted;
}

TEST(TProjectFormDoCmd_TWAINAcquireImage, TheScanIsWhatScanimageGivesWithTheSameOptions) {
  const Scanner::Testing::TSaneConfig sane;
  TProjectWindowRig rig;
  const TQtScanDialogs scanDialogs;
  rig.dialogs.ExpectRunModal(&ChooseColourArea);
  rig.Window().DoCmd_TWAINAcquireImage(0);
  const std::string scan = rig.PrjFolder() + "Img1.bmp";
  ASSERT_TRUE(std::filesystem::exists(scan));
  EXPECT_EQ(rig.ImageFile(1), scan);
  EXPECT_EQ(rig.Window().ImgFormCount(), 1u);
  EXPECT_TRUE(rig.BoxTexts().empty());
  EXPECT_TRUE(MainForm->isEnabled());
  const std::string theirs = rig.Path("theirs.pnm");
  CommandOutput("scanimage -d test --format=pnm --mode=Color --resolution=25 -l 2 -t 3 -x 28 -y 17 > '" + theirs + "'");
  EXPECT_EQ(CommandOutput("compare -metric AE '" + scan + "' '" + theirs + "' null: 2>&1; true"), "0");
}

TEST(TProjectFormDoCmd_TWAINAcquireImage, CancellingTheOptionsAddsAndShowsNothing) {
  const Scanner::Testing::TSaneConfig sane;
  TProjectWindowRig rig;
  const TQtScanDialogs scanDialogs;
  rig.dialogs.ExpectRunModal([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
  rig.Window().DoCmd_TWAINAcquireImage(0);
  uint32_t count = 0;
  rig.Project().GetSourceImageCount(&count);
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(std::filesystem::exists(rig.PrjFolder() + "Img1.bmp"));
  EXPECT_TRUE(rig.BoxTexts().empty());
}

TEST(TQtScanDialogService, TheDeviceListOffersEveryDeviceAndAnswersThePickedOne) {
  VantorTesting::TScriptedDialogService dialogs;
  TQtScanDialogService service;
  const std::vector<Scanner::TScannerDevice> devices = {{"test:0", "Noname", "frontend-tester", "virtual device"},
                                                        {"test:1", "Noname", "frontend-tester", "virtual device"}};
  std::string chosen = "test:0";
  dialogs.ExpectRunModal([](QDialog& dialog) {
    auto* list = dialog.findChild<QListWidget*>("DeviceList");
    if (list == nullptr || list->count() != 2 || list->currentRow() != 0) return static_cast<int>(QDialog::Rejected);
    list->setCurrentRow(1);
    return static_cast<int>(QDialog::Accepted);
  });
  EXPECT_EQ(service.SelectDevice({}, devices, &chosen), 0);
  EXPECT_EQ(chosen, "test:1");
  dialogs.ExpectRunModal([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
  EXPECT_EQ(service.SelectDevice({}, devices, &chosen), 1);
  EXPECT_EQ(chosen, "test:1");
}

} // namespace
} // namespace Vantor
