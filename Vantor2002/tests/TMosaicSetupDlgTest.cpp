// The mosaic set-up wizard driven through its buttons over a project window's project: which images
// it offers, how they move between the lists, what the component it builds holds, and which choices
// the next run shows.
#include "dialogs/TMosaicSetupDlg.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QtTest/QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DlgTestControls.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "MosaicFixtures.h"
#include "VisibleTexts.h"
#include "Pictal/IGfxZoomerImp.h"
#include "Pixora/IBaseImage.h"
#include "Pixora/IImgIOExpert.h"
#include "Pixora/IRasterImage.h"
#include "Toolra/CheckedFormat.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/IVantorMosaicator.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/IVantorSrcImage.h"
#include "Win32/MessageBox.h"
#include "shell/AppMessages.h"
#include "shell/TDKGUIMDIChildForm.h"
#include "shell/TMainForm.h"

namespace Vantor {
namespace {

using VantorTesting::AddRectifiedImage;
using VantorTesting::Click;
using VantorTesting::Control;
using VantorTesting::DlgShowActive;
using VantorTesting::SelectItem;
using VantorTesting::SetChecked;
using VantorTesting::SetPosition;
using VantorTesting::TControlPoint;
using VantorTesting::TProjectWindowRig;
using VantorTesting::TRectifiedIds;

// The kept choices as at the program's start, for the test's scope and after it.
struct TFreshChoices {
  TFreshChoices() { MosaicSetupDlgLP = {}; }
  ~TFreshChoices() { MosaicSetupDlgLP = {}; }
};

// Three codes spread over an image 500 px across (its outline never set, the codes' box stands for it):
// shared by two images, they place one on the other within a twentieth of it.
const std::vector<TControlPoint> kThreePoints = {{"A", 100, 100}, {"B", 500, 100}, {"C", 100, 500}};

// A source image and a rectified image of it, known to the project only (no files): enough to be
// offered, not to be opened.
uint32_t AddOfferable(const TProjectWindowRig& rig, const std::string& name, const std::vector<TControlPoint>& points,
                      const std::vector<Fundal::T_POINT2D>& outline = {}) {
  Pixora::IIL_IMGINFO info{};
  info.size = sizeof info;
  std::snprintf(info.fileName, sizeof info.fileName, "%s.jpg", name.c_str());
  uint32_t srcId = 0;
  EXPECT_EQ(rig.Project().AddSourceImage(&info, &srcId), Fundal::kOk);
  rig.Window().FillPrjTree();
  const uint32_t cmpId = rig.AddComputed(srcId, name + "_R.bmp");
  VantorLib::IVantorSrcImage* heldSource = nullptr;
  rig.Project().GetSourceImageByID(srcId, &heldSource);
  const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
  VantorLib::IVantorCmpImage* heldComputed = nullptr;
  source->GetComputedImageByID(cmpId, &heldComputed);
  const auto computed = Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(heldComputed);
  auto* rectified = Fundal::CastTo<VantorLib::IVantorRectifiedImage, VantorLib::IVantorRectifiedImageImp>(computed.get());
  if (outline.size() == 4) {
    EXPECT_EQ(rectified->SetTrapezium(outline.data()), Fundal::kOk);
  }
  for (const TControlPoint& point : points) {
    VantorLib::VantorRctfdGCPoint record{};
    record.size = sizeof record;
    record.id = 0xFFFFFFFF;
    std::snprintf(record.code, sizeof record.code, "%s", point.code);
    record.photoPt = {point.x, point.y};
    record.flags = point.disabled ? VantorLib::kGCPointNotUsed : 0;
    EXPECT_EQ(rectified->AddGCPoint(&record, nullptr), Fundal::kOk);
  }
  return cmpId;
}

// One wizard over the rig's project, shown.
struct TWizard {
  TMosaicSetupParms parms{};
  TMosaicSetupDlg dialog;

  explicit TWizard(const TProjectWindowRig& rig) : dialog(&rig.Window(), &rig.Project(), &rig.Window(), &parms) {
    DlgShowActive(dialog);
  }
  ~TWizard() {
    if (parms.mosaicator != nullptr) Fundal::StdClassFree(parms.mosaicator);
  }
  QListWidget& Available() { return *Control<QListWidget>(dialog, "AllImgsListBox"); }
  QListWidget& Chosen() { return *Control<QListWidget>(dialog, "SelImgsListBox"); }
  bool NextEnabled() { return Control<QPushButton>(dialog, "NextBtn")->isEnabled(); }
  void Next() { Click(dialog, "NextBtn"); }
  void Prev() { Click(dialog, "PrevBtn"); }
  void ToSelection() {
    Next();
    Next();
    EXPECT_EQ(dialog.CurrentPageName(), "PG_SELIMGS");
  }
  // The computed identifiers the list shows, in order.
  std::vector<uint32_t> Ids(QListWidget& list) {
    std::vector<uint32_t> ids;
    for (int row = 0; row < list.count(); ++row)
      if (const auto* candidate = dialog.ItemCandidate(*list.item(row))) ids.push_back(candidate->cmpId);
    return ids;
  }
  void Pick(QListWidget& list, int row) { list.setCurrentRow(row); }
  // Every offered image chosen and Next pressed, the box that refuses them answered: the wizard stays on
  // the selection page, no component made; the boxes' texts.
  std::vector<std::string> RefusalOfAll(TProjectWindowRig& rig) {
    ToSelection();
    Click(dialog, "AddAllImgsButton");
    rig.dialogs.ExpectMessageBox(Win32::IDOK);
    Next();
    EXPECT_EQ(dialog.CurrentPageName(), "PG_SELIMGS");
    EXPECT_EQ(parms.mosaicator, nullptr);
    return rig.BoxTexts();
  }
  // From the selection page to the confirmed last page.
  void Finish() {
    Next();
    Next();
    EXPECT_EQ(dialog.CurrentPageName(), "PG_PARAMS2");
    EXPECT_EQ(Control<QPushButton>(dialog, "NextBtn")->text(), QString::fromStdString(GetAppMessage(510)));
    Next();
  }
};

TEST(TMosaicSetupDlgCandidates, RectifiedImagesWithThreeEnabledPointsInProjectOrder) {
  const TFreshChoices fresh;
  TProjectWindowRig rig;
  const uint32_t three = AddOfferable(rig, "three", kThreePoints);
  AddOfferable(rig, "oneDisabled", {{"A", 1, 1}, {"B", 5, 1}, {"C", 1, 5, /*disabled=*/true}});
  const uint32_t four = AddOfferable(rig, "fourOneDisabled", {{"A", 1, 1, true}, {"B", 5, 1}, {"C", 1, 5}, {"D", 5, 5}});
  AddOfferable(rig, "two", {{"A", 1, 1}, {"B", 5, 1}});
  TWizard wizard(rig);
  EXPECT_EQ(wizard.dialog.CurrentPageName(), "PG_INTRO");
  EXPECT_FALSE(Control<QPushButton>(wizard.dialog, "PrevBtn")->isEnabled());
  EXPECT_FALSE(Control<QRadioButton>(wizard.dialog, "MosType_GeoReferenced_RB")->isEnabled());
  wizard.ToSelection();
  EXPECT_EQ(wizard.Ids(wizard.Available()), (std::vector<uint32_t>{three, four}));
  EXPECT_TRUE(wizard.Ids(wizard.Chosen()).empty());
  EXPECT_FALSE(wizard.NextEnabled());
  EXPECT_FALSE(Control<QPushButton>(wizard.dialog, "RemoveAllImgsButton")->isEnabled());
}

TEST(TMosaicSetupDlgCandidates, ProjectWithoutOfferableImagesKeepsNextDisabled) {
  const TFreshChoices fresh;
  TProjectWindowRig rig;
  AddOfferable(rig, "two", {{"A", 1, 1}, {"B", 5, 1}});
  TWizard wizard(rig);
  wizard.ToSelection();
  EXPECT_EQ(wizard.Available().count(), 0);
  EXPECT_FALSE(wizard.NextEnabled());
  EXPECT_FALSE(Control<QPushButton>(wizard.dialog, "AddAllImgsButton")->isEnabled());
  EXPECT_FALSE(Control<QPushButton>(wizard.dialog, "AddImgButton")->isEnabled());
}

TEST(TMosaicSetupDlgSelection, NextNeedsTwoImagesAndRemovedImagesGoLast) {
  const TFreshChoices fresh;
  TProjectWindowRig rig;
  const uint32_t a = AddOfferable(rig, "a", kThreePoints);
  const uint32_t b = AddOfferable(rig, "b", kThreePoints);
  const uint32_t c = AddOfferable(rig, "c", kThreePoints);
  TWizard wizard(rig);
  wizard.ToSelection();
  wizard.Pick(wizard.Available(), 0);
  Click(wizard.dialog, "AddImgButton");
  EXPECT_FALSE(wizard.NextEnabled());
  wizard.Pick(wizard.Available(), 1);
  emit wizard.Available().itemDoubleClicked(wizard.Available().currentItem());
  EXPECT_EQ(wizard.Ids(wizard.Chosen()), (std::vector<uint32_t>{a, c}));
  EXPECT_TRUE(wizard.NextEnabled());
  wizard.Pick(wizard.Chosen(), 0);
  Click(wizard.dialog, "RemoveImgButton");
  EXPECT_EQ(wizard.Ids(wizard.Available()), (std::vector<uint32_t>{b, a}));
  EXPECT_FALSE(wizard.NextEnabled());
  // Coming back to the page shows both lists in project order again.
  Click(wizard.dialog, "AddAllImgsButton");
  EXPECT_EQ(wizard.Ids(wizard.Chosen()), (std::vector<uint32_t>{c, b, a}));
  wizard.Prev();
  wizard.Next();
  EXPECT_EQ(wizard.Ids(wizard.Chosen()), (std::vector<uint32_t>{a, b, c}));
  Click(wizard.dialog, "RemoveAllImgsButton");
  EXPECT_EQ(wizard.Ids(wizard.Available()), (std::vector<uint32_t>{a, b, c}));
  EXPECT_FALSE(wizard.NextEnabled());
}

// A wizard that changes its size from page to page moves its buttons under the user's next click. Every
// page there and back, in both languages: the wizard keeps its size and its buttons where they were
// (Next becomes Create on the last page), a click where Next stood finds Next, every text shows whole,
// and the wizard fits the smallest screen users have.
TEST(TMosaicSetupDlgPages, KeepItsButtonsWhereTheyWere) {
  const TFreshChoices fresh;
  TProjectWindowRig rig;
  AddOfferable(rig, "a", kThreePoints);
  AddOfferable(rig, "b", kThreePoints);
  for (const char* language : VantorTesting::kShippedLanguages) {
    SCOPED_TRACE(language);
    const VantorTesting::TShippedMessages messages(language);
    TWizard wizard(rig);
    QApplication::processEvents();
    const QSize size = wizard.dialog.size();
    const VantorTesting::TWizardButtonPlaces first = VantorTesting::WizardButtonPlaces(wizard.dialog);
    EXPECT_LE(size.width(), 768);
    EXPECT_LE(size.height(), 590);
    std::set<QString> pages;
    for (const char* step : {"NextBtn", "NextBtn", "AddAllImgsButton", "NextBtn", "NextBtn", "PrevBtn", "PrevBtn",
                             "PrevBtn", "PrevBtn"}) {
      SCOPED_TRACE(step);
      Click(wizard.dialog, step);
      QApplication::processEvents();
      SCOPED_TRACE(wizard.dialog.CurrentPageName().toStdString());
      pages.insert(wizard.dialog.CurrentPageName());
      EXPECT_EQ(wizard.dialog.size(), size);
      EXPECT_EQ(VantorTesting::WizardButtonPlaces(wizard.dialog), first);
      EXPECT_EQ(wizard.dialog.childAt(first.next.center()), Control<QWidget>(wizard.dialog, "NextBtn"));
      EXPECT_EQ(VantorTesting::CutTexts(wizard.dialog), std::vector<std::string>{});
    }
    EXPECT_EQ(pages.size(), 5u) << "every page";
  }
}

TEST(TMosaicSetupDlgSelection, AddAllTakesTheFirstSixtyFourInOrder) {
  const TFreshChoices fresh;
  TProjectWindowRig rig(/*withFile=*/false);
  std::vector<uint32_t> ids;
  for (int k = 0; k < 70; ++k) ids.push_back(AddOfferable(rig, "img" + std::to_string(k), kThreePoints));
  TWizard wizard(rig);
  wizard.ToSelection();
  Click(wizard.dialog, "AddAllImgsButton");
  EXPECT_EQ(wizard.Ids(wizard.Chosen()), std::vector<uint32_t>(ids.begin(), ids.begin() + 64));
  EXPECT_EQ(wizard.Ids(wizard.Available()), std::vector<uint32_t>(ids.begin() + 64, ids.end()));
  EXPECT_FALSE(Control<QPushButton>(wizard.dialog, "AddImgButton")->isEnabled());
  wizard.Pick(wizard.Available(), 0);
  emit wizard.Available().itemDoubleClicked(wizard.Available().currentItem());
  EXPECT_EQ(wizard.Chosen().count(), 64);
  EXPECT_EQ(wizard.Available().count(), 6);
}

// The component places an image by three codes it shares with an image already placed (in any letter
// case); a choice of images it cannot all join once let Create through and closed with no mosaic and
// no word. Leaving the selection page now names each image left out, the most codes it shares with a
// joined one and with which, and the wizard stays on the page.
TEST(TMosaicSetupDlgSelection, ImagesTheComponentCannotJoinAreNamedBeforeCreate) {
  struct Row {
    const char* name;
    std::vector<std::vector<TControlPoint>> images; // "a", "b", "c" ... in the chosen order
    std::vector<std::string> lines;                 // the box's lines naming the images left out
  };
  const std::vector<TControlPoint> abc = kThreePoints;
  const Row rows[] = {
      {"NoCodeShared", {abc, {{"X", 100, 100}, {"Y", 500, 100}, {"Z", 100, 500}}}, {"#8322 b_R.bmp 0 a_R.bmp"}},
      {"OneCodeShared", {abc, {{"A", 100, 100}, {"Y", 500, 100}, {"Z", 100, 500}}}, {"#8322 b_R.bmp 1 a_R.bmp"}},
      {"TwoCodesShared", {abc, {{"A", 100, 100}, {"B", 500, 100}, {"Z", 100, 500}}}, {"#8322 b_R.bmp 2 a_R.bmp"}},
      {"ThreeCodesInAnyCase", {abc, {{"a", 100, 100}, {"b", 500, 100}, {"c", 100, 500}}}, {}},
      // The third image shares B, C and D with the second alone, where the second has them (its codes
      // mirrored against the second's fix no placement by one scale and disagree).
      {"ThroughAnotherImage",
       {abc, {{"A", 100, 100}, {"B", 500, 100}, {"C", 100, 500}, {"D", 500, 500}},
        {{"B", 500, 100}, {"C", 100, 500}, {"D", 500, 500}}},
       {}},
      {"TwoLeftOutAfterTheirBestPartner",
       {abc, {{"A", 100, 100}, {"P", 500, 100}, {"Q", 100, 500}},
        {{"A", 100, 100}, {"B", 500, 100}, {"P", 100, 500}, {"Q", 500, 500}}},
       {"#8322 b_R.bmp 1 a_R.bmp", "#8322 c_R.bmp 2 a_R.bmp"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TFreshChoices fresh;
    TProjectWindowRig rig;
    for (size_t k = 0; k < row.images.size(); ++k) AddOfferable(rig, std::string(1, static_cast<char>('a' + k)), row.images[k]);
    TWizard wizard(rig);
    wizard.ToSelection();
    Click(wizard.dialog, "AddAllImgsButton");
    ASSERT_TRUE(wizard.NextEnabled());
    if (!row.lines.empty()) rig.dialogs.ExpectMessageBox(Win32::IDOK);
    wizard.Next();
    if (row.lines.empty()) {
      EXPECT_EQ(wizard.dialog.CurrentPageName(), "PG_PARAMS");
      EXPECT_TRUE(rig.BoxTexts().empty());
      continue;
    }
    EXPECT_EQ(wizard.dialog.CurrentPageName(), "PG_SELIMGS");
    std::string lines;
    for (const std::string& line : row.lines) lines += "\n" + line;
    EXPECT_EQ(rig.BoxTexts(), std::vector<std::string>{"#8320\n\n#8321 3" + lines + "\n\n#8323"});
    EXPECT_EQ(wizard.parms.mosaicator, nullptr);
  }
}

// Three codes shared along one board column, and nearly along it (3 px off over 400 px), fix one scale
// and a turn but not two scales: the pair goes on, and the page of placement says it is placed by one
// scale (such pairs were refused with a remedy no overlap can hold). Shared codes spread over the image
// would fix two, but these images are of one scale, which the codes show: placed by one, the page says
// so; chosen one scale, it says that. Codes crowded within a few pixels fix not even one scale: they are
// named before Create, with a remedy the overlap can hold.
TEST(TMosaicSetupDlgSelection, SharedCodesArePlacedByTheScalesTheyFix) {
  struct Row {
    const char* name;
    double bx, by, cx, cy;  // the shared B and C on the first image (A at 100, 100)
    bool dShared;           // D, off the others, shared too
    int placementIndex;     // ImgPosMethodCB
    const char* placedBy;   // the page's line for the second image; empty: refused
  };
  // Each line also says what the placement leaves: how far the image may lie off at its far corners with
  // clicks of a pixel and, by one scale, a difference of scales the codes cannot show (22752, pixels and
  // per cent of its size: these codes are exact); three codes placed by one scale have two checks
  // (22753); by one scale, how far the image
  // would lie off were its scales 2 % apart (22122); fallen back to one scale, that spreading the codes
  // over the overlap (these images' whole extent) would fix two (22120).
  const Row rows[] = {{"OnALine", 100, 300, 100, 500, false, 3, "#22103 b_R.bmp a_R.bmp #22752 27.4 5.4 #23303 5.0 #22753 2 #22122 2 % 8.0 #22120"},
                      {"NearlyOnALine", 103, 300, 100, 500, false, 3, "#22103 b_R.bmp a_R.bmp #22752 27.4 5.4 #23303 5.0 #22753 2 #22122 2 % 8.0 #22120"},
                      {"Spread", 100, 300, 420, 500, true, 3, "#22820 b_R.bmp a_R.bmp #22752 11.5 2.3 #22122 2 % 6.3"},
                      {"SpreadOneScaleChosen", 100, 300, 420, 500, true, 2, "#22104 b_R.bmp a_R.bmp #22752 11.5 2.3 #22122 2 % 6.3"},
                      {"Crowded", 102, 101, 101, 103, false, 3, ""}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TFreshChoices fresh;
    TProjectWindowRig rig;
    AddOfferable(rig, "a", {{"A", 100, 100}, {"B", row.bx, row.by}, {"C", row.cx, row.cy}, {"D", 500, 300}});
    AddOfferable(rig, "b", {{"A", 40, 110}, {"B", row.bx - 60, row.by + 10}, {"C", row.cx - 60, row.cy + 10}, {row.dShared ? "D" : "E", 440, 310}});
    TWizard wizard(rig);
    wizard.ToSelection();
    Click(wizard.dialog, "AddAllImgsButton");
    const bool refused = *row.placedBy == '\0';
    if (refused) rig.dialogs.ExpectMessageBox(Win32::IDOK);
    wizard.Next();
    if (refused) {
      EXPECT_EQ(wizard.dialog.CurrentPageName(), "PG_SELIMGS");
      EXPECT_EQ(rig.BoxTexts(), std::vector<std::string>{"#8320\n\n#22100 a_R.bmp b_R.bmp A, B, C\n\n#22101"});
      EXPECT_EQ(wizard.parms.mosaicator, nullptr);
      continue;
    }
    EXPECT_EQ(wizard.dialog.CurrentPageName(), "PG_PARAMS");
    EXPECT_TRUE(rig.BoxTexts().empty());
    auto* choice = wizard.dialog.findChild<QComboBox*>("ImgPosMethodCB");
    ASSERT_NE(choice, nullptr);
    EXPECT_TRUE(choice->isVisibleTo(&wizard.dialog) && choice->isEnabled());
    choice->setCurrentIndex(row.placementIndex);
    EXPECT_EQ(wizard.dialog.findChild<QLabel*>("ImgPosModelsLabel")->text().toStdString(),
              std::string("#22106\n") + row.placedBy);
  }
}

// Shared codes that no placement takes within a click (D clicked 40 px off on the second image) are
// named before Create with their residuals on either image, as the component refuses them: D first, told
// slipped by the others, which one scale places exactly, before any verdict on scales (two are asked).
// The page of placement said "by two scales" for such a pair, which the run then refused; then D was
// listed among codes that disagree, its 40 px smeared over the others (8.8 to 18.6 px).
TEST(TMosaicSetupDlgSelection, SharedCodesThatDisagreeAreNamedWithTheirResiduals) {
  const TFreshChoices fresh;
  TProjectWindowRig rig;
  AddOfferable(rig, "a", {{"A", 100, 100}, {"B", 100, 300}, {"C", 420, 500}, {"D", 500, 300}});
  AddOfferable(rig, "b", {{"A", 40, 110}, {"B", 40, 310}, {"C", 360, 510}, {"D", 480, 310}});
  TWizard wizard(rig);
  EXPECT_EQ(wizard.RefusalOfAll(rig), std::vector<std::string>{"#8320\n\n#22810 a_R.bmp b_R.bmp A, B, C, D D 1.4 a_R.bmp b_R.bmp\n"
                                                     "#22126 D 40.0 40.0\n#22126 A 0.0 0.0\n#22126 B 0.0 0.0\n"
                                                     "#22126 C 0.0 0.0\n\n#22127"});
}

// A pair refused before Create is named in the order the wizard lists the chosen images, with its codes
// as the first one spells them, whichever of the two is placed on the other: the image left out was
// named first, before the image it was to be placed on ("b and a" for a mosaic of a then b).
TEST(TMosaicSetupDlgSelection, ARefusedPairIsNamedInTheOrderTheImagesAreChosen) {
  // X, Y and Z lie too close together to place one image on the other (in either letter case); P, Q
  // and R place it.
  const std::vector<TControlPoint> crowded = {{"X", 100, 100}, {"Y", 102, 101}, {"Z", 101, 103}};
  const std::vector<TControlPoint> spread = {{"P", 100, 300}, {"Q", 500, 300}, {"R", 100, 500}};
  const std::vector<TControlPoint> both = {{"P", 100, 300}, {"Q", 500, 300}, {"R", 100, 500},
                                           {"x", 100, 100}, {"y", 102, 101}, {"z", 101, 103}};
  struct Row {
    const char* name;
    std::vector<std::vector<TControlPoint>> images;  // "a", "b", "c" ... in project order
    std::vector<int> chosen;                         // the order in which they are added one by one
    const char* pair;                                // the refusal's images and codes
  };
  const Row rows[] = {
      {"TheSecondOnTheFirst", {crowded, crowded}, {0, 1}, "a_R.bmp b_R.bmp X, Y, Z"},
      {"ChosenTheOtherWayRound", {crowded, crowded}, {1, 0}, "b_R.bmp a_R.bmp X, Y, Z"},
      {"TheThirdOnTheSecond", {spread, both, crowded}, {0, 1, 2}, "b_R.bmp c_R.bmp x, y, z"},
      {"TheSecondOnTheThird", {spread, crowded, both}, {0, 1, 2}, "b_R.bmp c_R.bmp X, Y, Z"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TFreshChoices fresh;
    TProjectWindowRig rig;
    std::vector<uint32_t> ids;
    for (size_t k = 0; k < row.images.size(); ++k)
      ids.push_back(AddOfferable(rig, std::string(1, static_cast<char>('a' + k)), row.images[k]));
    TWizard wizard(rig);
    wizard.ToSelection();
    std::vector<uint32_t> chosen;
    for (int k : row.chosen) {
      const std::vector<uint32_t> available = wizard.Ids(wizard.Available());
      wizard.Pick(wizard.Available(), static_cast<int>(std::find(available.begin(), available.end(), ids[k]) - available.begin()));
      Click(wizard.dialog, "AddImgButton");
      chosen.push_back(ids[k]);
    }
    ASSERT_EQ(wizard.Ids(wizard.Chosen()), chosen);
    rig.dialogs.ExpectMessageBox(Win32::IDOK);
    wizard.Next();
    EXPECT_EQ(wizard.dialog.CurrentPageName(), "PG_SELIMGS");
    EXPECT_EQ(rig.BoxTexts(), std::vector<std::string>{std::string("#8320\n\n#22100 ") + row.pair + "\n\n#22101"});
  }
}

// The page of placement says what each image's codes leave, on tiles 640 x 480 px whose outlines the
// project knows, the second shifted right by all but the overlap, with how far each may lie off at its
// far corners: codes at both edges of a 6 % overlap are placed by one scale, with how far a tile 2 %
// wider would lie off, and the overlap said to be too narrow to fix two (the remedy of spreading them
// was given there); codes in one column in the middle of a half's overlap are placed by one scale too,
// and spreading them over the overlap would fix two; four codes spread over it would fix two, but show
// the tiles of one scale, and place it by one.
TEST(TMosaicSetupDlgParams, ThePageSaysWhatEachImagesCodesLeave) {
  struct TRow {
    const char* name;
    double overlap;
    std::vector<Fundal::T_POINT2D> codes;  // on the first tile
    const char* placedBy;
  };
  const TRow rows[] = {
      {"both edges of 6 %", 0.06, {{608, 32}, {620, 120}, {608, 220}, {620, 320}, {608, 400}, {620, 460}},
       "#22103 b_R.bmp a_R.bmp #22752 38.9 6.1 #23303 5.0 #22122 2 % 12.6 #22121"},
      {"a column in a half", 0.5, {{480, 40}, {480, 160}, {484, 320}, {480, 440}},
       "#22103 b_R.bmp a_R.bmp #22752 31.2 4.9 #22122 2 % 9.6 #22120"},
      {"spread over a half", 0.5, {{340, 40}, {620, 60}, {600, 440}, {360, 420}}, "#22820 b_R.bmp a_R.bmp #22752 11.9 1.9 #22122 2 % 6.9"},
  };
  const std::vector<Fundal::T_POINT2D> tile = {{0, 0}, {639, 0}, {639, 479}, {0, 479}};
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    const TFreshChoices fresh;
    TProjectWindowRig rig;
    std::vector<TControlPoint> first, second;
    const char* const codes[] = {"C1", "C2", "C3", "C4", "C5", "C6"};
    for (size_t k = 0; k < row.codes.size(); ++k) {
      first.push_back({codes[k], row.codes[k].x, row.codes[k].y});
      second.push_back({codes[k], row.codes[k].x - 640 * (1 - row.overlap), row.codes[k].y});
    }
    AddOfferable(rig, "a", first, tile);
    AddOfferable(rig, "b", second, tile);
    TWizard wizard(rig);
    wizard.ToSelection();
    Click(wizard.dialog, "AddAllImgsButton");
    wizard.Next();
    ASSERT_EQ(wizard.dialog.CurrentPageName(), "PG_PARAMS");
    EXPECT_EQ(wizard.dialog.findChild<QLabel*>("ImgPosModelsLabel")->text().toStdString(),
              std::string("#22106\n") + row.placedBy);
  }
}

// Three codes spread over a half's overlap of tiles 640 x 480 px, the second 6 % wider: by one scale they
// lie beyond the error of clicks, and three codes leave two scales unchecked. The pair is refused before
// Create saying so, with the remedy of codes at both ends of the overlap: one scale, which would not fit
// them, used to place it.
TEST(TMosaicSetupDlgParams, CodesShowingTwoScalesTheyDoNotFixAreRefused) {
  const TFreshChoices fresh;
  TProjectWindowRig rig;
  const std::vector<Fundal::T_POINT2D> codes = {{340, 40}, {620, 240}, {340, 440}};
  const char* const names[] = {"C1", "C2", "C3"};
  std::vector<TControlPoint> first, second;
  for (size_t k = 0; k < codes.size(); ++k) {
    first.push_back({names[k], codes[k].x, codes[k].y});
    second.push_back({names[k], (codes[k].x - 320) * 1.06, codes[k].y});
  }
  const std::vector<Fundal::T_POINT2D> tile = {{0, 0}, {639, 0}, {639, 479}, {0, 479}};
  AddOfferable(rig, "a", first, tile);
  AddOfferable(rig, "b", second, tile);
  TWizard wizard(rig);
  wizard.ToSelection();
  Click(wizard.dialog, "AddAllImgsButton");
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  wizard.Next();
  EXPECT_EQ(wizard.dialog.CurrentPageName(), "PG_SELIMGS");
  EXPECT_EQ(rig.BoxTexts(), std::vector<std::string>{"#8320\n\n#23300 a_R.bmp b_R.bmp C1, C2, C3\n\n#23301"});
}

// Three codes over a fifth's overlap of tiles 640 x 480 px, two of them 35 px apart and the third 240 px
// from them: it alone turns and scales one tile on the other, the two too close together to check it. The
// pair is refused before Create naming that code, with the remedy of codes at both ends of the overlap:
// it used to be told the three lie too close together, which they do not.
TEST(TMosaicSetupDlgParams, ACodeAloneTurningTheTileIsNamedBeforeCreate) {
  const TFreshChoices fresh;
  TProjectWindowRig rig;
  const std::vector<Fundal::T_POINT2D> codes = {{555, 334}, {553, 299}, {581, 62}};
  const char* const names[] = {"C1", "C2", "C3"};
  std::vector<TControlPoint> first, second;
  for (size_t k = 0; k < codes.size(); ++k) {
    first.push_back({names[k], codes[k].x, codes[k].y});
    second.push_back({names[k], codes[k].x - 512, codes[k].y});
  }
  const std::vector<Fundal::T_POINT2D> tile = {{0, 0}, {639, 0}, {639, 479}, {0, 479}};
  AddOfferable(rig, "a", first, tile);
  AddOfferable(rig, "b", second, tile);
  TWizard wizard(rig);
  EXPECT_EQ(wizard.RefusalOfAll(rig), std::vector<std::string>{"#8320\n\n#23310 a_R.bmp b_R.bmp C1, C2, C3 C3\n\n#22101"});
}

// Images of 640 x 480 px whose outlines the project knows, each with codes at `codes` of the first
// image's frame, shifted by `shift` onto its own.
void AddShifted(const TProjectWindowRig& rig, const std::string& name, double shift,
                const std::vector<std::pair<const char*, Fundal::T_POINT2D>>& codes) {
  std::vector<TControlPoint> points;
  for (const auto& [code, at] : codes) points.push_back({code, at.x - shift, at.y});
  AddOfferable(rig, name, points, {{0, 0}, {639, 0}, {639, 479}, {0, 479}});
}

// A third tile shares a single column of codes with the first, which fixes one scale, and four codes
// over two columns with the second, which would fix two and show the tiles of one scale: the page says
// it is placed on the second, by the model its codes fix there, as the component places it. It was
// placed on the first by one scale, fewer than two scales the codes could not fix, the chain of fewest
// links.
TEST(TMosaicSetupDlgParams, AThirdTileIsPlacedOnThePairThatFixesTwoScales) {
  const TFreshChoices fresh;
  TProjectWindowRig rig;
  const std::vector<std::pair<const char*, Fundal::T_POINT2D>> ab = {
      {"P1", {340, 40}}, {"P2", {620, 60}}, {"P3", {600, 440}}, {"P4", {360, 420}}};
  const std::vector<std::pair<const char*, Fundal::T_POINT2D>> ac = {{"Q1", {600, 40}}, {"Q2", {602, 240}}, {"Q3", {600, 440}}};
  const std::vector<std::pair<const char*, Fundal::T_POINT2D>> bc = {
      {"R1", {600, 60}}, {"R2", {860, 60}}, {"R3", {600, 420}}, {"R4", {860, 420}}};
  std::vector<std::pair<const char*, Fundal::T_POINT2D>> a = ab, b = ab, c = ac;
  a.insert(a.end(), ac.begin(), ac.end());
  b.insert(b.end(), bc.begin(), bc.end());
  c.insert(c.end(), bc.begin(), bc.end());
  AddShifted(rig, "a", 0, a);
  AddShifted(rig, "b", 320, b);
  AddShifted(rig, "c", 560, c);
  TWizard wizard(rig);
  wizard.ToSelection();
  Click(wizard.dialog, "AddAllImgsButton");
  wizard.Next();
  ASSERT_EQ(wizard.dialog.CurrentPageName(), "PG_PARAMS");
  const std::string page = wizard.dialog.findChild<QLabel*>("ImgPosModelsLabel")->text().toStdString();
  EXPECT_NE(page.find("\n#22820 c_R.bmp b_R.bmp #22752 "), std::string::npos) << page;
}

// Tiles of 640 x 480 px whose outlines the project knows, each 320 px on from the one before, each
// pair sharing eight codes over three columns of the half they have in common (K0 to K7 the first
// pair, L0 to L7 the next); the code `slipped` clicked `slipPx` off along x on the later tile of its pair,
// each tile `widen` times as wide as the one before (1: tiles of one scale).
void AddColumnTiles(const TProjectWindowRig& rig, size_t count, const std::string& slipped, double slipPx,
                    double widen = 1) {
  std::vector<std::vector<TControlPoint>> tiles(count);
  std::deque<std::string> names;  // the codes' texts, kept where the points name them
  const auto add = [&](size_t tile, const std::string& code, Fundal::T_POINT2D at, double shift, bool later) {
    names.push_back(code);
    const double off = code == slipped && later ? slipPx : 0;
    tiles[tile].push_back({names.back().c_str(), (at.x - shift) * std::pow(widen, double(tile)) + off, at.y});
  };
  for (size_t pair = 0; pair + 1 < count; ++pair) {
    const double left = 320.0 * (pair + 1), xs[] = {left + 20, left + 160, left + 300};
    for (int k = 0; k < 8; ++k) {
      const std::string code = std::string(1, static_cast<char>('K' + pair)) + std::to_string(k);
      const Fundal::T_POINT2D at{xs[k % 3], 30 + 420.0 * k / 7};
      add(pair, code, at, 320.0 * pair, false), add(pair + 1, code, at, 320.0 * (pair + 1), true);
    }
  }
  const std::vector<Fundal::T_POINT2D> tile = {{0, 0}, {639, 0}, {639, 479}, {0, 479}};
  for (size_t k = 0; k < count; ++k) AddOfferable(rig, std::string(1, static_cast<char>('a' + k)), tiles[k], tile);
}

// Eight codes over three columns of a half overlap (640 px tiles, each 320 px on from the one before and
// 4 % wider, which the codes show) place each tile by two scales: the page says on which image each
// tile is placed (a third on the second, the chain it is placed through) and gives no remedy of
// spreading codes that are spread already.
TEST(TMosaicSetupDlgParams, ThePageSaysOnWhichImageEachTileIsPlaced) {
  struct TRow {
    const char* name;
    bool third;
    std::vector<const char*> lines;  // the page's lines, their starts
  };
  const TRow rows[] = {{"two tiles", false, {"#22102 b_R.bmp a_R.bmp #22752 "}},
                       {"three tiles", true, {"#22102 b_R.bmp a_R.bmp #22752 ", "#22102 c_R.bmp b_R.bmp #22752 "}}};
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    const TFreshChoices fresh;
    TProjectWindowRig rig;
    AddColumnTiles(rig, row.third ? 3 : 2, "", 0, 1.04);
    TWizard wizard(rig);
    wizard.ToSelection();
    Click(wizard.dialog, "AddAllImgsButton");
    wizard.Next();
    ASSERT_EQ(wizard.dialog.CurrentPageName(), "PG_PARAMS");
    const std::string page = wizard.dialog.findChild<QLabel*>("ImgPosModelsLabel")->text().toStdString();
    for (const char* line : row.lines) EXPECT_NE(page.find(std::string("\n") + line), std::string::npos) << page;
    EXPECT_EQ(page.find("#22120"), std::string::npos) << page;
    EXPECT_EQ(page.find("#22121"), std::string::npos) << page;
  }
}

// Six codes spread over a half overlap of 640 x 480 px tiles, each clicked up to 4 px off on the second
// tile, lie so as to fix two scales, but with clicks as scattered as theirs two scales could place it
// further off than a twentieth of its size: the page says it is placed by one scale, names the code that
// fits two scales worst with its residual on either tile, and gives no remedy of spreading codes that
// are spread already.
TEST(TMosaicSetupDlgParams, CodesThatFixTwoScalesNotTakenNameTheWorst) {
  const TFreshChoices fresh;
  TProjectWindowRig rig;
  // On the first tile, and how far each is clicked off on the second (320 px on).
  const double codes[][4] = {{373, 439, 3, -1}, {502, 47, 4, 2}, {515, 350, -2, -1},
                             {401, 280, -3, 3}, {464, 217, -3, 1}, {567, 294, -2, 2}};
  const char* const names[] = {"C1", "C2", "C3", "C4", "C5", "C6"};
  std::vector<TControlPoint> first, second;
  for (size_t k = 0; k < std::size(codes); ++k) {
    first.push_back({names[k], codes[k][0], codes[k][1]});
    second.push_back({names[k], codes[k][0] - 320 + codes[k][2], codes[k][1] + codes[k][3]});
  }
  const std::vector<Fundal::T_POINT2D> tile = {{0, 0}, {639, 0}, {639, 479}, {0, 479}};
  AddOfferable(rig, "a", first, tile);
  AddOfferable(rig, "b", second, tile);
  TWizard wizard(rig);
  wizard.ToSelection();
  Click(wizard.dialog, "AddAllImgsButton");
  wizard.Next();
  ASSERT_EQ(wizard.dialog.CurrentPageName(), "PG_PARAMS");
  EXPECT_EQ(wizard.dialog.findChild<QLabel*>("ImgPosModelsLabel")->text().toStdString(), "#22106\n#22758 b_R.bmp a_R.bmp #22752 37.8 5.9 #23303 5.0 #22122 2 % 8.6 #22759 C2 3.3 a_R.bmp 3.2 b_R.bmp");
}

// Three tiles of 640 x 480 px, each 200 px on from the one before: the first and second share eight codes
// over three columns, as do the second and third, and the first and third three codes in one column.
// The third is placed on the second, whose codes fix it best (the smaller reach, added along the chain),
// by the scales asked and by one scale chosen; it was placed on the first, by the chain of fewest links,
// where one scale was chosen.
TEST(TMosaicSetupDlgParams, AThirdTileIsPlacedOnThePairWithTheSmallerReach) {
  std::vector<std::vector<TControlPoint>> tiles(3);
  std::deque<std::string> names;
  const auto share = [&](size_t a, size_t b, const std::string& code, Fundal::T_POINT2D at) {
    names.push_back(code);
    tiles[a].push_back({names.back().c_str(), at.x - 200.0 * double(a), at.y});
    tiles[b].push_back({names.back().c_str(), at.x - 200.0 * double(b), at.y});
  };
  for (size_t pair = 0; pair < 2; ++pair) {
    const double left = 200.0 * double(pair + 1), xs[] = {left + 20, left + 220, left + 420};
    for (int k = 0; k < 8; ++k)
      share(pair, pair + 1, std::string(1, static_cast<char>('K' + pair)) + std::to_string(k), {xs[k % 3], 30 + 420.0 * k / 7});
  }
  for (int k = 0; k < 3; ++k) share(0, 2, "Q" + std::to_string(k), {600, 40 + 200.0 * k});
  for (const int index : {3, 2}) {
    SCOPED_TRACE(index);
    const TFreshChoices fresh;
    TProjectWindowRig rig;
    const std::vector<Fundal::T_POINT2D> tile = {{0, 0}, {639, 0}, {639, 479}, {0, 479}};
    for (size_t k = 0; k < tiles.size(); ++k) AddOfferable(rig, std::string(1, static_cast<char>('a' + k)), tiles[k], tile);
    TWizard wizard(rig);
    wizard.ToSelection();
    Click(wizard.dialog, "AddAllImgsButton");
    wizard.Next();
    ASSERT_EQ(wizard.dialog.CurrentPageName(), "PG_PARAMS");
    wizard.dialog.findChild<QComboBox*>("ImgPosMethodCB")->setCurrentIndex(index);
    const std::string page = wizard.dialog.findChild<QLabel*>("ImgPosModelsLabel")->text().toStdString();
    EXPECT_NE(page.find(index == 3 ? "\n#22820 c_R.bmp b_R.bmp #22752 " : "\n#22104 c_R.bmp b_R.bmp #22752 "), std::string::npos) << page;
  }
}

// One of eight codes over three columns of a half overlap, clicked 20 px off on the later tile, agrees
// with the others within the clicks on two images but lies far off the placement the others make, whose
// own clicks are exact: it is named before Create, first with its residual on either tile against that
// placement, as the component refuses the pair; on a mosaic of two tiles, and on the second pair of
// three. Such a pair was placed by two scales, 11 px off at its code.
TEST(TMosaicSetupDlgSelection, ACodeSlippedAmongAgreeingCodesIsNamedBeforeCreate) {
  struct TRow {
    const char* name;
    size_t tiles;
    const char* slipped;
    const char* box;  // its start; the codes that follow lie within rounding of the others' placement
  };
  const TRow rows[] = {
      {"two tiles", 2, "K5",
       "#8320\n\n#22810 a_R.bmp b_R.bmp K0, K1, K2, K3, K4, K5, K6, K7 K5 3.0 a_R.bmp b_R.bmp\n#22126 K5 20.0 20.0\n"},
      {"the second pair of three", 3, "L5",
       "#8320\n\n#22810 b_R.bmp c_R.bmp L0, L1, L2, L3, L4, L5, L6, L7 L5 3.0 b_R.bmp c_R.bmp\n#22126 L5 20.0 20.0\n"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    const TFreshChoices fresh;
    TProjectWindowRig rig;
    AddColumnTiles(rig, row.tiles, row.slipped, 20);
    TWizard wizard(rig);
    const std::vector<std::string> boxes = wizard.RefusalOfAll(rig);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].starts_with(row.box)) << boxes[0];
    EXPECT_TRUE(boxes[0].ends_with("\n\n#22127")) << boxes[0];
  }
}

// A code shared by tiles of 600 x 450 px, clicked off on the second tile, is named before Create with its
// residual on either tile, told slipped by the others, which place each other exactly: one of six over
// an overlap of a fifth, 30 px off (18 mm on the wall, less than a square of the board), and one of four
// over an overlap of a tenth, 12 px off, whose codes show no second scale, so that one scale is their
// model and the others' noise is floored at a click's (1.4 px). Such pairs were placed, the mosaic 9 %
// out of proportion; then the second was refused as fixing the placement only near its codes, K2 8.3 px
// off with the 12 px smeared over the others.
TEST(TMosaicSetupDlgSelection, ACodeClickedOffIsNamedBeforeCreate) {
  struct TRow {
    const char* name;
    int codes;
    double overlap, slipPx;
    int slipped;
    const char* box;
  };
  const TRow rows[] = {
      {"one of six 30 px off", 6, 0.2, 30, 3,
       "#8320\n\n#22810 a_R.bmp b_R.bmp K1, K2, K3, K4, K5, K6 K4 3.0 a_R.bmp b_R.bmp\n#22126 K4 30.0 30.0\n"
       "#22126 K1 0.0 0.0\n#22126 K3 0.0 0.0\n#22126 K5 0.0 0.0\n\n#22127"},
      {"one of four 12 px off", 4, 0.1, 12, 1,
       "#8320\n\n#22810 a_R.bmp b_R.bmp K1, K2, K3, K4 K2 1.4 a_R.bmp b_R.bmp\n#22126 K2 12.0 12.0\n#22126 K1 0.0 0.0\n"
       "#22126 K3 0.0 0.0\n#22126 K4 0.0 0.0\n\n#22127"},
  };
  const char* const names[] = {"K1", "K2", "K3", "K4", "K5", "K6"};
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    const TFreshChoices fresh;
    TProjectWindowRig rig;
    std::vector<TControlPoint> first, second;
    const double left = 600 * (1 - row.overlap) + 12, right = 588;
    for (int k = 0; k < row.codes; ++k) {
      const double x = k % 2 == 0 ? left : right, y = 22 + 406.0 * k / (row.codes - 1);
      first.push_back({names[k], x, y});
      second.push_back({names[k], x - 600 * (1 - row.overlap) + (k == row.slipped ? row.slipPx : 0), y});
    }
    const std::vector<Fundal::T_POINT2D> tile = {{0, 0}, {599, 0}, {599, 449}, {0, 449}};
    AddOfferable(rig, "a", first, tile);
    AddOfferable(rig, "b", second, tile);
    TWizard wizard(rig);
    EXPECT_EQ(wizard.RefusalOfAll(rig), std::vector<std::string>{row.box});
  }
}

// Two tiles with files, whose windows the wizard opens.
struct TTiles {
  TProjectWindowRig rig;
  TRectifiedIds left = AddRectifiedImage(rig, "left", 240, 160, "red", VantorTesting::LeftTilePoints());
  TRectifiedIds right = AddRectifiedImage(rig, "right", 240, 160, "blue", VantorTesting::RightTilePoints());
};

int32_t Option(VantorLib::IVantorMosaicator& mosaicator, uint32_t option) {
  int32_t value = -1;
  EXPECT_EQ(mosaicator.GetOption(option, &value), Fundal::kOk);
  return value;
}

TEST(TMosaicSetupDlgBuild, ComponentHoldsTheChosenImagesWithTheirWindowsRasters) {
  const TFreshChoices fresh;
  TTiles tiles;
  TWizard wizard(tiles.rig);
  wizard.ToSelection();
  wizard.Pick(wizard.Available(), 1);
  Click(wizard.dialog, "AddImgButton");
  Click(wizard.dialog, "AddAllImgsButton");
  wizard.Finish();
  EXPECT_EQ(wizard.dialog.result(), kModalOk);
  ASSERT_NE(wizard.parms.mosaicator, nullptr);
  uint32_t count = 0;
  wizard.parms.mosaicator->GetNumSrcImages(&count);
  ASSERT_EQ(count, 2u);
  const TRectifiedIds order[2] = {tiles.right, tiles.left}; // the chosen list's order
  for (uint32_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    VantorLib::VantorMosaicatorSrcImage record{};
    record.size = sizeof record;
    ASSERT_EQ(wizard.parms.mosaicator->GetSrcImageAt(k, &record), Fundal::kOk);
    const auto image = Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(record.image);
    const auto raster = Fundal::TRefPtr<Pixora::IRasterImage>::Adopt(record.raster);
    uint32_t cmpId = 0;
    image->GetID(&cmpId);
    EXPECT_EQ(cmpId, order[k].cmpId);
    auto* window = dynamic_cast<TDKGUIMDIChildForm*>(tiles.rig.Window().GetCmpImageForm(order[k].srcId, order[k].cmpId));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(record.raster, window->ImageRaster());
    EXPECT_EQ(record.flags, VantorLib::kMosaicCornersGiven);
    EXPECT_EQ(record.corners[2].x, 239.0);
    EXPECT_EQ(record.corners[2].y, 159.0);
  }
}

// What the component is given for the choices of one confirmed run.
struct TOptionRow {
  const char* name;
  std::function<void(TMosaicSetupParms&)> kept; // the last accepted choices before the run
  std::function<void(TMosaicSetupDlg&)> change; // on the last page
  int32_t depth, method, placement, cut, band, transparent;
};

TEST(TMosaicSetupDlgBuild, OptionsReachTheComponent) {
  const int32_t none = static_cast<int32_t>(VantorLib::kMosaicNoColour);
  const int32_t magenta = static_cast<int32_t>(kMosaicDefaultTranspColor);
  const auto nothing = [](auto&) {};
  const TOptionRow rows[] = {
      {"Defaults", nothing, nothing, 24, 0, 2 + 4 + 1, 0, 32, none},
      {"OverlayZeroKeepsTheComponentsBand", nothing, [](TMosaicSetupDlg& d) { SetPosition(d, "OverlayBorderSzTB", 0); },
       24, 0, 7, 0, 32, none},
      {"OverlayAndCut", nothing,
       [](TMosaicSetupDlg& d) {
         SetPosition(d, "OverlayBorderSzTB", 17);
         SetPosition(d, "CutBorderSzTB", 120);
       },
       24, 0, 7, 120, 17, none},
      {"Transparency", nothing, [](TMosaicSetupDlg& d) { SetChecked(d, "TranspColorCheckBox", true); }, 24, 0, 7, 0, 32,
       magenta},
      {"KeptOneScaleNoRotationEightBitsBilinear",
       [](TMosaicSetupParms& p) {
         p.scaleMode = 1;
         p.rotation = 0;
         p.colorDepth = 8;
         p.resampling = 1;
       },
       nothing, 8, 1, 2, 0, 32, none},
      {"ChosenOneScaleWithRotation", nothing,
       [](TMosaicSetupDlg& d) { d.findChild<QComboBox*>("ImgPosMethodCB")->setCurrentIndex(2); }, 24, 0, 2 + 1, 0, 32,
       none},
      {"KeptTwoScalesNoRotation16Bits",
       [](TMosaicSetupParms& p) {
         p.rotation = 0;
         p.colorDepth = 16;
       },
       nothing, 16, 0, 2 + 4, 0, 32, none},
  };
  TTiles tiles;
  for (const TOptionRow& row : rows) {
    SCOPED_TRACE(row.name);
    const TFreshChoices fresh;
    MosaicSetupDlgLP.parms = DefaultMosaicSetupParms();
    row.kept(MosaicSetupDlgLP.parms);
    MosaicSetupDlgLP.held = true;
    TWizard wizard(tiles.rig);
    wizard.ToSelection();
    Click(wizard.dialog, "AddAllImgsButton");
    wizard.Next();
    wizard.Next();
    row.change(wizard.dialog);
    wizard.Next();
    ASSERT_NE(wizard.parms.mosaicator, nullptr);
    VantorLib::IVantorMosaicator& mosaicator = *wizard.parms.mosaicator;
    EXPECT_EQ(Option(mosaicator, VantorLib::kMosaicOptionDepth), row.depth);
    EXPECT_EQ(Option(mosaicator, VantorLib::kMosaicOptionMethod), row.method);
    EXPECT_EQ(Option(mosaicator, VantorLib::kMosaicOptionPlacement), row.placement);
    EXPECT_EQ(Option(mosaicator, VantorLib::kMosaicOptionCut), row.cut);
    EXPECT_EQ(Option(mosaicator, VantorLib::kMosaicOptionBand), row.band);
    EXPECT_EQ(Option(mosaicator, VantorLib::kMosaicOptionTransparent), row.transparent);
  }
}

TEST(TMosaicSetupDlgChoices, KeptOnlyWhenConfirmed) {
  const TFreshChoices fresh;
  TTiles tiles;
  {
    TWizard first(tiles.rig);
    EXPECT_EQ(Control<QComboBox>(first.dialog, "MaxColorsCB")->currentIndex(), 2);
    EXPECT_EQ(Control<QComboBox>(first.dialog, "DigitalMethodCB")->currentIndex(), 0);
    EXPECT_EQ(Control<QSlider>(first.dialog, "OverlayBorderSzTB")->value(), 32);
    EXPECT_FALSE(Control<QCheckBox>(first.dialog, "TranspColorCheckBox")->isChecked());
    EXPECT_FALSE(Control<QLabel>(first.dialog, "TranspColorPanel")->isEnabled());
    first.ToSelection();
    Click(first.dialog, "AddAllImgsButton");
    first.Next();
    SelectItem(first.dialog, "MaxColorsCB", 0);
    SelectItem(first.dialog, "DigitalMethodCB", 1);
    first.Next();
    SetPosition(first.dialog, "CutBorderSzTB", 30);
    // The label follows the track bar at once.
    EXPECT_EQ(Control<QLabel>(first.dialog, "CutBorderSzLabel")->text().toStdString(),
              Toolra::FormatChecked(GetAppMessage(4355), {30}));
    SetPosition(first.dialog, "OverlayBorderSzTB", 0);
    SetChecked(first.dialog, "TranspColorCheckBox", true);
    first.Next();
    EXPECT_EQ(first.dialog.result(), kModalOk);
  }
  ASSERT_TRUE(MosaicSetupDlgLP.held);
  EXPECT_EQ(MosaicSetupDlgLP.parms.mosaicator, nullptr);
  const auto expectShown = [&](TMosaicSetupDlg& dialog) {
    EXPECT_EQ(Control<QComboBox>(dialog, "MaxColorsCB")->currentIndex(), 0);
    EXPECT_EQ(Control<QComboBox>(dialog, "DigitalMethodCB")->currentIndex(), 1);
    EXPECT_EQ(Control<QSlider>(dialog, "CutBorderSzTB")->value(), 30);
    EXPECT_EQ(Control<QSlider>(dialog, "OverlayBorderSzTB")->value(), 0);
    EXPECT_TRUE(Control<QCheckBox>(dialog, "TranspColorCheckBox")->isChecked());
    EXPECT_TRUE(Control<QLabel>(dialog, "TranspColorPanel")->isEnabled());
  };
  {
    TWizard second(tiles.rig);
    expectShown(second.dialog);
    second.ToSelection();
    Click(second.dialog, "AddAllImgsButton");
    second.Next();
    SelectItem(second.dialog, "MaxColorsCB", 1);
    second.Next();
    SetChecked(second.dialog, "TranspColorCheckBox", false);
    Click(second.dialog, "CancelButton");
    EXPECT_EQ(second.dialog.result(), kModalCancel);
    EXPECT_EQ(second.parms.mosaicator, nullptr);
  }
  TWizard third(tiles.rig);
  expectShown(third.dialog);
}

TEST(TMosaicSetupDlgChoices, UntickedTransparencyKeepsTheSwatchColour) {
  const TFreshChoices fresh;
  MosaicSetupDlgLP.parms = DefaultMosaicSetupParms();
  MosaicSetupDlgLP.parms.transparency = true;
  MosaicSetupDlgLP.parms.transpColor = 0x00336699;
  MosaicSetupDlgLP.held = true;
  TTiles tiles;
  TWizard wizard(tiles.rig);
  auto* panel = Control<QLabel>(wizard.dialog, "TranspColorPanel");
  EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(0x99, 0x66, 0x33));
  wizard.ToSelection();
  Click(wizard.dialog, "AddAllImgsButton");
  wizard.Next();
  wizard.Next();
  SetChecked(wizard.dialog, "TranspColorCheckBox", false);
  EXPECT_FALSE(panel->isEnabled());
  EXPECT_FALSE(Control<QLabel>(wizard.dialog, "TranspColorLabell2")->isEnabled());
  EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(0x99, 0x66, 0x33));
  wizard.Next();
  ASSERT_NE(wizard.parms.mosaicator, nullptr);
  EXPECT_EQ(Option(*wizard.parms.mosaicator, VantorLib::kMosaicOptionTransparent),
            static_cast<int32_t>(VantorLib::kMosaicNoColour));
  EXPECT_FALSE(MosaicSetupDlgLP.parms.transparency);
  EXPECT_EQ(MosaicSetupDlgLP.parms.transpColor, 0x00336699u);
}

TEST(TMosaicSetupDlgChoices, SwatchTakesTheColourConfirmedInTheColourDialog) {
  const TFreshChoices fresh;
  TTiles tiles;
  TWizard wizard(tiles.rig);
  wizard.ToSelection();
  Click(wizard.dialog, "AddAllImgsButton");
  wizard.Next();
  wizard.Next();
  auto* panel = Control<QLabel>(wizard.dialog, "TranspColorPanel");
  QTest::mouseClick(panel, Qt::LeftButton); // disabled while transparency is off: no dialog
  SetChecked(wizard.dialog, "TranspColorCheckBox", true);
  const auto choose = [&](int answer) {
    tiles.rig.dialogs.ExpectRunModal([answer](QDialog& dialog) {
      EXPECT_EQ(dialog.objectName(), "ColorDialog1");
      static_cast<QColorDialog&>(dialog).setCurrentColor(QColor(0x10, 0x20, 0x30));
      return answer;
    });
    QTest::mouseClick(panel, Qt::LeftButton);
  };
  choose(QDialog::Rejected);
  EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(255, 0, 255));
  choose(QDialog::Accepted);
  EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(0x10, 0x20, 0x30));
  wizard.Next();
  ASSERT_NE(wizard.parms.mosaicator, nullptr);
  EXPECT_EQ(Option(*wizard.parms.mosaicator, VantorLib::kMosaicOptionTransparent), 0x00302010);
  EXPECT_EQ(MosaicSetupDlgLP.parms.transpColor, 0x00302010u);
}

TEST(TMosaicSetupDlgBuild, ImageWhoseWindowCannotOpenStopsTheSetUp) {
  const TFreshChoices fresh;
  MosaicSetupDlgLP.parms = DefaultMosaicSetupParms();
  MosaicSetupDlgLP.parms.colorDepth = 16;
  MosaicSetupDlgLP.held = true;
  TTiles tiles;
  std::filesystem::remove(tiles.rig.ImageFile(tiles.right.srcId, tiles.right.cmpId));
  TWizard wizard(tiles.rig);
  wizard.ToSelection();
  Click(wizard.dialog, "AddAllImgsButton");
  wizard.Next();
  SelectItem(wizard.dialog, "MaxColorsCB", 0);
  wizard.Next();
  tiles.rig.dialogs.ExpectMessageBox(Win32::IDOK); // the window's own report
  wizard.Next();
  EXPECT_TRUE(wizard.dialog.isVisible());
  EXPECT_EQ(wizard.dialog.CurrentPageName(), "PG_PARAMS2");
  EXPECT_EQ(wizard.parms.mosaicator, nullptr);
  EXPECT_TRUE(MosaicSetupDlgLP.held);
  EXPECT_EQ(MosaicSetupDlgLP.parms.colorDepth, 16);
  ASSERT_EQ(tiles.rig.BoxTexts().size(), 1u);
  EXPECT_EQ(tiles.rig.BoxTexts()[0].rfind("#4480", 0), 0u);
}

// Gives the rectified image a thumbnail made from its file, as the project window makes them.
void GiveThumbnail(const TProjectWindowRig& rig, const TRectifiedIds& ids) {
  VantorLib::IVantorSrcImage* heldSource = nullptr;
  rig.Project().GetSourceImageByID(ids.srcId, &heldSource);
  const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
  VantorLib::IVantorCmpImage* heldComputed = nullptr;
  source->GetComputedImageByID(ids.cmpId, &heldComputed);
  const auto computed = Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(heldComputed);
  Pixora::IBaseImage* thumbnail = nullptr;
  ASSERT_EQ(AppImgIOExpert->CreateThumbnailForFile(rig.ImageFile(ids.srcId, ids.cmpId).c_str(), 160, 128, 24, &thumbnail),
            Fundal::kOk);
  computed->SetThumbnail(thumbnail);
  thumbnail->Release();
}

TEST(TMosaicSetupDlgDrawItem, ThumbnailInTheLeftSquareNameInTheRightHalf) {
  const TFreshChoices fresh;
  TTiles tiles;
  GiveThumbnail(tiles.rig, tiles.left);
  TWizard wizard(tiles.rig);
  wizard.ToSelection();
  const QRect rect(0, 0, 300, 83);
  const QColor base = QApplication::palette().color(QPalette::Base);
  const QColor highlight = QApplication::palette().color(QPalette::Highlight);
  for (const bool selected : {false, true}) {
    SCOPED_TRACE(selected);
    QImage left(rect.size(), QImage::Format_RGB32), right(rect.size(), QImage::Format_RGB32);
    left.fill(Qt::black);
    right.fill(Qt::black);
    wizard.dialog.AllImgsListBoxDrawItem(left, rect, *wizard.Available().item(0), selected);
    wizard.dialog.AllImgsListBoxDrawItem(right, rect, *wizard.Available().item(1), selected);
    const QColor back = selected ? highlight : base;
    // A 3:2 thumbnail fitted into the 79-pixel square at (2, 2): 79 x 52, 13 pixels down.
    EXPECT_EQ(left.pixelColor(40, 40), QColor(Qt::red));
    EXPECT_EQ(left.pixelColor(40, 8), back);
    EXPECT_EQ(left.pixelColor(1, 1), back);
    EXPECT_EQ(right.pixelColor(40, 40), back); // no thumbnail: only the name
    // Something of the name is drawn in the right half.
    bool written = false;
    for (int y = 2; y < 81 && !written; ++y)
      for (int x = 152; x < 298 && !written; ++x) written = right.pixelColor(x, y) != back;
    EXPECT_TRUE(written);
  }
}

struct TGeometryRow {
  const char* name;
  QRect item;
  uint32_t thumbWidth, thumbHeight;
  QRect picture;
};

TEST(MosaicItemGeometry, ThumbnailFittedAndCentredInTheLeftSquare) {
  const TGeometryRow rows[] = {
      // 79 / 160 = 0.49375: 79 x 63.2, centred 7.9 pixels down.
      {"Landscape", {0, 0, 300, 83}, 160, 128, {2, 9, 79, 63}},
      {"Portrait", {0, 0, 300, 83}, 128, 160, {9, 2, 63, 79}},
      {"ThirdRow", {0, 166, 300, 83}, 160, 128, {2, 175, 79, 63}},
      // A narrow item: the half is 46 - 4 pixels wide, the square 42; 42 x 33.6, 4.2 pixels down.
      {"NarrowItem", {0, 0, 92, 83}, 160, 128, {2, 6, 42, 33}},
      {"NoThumbnail", {0, 0, 300, 83}, 0, 0, {}},
  };
  const Fundal::TOwnedPtr<Pictal::IGfxZoomer> zoomer(new Pictal::IGfxZoomerImp());
  zoomer->SetMaxZoomedExts(32000, 32000);
  const QFontMetrics metrics(QApplication::font());
  for (const TGeometryRow& row : rows) {
    SCOPED_TRACE(row.name);
    const TMosaicItemGeometry geometry =
        MosaicItemGeometry(*zoomer, row.item, row.thumbWidth, row.thumbHeight, metrics, QStringLiteral("left_R.bmp"));
    EXPECT_EQ(geometry.picture, row.picture);
    // The name in the right half, 2 pixels in, moved down by half of what its height leaves.
    const int textHeight = metrics.boundingRect(QRect(0, 0, geometry.text.width(), 1000), Qt::TextWordWrap,
                                                QStringLiteral("left_R.bmp")).height();
    EXPECT_EQ(geometry.text.x(), row.item.width() / 2 + 2);
    EXPECT_EQ(geometry.text.right() + 1, row.item.width() - 2);
    EXPECT_EQ(geometry.text.height(), textHeight);
    EXPECT_EQ(geometry.text.y(), row.item.y() + 2 + (83 - textHeight) / 2);
  }
}

TEST(MosaicPlacementFlags, ScalingAlwaysSeparateScalesAndRotationByChoice) {
  EXPECT_EQ(MosaicPlacementFlags(1, 0), VantorLib::kMosaicKeepScalings);
  EXPECT_EQ(MosaicPlacementFlags(2, 0), VantorLib::kMosaicKeepScalings | VantorLib::kMosaicTwoScales);
  EXPECT_EQ(MosaicPlacementFlags(1, 1), VantorLib::kMosaicKeepScalings | VantorLib::kMosaicKeepRotations);
  EXPECT_EQ(MosaicPlacementFlags(2, 1), 7);
}


} // namespace
} // namespace Vantor
