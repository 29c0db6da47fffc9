/*
 * Checks the text, units, headings and row selection of the points, measures and vectors tables.
 * Most tests fill a TMnFormLinkData block with images, vectors or a drawing and ask the cell
 * functions for one column and row at a time, with data rows counted from 1. The vector tests
 * share a fixture whose drawing already has two rows, so entities added later start at row 3. The
 * window tests must build the controls before installing the tables, and then drive real widgets
 * from the same block.
 */
#include "shell/DataTables.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include <QHeaderView>
#include <QMainWindow>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntity.h"
#include "VantorLib/IVantorVector.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "RctfdFormRig.h"
#include "ShellFixtures.h"
#include "TInstallTree.h"
#include "VantorLib/VantorVectorTypes.h"
#include "VantorProjectFixtures.h"
#include "VisibleTexts.h"
#include "shell/AppMessages.h"
#include "shell/DataTableViews.h"
#include "shell/MainFormControls.h"
#include "shell/TMainFormDataLinker.h"

namespace {

using namespace Vantor;
using Fundal::kOk;

// Both images are in the block and hold one point each, so the expected "R1" shows that the
// rectified image's list is taken ahead of the photograph's.
TEST(PointsDrawGridDrawCell, ARectifiedImageShowsItsOwnControlPoints) {
  VantorLib::Testing::TRectifiedRig rig;
  VantorLib::VantorSrcGCPoint source{};
  source.size = sizeof source;
  source.id = 0xFFFFFFFF;
  std::strcpy(source.code, "S1");
  ASSERT_EQ(rig.source->AddGCPoint(&source, nullptr), kOk);
  VantorLib::VantorRctfdGCPoint point{};
  point.size = sizeof point;
  point.id = 0xFFFFFFFF;
  std::strcpy(point.code, "R1");
  // The object coordinates come out in columns 2 and 3, the photograph's in 4 and 5. Numbers are
  // right-aligned to 15 characters with four decimals, so -2.25 becomes eight spaces and
  // "-2.2500".
  point.objPt = {1.5, -2.25, 0};
  point.photoPt = {10, 20};
  point.flags = VantorLib::kGCPointNotUsed;
  ASSERT_EQ(rig.rectified->AddGCPoint(&point, nullptr), kOk);
  TMnFormLinkData block;
  block.srcImage = rig.source.get();
  block.rectifiedImage = rig.rectified;
  const std::string expected[] = {"1", "R1", "         1.5000", "        -2.2500", "        10.0000", "        20.0000",
                                  GetAppMessage(508), "?"};
  // Column 7 lies past the columns that have text and gives "?", the same answer as a row past the
  // list.
  for (int column = 0; column < 8; ++column) EXPECT_EQ(PointsTableCell(block, column, 1), expected[column]) << column;
  // Without a rectified image the same cell falls back to the photograph's list. That list holds
  // S1 alone, so row 2 is already out of range.
  block.rectifiedImage = nullptr;
  EXPECT_EQ(PointsTableCell(block, 1, 1), "S1");
  EXPECT_EQ(PointsTableCell(block, 1, 2), "?") << "beyond the list";
}

// A known (`known`) or computed measure of `code`, `length` and `flags` added to `image`.
void AddMeasure(VantorLib::IVantorRectifiedImage& image, bool known, const char* code, double length,
                uint32_t flags = 0) {
  // The record starts zeroed, so fields not set here are 0. A code longer than its array is cut by
  // snprintf and still terminated. A refused record is reported by EXPECT and the calling test
  // goes on.
  VantorLib::VantorRctfdMeasure m{};
  m.size = sizeof m;
  m.id = 0xFFFFFFFF;
  std::snprintf(m.code, sizeof m.code, "%s", code);
  m.length = length;
  m.flags = flags;
  EXPECT_EQ(known ? image.AddKnownMeasure(&m, nullptr) : image.AddComputedMeasure(&m, nullptr), kOk);
}

// Rows run through the known measures first and then the computed ones: with one of each, K is row
// 1 and C is row 2. Column 1 tells them apart by "v=!" and "v=?", and column 8 holds message 509
// for the known one but "--" for the computed one.
TEST(MeasuresDrawGridDrawCell, KnownThenComputedMeasures) {
  VantorLib::Testing::TRectifiedRig rig;
  AddMeasure(*rig.rectified, /*known=*/true, "K", 2.5);
  AddMeasure(*rig.rectified, /*known=*/false, "C", 2.5);
  TMnFormLinkData block;
  block.rectifiedImage = rig.rectified;
  EXPECT_EQ(MeasuresTableCell(block, 1, 1), "v=!");
  EXPECT_EQ(MeasuresTableCell(block, 2, 1), "K");
  EXPECT_EQ(MeasuresTableCell(block, 8, 1), GetAppMessage(509));
  EXPECT_EQ(MeasuresTableCell(block, 1, 2), "v=?");
  EXPECT_EQ(MeasuresTableCell(block, 2, 2), "C");
  EXPECT_EQ(MeasuresTableCell(block, 3, 2), "         2.5000");
  EXPECT_EQ(MeasuresTableCell(block, 8, 2), "--");
  EXPECT_EQ(MeasuresTableCell(block, 9, 2), "?");
}

// The lengths are headed in the image's unit: pixels until it is georeferenced (the heading read
// "Length [m]" over pixels), metres after; a length in the other unit says its own.
TEST(MeasuresDrawGridDrawCell, LengthsInTheImagesUnitAndOthersWithTheirOwn) {
  // The expected suffixes are English, so these messages have to stay loaded until the end of the
  // test.
  const VantorTesting::TShippedMessages messages("ENG");
  struct Case {
    bool georeferenced;
    uint32_t unit;
    std::vector<std::string> lengths; // known 2.5 m, computed 250 pixels, computed 2.5 m
  };
  const Case cases[] = {
      {false, 600, {"         2.5000 m", "       250.0000", "         2.5000 m"}},
      {true, 603, {"         2.5000", "       250.0000 pixels", "         2.5000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.georeferenced);
    VantorLib::Testing::TRectifiedRig rig;
    if (c.georeferenced) {
      ASSERT_EQ(rig.rectified->SetRotoTrans(Testing::MakeTransform({{0, 0}, {100, 0}, {0, 100}}).get()), kOk);
    }
    // The three rows cover the ways a length gets its unit: a known measure is in metres without
    // any flag, a computed one is in pixels by default, and the flag makes a computed one metres.
    // Under a pixel heading rows 1 and 3 get " m"; under a metre heading row 2 alone gets "
    // pixels".
    AddMeasure(*rig.rectified, /*known=*/true, "K", 2.5);
    AddMeasure(*rig.rectified, /*known=*/false, "C1", 250.0);
    AddMeasure(*rig.rectified, /*known=*/false, "C2", 2.5, VantorLib::kMeasureInMetres);
    TMnFormLinkData block;
    block.rectifiedImage = rig.rectified;
    EXPECT_EQ(MeasuresLengthUnit(block), c.unit);
    std::vector<std::string> lengths;
    for (int row = 1; row <= 3; ++row) lengths.push_back(MeasuresTableCell(block, 3, row));
    EXPECT_EQ(lengths, c.lengths);
  }
  // A roto-translation never computed gives no metres.
  VantorLib::Testing::TRectifiedRig rig;
  // SetRotoTrans accepts this transform, yet the unit stays 600. The unit therefore depends on the
  // transform having been computed, not on one merely being present.
  const auto unfitted = Fundal::TRefPtr<Pictal::IGfxRotoTransImp>::Adopt(new Pictal::IGfxRotoTransImp());
  ASSERT_EQ(rig.rectified->SetRotoTrans(unfitted.get()), kOk);
  TMnFormLinkData block;
  block.rectifiedImage = rig.rectified;
  EXPECT_EQ(MeasuresLengthUnit(block), 600u);
}

// Gives each test a drawing of two rows: row 1 is a line entity tied to a real vector, row 2 a
// triangle entity with no vector behind it. The block points at the fixture's own members, so a
// change made through them shows in the next cell read.
class VectorsDrawGrid : public ::testing::Test {
protected:
  void SetUp() override {
    block.vectors = vectors.get();
    block.drawing = &drawing;
    const VantorLib::VantorVectorKind kind{VantorLib::kVectorLine, 0};
    VantorLib::IVantorVector* made = nullptr;
    ASSERT_EQ(vectors->NewVector(&kind, &made, nullptr, nullptr), kOk);
    line = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(made);
    // The vertices (0,0) and (3,4) make a length of sqrt(9 + 16) = 5, the "   5.0000" expected in
    // column 5. Their heights are 0, which gives the two zeros of column 6.
    for (const Fundal::T_POINT2D p : {Fundal::T_POINT2D{0, 0}, Fundal::T_POINT2D{3, 4}}) {
      const VantorLib::VantorVectorVertex v{sizeof v, p, {p.x, p.y, 0}};
      ASSERT_EQ(made->AddVtx(&v, nullptr), kOk);
    }
    VantorLib::VantorVectorRuntimeID_Dymmy id = 0;
    // The runtime id is the link between drawing and vector: it is stored as the entity's
    // application data, from which the table finds the vector again.
    ASSERT_EQ(made->GetRuntimeID(&id), kOk);
    Add(Planora::kCADKindLine, 5003, id);
    Add(Planora::kCADKindTriangle, 5000, 0);
  }
  // Entities become table rows in the order they are added. The application id goes with the kind
  // of record that data refers to: 5003 with a vector's runtime id, 5000 with a vanishing line,
  // 5001 with a known measure and 5002 with a computed one. A failed ASSERT leaves this helper
  // alone, not the calling test.
  void Add(uint16_t kind, uint32_t appId, uintptr_t data) {
    Planora::ICADEntity* entity = nullptr;
    ASSERT_EQ(drawing.NewEntity(kind, appId, &entity, 0), kOk);
    auto hold = Fundal::TRefPtr<Planora::ICADEntity>::Adopt(entity);
    ASSERT_EQ(entity->SetAppData(0, data, 0), kOk);
  }

  // Members are destroyed in reverse order, so the reference held in line is released while the
  // vector list still exists. Keep line declared after vectors.
  Fundal::TOwnedPtr<VantorLib::IVantorVectorsImp> vectors{new VantorLib::IVantorVectorsImp()};
  Planora::ICADDrawingImp drawing;
  Fundal::TRefPtr<VantorLib::IVantorVector> line;
  TMnFormLinkData block;
};

TEST_F(VectorsDrawGrid, CellsComeFromTheEntitysVector) {
  EXPECT_EQ(VectorsTableCell(block, 0, 1), "1");
  EXPECT_EQ(VectorsTableCell(block, 1, 1), "V1");
  EXPECT_EQ(VectorsTableCell(block, 3, 1), "") << "no layer table";
  EXPECT_EQ(VectorsTableCell(block, 5, 1), "   5.0000");
  EXPECT_EQ(VectorsTableCell(block, 6, 1), "   0.0000/   0.0000");
  EXPECT_EQ(VectorsTableCell(block, 7, 1), "+");
  // The flag is set on the vector itself and the block is left untouched, so the change from "+"
  // to "-" shows that the cell is read afresh on each call.
  ASSERT_EQ(line->SetFlag(4, 1), kOk);
  EXPECT_EQ(VectorsTableCell(block, 7, 1), "-");
  // An entity without a vector, and a row beyond the drawing.
  for (int column = 1; column < 8; ++column) EXPECT_EQ(VectorsTableCell(block, column, 2), GetAppMessage(507));
  EXPECT_EQ(VectorsTableCell(block, 1, 3), GetAppMessage(507));
}

// The result of VectorsTableSelect says whether the selection changed, not whether the row is
// selected. The clicks build on one another, so their order matters: removing from an unselected
// row and adding to a selected one both return false.
TEST_F(VectorsDrawGrid, ShiftAddsAltRemovesOnlyOnAChange) {
  struct {
    bool add;
    bool remove;
    bool changed;
    bool selected;
  } const clicks[] = {
      {false, false, false, false}, {false, true, false, false}, {true, false, true, true},
      {true, false, false, true},   {false, true, true, false},
  };
  for (const auto& c : clicks) {
    EXPECT_EQ(VectorsTableSelect(block, 1, c.add, c.remove), c.changed);
    EXPECT_EQ(VectorsTableRowSelected(block, 1), c.selected);
  }
  EXPECT_FALSE(VectorsTableSelect(block, 0, true, false)) << "the heading row";
  EXPECT_FALSE(VectorsTableRowSelected(block, 2));
}

TEST_F(VectorsDrawGrid, AShiftClickInTheWindowsTableSelectsTheEntity) {
  QMainWindow window;
  BuildMainFormControls(window);
  InstallDataTables(window);
  auto& table = *window.findChild<QTableWidget*>("VectorsDrawGrid");
  EXPECT_EQ(table.columnCount(), 8);
  table.setRowCount(2);
  // The window is never shown, so the table gets its size by hand, with room for the row that is
  // clicked.
  table.resize(600, 200);
  QWidget owner;
  TMainFormDataLinker& linker = MainFormDataLinker();
  // The form has to be registered before it can be given its data and made active. The clicks
  // below carry no block of their own, so the table reaches the drawing through the active form.
  ASSERT_TRUE(linker.AddForm(&owner));
  block.srcImage = reinterpret_cast<VantorLib::IVantorSrcImage*>(&owner); // a source-image window; not read here
  ASSERT_TRUE(linker.SetLinkData(&owner, 0, block));
  ASSERT_TRUE(linker.SetActiveForm(&owner, false));
  // Qt does not count the heading, so its row 0 is row 1 for the cell functions. The position is
  // in viewport coordinates, 5 pixels below the row's top edge.
  const QPoint firstRow(20, table.rowViewportPosition(0) + 5);
  QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::ShiftModifier, firstRow);
  EXPECT_TRUE(VectorsTableRowSelected(block, 1));
  QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, firstRow);
  EXPECT_TRUE(VectorsTableRowSelected(block, 1)) << "a plain click keeps the selection";
  QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::AltModifier, firstRow);
  EXPECT_FALSE(VectorsTableRowSelected(block, 1));
  // The linker is not owned by this test, so the form is taken out before owner is destroyed.
  EXPECT_TRUE(linker.RemoveForm(&owner));
}

// The lengths of the project's own lines are metres: a vanishing line's on the photograph, a known
// measure's before the image is georeferenced, a computed one's once computed so; under the heading's
// pixels they say so. The vectors' lengths are the image's. All were shown bare under "[m]".
TEST_F(VectorsDrawGrid, LengthsInAnotherUnitThanTheImagesSayTheirOwn) {
  const VantorTesting::TShippedMessages messages("ENG");
  VantorLib::Testing::TRectifiedRig rig;
  // This local record hides the fixture's line, which is the vector behind row 1.
  VantorLib::VantorSrcCadente line{};
  line.size = sizeof line;
  std::strcpy(line.code, "VL1");
  line.length = 4;
  uint32_t index = 0;
  ASSERT_EQ(rig.source->AddCadente(&line, &index), kOk);
  // The record is read back for its id, since AddCadente hands out an index while the entity's
  // application data needs the id.
  ASSERT_EQ(rig.source->GetCadente(index, &line), kOk);
  AddMeasure(*rig.rectified, /*known=*/true, "K", 2.5);
  AddMeasure(*rig.rectified, /*known=*/false, "C", 2.5, VantorLib::kMeasureInMetres);
  VantorLib::VantorRctfdMeasure known{}, computed{};
  known.size = computed.size = sizeof known;
  ASSERT_EQ(rig.rectified->GetKnownMeasure(0, &known), kOk);
  ASSERT_EQ(rig.rectified->GetComputedMeasure(0, &computed), kOk);
  // The fixture's entities already take rows 1 and 2.
  Add(Planora::kCADKindLine, 5000, line.id);     // row 3
  Add(Planora::kCADKindLine, 5001, known.id);    // row 4
  Add(Planora::kCADKindLine, 5002, computed.id); // row 5

  block.srcImage = rig.source.get();
  EXPECT_EQ(VectorsTableCell(block, 5, 1), "   5.0000") << "the vector's, in the image's pixels";
  EXPECT_EQ(VectorsTableCell(block, 5, 3), "4.0000 m") << "the photograph's line";
  // Rows 4 and 5 refer to measures of the rectified image, so that image must be in the block
  // before they are read.
  block.rectifiedImage = rig.rectified;
  EXPECT_EQ(VectorsTableCell(block, 5, 4), "2.5000 m");
  EXPECT_EQ(VectorsTableCell(block, 5, 5), "2.5000 m");
  // Once the image is in metres the suffix has nothing left to tell apart, so "2.5000 m" becomes
  // "2.5000".
  ASSERT_EQ(rig.rectified->SetRotoTrans(Testing::MakeTransform({{0, 0}, {100, 0}, {0, 100}}).get()), kOk);
  EXPECT_EQ(VectorsTableCell(block, 5, 1), "   5.0000") << "the vector's, in metres now";
  EXPECT_EQ(VectorsTableCell(block, 5, 4), "2.5000");
  EXPECT_EQ(VectorsTableCell(block, 5, 5), "2.5000");
}

// The Vectors table heads its lengths, areas and heights in the active image's unit, as the Measures
// table its lengths: pixels (and square pixels) until the image is georeferenced, metres after. They
// stayed "[m]" and "[m²]" over pixels.
TEST_F(VectorsDrawGrid, TheUnitHeadingsFollowTheImage) {
  const VantorTesting::TShippedMessages messages("ENG");
  QMainWindow window;
  BuildMainFormControls(window);
  InstallDataTables(window);
  auto& table = *window.findChild<QTableWidget*>("VectorsDrawGrid");
  // Reads the header items at each call, so the same lambda serves before and after the unit
  // changes.
  const auto headings = [&] {
    std::vector<std::string> texts;
    for (int column = 4; column <= 6; ++column) texts.push_back(table.horizontalHeaderItem(column)->text().toStdString());
    return texts;
  };
  VantorLib::Testing::TRectifiedRig rig;
  block.rectifiedImage = rig.rectified;
  FollowImageUnit(window, block);
  EXPECT_EQ(headings(), (std::vector<std::string>{"Area [pixels²]", "Length [pixels]", "Z/Elevation [pixels]"}));
  ASSERT_EQ(rig.rectified->SetRotoTrans(Testing::MakeTransform({{0, 0}, {100, 0}, {0, 100}}).get()), kOk);
  // Called again after the transform is set, because this call is what rewrites the headings; it
  // covers the Measures table as well as this one.
  FollowImageUnit(window, block);
  EXPECT_EQ(headings(), (std::vector<std::string>{"Area [m²]", "Length [m]", "Z/Elevation [m]"}));
  EXPECT_EQ(window.findChild<QTableWidget*>("MeasuresDrawGrid")->horizontalHeaderItem(3)->text(), "Length [m]");
  // The size hint is the width a heading needs to show in full, so this fails if a column is left
  // narrower than its new text.
  for (int column = 0; column < table.columnCount(); ++column)
    EXPECT_GE(table.columnWidth(column), table.horizontalHeader()->sectionSizeHint(column)) << "no heading cut";
}

// An id of 0 means the kind has no name. Ids cannot be worked out from the kind by an offset: 2
// gives 6603 and 3 gives 6602. Kind 4 has its own message for sub-kind 1 and shares 6601 between 0
// and 2, while kind 9 is named for sub-kinds 1 and 2 but not for 0 or 3. Kinds outside 2 to 16
// give 0.
TEST(VectorTypeNameId, EachKindAndSubKindHasItsMessage) {
  struct Row {
    int32_t kind;
    int32_t subKind;
    uint32_t id;
  };
  const Row rows[] = {
      {0, 0, 0},     {1, 0, 0},     {2, 0, 6603},  {3, 0, 6602},  {4, 1, 6600},  {4, 0, 6601},
      {4, 2, 6601},  {5, 0, 6604},  {6, 0, 6605},  {7, 0, 6606},  {8, 0, 6607},  {9, 1, 6608},
      {9, 2, 6609},  {9, 0, 0},     {9, 3, 0},     {10, 0, 6610}, {11, 0, 6611}, {12, 0, 6612},
      {13, 0, 6613}, {14, 0, 6614}, {15, 0, 6615}, {16, 0, 6616}, {17, 0, 0},    {-1, 0, 0},
      {1000, 0, 0},
  };
  for (const Row& row : rows)
    EXPECT_EQ(VectorTypeNameId(VantorLib::VantorVectorKind{row.kind, row.subKind}), row.id)
        << row.kind << "/" << row.subKind;
}

TEST(VectorTypeName, ShowsTheMessageOfTheCurrentLanguageOrAQuestionMark) {
  const VantorTesting::TInstallTree tree;
  // The settings must be written before the globals are loaded from the tree. Language=1 selects
  // the entry Language1, here ENG.
  tree.Write("Ortivex.ini", "[StartUp]\nLanguage=1\nLanguage1=English|ENG\nLanguage2=Italiano|ITA\n");
  const VantorTesting::TLoadedGlobals loaded(tree);
  EXPECT_EQ(VectorTypeName({VantorLib::kVectorLine, 0}), "Line");
  EXPECT_EQ(VectorTypeName({VantorLib::kVectorPolygon, 1}), "Main polygon");
  EXPECT_EQ(VectorTypeName({VantorLib::kVectorKind15, 0}), "Vector 15");
  // Kind 9 with sub-kind 0 has message id 0, which is shown as "?". The loop below skips it for
  // that reason.
  EXPECT_EQ(VectorTypeName({VantorLib::kVectorKind9, 0}), "?");
  EXPECT_EQ(VectorTypeName({VantorLib::kVectorKind17, 0}), "?");
  for (int32_t kind = 2; kind <= 16; ++kind) {
    if (kind == VantorLib::kVectorKind9) continue;
    EXPECT_NE(VectorTypeName({kind, 0}), "") << "every named kind is in the shipped messages: " << kind;
  }
}

TEST_F(VectorsDrawGrid, TheKindColumnNamesTheVectorsKind) {
  const VantorTesting::TInstallTree tree;
  // Language=2 selects Italian, so "Linea" shows that the column takes its text from the loaded
  // language.
  tree.Write("Ortivex.ini", "[StartUp]\nLanguage=2\nLanguage1=English|ENG\nLanguage2=Italiano|ITA\n");
  const VantorTesting::TLoadedGlobals loaded(tree);
  EXPECT_EQ(VectorsTableCell(block, 2, 1), "Linea");
  EXPECT_EQ(VectorsTableCell(block, 2, 2), GetAppMessage(507)) << "an entity without a vector";
}

} // namespace
