// A value typed at a prompt that also takes points (a circle's radius, a scale factor, an angle, an
// offset distance, a Z) is judged as a value, on the program's command line, in a window georeferenced
// at a site's grid and at a national one: one with no meaning at its prompt is refused naming it as it
// was typed, with no click and no figure; one with a meaning is taken as that value. A radius typed
// 1e-12 m at a national grid's coordinates used to be replayed as a click on the centre and refused as
// "The point falls on the centre"; a factor of 0 or -2 was refused without naming it.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QMdiArea>
#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "GeoreferenceFixtures.h"
#include "ImageCmdTableChecks.h"
#include "Ordonna/ICmdProcessor.h"
#include "TMainFormFixtures.h"
#include "VantorLib/VantorVectorTypes.h"
#include "shell/TCmdEditorFrameType.h"
#include "shell/TMainForm.h"

// Named apart: the tests are compiled in unity batches.
namespace Vantor::TypedValuesTest {
namespace {

using Fundal::T_POINT2D;
using VantorTesting::TFormOverInstall;
using VantorTesting::TRecordingMainForm;

constexpr T_POINT2D kBase{150, 150}; // the pixel of the centre or base point typed

// The value's fate at a prompt.
enum class TFate { kTaken, kRefused };

struct TValueCase {
  const char* typed;
  const char* named; // what a refusal names: the value as typed
  TFate atSite;      // at the site's grid, about the origin
  TFate atNational;  // at (500000, 5000000)
};

struct TValuePromptRow {
  const char* name;
  uint32_t command;  // its definition in the command tables
  bool basePoint;    // the prompt follows a base (or centre) point typed at kBase's world point
  const char* tool;  // the tool whose phase tells the value was taken
  int32_t takenPhase;
  std::vector<TValueCase> values;
};

// Refused by the command line's reader wherever typed, naming the number.
const TValueCase kRead[] = {{"nan", "nan", TFate::kRefused, TFate::kRefused},
                            {"inf", "inf", TFate::kRefused, TFate::kRefused},
                            {"1e-12", "1e-12", TFate::kRefused, TFate::kRefused},
                            {"1e-9", "1e-9", TFate::kRefused, TFate::kRefused},
                            {"45 junk", "junk", TFate::kRefused, TFate::kRefused}};

std::vector<TValueCase> With(std::vector<TValueCase> own) {
  own.insert(own.end(), std::begin(kRead), std::end(kRead));
  return own;
}

constexpr auto kT = TFate::kTaken;
constexpr auto kX = TFate::kRefused;

// A factor of 1e-12 and a distance of 1e-12 m cannot be told from their base at a national grid's
// coordinates (a double there is 1e-9 m apart); about the origin they can, and the offset's copy is
// judged when the window makes it. The rim of a circle of 1e-12 m lies within a thousandth of a pixel
// of its centre anywhere. An angle and a Z have a meaning at any size.
const TValuePromptRow kPrompts[] = {
    {"circle's radius", 5509, true, "_v_circle2p", 0,
     With({{"0", "0", kX, kX}, {"-2", "-2", kX, kX}, {"0.000000000001", "0.000000000001", kX, kX},
           {"0.05", "0.05", kT, kT}})},
    {"scale factor", 5608, true, "_scale", 0,
     With({{"0", "0", kX, kX}, {"-2", "-2", kX, kX}, {"0.000000000001", "0.000000000001", kT, kX},
           {"0.05", "0.05", kT, kT}})},
    {"offset distance", 5604, false, "_offset", 2,
     With({{"0", "0", kX, kX}, {"-2", "-2", kX, kX}, {"0.000000000001", "0.000000000001", kT, kX},
           {"0.05", "0.05", kT, kT}})},
    {"rotation angle", 5607, true, "_rotate", 0,
     With({{"0", "0", kT, kT}, {"-2", "-2", kT, kT}, {"0.000000000001", "0.000000000001", kT, kT},
           {"0.05", "0.05", kT, kT}})},
};

std::string Decimal(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}

// What the window holds: every vertex of every vector, both frames.
std::vector<double> Holdings(VantorTesting::TGeoRig& rig) {
  std::vector<double> held;
  for (const auto& v : rig.Vertices()) held.insert(held.end(), {v.image.x, v.image.y, v.world.x, v.world.y, v.world.z});
  return held;
}

TEST(TypedValues, AreJudgedAsValuesAtEveryPromptAtASitesAndANationalGrid) {
  TFormOverInstall<TRecordingMainForm> over;
  const VantorTesting::TGeoModel& model = VantorTesting::kGeoModels[1];
  for (const T_POINT2D& offset : VantorTesting::kGeoOffsets) {
    const bool national = offset.x != 0;
    const VantorTesting::TPointMap truth = VantorTesting::GeoTruth(model, offset);
    const auto georeference = VantorTesting::FittedGeoreference(model.option, truth);
    for (const TValuePromptRow& prompt : kPrompts) {
      for (const TValueCase& value : prompt.values) {
        SCOPED_TRACE(std::string(prompt.name) + " " + value.typed + (national ? " national" : " site"));
        VantorTesting::TGeoRig rig(georeference.get());
        rig.AddVector(VantorLib::kVectorLine, {{100, 90}, {200, 90}}, truth);
        rig.AddVector(VantorLib::kVectorCircle, {{150, 150}, {175, 150}}, truth);
        rig.ShowAndSelectAll();
        rig.area->setActiveSubWindow(rig.area->subWindowList().front());
        QApplication::processEvents();
        ASSERT_EQ(AppCmdProcessor->HandleUserInput(VantorTesting::FirstName(prompt.command).c_str()), Fundal::kOk);
        if (prompt.basePoint) {
          const T_POINT2D at = truth(kBase);
          ASSERT_EQ(AppCmdProcessor->HandleUserInput((Decimal(at.x) + "," + Decimal(at.y)).c_str()), Fundal::kOk);
        }
        const int32_t phase = rig.Phase(prompt.tool);
        const std::vector<double> before = Holdings(rig);
        const qsizetype from = AppCmdEditor->HistoryLines().size();
        ASSERT_EQ(AppCmdProcessor->HandleUserInput(value.typed), Fundal::kOk);
        const QStringList said = AppCmdEditor->HistoryLines().mid(from);
        const bool named = said.join("\n").contains(QString::fromUtf8(value.named));
        const TFate expected = national ? value.atNational : value.atSite;
        if (expected == TFate::kRefused) {
          EXPECT_TRUE(named) << said.join(" | ").toStdString();
          EXPECT_EQ(rig.Phase(prompt.tool), phase) << "no click reached the tool";
          EXPECT_EQ(Holdings(rig), before) << "nothing made or changed";
        } else {
          // Only the prompt answered goes to the history.
          for (const QString& line : said) EXPECT_TRUE(line.trimmed().endsWith(':')) << line.toStdString();
          EXPECT_EQ(rig.Phase(prompt.tool), prompt.takenPhase) << "the value given to the tool";
          if (std::string(prompt.tool) == "_v_circle2p") {
            EXPECT_GT(Holdings(rig).size(), before.size()) << "the circle made";
          }
        }
        AppCmdProcessor->DoCancel(0);
      }
    }
  }
}

} // namespace
} // namespace Vantor::TypedValuesTest
