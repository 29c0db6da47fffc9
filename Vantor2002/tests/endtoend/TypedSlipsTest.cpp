// Slips a surveyor makes typing world coordinates and factors on a georeferenced image at a national
// grid's offset, typed into the command line as they come: each refused at once with what was wrong,
// nothing made or moved, the mouse answered after it, and the next answer taken as if the slip had not
// been typed.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QPixmap>
#include <gtest/gtest.h>

#include "Fundal/FundalTypes.h"
#include "endtoend/DrawingSession.h"
#include "shell/TMainForm.h"

namespace VantorTesting {
namespace {

using Fundal::T_POINT2D;

struct TSlipRow {
  const char* name;
  uint32_t command;
  bool editsTheLine;                // the row's line is drawn and selected first
  std::vector<std::string> before;  // answers before the slip (TDrawingSession::Answer's, from the corner)
  T_POINT2D meant;                  // the point whose northing is typed a digit too long
  std::vector<std::string> after;   // the answers that finish the command
  T_POINT2D a, b;                   // the line afterwards, from the corner
};

// The point typed as a user types it, its northing with a 0 too many after its first digit
// (50000062.72 for 5000062.72).
std::string SlipOf(const T_POINT2D& world) {
  char x[32], y[32];
  std::snprintf(x, sizeof x, "%.10g", world.x);
  std::snprintf(y, sizeof y, "%.10g", world.y);
  std::string northing = y;
  northing.insert(1, "0");
  return std::string(x) + "," + northing;
}

TEST(TypedSlips, ANorthingADigitTooLongIsRefusedAtEachPointNamingHowFarAndTheNextAnswerIsTaken) {
  const TSlipRow rows[] = {
      {"a line's first point", kLineCommand, false, {}, {0, 0}, {"@0 0", "@20 0"}, {0, 0}, {20, 0}},
      {"a line's second point", kLineCommand, false, {"@0 0"}, {20, 0}, {"@20 0"}, {0, 0}, {20, 0}},
      {"move's base point", kMoveCommand, true, {}, {0, 0}, {"@0 0", "@10 5"}, {10, 5}, {30, 5}},
      {"move's second point", kMoveCommand, true, {"@0 0"}, {10, 5}, {"@10 5"}, {10, 5}, {30, 5}},
      {"align's second point", kAlignCommand, true, {"@0 0"}, {10, 15}, {"@10 15", "@20 0", "@10 35"}, {10, 15},
       {10, 35}},
      {"align's fourth point", kAlignCommand, true, {"@0 0", "@10 15", "@20 0"}, {10, 35}, {"@10 35"}, {10, 15},
       {10, 35}},
  };
  TDrawingSession s(kNationalGrid);
  ASSERT_NE(s.window, nullptr);
  const std::string refusal = s.English(22402);
  const std::string named = refusal.substr(0, refusal.find("%s"));
  const std::string rest = " pixels off the image, which is 1000 x 800";
  double y = 40;
  for (const TSlipRow& row : rows) {
    SCOPED_TRACE(row.name);
    s.Reset();
    const T_POINT2D corner{100, y};
    y += 60;
    if (row.editsTheLine) {
      s.Draw(kLineCommand, {At(corner.x, corner.y), At(corner.x + 20, corner.y)});
      s.ClickOn(At(corner.x + 10, corner.y));
      ASSERT_EQ(s.Selection().size(), 1u);
    }
    const std::vector<TVectorFacts> kept = s.Vectors();
    s.Run(row.command);
    for (const std::string& answer : row.before) s.Answer(corner, answer);
    const std::size_t from = s.HistorySize();
    const std::string slip = SlipOf(At(corner.x + row.meant.x, corner.y + row.meant.y));
    s.session.Type(slip);
    bool said = false;
    for (const std::string& line : s.HistorySince(from))
      said = said || (line.starts_with(named + slip + ", typed in world coordinates, lies ") &&
                      line.find(rest) != std::string::npos);
    EXPECT_TRUE(said) << "the refusal names the point, how far off it lies and the image's size";
    const std::vector<TVectorFacts> now = s.Vectors();
    ASSERT_EQ(now.size(), kept.size()) << "nothing made";
    for (size_t i = 0; i < now.size(); ++i)
      for (size_t k = 0; k < now[i].world.size(); ++k)
        EXPECT_TRUE(Near(now[i].world[k], kept[i].world[k], 0)) << "moved";
    // The window answers the mouse after the slip: its read-out follows the pointer.
    const T_POINT2D pointedAt = At(corner.x + 5, corner.y + 25);
    s.MoveTo(s.ClientOf(pointedAt));
    EXPECT_TRUE(Near(s.ReadOut().at, pointedAt, 2 * gFrame.metresPerPixel)) << "the read-out at the pointer";
    if (const char* folder = std::getenv("ORTIVEX_SCREENSHOTS"))
      Vantor::MainForm->grab().save(QString::fromStdString(std::string(folder) + "/slip-" +
                                                           std::to_string(static_cast<int>(y)) + ".png"));
    for (const std::string& answer : row.after) s.Answer(corner, answer);
    if (row.command == kLineCommand) s.session.Escape();
    ASSERT_EQ(s.Vectors().size(), kept.size() + (row.editsTheLine ? 0 : 1));
    const TVectorFacts line = s.Last();
    ASSERT_EQ(line.world.size(), 2u);
    EXPECT_TRUE(Near(line.world[0], {corner.x + row.a.x, corner.y + row.a.y})) << "the command, as if no slip";
    EXPECT_TRUE(Near(line.world[1], {corner.x + row.b.x, corner.y + row.b.y}));
  }
}

// A factor too small to keep a figure is refused as such, naming it, not as a second point on the base;
// the next factor scales the line.
TEST(TypedSlips, AScaleFactorTooSmallToKeepTheFigureIsRefusedNamingIt) {
  TDrawingSession s(kNationalGrid);
  ASSERT_NE(s.window, nullptr);
  const T_POINT2D corner{100, 40};
  s.Draw(kLineCommand, {At(corner.x, corner.y), At(corner.x + 20, corner.y)});
  s.ClickOn(At(corner.x + 10, corner.y));
  ASSERT_EQ(s.Selection().size(), 1u);
  s.Run(kScaleCommand);
  s.Answer(corner, "@0 0");
  const std::size_t from = s.HistorySize();
  s.session.Type("0.0000000000000001");
  std::string refused = s.CommandMessage("SCALE", 1007);
  ASSERT_NE(refused.find("%s"), std::string::npos);
  // Named as typed: "1e-16" is a form the command line refuses.
  refused.replace(refused.find("%s"), 2, "0.0000000000000001");
  EXPECT_TRUE(s.Said(from, refused));
  EXPECT_FALSE(s.Said(from, s.CommandMessage("SCALE", 1005))) << "no second point on the base";
  s.session.Type("2");
  const TVectorFacts line = s.Last();
  ASSERT_EQ(line.world.size(), 2u);
  EXPECT_TRUE(Near(line.world[0], corner));
  EXPECT_TRUE(Near(line.world[1], {corner.x + 40, corner.y}));
}

} // namespace
} // namespace VantorTesting
