// The layer table: adding, reading, replacing, deleting, finding by name and the status bits.
#include "Planora/ICADLayersImp.h"
#include "PlanoraFixtures.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace Planora::Testing {
namespace {

using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;

// Zero-initialises the record first, so fields not set below stay 0, then states its full length
// in Size, which AddLayer and GetLayer check before using a record. The name must fit Name with
// its terminator, as strcpy does not check.
CADLayerSettings Layer(const char* name, uint32_t status, uint32_t color = 0) {
  CADLayerSettings layer{};
  layer.Size = sizeof layer;
  std::strcpy(layer.Name, name);
  layer.Status = status;
  layer.Color = color;
  std::strcpy(layer.LineStyle, "CONTINUOUS");
  layer.AppValue = 1.0;
  layer.LineWidth = 1;
  return layer;
}

// A table of its own, owned by a drawing as the drawing's table is.
struct LayersFixture {
  DrawingPtr drawing = MakeDrawing();
  ICADLayers* layers = nullptr;
  // Declared after drawing and therefore destroyed before it, so the table's reference is given
  // back while the drawing still exists.
  Fundal::TRefPtr<ICADLayers> hold;

  LayersFixture() {
    drawing->GetLayers(&layers);
    hold = Fundal::TRefPtr<ICADLayers>::Adopt(layers);
  }
  // Passes a null index pointer, so the position AddLayer reports is optional. The layers get
  // status 9, which the missing-layer test below expects for visible and printable.
  void Add(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      const CADLayerSettings layer = Layer(name, 9);
      EXPECT_EQ(layers->AddLayer(&layer, nullptr), kOk);
    }
  }
};

TEST(ICADLayersNew, HasNoLayers) {
  LayersFixture f;
  // Starts at 7 so that the zero expected below has to be written by GetCount. In the same way
  // index starts at 0, and a failed lookup must overwrite it with 0xFFFFFFFF.
  uint32_t count = 7;
  EXPECT_EQ(f.layers->GetCount(&count), kOk);
  EXPECT_EQ(count, 0u);
  uint32_t index = 0;
  EXPECT_EQ(f.layers->LayerIndexByName("0", &index), kNo);
  EXPECT_EQ(index, 0xFFFFFFFFu);
}

TEST(ICADLayersAddLayer, AppendsAndMarksTheDrawingModified) {
  LayersFixture f;
  // Cleared first, so the kOk from CheckModified below can come only from adding layers.
  f.drawing->SetModified(0);
  const CADLayerSettings walls = Layer("Walls", 9, 5);
  uint32_t index = 99;
  EXPECT_EQ(f.layers->AddLayer(&walls, &index), kOk);
  EXPECT_EQ(index, 0u);
  // The same name goes in a second time and gets index 1: the table does not keep names unique.
  EXPECT_EQ(f.layers->AddLayer(&walls, &index), kOk);
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(f.drawing->CheckModified(), kOk);
  CADLayerSettings shortLayer = walls;
  shortLayer.Size = sizeof shortLayer - 1;
  EXPECT_EQ(f.layers->AddLayer(&shortLayer, &index), kInvalidArg);
  EXPECT_EQ(f.layers->AddLayer(nullptr, &index), kInvalidArg);
}

TEST(ICADLayersAddLayer, ALongerCallerRecordIsCutAndReadBackIntoTheCadLayerSettingsPart) {
  LayersFixture f;
  struct Longer {
    CADLayerSettings layer;
    char extra[16];
  };
  Longer given{};
  given.layer = Layer("Doors", 9, 3);
  given.layer.Size = sizeof given;
  std::memset(given.extra, 'E', sizeof given.extra);
  ASSERT_EQ(f.layers->AddLayer(&given.layer, nullptr), kOk);
  Longer read{};
  // Two different fills tell the outcomes apart: 'E' in read.extra would mean the caller's tail
  // had been stored, 'R' that GetLayer had left it alone. The expected zeros mean it was cleared
  // up to the caller's Size.
  std::memset(&read, 'R', sizeof read);
  read.layer.Size = sizeof read;
  ASSERT_EQ(f.layers->GetLayer(0, &read.layer), kOk);
  EXPECT_STREQ(read.layer.Name, "Doors");
  EXPECT_EQ(read.layer.Color, 3u);
  EXPECT_EQ(read.layer.Size, sizeof read);
  for (char c : read.extra) EXPECT_EQ(c, 0) << "cleared, not copied";
}

TEST(ICADLayersGetLayer, PastTheTableAnswersInvalidArgWithTheRecordCleared) {
  LayersFixture f;
  f.Add({"a", "b", "c"});
  // Filled with junk so that clearing shows. Index 5 is past the three layers, yet the record is
  // emptied and keeps its Size; a caller that ignores the answer sees a blank layer, not stale
  // values.
  CADLayerSettings read = Layer("junk", 77, 77);
  EXPECT_EQ(f.layers->GetLayer(5, &read), kInvalidArg);
  EXPECT_EQ(read.Size, sizeof read);
  EXPECT_EQ(read.Name[0], '\0');
  EXPECT_EQ(read.Status, 0u);
  // Index 0 exists, so this refusal comes from the size word alone.
  read.Size = 4;
  EXPECT_EQ(f.layers->GetLayer(0, &read), kInvalidArg);
}

TEST(ICADLayersSetLayer, ReplacesTheFieldsKeepsTheSizeAndMarks) {
  LayersFixture f;
  f.Add({"a", "b"});
  f.drawing->SetModified(0);
  CADLayerSettings changed = Layer("B2", 1, 44);
  changed.Size = sizeof changed + 10; // a longer size word does not leak into the table
  // The buffer really is as long as Size claims, so code that trusts the size word still reads
  // inside it.
  std::vector<char> longer(sizeof changed + 10, 0);
  std::memcpy(longer.data(), &changed, sizeof changed);
  EXPECT_EQ(f.layers->SetLayer(1, reinterpret_cast<CADLayerSettings*>(longer.data())), kOk);
  EXPECT_EQ(f.drawing->CheckModified(), kOk);
  CADLayerSettings read = Layer("", 0);
  EXPECT_EQ(f.layers->GetLayer(1, &read), kOk);
  EXPECT_STREQ(read.Name, "B2");
  EXPECT_EQ(read.Color, 44u);
  // Index 2 equals the count of a two-layer table: SetLayer replaces and does not append.
  EXPECT_EQ(f.layers->SetLayer(2, &read), kInvalidArg);
}

TEST(ICADLayersDeleteLayer, RemovesWithoutRenumberingOrMarking) {
  LayersFixture f;
  f.Add({"a", "b", "c"});
  f.drawing->SetModified(0);
  EXPECT_EQ(f.layers->DeleteLayer(1), kOk);
  EXPECT_EQ(f.drawing->CheckModified(), kNo);
  uint32_t index = 0;
  EXPECT_EQ(f.layers->LayerIndexByName("c", &index), kOk);
  // "c" was at 2 and moves to 1 when "b" goes, so an index kept from before the deletion now means
  // another layer or none. Two layers remain, which is why deleting index 2 is refused next.
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(f.layers->DeleteLayer(2), kInvalidArg);
  EXPECT_EQ(f.layers->Clear(), kOk);
  EXPECT_EQ(f.drawing->CheckModified(), kNo);
}

TEST(ICADLayersLayerIndexByName, FirstMatchWithoutRegardToCase) {
  LayersFixture f;
  f.Add({"Doors", "Walls", "walls"});
  struct Case {
    const char* name;
    int32_t answer;
    uint32_t index;
  };
  // "walls" matches layers 1 and 2 without regard to case and the lower index wins, even though
  // layer 2 has the exact spelling. "Wall" shows that a prefix is no match.
  const Case cases[] = {{"WALLS", kOk, 1},
                        {"walls", kOk, 1},
                        {"doors", kOk, 0},
                        {"Wall", kNo, 0xFFFFFFFF},
                        {"", kNo, 0xFFFFFFFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t index = 5;
    EXPECT_EQ(f.layers->LayerIndexByName(c.name, &index), c.answer);
    EXPECT_EQ(index, c.index);
  }
  uint32_t index = 0;
  EXPECT_EQ(f.layers->LayerIndexByName(nullptr, &index), kInvalidArg);
  EXPECT_EQ(f.layers->LayerIndexByName("a", nullptr), kInvalidArg);
}

TEST(ICADLayersLayerIndexByName, NamesFillingAll256CharactersCompareWithinThem) {
  LayersFixture f;
  CADLayerSettings layer = Layer("", 9);
  std::memset(layer.Name, 'n', sizeof layer.Name); // no terminator
  ASSERT_EQ(f.layers->AddLayer(&layer, nullptr), kOk);
  // 300 characters against a stored name of 256: the comparison stops at 256 and ignores case, so
  // the two count as equal.
  const std::string longer(300, 'N');
  uint32_t index = 9;
  EXPECT_EQ(f.layers->LayerIndexByName(longer.c_str(), &index), kOk);
  EXPECT_EQ(index, 0u);
}

TEST(ICADLayersFastGetLayerStatus, MissingLayersReadVisibleAndPrintable) {
  LayersFixture f;
  const CADLayerSettings locked = Layer("locked", kCADLayerVisible | kCADLayerLocked);
  f.layers->AddLayer(&locked, nullptr);
  f.Add({"b", "c"});
  uint32_t status = 0;
  EXPECT_EQ(f.layers->FastGetLayerStatus(0, &status), kOk);
  EXPECT_EQ(status, kCADLayerVisible | kCADLayerLocked);
  EXPECT_EQ(f.layers->FastGetLayerStatus(5, &status), kInvalidArg);
  // The call fails but still writes 9, so a caller that uses the status without looking at the
  // answer treats an entity on a missing layer as visible and printable.
  EXPECT_EQ(status, 9u);
  EXPECT_EQ(f.layers->FastGetLayerStatus(0, nullptr), kInvalidArg);
}

// The flat table the drawing's walks read: after every kind of change it holds what FastGetLayerStatus
// reads, layer by layer.
TEST(ICADLayersStatusTable, FollowsEveryChangeOfTheTable) {
  LayersFixture f;
  // StatusTable is reached through the implementation class. The cast is unchecked and relies on
  // the drawing's table being an ICADLayersImp.
  auto& table = *static_cast<ICADLayersImp*>(f.layers);
  // Fetches the pointer anew at each step instead of keeping one across changes. Even the empty
  // table must give a non-null pointer. A failed ASSERT leaves this lambda only, and the later
  // steps still run.
  const auto expectSame = [&](const char* step) {
    SCOPED_TRACE(step);
    uint32_t tableCount = 99, count = 0;
    const uint32_t* statuses = table.StatusTable(tableCount);
    ASSERT_NE(statuses, nullptr);
    f.layers->GetCount(&count);
    ASSERT_EQ(tableCount, count);
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t status = 0;
      EXPECT_EQ(f.layers->FastGetLayerStatus(i, &status), kOk);
      EXPECT_EQ(statuses[i], status) << "layer " << i;
    }
  };
  expectSame("no layers");
  f.Add({"a", "b", "c"});
  expectSame("added");
  const CADLayerSettings locked = Layer("b", kCADLayerVisible | kCADLayerLocked);
  EXPECT_EQ(f.layers->SetLayer(1, &locked), kOk);
  expectSame("replaced");
  // Removing the first layer moves the locked status from index 1 to 0, so a flat table that was
  // not shifted would differ here.
  EXPECT_EQ(f.layers->DeleteLayer(0), kOk);
  expectSame("deleted");
  EXPECT_EQ(f.layers->Clear(), kOk);
  expectSame("cleared");
}

} // namespace
} // namespace Planora::Testing
