// Thinning: the deletion tests, whole runs on small drawings, progress and stopping, gap filling, the
// choice of algorithm, and the fast row loops against a plain pixel-by-pixel run.
#include "Tarvel3/ITarvelThinnerImp.h"
#include "Tarvel3/ITarvelThinnerOldTarvelImp.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Fundal/ResultCodes.h"
#include "Fundal/testing/NewFailure.h"
#include "Tarvel3Fixtures.h"

namespace Tarvel3 {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Testing::Art;
using Testing::ArtOf;
using Testing::kDIBForms;
using Testing::MakeImage;
using Testing::TDIBForm;

// Each kPsw constant is one bit of a neighbourhood word, so the tables below can spell a 3x3
// neighbourhood as an OR of directions. C is the pixel itself.
constexpr uint16_t N = kPswNorth, NE = kPswNorthEast, E = kPswEast, SE = kPswSouthEast, S = kPswSouth,
                   SW = kPswSouthWest, W = kPswWest, NW = kPswNorthWest, C = kPswCentre;

// Records the percentages it is called with; answers 0 at call number `stopAt` (1 for the first).
struct TProgress {
  // One entry is added for each call, so the size of this vector is also the number of calls made
  // so far.
  std::vector<uint32_t> percents;
  size_t stopAt = 0;
  static int32_t Proc(uint32_t percent, void* user) {
    auto& p = *static_cast<TProgress*>(user);
    p.percents.push_back(percent);
    // The push comes first, so the size is already the 1-based number of the current call. The
    // default stopAt of 0 can never equal it, and such a recorder lets the run go on to its end.
    return p.percents.size() == p.stopAt ? 0 : 1;
  }
};

// The thinner lives only for this one call; the outcome is read back from the image, which is
// thinned in place. Without a recorder both the callback and its user pointer are null.
int32_t Thin(ITarvelBWImage* image, TProgress* progress = nullptr) {
  ITarvelThinnerImp thinner;
  thinner.SetBitmap(image);
  return thinner.Execute(kThinnerFourPass, progress != nullptr ? &TProgress::Proc : nullptr, progress);
}

TEST(ITarvelThinnerCutCheck, EachPassTestsItsTwoNeighbourhoods) {
  using T = ITarvelThinnerOldTarvelImp;
  struct Case {
    const char* name;
    uint16_t psw;
    bool north, south, west, east;
  };
  // For each direction the table holds two words that its test must accept: a straight block edge
  // and a corner-like word with two neighbours. The remaining rows guard pixels whose loss would
  // break or shorten a line or hollow out a block.
  const Case cases[] = {
      {"UpperEdgeOfABlock", C | W | E | S | SE | SW, true, false, false, false},
      {"NorthSecondLine", C | W | S, true, false, false, false},
      {"LowerEdgeOfABlock", C | W | E | N | NW | NE, false, true, false, false},
      {"SouthSecondLine", C | N | E, false, true, false, false},
      {"LeftEdgeOfABlock", C | N | S | E | NE | SE, false, false, true, false},
      {"WestSecondLine", C | E | S, false, false, true, false},
      {"RightEdgeOfABlock", C | N | S | W | NW | SW, false, false, false, true},
      {"EastSecondLine", C | W | N, false, false, false, true},
      // Without its centre no test holds.
      {"UpperEdgeWithoutCentre", W | E | S | SE | SW, false, false, false, false},
      {"IsolatedPixel", C, false, false, false, false},
      {"InsideALine", C | W | E, false, false, false, false},
      {"InsideABlock", C | N | NE | E | SE | S | SW | W | NW, false, false, false, false},
      // The end of a stroke running east from the south-west: only the east test takes it.
      {"EndOfAnEastwardStroke", C | W | SW, false, false, false, true},
  };
  // Every word goes through all four tests, so a direction that wrongly accepts another
  // direction's edge fails as well.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(T::CutCheckNorth8(c.psw), c.north);
    EXPECT_EQ(T::CutCheckSouth8(c.psw), c.south);
    EXPECT_EQ(T::CutCheckWest8(c.psw), c.west);
    EXPECT_EQ(T::CutCheckEast8(c.psw), c.east);
  }
}

TEST(ITarvelThinnerExecute, ThinsSmallDrawings) {
  struct Case {
    const char* name;
    Art before;
    Art after;
  };
  // These results are those of a complete Execute, thinning followed by gap filling. That is why
  // the two drawings with a one-pixel hole come out with more pixels than they had.
  const Case cases[] = {
      {"IsolatedPixelStays", {"...", ".#.", "..."}, {"...", ".#.", "..."}},
      {"LineOnePixelWideStays", {".......", ".#####.", "......."}, {".......", ".#####.", "......."}},
      {"CrossStays",
       {"....#....", "....#....", "#########", "....#....", "....#...."},
       {"....#....", "....#....", "#########", "....#....", "....#...."}},
      {"DiagonalTwoPixelsThick",
       {"........", ".##.....", "..##....", "...##...", "....##..", ".....##.", "........"},
       {"........", ".#......", "..#.....", "...#....", "....#...", ".....##.", "........"}},
      {"GapOfOnePixelIsFilled", {"...........", ".####.####.", "..........."}, {"...........", ".#########.", "..........."}},
      {"HeightOne", {"###.#.####"}, {"##########"}},
      {"ThickVerticalStroke",
       {"......", ".###..", ".###..", ".###..", ".###..", ".###..", ".###..", "......"},
       {"......", "...#..", "...#..", "...#..", "...#..", ".##...", "......", "......"}},
  };
  for (const Case& c : cases) {
    // Row order and the bit value of the foreground differ between the forms, but the resulting
    // drawing must not.
    for (const TDIBForm& form : kDIBForms) {
      SCOPED_TRACE(std::string(c.name) + " " + form.name);
      auto image = MakeImage(c.before, form);
      ASSERT_EQ(Thin(image.get()), kOk);
      EXPECT_EQ(ArtOf(image.get()), c.after);
    }
  }
}

TEST(ITarvelThinnerExecute, ReportsTheShareOfFinishedRowsBeforeEachRoundAndEveryTenthRow) {
  // Rows 1 to 11 carry ten foreground pixels each; rows 0, 12 and 13 are blank, so that some rows
  // can finish earlier than others.
  Art block(14, ".##########.");
  block[0] = block[12] = block[13] = "............";
  auto image = MakeImage(block);
  TProgress progress;
  ASSERT_EQ(Thin(image.get(), &progress), kOk);
  // The share is rounded down: 7, 14, 21 and 78 stand for 1, 2, 3 and 11 finished rows out of 14
  // (100 / 14 = 7.14, 1100 / 14 = 78.57). The list also pins the number of calls.
  EXPECT_EQ(progress.percents, (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 14, 21, 78}));
  Art expected(14, "............");
  for (int y = 1; y <= 9; ++y) expected[static_cast<size_t>(y)] = "..........#.";
  expected[10] = ".#########..";
  EXPECT_EQ(ArtOf(image.get()), expected);
}

TEST(ITarvelThinnerExecute, ACallbackAnsweringZeroStopsTheRunWithoutGapFilling) {
  // Both strokes are one pixel wide, so thinning takes nothing from them and only gap filling
  // could change this drawing. An unchanged image therefore shows that the filling step was
  // skipped.
  const Art gap = {"...........", ".####.####.", "..........."};
  for (const size_t stopAt : {1u, 2u}) {
    SCOPED_TRACE(stopAt);
    auto image = MakeImage(gap);
    TProgress progress;
    progress.stopAt = stopAt;
    EXPECT_EQ(Thin(image.get(), &progress), kNo);
    // No further call may follow the one that was answered with 0.
    EXPECT_EQ(progress.percents.size(), stopAt);
    EXPECT_EQ(ArtOf(image.get()), gap);
  }
}

TEST(ITarvelThinnerExecute, ChoosesTheAlgorithmByType) {
  auto image = MakeImage({"###", "###"});
  ITarvelThinnerImp thinner;
  EXPECT_EQ(thinner.Execute(0, nullptr, nullptr), kFailed); // no image
  thinner.SetBitmap(image.get());
  // An image is set by now, so these codes come from the type alone: 1 to 3 are known but not
  // implemented, 4 and above are invalid. None of them may touch the pixels.
  for (uint32_t type : {1u, 2u, 3u}) EXPECT_EQ(thinner.Execute(type, nullptr, nullptr), kNotImplemented) << type;
  for (uint32_t type : {4u, 0xFFFFFFFFu}) EXPECT_EQ(thinner.Execute(type, nullptr, nullptr), kInvalidArg) << type;
  EXPECT_EQ(ArtOf(image.get()), (Art{"###", "###"}));

  ITarvelBWImageImp empty; // an image without a DIB
  thinner.SetBitmap(&empty);
  EXPECT_EQ(thinner.Execute(0, nullptr, nullptr), kFailed);
  // The local image is declared after the thinner and is destroyed before it, so the thinner has
  // to let go of it here.
  thinner.SetBitmap(nullptr);
}

TEST(ITarvelThinnerExecute, MemoryFailuresAnswer30AndLeaveTheImage) {
  const Art thick = {"....", ".##.", ".##.", "...."};
  auto image = MakeImage(thick);
  ITarvelThinnerImp thinner;
  thinner.SetBitmap(image.get());
  // The same image serves every attempt, so pixels removed before a failed allocation would show
  // up in the comparison with the first drawing.
  Fundal::Testing::ForEveryNewFailure([&] { return thinner.Execute(0, nullptr, nullptr); },
                                      [&](int32_t code, uint32_t failing) {
                                        if (failing == 0) return;
                                        EXPECT_EQ(code, kOutOfMemory);
                                        EXPECT_EQ(ArtOf(image.get()), thick);
                                      });
}

TEST(ITarvelThinnerBitmap, HoldsACountedReference) {
  auto image = MakeImage({"#"});
  ITarvelThinnerImp thinner;
  // Starts as a non-null pointer, so the null seen below must have been written by GetBitmap.
  ITarvelBWImage* got = image.get();
  ASSERT_EQ(thinner.GetBitmap(&got), kOk);
  EXPECT_EQ(got, nullptr);
  thinner.SetBitmap(image.get());
  // The owning pointer from MakeImage does not show in this count. The thinner's reference makes
  // 1, the one handed out by GetBitmap makes 2, and the two releases below bring it back to 0
  // while the image is still alive to be asked.
  EXPECT_EQ(image->GetRefCount(), 1u);
  ASSERT_EQ(thinner.GetBitmap(&got), kOk);
  EXPECT_EQ(got, static_cast<ITarvelBWImage*>(image.get()));
  EXPECT_EQ(image->GetRefCount(), 2u);
  got->Release();
  thinner.SetBitmap(nullptr);
  EXPECT_EQ(image->GetRefCount(), 0u);
  EXPECT_EQ(thinner.GetBitmap(nullptr), kInvalidArg);
}

TEST(ITarvelThinnerOldTarvel, StepsWorkOnTheirOwn) {
  auto image = MakeImage({"...........", ".####.####.", "..........."});
  ITarvelThinnerOldTarvelImp thinner;
  // An arbitrary start value that differs from the expected word, so the later check proves that
  // GetPSW8 has written it.
  uint16_t word = 9;
  EXPECT_EQ(thinner.Run(nullptr, nullptr), kFailed);
  EXPECT_EQ(thinner.FillConnectionGaps(), kFailed);
  EXPECT_EQ(thinner.GetPSW8(0, 0, &word), kFailed);
  thinner.SetBitmap(image.get());
  ASSERT_EQ(thinner.GetPSW8(5, 1, &word), kOk);
  // Column 5 is the hole between the strokes: the centre bit is missing and only the west and east
  // neighbours are set.
  EXPECT_EQ(word, W | E);
  ASSERT_EQ(thinner.Run(nullptr, nullptr), kOk);
  // Run alone leaves the hole open; closing it is the work of the separate call that follows.
  EXPECT_EQ(ArtOf(image.get()), (Art{"...........", ".####.####.", "..........."}));
  ASSERT_EQ(thinner.FillConnectionGaps(), kOk);
  EXPECT_EQ(ArtOf(image.get()), (Art{"...........", ".#########.", "..........."}));
}

TEST(ITarvelThinnerFillConnectionGaps, FillsOnlyTheEightFacingPairs) {
  struct Case {
    const char* name;
    Art before;
    Art after;
  };
  // Several drawings are only one pixel wide or high. They fill only if positions outside the
  // image count as background, because the neighbours must equal the pair exactly.
  const Case cases[] = {
      {"NorthSouth", {"#", ".", "#"}, {"#", "#", "#"}},
      {"WestEast", {"#.#"}, {"###"}},
      {"NorthWestSouthEast", {"#..", "...", "..#"}, {"#..", ".#.", "..#"}},
      {"SouthWestNorthEast", {"..#", "...", "#.."}, {"..#", ".#.", "#.."}},
      {"EastSouthWest", {"...", "..#", "#.."}, {"...", ".##", "#.."}},
      {"WestSouthEast", {"...", "#..", "..#"}, {"...", "##.", "..#"}},
      // The pixel above the gap would see the pair W-SE (or E-SW) first; the top pixel gives it three.
      {"EastNorthWest", {".#.", "#..", "..#"}, {".#.", "#..", ".##"}},
      {"WestNorthEast", {".#.", "..#", "#.."}, {".#.", "..#", "##."}},
      // Neighbours that do not face each other, and a facing pair with a third neighbour, stay open.
      {"NorthAndNorthEast", {"##", ".."}, {"##", ".."}},
      {"ThreeNeighbours", {"#.", "..", "##"}, {"#.", "..", "##"}},
      // A filled pixel counts for the later ones: (0, 1) then has three neighbours and stays open.
      {"FilledPixelsCountForLaterOnes", {"#.#", "...", "#.."}, {"###", "...", "#.."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = MakeImage(c.before);
    ITarvelThinnerOldTarvelImp thinner;
    thinner.SetBitmap(image.get());
    ASSERT_EQ(thinner.FillConnectionGaps(), kOk);
    EXPECT_EQ(ArtOf(image.get()), c.after);
  }
}

// -- Against a plain run -----------------------------------------------------------------------

// The thinner written out pixel by pixel over the image's public operations, without row skipping.
Art PlainThin(const Art& art) {
  auto image = MakeImage(art);
  const auto h = static_cast<int32_t>(art.size());
  const auto w = static_cast<int32_t>(art[0].size());
  using T = ITarvelThinnerOldTarvelImp;
  bool (*const tests[4])(uint16_t) = {&T::CutCheckNorth8, &T::CutCheckSouth8, &T::CutCheckWest8, &T::CutCheckEast8};
  // One state per row, with a finished sentinel row at each end so that row - 1 and row + 1 always
  // exist. 1 means finished; otherwise bits 0x10 to 0x80 tell which of the four passes last
  // removed something. Starting with all four set keeps a row from finishing before each pass has
  // visited it once.
  std::vector<int> state(static_cast<size_t>(h) + 2, 0xF0);
  state.front() = state.back() = 1;
  int unfinished = h;
  // A round is four passes. The run ends when a whole round removes nothing or when no unfinished
  // row is left.
  for (bool removedAny = true; removedAny && unfinished > 0;) {
    removedAny = false;
    for (int pass = 0; pass < 4; ++pass) {
      for (int32_t i = 0; i < h; ++i) {
        // Pixels are deleted in place, so the order of rows matters. The north pass climbs from
        // the bottom, so each row is tested while the row above is still there. Going down,
        // removing the top row of a block would turn the next row into an upper edge, and one pass
        // would eat the block. The south pass goes down for the same reason.
        const int32_t y = pass == 0 ? h - 1 - i : i;
        const auto row = static_cast<size_t>(y) + 1;
        const int bit = 0x10 << pass;
        if (state[row] == 1) continue;
        // A row's words also depend on the rows above and below. It may finish only when its own
        // last four passes removed nothing and both neighbours are finished or equally quiet;
        // values from 0x10 up mean a recent removal there.
        if (state[row] == 0 && state[row - 1] < 2 && state[row + 1] < 2) {
          state[row] = 1;
          --unfinished;
          continue;
        }
        // The bit is cleared before the scan and set again on a removal, so it speaks only for the
        // latest pass in this direction.
        state[row] &= ~bit;
        for (int32_t x = 0; x < w; ++x) {
          uint16_t word = 0;
          // The word is read afresh for each pixel and so already reflects deletions further left
          // in the same row.
          image->GetPSWEx(x, y, &word);
          if (tests[pass](word)) {
            image->SetPixel(x, y, 0);
            state[row] |= bit;
            removedAny = true;
          }
        }
      }
    }
  }
  const uint16_t pairs[8] = {N | S, W | E, NW | SE, SW | NE, E | SW, E | NW, W | NE, W | SE};
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      uint16_t word = 0;
      image->GetPSWEx(x, y, &word);
      if ((word & C) != 0) continue;
      for (const uint16_t pair : pairs) {
        // Equality over all eight neighbours rules out a third one. The pairs are all different,
        // so at most one matches the word read above, and a filled pixel is seen by the pixels
        // scanned after it.
        if ((word & kPswNeighbours) == pair) image->SetPixel(x, y, 1);
      }
    }
  }
  return ArtOf(image.get());
}

TEST(ITarvelThinnerExecute, MatchesAPlainRunOnRandomDrawings) {
  // The fixed seed gives the same drawings on every run, so a failing trial number can be
  // repeated.
  std::mt19937 random(7);
  for (int trial = 0; trial < 60; ++trial) {
    // Widths run from 1 to 40 and so cross the 32-pixel boundary at which a DIB row grows from 4
    // to 8 bytes.
    const auto w = static_cast<size_t>(1 + random() % 40);
    const auto h = static_cast<size_t>(1 + random() % 25);
    Art art(h, std::string(w, '.'));
    // Blobs of random squares, so strokes are several pixels thick.
    for (int blob = 0; blob < 6; ++blob) {
      const size_t x0 = random() % w, y0 = random() % h, size = 1 + random() % 6;
      for (size_t y = y0; y < std::min(h, y0 + size); ++y) {
        for (size_t x = x0; x < std::min(w, x0 + size); ++x) art[y][x] = '#';
      }
    }
    const Art expected = PlainThin(art);
    // The expected drawing was made in the default form, while the trials take four forms in turn;
    // trial 5, for example, uses entry 1.
    const TDIBForm& form = kDIBForms[static_cast<size_t>(trial) % 4];
    SCOPED_TRACE("trial " + std::to_string(trial) + " " + form.name);
    auto image = MakeImage(art, form);
    ASSERT_EQ(Thin(image.get()), kOk);
    EXPECT_EQ(ArtOf(image.get()), expected);
  }
}

} // namespace
} // namespace Tarvel3
