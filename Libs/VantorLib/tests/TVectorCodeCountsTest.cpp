#include "VantorLib/TVectorCodeCounts.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/testing/NewFailure.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorLibFixtures.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace VantorLib {
namespace {

using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::kOutOfMemory;

// Seeded codes that collide in every way the table must tell apart: repeats, repeats in another ASCII
// case, empty codes, codes over the counted length that agree on it, and non-ASCII bytes.
std::vector<std::string> SeededCodes(uint32_t seed, size_t count) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> kind(0, 9), number(0, int(count / 3) + 1);
  std::vector<std::string> codes;
  for (size_t i = 0; i < count; ++i) {
    const std::string n = std::to_string(number(random));
    switch (kind(random)) {
      case 0: codes.push_back(""); break;
      case 1: codes.push_back("WALL" + n); break;
      case 2: codes.push_back(std::string(TVectorCodeCounts::kMaxCodeBytes, 'x') + n); break;
      case 3: codes.push_back("r\xC3\xA4um " + n); break;
      default: codes.push_back("wall" + n); break;
    }
  }
  return codes;
}

std::vector<std::string_view> Views(const std::vector<std::string>& codes) {
  return {codes.begin(), codes.end()};
}

// The table after Add for each code in turn, the reference AddAll must match.
TVectorCodeCounts AddedOneByOne(const std::vector<std::string>& before, const std::vector<std::string>& codes) {
  TVectorCodeCounts counts;
  for (const std::string& code : before) counts.Add(code);
  for (const std::string& code : codes) counts.Add(code);
  return counts;
}

TEST(AddAll, CountsAsAddingEachCodeInTurn) {
  struct Row {
    size_t before, added;  // codes counted first, codes added together
  };
  // Empty, a single code, a table too small to bucket, one that grows while adding, and a large one.
  for (const Row row : {Row{0, 0}, Row{0, 1}, Row{5, 0}, Row{3, 1}, Row{10, 40}, Row{0, 5000}, Row{4000, 3000}}) {
    SCOPED_TRACE(std::to_string(row.before) + " then " + std::to_string(row.added));
    const std::vector<std::string> before = SeededCodes(11, row.before);
    const std::vector<std::string> added = SeededCodes(uint32_t(row.added) + 3, row.added);
    TVectorCodeCounts counts;
    for (const std::string& code : before) counts.Add(code);
    counts.AddAll(Views(added));
    EXPECT_EQ(counts.Counts(), AddedOneByOne(before, added).Counts());
    // Every entry can still be found and removed: the table kept its probe sequences whole.
    for (const std::string& code : added) counts.Remove(code);
    EXPECT_EQ(counts.Counts(), AddedOneByOne(before, {}).Counts());
    for (const std::string& code : before) {
      if (code.empty()) continue;
      EXPECT_TRUE(counts.Contains(code.substr(0, TVectorCodeCounts::kMaxCodeBytes))) << code;
    }
  }
}

// Codes counted, renamed and removed many times over: the bytes of codes no longer counted are dropped
// from time to time, and every count stays as an ordinary map of the folded codes keeps it.
TEST(TVectorCodeCounts, ChangesAndRemovalsKeepTheCountsAcrossManyRounds) {
  std::mt19937 random(7);
  const std::vector<std::string> codes = SeededCodes(5, 600);
  std::uniform_int_distribution<size_t> pick(0, codes.size() - 1);
  TVectorCodeCounts counts;
  std::vector<std::string> held;  // the codes of the vectors now counted, one entry each
  for (int round = 0; round < 6000; ++round) {
    const size_t which = held.empty() ? 0 : pick(random) % held.size();
    switch (random() % 3) {
      case 0:
        held.push_back(codes[pick(random)]);
        counts.Add(held.back());
        break;
      case 1:
        if (held.empty()) break;
        counts.Remove(held[which]);
        held.erase(held.begin() + std::ptrdiff_t(which));
        break;
      default:
        if (held.empty()) break;
        const std::string& to = codes[pick(random)];
        counts.Change(held[which], to);
        held[which] = to;
        break;
    }
    if (round % 500 != 499) continue;
    ASSERT_EQ(counts.Counts(), AddedOneByOne({}, held).Counts()) << round;
  }
  for (const std::string& code : held) counts.Remove(code);
  EXPECT_TRUE(counts.Counts().empty());
}

// Batches added together between removals: a batch that finds half the pool's bytes no longer counted
// compacts it first, a code counted already leaves its bytes unused, and every count stays as an
// ordinary map of the folded codes keeps it.
TEST(AddAll, BatchesBetweenRemovalsKeepTheCounts) {
  std::mt19937 random(9);
  TVectorCodeCounts counts;
  std::vector<std::string> held;  // the codes of the vectors now counted, one entry each
  for (uint32_t round = 0; round < 40; ++round) {
    const std::vector<std::string> batch = SeededCodes(round + 100, 50 + random() % 400);
    counts.AddAll(Views(batch));
    held.insert(held.end(), batch.begin(), batch.end());
    std::shuffle(held.begin(), held.end(), random);
    for (size_t i = held.size() / 2; i < held.size(); ++i) counts.Remove(held[i]);
    held.resize(held.size() / 2);
    ASSERT_EQ(counts.Counts(), AddedOneByOne({}, held).Counts()) << round;
    for (const std::string& code : held) {
      if (!code.empty()) {
        ASSERT_TRUE(counts.Contains(code.substr(0, TVectorCodeCounts::kMaxCodeBytes))) << round;
      }
    }
  }
}

TEST(AddAll, RunningOutOfMemoryChangesNothing) {
  const std::vector<std::string> before = SeededCodes(5, 30), added = SeededCodes(6, 200);
  const std::vector<std::string_view> views = Views(added);
  const TVectorCodeCounts::TCounts unchanged = AddedOneByOne(before, {}).Counts();
  const TVectorCodeCounts::TCounts all = AddedOneByOne(before, added).Counts();
  for (uint32_t n = 1;; ++n) {
    TVectorCodeCounts counts;
    for (const std::string& code : before) counts.Add(code);
    Fundal::Testing::FailNthNew(n);
    bool threw = false;
    try {
      counts.AddAll(views);
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    const bool failed = !Fundal::Testing::NewFailurePending();
    Fundal::Testing::FailNthNew(0);
    ASSERT_EQ(threw, failed) << n;
    ASSERT_EQ(counts.Counts(), failed ? unchanged : all) << n;
    if (!failed) break;  // the n-th allocation never came: every one before it has failed once
  }
}

TEST(SetRecordCodes, EndsAsSettingEachCodeInTurn) {
  const std::vector<std::string> codes = SeededCodes(9, 300);
  const Testing::VectorsPtr together = Testing::MakeVectors(), oneByOne = Testing::MakeVectors();
  std::vector<VS_VANTORVECTOR*> records;
  for (size_t i = 0; i < codes.size(); ++i) {
    VS_VANTORVECTOR* record = nullptr;
    ASSERT_EQ(together->AppendRecord({1, 0}, &record, nullptr), kOk);
    records.push_back(record);
    ASSERT_EQ(oneByOne->AppendRecord({1, 0}, &record, nullptr), kOk);
    ASSERT_EQ(oneByOne->SetRecordCode(*record, codes[i].c_str()), kOk);
  }
  ASSERT_EQ(together->SetRecordCodes(records, Views(codes)), kOk);
  EXPECT_EQ(together->CodeCounts().Counts(), oneByOne->CodeCounts().Counts());
  Testing::ExpectCodeCountsMatchScan(*together);
  size_t i = 0;
  Contara::ForEachRecord<VS_VANTORVECTOR>(oneByOne->Records(), [&](const VS_VANTORVECTOR& expected) {
    EXPECT_STREQ(records[i++]->code, expected.code);
  });
}

TEST(SetRecordCodes, EmptyViewLeavesTheRecordWithoutACode) {
  const Testing::VectorsPtr vectors = Testing::MakeVectors();
  VS_VANTORVECTOR* records[2] = {};
  for (VS_VANTORVECTOR*& record : records) ASSERT_EQ(vectors->AppendRecord({1, 0}, &record, nullptr), kOk);
  const std::string_view codes[] = {std::string_view(), "door"};
  ASSERT_EQ(vectors->SetRecordCodes(records, codes), kOk);
  EXPECT_STREQ(records[0]->code, "");
  EXPECT_STREQ(records[1]->code, "door");
  Testing::ExpectCodeCountsMatchScan(*vectors);
}

TEST(SetRecordCodes, CutsALongCodeOnACharacterBoundary) {
  // 62 ASCII bytes and a two-byte character: the character does not fit in 63 bytes and goes whole.
  const std::string code = std::string(62, 'a') + "\xC3\xA4" + "tail";
  const Testing::VectorsPtr vectors = Testing::MakeVectors();
  VS_VANTORVECTOR* record = nullptr;
  ASSERT_EQ(vectors->AppendRecord({1, 0}, &record, nullptr), kOk);
  const std::string_view view = code;
  ASSERT_EQ(vectors->SetRecordCodes({&record, 1}, {&view, 1}), kOk);
  EXPECT_EQ(std::string(record->code), std::string(62, 'a'));
  EXPECT_TRUE(vectors->CodeCounts().Contains(std::string(62, 'a')));
}

TEST(SetRecordCodes, MismatchedOrFailingCallsChangeNothing) {
  const Testing::VectorsPtr vectors = Testing::MakeVectors();
  VS_VANTORVECTOR* record = nullptr;
  ASSERT_EQ(vectors->AppendRecord({1, 0}, &record, nullptr), kOk);
  const std::string_view codes[] = {"a", "b"};
  EXPECT_EQ(vectors->SetRecordCodes({&record, 1}, codes), kInvalidArg);
  Fundal::Testing::FailNthNew(1);
  EXPECT_EQ(vectors->SetRecordCodes({&record, 1}, {codes, 1}), kOutOfMemory);
  Fundal::Testing::FailNthNew(0);
  EXPECT_STREQ(record->code, "");
  EXPECT_TRUE(vectors->CodeCounts().Counts().empty());
}

}  // namespace
}  // namespace VantorLib
