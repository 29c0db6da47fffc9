/*
 * Checks how the properties of selected drawing entities are merged into one aggregate and how
 * that aggregate is laid out as rows. The helper builds real vectors, links each to an entity
 * through a runtime ID and selects it; the collection then walks the drawing and fills the link
 * block the assertions read. Common slots, agreeing values and kept values are separate questions:
 * a slot can be common while its values differ. The last two tests fill the aggregate directly,
 * without a drawing.
 */
#include "shell/SelectionProps.h"

#include <cstring>
#include <set>

#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntity.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorLib/VantorVectorTypes.h"
#include "VantorProjectFixtures.h"
#include "shell/ObjPropsAggregate.h"
#include "shell/TMainFormDataLinker.h"

namespace {

using namespace Vantor;
using Fundal::kOk;
using VantorLib::IVantorVector;

// Project vectors drawn as selected entities of a drawing, as an image window holds them.
class TSelection {
public:
  // The block gets plain pointers to members of this same object, so it is usable only while the
  // selection lives. The image pointers are left for tests that need a control point.
  TSelection() {
    block.vectors = vectors.get();
    block.drawing = &drawing;
  }

  // Returns the vector itself so that a test can go on to set colour, font or text. Such changes
  // must come before the collection runs, since the block is filled from the vectors at that
  // moment.
  IVantorVector& Add(int32_t vectorKind, uint16_t entityKind, uint32_t appId,
                     std::initializer_list<VantorLib::VantorVectorVertex> vertices = {}) {
    const VantorLib::VantorVectorKind kind{vectorKind, 0};
    IVantorVector* made = nullptr;
    // EXPECT is used here because gtest's ASSERT macros need a function that returns void, and
    // this one returns a reference.
    EXPECT_EQ(vectors->NewVector(&kind, &made, nullptr, nullptr), kOk);
    held.push_back(Fundal::TRefPtr<IVantorVector>::Adopt(made));
    for (const auto& v : vertices) EXPECT_EQ(made->AddVtx(&v, nullptr), kOk);
    // The runtime ID is the only link from entity to vector: it goes into the entity's data slot
    // 0, and the collection finds the vector again through the block's collection.
    VantorLib::VantorVectorRuntimeID_Dymmy id = 0;
    EXPECT_EQ(made->GetRuntimeID(&id), kOk);
    AddEntity(entityKind, appId, id);
    return *made;
  }
  // Also called directly for entities with no vector behind them, with 0 or a control point's ID
  // as the data.
  void AddEntity(uint16_t entityKind, uint32_t appId, uintptr_t data) {
    Planora::ICADEntity* entity = nullptr;
    ASSERT_EQ(drawing.NewEntity(entityKind, appId, &entity, 0), kOk);
    auto hold = Fundal::TRefPtr<Planora::ICADEntity>::Adopt(entity);
    EXPECT_EQ(entity->SetAppData(0, data, 0), kOk);
    EXPECT_EQ(entity->Select(0), kOk);
  }
  // Runs the collection as well as reporting on it, so the block holds results only after this
  // call. The returned set has the slots that all selected entities supply, whether or not their
  // values are equal.
  std::set<int> Common() {
    CollectSelectedEntityProps(block);
    std::set<int> common;
    for (int s = 0; s < kObjPropSlots; ++s)
      if (block.props.Common(s)) common.insert(s);
    return common;
  }

  // Members are destroyed in reverse order, so the held references go before the drawing and the
  // vector collection they came from.
  Fundal::TOwnedPtr<VantorLib::IVantorVectorsImp> vectors{new VantorLib::IVantorVectorsImp()};
  Planora::ICADDrawingImp drawing;
  std::vector<Fundal::TRefPtr<IVantorVector>> held;
  TMnFormLinkData block;
};

// Fills the photo point as given and the world point at twice its size. At(3, 4) is thus photo (3,
// 4) and world (6, 8, 0), which lets a test tell photo results from world results.
VantorLib::VantorVectorVertex At(double x, double y) { return {sizeof(VantorLib::VantorVectorVertex), {x, y}, {x * 2, y * 2, 0}}; }

TEST(CollectSelectedEntityProps, TwoLinesOfDifferentColoursDifferInColourOnly) {
  TSelection s;
  s.Add(VantorLib::kVectorLine, Planora::kCADKindLine, 5003, {At(0, 0), At(3, 4)}).SetColor(0x0000FF);
  s.Add(VantorLib::kVectorLine, Planora::kCADKindLine, 5003, {At(0, 0), At(3, 4)}).SetColor(0x00FF00);
  const std::set<int> common = s.Common();
  // Slot 2, the colour, is in the set although the two colours differ, because both lines have
  // one.
  EXPECT_EQ(common, (std::set<int>{0, 2, 3, 4, 5, 11, 12, 14, 15, 20, 21, 22, 23, 33}));
  EXPECT_EQ(s.block.props.total, 2u);
  EXPECT_FALSE(s.block.props.Agree(2));
  EXPECT_TRUE(s.block.props.Agree(33));
  // The photo length from (0, 0) to (3, 4) is 5; doubled coordinates make it 10.
  EXPECT_DOUBLE_EQ(s.block.props.Double(33), 10.0) << "the world length";
  // The mask limits the check to three flags. The text style flag must stay clear because no text
  // is selected.
  EXPECT_EQ(s.block.flags & (kLinkColor | kLinkLayer | kLinkTextStyle), kLinkColor | kLinkLayer);
  EXPECT_EQ(s.block.colorKind, kColorDiffers);
  EXPECT_EQ(s.block.layerKind, kLayerIndexKind);
}

TEST(CollectSelectedEntityProps, AnEntityWithoutPropertiesLeavesNothingCommon) {
  TSelection s;
  s.Add(VantorLib::kVectorLine, Planora::kCADKindLine, 5003, {At(0, 0), At(1, 0)});
  s.AddEntity(Planora::kCADKindTriangle, 5000, 0);
  EXPECT_TRUE(s.Common().empty());
  // The triangle still counts in the total, and that is what keeps the line's values from being
  // common. They are collected all the same, yet give no rows.
  EXPECT_EQ(s.block.props.total, 2u);
  EXPECT_GT(s.block.props.withValues, 0u);
  EXPECT_EQ(ObjPropRowCount(s.block.props), 0);
}

TEST(CollectSelectedEntityProps, CirclesAndArcsGiveTheirWorldRadius) {
  struct TCase {
    const char* name;
    int32_t vectorKind;
    uint16_t entityKind;
    std::initializer_list<VantorLib::VantorVectorVertex> vertices;
    double radius;
  };
  // World points are twice the photo points.
  const TCase cases[] = {
      {"circle: centre, then a point on it", VantorLib::kVectorCircle, Planora::kCADKindCircle, {At(0, 0), At(3, 4)}, 10.0},
      {"arc through three points", VantorLib::kVectorArc, Planora::kCADKindArc, {At(0, 0), At(1, 1), At(2, 0)}, 2.0},
  };
  for (const TCase& c : cases) {
    TSelection s;
    s.Add(c.vectorKind, c.entityKind, 5000, c.vertices);
    CollectSelectedEntityProps(s.block);
    ASSERT_EQ(s.block.props.values[35].count, 1) << c.name;
    EXPECT_NEAR(s.block.props.Double(35), c.radius, 1e-9) << c.name;
  }
}

TEST(CollectSelectedEntityProps, APointAndALineVectorShareCodeColourAndLayer) {
  TSelection s;
  s.Add(VantorLib::kVectorPoint, Planora::kCADKindPoint, 5001, {At(1, 1)});
  s.Add(VantorLib::kVectorLine, Planora::kCADKindLine, 5003, {At(0, 0), At(1, 0)});
  // Slots that only the line fills, such as its length in 33, drop out because the point has none.
  EXPECT_EQ(s.Common(), (std::set<int>{0, 2, 5}));
  EXPECT_FALSE(s.block.props.Agree(0)) << "codes are V1 and V2";
}

TEST(CollectSelectedEntityProps, AControlPointAndALineVectorShareOnlyTheCode) {
  VantorLib::Testing::TRectifiedRig rig;
  VantorLib::VantorRctfdGCPoint point{};
  point.size = sizeof point;
  point.id = 0xFFFFFFFF;
  std::strcpy(point.code, "P7");
  point.objPt = {1, 2, 3};
  uint32_t index = 0;
  ASSERT_EQ(rig.rectified->AddGCPoint(&point, &index), kOk);
  // Read back after adding, so that the record holds the ID it is stored under; the entity needs
  // that ID as its data.
  ASSERT_EQ(rig.rectified->GetGCPoint(index, &point), kOk);
  TSelection s;
  s.block.rectifiedImage = rig.rectified;
  s.block.srcImage = rig.source.get();
  s.AddEntity(Planora::kCADKindPoint, 5000, point.id);
  s.Add(VantorLib::kVectorLine, Planora::kCADKindLine, 5003, {At(0, 0), At(1, 0)});
  EXPECT_EQ(s.Common(), (std::set<int>{0}));
  EXPECT_EQ(s.block.props.Text(0), "P7");
  // Slots 8 and 39 come from the control point alone. They are not common here, but their values
  // can still be read and a single value agrees with itself.
  EXPECT_DOUBLE_EQ(s.block.props.Double(8), 3.0);
  EXPECT_TRUE(s.block.props.Agree(39)) << "in use";
  // The point alone: its coordinates, photo coordinates and use are common.
  TSelection alone;
  alone.block.rectifiedImage = rig.rectified;
  alone.AddEntity(Planora::kCADKindPoint, 5000, point.id);
  EXPECT_EQ(alone.Common(), (std::set<int>{0, 6, 7, 8, 9, 10, 39}));
}

TEST(CollectSelectedEntityProps, TextsWithOneFaceGiveTheFirstTextsHeight) {
  TSelection s;
  // Only the height differs between the two texts. The style still counts as the same, and the
  // height kept is 120, from the text selected first.
  for (int32_t height : {120, 240}) {
    IVantorVector& text = s.Add(VantorLib::kVectorText, Planora::kCADKindText, 5000, {At(0, 0), At(5, 0)});
    Pictal::GfxDrawTargetText2PFontSettings font{};
    font.size = sizeof font;
    std::strcpy(font.faceName, "DejaVu Sans");
    font.height = height;
    font.flags = Pictal::kText2PItalic | (1u << Pictal::kText2PAlignShift);
    ASSERT_EQ(text.SetFontSettings(&font), kOk);
    ASSERT_EQ(text.SetText("Door"), kOk);
  }
  // Called for its effect on the block; the returned set is not needed.
  s.Common();
  EXPECT_EQ(s.block.textStyleKind, kTextSame);
  EXPECT_STREQ(s.block.textStyle.faceName, "DejaVu Sans");
  EXPECT_EQ(s.block.textStyle.height, 120);
  EXPECT_EQ(s.block.textStyle.flags, Pictal::kText2PItalic | (1u << Pictal::kText2PAlignShift));
  EXPECT_EQ(s.block.textStringKind, kTextSame);
  EXPECT_EQ(s.block.textString, "Door");
}

TEST(CollectSelectedEntityProps, ALongTextIsReadWholeAndKeptCut) {
  TSelection s;
  std::string text;
  // The letters cycle through the alphabet, so a cut at the wrong place or a shifted copy would
  // not match. Both the aggregate and the block keep 255 of the 300 characters.
  for (int i = 0; i < 300; ++i) text += static_cast<char>('a' + i % 26);
  IVantorVector& vector = s.Add(VantorLib::kVectorText, Planora::kCADKindText, 5000, {At(0, 0), At(5, 0)});
  ASSERT_EQ(vector.SetText(text.c_str()), kOk);
  s.Common();
  EXPECT_EQ(s.block.props.Text(1), text.substr(0, 255));
  EXPECT_EQ(s.block.textStringKind, kTextSame);
  EXPECT_EQ(s.block.textString, text.substr(0, 255));
}

TEST(TObjPropsAggregateAdd, ValuesAgreeByTheirTypesRule) {
  struct {
    const char* what;
    void (*add)(TObjPropsAggregate&);
    int slot;
    // How many of the two added values match: 2 when they agree, and 1 when the second differs, as
    // the first counts as equal to itself.
    int32_t equal;
  } const cases[] = {
      {"doubles closer than 1e-5", [](TObjPropsAggregate& a) { a.Add(6, 1.0), a.Add(6, 1.000009); }, 6, 2},
      {"doubles 2e-5 apart", [](TObjPropsAggregate& a) { a.Add(6, 1.0), a.Add(6, 1.00002); }, 6, 1},
      {"strings without case", [](TObjPropsAggregate& a) { a.Add(3, std::string("Dashed")), a.Add(3, std::string("DASHED")); }, 3, 2},
      {"integers exactly", [](TObjPropsAggregate& a) { a.Add(5, 1), a.Add(5, 2); }, 5, 1},
      {"truths", [](TObjPropsAggregate& a) { a.AddTruth(46, true), a.AddTruth(46, true); }, 46, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TObjPropsAggregate a;
    a.Clear();
    c.add(a);
    EXPECT_EQ(a.values[c.slot].count, 2);
    EXPECT_EQ(a.values[c.slot].equalCount, c.equal);
  }
  TObjPropsAggregate a;
  a.Clear();
  a.Add(0, std::string(300, 'x'));
  EXPECT_EQ(a.Text(0).size(), 255u);
}

TEST(ObjPropRowCount, OneHeaderForEveryChangeToANonZeroGroup) {
  TObjPropsAggregate a;
  a.Clear();
  // Set by hand because no selection is walked here. With one value added to each slot, a total of
  // 1 makes them all common.
  a.total = 1;
  for (int slot : {0, 6, 7, 11, 33}) a.Add(slot, slot == 0 ? 0.0 : 1.0);
  a.Finish();
  // Display order: 0, 33 (group 0), 6, 7 (group 1), 11 (group 2).
  ASSERT_EQ(ObjPropRowCount(a), 7);
  // Five values and two headers give seven rows. A header carries the display index of the first
  // value below it, so rows 2 and 3 both hold index 2, and values under a header have level 1. Row
  // 7 lies past the end and gives index -1.
  const TObjPropRow expected[] = {{false, 0, 0}, {false, 1, 0}, {true, 2, 0}, {false, 2, 1},
                                  {false, 3, 1}, {true, 4, 0},  {false, 4, 1}, {false, -1, 0}};
  for (int row = 0; row < 8; ++row) {
    SCOPED_TRACE(row);
    const TObjPropRow got = LocateObjPropRow(a, row);
    EXPECT_EQ(got.header, expected[row].header);
    EXPECT_EQ(got.displayIndex, expected[row].displayIndex);
    EXPECT_EQ(got.level, expected[row].level);
  }
  // Slot 33 is shown second because it belongs to group 0, which moves slot 6 to place 2 and slot
  // 11 to place 4.
  EXPECT_EQ(a.order[2], 6);
  EXPECT_EQ(a.order[4], 11);
}

} // namespace
