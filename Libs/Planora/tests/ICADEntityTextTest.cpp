// The text entity: its text and font settings, its two handles, and the two-point geometry that leaves
// text and font alone.
#include "Fundal/AllocFailure.h"
#include "Planora/ICADEntityTextImp.h"
#include "PlanoraFixtures.h"

#include <cstring>
#include <gtest/gtest.h>

namespace Planora::Testing {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_POINT2D;
using Fundal::T_POINT3D;

// Checks a text entity through its interface and through the data record behind it. The fixture
// places one text on the points (0,0) and (10,0), optionally gives it a string, then clears the
// modified mark. Tests act through text or entity and compare the result with the record, so a
// stored value can be told from a reported one.
struct TextFixture {
  // The drawing comes before the entity because the entity is built from it, and members are
  // destroyed in reverse order.
  DrawingPtr drawing = MakeDrawing();
  EntityRef entity;
  ICADEntityText* text = nullptr;
  CADEntityData_Text* record = nullptr;

  explicit TextFixture(const char* initial = nullptr)
      : entity(AddShape(*drawing, kCADKindText, {{0, 0}, {10, 0}})) {
    text = static_cast<ICADEntityText*>(entity->CastTo(&ICADEntityTextImp::ClassID));
    record = &KindOf<CADEntityData_Text>(entity.get());
    if (initial != nullptr) {
      EXPECT_EQ(text->SetText(initial), kOk);
    }
    // Set-up may leave the entity marked, so the mark is cleared last and Marked() answers for the
    // test's own calls.
    entity->SetModified(0);
  }
  bool Marked() { return entity->CheckModified() == kOk; }
  std::string Text() {
    uint32_t length = 0;
    EXPECT_EQ(text->GetText(nullptr, &length), kOk);
    // The string is sized without the terminator; the zero GetText writes after the last character
    // lands on the string's own terminator, where a zero is allowed.
    std::string out(length, '?');
    EXPECT_EQ(text->GetText(out.data(), nullptr), kOk);
    return out;
  }
};

TEST(ICADEntityTextGetText, LengthFirstThenTheText) {
  TextFixture f("abc");
  uint32_t length = 0;
  EXPECT_EQ(f.text->GetText(nullptr, &length), kOk);
  EXPECT_EQ(length, 3u);
  char buffer[4] = "xyz";
  EXPECT_EQ(f.text->GetText(buffer, nullptr), kOk);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(f.text->GetText(nullptr, nullptr), kInvalidArg);
  TextFixture empty;
  length = 9;
  // The stale 'q' proves that an empty text still writes its terminator: left alone, the buffer
  // would read "qbc".
  buffer[0] = 'q';
  EXPECT_EQ(empty.text->GetText(buffer, &length), kOk);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(length, 0u);
}

TEST(ICADEntitySetText, ReplacesRemovesAndMarks) {
  TextFixture none;
  EXPECT_EQ(none.text->SetText(nullptr), kOk);
  EXPECT_FALSE(none.Marked()) << "removing no text changes nothing";
  TextFixture f("Walls");
  EXPECT_EQ(f.text->SetText("Walls"), kOk);
  EXPECT_TRUE(f.Marked()) << "an equal text is still replaced";
  // Null removes the text: the record's pointer becomes null, yet GetText still succeeds and
  // reports length 0.
  EXPECT_EQ(f.text->SetText(nullptr), kOk);
  EXPECT_EQ(f.record->Text, nullptr);
  EXPECT_EQ(f.Text(), "");
}

TEST(ICADEntitySetText, ItsOwnTextIsCopiedBeforeTheOldOneGoes) {
  TextFixture f("Doorway");
  const char* own = f.record->Text;
  EXPECT_EQ(f.text->SetText(own), kOk);
  EXPECT_EQ(f.Text(), "Doorway");
  // The old and new copies exist at the same time, so their addresses must differ. Releasing first
  // could hand the same block back and would leave the source dangling.
  EXPECT_NE(f.record->Text, own) << "a new copy";
  // Offset 4 in "Doorway" is the 'w', so the source points into the middle of the block being
  // replaced and "way" must survive.
  EXPECT_EQ(f.text->SetText(f.record->Text + 4), kOk) << "a tail of its own text";
  EXPECT_EQ(f.Text(), "way");
}

TEST(ICADEntitySetText, OutOfMemoryKeepsTheStoredText) {
  TextFixture f("Stair");
  // 1 makes the next allocation fail, which is the copy inside SetText; 0 switches the failure off
  // again before the text is read back.
  Fundal::FailNthAllocation(1);
  EXPECT_EQ(f.text->SetText("Landing"), kOutOfMemory);
  Fundal::FailNthAllocation(0);
  EXPECT_EQ(f.Text(), "Stair");
  EXPECT_FALSE(f.Marked());
}

TEST(ICADEntityTextFontSettings, StyleBitsZeroToElevenRoundTripTheOthersStay) {
  TextFixture f;
  f.record->FontStyle = 0xABC00002; // bits above 11 are not the font's
  CADEntityTextFontSettings font{};
  font.size = sizeof font;
  std::memset(font.face, 'F', sizeof font.face); // a face of 256 characters has no terminator
  font.height = 30;
  font.secondSize = -4;
  // The low twelve bits, 0x925, replace the stored 0x002, and the upper bits 0xABC00 stay, giving
  // 0xABC00925. The old bit 1 disappears, so the style is replaced and not merged.
  font.style = 0xFFFFF925;
  EXPECT_EQ(f.text->SetFontSettings(&font), kOk);
  EXPECT_TRUE(f.Marked());
  EXPECT_EQ(f.record->FontStyle, 0xABC00925u);
  CADEntityTextFontSettings out{};
  // The fill makes a field that GetFontSettings leaves unwritten show up as 0x55 bytes. It also
  // overwrites size, which therefore has to be set again before the call.
  std::memset(&out, 0x55, sizeof out);
  out.size = sizeof out;
  EXPECT_EQ(f.text->GetFontSettings(&out), kOk);
  EXPECT_EQ(out.style, 0x0925u);
  EXPECT_EQ(out.height, 30);
  EXPECT_EQ(out.secondSize, -4);
  EXPECT_EQ(std::memcmp(out.face, font.face, sizeof out.face), 0);
  // A size one byte short is refused in both directions, so a caller must fill in size before
  // reading as well as before writing.
  out.size = sizeof out - 1;
  EXPECT_EQ(f.text->GetFontSettings(&out), kInvalidArg);
  font.size = sizeof font - 1;
  EXPECT_EQ(f.text->SetFontSettings(&font), kInvalidArg);
  EXPECT_EQ(f.text->SetFontSettings(nullptr), kInvalidArg);
}

TEST(ICADEntityTextHandles, TwoHandlesEachJoinedToTheOther) {
  TextFixture f;
  uint32_t count = 0;
  EXPECT_EQ(f.entity->GetNumHandles(&count), kOk);
  EXPECT_EQ(count, 2u);
  CADEntityHandleInfo info = HandleAt(0, {});
  ASSERT_EQ(f.entity->GetHandleInfo(0, &info), kOk);
  // The two handles form an open chain: handle 0 has just a second neighbour and handle 1 just a
  // first, with no wrap-around.
  EXPECT_EQ(info.flags, kCADHandleOfKind | kCADHandleSecondNeighbour);
  EXPECT_EQ(info.secondIndex, 1u);
  EXPECT_EQ(info.secondPosition, (T_POINT2D{10, 0}));
  ASSERT_EQ(f.entity->GetHandleInfo(1, &info), kOk);
  EXPECT_EQ(info.flags, kCADHandleOfKind | kCADHandleFirstNeighbour);
  EXPECT_EQ(info.firstPosition, (T_POINT2D{0, 0}));
  EXPECT_EQ(f.entity->GetHandleInfo(2, &info), kInvalidArg) << "no midpoint handle";
  const CADEntityHandleInfo drag = HandleAt(1, {5, 5});
  EXPECT_EQ(f.entity->HandleMoved(&drag), kOk);
  EXPECT_EQ(PointsOf(f.entity.get(), 2), (Points{{0, 0}, {5, 5}}));
  const CADEntityHandleInfo beyond = HandleAt(2, {5, 5});
  EXPECT_EQ(f.entity->HandleMoved(&beyond), kInvalidArg);
}

TEST(ICADEntityTextGeometry, TwoPointsWhateverTheText) {
  TextFixture f("a rather long text");
  // The height is written straight into the record; the box below still has no extent in y, so it
  // comes from the two points and not from the lettering.
  f.record->FontHeight = 12;
  T_POINT3D min{}, max{};
  f.entity->GetBBox(&min, &max);
  EXPECT_EQ(min, (T_POINT3D{0, 0, 0}));
  EXPECT_EQ(max, (T_POINT3D{10, 0, 0}));
  const T_POINT2D base{0, 0}, factor{2, 2};
  EXPECT_EQ(f.entity->ApplyScaling(&base, &factor), kOk);
  EXPECT_EQ(PointsOf(f.entity.get(), 2), (Points{{0, 0}, {20, 0}}));
  EXPECT_EQ(f.record->FontHeight, 12) << "a scaled text keeps its height";
  // The side point lies below the horizontal baseline, so both points move from y = 0 to y = -2
  // and keep their x.
  const T_POINT2D distance{2, 0}, side{5, -7};
  EXPECT_EQ(f.entity->ApplyOffset(&distance, &side, 1), kOk);
  EXPECT_EQ(PointsOf(f.entity.get(), 2), (Points{{0, -2}, {20, -2}}));
  uint32_t count = 0;
  EXPECT_EQ(f.entity->GetPtCount(&count), kNotImplemented);
  EXPECT_EQ(f.entity->InsertPoint(0, &base), kNotImplemented);
  EXPECT_EQ(f.Text(), "a rather long text");
}

} // namespace
} // namespace Planora::Testing
