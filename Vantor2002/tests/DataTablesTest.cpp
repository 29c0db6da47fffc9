#include "shell/DataTables.h"

#include <cstring>

#include <QMainWindow>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawingImp.h"
#include "Planora/ICADEntity.h"
#include "VantorLib/IVantorVector.h"
#include "VantorProjectFixtures.h"
#include "shell/AppMessages.h"
#include "shell/DataTableViews.h"
#include "shell/MainFormControls.h"
#include "shell/TMainFormDataLinker.h"

namespace {

using namespace Vantor;
using Fundal::kOk;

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
  point.objPt = {1.5, -2.25, 0};
  point.photoPt = {10, 20};
  point.flags = VantorLib::kGCPointNotUsed;
  ASSERT_EQ(rig.rectified->AddGCPoint(&point, nullptr), kOk);
  TMnFormLinkData block;
  block.srcImage = rig.source.get();
  block.rectifiedImage = rig.rectified;
  const std::string expected[] = {"1", "R1", "         1.5000", "        -2.2500", "        10.0000", "        20.0000",
                                  GetAppMessage(508), "?"};
  for (int column = 0; column < 8; ++column) EXPECT_EQ(PointsTableCell(block, column, 1), expected[column]) << column;
  block.rectifiedImage = nullptr;
  EXPECT_EQ(PointsTableCell(block, 1, 1), "S1");
  EXPECT_EQ(PointsTableCell(block, 1, 2), "?") << "beyond the list";
}

TEST(MeasuresDrawGridDrawCell, KnownThenComputedMeasures) {
  VantorLib::Testing::TRectifiedRig rig;
  VantorLib::VantorRctfdMeasure m{};
  m.size = sizeof m;
  m.id = 0xFFFFFFFF;
  std::strcpy(m.code, "K");
  m.length = 2.5;
  ASSERT_EQ(rig.rectified->AddKnownMeasure(&m, nullptr), kOk);
  std::strcpy(m.code, "C");
  m.id = 0xFFFFFFFF;
  ASSERT_EQ(rig.rectified->AddComputedMeasure(&m, nullptr), kOk);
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

class VectorsDrawGrid : public ::testing::Test {
protected:
  void SetUp() override {
    block.vectors = vectors.get();
    block.drawing = &drawing;
    const VantorLib::VantorVectorKind kind{VantorLib::kVectorLine, 0};
    VantorLib::IVantorVector* made = nullptr;
    ASSERT_EQ(vectors->NewVector(&kind, &made, nullptr, nullptr), kOk);
    line = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(made);
    for (const Fundal::T_POINT2D p : {Fundal::T_POINT2D{0, 0}, Fundal::T_POINT2D{3, 4}}) {
      const VantorLib::VantorVectorVertex v{sizeof v, p, {p.x, p.y, 0}};
      ASSERT_EQ(made->AddVtx(&v, nullptr), kOk);
    }
    VantorLib::VantorVectorRuntimeID_Dymmy id = 0;
    ASSERT_EQ(made->GetRuntimeID(&id), kOk);
    Add(Planora::kCADKindLine, 5003, id);
    Add(Planora::kCADKindTriangle, 5000, 0);
  }
  void Add(uint16_t kind, uint32_t appId, uintptr_t data) {
    Planora::ICADEntity* entity = nullptr;
    ASSERT_EQ(drawing.NewEntity(kind, appId, &entity, 0), kOk);
    auto hold = Fundal::TRefPtr<Planora::ICADEntity>::Adopt(entity);
    ASSERT_EQ(entity->SetAppData(0, data, 0), kOk);
  }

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
  ASSERT_EQ(line->SetFlag(4, 1), kOk);
  EXPECT_EQ(VectorsTableCell(block, 7, 1), "-");
  // An entity without a vector, and a row beyond the drawing.
  for (int column = 1; column < 8; ++column) EXPECT_EQ(VectorsTableCell(block, column, 2), GetAppMessage(507));
  EXPECT_EQ(VectorsTableCell(block, 1, 3), GetAppMessage(507));
}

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
  table.resize(600, 200);
  QWidget owner;
  TMainFormDataLinker& linker = MainFormDataLinker();
  ASSERT_TRUE(linker.AddForm(&owner));
  block.srcImage = reinterpret_cast<VantorLib::IVantorSrcImage*>(&owner); // a source-image window; not read here
  ASSERT_TRUE(linker.SetLinkData(&owner, 0, block));
  ASSERT_TRUE(linker.SetActiveForm(&owner, false));
  const QPoint firstRow(20, table.rowViewportPosition(0) + 5);
  QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::ShiftModifier, firstRow);
  EXPECT_TRUE(VectorsTableRowSelected(block, 1));
  QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, firstRow);
  EXPECT_TRUE(VectorsTableRowSelected(block, 1)) << "a plain click keeps the selection";
  QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::AltModifier, firstRow);
  EXPECT_FALSE(VectorsTableRowSelected(block, 1));
  EXPECT_TRUE(linker.RemoveForm(&owner));
}

} // namespace
