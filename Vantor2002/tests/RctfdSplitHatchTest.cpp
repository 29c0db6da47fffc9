// Splitting the selected figures of a rectified-image window along a selected line, checked against
// shapely's split, and hatching the region the selection bounds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QDialog>
#include <gtest/gtest.h>

#include "Contara/ITaggedValSet.h"
#include "DialogTestShell.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "HatchRegistryFixture.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "Planora/ICADEntityHatch.h"
#include "Planora/ICADEntityHatchImp.h"
#include "RctfdFormRig.h"
#include "ShapelySplit.h"
#include "TProjectFormFixtures.h"
#include "TScriptedDialogService.h"
#include "VantorLib/IVantorLayers.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectorHatch.h"
#include "VantorLib/IVantorVectorHatchImp.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorVectorTypes.h"
#include "dialogs/THatchSetupDlg.h"
#include "imagewindows/SelectionCommands.h"
#include "imagewindows/VectorEntities.h"
#include "shell/TMainFormDataLinker.h"

namespace Vantor {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;
using Testing::CentimetreWorldOf;
using Testing::EntityTagsOf;
using Testing::SelectWhere;
using Testing::TDisplayUpdate;
using Testing::TRctfdFormRig;
using VantorLib::IVantorVector;
using VantorLib::Testing::VerticesOf;
using VantorTesting::Describe;
using VantorTesting::SameVertexSet;
using VantorTesting::ShapelyPieces;
using VantorTesting::SortPieces;
using VantorTesting::TPiece;
using VantorTesting::TScriptedDialogService;

using TVectorRef = Fundal::TRefPtr<IVantorVector>;

constexpr double kTolerance = 1e-9;
constexpr double kSquareMetresPerPixel = 1e-4;
constexpr uint32_t kFigureColor = 0x00FF00;
constexpr int32_t kFigureWidth = 25;
constexpr char kFigureStyle[] = "DASHED";
// The two values differ from each other and from the vertex heights 0.5, 1.5, 2.5 and so on, so a
// piece that mixed them up would fail.
constexpr double kFigureZ = 0.75, kFigureElevation = 1.25;

// The rig's window with a second layer, and vectors a test adds before the drawing is reloaded.
struct TFigureRig {
  // Declared first, so the project behind `vectors` still exists when the destructor releases that
  // pointer.
  TRctfdFormRig rig;
  VantorLib::IVantorVectors* vectors = nullptr;
  uint32_t walls = 0;

  TFigureRig() {
    EXPECT_EQ(rig.project.rectified->GetVectors(&vectors), kOk);
    VantorLib::IVantorLayers* layers = nullptr;
    EXPECT_EQ(vectors->GetLayers(&layers), kOk);
    for (const char* name : {"0", "Walls"}) {
      VantorLib::VantorLayerSettings layer{};
      layer.size = sizeof layer;
      std::snprintf(layer.name, sizeof layer.name, "%s", name);
      layer.flags = VantorLib::kLayerVisible | VantorLib::kLayerPrintable;
      std::snprintf(layer.lineStyle, sizeof layer.lineStyle, "CONTINUOUS");
      layer.lineStyleScale = 1;
      layer.lineWidth = 1;
      // Both calls write to `walls`, so it ends up holding what the last one answered, the "Walls"
      // layer. Another layer added after it would change what the figures are put on.
      EXPECT_EQ(layers->AddLayer(&layer, &walls), kOk);
    }
    layers->Release();
  }
  ~TFigureRig() { vectors->Release(); }
  TFigureRig(const TFigureRig&) = delete;
  TFigureRig& operator=(const TFigureRig&) = delete;

  // A vector of `kind` through `points` (world through the window's transform), styled as the figures
  // of these tests when `styled` (then vertex i keeps its own z 0.5 + i); answers its runtime identifier.
  uintptr_t Add(int32_t kind, const std::vector<T_POINT2D>& points, bool styled = false) {
    const VantorLib::VantorVectorKind k{kind, 0};
    IVantorVector* made = nullptr;
    uintptr_t id = 0;
    EXPECT_EQ(vectors->NewVector(&k, &made, nullptr, &id), kOk);
    if (styled) {
      // Its vertices keep their own Z; the pieces must too.
      made->SetFlag(VantorLib::kVectorOwnZ, 1);
      made->SetFlag(VantorLib::kVectorFlag4, 1);
      made->SetZ(kFigureZ);
      made->SetElevation(kFigureElevation);
      made->SetColor(kFigureColor);
      made->SetLayerIndex(walls);
      made->SetLineStyleName(kFigureStyle);
      made->SetLineWidth(kFigureWidth);
    }
    for (size_t i = 0; i < points.size(); ++i) {
      const T_POINT2D w = CentimetreWorldOf(points[i]);
      const VantorLib::VantorVectorVertex v{sizeof v, points[i], {w.x, w.y, 0.5 + static_cast<double>(i)}};
      EXPECT_EQ(made->AddVtx(&v, nullptr), kOk);
    }
    // Only the reference from NewVector is given up; the project's collection keeps the vector.
    // Tests hold the identifier instead of a pointer, so they can ask later whether the vector
    // still exists.
    made->Release();
    return id;
  }
  // The drawing made again from the project, as a window opened on it shows it.
  void Reload() const { rig.form->RebuildDisplayList(1); }
  // Answers an empty reference when no vector has this identifier, which is how the tests see that
  // a figure was deleted. Adopt takes over the reference the lookup handed out, so nothing has to
  // be released by hand.
  TVectorRef Vector(uintptr_t id) const {
    IVantorVector* vector = nullptr;
    if (vectors->GetVectorByRuntimeID(id, &vector) != kOk) return {};
    return TVectorRef::Adopt(vector);
  }
  std::vector<uintptr_t> RuntimeIds() const {
    uint32_t n = 0;
    vectors->GetCount(&n);
    std::vector<uintptr_t> ids(n);
    for (uint32_t i = 0; i < n; ++i) vectors->RuntimeIDByIndex(i, &ids[i]);
    return ids;
  }
  uint32_t Selected() const {
    uint32_t n = 0;
    rig.form->Drawing()->GetSelectedCount(&n);
    return n;
  }
  // Selects the entities of the vectors in this order.
  void Select(std::initializer_list<uintptr_t> ids) const {
    // One pass over the drawing for each identifier. A single pass for the whole list would select
    // in drawing order and lose the order the caller asked for, on which the choice of the
    // splitting line depends. Earlier selections stay, so calls add up.
    for (const uintptr_t id : ids)
      SelectWhere(rig.form->Drawing(), [id](const TEntityTag& t) { return t.data == id; });
  }
};

// -- Split ------------------------------------------------------------------------------------------------

struct TSplitRow {
  const char* name;
  int32_t kind; // of the figure's vector
  std::vector<T_POINT2D> figure;
  T_POINT2D a, b; // the splitting line
};

// A rectangle far from every splitting line of the table.
const std::vector<T_POINT2D> kMissed = {{350, 250}, {390, 250}, {390, 290}, {350, 290}};

TEST(DoCmd_SplitByRay, PiecesMatchShapelyAndKeepTheFigureLook) {
  // The line cuts the rectangle's two horizontal sides, near x = 101.7 and x = 105.6, which makes
  // two pieces. It crosses the open polyline's three segments, for four pieces. It goes through
  // both arms of the U, leaving the base and two arm tops. It meets the line vector at (50, 40),
  // for two pieces.
  const TSplitRow rows[] = {
      {"rectangle", VantorLib::kVectorRectangle, {{50, 50}, {150, 50}, {150, 120}, {50, 120}}, {100, 20}, {110, 200}},
      {"open polyline", VantorLib::kVectorPolyline, {{20, 200}, {80, 260}, {140, 200}, {200, 260}}, {0, 230}, {300, 231}},
      {"U-shaped polygon",
       VantorLib::kVectorPolygon,
       {{200, 20}, {300, 20}, {300, 120}, {270, 120}, {270, 50}, {230, 50}, {230, 120}, {200, 120}},
       {180, 90},
       {320, 95}},
      {"line vector", VantorLib::kVectorLine, {{10, 10}, {90, 70}}, {10, 60}, {90, 20}},
  };
  for (const TSplitRow& row : rows) {
    SCOPED_TRACE(row.name);
    // A new rig for each row, so no piece of an earlier row can be counted.
    TFigureRig s;
    const uintptr_t ray = s.Add(VantorLib::kVectorLine, {row.a, row.b});
    // Only this figure is styled; the splitting line and the missed rectangle keep the defaults. A
    // piece that took its look from either of them would fail the checks below.
    const uintptr_t figure = s.Add(row.kind, row.figure, true);
    const uintptr_t missed = s.Add(VantorLib::kVectorRectangle, kMissed);
    s.Reload();
    const std::vector<uintptr_t> before = s.RuntimeIds();
    // The line first: the first selected line is the one that splits.
    s.Select({ray, figure, missed});
    ASSERT_EQ(s.Selected(), 3u);
    // Drops what the reload and the selection recorded, so the checks below see only the command's
    // own requests.
    s.rig.form->displayUpdates.clear();
    s.rig.tools->selected.clear();

    s.rig.form->DoCmd_SplitByRay();

    EXPECT_EQ(s.rig.tools->selected.front(), "_select");
    EXPECT_FALSE(s.Vector(figure)) << "the split figure is deleted";
    ASSERT_TRUE(s.Vector(ray));
    ASSERT_TRUE(s.Vector(missed));
    // The missed rectangle was selected as well, but the line does not cross it, so it keeps its
    // four vertices.
    EXPECT_EQ(VerticesOf(*s.Vector(missed).get()).size(), kMissed.size());
    EXPECT_EQ(s.Selected(), 0u);
    // Pieces of a rectangle are expected as polygons, since a slanted cut leaves no rectangle, and
    // pieces of a line vector as polylines.
    const bool closed = row.kind != VantorLib::kVectorPolyline && row.kind != VantorLib::kVectorLine;

    // The pieces are the vectors that were not there before.
    std::vector<TPiece> ours;
    std::vector<uintptr_t> pieceIds;
    for (const uintptr_t id : s.RuntimeIds()) {
      if (std::find(before.begin(), before.end(), id) != before.end()) continue;
      pieceIds.push_back(id);
      const TVectorRef piece = s.Vector(id);
      VantorLib::VantorVectorKind kind{};
      piece->GetKind(&kind);
      EXPECT_EQ(kind.kind, closed ? VantorLib::kVectorPolygon : VantorLib::kVectorPolyline);
      uint32_t color = 0, layer = 0;
      int32_t width = 0;
      char style[256] = {};
      piece->GetColor(&color);
      piece->GetLayerIndex(&layer);
      piece->GetLineWidth(&width);
      piece->GetLineStyleName(style, nullptr);
      EXPECT_EQ(color, kFigureColor);
      EXPECT_EQ(layer, s.walls);
      EXPECT_EQ(width, kFigureWidth);
      EXPECT_STREQ(style, kFigureStyle);
      double z = 0, elevation = 0;
      piece->GetZ(&z);
      piece->GetElevation(&elevation);
      EXPECT_EQ(z, kFigureZ);
      EXPECT_EQ(elevation, kFigureElevation);
      EXPECT_EQ(piece->CheckFlag(VantorLib::kVectorOwnZ | VantorLib::kVectorFlag4), kOk);
      TPiece mine;
      for (const VantorLib::VantorVectorVertex& v : VerticesOf(*piece.get())) {
        mine.points.push_back(v.image);
        // World points through the window's transform; a vertex of the figure keeps its Z.
        const T_POINT2D w = CentimetreWorldOf(v.image);
        EXPECT_NEAR(v.world.x, w.x, kTolerance);
        EXPECT_NEAR(v.world.y, w.y, kTolerance);
        // Corners are found by exact comparison: (150, 120) of the rectangle is vertex 2 and must
        // still have z 2.5. A point made by the cut equals no corner of the figure, so its height
        // is not compared.
        for (size_t i = 0; i < row.figure.size(); ++i) {
          if (v.image.x == row.figure[i].x && v.image.y == row.figure[i].y) {
            EXPECT_EQ(v.world.z, 0.5 + static_cast<double>(i));
          }
        }
      }
      // The piece's own measure is in the world: 0.01 m a pixel.
      if (closed) {
        EXPECT_EQ(piece->GetArea(&mine.area), kOk);
      }
      // GetArea answers in square metres, while shapely is given the figure in pixels. Dividing by
      // 1e-4 brings both to square pixels before they are sorted and compared.
      mine.area /= kSquareMetresPerPixel;
      ours.push_back(mine);
    }
    std::vector<TPiece> theirs = ShapelyPieces(closed, row.a, row.b, row.figure);
    // Fewer than two pieces would mean that the row's line does not cut its figure, and the
    // comparison would prove nothing.
    ASSERT_GE(theirs.size(), 2u);
    // Stops the test on a difference, because the loop below uses one index for both lists.
    ASSERT_EQ(ours.size(), theirs.size());
    // The command and shapely may list the same pieces in different orders, so both lists are
    // sorted by the same rule before they are paired by index.
    SortPieces(ours);
    SortPieces(theirs);
    for (size_t i = 0; i < ours.size(); ++i) {
      // Turned back into square metres, so the tolerance of 1e-9 applies to world areas; that is
      // 1e-5 of a square pixel.
      EXPECT_NEAR(ours[i].area * kSquareMetresPerPixel, theirs[i].area * kSquareMetresPerPixel, kTolerance) << i;
      EXPECT_TRUE(SameVertexSet(ours[i].points, theirs[i].points, kTolerance))
          << "piece " << i << ": ours " << Describe(ours[i].points) << "shapely " << Describe(theirs[i].points);
    }

    // Each piece has its entity, recorded unselected; the line and the missed figure were unselected
    // before they were recorded again.
    for (const uintptr_t id : pieceIds) {
      const auto tags = EntityTagsOf(s.rig.form->Drawing());
      // The application identifier tells a closed piece from an open one, as both are polyline
      // entities. The count must be exactly one: none would leave the piece invisible, and two
      // would draw it twice.
      EXPECT_EQ(std::count_if(tags.begin(), tags.end(),
                              [&](const TEntityTag& t) {
                                return t.data == id && t.kind == Planora::kCADKindPolyline &&
                                       t.appId == (closed ? kAppIdClosedPolygon : kAppIdOpenPolyline);
                              }),
                1);
    }
    // New pieces are expected with mode 0, and the line and the missed rectangle, which were in
    // the drawing before, with mode 1. The split figure is in neither count.
    size_t recordedPieces = 0, keptRecorded = 0;
    for (const TDisplayUpdate& u : s.rig.form->displayUpdates) {
      if (std::find(pieceIds.begin(), pieceIds.end(), u.data) != pieceIds.end() && u.mode == 0) ++recordedPieces;
      if ((u.data == ray || u.data == missed) && u.mode == 1) ++keptRecorded;
      if (u.mode == 0 || u.mode == 1) {
        EXPECT_FALSE(u.selected) << "mode " << u.mode << " of " << u.data;
      }
    }
    // With the count above, this makes one mode 0 request for each piece on the whole; a repeated
    // request would make the sum too large.
    EXPECT_EQ(recordedPieces, pieceIds.size());
    EXPECT_EQ(keptRecorded, 2u);
  }
}

// In the first two rows one entity is selected, which is too few. The third has two, so only the
// missing line can stop the command. A refusal must leave the vectors and the selection as they
// were.
TEST(DoCmd_SplitByRay, NeedsTwoSelectedEntitiesAndALine) {
  struct TRow {
    const char* name;
    bool withRay, withFigure, withMissed;
  };
  for (const TRow& row : {TRow{"the figure alone", false, true, false}, TRow{"the line alone", true, false, false},
                          TRow{"two figures, no line", false, true, true}}) {
    SCOPED_TRACE(row.name);
    TFigureRig s;
    const uintptr_t ray = s.Add(VantorLib::kVectorLine, {{100, 20}, {110, 200}});
    const uintptr_t figure = s.Add(VantorLib::kVectorRectangle, {{50, 50}, {150, 50}, {150, 120}, {50, 120}});
    const uintptr_t missed = s.Add(VantorLib::kVectorRectangle, kMissed);
    s.Reload();
    const std::vector<uintptr_t> before = s.RuntimeIds();
    if (row.withRay) s.Select({ray});
    if (row.withFigure) s.Select({figure});
    if (row.withMissed) s.Select({missed});
    // Taken after the selections and compared after the command, because a split that goes through
    // clears the selection.
    const uint32_t selected = s.Selected();
    s.rig.form->DoCmd_SplitByRay();
    EXPECT_EQ(s.RuntimeIds(), before);
    EXPECT_EQ(s.Selected(), selected);
  }
}

// -- Hatch ------------------------------------------------------------------------------------------------

const VantorTesting::TPatternFiles kPatterns = {
    {"Lines", "*LINES, Lines\n0, 0,0, 0,.125\n*Solid, Solid fill\n45, 0,0, 0,.125\n"}};

// A started shell (message ids as texts) and a hatch registry of two patterns, under the window.
struct THatchRig {
  // The shell and the registry come before the window, so they exist when it is built and, as
  // members end in reverse order, are still there when it closes.
  VantorTesting::TDialogShell shell;
  VantorTesting::THatchRegistryOf registry{kPatterns};
  TFigureRig s;
  uintptr_t rectangle = 0;

  THatchRig() {
    rectangle = s.Add(VantorLib::kVectorRectangle, {{50, 50}, {150, 50}, {150, 120}, {50, 120}});
    s.Reload();
    // The height a new hatch should take from the document; the fill mode test looks for this 3.25
    // in the vector it gets.
    s.rig.form->DocumentSettings()->RepFloatValue(kDocSettingDefaultZ, 3.25);
  }
  std::vector<TEntityTag> Hatches() const {
    std::vector<TEntityTag> out;
    for (const TEntityTag& t : EntityTagsOf(s.rig.form->Drawing()))
      if (t.kind == Planora::kCADKindHatch) out.push_back(t);
    return out;
  }
};

// Runs the command once for each choice of the set-up dialog and follows the result through the
// vector, its boundary, its entity and a reload.
TEST(DoCmd_Hatch, FillModeAndPatternOfTheChoicesOnTheSelectedBoundary) {
  struct TRow {
    uint8_t choice;
    uint32_t fillMode;
    const char* pattern;
    bool solid;
  };
  // Choice 0 stays fill mode 0, and choices 1 to 5 become the next higher number, so choice 3
  // gives mode 4. Mode 1 comes from none of them. Choices 1 and 5 use the solid pattern and must
  // answer as solid fills.
  const TRow rows[] = {{0, 0, "LINES", false}, {1, 2, "Solid", true}, {2, 3, "LINES", false},
                       {3, 4, "LINES", false}, {4, 5, "LINES", false}, {5, 6, "Solid", true}};
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.choice);
    THatchRig h;
    // A control point beside the rectangle bounds nothing; the rectangle does.
    h.s.Select({h.rectangle});
    SelectWhere(h.s.rig.form->Drawing(),
                [](const TEntityTag& t) { return t.kind == Planora::kCADKindPoint && t.appId == kAppIdControlPoint; });
    const std::vector<uintptr_t> before = h.s.RuntimeIds();
    TScriptedDialogService service;
    // Stands in for the user: it runs in place of the modal dialog, fills in the choices and
    // accepts. The choices live outside the test and outlast a row, so the fields checked below
    // are set anew each time.
    service.ExpectRunModal([&](QDialog& dialog) {
      EXPECT_NE(dynamic_cast<THatchSetupDlg*>(&dialog), nullptr);
      HatchSetupChoices.HatchID = h.registry.IdOf(row.pattern);
      HatchSetupChoices.FillMode = row.choice;
      HatchSetupChoices.Angle = 0.25;
      HatchSetupChoices.HatchScale = 2;
      HatchSetupChoices.Associative = 0;
      return kModalOk;
    });
    h.s.rig.form->displayUpdates.clear();

    h.s.rig.form->DoCmd_Hatch();

    const std::vector<uintptr_t> after = h.s.RuntimeIds();
    // Exactly one vector may be added. The lines below take it from the end of the list, and the
    // cast to a hatch would fail if something else stood there.
    ASSERT_EQ(after.size(), before.size() + 1);
    const TVectorRef made = h.s.Vector(after.back());
    auto* hatch = Fundal::CastTo<VantorLib::IVantorVectorHatch, VantorLib::IVantorVectorHatchImp>(made.get());
    ASSERT_NE(hatch, nullptr);
    // The mode starts at 99, which no row expects. Starting at 0, the first row would pass even if
    // the call wrote nothing.
    uint32_t mode = 99, paths = 0;
    hatch->GetHatchFillMode(&mode);
    EXPECT_EQ(mode, row.fillMode);
    EXPECT_EQ(hatch->IsSolidFill() == kOk, row.solid);
    if (!row.solid) {
      char name[64] = {};
      hatch->GetHatchName(name, nullptr);
      EXPECT_STREQ(name, row.pattern);
    }
    double value = 0;
    hatch->GetHatchAngle(&value);
    EXPECT_EQ(value, 0.25);
    hatch->GetHatchScaleFactor(&value);
    EXPECT_EQ(value, 2);
    // The dialog's choice was Associative = 0, so any answer but kOk is right here.
    EXPECT_NE(hatch->IsAssociative(), kOk);
    made->GetZ(&value);
    EXPECT_EQ(value, 3.25);
    // One boundary: the rectangle's vector.
    hatch->GetPathVectorCount(&paths);
    ASSERT_EQ(paths, 1u);
    // The two start with different values, so they cannot come out equal if neither call writes
    // its result.
    VantorLib::VantorVectorUniqueID_Dymmy boundary = 0, rectangle = 1;
    hatch->GetPathVectorID(0, &boundary);
    h.s.vectors->UniqueIDByRuntimeID(h.rectangle, &rectangle);
    EXPECT_EQ(boundary, rectangle);
    // Its entity, recorded into the display list, stands for the new vector.
    const std::vector<TEntityTag> hatches = h.Hatches();
    ASSERT_EQ(hatches.size(), 1u);
    EXPECT_EQ(hatches[0].appId, kAppIdVector);
    EXPECT_EQ(hatches[0].data, after.back());
    // Checked first, because back() on an empty list is undefined.
    ASSERT_FALSE(h.s.rig.form->displayUpdates.empty());
    EXPECT_EQ(h.s.rig.form->displayUpdates.back().kind, Planora::kCADKindHatch);
    EXPECT_EQ(h.s.rig.form->displayUpdates.back().mode, 0);
    // The vector shows the same hatch after a reload.
    h.s.Reload();
    // The reload draws from the project again, so the hatch must be stored in the vector itself;
    // one hatch also shows that the reload did not add a second.
    EXPECT_EQ(h.Hatches().size(), 1u);
  }
}

// Three ways to end without a hatch. In none of them may a vector or a hatch entity be left
// behind, even when the dialog was accepted and the boundary turned out to be missing.
TEST(DoCmd_Hatch, RefusedWithoutSelectionOrBoundaryAndLeavesNothing) {
  struct TRow {
    const char* name;
    bool selectPoint; // a control point alone: no vector to bound the hatch
    bool dialogShown;
    bool ok;
    std::vector<std::string> boxes;
  };
  // With nothing selected the command refuses before the dialog, with a box. With only a control
  // point the dialog is accepted and the box comes afterwards. Cancelling shows the dialog and no
  // box. The box texts are message identifiers, one to a line.
  const TRow rows[] = {
      {"nothing selected", false, false, false, {"#5370\n#5371\n#5372\n#5373"}},
      {"no boundary", true, true, true, {"#5374\n#5375\n#5376\n#5377"}},
      {"set-up cancelled", true, true, false, {}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    THatchRig h;
    if (row.selectPoint)
      SelectWhere(h.s.rig.form->Drawing(),
                  [](const TEntityTag& t) { return t.kind == Planora::kCADKindPoint && t.appId == kAppIdControlPoint; });
    const std::vector<uintptr_t> before = h.s.RuntimeIds();
    TScriptedDialogService service;
    if (row.dialogShown) {
      service.ExpectRunModal([&](QDialog&) {
        // Set even when the dialog is cancelled, so the last two rows differ only in the answer
        // the dialog gives.
        HatchSetupChoices.HatchID = h.registry.IdOf("LINES");
        return row.ok ? kModalOk : kModalCancel;
      });
    }
    if (!row.boxes.empty()) service.ExpectMessageBox(Win32::IDOK);

    h.s.rig.form->DoCmd_Hatch();

    EXPECT_EQ(h.s.RuntimeIds(), before);
    EXPECT_TRUE(h.Hatches().empty());
    // Also covers the cancelled row: its list is empty, so a box shown there would fail.
    EXPECT_EQ(VantorTesting::BoxTexts(service), row.boxes);
    if (!row.boxes.empty()) {
      ASSERT_FALSE(service.Calls().empty());
      EXPECT_EQ(service.Calls().back().type, Win32::MB_OK | Win32::MB_ICONINFORMATION);
    }
  }
}

} // namespace
} // namespace Vantor
