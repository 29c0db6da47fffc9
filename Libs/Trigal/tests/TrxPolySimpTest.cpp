/*
 * Drives T_POLYSIMPLIFIER from outside: each test adds base points, most then call Execute with a
 * parameter block, and the results are read back as lines and points. Points must be added before
 * Execute, since the lines are cut from them. Short chains are checked against values worked out
 * by hand, long generated ones against recorded line counts and fingerprints. The round callback
 * gets its state through an integer user value that holds the address of a local, so that local
 * has to live through the Execute call.
 */
#include "Trigal/TrxPolySimp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Contara/IRecList.h"
#include "TrxRingFixtures.h"

namespace Trigal {
namespace {

using Fundal::T_POINT2D;

// A negative answer from AddBasePt fails the test, but ASSERT_GE only leaves this helper: the
// calling test goes on with a shortened chain.
void AddChain(T_POLYSIMPLIFIER& s, const std::vector<T_POINT2D>& points) {
  for (const T_POINT2D& p : points) ASSERT_GE(s.AddBasePt(&p), 0);
}

// (0,0) ... (9,0), then (9,1) ... (9,9): an L whose corner the first cut misjudges.
std::vector<T_POINT2D> MakeLChain() {
  std::vector<T_POINT2D> points;
  for (int x = 0; x <= 9; ++x) points.push_back({double(x), 0.0});
  // Starts at 1 because (9,0) is already in the chain, which gives 10 + 9 = 19 points without a
  // repeat.
  for (int y = 1; y <= 9; ++y) points.push_back({9.0, double(y)});
  return points;
}

struct RoundLog {
  std::vector<uint32_t> rounds;
  // Rounds are reported from 1 on, so the default 0 matches none and the log never asks for a
  // stop.
  uint32_t stopAtRound = 0; // answer false at this round
};

bool LogRound(T_POLYSIMPLIFIER*, uintptr_t user, uint32_t round) {
  auto* log = reinterpret_cast<RoundLog*>(user);
  log->rounds.push_back(round);
  return round != log->stopAtRound;
}

uint32_t RunCount(const TPolySimpLine& line) {
  // Counts the chain points in the line's run. The list is only looked at here and not freed.
  uint32_t n = 0;
  line.Pts->GetCount(&n);
  return n;
}

TEST(TPolySimplifierExecute, LChainIsCutIntoThreeLinesInFourRounds) {
  T_POLYSIMPLIFIER s;
  AddChain(s, MakeLChain());
  RoundLog log;
  const TPolySimpParms parms{0.1, 0, 0, &LogRound, reinterpret_cast<uintptr_t>(&log)};
  EXPECT_TRUE(s.Execute(&parms));
  // The loop goes on while the round number is not above the number of lines: with three lines,
  // round 3 continues and round 4 is the last.
  EXPECT_EQ(log.rounds, (std::vector<uint32_t>{1, 2, 3, 4}));
  ASSERT_EQ(s.GetSimpLnCount(), 3u);
  TPolySimpLine line;
  // The runs share no point: x = 0..4, x = 5..9 and the nine points above the corner, 5 + 5 + 9 =
  // 19.
  const uint32_t expectedRuns[] = {5, 5, 9};
  for (uint32_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(s.GetSimpLn(i, &line));
    EXPECT_EQ(RunCount(line), expectedRuns[i]) << "line " << i;
    EXPECT_NEAR(line.ResMean, 0.0, 1e-12);
  }
  EXPECT_EQ(line.A, 1.0); // the vertical leg x = 9
  EXPECT_EQ(line.B, 0.0);
  EXPECT_EQ(line.C, -9.0);
  T_POINT2D p;
  ASSERT_TRUE(s.GetSimpPt(2, &p)); // second line's first point
  EXPECT_NEAR(p.x, 5.0, 1e-12);
  EXPECT_NEAR(p.y, 0.0, 1e-12);
}

TEST(TPolySimplifierExecute, StopAskedEarlyRunsExactlyOneMoreRound) {
  T_POLYSIMPLIFIER s;
  AddChain(s, MakeLChain());
  RoundLog log;
  log.stopAtRound = 1;
  const TPolySimpParms parms{0.1, 0, 0, &LogRound, reinterpret_cast<uintptr_t>(&log)};
  EXPECT_TRUE(s.Execute(&parms)); // the answer of the last round (2) counts
  EXPECT_EQ(log.rounds, (std::vector<uint32_t>{1, 2}));
}

TEST(TPolySimplifierExecute, MergeFlagJoinsTheSplitHorizontalPieces) {
  T_POLYSIMPLIFIER s;
  AddChain(s, MakeLChain());
  // Same chain and tolerance as in the three-line test; with the flag the two runs of 5 along y =
  // 0 become one run of 10.
  const TPolySimpParms parms{0.1, 0, kPolySimpMerge, nullptr, 0};
  EXPECT_TRUE(s.Execute(&parms));
  ASSERT_EQ(s.GetSimpLnCount(), 2u);
  TPolySimpLine line;
  ASSERT_TRUE(s.GetSimpLn(0, &line));
  EXPECT_EQ(RunCount(line), 10u);
  // The Ex form gives one point for each joint and one for each end: 2 lines make 3 points, where
  // GetSimpPt would count 4.
  ASSERT_EQ(s.GetSimpPtCountEx(), 3u);
  T_POINT2D corner;
  ASSERT_TRUE(s.GetSimpPtEx(1, &corner)); // midpoint of (9,0) and (9,1) on their lines
  EXPECT_NEAR(corner.x, 9.0, 1e-12);
  EXPECT_NEAR(corner.y, 0.5, 1e-12);
}

TEST(TPolySimplifierExecute, CallbackStopInLastRoundIsAnswered) {
  T_POLYSIMPLIFIER s;
  AddChain(s, {{0, 0}, {1, 1}, {2, 2}});
  RoundLog log;
  log.stopAtRound = 1;
  const TPolySimpParms parms{0.1, 0, 0, &LogRound, reinterpret_cast<uintptr_t>(&log)};
  // one line: round 1 continues (1 <= lines), the stop makes round 2 the last, which answers true
  EXPECT_TRUE(s.Execute(&parms));
  EXPECT_EQ(log.rounds, (std::vector<uint32_t>{1, 2}));
  // Assigned in place, so the address in `parms` stays good; the recorded rounds are emptied and
  // the stop moves to round 2. That is the last round, so its false becomes Execute's answer. The
  // same simplifier runs again without its points being added anew.
  log = {{}, 2};
  EXPECT_FALSE(s.Execute(&parms));
}

struct FitCase {
  const char* name;
  std::vector<T_POINT2D> points;
  uint32_t lines;
  // Signs count: the vertical x = 5 is expected as (1, 0, -5), not as its negative. Chains whose
  // points all coincide have no direction and expect three zeros.
  double a, b, c; // of the first line
};

TEST(TPolySimplifierExecute, DegenerateChainsFitAsDocumented) {
  // The diagonal y = x has the unit normal (-s, s), about (-0.707, 0.707).
  const double s = 1 / std::sqrt(2.0);
  const FitCase cases[] = {
      {"Empty", {}, 0, 0, 0, 0},
      {"SinglePoint", {{3, 4}}, 1, 0, 0, 0},
      {"AllEqual", {{2, 2}, {2, 2}, {2, 2}}, 1, 0, 0, 0},
      {"Vertical", {{5, 0}, {5, 1}, {5, 7}}, 1, 1, 0, -5},
      {"TwoPointsVertical", {{1, 0}, {1, 3}}, 1, 1, 0, -1},
      {"Diagonal", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 1, -s, s, 0},
  };
  for (const FitCase& fc : cases) {
    SCOPED_TRACE(fc.name);
    T_POLYSIMPLIFIER simp;
    AddChain(simp, fc.points);
    const TPolySimpParms parms{0.1, 0, 0, nullptr, 0};
    EXPECT_TRUE(simp.Execute(&parms));
    ASSERT_EQ(simp.GetSimpLnCount(), fc.lines);
    if (fc.lines == 0) {
      EXPECT_EQ(simp.GetSimpPtCountEx(), 0u);
      continue;
    }
    TPolySimpLine line;
    ASSERT_TRUE(simp.GetSimpLn(0, &line));
    EXPECT_NEAR(line.A, fc.a, 1e-15);
    EXPECT_NEAR(line.B, fc.b, 1e-15);
    EXPECT_NEAR(line.C, fc.c, 1e-15);
    EXPECT_NEAR(line.ResMean, 0.0, 1e-12);
    T_POINT2D first;
    // Holds for lines with zero coefficients too: the single point (3,4) must come back as (3,4),
    // not as the origin.
    ASSERT_TRUE(simp.GetSimpPt(0, &first));
    EXPECT_NEAR(first.x, fc.points.front().x, 1e-12);
    EXPECT_NEAR(first.y, fc.points.front().y, 1e-12);
  }
}

TEST(TPolySimplifierExecute, ManyEqualPointsStayOneRun) {
  // Measured against the origin, equal points used to count as far off and were split apart.
  T_POLYSIMPLIFIER s;
  // (2,2) lies about 2.83 from the origin, far above the tolerance of 0.1, so a distance taken
  // from there would show up as extra lines.
  AddChain(s, std::vector<T_POINT2D>(40, T_POINT2D{2, 2}));
  const TPolySimpParms parms{0.1, 0, 0, nullptr, 0};
  EXPECT_TRUE(s.Execute(&parms));
  EXPECT_EQ(s.GetSimpLnCount(), 1u);
}

TEST(TPolySimplifierAccess, IndicesOutOfRangeAnswerFalse) {
  T_POLYSIMPLIFIER s;
  AddChain(s, {{0, 0}, {4, 0}, {8, 0}});
  // A negative tolerance is accepted and Execute still answers true.
  const TPolySimpParms parms{-1, 0, 0, nullptr, 0};
  ASSERT_TRUE(s.Execute(&parms));
  ASSERT_EQ(s.GetSimpLnCount(), 1u);
  T_POINT2D p;
  TPolySimpLine line;
  EXPECT_TRUE(s.GetSimpPt(1, &p));
  EXPECT_EQ(p.x, 8.0);
  // One line has two points in either form, so 2 is the first index out of range for both getters.
  EXPECT_FALSE(s.GetSimpPt(2, &p));
  EXPECT_TRUE(s.GetSimpPtEx(1, &p));
  EXPECT_FALSE(s.GetSimpPtEx(2, &p));
  EXPECT_FALSE(s.GetSimpLn(1, &line));
  EXPECT_EQ(s.GetBasePt(3), nullptr);
  ASSERT_NE(s.GetBasePt(2), nullptr);
  EXPECT_EQ(s.GetBasePt(2)->x, 8.0);
  // Clear drops the base points and the lines made from them.
  s.Clear();
  EXPECT_EQ(s.GetBastPtCount(), 0u);
  EXPECT_EQ(s.GetSimpLnCount(), 0u);
}

TEST(TPolySimplifierSuggest, UnevenSpacingPrefersTheMidpointForm) {
  T_POLYSIMPLIFIER s;
  // Execute is never called here: the answer comes from the base points alone, and true stands for
  // the midpoint form. Without points it is true as well.
  EXPECT_TRUE(s.SuggestGetOrGetEx());
  AddChain(s, {{0, 0}, {1, 0}, {2, 0}, {3, 0}});
  EXPECT_FALSE(s.SuggestGetOrGetEx());
  // Appends to the four points already there, so the gaps become 1, 1, 1 and 10.
  AddChain(s, {{13, 0}});
  EXPECT_TRUE(s.SuggestGetOrGetEx());
}


// -- Long chains ---------------------------------------------------------------------------

// Execute's answer and every line and point the simplifier hands out, bit for bit.
uint64_t Fingerprint(const T_POLYSIMPLIFIER& s, bool answer) {
  // Changing what is added below changes every fingerprint, and the values in kChains would have
  // to be recorded again.
  Fixtures::TFingerprint f;
  f.Add(answer);
  for (uint32_t i = 0; i < s.GetSimpLnCount(); ++i) {
    TPolySimpLine l;
    s.GetSimpLn(i, &l);
    f.Add(RunCount(l));
    for (const double d : {l.Centroid.x, l.Centroid.y, l.A, l.B, l.C, l.ResSum, l.ResMean}) f.Add(d);
  }
  T_POINT2D p;
  for (uint32_t i = 0; i < s.GetSimpPtCount(); ++i) {
    s.GetSimpPt(i, &p);
    f.Add(p);
  }
  for (uint32_t i = 0; i < s.GetSimpPtCountEx(); ++i) {
    s.GetSimpPtEx(i, &p);
    f.Add(p);
  }
  return f.Value();
}

struct ChainCase {
  const char* name;
  int kind; // 0 zigzag, 1 noisy arc, 2 random walk, 3 a straight run with noise
  int n;
  double tolerance;
  uint32_t maxIterations;
  uint32_t flags;
  uint32_t lines;
  uint64_t fingerprint;
};

std::vector<T_POINT2D> MakeChain(const ChainCase& c) {
  // A fixed seed in a fresh generator makes each call with the same case return the same chain.
  // The comparison of two simplifiers below builds its chain twice and relies on this.
  std::mt19937_64 rng(11);
  switch (c.kind) {
    case 0: return Fixtures::Zigzag(rng, c.n, 50, 0.02);
    case 1: return Fixtures::NoisyArc(rng, c.n, 300, 0.03);
    case 2: return Fixtures::RandomWalk(rng, c.n);
    default: {
      std::vector<T_POINT2D> chain;
      // The noise of 0.001 stays well below the case's tolerance of 0.01, which is why a single
      // line is expected.
      for (int i = 0; i < c.n; ++i) chain.push_back({i * 0.5, 2.0 + Fixtures::UniformDouble(rng, -0.001, 0.001)});
      return chain;
    }
  }
}

// The line counts recorded from the simplifier before rounds that change nothing were skipped, when
// every round still walked every line; the fingerprints recorded again when the fits came to sum
// from a run's first point (the same lines, rounded differently).
const ChainCase kChains[] = {
      {"Zigzag40k", 0, 40000, 0.1, 0, 3, 1535, 0xba96404a4f281624u},
      {"Zigzag40kPlain", 0, 40000, 0.1, 0, 0, 4776, 0xf8e3c1641319810bu},
      {"Zigzag5kRelaxed", 0, 5000, 0.1, 0, 7, 187, 0x3384e41cbaa50803u},
      {"Zigzag5kBorders", 0, 5000, 0.1, 0, 1, 199, 0xea93151d8e537168u},
      {"Zigzag5kFewRounds", 0, 5000, 0.05, 3, 3, 178, 0x5f3b4d42d279d658u},
      {"Zigzag5kAuto", 0, 5000, -1, 0, 3, 161, 0x1cbf31241f79f17cu},
      {"Arc4k", 1, 4000, 0.05, 0, 3, 69, 0xaf497b509a0b6f3cu},
      {"Arc4kRelaxed", 1, 4000, 0.05, 0, 6, 15, 0x6ab5d0095d2b310du},
      {"Walk3k", 2, 3000, 0.5, 0, 3, 375, 0x1ec9280dc9e2a1ecu},
      {"Walk3kPlain", 2, 3000, 0.5, 0, 0, 461, 0x1b5fd12d95ac4cc8u},
      {"Straight3k", 3, 3000, 0.01, 0, 3, 1, 0x2692571d3d572be7u},
};

// `user` must be the address of a uint32_t, which is raised by one for each reported round.
bool AlwaysGoOn(T_POLYSIMPLIFIER*, uintptr_t user, uint32_t) {
  ++*reinterpret_cast<uint32_t*>(user);
  return true;
}

TEST(TPolySimplifierExecute, LongChainsGiveTheRecordedLines) {
  for (const ChainCase& c : kChains) {
    SCOPED_TRACE(c.name);
    T_POLYSIMPLIFIER s;
    AddChain(s, MakeChain(c));
    const TPolySimpParms parms{c.tolerance, c.maxIterations, c.flags, nullptr, 0};
    // The answer is not checked by itself; it goes into the fingerprint, so a changed answer fails
    // there.
    const bool answer = s.Execute(&parms);
    EXPECT_EQ(s.GetSimpLnCount(), c.lines);
    EXPECT_EQ(Fingerprint(s, answer), c.fingerprint) << std::hex << Fingerprint(s, answer);
  }
}

TEST(TPolySimplifierExecute, RoundsAreTheSameWithOrWithoutACallback) {
  // With a callback every round runs and is reported; without one, rounds that would change
  // nothing are skipped. The lines must not tell the two apart.
  for (const ChainCase& c : kChains) {
    // Leaves out the two chains of 40000 points, as the reporting run skips no round.
    if (c.n > 5000) continue;
    SCOPED_TRACE(c.name);
    T_POLYSIMPLIFIER quiet, reported;
    AddChain(quiet, MakeChain(c));
    AddChain(reported, MakeChain(c));
    uint32_t rounds = 0;
    const TPolySimpParms plain{c.tolerance, c.maxIterations, c.flags, nullptr, 0};
    const TPolySimpParms called{c.tolerance, c.maxIterations, c.flags, &AlwaysGoOn, reinterpret_cast<uintptr_t>(&rounds)};
    const bool a = quiet.Execute(&plain), b = reported.Execute(&called);
    EXPECT_EQ(Fingerprint(quiet, a), Fingerprint(reported, b));
    // This also holds for Zigzag5kFewRounds: its maxIterations of 3 does not end the loop after
    // three rounds, for more than its 178 lines' worth are reported.
    EXPECT_GT(rounds, quiet.GetSimpLnCount()); // the loop runs past the number of lines
  }
}

} // namespace
} // namespace Trigal
