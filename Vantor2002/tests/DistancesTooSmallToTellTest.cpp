// A distance typed on the command line (a circle's radius, an offset's distance, a copy's
// displacement) that would leave its figure within a thousandth of a pixel of a point or of its source
// makes nothing and is said, typed in pixels and in metres, under every map a drawing is made under, at
// a site's grid and at a national one; two thousandths of a pixel make the figure, a radius as typed.
// A radius of 1e-9 or 1e-12 m about the origin used to make a circle of that radius, and an offset of
// exactly a thousandth of a pixel a copy whose corners lay 1.4 thousandths off, which was made.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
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
namespace Vantor::DistancesTooSmallToTellTest {
namespace {

using Fundal::T_POINT2D;
using VantorTesting::TPointMap;

constexpr T_POINT2D kCentre{150, 150}; // the circle's centre, the copy's base point, the offset's side

// A figure of every kind the edits take, about kCentre (so that it lies beside an edge of each).
struct TFigure {
  int32_t kind;
  std::vector<T_POINT2D> image;
};
const TFigure kFigures[] = {
    {VantorLib::kVectorLine, {{100, 90}, {200, 90}}},
    {VantorLib::kVectorPolyline, {{100, 80}, {150, 70}, {200, 80}}},
    {VantorLib::kVectorPolygon, {{90, 230}, {150, 60}, {210, 230}}},
    {VantorLib::kVectorRectangle, {{100, 120}, {100, 180}, {200, 180}, {200, 120}}},
    {VantorLib::kVectorSquare, {{110, 110}, {110, 190}, {190, 190}, {190, 110}}},
    {VantorLib::kVectorCircle, {{150, 150}, {175, 150}}},
    {VantorLib::kVectorArc, {{110, 150}, {150, 190}, {190, 150}}},
};

enum class TCommand { kRadius, kOffset, kCopy };

struct TCommandRow {
  const char* name;
  TCommand command;
  uint32_t definition; // in the command tables
  const char* refusal; // the window's line for a figure not made ("": the command names the value)
};
const TCommandRow kCommands[] = {{"circle's radius", TCommand::kRadius, 5509, ""},
                                 {"offset distance", TCommand::kOffset, 5604, "#22520"},
                                 {"copy displacement", TCommand::kCopy, 5602, "#22521"}};

// A distance in metres, or a share of a pixel typed in pixels or in metres (the pixel's world length
// by the exact map, where the distance lies: for the offset a pixel's shortest step, which an edge
// moves the most along; for a radius or a displacement along the world's x, the most pixels it spans).
struct TAmount {
  const char* name;
  bool inPixels;
  double metres;     // 0: `pixelShare` of a pixel
  double pixelShare;
  bool made;
};
const TAmount kAmounts[] = {{"1e-12 m", false, 1e-12, 0, false},
                            {"1e-9 m", false, 1e-9, 0, false},
                            {"exactly a thousandth of a pixel, in pixels", true, 0, 1e-3, false},
                            {"exactly a thousandth of a pixel, in metres", false, 0, 1e-3, false},
                            {"two thousandths of a pixel, in pixels", true, 0, 2e-3, true},
                            {"two thousandths of a pixel, in metres", false, 0, 2e-3, true}};

struct TMapRow {
  std::string name;
  const VantorTesting::TGeoModel* model; // null: no georeference (pixels only)
  T_POINT2D offset;
};
std::vector<TMapRow> MapRows() {
  std::vector<TMapRow> rows{{"no georeference", nullptr, {0, 0}}};
  for (const VantorTesting::TGeoModel& model : VantorTesting::kGeoModels)
    for (const T_POINT2D& offset : VantorTesting::kGeoOffsets)
      rows.push_back({VantorTesting::GeoFamilyName(model, offset), &model, offset});
  return rows;
}

// A number as a user types it: decimals, as few as give the double back, never an exponent.
std::string Typed(double value) {
  char text[400];
  const auto written = std::to_chars(std::begin(text), std::end(text), value, std::chars_format::fixed);
  return std::string(text, written.ptr);
}

std::string TypedPoint(const T_POINT2D& p) { return Typed(p.x) + "," + Typed(p.y); }

// The pixel `map` (a model's own, about its origin, where differences keep every bit) takes to
// map(p) + world, by Newton's steps from p: a bilinear map bends over a thousandth of a pixel by a
// millionth of it, more than the rounding a copy's move is judged within about the origin.
T_POINT2D MovedPixel(const VantorTesting::TGeoModel& model, const T_POINT2D& p, const T_POINT2D& world) {
  const TPointMap map = VantorTesting::GeoTruth(model, {0, 0});
  const T_POINT2D from = map(p);
  T_POINT2D q = p;
  for (int step = 0; step < 3; ++step) {
    const auto [a, b, c, d] = VantorTesting::TangentAt(map, q);
    const T_POINT2D at = map(q);
    const double rx = from.x + world.x - at.x, ry = from.y + world.y - at.y, det = a * d - b * c;
    q = {q.x + (d * rx - b * ry) / det, q.y + (a * ry - c * rx) / det};
  }
  return q;
}

// The world x the amount takes in metres under the map (`metres` itself where given so).
double MetresOf(const TAmount& amount, TCommand command, const VantorTesting::TGeoModel& model) {
  if (amount.metres > 0) return amount.metres;
  const TPointMap map = VantorTesting::GeoTruth(model, {0, 0});
  double least = HUGE_VAL;
  for (const TFigure& f : kFigures)
    for (const T_POINT2D& p : f.image) least = std::min(least, VantorTesting::LeastPixelStep(map, p));
  if (command == TCommand::kOffset) return amount.pixelShare * least;
  if (command == TCommand::kRadius) return amount.pixelShare / VantorTesting::PixelsOfWorldVector(map, kCentre, {1, 0});
  // A copy: the share at the point it moves the farthest, by the map's own move there.
  const auto farthest = [&](double x) {
    double most = 0;
    for (const TFigure& f : kFigures)
      for (const T_POINT2D& p : f.image) {
        const T_POINT2D q = MovedPixel(model, p, {x, 0});
        most = std::max(most, std::hypot(q.x - p.x, q.y - p.y));
      }
    return most;
  };
  double metres = amount.pixelShare / VantorTesting::PixelsOfWorldVector(map, kCentre, {1, 0});
  for (int step = 0; step < 2; ++step) metres *= amount.pixelShare / farthest(metres);
  return metres;
}

// Whether a line was said that is no prompt (a refusal, the window's or the command's).
bool SaidWhy(const QStringList& said) {
  return std::any_of(said.begin(), said.end(), [](const QString& line) { return !line.trimmed().endsWith(':'); });
}

TEST(DistancesTooSmallToTell, MakeNoFigureAndAreSaidUnderEveryMapAndTwoThousandthsMakeOne) {
  VantorTesting::TFormOverInstall<VantorTesting::TRecordingMainForm> over;
  const VantorTesting::TIdTextLoader ids;
  for (const TMapRow& map : MapRows()) {
    const TPointMap truth =
        map.model != nullptr ? VantorTesting::GeoTruth(*map.model, map.offset) : TPointMap([](const T_POINT2D& p) { return p; });
    Fundal::TRefPtr<Pictal::IGfxRotoTransImp> georeference;
    if (map.model != nullptr) georeference = VantorTesting::FittedGeoreference(map.model->option, truth);
    for (const TCommandRow& command : kCommands) {
      for (const TAmount& amount : kAmounts) {
        if (map.model == nullptr && !amount.inPixels) continue;
        SCOPED_TRACE(map.name + ", " + command.name + " of " + amount.name);
        VantorTesting::TGeoRig rig(georeference.get());
        for (const TFigure& f : kFigures) rig.AddVector(f.kind, f.image, truth);
        rig.ShowAndSelectAll();
        rig.area->setActiveSubWindow(rig.area->subWindowList().front());
        QApplication::processEvents();
        const size_t figures = rig.Vertices().size();
        uint32_t vectorsBefore = 0;
        rig.Vectors()->GetCount(&vectorsBefore);

        const double value = amount.inPixels ? amount.pixelShare : MetresOf(amount, command.command, *map.model);
        const std::string typedValue = Typed(value);
        const std::string at = amount.inPixels ? TypedPoint(kCentre) : TypedPoint(truth(kCentre));
        std::vector<std::string> lines{VantorTesting::FirstName(command.definition)};
        if (amount.inPixels && map.model != nullptr) lines.push_back("L");
        switch (command.command) {
        case TCommand::kRadius: lines.insert(lines.end(), {at, typedValue}); break;
        case TCommand::kOffset: lines.insert(lines.end(), {typedValue, at}); break;
        case TCommand::kCopy: lines.insert(lines.end(), {at, "D", typedValue + ",0"}); break;
        }
        const qsizetype from = AppCmdEditor->HistoryLines().size();
        for (const std::string& line : lines) ASSERT_EQ(AppCmdProcessor->HandleUserInput(line.c_str()), Fundal::kOk) << line;
        const QStringList saidLines = AppCmdEditor->HistoryLines().mid(from);
        const QString said = saidLines.join(" | ");

        uint32_t vectors = 0;
        rig.Vectors()->GetCount(&vectors);
        const uint32_t made = vectors - vectorsBefore;
        if (!amount.made) {
          EXPECT_EQ(made, 0u) << said.toStdString();
          EXPECT_EQ(rig.Vertices().size(), figures);
          // Said: the radius named as typed; an offset or a copy by the window's line where the window
          // judged it, else by the command's own (at a national grid's coordinates 1e-12 m puts the
          // second point on the first, which the command refuses before the window sees it).
          if (command.command == TCommand::kRadius) {
            EXPECT_TRUE(said.contains(QString::fromStdString(typedValue))) << said.toStdString();
          } else if (map.offset.x == 0) {
            EXPECT_TRUE(said.contains(QString::fromUtf8(command.refusal))) << said.toStdString();
          } else {
            EXPECT_TRUE(SaidWhy(saidLines)) << said.toStdString();
          }
        } else if (command.command == TCommand::kRadius) {
          ASSERT_EQ(made, 1u) << said.toStdString();
          const std::vector<VantorLib::VantorVectorVertex> all = rig.Vertices();
          const VantorLib::VantorVectorVertex &centre = all[all.size() - 2], &rim = all.back();
          // Kept as typed in the frame it was typed in: the rim the radius right of the centre.
          if (amount.inPixels) {
            EXPECT_EQ(rim.image.x, centre.image.x + value);
            EXPECT_EQ(rim.image.y, centre.image.y);
          } else {
            EXPECT_EQ(rim.world.x, centre.world.x + value);
            EXPECT_EQ(rim.world.y, centre.world.y);
          }
        } else {
          EXPECT_EQ(made, std::size(kFigures)) << said.toStdString();
        }
        AppCmdProcessor->DoCancel(0);
      }
    }
  }
}

} // namespace
} // namespace Vantor::DistancesTooSmallToTellTest
