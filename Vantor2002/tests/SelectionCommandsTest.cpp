// The selection commands over the rectified-image window: the record dialogs walked over the
// selection and the deletion of the selection with its records and vectors.
#include "imagewindows/SelectionCommands.h"

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <QLineEdit>
#include <gtest/gtest.h>

#include "DialogTestShell.h"
#include "Fundal/ResultCodes.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "RctfdFormRig.h"
#include "TScriptedDialogService.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorModelRecords.h"
#include "dialogs/TGCPointEditDlg.h"
#include "dialogs/TVantorDialog.h"
#include "imagewindows/VectorEntities.h"

namespace Vantor {
namespace {

using Fundal::kOk;
using Planora::kCADKindLine;
using Planora::kCADKindPoint;
using Planora::kCADKindPolyline;
using Testing::EntityTagsOf;
using Testing::ForEachEntity;
using Testing::SelectWhere;
using Testing::TDisplayUpdate;
using Testing::TRctfdFormRig;
using VantorTesting::Click;
using VantorTesting::Control;
using VantorTesting::TDialogShell;
using VantorTesting::TScriptedDialogService;
using VantorTesting::TypeText;

// The rig's window with a started shell, so boxes and dialogs show their message ids.
struct TSelectionRig {
  TDialogShell shell;
  TRctfdFormRig rig;

  VantorLib::IVantorRectifiedImage& Image() const { return *rig.project.rectified; }
  Planora::ICADDrawing* Drawing() const { return rig.form->Drawing(); }
  // Counts of control points, known measures, computed measures and vectors.
  std::vector<uint32_t> Counts() const {
    uint32_t points = 0, known = 0, computed = 0, vectors = 0;
    Image().GetGCPointCount(&points);
    Image().GetKnownMeasureCount(&known);
    Image().GetComputedMeasureCount(&computed);
    VantorLib::IVantorVectors* list = nullptr;
    Image().GetVectors(&list);
    list->GetCount(&vectors);
    list->Release();
    return {points, known, computed, vectors};
  }
  VantorLib::VantorRctfdGCPoint Point(uint32_t index) const {
    VantorLib::VantorRctfdGCPoint point{};
    point.size = sizeof point;
    EXPECT_EQ(Image().GetGCPoint(index, &point), kOk);
    return point;
  }
  uint32_t Selected() const {
    uint32_t n = 0;
    Drawing()->GetSelectedCount(&n);
    return n;
  }
};

bool Is(const TEntityTag& tag, uint16_t kind, uint32_t appId) { return tag.kind == kind && tag.appId == appId; }

std::vector<std::tuple<uint16_t, uint32_t, uintptr_t>> Sorted(const std::vector<TEntityTag>& tags) {
  std::vector<std::tuple<uint16_t, uint32_t, uintptr_t>> out;
  for (const TEntityTag& t : tags) out.emplace_back(t.kind, t.appId, t.data);
  std::sort(out.begin(), out.end());
  return out;
}

// -- Delete ---------------------------------------------------------------------------------------------

struct TDeleteRow {
  const char* name;
  bool (*pick)(const TEntityTag&, uintptr_t firstPointId);
  bool reselect;
  std::vector<uint32_t> counts; // control points, known, computed, vectors after
  size_t entitiesLeft;
  size_t groupRemovals; // display-list groups removed one by one
  std::vector<int32_t> rebuilds;
};

TEST(DoCmd_DeleteSelected, RemovesRecordsVectorsAndEntitiesAllAtOnceOrOneByOne) {
  // The rig: 2 control points, a known and a computed measure, a point, a line and a polyline vector.
  const TDeleteRow rows[] = {
      {"all", [](const TEntityTag&, uintptr_t) { return true; }, true, {0, 0, 0, 0}, 0, 0, {0}},
      {"one point, the computed measure and the line vector",
       [](const TEntityTag& t, uintptr_t firstPointId) {
         return Is(t, kCADKindLine, kAppIdComputedMeasure) || Is(t, kCADKindLine, kAppIdLineVector) ||
                (Is(t, kCADKindPoint, kAppIdControlPoint) && t.data == firstPointId);
       },
       false, {1, 1, 0, 2}, 4, 3, {}},
      {"the measures",
       [](const TEntityTag& t, uintptr_t) { return t.kind == kCADKindLine && t.appId != kAppIdLineVector; },
       true, {2, 0, 0, 3}, 5, 2, {}},
  };
  for (const TDeleteRow& row : rows) {
    SCOPED_TRACE(row.name);
    TSelectionRig r;
    ASSERT_EQ(r.Counts(), (std::vector<uint32_t>{2, 1, 1, 3}));
    const uintptr_t firstPointId = r.Point(0).id;
    SelectWhere(r.Drawing(), [&](const TEntityTag& t) { return row.pick(t, firstPointId); });
    r.rig.form->displayUpdates.clear();
    r.rig.form->rebuilds.clear();
    r.rig.tools->selected.clear();

    r.rig.form->DoCmd_DeleteSelected(row.reselect);

    EXPECT_EQ(r.Counts(), row.counts);
    const std::vector<TEntityTag> left = EntityTagsOf(r.Drawing());
    EXPECT_EQ(left.size(), row.entitiesLeft);
    EXPECT_EQ(r.Selected(), 0u);
    size_t removals = 0;
    for (const TDisplayUpdate& u : r.rig.form->displayUpdates) removals += u.mode == 2 ? 1 : 0;
    EXPECT_EQ(removals, row.groupRemovals);
    EXPECT_EQ(r.rig.form->displayUpdates.size(), row.groupRemovals);
    EXPECT_EQ(r.rig.form->rebuilds, row.rebuilds);
    EXPECT_EQ(r.rig.tools->selected, row.reselect ? std::vector<std::string>{"_select"} : std::vector<std::string>{});
    // What the drawing kept is what the project holds: reloading it from the records changes nothing.
    r.rig.form->RebuildDisplayList(1);
    EXPECT_EQ(Sorted(EntityTagsOf(r.Drawing())), Sorted(left));
  }
}

TEST(DoCmd_DeleteSelected, AnEntityWhoseRecordIsGoneStillLeavesTheDrawing) {
  TSelectionRig r;
  const VantorLib::VantorRctfdGCPoint first = r.Point(0);
  ASSERT_EQ(r.Image().DeleteGCPoint(0), kOk); // behind the window's back
  SelectWhere(r.Drawing(), [&](const TEntityTag& t) {
    return Is(t, kCADKindPoint, kAppIdControlPoint) || Is(t, kCADKindPolyline, kAppIdOpenPolyline);
  });
  r.rig.form->DoCmd_DeleteSelected(true);
  // The other control point is deleted by its identifier, not by a position.
  EXPECT_EQ(r.Counts(), (std::vector<uint32_t>{0, 1, 1, 2}));
  for (const TEntityTag& t : EntityTagsOf(r.Drawing())) {
    EXPECT_FALSE(Is(t, kCADKindPoint, kAppIdControlPoint)) << t.data << " after deleting " << first.id;
    EXPECT_FALSE(t.kind == kCADKindPolyline);
  }
}

// -- Edit --------------------------------------------------------------------------------------------------

TEST(DoCmd_EditSelected, CancelEndsTheWalkAndLeavesTheRestUnedited) {
  TSelectionRig r;
  // Both control points, then the known measure, in this order of selection.
  SelectWhere(r.Drawing(), [](const TEntityTag& t) { return Is(t, kCADKindPoint, kAppIdControlPoint); });
  SelectWhere(r.Drawing(), [](const TEntityTag& t) { return Is(t, kCADKindLine, kAppIdKnownMeasure); });
  const VantorLib::VantorRctfdGCPoint second = r.Point(1);
  TScriptedDialogService service;
  service.ExpectDialog<TRctfdGCPointEditDlg>([](TRctfdGCPointEditDlg& dialog) {
    TypeText(dialog, "CodeEdit", "P1");
    TypeText(dialog, "O_Z_Edit", "9.5");
    TypeText(dialog, "P_U_Edit", "77");
    Click(dialog, "OkBtn");
  });
  service.ExpectDialog<TRctfdGCPointEditDlg>([](TRctfdGCPointEditDlg& dialog) { Click(dialog, "CancelButton"); });
  // No third dialog is expected: the known measure's would fail the test.
  r.rig.form->displayUpdates.clear();
  r.rig.tools->selected.clear();

  r.rig.form->DoCmd_EditSelected();

  EXPECT_EQ(r.rig.tools->selected, std::vector<std::string>{"_select"});
  const VantorLib::VantorRctfdGCPoint edited = r.Point(0);
  EXPECT_EQ(edited.objPt.z, 9.5);
  EXPECT_EQ(edited.photoPt.x, 77);
  const VantorLib::VantorRctfdGCPoint kept = r.Point(1);
  EXPECT_EQ(kept.objPt.z, second.objPt.z);
  EXPECT_EQ(kept.photoPt.x, second.photoPt.x);
  // The edited marker moved with its record and was recorded again, once.
  ASSERT_EQ(r.rig.form->displayUpdates.size(), 1u);
  EXPECT_EQ(r.rig.form->displayUpdates[0].mode, 1);
  EXPECT_EQ(r.rig.form->displayUpdates[0].data, edited.id);
  ForEachEntity(r.Drawing(), [&](Planora::ICADEntity& e) {
    const TEntityTag t = TagOf(e);
    if (!Is(t, kCADKindPoint, kAppIdControlPoint) || t.data != edited.id) return;
    Fundal::T_POINT2D p{};
    double z = 0;
    e.GetPoint(0, &p);
    e.GetZ(&z);
    EXPECT_EQ(p.x, 77);
    EXPECT_EQ(z, 9.5);
  });
  // The reload from the records shows the same marker.
  r.rig.form->RebuildDisplayList(1);
  EXPECT_EQ(r.Point(0).photoPt.x, 77);
}

TEST(DoCmd_EditSelected, MeasuresTakeTheirEditedEndPointsAndVectorsAreLeftAlone) {
  for (const uint32_t appId : {kAppIdKnownMeasure, kAppIdComputedMeasure}) {
    SCOPED_TRACE(appId);
    TSelectionRig r;
    // The line vector first: it has no dialog and the walk goes past it.
    SelectWhere(r.Drawing(), [&](const TEntityTag& t) {
      return Is(t, kCADKindLine, kAppIdLineVector) || Is(t, kCADKindLine, appId);
    });
    TScriptedDialogService service;
    // The measure dialogs are plain QDialogs to the meta-object system.
    service.ExpectDialogOfClass(TVantorDialog::staticMetaObject.className(), [appId](QDialog& dialog) {
      TypeText(dialog, "CodeEdit", "M1");
      TypeText(dialog, "P2_U_Edit", "123");
      TypeText(dialog, "P2_V_Edit", "45");
      if (appId == kAppIdKnownMeasure) TypeText(dialog, "LengthEdit", "2.5");
      Click(dialog, "OkBtn");
    });
    r.rig.form->displayUpdates.clear();
    r.rig.form->DoCmd_EditSelected();
    VantorLib::VantorRctfdMeasure measure{};
    measure.size = sizeof measure;
    if (appId == kAppIdKnownMeasure)
      ASSERT_EQ(r.Image().GetKnownMeasure(0, &measure), kOk);
    else
      ASSERT_EQ(r.Image().GetComputedMeasure(0, &measure), kOk);
    EXPECT_EQ(measure.p2.x, 123);
    EXPECT_EQ(measure.p2.y, 45);
    EXPECT_STREQ(measure.code, "M1");
    ASSERT_EQ(r.rig.form->displayUpdates.size(), 1u);
    EXPECT_EQ(r.rig.form->displayUpdates[0].appId, appId);
    EXPECT_EQ(r.rig.form->displayUpdates[0].mode, 1);
  }
}

TEST(DoCmd_EditSelected, AControlPointWhoseRecordIsGoneShowsNoDialog) {
  TSelectionRig r;
  SelectWhere(r.Drawing(), [](const TEntityTag& t) { return Is(t, kCADKindPoint, kAppIdControlPoint); });
  ASSERT_EQ(r.Image().DeleteGCPoint(0), kOk);
  TScriptedDialogService service;
  // Only the remaining point's dialog; cancelling it leaves the record as it was.
  service.ExpectDialog<TRctfdGCPointEditDlg>([](TRctfdGCPointEditDlg& dialog) { Click(dialog, "CancelButton"); });
  const VantorLib::VantorRctfdGCPoint before = r.Point(0);
  r.rig.form->DoCmd_EditSelected();
  EXPECT_EQ(r.Point(0).photoPt.x, before.photoPt.x);
  EXPECT_EQ(service.Calls().size(), 1u);
}

} // namespace
} // namespace Vantor
