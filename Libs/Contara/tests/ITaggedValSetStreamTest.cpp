/*
 * Checks how a tagged value set travels through a stream, with byte images composed by hand as the
 * measure instead of the library's own writer. MakeFixture lays out such an image and notes where
 * its records start, and MakeFixtureSet builds the same content through the interface. LoadBytes
 * and SaveBytes carry byte vectors through temporary files, so the real file streams take part. On
 * top of that the tests cut, overwrite or nest the image, arm allocation failures and make writes
 * fail. An armed allocation failure has to be disarmed before the test goes on to save or compare.
 */
#include "Contara/ITaggedValSetImp.h"

#include "Fundal/AllocFailure.h"
#include "Fundal/IStdInterfaceImp.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Streamel/IFIOIStreamImp.h"
#include "Streamel/IFIOOStreamImp.h"
#include "Vcl/tests/TempFolder.h"
#include "TaggedValSetReaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Contara {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Bytes = std::vector<unsigned char>;

using TSetPtr = Fundal::TOwnedPtr<ITaggedValSetImp>;
template <class T>
using THeld = Fundal::TOwnedPtr<T>;

// -- Bytes written by hand -------------------------------------------------------
// Little-endian by shifting, independent of the library's own field helpers.
class TByteWriter {
public:
  // Emits the lowest byte first: 0x774A6655 becomes 55 66 4A 77, whatever the byte order of the
  // machine running the test.
  TByteWriter& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return *this;
  }
  // Doubles are passed here as their IEEE 754 bit pattern. 1.5 is 0x3FF8000000000000 and comes out
  // as six zero bytes, then F8 3F.
  TByteWriter& U64(uint64_t v) {
    for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return *this;
  }
  // Needed for blocks that contain a zero byte, at which Text would stop.
  TByteWriter& Raw(std::initializer_list<unsigned char> raw) {
    bytes_.insert(bytes_.end(), raw);
    return *this;
  }
  // Copies the characters without their terminator, as the format stores texts by count alone.
  // SetHeader adds its own zero padding afterwards.
  TByteWriter& Text(const char* text) {
    bytes_.insert(bytes_.end(), text, text + std::strlen(text));
    return *this;
  }
  // A set header: size 152, magic 0x774A6655, version 0x100, id, 128-byte name, two counts.
  TByteWriter& SetHeader(uint32_t id, const char* name, uint32_t values, uint32_t subSets) {
    U32(152).U32(0x774A6655u).U32(0x100).U32(id);
    // The name may have at most 128 characters. A longer one would make the unsigned difference
    // below wrap round to a huge padding. "Root" takes 4 bytes and 124 zeros, so the header is 16
    // + 128 + 8 = 152 bytes.
    const std::size_t length = std::strlen(name);
    Text(name);
    bytes_.insert(bytes_.end(), 128 - length, 0);
    return U32(values).U32(subSets);
  }
  // A value header: size, magic 0x663A5544, tag, type, count.
  TByteWriter& ValueHeader(uint32_t size, uint32_t tag, uint32_t type, uint32_t count) {
    // The caller gives the size, which counts these 20 header bytes plus the data: three doubles
    // make 20 + 24 = 44. Nothing here checks it, so tests can write sizes and counts that do not
    // match the data.
    return U32(size).U32(0x663A5544u).U32(tag).U32(type).U32(count);
  }
  // Taken just before a header is written, this is the position at which that record starts.
  std::size_t Offset() const { return bytes_.size(); }
  const Bytes& Get() const { return bytes_; }

private:
  Bytes bytes_;
};

// The fixture: a root set with one value of each stored kind and a sub-set tree three levels deep.
//
//   "Root" id 0x01020304, 7 values, 2 sub-sets
//     0x11 sint32 x1  -5                         size 24
//     0x12 uint32 x2  7, 0xFFFFFFFF              size 28
//     0x13 double x1  1.5                        size 28
//     0x14 double x3  0.25, -2.0, 1e300          size 44
//     0x15 text   "abc" (count 3, no terminator) size 23
//     0x16 bytes  00 FF 10                       size 23
//     0x17 text   ""    (count 0)                size 20
//     "Tools" id 9, 1 value, 1 sub-set
//       0x20 sint32 x1  42                       size 24
//       "Line" id 0, no values, no sub-sets
//     "" id 0, no values, no sub-sets
struct TFixture {
  Bytes bytes;
  // Start positions of records within bytes. The corruption cases add a field's place to them: in
  // a value header 4 is the magic, 12 the type and 16 the count. firstValue is 152, right behind
  // the root's header.
  std::size_t firstValue = 0, doubles = 0, text = 0, block = 0, tools = 0;
};

TFixture MakeFixture() {
  TFixture f;
  TByteWriter w;
  w.SetHeader(0x01020304u, "Root", 7, 2);
  f.firstValue = w.Offset();
  // 0xFFFFFFFB is -5 in two's complement.
  w.ValueHeader(24, 0x11, 0, 1).U32(0xFFFFFFFBu);
  w.ValueHeader(28, 0x12, 1, 2).U32(7).U32(0xFFFFFFFFu);
  w.ValueHeader(28, 0x13, 2, 1).U64(0x3FF8000000000000u);
  f.doubles = w.Offset();
  // The patterns of 0.25, -2.0 and 1e300, written out so that the expected bytes do not depend on
  // how the library stores a double.
  w.ValueHeader(44, 0x14, 2, 3).U64(0x3FD0000000000000u).U64(0xC000000000000000u).U64(0x7E37E43C8800759Cu);
  f.text = w.Offset();
  // Three bytes of data and no padding: this record starts at 276 and the next at 299, so records
  // need not be aligned.
  w.ValueHeader(23, 0x15, 3, 3).Text("abc");
  f.block = w.Offset();
  w.ValueHeader(23, 0x16, 4, 3).Raw({0x00, 0xFF, 0x10});
  w.ValueHeader(20, 0x17, 3, 0);
  f.tools = w.Offset();
  w.SetHeader(9, "Tools", 1, 1);
  w.ValueHeader(24, 0x20, 0, 1).U32(42);
  // The tree is stored depth first. "Line" belongs to "Tools" and follows its value directly,
  // before the root's second sub-set.
  w.SetHeader(0, "Line", 0, 0);
  w.SetHeader(0, "", 0, 0);
  f.bytes = w.Get();
  return f;
}

// The fixture's set built through the interface, with an interface value that is not stored.
TSetPtr MakeFixtureSet(Fundal::IStdInterface* skipped) {
  TSetPtr root(new ITaggedValSetImp);
  root->SetSetID(0x01020304u);
  root->SetSetName("Root");
  const uint32_t uInts[] = {7, 0xFFFFFFFFu};
  const double floats[] = {0.25, -2.0, 1e300};
  const unsigned char block[] = {0x00, 0xFF, 0x10};
  root->AddSIntValue(0x11, -5);
  // Placed between stored values on purpose: leaving it out must neither disturb the order of its
  // neighbours nor be counted in the header, which says 7 while the set holds 8.
  root->AddIntfValue(0x99, skipped);
  root->AddUIntValues(0x12, 2, uInts);
  root->AddFloatValue(0x13, 1.5);
  root->AddFloatValues(0x14, 3, floats);
  root->AddStrValue(0x15, "abc");
  root->AddBinValue(0x16, block, 3);
  root->AddStrValue(0x17, "");
  TSetPtr tools(new ITaggedValSetImp);
  tools->SetSetID(9);
  tools->SetSetName("Tools");
  tools->AddSIntValue(0x20, 42);
  TSetPtr line(new ITaggedValSetImp);
  line->SetSetName("Line");
  // The parent takes a reference of its own, so the sub-set lives on when the local pointer ends
  // with this function.
  tools->AddSubSet(line.get(), nullptr);
  root->AddSubSet(tools.get(), nullptr);
  TSetPtr unnamed(new ITaggedValSetImp);
  root->AddSubSet(unnamed.get(), nullptr);
  return root;
}

// -- Files and streams -----------------------------------------------------------------

// A file in a fresh folder of its own, removed with it at the end of the test.
class TTempFile {
public:
  explicit TTempFile(const char* name) : path_(folder_.File(name)) {}
  const char* Path() const { return path_.c_str(); }
  // Writes just the first length bytes, which lets a test cut an image short; length must not
  // exceed bytes.size(). The file is closed on return, before a stream opens it.
  void Write(const Bytes& bytes, std::size_t length) const {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(length));
  }
  void Write(const Bytes& bytes) const { Write(bytes, bytes.size()); }
  // Binary mode matters here: text mode on Windows would translate line ends and alter the bytes
  // compared.
  Bytes Read() const {
    std::ifstream in(path_, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

private:
  // Must stay declared before path_: members are initialised in this order, and the path is made
  // from the folder.
  OrtivexTest::TTempFolder folder_;
  std::string path_;
};

template <class Stream>
THeld<Stream> OpenStream(const TTempFile& file, uint32_t flags) {
  THeld<Stream> stream(new Stream);
  // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
  // function that returns one. After a failure here the test goes on with the stream as it is.
  EXPECT_EQ(stream->SetFileName(file.Path()), kOk);
  EXPECT_EQ(stream->Open(flags), kOk);
  return stream;
}

// Answers the load's code unchecked, so failing loads can use it too. The stream is declared after
// the file and so destroyed first, before the folder is removed.
int32_t LoadBytes(ITaggedValSet* set, const Bytes& bytes, std::size_t length) {
  TTempFile file("load.bin");
  file.Write(bytes, length);
  auto stream = OpenStream<Streamel::IFIOIStreamImp>(file, 0);
  return set->LoadFromStream(stream.get());
}

int32_t LoadBytes(ITaggedValSet* set, const Bytes& bytes) { return LoadBytes(set, bytes, bytes.size()); }

// The inner block ends the stream before the file is read back; otherwise bytes might not have
// reached the file yet.
Bytes SaveBytes(ITaggedValSet* set, int32_t expectedCode = kOk) {
  TTempFile file("save.bin");
  {
    auto stream = OpenStream<Streamel::IFIOOStreamImp>(file, 0);
    EXPECT_EQ(set->SaveToStream(stream.get()), expectedCode);
  }
  return file.Read();
}

// -- Reading the loaded set -------------------------------------------------------------

TaggedValSetValue ValueAt(ITaggedValSet* set, uint32_t index) {
  // GetValue refuses a record whose size word is too small, so size is set first. Arrays in the
  // answer still belong to the set: the record may be copied freely, but its pointers are good
  // only while the set keeps the value.
  TaggedValSetValue v{};
  v.size = sizeof v;
  EXPECT_EQ(set->GetValue(index, &v), kOk);
  return v;
}

// -- Tests -------------------------------------------------------------------------------

TEST(ITaggedValSetLoad, HandWrittenFixtureLoads) {
  const TFixture fixture = MakeFixture();
  TSetPtr root(new ITaggedValSetImp);
  ASSERT_EQ(LoadBytes(root.get(), fixture.bytes), kOk);
  EXPECT_EQ(IdOf(root.get()), 0x01020304u);
  EXPECT_EQ(NameOf(root.get()), "Root");
  EXPECT_EQ(root->CheckModified(), kOk) << "a loaded set is marked modified";
  ASSERT_EQ(ValueCountOf(root.get()), 7u);

  struct Expected {
    uint32_t tag, type, count;
  };
  // Counts differ from the fixture's for texts alone: "abc" is stored as 3 and loaded as 4, the
  // empty text as 0 and loaded as 1, since loading adds the terminator.
  const Expected kValues[] = {{0x11, kTaggedValSInt, 1},   {0x12, kTaggedValUInt, 2},
                              {0x13, kTaggedValFloat, 1},  {0x14, kTaggedValFloat, 3},
                              {0x15, kTaggedValString, 4}, {0x16, kTaggedValBinary, 3},
                              {0x17, kTaggedValString, 1}};
  for (uint32_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    const TaggedValSetValue v = ValueAt(root.get(), i);
    EXPECT_EQ(v.tag, kValues[i].tag);
    EXPECT_EQ(v.type, kValues[i].type);
    EXPECT_EQ(v.count, kValues[i].count) << "texts come back with their terminator";
  }
  EXPECT_EQ(ValueAt(root.get(), 0).data.asSInt, -5);
  EXPECT_EQ(ValueAt(root.get(), 1).data.uInts[1], 0xFFFFFFFFu);
  EXPECT_EQ(ValueAt(root.get(), 2).data.asFloat, 1.5);
  // The record is a temporary, yet the pointer stays good because the array is the set's own.
  const double* floats = ValueAt(root.get(), 3).data.floats;
  EXPECT_EQ(floats[0], 0.25);
  EXPECT_EQ(floats[1], -2.0);
  EXPECT_EQ(floats[2], 1e300);
  EXPECT_STREQ(ValueAt(root.get(), 4).data.text, "abc");
  // Compared by length, as the block begins with a zero byte and a text comparison would end
  // there.
  EXPECT_EQ(std::memcmp(ValueAt(root.get(), 5).data.bytes, "\x00\xFF\x10", 3), 0);
  EXPECT_STREQ(ValueAt(root.get(), 6).data.text, "");

  ASSERT_EQ(SubSetCountOf(root.get()), 2u);
  ITaggedValSet* tools = SubSetAt(root.get(), 0);
  EXPECT_EQ(NameOf(tools), "Tools");
  EXPECT_EQ(IdOf(tools), 9u);
  // A count of 0 stands for one holder. Anything higher would mean that the loader kept its own
  // reference after handing the sub-set to the parent.
  EXPECT_EQ(tools->GetRefCount(), 0u) << "held by its parent alone";
  EXPECT_EQ(tools->GetOwner(), static_cast<Fundal::IStdDataInterface*>(root.get()));
  int32_t fortyTwo = 0;
  EXPECT_EQ(root->EasyGetSIntValue("Tools", 0x20, &fortyTwo), kOk);
  EXPECT_EQ(fortyTwo, 42);
  ASSERT_EQ(SubSetCountOf(tools), 1u);
  EXPECT_EQ(NameOf(SubSetAt(tools, 0)), "Line");
  EXPECT_EQ(SubSetCountOf(SubSetAt(tools, 0)), 0u);
  // Found in its place only if the loader consumed all of "Tools", its value and its nested
  // "Line", before going on with the root's next sub-set.
  EXPECT_EQ(NameOf(SubSetAt(root.get(), 1)), "");
}

TEST(ITaggedValSetSave, ReproducesTheFixtureByteForByte) {
  const TFixture fixture = MakeFixture();
  TSetPtr loaded(new ITaggedValSetImp);
  ASSERT_EQ(LoadBytes(loaded.get(), fixture.bytes), kOk);
  EXPECT_EQ(SaveBytes(loaded.get()), fixture.bytes);

  // Built through the interface, with an interface value that the format leaves out.
  THeld<Fundal::IStdInterfaceImp> skipped(new Fundal::IStdInterfaceImp);
  // Two independent proofs are wanted: above, loading and saving agree with each other; here,
  // saving agrees with the handmade bytes without any load before it.
  TSetPtr built = MakeFixtureSet(skipped.get());
  EXPECT_EQ(ValueCountOf(built.get()), 8u);
  EXPECT_EQ(SaveBytes(built.get()), fixture.bytes);
}

TEST(ITaggedValSetSave, EmptySetIsOneHeader) {
  TSetPtr set(new ITaggedValSetImp);
  TByteWriter expected;
  expected.SetHeader(0, "", 0, 0);
  EXPECT_EQ(SaveBytes(set.get()), expected.Get());
}

TEST(ITaggedValSetSave, NamesAreCutTo127Characters) {
  struct Case {
    std::size_t length;
    std::size_t stored;
  };
  // 127 characters just fit beside the terminator, 128 is the first length that loses one, and 200
  // is well beyond the field.
  for (const Case c : {Case{127, 127}, Case{128, 127}, Case{200, 127}}) {
    SCOPED_TRACE(c.length);
    std::string name;
    // Running through the alphabet gives neighbouring characters different values, so a shifted
    // copy would not pass as a cut one.
    for (std::size_t i = 0; i < c.length; ++i) name += static_cast<char>('a' + i % 26);
    TSetPtr set(new ITaggedValSetImp);
    set->SetSetName(name.c_str());
    const Bytes bytes = SaveBytes(set.get());
    // Stops the test on a short result, since the next line reads at a fixed position: 16 + 127 =
    // 143, the last byte of the name field.
    ASSERT_EQ(bytes.size(), 152u);
    EXPECT_EQ(bytes[16 + c.stored], 0) << "the field keeps its terminator";
    TSetPtr loaded(new ITaggedValSetImp);
    ASSERT_EQ(LoadBytes(loaded.get(), bytes), kOk);
    EXPECT_EQ(NameOf(loaded.get()), name.substr(0, c.stored));
  }
  // A name field without a terminator in its 128 bytes is read as its first 127 characters.
  TByteWriter w;
  w.SetHeader(0, "", 0, 0);
  Bytes bytes = w.Get();
  std::memset(bytes.data() + 16, 'x', 128);
  TSetPtr loaded(new ITaggedValSetImp);
  ASSERT_EQ(LoadBytes(loaded.get(), bytes), kOk);
  EXPECT_EQ(NameOf(loaded.get()), std::string(127, 'x'));
}

TEST(ITaggedValSetLoad, ReadsAndWritesAtTheStreamPosition) {
  const TFixture fixture = MakeFixture();
  TTempFile file("inside.bin");
  // Three bytes before the set and one behind it show that the load neither starts at the file's
  // beginning nor reads beyond the set. With the fixture's 822 bytes the position afterwards must
  // be 825.
  Bytes bytes = {'X', 'Y', 'Z'};
  bytes.insert(bytes.end(), fixture.bytes.begin(), fixture.bytes.end());
  bytes.push_back('!');
  file.Write(bytes);
  auto stream = OpenStream<Streamel::IFIOIStreamImp>(file, 0);
  ASSERT_EQ(stream->SeekAbs(3), kOk);
  TSetPtr set(new ITaggedValSetImp);
  ASSERT_EQ(set->LoadFromStream(stream.get()), kOk);
  uint32_t pos = 0;
  ASSERT_EQ(stream->GetPos(&pos), kOk);
  EXPECT_EQ(pos, 3 + fixture.bytes.size()) << "exactly the set's bytes are read";

  // Two sets one after the other in one file.
  TTempFile twice("twice.bin");
  {
    auto out = OpenStream<Streamel::IFIOOStreamImp>(twice, 0);
    ASSERT_EQ(set->SaveToStream(out.get()), kOk);
    ASSERT_EQ(set->SaveToStream(out.get()), kOk);
  }
  auto in = OpenStream<Streamel::IFIOIStreamImp>(twice, 0);
  // The second load starts wherever the first one stopped, so it succeeds only if the first took
  // exactly its own bytes.
  for (int i = 0; i < 2; ++i) {
    TSetPtr copy(new ITaggedValSetImp);
    EXPECT_EQ(copy->LoadFromStream(in.get()), kOk);
    EXPECT_EQ(SaveBytes(copy.get()), fixture.bytes);
  }
}

TEST(ITaggedValSetLoad, EveryTruncationAnswersFailed) {
  const TFixture fixture = MakeFixture();
  // Goes through the lengths 0 to 821; the full length is left out because it loads.
  for (std::size_t length = 0; length < fixture.bytes.size(); ++length) {
    SCOPED_TRACE(length);
    TSetPtr set(new ITaggedValSetImp);
    ASSERT_EQ(LoadBytes(set.get(), fixture.bytes, length), kFailed);
    // Whatever was read before the cut is a sound set: it saves, and its saved form is no longer
    // than what was read.
    const Bytes partial = SaveBytes(set.get());
    // The lower bound of 152 is for cuts within the first header: with 100 bytes read the set
    // stays empty, but an empty set still saves as one whole header.
    EXPECT_LE(partial.size(), std::max<std::size_t>(length, 152));
    EXPECT_LE(ValueCountOf(set.get()), 7u);
  }
}

// Random bytes overwritten, flipped or cut anywhere: every answer is a code, and whatever was loaded
// is a sound set whose saved form loads back to the same bytes.
TEST(ITaggedValSetLoad, RandomlyCorruptedFixtureLeavesASoundSet) {
  const TFixture fixture = MakeFixture();
  // A fixed seed makes the same damage in each run, so the round number in a failure message is
  // enough to repeat it.
  std::mt19937 random(2026);
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    Bytes bytes = fixture.bytes;
    // One to three changes a round. A cut can leave nothing at all, and the emptiness test then
    // ends the loop before the remainder by a size of zero is taken.
    for (int change = 1 + static_cast<int>(random() % 3); change > 0 && !bytes.empty(); --change) {
      const std::size_t at = random() % bytes.size();
      switch (random() % 4) {
      case 0: bytes[at] = static_cast<unsigned char>(random()); break;
      case 1: bytes[at] ^= static_cast<unsigned char>(1u << (random() % 8)); break;
      case 2: bytes[at] = 0xFF; break;
      default: bytes.resize(at); break;
      }
    }
    TSetPtr set(new ITaggedValSetImp);
    const int32_t code = LoadBytes(set.get(), bytes);
    EXPECT_TRUE(code == kOk || code == kFailed || code == kInvalidArg) << Fundal::ResultName(code);
    const Bytes saved = SaveBytes(set.get());
    TSetPtr again(new ITaggedValSetImp);
    // The saved form is compared with itself after a reload, not with the damaged input. The two
    // may differ rightly: a wrong size in a value header can be accepted on load and is not kept.
    ASSERT_EQ(LoadBytes(again.get(), saved), kOk);
    EXPECT_EQ(SaveBytes(again.get()), saved);
  }
}

TEST(ITaggedValSetLoad, ShortReadThroughAnOutputStreamIsBadData) {
  // An output stream answers success for a short read without a count; the reader must not trust it.
  const TFixture fixture = MakeFixture();
  TTempFile file("short.bin");
  file.Write(fixture.bytes, 100);
  // Opened as existing because flags 0 would start the file over and lose the 100 bytes.
  auto stream = OpenStream<Streamel::IFIOOStreamImp>(file, Streamel::kFIOOpenExisting);
  TSetPtr set(new ITaggedValSetImp);
  EXPECT_EQ(set->LoadFromStream(stream.get()), kFailed);
  // The name lies from byte 16 on and was within the bytes available, but nothing is taken from a
  // header that is not complete.
  EXPECT_EQ(NameOf(set.get()), "");
}

TEST(ITaggedValSetLoad, CorruptFieldsAnswerTheirCodes) {
  const TFixture f = MakeFixture();
  struct Case {
    const char* name;
    // Position of the four bytes that value replaces, counted from the start of the image.
    std::size_t offset;
    uint32_t value;
    int32_t code;
    bool setUnchanged;  // a bad set header leaves the set as it was
  };
  // Some cases aim at arithmetic: 0x40000000 integers of 4 bytes are 4 GiB as well, and a text
  // count with all bits set would wrap to 0 once the terminator is added. With 8 values claimed,
  // the reader meets the header of "Tools" where a value should be and fails on its magic.
  const Case kCases[] = {
      {"SetSize151", 0, 151, kFailed, true},
      {"SetSize153", 0, 153, kFailed, true},
      {"SetMagic", 4, 0x774A6656u, kFailed, true},
      {"Version101", 8, 0x101, kFailed, true},
      {"ValueSize19", f.firstValue, 19, kFailed, false},
      {"ValueSizeIsNotUsedToFindTheData", f.firstValue, 1000, kOk, false},
      {"ValueMagic", f.firstValue + 4, 0x663A5545u, kFailed, false},
      {"ValueTypeInterface", f.firstValue + 12, 5, kFailed, false},
      {"ValueTypeSix", f.firstValue + 12, 6, kFailed, false},
      {"ValueTypeAllBits", f.firstValue + 12, 0xFFFFFFFFu, kFailed, false},
      {"IntCountZero", f.firstValue + 16, 0, kInvalidArg, false},
      {"IntCountBeyondStream", f.firstValue + 16, 0x40000000u, kFailed, false},
      // 0x20000000 doubles are 4 GiB: in 32 bits that would be 0 bytes.
      {"DoubleCountWrapping32Bits", f.doubles + 16, 0x20000000u, kFailed, false},
      {"DoubleCountBeyondStream", f.doubles + 16, 0x1FFFFFFFu, kFailed, false},
      {"TextCountAllBits", f.text + 16, 0xFFFFFFFFu, kFailed, false},
      {"TextCountBeyondStream", f.text + 16, 0x7FFFFFFFu, kFailed, false},
      {"BlockCountZero", f.block + 16, 0, kInvalidArg, false},
      {"BlockCountBeyondStream", f.block + 16, 0xFFFFFFF0u, kFailed, false},
      {"ValueCountPastTheValues", 144, 8, kFailed, false},
      {"SubSetCountPastTheEnd", 148, 3, kFailed, false},
      {"SubSetVersion", f.tools + 8, 0x101, kFailed, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = f.bytes;
    for (int i = 0; i < 4; ++i) bytes[c.offset + i] = static_cast<unsigned char>(c.value >> (8 * i));
    TSetPtr set(new ITaggedValSetImp);
    // Gives the set a known name, one value and a cleared mark, so that a load which should change
    // nothing can be told from one that emptied the set.
    set->SetSetName("Before");
    set->AddSIntValue(1, 1);
    set->SetModified(0);
    EXPECT_EQ(LoadBytes(set.get(), bytes), c.code);
    if (c.setUnchanged) {
      EXPECT_EQ(NameOf(set.get()), "Before");
      EXPECT_EQ(ValueCountOf(set.get()), 1u);
      EXPECT_EQ(set->CheckModified(), Fundal::kNo);
    } else {
      // The root's header was good and has taken effect, although the load failed later on. A
      // failed load therefore does not restore what the set held before.
      EXPECT_EQ(NameOf(set.get()), "Root");
    }
  }
}

TEST(ITaggedValSetLoad, OversizedValueIsRefusedBeforeAllocating) {
  TAllocHookReset reset;
  struct Case {
    const char* name;
    uint32_t type, count;
  };
  const Case kCases[] = {{"Block", kTaggedValBinary, 0xFFFFFFF0u},
                         {"Doubles", kTaggedValFloat, 0x1FFFFFFFu},
                         {"Text", kTaggedValString, 0xFFFFFFFEu}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TByteWriter w;
    // The header announces one value, and just ten bytes of data follow, far fewer than any of the
    // counts asks for.
    w.SetHeader(0, "", 1, 0).ValueHeader(20, 1, c.type, c.count).Text("some bytes");
    TSetPtr set(new ITaggedValSetImp);
    // Were anything allocated for the value, the armed hook would turn the answer into 30.
    Fundal::FailNthAllocation(1);
    EXPECT_EQ(LoadBytes(set.get(), w.Get()), kFailed);
    // Disarms the hook, so that an unused failure does not strike in the next case.
    Fundal::FailNthAllocation(0);
    EXPECT_EQ(ValueCountOf(set.get()), 0u);
  }
}

TEST(ITaggedValSetLoad, NestingIsBoundedByTheDepthLimit) {
  // Each level one set header with one sub-set, the deepest without.
  auto nested = [](uint32_t levels) {
    TByteWriter w;
    // Makes levels + 1 headers in all, the leaf being levels steps below the root.
    for (uint32_t i = 0; i < levels; ++i) w.SetHeader(i, "n", 0, 1);
    w.SetHeader(levels, "leaf", 0, 0);
    return w.Get();
  };
  TSetPtr deepest(new ITaggedValSetImp);
  EXPECT_EQ(LoadBytes(deepest.get(), nested(kTaggedValSetMaxLoadDepth)), kOk);
  ITaggedValSet* leaf = nullptr;
  std::string path;
  // The root is not part of the path, hence one "n:" fewer than there are levels. For a limit of 3
  // the path would be "n:n:leaf".
  for (uint32_t i = 1; i < kTaggedValSetMaxLoadDepth; ++i) path += "n:";
  path += "leaf";
  ASSERT_EQ(deepest->GetSubSetByName(path.c_str(), &leaf), kOk);
  EXPECT_EQ(NameOf(leaf), "leaf");
  // The lookup gave the caller a reference, which has to be returned or the leaf would outlive its
  // tree.
  leaf->Release();

  TSetPtr tooDeep(new ITaggedValSetImp);
  EXPECT_EQ(LoadBytes(tooDeep.get(), nested(kTaggedValSetMaxLoadDepth + 1)), kFailed);
}

TEST(ITaggedValSetLoad, FailedAllocationsAnswerOutOfMemory) {
  TAllocHookReset reset;
  const TFixture fixture = MakeFixture();
  TTempFile file("alloc.bin");
  file.Write(fixture.bytes);
  auto stream = OpenStream<Streamel::IFIOIStreamImp>(file, 0);
  // Fails the first allocation, then the second, and so on, until a load needs fewer than n and
  // succeeds. No number of allocations is written down, so the test keeps working when the loader
  // changes.
  for (uint32_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    // The attempt before stopped somewhere in the middle of the file.
    ASSERT_EQ(stream->SeekAbs(0), kOk);
    TSetPtr set(new ITaggedValSetImp);
    Fundal::FailNthAllocation(n);
    const int32_t code = set->LoadFromStream(stream.get());
    Fundal::FailNthAllocation(0);
    if (code == kOk) {
      EXPECT_EQ(SaveBytes(set.get()), fixture.bytes);
      break;
    }
    // ASSERT is needed here: with another code that never becomes kOk the loop would not end.
    ASSERT_EQ(code, kOutOfMemory);
  }
}

TEST(ITaggedValSetStream, NullStreamAnswersInvalidArg) {
  TSetPtr set(new ITaggedValSetImp);
  // A missing stream answers a different code from unreadable data, which is kFailed.
  EXPECT_EQ(set->LoadFromStream(nullptr), kInvalidArg);
  EXPECT_EQ(set->SaveToStream(nullptr), kInvalidArg);
}

// An output stream whose writes fail from the n-th on, as on a full disk.
class TFailingOStream : public Streamel::IFIOOStreamImp {
public:
  // The argument is the number of writes that still go through; with 0 the very first one fails.
  explicit TFailingOStream(int writesBeforeFailure) : writesLeft_(writesBeforeFailure) {}
  int32_t Write(const void* buf, uint32_t n) override {
    ++writes_;
    // With 2 allowed, the first two calls see 2 and 1 and pass, the third sees 0 and fails. The
    // counter keeps falling, so later calls fail as well.
    if (writesLeft_-- <= 0) return kFailed;
    return IFIOOStreamImp::Write(buf, n);
  }
  // Counts attempts, the failed ones included, which shows whether a save goes on after an error.
  int writes_ = 0;

private:
  int writesLeft_;
};

TEST(ITaggedValSetSave, FirstFailingWriteEndsTheSave) {
  THeld<Fundal::IStdInterfaceImp> skipped(new Fundal::IStdInterfaceImp);
  TSetPtr set = MakeFixtureSet(skipped.get());
  const Bytes expected = MakeFixture().bytes;
  TTempFile file("fail.bin");
  int totalWrites = 0;
  {
    // A first run with a limit it cannot reach counts the writes of a whole save; the loop below
    // then fails each of them in turn.
    THeld<TFailingOStream> counting(new TFailingOStream(1 << 30));
    counting->SetFileName(file.Path());
    ASSERT_EQ(counting->Open(0), kOk);
    ASSERT_EQ(set->SaveToStream(counting.get()), kOk);
    totalWrites = counting->writes_;
  }
  for (int allowed = 0; allowed < totalWrites; ++allowed) {
    SCOPED_TRACE(allowed);
    {
      THeld<TFailingOStream> stream(new TFailingOStream(allowed));
      stream->SetFileName(file.Path());
      ASSERT_EQ(stream->Open(0), kOk);
      EXPECT_EQ(set->SaveToStream(stream.get()), kFailed);
      // The allowed writes plus the one that failed. A larger number would mean that an error was
      // passed over.
      EXPECT_EQ(stream->writes_, allowed + 1) << "nothing is written after the failure";
    }
    const Bytes written = file.Read();
    // Also guards the next line, where std::equal runs over as many expected bytes as were
    // written.
    ASSERT_LT(written.size(), expected.size());
    EXPECT_TRUE(std::equal(written.begin(), written.end(), expected.begin())) << "what was written stays";
  }
}

} // namespace
} // namespace Contara
