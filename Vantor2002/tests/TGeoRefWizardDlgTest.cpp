// The georeferencing wizard driven through its buttons over a rectified image of the core library:
// where each way through it leaves the image's roto-translation, and that the one taken aside keeps
// its reference count.
#include "dialogs/TGeoRefWizardDlg.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "DlgTestControls.h"
#include "GeoreferenceFixtures.h"
#include "IdTextLoader.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "TScriptedDialogService.h"
#include "Toolra/CheckedFormat.h"
#include "ShellFixtures.h"
#include "TInstallTree.h"
#include "VantorProjectFixtures.h"
#include "VisibleTexts.h"
#include "shell/AppMessages.h"
#include "shell/MainFormControls.h"
#include "shell/TQtDialogService.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QWidget>
#include <QtTest/QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Vantor {
namespace {

using RotoTransRef = Fundal::TRefPtr<Pictal::IGfxRotoTrans>;
using VantorTesting::Control;
using VantorTesting::DlgClick;
using VantorTesting::DlgSetText;
using VantorTesting::DlgShowActive;
using VantorTesting::ExpectWhollyWithin;
using VantorTesting::ShowOnTheSmallestScreen;
using VantorTesting::TIdTextLoader;
using VantorTesting::TScriptedDialogService;

// A rectified image with control points (three not aligned, or two; 0.01 m a pixel, axes exactly
// orthogonal) and one known measure of `length` metres (none without `measure`); with
// `scaled` it has the scaling of the measure as its roto-translation before the wizard starts.
struct TImage {
  VantorLib::Testing::TRectifiedRig rig;

  TImage(bool scaled, int controlPoints = 3, bool withMeasure = true, double length = 2.0) {
    const double points[3][4] = {{0, 0, 100, 200}, {1000, 0, 110, 200}, {0, 1000, 100, 210}};
    for (int i = 0; i < controlPoints; ++i) {
      VantorLib::VantorRctfdGCPoint point{};
      point.size = sizeof point;
      point.id = 0xFFFFFFFF;
      std::snprintf(point.code, sizeof point.code, "P%d", i + 1);
      point.photoPt = {points[i][0], points[i][1]};
      point.objPt = {points[i][2], points[i][3], 0};
      EXPECT_EQ(rig.rectified->AddGCPoint(&point, nullptr), Fundal::kOk);
    }
    VantorLib::VantorRctfdMeasure measure{};
    measure.size = sizeof measure;
    measure.id = 0xFFFFFFFF;
    std::strcpy(measure.code, "K1");
    measure.p2 = {100, 0};
    measure.length = length;
    if (withMeasure) {
      EXPECT_EQ(rig.rectified->AddKnownMeasure(&measure, nullptr), Fundal::kOk);
    }
    if (scaled) {
      EXPECT_EQ(rig.rectified->CalcRotoTrans(VantorLib::kRotoTransScaleByMeasures, nullptr), Fundal::kOk);
    }
  }
  RotoTransRef Current() {
    Pictal::IGfxRotoTrans* current = nullptr;
    EXPECT_EQ(rig.rectified->GetRotoTrans(&current), Fundal::kOk);
    return RotoTransRef::Adopt(current);
  }
};

// One user step: a button or radio button by a short name, or "Escape".
void Step(TGeoRefWizardDlg& wizard, const std::string& step) {
  static const std::map<std::string, const char*> kControls = {
      {"Next", "NextBtn"},          {"Prev", "PrevBtn"},         {"Cancel", "CancelButton"},
      {"Points", "Main_Kind_PtAbs"}, {"Scale", "Main_Kind_ScaleMs"}, {"Remove", "Main_Kind_RemoveRotoTrans"}};
  if (step == "Escape") {
    QTest::keyClick(&wizard, Qt::Key_Escape);
    return;
  }
  ASSERT_TRUE(Control<QWidget>(wizard, kControls.at(step))->isEnabled()) << step;
  DlgClick(wizard, kControls.at(step));
}

enum class TEnd { kSaved, kNone, kFramed, kScaled };

TEST(TGeoRefWizardDlg, EachWayLeavesTheImagesRotoTranslation) {
  struct TCase {
    const char* name;
    bool scaled;
    std::vector<std::string> steps;
    int result;
    TEnd end;
  } const cases[] = {
      {"cancel without one", false, {"Cancel"}, 2, TEnd::kNone},
      {"cancel with one", true, {"Cancel"}, 2, TEnd::kSaved},
      {"escape after a computation", true, {"Next", "Next", "Escape"}, 2, TEnd::kSaved},
      {"cancel after a framing", true, {"Points", "Next", "Next", "Cancel"}, 2, TEnd::kSaved},
      {"apply a framing", true, {"Points", "Next", "Next", "Next"}, 1, TEnd::kFramed},
      {"framing, back, scaling applied", false,
       {"Points", "Next", "Next", "Prev", "Prev", "Scale", "Next", "Next", "Next"}, 1, TEnd::kScaled},
      {"framing, back, removed", true, {"Points", "Next", "Next", "Prev", "Prev", "Remove", "Next", "Next"}, 1,
       TEnd::kNone},
      {"remove page left by back, then cancel", true, {"Remove", "Next", "Prev", "Cancel"}, 2, TEnd::kSaved},
  };
  const TIdTextLoader texts;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedDialogService dialogs;
    TImage image(c.scaled);
    const RotoTransRef before = image.Current();
    const uint32_t countBefore = before ? before->GetRefCount() : 0;
    int result = 0;
    {
      TGeoRefWizardDlg wizard(nullptr, image.rig.rectified, nullptr);
      wizard.show();
      QApplication::setActiveWindow(&wizard);
      EXPECT_EQ(image.Current().get(), nullptr); // taken aside while the wizard runs
      EXPECT_EQ(Control<QWidget>(wizard, "Main_Kind_RemoveRotoTrans")->isEnabled(), c.scaled);
      for (const std::string& step : c.steps) Step(wizard, step);
      result = wizard.result();
    }
    EXPECT_EQ(result, c.result);
    const RotoTransRef after = image.Current();
    switch (c.end) {
    case TEnd::kSaved: EXPECT_EQ(after.get(), before.get()); break;
    case TEnd::kNone: EXPECT_EQ(after.get(), nullptr); break;
    case TEnd::kFramed:
    case TEnd::kScaled: {
      ASSERT_NE(after.get(), nullptr);
      EXPECT_NE(after.get(), before.get());
      uint32_t points = 0;
      after->GetNumRefPoints(&points);
      EXPECT_EQ(points, c.end == TEnd::kFramed ? 3u : 1u);
    }
    }
    // Back in the image it has the image's reference and `after`'s again; otherwise only the test's.
    if (before) {
      EXPECT_EQ(before->GetRefCount(), c.end == TEnd::kSaved ? countBefore + 1 : countBefore - 1);
    }
  }
}

// The operation chosen when the wizard opens: framing for an image that has control points and no
// known measure (as a rectification from control points leaves it), scaling otherwise. Scaling was
// once chosen for every image, and Next on such an image went to a scaling that could only fail.
TEST(TGeoRefWizardDlg, OpensOnFramingForAnImageWithControlPointsAndNoMeasure) {
  const struct {
    const char* name;
    int controlPoints;
    bool measure;
    bool framing;
  } cases[] = {
      {"points, no measure", 3, false, true},
      {"points and a measure", 3, true, false},
      {"a measure, no points", 0, true, false},
      {"neither", 0, false, false},
  };
  const TIdTextLoader texts;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedDialogService dialogs;
    TImage image(/*scaled=*/false, c.controlPoints, c.measure);
    TGeoRefWizardDlg wizard(nullptr, image.rig.rectified, nullptr);
    DlgShowActive(wizard);
    EXPECT_EQ(Control<QRadioButton>(wizard, "Main_Kind_PtAbs")->isChecked(), c.framing);
    EXPECT_EQ(Control<QRadioButton>(wizard, "Main_Kind_ScaleMs")->isChecked(), !c.framing);
    EXPECT_EQ(wizard.focusWidget(), Control<QWidget>(wizard, c.framing ? "Main_Kind_PtAbs" : "Main_Kind_ScaleMs"));
    Step(wizard, "Next");
    EXPECT_EQ(wizard.CurrentPageName(), QString::fromLatin1(c.framing ? "PG_GEOREFBYPT_INTRO" : "PG_SCALEBYMS_INTRO"));
    Step(wizard, "Cancel");
  }
}

// `check` on the wizard of an image with control points and a measure, not georeferenced, shown over
// `owner` (none: no owner) in each language.
void InEachLanguage(QWidget* owner, const std::function<void(TGeoRefWizardDlg&)>& check) {
  const VantorTesting::TInstallTree tree;
  const VantorTesting::TLoadedGlobals loaded(tree);
  for (const char* language : {"ENG", "ITA"}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(SwitchMessageLoaders(language));
    TScriptedDialogService dialogs;
    TImage image(/*scaled=*/false);
    TGeoRefWizardDlg wizard(owner, image.rig.rectified, nullptr);
    DlgShowActive(wizard);
    check(wizard);
  }
}

// The title, "Georeferencing", was cut by the title bar. On every page the wizard is as wide as its
// whole title needs, in both languages.
TEST(TGeoRefWizardDlg, IsAsWideAsItsWholeTitleOnEveryPage) {
  InEachLanguage(nullptr, [](TGeoRefWizardDlg& wizard) {
    const QString title = wizard.windowTitle();
    EXPECT_EQ(title.toStdString(), GetAppMessage(1700));
    for (const char* step : {"Points", "Next", "Prev", "Scale", "Next"}) {
      SCOPED_TRACE(step);
      Step(wizard, step);
      EXPECT_GE(wizard.width(), TitleBarWidth(wizard, title));
    }
    Step(wizard, "Cancel");
  });
}

// The wizard took another size on each page, so its buttons moved and a second click where Next had
// been hit Back. Each way through every page, in both languages: the wizard keeps its size and its
// buttons where they were, a click where Next stood finds Next, every text shows whole, and the wizard
// fits the smallest screen users have.
TEST(TGeoRefWizardDlg, KeepsItsButtonsWhereTheyWereOnEveryPage) {
  const VantorTesting::TInstallTree tree;
  const VantorTesting::TLoadedGlobals loaded(tree);
  const struct {
    const char* name;
    bool scaled;
    int controlPoints;
    bool measure;
    double length;
    std::vector<std::string> steps;
  } ways[] = {
      {"framed, scaled and removed", true, 3, true, 2.0,
       {"Points", "Next", "Next", "Prev", "Prev", "Scale", "Next", "Next", "Prev", "Prev", "Remove", "Next"}},
      {"both failing", false, 2, false, 2.0, {"Points", "Next", "Next", "Prev", "Prev", "Scale", "Next", "Next"}},
      // A length no image can take: the failure page names why.
      {"a scaling refused with its reason", false, 0, true, 1e308, {"Scale", "Next", "Next"}},
  };
  for (const char* language : {"ENG", "ITA"}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(SwitchMessageLoaders(language));
    std::set<QString> pages;
    bool reasonShown = false;
    for (const auto& way : ways) {
      SCOPED_TRACE(way.name);
      TScriptedDialogService dialogs;
      TImage image(way.scaled, way.controlPoints, way.measure, way.length);
      TGeoRefWizardDlg wizard(nullptr, image.rig.rectified, nullptr);
      DlgShowActive(wizard);
      QApplication::processEvents();
      const QSize size = wizard.size();
      const VantorTesting::TWizardButtonPlaces first = VantorTesting::WizardButtonPlaces(wizard);
      EXPECT_LE(size.width(), 768);
      EXPECT_LE(size.height(), 590);
      for (const std::string& step : way.steps) {
        SCOPED_TRACE(step);
        const QString page = wizard.CurrentPageName();
        Step(wizard, step);
        QApplication::processEvents();
        SCOPED_TRACE(page.toStdString() + " -> " + wizard.CurrentPageName().toStdString());
        pages.insert(wizard.CurrentPageName());
        reasonShown = reasonShown || Control<QWidget>(wizard, "PG_SCALEBYMS_RESBAD_Reason")->isVisible();
        EXPECT_EQ(wizard.size(), size);
        EXPECT_EQ(VantorTesting::WizardButtonPlaces(wizard), first);
        EXPECT_EQ(wizard.childAt(first.next.center()), Control<QWidget>(wizard, "NextBtn"));
        if (wizard.isVisible()) {
          EXPECT_EQ(VantorTesting::CutTexts(wizard), std::vector<std::string>{});
        }
      }
    }
    EXPECT_EQ(pages.size(), 8u) << "every page";
    EXPECT_TRUE(reasonShown);
  }
}

// The wizard takes its size for every page only once it shows, after it was placed for a smaller one:
// on a screen of 768 x 590 its lower part with Back, Next and Cancel lay below the screen's edge. Over
// an owner window filling the smallest screen, in both languages, the whole wizard lies on the screen.
TEST(TGeoRefWizardDlg, LiesWhollyOnTheSmallestScreen) {
  QWidget owner;
  ShowOnTheSmallestScreen(owner);
  InEachLanguage(&owner, [&owner](TGeoRefWizardDlg& wizard) {
    ExpectWhollyWithin(owner, wizard);
    Step(wizard, "Cancel");
  });
}

TEST(TGeoRefWizardDlg, AFailedFramingDisablesNextAndFocusesBack) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  TImage image(/*scaled=*/true, /*controlPoints=*/2);
  const RotoTransRef before = image.Current();
  TGeoRefWizardDlg wizard(nullptr, image.rig.rectified, nullptr);
  wizard.show();
  QApplication::setActiveWindow(&wizard);
  for (const char* step : {"Points", "Next", "Next"}) Step(wizard, step);
  EXPECT_EQ(wizard.CurrentPageName(), QStringLiteral("PG_GEOREFBTPT_RESBAD"));
  // Its reason: too few control points (it showed none).
  const auto* reason = Control<QLabel>(wizard, "PG_GEOREFBTPT_RESBAD_Reason");
  EXPECT_TRUE(reason->isVisible());
  EXPECT_EQ(reason->text(), QStringLiteral("#8400"));
  EXPECT_FALSE(Control<QWidget>(wizard, "NextBtn")->isEnabled());
  EXPECT_EQ(wizard.focusWidget(), Control<QWidget>(wizard, "PrevBtn"));
  EXPECT_EQ(image.Current().get(), nullptr);
  Step(wizard, "Prev");
  EXPECT_EQ(wizard.CurrentPageName(), QStringLiteral("PG_GEOREFBYPT_INTRO"));
  EXPECT_EQ(Control<QPushButton>(wizard, "NextBtn")->text(), QStringLiteral("#503"));
  Step(wizard, "Cancel");
  EXPECT_EQ(image.Current().get(), before.get());
}

// Three control points within 2 px of one line across 1400 px (typed X, Y unlike their pixels): the
// framing is refused as points nearly on one line, naming them and how far a click one pixel off would
// carry, against the most accepted; they were framed, hundreds of pixels off away from the line.
TEST(TGeoRefWizardDlg, AFramingByPointsNearlyOnALineNamesThemAndHowFarAClickCarries) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  VantorLib::Testing::TRectifiedRig rig;
  const double points[3][4] = {{0, 0, 512000.5, 5031000.25}, {500, 502, 512005.5, 5030995.27}, {1000, 1000, 512010.5, 5030990.25}};
  for (int i = 0; i < 3; ++i) {
    VantorLib::VantorRctfdGCPoint point{};
    point.size = sizeof point;
    point.id = 0xFFFFFFFF;
    std::snprintf(point.code, sizeof point.code, "S%d", i + 1);
    point.photoPt = {points[i][0], points[i][1]};
    point.objPt = {points[i][2], points[i][3], 0};
    ASSERT_EQ(rig.rectified->AddGCPoint(&point, nullptr), Fundal::kOk);
  }
  TGeoRefWizardDlg wizard(nullptr, rig.rectified, nullptr);
  wizard.show();
  QApplication::setActiveWindow(&wizard);
  for (const char* step : {"Points", "Next", "Next"}) Step(wizard, step);
  EXPECT_EQ(wizard.CurrentPageName(), QStringLiteral("PG_GEOREFBTPT_RESBAD"));
  const QString reason = Control<QLabel>(wizard, "PG_GEOREFBTPT_RESBAD_Reason")->text();
  const QString named = QStringLiteral("#8402\n#22004 S1, S2, S3 ");
  ASSERT_TRUE(reason.startsWith(named)) << reason.toStdString();
  const QStringList carried = reason.mid(named.size()).split(QLatin1Char(' '));
  ASSERT_EQ(carried.size(), 2) << reason.toStdString();
  EXPECT_GT(carried[0].toDouble(), 100.0) << reason.toStdString();
  EXPECT_EQ(carried[1], QStringLiteral("6.0"));
  Pictal::IGfxRotoTrans* current = nullptr;
  EXPECT_EQ(rig.rectified->GetRotoTrans(&current), Fundal::kOk);
  EXPECT_EQ(current, nullptr);
}

TEST(TGeoRefWizardDlg, ShowsTheFramingResults) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  TImage image(/*scaled=*/false);
  TGeoRefWizardDlg wizard(nullptr, image.rig.rectified, nullptr);
  wizard.show();
  QApplication::setActiveWindow(&wizard);
  EXPECT_EQ(Control<QLabel>(wizard, "PG_MAIN_Label3")->text(), QStringLiteral("1. #1704;"));
  EXPECT_EQ(Control<QLabel>(wizard, "PG_SCALEBYMS_INTRO_Label1")->text(), QStringLiteral("#2101 #2102 #2103"));
  for (const char* step : {"Points", "Next", "Next"}) Step(wizard, step);
  EXPECT_EQ(wizard.CurrentPageName(), QStringLiteral("PG_GEOREFBTPT_RESOK"));
  EXPECT_EQ(Control<QPushButton>(wizard, "NextBtn")->text(), QStringLiteral("#504"));
  const std::pair<const char*, const char*> shown[] = {
      {"GeoRefByPt_NPtsUsed", " 3"},
      {"GeoRefByPt_DirSQM", " 0.0000 #1912, 0.0000 #1913"},
      {"GeoRefByPt_InvSQM", " 0.0000 #1914, 0.0000 #1915"},
      // A pixel's sides in five significant digits (they were shown to four decimals).
      {"GeoRefByPt_DimPixH", " 0.01 #603"},
      {"GeoRefByPt_DimPixV", " 0.01 #603"},
      {"GeoRefByPt_AxisOrthog", " 0.0000 #1916 [ 0.0000 % ]"},
  };
  for (const auto& [name, text] : shown) EXPECT_EQ(Control<QLabel>(wizard, name)->text().toStdString(), text) << name;
  EXPECT_TRUE(Control<QLabel>(wizard, "GeoRefByPt_RotAngle")->text().startsWith(QLatin1Char(' ')));
}

// The wizard run to the framing's result or failure page; its page.
QString FrameByPoints(TGeoRefWizardDlg& wizard) {
  wizard.show();
  QApplication::setActiveWindow(&wizard);
  for (const char* step : {"Points", "Next", "Next"}) Step(wizard, step);
  return wizard.CurrentPageName();
}

// A rectified image of `width` x `height` px whose control points P1, P2, ... are at `pixels`, typed
// at 0.01 m a pixel from UTM (X, Y as the pixels' x, y, or Y against y: mirrored), the world of each
// moved by `bends` pixels along X, each clicked `clicks` pixels along x off its pixel.
struct TFramedImage {
  VantorLib::Testing::TRectifiedRig rig;
  Fundal::TRefPtr<Pixora::IRasterImage> raster;

  TFramedImage(uint32_t width, uint32_t height, const std::vector<Fundal::T_POINT2D>& pixels, bool mirrored = false,
               const std::vector<double>& bends = {}, const std::vector<double>& clicks = {}, uint32_t flags = 0)
      : raster(Fundal::TRefPtr<Pixora::IRasterImage>::Adopt(new Pixora::ILTRasterImageImp(nullptr))) {
    EXPECT_EQ(raster->CreateNew(width, height, 24, nullptr), Fundal::kOk);
    for (size_t i = 0; i < pixels.size(); ++i) {
      VantorLib::VantorRctfdGCPoint point{};
      point.size = sizeof point;
      point.id = 0xFFFFFFFF;
      std::snprintf(point.code, sizeof point.code, "P%zu", i + 1);
      point.photoPt = {pixels[i].x + (i < clicks.size() ? clicks[i] : 0.0), pixels[i].y};
      const double bend = i < bends.size() ? bends[i] : 0.0;
      point.objPt = {512000 + 0.01 * (pixels[i].x + bend), 5031000 + 0.01 * (mirrored ? -pixels[i].y : pixels[i].y), 0};
      point.flags = flags;
      EXPECT_EQ(rig.rectified->AddGCPoint(&point, nullptr), Fundal::kOk);
    }
  }
  QString Frame(TGeoRefWizardDlg& wizard) { return FrameByPoints(wizard); }
};

// The four corners of a board a quarter of the 1600 x 1200 image across, in its lower left corner,
// clicked a pixel off along x, in turn to either side: framed, the result page names the points that disagree most with
// their residuals in pixels and metres, and says that four points leave the framing almost unchecked,
// with how far a pixel of clicking carries to the image's far corners (4.3 pixels).
TEST(TGeoRefWizardDlg, AFramingByFourPointsSaysHowFarAClickCarries) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  TFramedImage image(1600, 1200, {{0, 0}, {400, 0}, {400, 400}, {0, 400}}, false, {}, {1, -1, 1, -1});
  TGeoRefWizardDlg wizard(nullptr, image.rig.rectified, image.raster.get());
  ASSERT_EQ(image.Frame(wizard), QStringLiteral("PG_GEOREFBTPT_RESOK"));
  const auto* note = Control<QLabel>(wizard, "PG_GEOREFBTPT_RESOK_Checks");
  EXPECT_TRUE(note->isVisible());
  const QStringList lines = note->text().split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 6) << note->text().toStdString();
  EXPECT_EQ(lines[0], QStringLiteral("#22002"));
  // No affine map takes the clicks' bend: each corner lies its pixel (0.01 m, at the framing's scale
  // there) from the framing.
  for (int k = 1; k <= 4; ++k) {
    const QStringList words = lines[k].split(QLatin1Char(' '));
    ASSERT_EQ(words.size(), 4) << lines[k].toStdString();
    EXPECT_TRUE(words[1].startsWith(QLatin1Char('P'))) << lines[k].toStdString();
    EXPECT_EQ(words[2], QStringLiteral("1.0"));
    EXPECT_NEAR(words[3].toDouble(), 0.01, 2e-4) << lines[k].toStdString();
  }
  EXPECT_EQ(lines[5], QStringLiteral("#22003 2 4.3"));
  Step(wizard, "Cancel");
}

// Two rows of six windows 400 px apart across the foot of a facade rectified 6,000 px tall, the image
// reaching far above them: counted as four points of their shape, a click would carry 13.8 times to the
// top corners and they were refused as points on one line, while their framing is within 22 px
// (0.4 % of the image) of its clicks everywhere. Framed, the page says how far it may lie off (with clicks of a pixel at the
// least); the same rows on an image a fifth as large, where that is more than a hundredth of it, are
// refused for fixing the framing near them only, with how far it could be off and the most accepted.
TEST(TGeoRefWizardDlg, TwoRowsOfWindowsAreFramedWhereTheirMapIsWithinTheNoise) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  struct TRow {
    double scale;
    const char* page;
    const char* said;
  };
  const std::string remedies = " " + MenuPathText("ImageCropCmd", GetAppMessage) + " #1711";
  const TRow rows[] = {{1.0, "PG_GEOREFBTPT_RESOK", "#22756 22.3 0.4"},
                       {0.2, "PG_GEOREFBTPT_RESBAD",
                        "#22754\n#22755 P1, P2, P3, P4, P5, P6, P7, P8, P9, P10, P11, P12 22.3 1.9 1.0\n#23253 1.6 0.3"}};
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.scale);
    std::vector<Fundal::T_POINT2D> windows;
    for (const double y : {5300.0, 5700.0})
      for (int k = 0; k < 6; ++k) windows.push_back({row.scale * (225 + 510.0 * k), row.scale * y});
    TFramedImage image(uint32_t(3000 * row.scale), uint32_t(6000 * row.scale), windows);
    TGeoRefWizardDlg wizard(nullptr, image.rig.rectified, image.raster.get());
    ASSERT_EQ(image.Frame(wizard), QString::fromLatin1(row.page));
    const bool framed = wizard.CurrentPageName() == QStringLiteral("PG_GEOREFBTPT_RESOK");
    const auto* said = Control<QLabel>(wizard, framed ? "PG_GEOREFBTPT_RESOK_Checks" : "PG_GEOREFBTPT_RESBAD_Reason");
    EXPECT_EQ(said->text().toStdString(), row.said + (framed ? std::string() : remedies));
    Step(wizard, "Cancel");
  }
}

// Two rows of six windows at the foot of a 600 x 1200 image, trees and sky above them.
std::vector<Fundal::T_POINT2D> RowsOfWindowsAtTheFoot() {
  std::vector<Fundal::T_POINT2D> windows;
  for (const double y : {1060.0, 1140.0})
    for (int k = 0; k < 6; ++k) windows.push_back({45 + 102.0 * k, y});
  return windows;
}

// The same rows of windows on the image a fifth as large (600 x 1200, trees and sky above the facade):
// carried onto their pixels by the rectification that made the image, they frame it, the page stating
// their noise and reach over their region and what the rectification stated (before, they were refused
// as clicks of at least a pixel over the whole image); clicked, they are refused with the remedies, and
// the image cropped to the facade (its points moved with it) is framed by them.
TEST(TGeoRefWizardDlg, ARectifiedFacadeIsFramedByItsCarriedPointsAndCroppedToTheObjectByClickedOnes) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  const std::vector<Fundal::T_POINT2D> windows = RowsOfWindowsAtTheFoot();
  const std::vector<double> clicks = {0.3, -0.2, 0.4, -0.3, 0.1, -0.4, 0.2, -0.1, 0.3, -0.3, 0.4, -0.2};
  {
    TFramedImage carried(600, 1200, windows, false, {}, clicks, VantorLib::kGCPointCarried);
    TGeoRefWizardDlg wizard(nullptr, carried.rig.rectified, carried.raster.get());
    wizard.SetRectificationFigure({"the figure", {}});
    ASSERT_EQ(carried.Frame(wizard), QStringLiteral("PG_GEOREFBTPT_RESOK"));
    const QStringList lines = Control<QLabel>(wizard, "PG_GEOREFBTPT_RESOK_Checks")->text().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[lines.size() - 2].startsWith(QStringLiteral("#23250 "))) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines.back(), QStringLiteral("#23251 the figure"));
    // Its noise, the clicks' scatter, and a reach over the points within a few of it.
    const QStringList figures = lines[lines.size() - 2].split(QLatin1Char(' '));
    ASSERT_EQ(figures.size(), 4);
    EXPECT_GT(figures[1].toDouble(), 0.1);
    EXPECT_LT(figures[1].toDouble(), 0.5);
    EXPECT_LT(figures[2].toDouble(), 4.0);
    Step(wizard, "Next");
    EXPECT_EQ(wizard.result(), 1);
  }
  TFramedImage clicked(600, 1200, windows, false, {}, clicks);
  {
    TGeoRefWizardDlg wizard(nullptr, clicked.rig.rectified, clicked.raster.get());
    ASSERT_EQ(clicked.Frame(wizard), QStringLiteral("PG_GEOREFBTPT_RESBAD"));
    const QString reason = Control<QLabel>(wizard, "PG_GEOREFBTPT_RESBAD_Reason")->text();
    EXPECT_TRUE(reason.startsWith(QStringLiteral("#22754\n#22755 "))) << reason.toStdString();
    EXPECT_TRUE(reason.contains(QStringLiteral("\n#23253 "))) << reason.toStdString();
    EXPECT_TRUE(reason.endsWith(QString::fromStdString(" " + MenuPathText("ImageCropCmd", GetAppMessage) + " #1711")))
        << reason.toStdString();
    Step(wizard, "Cancel");
  }
  // Cropped to the facade, a few pixels about its windows: the image and its points move with the crop.
  auto* imp = dynamic_cast<VantorLib::IVantorRectifiedImageImp*>(clicked.rig.rectified);
  ASSERT_NE(imp, nullptr);
  const Fundal::T_POINT2D crop{0, -1000};
  ASSERT_EQ(imp->ApplyDelta(&crop, nullptr), Fundal::kOk);
  clicked.raster = Fundal::TRefPtr<Pixora::IRasterImage>::Adopt(new Pixora::ILTRasterImageImp(nullptr));
  ASSERT_EQ(clicked.raster->CreateNew(600, 200, 24, nullptr), Fundal::kOk);
  TGeoRefWizardDlg wizard(nullptr, clicked.rig.rectified, clicked.raster.get());
  EXPECT_EQ(clicked.Frame(wizard), QStringLiteral("PG_GEOREFBTPT_RESOK"));
  Step(wizard, "Cancel");
}

// Four points clicked on the corners of a board crowded into a corner of a 1,600 x 1,200 image (the
// walk's points): off any line, they fix the framing over their own region, so the refusal says how
// sure it is there and gives the remedies on this image (before, it told only to add a point off their
// line, far from the others); four points along one line in the same corner are still told as a line,
// with no remedy.
TEST(TGeoRefWizardDlg, PointsCrowdedIntoACornerAreRefusedWithTheRemediesOnTheImage) {
  TScriptedDialogService dialogs;
  struct TRow {
    std::vector<Fundal::T_POINT2D> pixels;
    bool remedies;
  };
  const TRow rows[] = {{{{60, 50}, {260.3, 54.8}, {250.2, 230.3}, {54.7, 219.8}}, true},
                       {{{60, 50}, {120, 95}, {180, 140}, {240, 185}}, false}};
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.remedies);
    for (const bool ids : {false, true}) {
      std::optional<TIdTextLoader> texts;
      std::optional<VantorTesting::TShippedMessages> english;
      if (ids) texts.emplace();
      else english.emplace("ENG");
      TFramedImage image(1600, 1200, row.pixels);
      TGeoRefWizardDlg wizard(nullptr, image.rig.rectified, image.raster.get());
      ASSERT_EQ(image.Frame(wizard), QStringLiteral("PG_GEOREFBTPT_RESBAD"));
      const std::string reason = Control<QLabel>(wizard, "PG_GEOREFBTPT_RESBAD_Reason")->text().toStdString();
      if (ids) {
        // The board's corners as the walk found them: a click carries 9.5 pixels, 6 are accepted.
        const std::string head = row.remedies ? "#8402\n#22004 P1, P2, P3, P4 9.5 6.0\n" : "#8402\n";
        EXPECT_EQ(reason.substr(0, head.size()), head) << reason;
        const std::size_t remedy = reason.find("\n#23253 ");
        EXPECT_EQ(remedy != std::string::npos, row.remedies) << reason;
        if (remedy != std::string::npos) {
          // How far over the points' region (a few pixels, a few per cent of it), then the crop's and the
          // scaling's commands.
          std::istringstream figures(reason.substr(remedy + 8));
          double px = 0, share = 0;
          figures >> px >> share;
          EXPECT_GT(px, 0.5) << reason;
          EXPECT_LT(px, 10) << reason;
          EXPECT_GT(share, 0.1) << reason;
          EXPECT_LT(share, 5) << reason;
          EXPECT_TRUE(reason.ends_with(" " + MenuPathText("ImageCropCmd", GetAppMessage) + " #1711")) << reason;
        }
      } else {
        EXPECT_EQ(reason.find("Over the points' own region the framing may lie up to ") != std::string::npos, row.remedies)
            << reason;
        EXPECT_EQ(reason.find("To frame this image: crop it to the object (") != std::string::npos, row.remedies)
            << reason;
        EXPECT_NE(reason.find("on or near one line"), std::string::npos) << reason;
      }
      // The page's own lines ("they must not all lie on one line") only where the points do.
      for (const char* line : {"PG_GEOREFBYPT_RESBAD_Label2", "PG_GEOREFBYPT_RESBAD_Label5"})
        EXPECT_EQ(Control<QLabel>(wizard, line)->isVisible(), !row.remedies) << line;
      Step(wizard, "Cancel");
    }
  }
}

// 300 control points used, more than the 256 a framing takes: framed by the 256 spread widest, the page
// saying how many of how many were left out and naming them (before, each of 44 points had to be left
// out by hand, one dialog a point).
TEST(TGeoRefWizardDlg, MorePointsThanAFramingTakesAreFramedByThoseSpreadWidestNamingTheOthers) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  std::vector<Fundal::T_POINT2D> grid;
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 15; ++j) grid.push_back({40 + 80.0 * i, 40 + 80.0 * j});
  TFramedImage image(1600, 1200, grid);
  TGeoRefWizardDlg wizard(nullptr, image.rig.rectified, image.raster.get());
  ASSERT_EQ(image.Frame(wizard), QStringLiteral("PG_GEOREFBTPT_RESOK"));
  EXPECT_EQ(Control<QLabel>(wizard, "GeoRefByPt_NPtsUsed")->text(), QStringLiteral(" 256"));
  const QString note = Control<QLabel>(wizard, "PG_GEOREFBTPT_RESOK_Checks")->text();
  const QString leftOut = note.split(QLatin1Char('\n')).back();
  EXPECT_TRUE(leftOut.startsWith(QStringLiteral("#23254 44 300 256 P"))) << note.toStdString();
  Step(wizard, "Cancel");
}

// The points a framing leaves out past its table are named every one, short codes of a survey (one
// left of 257, 44 of 300), where the page named twelve and "..."; codes as long as a record holds are
// named as far as the page has room, then how many more.
TEST(TGeoRefWizardDlg, ThePointsLeftOutPastTheTableAreNamedEveryOneOrCounted) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  struct TCase {
    int columns, rows, count;
    bool longCodes;
    int named;
  };
  for (const TCase& c : {TCase{20, 13, 257, false, 1}, TCase{20, 15, 300, false, 44}, TCase{20, 15, 300, true, 5}}) {
    SCOPED_TRACE(c.count);
    std::vector<Fundal::T_POINT2D> grid;
    for (int i = 0; i < c.columns; ++i)
      for (int j = 0; j < c.rows && int(grid.size()) < c.count; ++j) grid.push_back({40 + 80.0 * i, 40 + 80.0 * j});
    TFramedImage image(1600, 1200, grid);
    std::set<std::string> codes;
    for (uint32_t k = 0; k < grid.size(); ++k) {
      VantorLib::VantorRctfdGCPoint point{};
      point.size = sizeof point;
      ASSERT_EQ(image.rig.rectified->GetGCPoint(k, &point), Fundal::kOk);
      if (c.longCodes) {
        std::snprintf(point.code, sizeof point.code, "%060u", k + 1);
        ASSERT_EQ(image.rig.rectified->SetGCPoint(k, &point), Fundal::kOk);
      }
      codes.insert(point.code);
    }
    TGeoRefWizardDlg wizard(nullptr, image.rig.rectified, image.raster.get());
    ASSERT_EQ(image.Frame(wizard), QStringLiteral("PG_GEOREFBTPT_RESOK"));
    const std::string note = Control<QLabel>(wizard, "PG_GEOREFBTPT_RESOK_Checks")->text().toStdString();
    const int left = c.count - 256;
    const std::string head = "#23254 " + std::to_string(left) + " " + std::to_string(c.count) + " 256 ";
    const std::size_t at = note.find(head);
    ASSERT_NE(at, std::string::npos) << note;
    std::string named = note.substr(at + head.size());
    named = named.substr(0, named.find('\n'));
    // The list ends with how many more, where the page has no room for them.
    const std::string more = c.named == left ? std::string() : " #23260 " + std::to_string(left - c.named);
    ASSERT_TRUE(named.ends_with(more)) << note;
    named.resize(named.size() - more.size());
    // The zero-width spaces that let a long code break are no part of it.
    std::string plain;
    for (std::size_t k = 0; k < named.size(); ++k)
      if (named.compare(k, 3, "\u200B") == 0) k += 2;
      else plain += named[k];
    std::set<std::string> seen;
    std::stringstream list(plain);
    for (std::string code; std::getline(list, code, ',');) {
      if (code.starts_with(" ")) code.erase(0, 1);
      EXPECT_TRUE(codes.contains(code)) << code;
      seen.insert(code);
    }
    EXPECT_EQ(int(seen.size()), c.named) << note;
    Step(wizard, "Cancel");
  }
}

// A framing refused keeps the page's own lines (three points, not on one line; check them, run again)
// only where they are its cause: too few points or all on one line. Refused for its reach past rows of
// windows at the foot of the image or for a point slipped, the page said them all the same, sending the
// user after a fault the points do not have.
TEST(TGeoRefWizardDlg, TheRefusalPagesOwnLinesShowOnlyWhereTheyAreTheCause) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  const std::vector<Fundal::T_POINT2D> rows = RowsOfWindowsAtTheFoot();
  struct TCase {
    const char* what;
    uint32_t width, height;
    std::vector<Fundal::T_POINT2D> points;
    std::vector<double> clicks;
    const char* reason;
    bool pageLines;
  };
  const TCase cases[] = {
      {"two points", 1600, 1200, {{100, 100}, {900, 700}}, {}, "#8400", true},
      {"three on a line", 1600, 1200, {{100, 100}, {500, 100}, {900, 100}}, {}, "#8402", true},
      {"rows at the foot", 600, 1200, rows, {0.3, -0.2, 0.4, -0.3, 0.1, -0.4, 0.2, -0.1, 0.3, -0.3, 0.4, -0.2}, "#22754", false},
      {"a point slipped",
       3000,
       2000,
       {{200, 150}, {1500, 300}, {2800, 180}, {300, 1000}, {2700, 1100}, {250, 1850}, {1600, 1700}, {2750, 1800}},
       {0.3, -0.4, 0.2, -0.1, 0.4, -0.3, 20.0, 0.1},
       "#23255",
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TFramedImage image(c.width, c.height, c.points, false, {}, c.clicks);
    TGeoRefWizardDlg wizard(nullptr, image.rig.rectified, image.raster.get());
    ASSERT_EQ(image.Frame(wizard), QStringLiteral("PG_GEOREFBTPT_RESBAD"));
    const QString reason = Control<QLabel>(wizard, "PG_GEOREFBTPT_RESBAD_Reason")->text();
    EXPECT_TRUE(reason.startsWith(QString::fromLatin1(c.reason))) << reason.toStdString();
    for (const char* label : {"PG_GEOREFBYPT_RESBAD_TitleLabel", "PG_GEOREFBYPT_RESBAD_Label1", "PG_GEOREFBYPT_RESBAD_Label6"})
      EXPECT_TRUE(Control<QLabel>(wizard, label)->isVisible()) << label;
    for (const char* label : {"PG_GEOREFBYPT_RESBAD_Label2", "PG_GEOREFBYPT_RESBAD_Label3", "PG_GEOREFBYPT_RESBAD_Label4",
                              "PG_GEOREFBYPT_RESBAD_Label5"})
      EXPECT_EQ(Control<QLabel>(wizard, label)->isVisible(), c.pageLines) << label;
    Step(wizard, "Cancel");
  }
}

// Eight points spread over a 3,000 x 2,000 image clicked within half a pixel, one of them 20 px off:
// within what a click's or a survey's error allows the points together, beyond the others' own noise.
// Refused naming it first, with how far it lies off the framing of the others and their noise, in the
// slip test's words (not that no framing takes the points within a click's error, which one does).
TEST(TGeoRefWizardDlg, APointSlippedBeyondTheOthersOwnNoiseIsNamedFirst) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  const std::vector<Fundal::T_POINT2D> spread = {{200, 150},  {1500, 300}, {2800, 180}, {300, 1000},
                                                 {2700, 1100}, {250, 1850}, {1600, 1700}, {2750, 1800}};
  const std::vector<double> clicks = {0.3, -0.4, 0.2, -0.1, 0.4, -0.3, 20.0, 0.1};
  TFramedImage image(3000, 2000, spread, false, {}, clicks);
  TGeoRefWizardDlg wizard(nullptr, image.rig.rectified, image.raster.get());
  ASSERT_EQ(image.Frame(wizard), QStringLiteral("PG_GEOREFBTPT_RESBAD"));
  const QStringList lines = Control<QLabel>(wizard, "PG_GEOREFBTPT_RESBAD_Reason")->text().split(QLatin1Char('\n'));
  ASSERT_GE(lines.size(), 3) << lines.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(lines[0], QStringLiteral("#23255"));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("#23256 P7 "))) << lines[1].toStdString();
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("#22001 P7 "))) << lines[2].toStdString();
  Step(wizard, "Cancel");
}

// Spread points framed exactly say nothing more; a mirrored framing says so beside its rotation.
TEST(TGeoRefWizardDlg, TheResultPageSaysAMirroredFraming) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  const std::vector<Fundal::T_POINT2D> spread = {{100, 100}, {700, 120}, {1500, 90}, {120, 1100}, {800, 1000}, {1450, 1120}};
  for (const bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored);
    TFramedImage image(1600, 1200, spread, mirrored);
    TGeoRefWizardDlg wizard(nullptr, image.rig.rectified, image.raster.get());
    ASSERT_EQ(image.Frame(wizard), QStringLiteral("PG_GEOREFBTPT_RESOK"));
    EXPECT_FALSE(Control<QLabel>(wizard, "PG_GEOREFBTPT_RESOK_Checks")->isVisible());
    EXPECT_EQ(Control<QLabel>(wizard, "GeoRefByPt_RotAngle")->text().endsWith(QStringLiteral(" ]")), !mirrored);
    EXPECT_EQ(Control<QLabel>(wizard, "GeoRefByPt_RotAngle")->text().endsWith(QStringLiteral(" ], #22006")), mirrored);
    Step(wizard, "Cancel");
  }
}

// The first number of a result label (" 0.013 #603", " -20.0000 #601 [ ... ]").
double LabelNumber(TGeoRefWizardDlg& wizard, const char* name) {
  return Control<QLabel>(wizard, name)->text().trimmed().split(QLatin1Char(' ')).front().toDouble();
}

// The framing's page read back for the maps users frame with (VantorTesting::kGeoModels but the bilinear,
// which an affine framing does not take exactly), by nine points of a 3 x 3 grid over a 1600 x 1200
// image at a local and a national grid's offset: each side of a pixel within 0.1 % of the map's own,
// the deviation from a right angle and the rotation within 0.01 degree, a mirrored map said so. The
// figures are the maps' own, worked out by hand from their definitions. What used to go wrong: a
// similarity turned 20 degrees read a pixel of 0.0005 by 0.0011 m for 0.013 both ways, 39.9 degrees off
// a right angle and a rotation of 339.7 degrees; the mirrored map read 180 degrees off a right angle.
TEST(TGeoRefWizardDlg, TheFramingsFiguresAreTheMapsOwnUnderAnyTurnAndMirror) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  struct TFigures {
    double width, height, rotationDegrees, deviationDegrees;
    bool mirrored;
  };
  // Each of kGeoModels[0..3]: x' = a x + b y, y' = c x + d y; a pixel's sides (a, c) and (b, d).
  const TFigures own[4] = {
      {0.013, 0.013, 0, 0, false},
      {0.013, 0.013, -20, 0, false},
      {0.020223748416, 0.031256999216, 8.530765609948, 1.178386250056, false},
      {0.02, 0.02, -72.811266146075, 0, true},
  };
  for (int model = 0; model < 4; ++model) {
    for (const Fundal::T_POINT2D& offset : VantorTesting::kGeoOffsets) {
      const VantorTesting::TPointMap truth = VantorTesting::GeoTruth(VantorTesting::kGeoModels[model], offset);
      SCOPED_TRACE(VantorTesting::GeoFamilyName(VantorTesting::kGeoModels[model], offset));
      VantorLib::Testing::TRectifiedRig rig;
      int code = 0;
      for (const double x : {100.0, 800.0, 1500.0})
        for (const double y : {100.0, 600.0, 1100.0}) {
          VantorLib::VantorRctfdGCPoint point{};
          point.size = sizeof point;
          point.id = 0xFFFFFFFF;
          std::snprintf(point.code, sizeof point.code, "P%d", ++code);
          point.photoPt = {x, y};
          const Fundal::T_POINT2D world = truth(point.photoPt);
          point.objPt = {world.x, world.y, 0};
          ASSERT_EQ(rig.rectified->AddGCPoint(&point, nullptr), Fundal::kOk);
        }
      TGeoRefWizardDlg wizard(nullptr, rig.rectified, nullptr);
      ASSERT_EQ(FrameByPoints(wizard), QStringLiteral("PG_GEOREFBTPT_RESOK"));
      const TFigures& figures = own[model];
      EXPECT_NEAR(LabelNumber(wizard, "GeoRefByPt_DimPixH"), figures.width, 1e-3 * figures.width);
      EXPECT_NEAR(LabelNumber(wizard, "GeoRefByPt_DimPixV"), figures.height, 1e-3 * figures.height);
      EXPECT_NEAR(LabelNumber(wizard, "GeoRefByPt_RotAngle"), figures.rotationDegrees, 0.01);
      EXPECT_NEAR(LabelNumber(wizard, "GeoRefByPt_AxisOrthog"), figures.deviationDegrees, 0.01);
      const QString rotation = Control<QLabel>(wizard, "GeoRefByPt_RotAngle")->text();
      EXPECT_EQ(rotation.endsWith(QStringLiteral(", #22006")), figures.mirrored) << rotation.toStdString();
      Step(wizard, "Cancel");
    }
  }
}

// Points no affine framing explains, and three of four points on one line: each refused with its own
// reason, naming the points. The four corners of a board half across, in a picture whose perspective
// moves them 80 px off any affine map, were refused as points on one line; the three of four on one
// line were framed, the framing across the line resting on the fourth point unchecked.
TEST(TGeoRefWizardDlg, DisagreeingPointsAndALonePointOffALineAreRefusedNamingThem) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  struct TRefusal {
    const char* name;
    std::vector<Fundal::T_POINT2D> pixels;
    std::vector<double> bends;
    std::vector<QString> lines;
  };
  const TRefusal refusals[] = {
      {"bent board", {{100, 100}, {900, 100}, {900, 900}, {100, 900}}, {80, -80, 80, -80},
       {QStringLiteral("#22000"), QStringLiteral("#22001 P1 80.0 0.8000"), QStringLiteral("#22001 P2 80.0 0.8000"),
        QStringLiteral("#22001 P3 80.0 0.8000"), QStringLiteral("#22001 P4 80.0 0.8000")}},
      {"three of four on a line", {{100, 300}, {800, 320}, {1500, 340}, {700, 1000}}, {},
       {QStringLiteral("#8402"), QStringLiteral("#22005 P4 P1, P2, P3")}},
  };
  for (const TRefusal& row : refusals) {
    SCOPED_TRACE(row.name);
    TFramedImage image(1600, 1200, row.pixels, false, row.bends);
    TGeoRefWizardDlg wizard(nullptr, image.rig.rectified, image.raster.get());
    ASSERT_EQ(image.Frame(wizard), QStringLiteral("PG_GEOREFBTPT_RESBAD"));
    const QString reason = Control<QLabel>(wizard, "PG_GEOREFBTPT_RESBAD_Reason")->text();
    const QStringList lines = reason.split(QLatin1Char('\n'));
    ASSERT_EQ(size_t(lines.size()), row.lines.size()) << reason.toStdString();
    // The four corners disagree alike; their order follows the size of their residuals.
    for (size_t k = 0; k < row.lines.size(); ++k)
      EXPECT_EQ(lines[k].left(9), row.lines[k].left(9)) << lines[k].toStdString();
    if (row.bends.empty()) EXPECT_EQ(lines, QStringList(row.lines.begin(), row.lines.end()));
    else for (const QString& line : lines.mid(1)) EXPECT_TRUE(line.endsWith(QStringLiteral(" 80.0 0.8000"))) << line.toStdString();
    Step(wizard, "Cancel");
  }
}

// A list of the points used that the page has no room for ends with how many more it leaves out, on
// every note that names them: the layout of points on a line, the lone point off it, and points that
// fix the framing near them only. It ended with ", ...", which told no one how many.
TEST(TGeoRefWizardDlg, ALongListOfPointsSaysHowManyMore) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  std::vector<Fundal::T_POINT2D> line, lone, rows;
  for (int k = 0; k < 16; ++k) line.push_back({100 + 80.0 * k, 300 + 2.0 * k});
  lone = line;
  lone.back() = {700, 1000};
  for (const double y : {1060.0, 1140.0})
    for (int k = 0; k < 8; ++k) rows.push_back({45 + 75.0 * k, y});
  std::string twelve = "P1";
  for (int k = 2; k <= 12; ++k) twelve += ", P" + std::to_string(k);
  const struct {
    const char* name;
    uint32_t width, height;
    std::vector<Fundal::T_POINT2D> pixels;
    std::string named; // the list as the note names it
  } cases[] = {
      {"sixteen on a line", 1600, 1200, line, "#21301 " + twelve + " #23260 4"},
      {"a lone point off fifteen on a line", 1600, 1200, lone, "#22005 P16 " + twelve + " #23260 3"},
      {"two rows of eight at the foot", 600, 1200, rows, "#22755 " + twelve + " #23260 4 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFramedImage image(c.width, c.height, c.pixels);
    TGeoRefWizardDlg wizard(nullptr, image.rig.rectified, image.raster.get());
    ASSERT_EQ(image.Frame(wizard), QStringLiteral("PG_GEOREFBTPT_RESBAD"));
    const std::string reason = Control<QLabel>(wizard, "PG_GEOREFBTPT_RESBAD_Reason")->text().toStdString();
    EXPECT_NE(reason.find(c.named), std::string::npos) << reason;
    EXPECT_EQ(reason.find("..."), std::string::npos) << reason;
    Step(wizard, "Cancel");
  }
}

TEST(TGeoRefWizardDlg, ShowsTheScalingResults) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  TImage image(/*scaled=*/false);
  TGeoRefWizardDlg wizard(nullptr, image.rig.rectified, nullptr);
  DlgShowActive(wizard);
  for (const char* step : {"Next", "Next"}) Step(wizard, step); // scaling is the first choice
  EXPECT_EQ(wizard.CurrentPageName(), QStringLiteral("PG_SCALEBYMS_RESOK"));
  EXPECT_EQ(wizard.focusWidget(), Control<QWidget>(wizard, "NextBtn"));
  const std::pair<const char*, const char*> shown[] = {
      {"ScaleByMs_NMsUsed", "1"}, // the count alone has no leading blank
      {"ScaleByMs_DirSQM", " 0.0000 #604"},
      {"ScaleByMs_InvSQM", " 0.0000 #600"},
  };
  for (const auto& [name, text] : shown) EXPECT_EQ(Control<QLabel>(wizard, name)->text().toStdString(), text) << name;
}

// Adds a known measure `code` of `metres` over p1-p2 to the image.
void AddMeasure(TImage& image, const char* code, Fundal::T_POINT2D p1, Fundal::T_POINT2D p2, double metres) {
  VantorLib::VantorRctfdMeasure measure{};
  measure.size = sizeof measure;
  measure.id = 0xFFFFFFFF;
  std::snprintf(measure.code, sizeof measure.code, "%s", code);
  measure.p1 = p1;
  measure.p2 = p2;
  measure.length = metres;
  ASSERT_EQ(image.rig.rectified->AddKnownMeasure(&measure, nullptr), Fundal::kOk);
}

// Known measures along both axes give each its own scale, and the scaling's page states both and says
// so; one measure gives both axes one scale and the page says nothing more. K1 is 8.984 m over 100 px
// along x, K2 9.054 m over 100 px along y.
TEST(TGeoRefWizardDlg, TheScalingsPageStatesEachAxissScale) {
  const TIdTextLoader texts;
  TScriptedDialogService dialogs;
  struct TRow {
    const char* name;
    bool both;
    const char *width, *height, *note;
  };
  const TRow rows[] = {
      {"one measure", false, " 0.08984 #603", " 0.08984 #603", ""},
      {"one along each axis", true, " 0.08984 #603", " 0.09054 #603", "#22008 0.08984 0.09054 0.77"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    TImage image(/*scaled=*/false, /*controlPoints=*/0, /*withMeasure=*/true, /*length=*/8.984);
    if (row.both) AddMeasure(image, "K2", {0, 0}, {0, 100}, 9.054);
    TGeoRefWizardDlg wizard(nullptr, image.rig.rectified, nullptr);
    DlgShowActive(wizard);
    for (const char* step : {"Next", "Next"}) Step(wizard, step);
    ASSERT_EQ(wizard.CurrentPageName(), QStringLiteral("PG_SCALEBYMS_RESOK"));
    EXPECT_EQ(Control<QLabel>(wizard, "ScaleByMs_DimPixH")->text().toStdString(), row.width);
    EXPECT_EQ(Control<QLabel>(wizard, "ScaleByMs_DimPixV")->text().toStdString(), row.height);
    const auto* note = Control<QLabel>(wizard, "PG_SCALEBYMS_RESOK_Scales");
    EXPECT_EQ(note->text().toStdString(), row.note);
    EXPECT_EQ(note->isVisible(), *row.note != '\0');
  }
}

// Known measures that disagree with the others beyond what a click a pixel off at each end explains are
// named on the scaling's result page, before Apply, each with the length the others make of it; lengths
// 1.5e13-fold apart on equal segments once gave "Scaling computed" and nothing else. K1 is 2 m over 100
// pixels along x; with K2 alone the lengths have one length to spare, or none. Three per cent on 100
// pixels was named once: it is within a pixel's click at each end (1.5 standard deviations).
TEST(TGeoRefWizardDlg, KnownMeasuresThatDisagreeAreNamedBeforeApply) {
  struct Row {
    const char* name;
    Fundal::T_POINT2D p1, p2;
    double metres;
    bool named;
  };
  const Row rows[] = {
      {"EqualSegmentEqualLength", {0, 50}, {100, 50}, 2.0, false},
      {"EqualSegmentWithinTheirPixels", {0, 50}, {100, 50}, 2.03, false},
      {"EqualSegmentThreePerCentApart", {0, 50}, {100, 50}, 2.06, false},
      {"EqualSegment1.5e13Apart", {0, 50}, {100, 50}, 3e13, true},
      {"EqualSegmentATenthApart", {0, 50}, {100, 50}, 2.2, true},
      {"ReversedSegmentATenthShort", {100, 50}, {0, 50}, 2 / 1.1, true},
      {"PerpendicularAnyLength", {0, 0}, {0, 100}, 30.0, false},
      {"DiagonalLongerThanAlongX", {0, 0}, {100, 100}, 100.0, false},
      {"DiagonalShorterThanEitherAxisAllows", {0, 0}, {100, 100}, 1.0, true},
  };
  const TIdTextLoader texts;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TScriptedDialogService dialogs;
    TImage image(/*scaled=*/false);
    AddMeasure(image, "K2", row.p1, row.p2, row.metres);
    TGeoRefWizardDlg wizard(nullptr, image.rig.rectified, nullptr);
    DlgShowActive(wizard);
    for (const char* step : {"Next", "Next"}) Step(wizard, step);
    ASSERT_EQ(wizard.CurrentPageName(), QStringLiteral("PG_SCALEBYMS_RESOK"));
    const QLabel* label = Control<QLabel>(wizard, "PG_SCALEBYMS_RESOK_Contradiction");
    EXPECT_EQ(label->isVisible(), row.named);
    if (!row.named) {
      EXPECT_TRUE(label->text().isEmpty());
      continue;
    }
    // Each alone gives the other its own metres a pixel.
    const double pixels = std::hypot(row.p2.x - row.p1.x, row.p2.y - row.p1.y);
    const auto line = [](const char* code, double given, double others) {
      return Toolra::FormatChecked(GetAppMessage(21401), {code, FixedText(given, 5, 4).toStdString(),
                                                          FixedText(others, 5, 4).toStdString()});
    };
    const std::string expected = GetAppMessage(21400) + "\n" + line("K1", 2.0, row.metres / pixels * 100) + "\n" +
                                 line("K2", row.metres, 2.0 / 100 * pixels) + "\n" + GetAppMessage(21403) + "\n" +
                                 Toolra::FormatChecked(GetAppMessage(8341), {GetAppMessage(5613)});
    EXPECT_EQ(label->text().toStdString(), expected);
    // Apply is still offered: the user decides.
    EXPECT_TRUE(Control<QPushButton>(wizard, "NextBtn")->isEnabled());
  }
}

// The note named two measures of 63-character codes (the longest a code takes) and the wizard grew from
// 511 to 722 pixels, so Next moved. In both languages, with one measure named and with more than the
// note lists: the wizard keeps its size and its buttons, and every text shows whole.
TEST(TGeoRefWizardDlg, KeepsItsButtonsWithTheLongestCodesInTheNote) {
  const VantorTesting::TInstallTree tree;
  const VantorTesting::TLoadedGlobals loaded(tree);
  const std::string longest(sizeof VantorLib::VantorRctfdMeasure::code - 1, 'W');
  // Storeys over 300 pixels beside K1 (2 m over 100 pixels along x): one of three a fifth long, or six
  // that each disagree with all the others.
  const struct {
    const char* name;
    int storeys;
    double metresStep, wrongMetres;
  } sets[] = {{"one named", 3, 0.0, 3.6}, {"more named than listed", 6, 0.6, 3.3}};
  for (const char* language : {"ENG", "ITA"}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(SwitchMessageLoaders(language));
    for (const auto& set : sets) {
      SCOPED_TRACE(set.name);
      TScriptedDialogService dialogs;
      TImage image(/*scaled=*/false);
      for (int k = 0; k < set.storeys; ++k) {
        const std::string code = longest.substr(0, longest.size() - 2) + std::to_string(10 + k);
        const double x = 20.0 * k;
        AddMeasure(image, code.c_str(), {x, 400.0}, {x, 100.0}, k == 1 ? set.wrongMetres : 3.0 + set.metresStep * k);
      }
      TGeoRefWizardDlg wizard(nullptr, image.rig.rectified, nullptr);
      DlgShowActive(wizard);
      QApplication::processEvents();
      const QSize size = wizard.size();
      const VantorTesting::TWizardButtonPlaces first = VantorTesting::WizardButtonPlaces(wizard);
      EXPECT_LE(size.width(), 768);
      EXPECT_LE(size.height(), 590);
      for (const char* step : {"Next", "Next"}) Step(wizard, step);
      QApplication::processEvents();
      ASSERT_EQ(wizard.CurrentPageName(), QStringLiteral("PG_SCALEBYMS_RESOK"));
      const QLabel* note = Control<QLabel>(wizard, "PG_SCALEBYMS_RESOK_Contradiction");
      EXPECT_TRUE(note->isVisible());
      // Each code whole, with places to break its line.
      EXPECT_TRUE(QString(note->text()).remove(QChar(0x200B)).contains(QString::fromStdString(longest.substr(0, 61))));
      EXPECT_EQ(wizard.size(), size);
      EXPECT_EQ(VantorTesting::WizardButtonPlaces(wizard), first);
      EXPECT_EQ(wizard.childAt(first.next.center()), Control<QWidget>(wizard, "NextBtn"));
      EXPECT_EQ(VantorTesting::CutTexts(wizard), std::vector<std::string>{});
      Step(wizard, "Cancel");
    }
  }
}

// A framing refused for its points' layout names them on its failure page: fourteen points of the longest
// codes, within a pixel of one line at survey coordinates, keep the wizard's size and buttons in both
// languages, each named code shown whole (the page lists the first four of such codes).
TEST(TGeoRefWizardDlg, KeepsItsButtonsWithTheLongestCodesOfPointsOnALine) {
  const VantorTesting::TInstallTree tree;
  const VantorTesting::TLoadedGlobals loaded(tree);
  const std::string longest(sizeof VantorLib::VantorRctfdGCPoint::code - 1, 'W');
  for (const char* language : {"ENG", "ITA"}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(SwitchMessageLoaders(language));
    TScriptedDialogService dialogs;
    VantorLib::Testing::TRectifiedRig rig;
    for (int k = 0; k < 14; ++k) {
      VantorLib::VantorRctfdGCPoint point{};
      point.size = sizeof point;
      point.id = 0xFFFFFFFF;
      const std::string code = longest.substr(0, longest.size() - 2) + std::to_string(10 + k);
      std::snprintf(point.code, sizeof point.code, "%s", code.c_str());
      point.photoPt = {70.0 * k, 70.0 * k + (k % 2 == 0 ? 0.5 : -0.5)};
      point.objPt = {512000.5 + 0.35 * k, 5031000.25 - 0.35 * k, 0};
      ASSERT_EQ(rig.rectified->AddGCPoint(&point, nullptr), Fundal::kOk);
    }
    TGeoRefWizardDlg wizard(nullptr, rig.rectified, nullptr);
    DlgShowActive(wizard);
    QApplication::processEvents();
    const QSize size = wizard.size();
    const VantorTesting::TWizardButtonPlaces first = VantorTesting::WizardButtonPlaces(wizard);
    for (const char* step : {"Points", "Next", "Next"}) Step(wizard, step);
    QApplication::processEvents();
    ASSERT_EQ(wizard.CurrentPageName(), QStringLiteral("PG_GEOREFBTPT_RESBAD"));
    const QString reason = QString(Control<QLabel>(wizard, "PG_GEOREFBTPT_RESBAD_Reason")->text()).remove(QChar(0x200B));
    EXPECT_TRUE(reason.contains(QString::fromStdString(longest.substr(0, 61) + "13"))) << reason.toStdString();
    EXPECT_FALSE(reason.contains(QString::fromStdString(longest.substr(0, 61) + "14"))) << reason.toStdString();
    EXPECT_EQ(wizard.size(), size);
    EXPECT_EQ(VantorTesting::WizardButtonPlaces(wizard), first);
    EXPECT_EQ(VantorTesting::CutTexts(wizard), std::vector<std::string>{});
    Step(wizard, "Cancel");
  }
}

} // namespace
} // namespace Vantor
