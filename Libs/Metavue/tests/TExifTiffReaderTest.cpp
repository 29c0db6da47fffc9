// The TIFF structure of an Exif segment, from blocks written by hand in both byte orders: every field
// type into its value kind, the inline rules, the refusals of damaged blocks, IFD loops and the limit
// on what one extraction may store.
#include "Metavue/TExifTiffReader.h"

#include "Contara/TaggedValSetValue.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Metavue/IExifInfoSetImp.h"
#include "MetavueFixtures.h"

#include <climits>
#include <string>

#include <gtest/gtest.h>

namespace Metavue::Testing {
namespace {

using namespace std::string_literals;
using Contara::kTaggedValBinary;
using Contara::kTaggedValFloat;
using Contara::kTaggedValSInt;
using Contara::kTaggedValString;
using Contara::kTaggedValUInt;
using Fundal::kFailed;
using Fundal::kOk;
using TValue = TSetCopy::TValue;

// Big-endian first, then little-endian. Expected sets carry no byte order, so one expectation has
// to hold for both runs of a case.
constexpr bool kOrders[] = {true, false};
const char* OrderName(bool bigEndian) { return bigEndian ? "MM" : "II"; }

// The reader's answer and what the set holds afterwards.
struct TRead {
  int32_t code;
  TSetCopy set;
};

// Runs the reader on a fresh set and a fresh budget, so what one block stores never counts against
// the next. The result is a plain copy, made while the owned set is still alive, and it is made
// after a failed read too.
TRead ReadBlock(const std::string& block) {
  Fundal::TOwnedPtr<IExifInfoSetImp> set(new IExifInfoSetImp);
  // An identifier set beforehand, so that a check of `set.id` compares what the set holds after
  // Read and not what a new set starts with.
  set->SetSetID(99);
  TExifResultBudget budget;
  const int32_t code =
      TExifTiffReader(reinterpret_cast<const uint8_t*>(block.data()), static_cast<uint32_t>(block.size()), budget)
          .Read(set.get());
  return {code, CopySet(set.get())};
}

// One entry in IFD0 at 8; its out-of-line data at 26, right behind the IFD.
constexpr uint32_t kData = 26;

// One good entry and the value it must become. `build` is a plain function pointer, so the lambdas
// in the table can't capture. It runs on a block that has only its header, before the IFD is
// written.
struct TEntryCase {
  const char* name;
  uint16_t type;
  uint32_t count;
  // Builds the value field and the out-of-line data of the entry in the block's order.
  std::array<uint8_t, 4> (*build)(TTiffBlock& block);
  TValue expected; // tag 0x9000
};

// The value field for data that doesn't fit in four bytes. 26 is 8 + 2 (entry count) + 12 (one
// entry) + 4 (next-IFD offset), so it holds only for an IFD at 8 with exactly one entry.
std::array<uint8_t, 4> Offset(TTiffBlock& b) { return b.Long(kData); }

// Data of up to four bytes sits in the field itself, longer data at kData: four BYTEs are inline,
// five are not. Literals with a zero inside need the `s` suffix, or they would end at that zero.
// Out-of-line cases use the comma operator to write the data first and then give the offset. ASCII
// gains a zero only when its last byte isn't one: "abcd" becomes five bytes, "abc\0" stays four.
// In SRationalSigned, -2147483648 / -1 must give 2147483648, which a 32-bit signed division can't
// hold.
const TEntryCase kEntryCases[] = {
    {"ByteInlineGpsVersion", kByte, 4, [](TTiffBlock& b) { return b.Raw("\x02\x02\x00\x00"s); },
     {0x9000, kTaggedValUInt, {2, 2, 0, 0}, ""}},
    {"ByteOneOfFour", kByte, 1, [](TTiffBlock& b) { return b.Raw("\x07\x08\x09\x0A"); },
     {0x9000, kTaggedValUInt, {7}, ""}},
    {"ByteOutOfLine", kByte, 5, [](TTiffBlock& b) { return b.PutBytes(kData, "\x01\x02\x03\x04\xFF"), Offset(b); },
     {0x9000, kTaggedValUInt, {1, 2, 3, 4, 255}, ""}},
    {"AsciiInline", kAscii, 4, [](TTiffBlock& b) { return b.Raw("abc\0"s); },
     {0x9000, kTaggedValString, {}, "abc\0"s}},
    {"AsciiOutOfLine", kAscii, 6, [](TTiffBlock& b) { return b.PutBytes(kData, "hello\0"s), Offset(b); },
     {0x9000, kTaggedValString, {}, "hello\0"s}},
    {"AsciiWithoutTerminatorGetsOne", kAscii, 4, [](TTiffBlock& b) { return b.Raw("abcd"); },
     {0x9000, kTaggedValString, {}, "abcd\0"s}},
    {"AsciiTerminatorInsideKept", kAscii, 3, [](TTiffBlock& b) { return b.Raw("a\0b"s); },
     {0x9000, kTaggedValString, {}, "a\0b\0"s}},
    {"ShortOneInline", kShort, 1, [](TTiffBlock& b) { return b.Shorts(0x1234); },
     {0x9000, kTaggedValUInt, {0x1234}, ""}},
    {"ShortTwoInlineEachSwapped", kShort, 2, [](TTiffBlock& b) { return b.Shorts(0x1234, 0xFEDC); },
     {0x9000, kTaggedValUInt, {0x1234, 0xFEDC}, ""}},
    {"ShortThreeOutOfLine", kShort, 3,
     [](TTiffBlock& b) { return b.Put16(kData, 8).Put16(kData + 2, 0x100).Put16(kData + 4, 0xFFFF), Offset(b); },
     {0x9000, kTaggedValUInt, {8, 0x100, 0xFFFF}, ""}},
    {"LongInline", kLong, 1, [](TTiffBlock& b) { return b.Long(0xDEADBEEF); },
     {0x9000, kTaggedValUInt, {0xDEADBEEF}, ""}},
    {"LongTwoOutOfLine", kLong, 2, [](TTiffBlock& b) { return b.Put32(kData, 1).Put32(kData + 4, 0x01020304), Offset(b); },
     {0x9000, kTaggedValUInt, {1, 0x01020304}, ""}},
    {"SLongNegative", kSLong, 1, [](TTiffBlock& b) { return b.Long(0xFFFFFFFB); },
     {0x9000, kTaggedValSInt, {-5}, ""}},
    {"SLongTwoOutOfLine", kSLong, 2, [](TTiffBlock& b) { return b.Put32(kData, 0x80000000u).Put32(kData + 4, 7), Offset(b); },
     {0x9000, kTaggedValSInt, {INT_MIN, 7}, ""}},
    {"RationalResolution", kRational, 1, [](TTiffBlock& b) { return b.PutRationals(kData, {{72, 1}}), Offset(b); },
     {0x9000, kTaggedValFloat, {72.0}, ""}},
    {"RationalZeroDenominatorReadsZero", kRational, 3,
     [](TTiffBlock& b) { return b.PutRationals(kData, {{1, 0}, {0, 0}, {0xFFFFFFFF, 2}}), Offset(b); },
     {0x9000, kTaggedValFloat, {0.0, 0.0, 4294967295.0 / 2}, ""}},
    {"SRationalSigned", kSRational, 3,
     [](TTiffBlock& b) { return b.PutRationals(kData, {{uint32_t(-7), 10}, {0x80000000u, uint32_t(-1)}, {5, 0}}), Offset(b); },
     {0x9000, kTaggedValFloat, {-0.7, 2147483648.0, 0.0}, ""}},
    {"UndefinedInline", kUndefined, 2, [](TTiffBlock& b) { return b.Raw("\x00\xFF"s); },
     {0x9000, kTaggedValBinary, {}, "\x00\xFF"s}},
    {"UndefinedOutOfLine", kUndefined, 5, [](TTiffBlock& b) { return b.PutBytes(kData, "0232\0"s), Offset(b); },
     {0x9000, kTaggedValBinary, {}, "0232\0"s}},
};

TEST(TExifTiffReaderRead, EachFieldTypeGivesItsValueKind) {
  for (bool bigEndian : kOrders) {
    for (const TEntryCase& c : kEntryCases) {
      SCOPED_TRACE(std::string(c.name) + " " + OrderName(bigEndian));
      TTiffBlock block(bigEndian);
      // Built first because the entry needs the field. The IFD written next fills bytes 8 to 25
      // and leaves the data at 26 alone.
      const auto field = c.build(block);
      block.Ifd(8, {{0x9000, c.type, c.count, field}});
      const TRead read = ReadBlock(block.Bytes());
      ASSERT_EQ(read.code, kOk) << Fundal::ResultName(read.code);
      EXPECT_EQ(read.set.id, kExifMainSetID);
      // Guards the index below. A failed ASSERT leaves the whole test, so the remaining cases and
      // the other byte order are then not run.
      ASSERT_EQ(read.set.values.size(), 1u);
      EXPECT_EQ(read.set.values[0], c.expected);
    }
  }
}

// Here `build` returns the finished bytes, not a field, so that a case can cut the block short or
// ignore the byte order.
struct TFailCase {
  const char* name;
  // Writes a damaged block in the given order.
  std::string (*build)(bool bigEndian);
};

// An IFD0 with one entry, sound except for what the arguments spoil. Writing just the last data
// byte makes the block end at 26 + `dataBytes`. The default 8 bytes are room enough for one
// element of up to 8 bytes, so the type cases fail for their type and not for missing data.
std::string OneEntry(bool bigEndian, uint16_t type, uint32_t count, uint32_t offset = kData, uint32_t dataBytes = 8) {
  TTiffBlock block(bigEndian);
  block.Ifd(8, {{0x9000, type, count, block.Long(offset)}});
  if (dataBytes > 0) block.PutBytes(kData + dataBytes - 1, "\x01");
  return block.Bytes();
}

// Several numbers are chosen to wrap in 32 bits. A next offset of 0xFFFFFFFF rounded up to a word
// would become 0, the end of the chain; 2^31 LONGs would need 0 bytes; offset 0xFFFFFFFE plus 5
// would be 3. An empty IFD takes 6 bytes, so the one after IFD0 lies at 14. DataOneBytePastTheEnd
// has 15 of the 16 bytes that two rationals need.
const TFailCase kFailCases[] = {
    {"BlockShorterThanHeader", [](bool bigEndian) { return TTiffBlock(bigEndian).Bytes().substr(0, 7); }},
    {"UnknownByteOrder", [](bool) { return "MI\0\x2A\0\0\0\x08\0\0\0\0\0\0"s; }},
    {"MagicBelow42", [](bool bigEndian) { return TTiffBlock(bigEndian).Put16(2, 41).Ifd(8, {}).Bytes(); }},
    {"Ifd0OffsetBelow8", [](bool bigEndian) { return TTiffBlock(bigEndian, 6).Ifd(8, {}).Bytes(); }},
    {"Ifd0PastTheBlock", [](bool bigEndian) { return TTiffBlock(bigEndian, 40).Ifd(8, {}).Bytes(); }},
    {"EntriesPastTheBlock",
     [](bool bigEndian) { return TTiffBlock(bigEndian).Ifd(8, {}).Put16(8, 3).Bytes(); }},
    {"NextOffsetMissing",
     [](bool bigEndian) { return TTiffBlock(bigEndian).Ifd(8, {}).Bytes().substr(0, 10); }},
    {"NextOffsetRoundsPast32Bits", [](bool bigEndian) { return TTiffBlock(bigEndian).Ifd(8, {}, 0xFFFFFFFF).Bytes(); }},
    {"ChainBackToItself", [](bool bigEndian) { return TTiffBlock(bigEndian).Ifd(8, {}, 8).Bytes(); }},
    {"ChainBackToIfd0", [](bool bigEndian) { return TTiffBlock(bigEndian).Ifd(8, {}, 14).Ifd(14, {}, 8).Bytes(); }},
    {"ExifPointerBackToIfd0",
     [](bool bigEndian) {
       TTiffBlock block(bigEndian);
       return block.Ifd(8, {{0x8769, kLong, 1, block.Long(8)}}).Bytes();
     }},
    {"InteropPointerBackToExifIfd",
     [](bool bigEndian) {
       TTiffBlock block(bigEndian);
       // IFD0 ends at 26, where the Exif IFD begins and points at itself. The loop needs this
       // second level because 0xA005 is a pointer only in the Exif IFD.
       return block.Ifd(8, {{0x8769, kLong, 1, block.Long(26)}}).Ifd(26, {{0xA005, kLong, 1, block.Long(26)}}).Bytes();
     }},
    {"TwoPointersToOneIfd",
     [](bool bigEndian) {
       TTiffBlock block(bigEndian);
       // With two entries IFD0 ends at 8 + 2 + 24 + 4 = 38. There is no loop here: the shared IFD
       // is empty and sound, yet reaching it a second time is refused.
       return block.Ifd(8, {{0x8769, kLong, 1, block.Long(38)}, {0x8825, kLong, 1, block.Long(38)}}).Ifd(38, {}).Bytes();
     }},
    {"PointerAsShort",
     [](bool bigEndian) {
       TTiffBlock block(bigEndian);
       // Offset 26 leads to a sound empty IFD, so the SHORT type is the only fault: a pointer has
       // to be a LONG.
       return block.Ifd(8, {{0x8825, kShort, 1, block.Shorts(26)}}).Ifd(26, {}).Bytes();
     }},
    {"SubIfdPastTheBlock",
     [](bool bigEndian) {
       TTiffBlock block(bigEndian);
       return block.Ifd(8, {{0x8769, kLong, 1, block.Long(0xFFFFFFF0)}}).Bytes();
     }},
    {"Type0", [](bool bigEndian) { return OneEntry(bigEndian, 0, 1); }},
    {"Type6SByte", [](bool bigEndian) { return OneEntry(bigEndian, 6, 1); }},
    {"Type8SShort", [](bool bigEndian) { return OneEntry(bigEndian, 8, 1); }},
    {"Type11Float", [](bool bigEndian) { return OneEntry(bigEndian, 11, 1); }},
    {"Type12Double", [](bool bigEndian) { return OneEntry(bigEndian, 12, 1); }},
    {"Type13", [](bool bigEndian) { return OneEntry(bigEndian, 13, 1); }},
    {"Type65535", [](bool bigEndian) { return OneEntry(bigEndian, 0xFFFF, 1); }},
    {"CountZero", [](bool bigEndian) { return OneEntry(bigEndian, kLong, 0); }},
    // 2^31 LONGs are 8 GiB: refused before anything is allocated.
    {"Count2Pow31", [](bool bigEndian) { return OneEntry(bigEndian, kLong, 0x80000000u); }},
    {"CountAllOnesRational", [](bool bigEndian) { return OneEntry(bigEndian, kRational, 0xFFFFFFFFu); }},
    {"DataOneBytePastTheEnd", [](bool bigEndian) { return OneEntry(bigEndian, kRational, 2, kData, 15); }},
    {"DataOffsetPastTheEnd", [](bool bigEndian) { return OneEntry(bigEndian, kByte, 5, 0xFFFFFFFE); }},
};

TEST(TExifTiffReaderRead, DamagedBlocksAnswerFailed) {
  for (bool bigEndian : kOrders) {
    for (const TFailCase& c : kFailCases) {
      SCOPED_TRACE(std::string(c.name) + " " + OrderName(bigEndian));
      // Only the code is checked; what the set holds after a failure is left open. EXPECT goes on
      // after a miss, so one run reports every damaged block that was accepted.
      EXPECT_EQ(ReadBlock(c.build(bigEndian)).code, kFailed);
    }
  }
}

TEST(TExifTiffReaderRead, ChainedIfdsFollowIfd0InTheMainSet) {
  for (bool bigEndian : kOrders) {
    SCOPED_TRACE(OrderName(bigEndian));
    TTiffBlock block(bigEndian);
    // Two entries put the next IFD at 38, and its single entry puts the third at 56. Tag 282 comes
    // before 271 and appears in each IFD, so the checks below show that values keep the order of
    // reading, unsorted, and that a repeated tag replaces nothing.
    block.Ifd(8, {{282, kShort, 1, block.Shorts(1)}, {271, kAscii, 2, block.Raw("A\0"s)}}, 38)
        .Ifd(38, {{282, kShort, 1, block.Shorts(2)}}, 56)
        .Ifd(56, {{282, kShort, 1, block.Shorts(3)}});
    const TRead read = ReadBlock(block.Bytes());
    ASSERT_EQ(read.code, kOk);
    ASSERT_EQ(read.set.values.size(), 4u);
    EXPECT_EQ(read.set.values[0].numbers, std::vector<double>{1});
    EXPECT_EQ(read.set.values[1].tag, 271u);
    EXPECT_EQ(read.set.values[2].numbers, std::vector<double>{2});
    EXPECT_EQ(read.set.values[3].numbers, std::vector<double>{3});
    EXPECT_TRUE(read.set.subSets.empty());
  }
}

TEST(TExifTiffReaderRead, OddIfdOffsetsAreTakenUpToTheNextWord) {
  for (bool bigEndian : kOrders) {
    SCOPED_TRACE(OrderName(bigEndian));
    // IFD0 announced at 9 lies at 10; its next offset 29 leads to the IFD at 30.
    TTiffBlock block(bigEndian, 9);
    // The 0xFFFF words at 8 and 28 are decoys. Rounding down to 8 would read a count of 65535, and
    // reading at 9 unrounded would give 65280 or 511 depending on the byte order, each far more
    // entries than the block holds.
    block.Put16(8, 0xFFFF).Ifd(10, {{1, kShort, 1, block.Shorts(10)}}, 29).Put16(28, 0xFFFF);
    block.Ifd(30, {{1, kShort, 1, block.Shorts(30)}});
    const TRead read = ReadBlock(block.Bytes());
    ASSERT_EQ(read.code, kOk);
    ASSERT_EQ(read.set.values.size(), 2u);
    EXPECT_EQ(read.set.values[0].numbers, std::vector<double>{10});
    EXPECT_EQ(read.set.values[1].numbers, std::vector<double>{30});
  }
}

TEST(TExifTiffReaderRead, PointerTagsLeadToSubSetsOnlyInTheirIfds) {
  for (bool bigEndian : kOrders) {
    SCOPED_TRACE(OrderName(bigEndian));
    TTiffBlock block(bigEndian);
    // IFD0: Exif and GPS pointers, and an Interoperability tag that is no pointer here.
    block.Ifd(8, {{0x8769, kLong, 1, block.Long(100)}, {0xA005, kLong, 1, block.Long(7)},
                  {0x8825, kLong, 1, block.Long(200)}});
    // Exif IFD: the Interoperability pointer; an Exif tag here is a plain value.
    block.Ifd(100, {{0x8769, kLong, 1, block.Long(5)}, {0xA005, kLong, 1, block.Long(150)}});
    // 0x8825 is a pointer in IFD0 but a plain value here. The numbers under such misplaced tags
    // (7, 5, 6 and 8) lead into the header or back to IFD0, never to an IFD of their own.
    block.Ifd(150, {{1, kAscii, 4, block.Raw("R98\0"s)}, {0x8825, kLong, 1, block.Long(6)}});
    // GPS IFD: no pointers at all.
    block.Ifd(200, {{0, kByte, 4, block.Raw("\x02\x02\x00\x00"s)}, {0x8769, kLong, 1, block.Long(8)}});
    const TRead read = ReadBlock(block.Bytes());
    ASSERT_EQ(read.code, kOk) << Fundal::ResultName(read.code);

    // Pointers that were followed leave no value behind: of IFD0's three entries only 0xA005
    // remains.
    TSetCopy expected{kExifMainSetID, {{0xA005, kTaggedValUInt, {7}, ""}}, {}};
    TSetCopy exif{kExifIfdSetID, {{0x8769, kTaggedValUInt, {5}, ""}}, {}};
    exif.subSets.push_back({kExifInteropSetID, {{1, kTaggedValString, {}, "R98\0"s}, {0x8825, kTaggedValUInt, {6}, ""}}, {}});
    // This copies `exif`, so its Interoperability sub-set must be in place already. Sub-sets
    // compare in order: Exif before GPS, as their pointers stand in IFD0.
    expected.subSets.push_back(exif);
    expected.subSets.push_back({kExifGpsSetID, {{0, kTaggedValUInt, {2, 2, 0, 0}, ""}, {0x8769, kTaggedValUInt, {8}, ""}}, {}});
    EXPECT_EQ(read.set, expected);
  }
}

// Entries that all point at one 30,000-byte block multiply what a 64 KiB segment can make the set
// hold; the reader stops at kExifMaxResultBytes.
std::string SharedDataBlock(uint32_t entries) {
  constexpr uint32_t kShared = 30000;
  TTiffBlock block(false);
  // The data begins behind the whole IFD: for 2500 entries at 30014, which makes a block of 60014
  // bytes, still below 64 KiB.
  const uint32_t data = 8 + 2 + 12 * entries + 4;
  block.Put16(8, static_cast<uint16_t>(entries));
  for (uint32_t i = 0; i < entries; ++i) {
    // The entries are written field by field (tag, type, count, offset at 0, 2, 4 and 8 of each 12
    // bytes) because Ifd takes an initializer list, whose length is fixed in the source.
    block.Put16(10 + 12 * i, 0x9000).Put16(12 + 12 * i, kUndefined).Put32(14 + 12 * i, kShared).Put32(18 + 12 * i, data);
  }
  // Ends the IFD chain, then writes the last shared byte so that the block reaches exactly as far
  // as the entries claim.
  return block.Put32(data - 4, 0).PutBytes(data + kShared - 1, "\x01").Bytes();
}

// Each entry is sound alone; only the sum is refused. 2000 × 30,000 is 60,000,000 bytes and 2500 ×
// 30,000 is 75,000,000, so kExifMaxResultBytes has to lie between them, and a change of the limit
// may need new counts here.
TEST(TExifTiffReaderRead, ValuesPastTheResultLimitAnswerFailed) {
  EXPECT_EQ(ReadBlock(SharedDataBlock(2000)).code, kOk);  // about 60 MB
  EXPECT_EQ(ReadBlock(SharedDataBlock(2500)).code, kFailed); // about 75 MB
}

} // namespace
} // namespace Metavue::Testing
