#include "DialogTestShell.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorProjectFixtures.h"
#include "Win32/MessageBox.h"
#include "dialogs/ProjectFormMessages.h"
#include "dialogs/TGCPointEditDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace Vantor {
namespace {

using VantorLib::VantorRctfdGCPoint;
using VantorLib::VantorSrcGCPoint;
using VantorTesting::TDialogShell;
using VantorTesting::TScriptedDialogService;

// A control point added to `image` with `code`, as the image stores it.
template <class Point, class Image>
Point AddPoint(Image& image, const char* code) {
  Point point{};
  point.size = sizeof point;
  point.id = 0xFFFFFFFF; // numbered by the image
  std::strncpy(point.code, code, sizeof point.code - 1);
  point.photoPt = {10, 20};
  point.objPt = {1, 2, 3};
  if constexpr (requires { point.weight; }) point.weight = 1;
  uint32_t index = 0;
  EXPECT_EQ(image.AddGCPoint(&point, &index), Fundal::kOk);
  EXPECT_EQ(image.GetGCPoint(index, &point), Fundal::kOk);
  return point;
}

// The field of a coordinate edit.
template <class Point>
double FieldOf(const Point& point, const std::string& edit) {
  if (edit == "P_U_Edit") return point.photoPt.x;
  if (edit == "P_V_Edit") return point.photoPt.y;
  if (edit == "O_X_Edit") return point.objPt.x;
  if (edit == "O_Y_Edit") return point.objPt.y;
  return point.objPt.z;
}

// Points "G1" (edited) and "G2" on the source and on the rectified image, and "X9" on another image.
struct TGCPointsRig {
  VantorLib::Testing::TRectifiedRig rig;
  VantorSrcGCPoint source = AddPoint<VantorSrcGCPoint>(*rig.source, "G1");
  VantorSrcGCPoint sourceOther = AddPoint<VantorSrcGCPoint>(*rig.source, "G2");
  VantorRctfdGCPoint rectified = AddPoint<VantorRctfdGCPoint>(*rig.rectified, "G1");
  VantorRctfdGCPoint rectifiedOther = AddPoint<VantorRctfdGCPoint>(*rig.rectified, "G2");
  VantorLib::Testing::SrcImageRef second = SecondSource(*rig.project);
  VantorSrcGCPoint elsewhere = AddPoint<VantorSrcGCPoint>(*second, "X9");

  static VantorLib::Testing::SrcImageRef SecondSource(VantorLib::IVantorProject& project) {
    VantorLib::Testing::AddSource(project, "second.jpg");
    return VantorLib::Testing::SourceAt(project, 1);
  }
};

struct TGCPointTypedCase {
  const char* name;
  const char* edit;
  const char* text;
  bool decimalComma;
  const char* sourceBox;    // the source image dialog's refusal, "" when accepted
  const char* rectifiedBox; // the rectified image dialog's refusal
  const char* focus;        // after a refused OK: the clicked OK button keeps it, but for the code
  double value;             // the accepted coordinate
};

const TGCPointTypedCase kGCPointTypedCases[] = {
    // An Italian user's 0,1 was stored as 0: the georeference then offered a framing 18 mm out.
    {"DecimalCommaRefusedNamingThePoint", "O_X_Edit", "0,1", false, "#1621\n#1624\n#8203 0.1\n#513 -1E15 1E15",
     "#5218\n#5219\n#8203 0.1\n#513 -1E15 1E15", "OkBtn", 0},
    {"DecimalCommaUnderAGermanLocale", "P_U_Edit", "1,5", true, "#1618\n#1620\n#8203 1.5\n#513 -1E15 1E15",
     "#5215\n#5216\n#8203 1.5\n#513 -1E15 1E15", "OkBtn", 0},
    {"UnitAfterTheNumberRefused", "O_Z_Edit", "2.5 m", false, "#1623\n#1624\n#8205 m\n#513 -1E15 1E15",
     "#5221\n#5219\n#8205 m\n#513 -1E15 1E15", "OkBtn", 0},
    {"BlanksAroundTheNumberTaken", "O_Z_Edit", " 2.5 ", false, "", "", "", 2.5},
    {"SmallValueIsExact", "P_V_Edit", "0.001", false, "", "", "", 0.001},
    {"SixtyPointOne", "O_Y_Edit", "60.1", false, "", "", "", 60.1},
    {"NaNRefused", "P_V_Edit", "nan", false, "#1619\n#1620\n#8200 nan\n#513 -1E15 1E15",
     "#5217\n#5216\n#8200 nan\n#513 -1E15 1E15", "OkBtn", 0},
    {"InfinityRefused", "O_Y_Edit", "inf", false, "#1622\n#1624\n#8200 inf\n#513 -1E15 1E15",
     "#5220\n#5219\n#8200 inf\n#513 -1E15 1E15", "OkBtn", 0},
    {"AtSignIsNoNumber", "O_Z_Edit", "@2.5", false, "#1623\n#1624\n#8200 @2.5\n#513 -1E15 1E15",
     "#5221\n#5219\n#8200 @2.5\n#513 -1E15 1E15", "OkBtn", 0},
    {"EmptyRefused", "P_U_Edit", "", false, "#1618\n#1620\n#8201\n#513 -1E15 1E15",
     "#5215\n#5216\n#8201\n#513 -1E15 1E15", "OkBtn", 0},
    {"EmptyCodeMovesTheFocus", "CodeEdit", "", false, "#1615\n#1617", "#5212\n#5213", "CodeEdit", 0},
    {"CodeOfAnotherPointInOtherCaseRefused", "CodeEdit", "g2", false, "#1616\n#1617", "#5214\n#5213",
     "CodeEdit", 0},
    {"CodeOfAPointOnAnotherImageAccepted", "CodeEdit", "x9", false, "", "", "", 0},
};

// The row run on either dialog: `point` is the dialog's record.
template <class Dialog, class Point, class Image>
void RunRow(const TGCPointTypedCase& c, Image& image, Point point, const char* box) {
  TScriptedDialogService service;
  const Point before = point;
  Dialog dialog(nullptr, image, point);
  const VantorTesting::TOkAttempt attempt =
      VantorTesting::RunTypedRow<Dialog>(service, dialog, c.edit, c.text, box, "OkBtn", "CancelButton");
  const bool refused = *box != '\0';
  if (refused) {
    EXPECT_EQ(attempt.focus.toStdString(), c.focus);
    return;
  }
  EXPECT_EQ(point.id, before.id);
  if (std::strcmp(c.edit, "CodeEdit") == 0) {
    EXPECT_STREQ(point.code, "x9");
  } else {
    EXPECT_STREQ(point.code, "G1");
    EXPECT_EQ(FieldOf(point, c.edit), c.value);
  }
  EXPECT_EQ(point.flags, 0u);
}

class TGCPointEditDlgTyped : public testing::TestWithParam<TGCPointTypedCase> {};

TEST_P(TGCPointEditDlgTyped, StoresTheWholeNumberOrRefusesLeavingTheFocusButForTheCode) {
  const TGCPointTypedCase& c = GetParam();
  const TDialogShell shell;
  const VantorTesting::TDecimalCommaNumbers comma(c.decimalComma);
  if (comma.Missing()) GTEST_SKIP() << "no de_DE.UTF-8 locale";
  TGCPointsRig points;
  {
    SCOPED_TRACE("source image");
    RunRow<TGCPointEditDlg>(c, *points.rig.source, points.source, c.sourceBox);
  }
  {
    SCOPED_TRACE("rectified image");
    RunRow<TRctfdGCPointEditDlg>(c, *points.rig.rectified, points.rectified, c.rectifiedBox);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, TGCPointEditDlgTyped, testing::ValuesIn(kGCPointTypedCases),
                         [](const testing::TestParamInfo<TGCPointTypedCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(TGCPointEditDlgShow, WeightAndOptionsOfTheSourcePoint) {
  const TDialogShell shell;
  TScriptedDialogService service;
  TGCPointsRig points;
  VantorSrcGCPoint point = points.source;
  point.flags = VantorLib::kGCPointNotTransferred | 0x40u;
  TGCPointEditDlg dialog(nullptr, *points.rig.source, point);
  service.ExpectDialog<TGCPointEditDlg>([](TGCPointEditDlg& shown) {
    EXPECT_EQ(shown.windowTitle(), "#1600");
    EXPECT_EQ(VantorTesting::Control<QGroupBox>(shown, "OptionsGroupBox")->title(), "#1612");
    EXPECT_EQ(VantorTesting::Control<QLabel>(shown, "ZLabel1")->text(), "#1609");
    EXPECT_EQ(VantorTesting::Control<QLabel>(shown, "ZLabel2")->text(), "[#603]");
    EXPECT_EQ(VantorTesting::Control<QLabel>(shown, "VLabel2")->text(), "[#600]");
    EXPECT_EQ(VantorTesting::Control<QLineEdit>(shown, "O_Z_Edit")->text(), "3.000000");
    EXPECT_EQ(VantorTesting::Control<QSlider>(shown, "WeightTrackBar")->value(), 100);
    EXPECT_EQ(VantorTesting::Control<QLabel>(shown, "WeightLabel")->text(), "#1611100");
    EXPECT_FALSE(VantorTesting::Control<QCheckBox>(shown, "DontUseInCalcCB")->isChecked());
    EXPECT_TRUE(VantorTesting::Control<QCheckBox>(shown, "DontTxToRImgCB")->isChecked());
    VantorTesting::SetChecked(shown, "DontUseInCalcCB", true);
    VantorTesting::SetChecked(shown, "DontTxToRImgCB", false);
    VantorTesting::SetPosition(shown, "WeightTrackBar", 25);
    VantorTesting::Click(shown, "OkBtn");
  });
  EXPECT_EQ(Dialogs().RunModal(dialog), kModalOk);
  EXPECT_EQ(point.flags, VantorLib::kGCPointNotUsed | 0x40u);
  EXPECT_EQ(point.weight, 0.25);
}

TEST(TRctfdGCPointEditDlgShow, PlaneReferenceNeverShownAndFocusOnObjectX) {
  const TDialogShell shell;
  TScriptedDialogService service;
  TGCPointsRig points;
  VantorRctfdGCPoint point = points.rectified;
  point.flags = VantorLib::kGCPointNotUsed | VantorLib::kGCPointPlaneReference;
  TRctfdGCPointEditDlg dialog(nullptr, *points.rig.rectified, point);
  service.ExpectDialog<TRctfdGCPointEditDlg>([](TRctfdGCPointEditDlg& shown) {
    EXPECT_EQ(shown.windowTitle(), "#5200");
    EXPECT_EQ(VantorTesting::Control<QLabel>(shown, "ObjXLabel1")->text(), "#5207");
    EXPECT_EQ(VantorTesting::Control<QGroupBox>(shown, "PhCoordsGroupBox")->title(), "#5203");
    EXPECT_FALSE(VantorTesting::Control<QCheckBox>(shown, "PtRefOfPlaneCB")->isVisible());
    EXPECT_TRUE(VantorTesting::Control<QCheckBox>(shown, "DontUseInCalcCB")->isChecked());
    EXPECT_EQ(VantorTesting::FocusName(shown), "O_X_Edit");
    VantorTesting::SetChecked(shown, "DontUseInCalcCB", false);
    VantorTesting::Click(shown, "OkBtn");
  });
  EXPECT_EQ(Dialogs().RunModal(dialog), kModalOk);
  EXPECT_EQ(point.flags, VantorLib::kGCPointPlaneReference);
}

// Coordinates typed at once after the point was clicked, on the photo as on the rectified image: both
// dialogs open on the object X with its value selected, so the keys replace it field by field. The
// photo's dialog opened on the code: "500000.25" named the point and X = Y = 0 were accepted.
template <class Dialog, class Point, class Image>
void TypeCoordinatesAtOnce(Image& image, Point point) {
  TScriptedDialogService service;
  Dialog dialog(nullptr, image, point);
  service.ExpectDialog<Dialog>([](Dialog& shown) {
    QApplication::setActiveWindow(&shown); // as the desktop makes a dialog it opens
    EXPECT_EQ(VantorTesting::FocusName(shown), "O_X_Edit");
    QWidget* typing = shown.focusWidget();
    ASSERT_NE(typing, nullptr);
    for (const char* keys : {"500000.25", "\t5000000.5", "\t12.5"}) {
      for (const char* key = keys; *key != '\0'; ++key) {
        QWidget* at = shown.focusWidget();
        if (*key == '\t') QTest::keyClick(at, Qt::Key_Tab);
        else QTest::keyClick(at, *key);
      }
    }
    QTest::keyClick(shown.focusWidget(), Qt::Key_Return);
  });
  EXPECT_EQ(Dialogs().RunModal(dialog), kModalOk);
  EXPECT_STREQ(point.code, "G1");
  EXPECT_EQ(point.objPt.x, 500000.25);
  EXPECT_EQ(point.objPt.y, 5000000.5);
  EXPECT_EQ(point.objPt.z, 12.5);
  EXPECT_EQ(point.photoPt.x, 10);
}

TEST(TGCPointEditDlgShow, BothOpenOnTheObjectXSelectedForCoordinatesTypedAtOnce) {
  const TDialogShell shell;
  TGCPointsRig points;
  {
    SCOPED_TRACE("source image");
    TypeCoordinatesAtOnce<TGCPointEditDlg>(*points.rig.source, points.source);
  }
  {
    SCOPED_TRACE("rectified image");
    TypeCoordinatesAtOnce<TRctfdGCPointEditDlg>(*points.rig.rectified, points.rectified);
  }
}

// The fields show the coordinates rounded to six decimals; an OK that changes nothing keeps them whole.
TEST(TGCPointEditDlgOk, AnOkThatChangesNothingKeepsEveryCoordinateBitForBit) {
  const TDialogShell shell;
  TScriptedDialogService service;
  TGCPointsRig points;
  VantorSrcGCPoint point = points.source;
  point.photoPt = {1234.5678901234, 0.1};
  point.objPt = {512345.6789012345, 5012345.0000001, 12.3456789};
  const VantorSrcGCPoint before = point;
  TGCPointEditDlg dialog(nullptr, *points.rig.source, point);
  service.ExpectDialog<TGCPointEditDlg>([](TGCPointEditDlg& shown) { VantorTesting::Click(shown, "OkBtn"); });
  EXPECT_EQ(Dialogs().RunModal(dialog), kModalOk);
  EXPECT_EQ(point.photoPt.x, before.photoPt.x);
  EXPECT_EQ(point.photoPt.y, before.photoPt.y);
  EXPECT_EQ(point.objPt.x, before.objPt.x);
  EXPECT_EQ(point.objPt.y, before.objPt.y);
  EXPECT_EQ(point.objPt.z, before.objPt.z);
}

// A rectified image of 4000 x 3000 pixels georeferenced at survey coordinates (2 mm pixels, about
// 10 m across), its point G1 where the georeference puts its pixel. An X or Y typed farther from that
// place than the image's size (a digit too many: 45,000 km off) is said with how far, that place and the
// image's size, and kept only when confirmed: the value as typed on Yes, nothing changed on No (the
// dialog stays open). A survey's centimetre off, a code changed over a far X, an image without a
// georeference and one scaled by known lengths (two axis scales, no offset: the survey's X and Y lie
// 5,000 km from their map) ask nothing.
TEST(TRctfdGCPointEditDlgFar, AnXOrYTypedFarFromTheGeoreferencesPlaceIsSaidAndKeptOnlyWhenConfirmed) {
  const TDialogShell shell;
  TGCPointsRig points;
  VantorLib::IVantorRectifiedImage& image = *points.rig.rectified;
  const Fundal::T_POINT2D corners[4] = {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}};
  ASSERT_EQ(image.SetTrapezium(corners), Fundal::kOk);
  Pictal::GfxRotoTransStreamableCoeffs coeffs{};
  coeffs.size = sizeof coeffs;
  coeffs.mode = 1;
  const double c[8] = {2000, 1500, 0.002, 0.0001, 0.0025, -0.0002, 512345, 5012345};
  std::copy(std::begin(c), std::end(c), coeffs.coeffs);
  const auto map = Fundal::TRefPtr<Pictal::IGfxRotoTransImp>::Adopt(new Pictal::IGfxRotoTransImp());
  ASSERT_EQ(map->InitFromStreamableCoeffs(&coeffs), Fundal::kOk);
  Pictal::GfxRotoTransStreamableCoeffs scalesCoeffs{};
  scalesCoeffs.size = sizeof scalesCoeffs;
  scalesCoeffs.mode = 2;
  scalesCoeffs.coeffs[0] = 0.002, scalesCoeffs.coeffs[1] = 0.0025;
  const auto scales = Fundal::TRefPtr<Pictal::IGfxRotoTransImp>::Adopt(new Pictal::IGfxRotoTransImp());
  ASSERT_EQ(scales->InitFromStreamableCoeffs(&scalesCoeffs), Fundal::kOk);
  VantorRctfdGCPoint placed = points.rectified;
  Fundal::T_POINT2D world{};
  map->ApplyRotoTrans(&placed.photoPt, &world);
  placed.objPt = {world.x, world.y, 3};
  // The image's size: the diagonal of the world box of its corners.
  double lowX = HUGE_VAL, lowY = HUGE_VAL, highX = -HUGE_VAL, highY = -HUGE_VAL;
  for (const Fundal::T_POINT2D& corner : corners) {
    Fundal::T_POINT2D w{};
    map->ApplyRotoTrans(&corner, &w);
    lowX = std::min(lowX, w.x), lowY = std::min(lowY, w.y), highX = std::max(highX, w.x), highY = std::max(highY, w.y);
  }
  const double size = std::hypot(highX - lowX, highY - lowY);
  const std::string slip = FixedText(world.x * 10, 6).toStdString();
  const double off = world.x * 10 - world.x;
  const std::string question = "#22834 " + DistanceText(off) + " " + DistanceText(world.x) + ", " +
                               DistanceText(world.y) + " " + DistanceText(size);
  const struct {
    const char* name;
    Pictal::IGfxRotoTrans* georeference;
    const char* edit;
    std::string text;
    int32_t answer;  // 0: no question
    bool kept;       // the dialog closed with the record changed
  } kCases[] = {
      {"a digit too many, confirmed", map.get(), "O_X_Edit", slip, Win32::IDYES, true},
      {"a digit too many, not confirmed", map.get(), "O_X_Edit", slip, Win32::IDNO, false},
      {"a survey's centimetre off", map.get(), "O_Y_Edit", FixedText(world.y + 0.01, 6).toStdString(), 0, true},
      {"without a georeference", nullptr, "O_X_Edit", slip, 0, true},
      {"scaled by known lengths", scales.get(), "O_X_Edit", slip, 0, true},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(image.SetRotoTrans(row.georeference), Fundal::kOk);
    TScriptedDialogService service;
    VantorRctfdGCPoint point = placed;
    TRctfdGCPointEditDlg dialog(nullptr, image, point);
    service.ExpectDialog<TRctfdGCPointEditDlg>([&](TRctfdGCPointEditDlg& shown) {
      VantorTesting::TypeAndConfirm(shown, row.edit, QString::fromStdString(row.text), "OkBtn", "CancelButton");
    });
    if (row.answer != 0) service.ExpectMessageBox(row.answer);
    EXPECT_EQ(Dialogs().RunModal(dialog), row.kept ? kModalOk : kModalCancel);
    EXPECT_EQ(VantorTesting::BoxTexts(service),
              row.answer != 0 ? std::vector<std::string>{question} : std::vector<std::string>{});
    if (row.answer != 0 && !service.Calls().empty()) {
      EXPECT_EQ(service.Calls().back().type, Win32::MB_YESNO | Win32::MB_ICONQUESTION | Win32::MB_DEFBUTTON2);
    }
    const bool typedX = std::strcmp(row.edit, "O_X_Edit") == 0;
    EXPECT_EQ(point.objPt.x, row.kept && typedX ? world.x * 10 : placed.objPt.x);
    EXPECT_EQ(point.objPt.y, row.kept && !typedX ? world.y + 0.01 : placed.objPt.y);
  }
  // A far X kept before is not asked about again when only the code changes.
  ASSERT_EQ(image.SetRotoTrans(map.get()), Fundal::kOk);
  TScriptedDialogService service;
  VantorRctfdGCPoint point = placed;
  point.objPt.x = world.x * 10;
  TRctfdGCPointEditDlg dialog(nullptr, image, point);
  service.ExpectDialog<TRctfdGCPointEditDlg>([&](TRctfdGCPointEditDlg& shown) {
    VantorTesting::TypeAndConfirm(shown, "CodeEdit", QStringLiteral("G7"), "OkBtn", "CancelButton");
  });
  EXPECT_EQ(Dialogs().RunModal(dialog), kModalOk);
  EXPECT_TRUE(VantorTesting::BoxTexts(service).empty());
  EXPECT_STREQ(point.code, "G7");
}

} // namespace
} // namespace Vantor
