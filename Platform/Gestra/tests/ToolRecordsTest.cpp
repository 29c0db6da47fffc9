// The records against bytes laid out by hand from the record tables: each field is written at its
// documented offset and read back through the structure.
#include "Fundal/LittleEndian.h"
#include "Gestra/ToolRecords.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace Gestra {
namespace {

using Fundal::PutLE;

// A point record written field by field: device (x, y), logic, real, two view words.
void PutCoords(uint8_t* at, int32_t dx, int32_t dy, double lx, double ly, double rx, double ry, double rz,
               uint32_t view1, uint32_t view2) {
  PutLE(at + 0, dx);
  PutLE(at + 4, dy);
  PutLE(at + 8, lx);
  PutLE(at + 16, ly);
  PutLE(at + 24, rx);
  PutLE(at + 32, ry);
  PutLE(at + 40, rz);
  PutLE(at + 48, view1);
  PutLE(at + 52, view2);
}

template <class T>
T FromBytes(const std::vector<uint8_t>& bytes) {
  T record;
  EXPECT_EQ(bytes.size(), sizeof(T));
  std::memcpy(&record, bytes.data(), sizeof(T));
  return record;
}

TEST(ToolRecordLayout, PressRecordMatchesHandWrittenOffsets) {
  std::vector<uint8_t> bytes(84);
  PutLE(&bytes[0], uint32_t{84});
  PutLE(&bytes[4], uint32_t{kToolEventMouseDown});
  PutCoords(&bytes[8], -3, 7, 1.5, 2.5, 10.25, 20.5, 3.0, 11, 12);
  PutLE(&bytes[64], uint32_t{2});
  PutLE(&bytes[68], uint32_t{1});
  PutLE(&bytes[72], uint32_t{0});
  PutLE(&bytes[76], uint32_t{1});
  PutLE(&bytes[80], uint32_t{1});
  const auto press = FromBytes<ToolEventMouseClick>(bytes);
  EXPECT_EQ(press.hdr.size, 84u);
  EXPECT_EQ(press.pt.device.x, -3);
  EXPECT_EQ(press.pt.device.y, 7);
  EXPECT_EQ(press.pt.logic.x, 1.5);
  EXPECT_EQ(press.pt.logic.y, 2.5);
  EXPECT_EQ(press.pt.real.x, 10.25);
  EXPECT_EQ(press.pt.real.y, 20.5);
  EXPECT_EQ(press.pt.real.z, 3.0);
  EXPECT_EQ(press.pt.view1, 11u);
  EXPECT_EQ(press.pt.view2, 12u);
  EXPECT_EQ(press.button, uint32_t{kToolButtonMiddle});
  EXPECT_EQ(press.shift, 1u);
  EXPECT_EQ(press.alt, 0u);
  EXPECT_EQ(press.ctrl, 1u);
  EXPECT_EQ(press.dblClick, 1u);
}

TEST(ToolRecordLayout, SmallRecordsMatchHandWrittenOffsets) {
  std::vector<uint8_t> move(80);
  PutLE(&move[0], uint32_t{80});
  PutLE(&move[4], uint32_t{kToolEventMouseMove});
  PutLE(&move[64], uint32_t{1});
  PutLE(&move[76], uint32_t{1});
  const auto m = FromBytes<ToolEventMouseMove>(move);
  EXPECT_EQ(m.buttons, 1u);
  EXPECT_EQ(m.ctrl, 1u);

  std::vector<uint8_t> key(28);
  PutLE(&key[0], uint32_t{28});
  PutLE(&key[4], uint32_t{kToolEventKeyDown});
  PutLE(&key[8], uint32_t{27});
  PutLE(&key[16], uint32_t{1});
  const auto k = FromBytes<ToolEventKeyDown>(key);
  EXPECT_EQ(k.key, 27u);
  EXPECT_EQ(k.shift, 1u);

  std::vector<uint8_t> display(12);
  PutLE(&display[0], uint32_t{12});
  PutLE(&display[4], uint32_t{kToolEventDocDisplay});
  PutLE(&display[8], uint32_t{3});
  EXPECT_EQ(FromBytes<ToolEventDocDisplay>(display).code, 3u);

  std::vector<uint8_t> action(76);
  PutLE(&action[0], uint32_t{76});
  PutLE(&action[4], uint32_t{kToolEventDoAction});
  PutLE(&action[12], uint32_t{1});
  const auto a = FromBytes<ToolEventDoAction>(action);
  EXPECT_EQ(a.action, 0u);
  EXPECT_EQ(a.closed, 1u);
}

TEST(ToolRecordLayout, NotificationHeaderCarriesA64BitThirdWord) {
  std::vector<uint8_t> bytes(16);
  PutLE(&bytes[0], uint32_t{16});
  PutLE(&bytes[4], uint32_t{kToolNotifyFeedback});
  PutLE(&bytes[8], uint64_t{0x00007F0012345678});
  const auto n = FromBytes<ToolNotificationHdr>(bytes);
  EXPECT_EQ(n.code, uint32_t{kToolNotifyFeedback});
  EXPECT_EQ(n.third, 0x00007F0012345678u);
}

TEST(ToolRecordLayout, MinTrackQueryIs32BytesWithThePointAt8) {
  std::vector<uint8_t> bytes(32);
  PutLE(&bytes[0], uint32_t{32});
  PutLE(&bytes[4], uint32_t{kToolQueryMinTrackSize});
  PutLE(&bytes[8], 4.0);
  PutLE(&bytes[16], 5.0);
  PutLE(&bytes[24], 0.5);
  const auto q = FromBytes<ToolMinTrackQuery>(bytes);
  EXPECT_EQ(q.size.x, 4.0);
  EXPECT_EQ(q.size.y, 5.0);
  EXPECT_EQ(q.size.z, 0.5);
}

TEST(EventIsWhole, NeedsAKnownTypeAndItsWholeRecord) {
  struct Case {
    uint32_t type;
    uint32_t size;
    bool whole;
  };
  const Case cases[] = {{kToolEventMouseDown, 84, true}, {kToolEventMouseDown, 83, false},
                        {kToolEventMouseMove, 80, true}, {kToolEventMouseMove, 79, false},
                        {kToolEventMouseUp, 83, false},  {kToolEventMouseClick, 100, true},
                        {kToolEventKeyDown, 27, false},  {kToolEventDocDisplay, 12, true},
                        {kToolEventDoAction, 75, false}, {7, 1000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " size " << c.size);
    EXPECT_EQ(EventIsWhole(ToolEventHdr{c.size, c.type}), c.whole);
  }
}

}  // namespace
}  // namespace Gestra
