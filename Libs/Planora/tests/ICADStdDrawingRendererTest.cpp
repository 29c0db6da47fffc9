// The standard renderer: the frame around every kind and each kind's primitives, read off a recording
// draw target; and the drawing's display walks with their layer rules.
#include "Contara/IPtrList.h"
#include "Contara/IRecList.h"
#include "Pictal/GfxSplinePoints.h"
#include "Pictal/IGfxPtDestination3Imp.h"
#include "Planora/ICADStdDrawingRendererImp.h"
#include "Planora/testing/TRecordingDrawTarget.h"
#include "PlanoraFixtures.h"
#include "Stripel/HatchRecords.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Planora::Testing {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Lines = std::vector<std::string>;

using TargetPtr = Fundal::TOwnedPtr<TRecordingDrawTarget>;

// The list stores the vertex by value (its record size is that of CADEntityPolylineVertex), so
// passing the address of a local is enough.
void AddVertex(ICADEntity* polyline, double x, double y) {
  const CADEntityPolylineVertex vertex{x, y, 0, 0};
  KindOf<CADEntityData_Polyline>(polyline).Vertices->Append(&vertex, nullptr);
}

// Unlike the vertex lists, this one keeps the pointer itself, so each point needs a heap block of
// its own. The block is handed over to the spline and must not be deleted by the caller.
void AddControlPoint(ICADEntity* spline, double x, double y) {
  KindOf<CADEntityData_Spline>(spline).CtrlPoints->Append(new T_POINT2D{x, y}, nullptr);
}

// The third member, the flag, is stored as 0. The flag that reaches the target is worked out by
// the renderer from the path number and the fill mode.
void AddHatchVertex(ICADEntity* hatch, uint32_t path, uint16_t kind, double x, double y) {
  const Stripel::HatchFigurePt vertex{path, kind, 0, x, y};
  KindOf<CADEntityData_Hatch>(hatch).PathVertices->Append(&vertex, nullptr);
}

// One entity and the complete log it must produce. A null setup draws the creator's defaults, and
// registry = false leaves the drawing without a hatch registry.
struct RenderCase {
  const char* name;
  uint32_t kind;
  std::function<void(ICADEntity*)> setup;
  Lines expected;
  bool registry = true;
};

// The frame's colour, width and style lines of an entity with the creator's defaults.
const char* const kColor = "color 0";
const char* const kWidth = "width 0";
const char* const kStyle = "style CONTINUOUS";

// Shared by the entity and by the reference curve, so both sides of the comparison start from the
// same control points.
const std::vector<T_POINT2D> kThreeControlPoints = {{0, 0}, {4, 3}, {8, 0}};

// The lines between the points of the B-spline through `controls` (32 intervals), computed by Pictal
// from a point buffer of its own: what a spline entity with these control points must draw.
Lines BSplineLines(const std::vector<T_POINT2D>& controls, bool closed, uint32_t degree = 3) {
  Fundal::TOwnedPtr<Pictal::IGfxPtDestination3Imp> source(new Pictal::IGfxPtDestination3Imp(0));
  for (const T_POINT2D& p : controls) {
    const Fundal::T_POINT3D p3{p.x, p.y, 0.0};
    source->AddPoint(&p3);
  }
  // Has to be set before CalcSplinePts runs, because the curve is computed from the source buffer
  // and its flags.
  source->SetFlag(Pictal::kGfxPtClosed, closed ? 1 : 0);
  Pictal::IGfxPtDestination3* out = nullptr;
  EXPECT_EQ(Pictal::AllocSplinePtDst(&out), kOk);
  Fundal::TOwnedPtr<Pictal::IGfxPtDestination3> curve(out);
  EXPECT_EQ(Pictal::CalcSplinePts(source.get(), curve.get(), degree, 32), kOk);
  uint32_t count = 0;
  curve->GetCount(&count);
  Lines lines;
  // n points give n - 1 lines. Writing i + 1 < count keeps the loop from wrapping when count is 0,
  // as count - 1 would. No extra line from the last point to the first is added for a closed
  // curve.
  for (uint32_t i = 0; i + 1 < count; ++i) {
    TDrawCall line;
    line.op = TDrawOp::Line;
    Fundal::T_POINT3D a{}, b{};
    curve->GetPoint(i, &a);
    curve->GetPoint(i + 1, &b);
    line.p[0] = {a.x, a.y};
    line.p[1] = {b.x, b.y};
    // Describe gives the same text form as the recording target's log, so the computed lines can
    // be compared as strings.
    lines.push_back(Describe(line));
  }
  // Keeps the comparison meaningful: joining the three control points directly would give 2 lines,
  // so more than 8 shows that a curve really was computed.
  EXPECT_GT(lines.size(), 8u);
  return lines;
}

// The group, frame and primitive lines of an unselected entity with the creator's defaults.
Lines Framed(const Lines& primitives) {
  // The 0 after begin is the selection mark, which is why this frame fits unselected entities
  // only.
  Lines lines = {"begin 0", kColor, kWidth, kStyle};
  lines.insert(lines.end(), primitives.begin(), primitives.end());
  lines.push_back("end");
  return lines;
}

// An entity that draws nothing can show in two ways. An empty expected list means that not even a
// group was opened, as for a one-vertex polyline or a suppressed entity. A begin, frame and end
// without primitives means the group was opened before the renderer found nothing to draw, as for
// an unknown hatch pattern. Points and texts have no style line in their frame. The last number of
// a primitive is 1 when the entity is selected.
std::vector<RenderCase> Cases() {
  return {
      {"SelectedPointNoStyle",
       kCADKindPoint,
       [](ICADEntity* e) {
         const T_POINT2D p{3, 4};
         e->SetPoint(0, &p);
         e->Select(0);
       },
       {"begin 1", kColor, kWidth, "point (3,4) 1", "end"}},
      {"Line", kCADKindLine, nullptr, {"begin 0", kColor, kWidth, kStyle, "line (0,0) (1,1) 0", "end"}},
      {"SelectedLine",
       kCADKindLine,
       [](ICADEntity* e) { e->Select(0); },
       {"begin 1", kColor, kWidth, kStyle, "line (0,0) (1,1) 1", "end"}},
      {"PolylineOneVertexDrawsNothing", kCADKindPolyline, [](ICADEntity* e) { AddVertex(e, 1, 1); }, {}},
      {"ClosedPolylineOfTwoDrawsOneSegment",
       kCADKindPolyline,
       [](ICADEntity* e) {
         AddVertex(e, 0, 0);
         AddVertex(e, 2, 0);
         // Closing two vertices would only retrace the segment back from (2,0) to (0,0), so the
         // flag adds no second line.
         e->ChangeFlag(kCADFlagClosed, 1);
       },
       {"begin 0", kColor, kWidth, kStyle, "line (0,0) (2,0) 0", "end"}},
      {"ClosedPolylineOfThreeDrawsThree",
       kCADKindPolyline,
       [](ICADEntity* e) {
         AddVertex(e, 0, 0);
         AddVertex(e, 2, 0);
         AddVertex(e, 2, 2);
         // With three vertices the flag adds the line from the last one, (2,2), back to the first,
         // (0,0).
         e->ChangeFlag(kCADFlagClosed, 1);
       },
       {"begin 0", kColor, kWidth, kStyle, "line (0,0) (2,0) 0", "line (2,0) (2,2) 0", "line (2,2) (0,0) 0",
        "end"}},
      {"OpenPolylineOfThreeDrawsTwo",
       kCADKindPolyline,
       [](ICADEntity* e) {
         AddVertex(e, 0, 0);
         AddVertex(e, 2, 0);
         AddVertex(e, 2, 2);
       },
       {"begin 0", kColor, kWidth, kStyle, "line (0,0) (2,0) 0", "line (2,0) (2,2) 0", "end"}},
      {"SplineOfOnePointDrawsNothing", kCADKindSpline, [](ICADEntity* e) { AddControlPoint(e, 1, 1); }, {}},
      {"SplineOfTwoPointsIsOneSegmentWhateverItsDegree",
       kCADKindSpline,
       [](ICADEntity* e) {
         AddControlPoint(e, 0, 0);
         AddControlPoint(e, 5, 1);
         // Two control points are joined by a straight line, and the degree is not used.
         KindOf<CADEntityData_Spline>(e).Degree = 3;
       },
       {"begin 0", kColor, kWidth, kStyle, "line (0,0) (5,1) 0", "end"}},
      {"SplineOfThreePointsIsTheBSplineCurveOfDegreeThree", kCADKindSpline,
       [](ICADEntity* e) {
         // Degree is left at the creator's default of 4 while the expected curve is computed with
         // 3, so three control points are drawn with a lower value than the record holds.
         for (const T_POINT2D& p : kThreeControlPoints) AddControlPoint(e, p.x, p.y);
       },
       Framed(BSplineLines(kThreeControlPoints, false))},
      {"ClosedSplineIsTheClosedCurve", kCADKindSpline,
       [](ICADEntity* e) {
         for (const T_POINT2D& p : kThreeControlPoints) AddControlPoint(e, p.x, p.y);
         // A degree of 2 is used as it stands with three control points, as the expected curve is
         // computed with 2 as well.
         KindOf<CADEntityData_Spline>(e).Degree = 2;
         e->ChangeFlag(kCADFlagClosed, 1);
       },
       Framed(BSplineLines(kThreeControlPoints, true, 2))},
      {"Rectangle",
       kCADKindRect,
       [](ICADEntity* e) {
         // V[0] stays at the default (0,0). The corners are joined in array order and the fourth
         // line leads from V[3] back to V[0].
         auto& rect = KindOf<CADEntityData_Rect>(e);
         rect.V[1] = {2, 0};
         rect.V[2] = {2, 1};
         rect.V[3] = {0, 1};
       },
       {"begin 0", kColor, kWidth, kStyle, "line (0,0) (2,0) 0", "line (2,0) (2,1) 0", "line (2,1) (0,1) 0",
        "line (0,1) (0,0) 0", "end"}},
      {"SquareDrawsAsTheRectangle",
       kCADKindSquare,
       [](ICADEntity* e) {
         // Only one corner is moved. The renderer does not derive the others from it, and it draws
         // the zero-length sides too, so four lines appear in any case.
         KindOf<CADEntityData_Rect>(e).V[2] = {1, 1};
       },
       {"begin 0", kColor, kWidth, kStyle, "line (0,0) (0,0) 0", "line (0,0) (1,1) 0", "line (1,1) (0,0) 0",
        "line (0,0) (0,0) 0", "end"}},
      {"CircleRadiusIsTheDistanceToTheRadiusPoint",
       kCADKindCircle,
       [](ICADEntity* e) {
         // From (1,1) to (4,5) the offsets are 3 and 4, so the radius is the square root of 9 +
         // 16, which is 5.
         KindOf<CADEntityData_Circle>(e).Center = {1, 1};
         KindOf<CADEntityData_Circle>(e).RadiusPt = {4, 5};
       },
       {"begin 0", kColor, kWidth, kStyle, "circle (1,1) 5 0", "end"}},
      {"Arc", kCADKindArc, nullptr, {"begin 0", kColor, kWidth, kStyle, "arc (0,0) (1,1) (-1,-1) 0", "end"}},
      {"Triangle",
       kCADKindTriangle,
       nullptr,
       {"begin 0", kColor, kWidth, kStyle, "triangle (0,0) (1,1) (-1,-1) 0", "end"}},
      {"TextNoStyleFontBitsZeroToEleven",
       kCADKindText,
       [](ICADEntity* e) {
         auto& text = KindOf<CADEntityData_Text>(e);
         // Four characters hold "abc" and its terminator. It is a heap array because the record
         // owns its text, as the deep copies made by the creator show.
         text.Text = new char[4]{"abc"};
         // Size and style reach the target packed in one number: FontSize2 in the upper 32 bits
         // and the low 12 bits of FontStyle below. Here 7 * 4294967296 + 0x234 (564) =
         // 30064771636; the higher style bits are dropped.
         text.FontSize2 = 7;
         text.FontStyle = 0xFFFFF234;
       },
       {"begin 0", kColor, kWidth, "text (0,0) (1,1) abc|Arial 12 30064771636 0", "end"}},
      {"TextWithoutTextGetsNull",
       kCADKindText,
       nullptr,
       {"begin 0", kColor, kWidth, "text (0,0) (1,1) <null>|Arial 12 2 0", "end"}},
      {"HatchWithEmptyNameUsesSolid",
       kCADKindHatch,
       [](ICADEntity* e) {
         // The expected hatch line names pattern 1, the registry's first entry, SOLID. In fill
         // mode 0 the vertices of path 1 keep the flag 0, in contrast to mode 6 in the next case.
         AddHatchVertex(e, 0, 0, 0, 0);
         AddHatchVertex(e, 0, 0, 4, 0);
         AddHatchVertex(e, 1, 1, 2, 2);
         AddHatchVertex(e, 1, 1, 3, 2);
       },
       {"begin 0", kColor, kWidth, kStyle, "hatch 0 1 0", "vertex 0 0 0 (0,0)", "vertex 0 0 0 (4,0)",
        "vertex 1 1 0 (2,2)", "vertex 1 1 0 (3,2)", "endhatch", "end"}},
      {"HatchModeSixMarksPathsAfterTheFirstAsHoles",
       kCADKindHatch,
       [](ICADEntity* e) {
         auto& hatch = KindOf<CADEntityData_Hatch>(e);
         // The registry holds "ANSI31", so the pattern is found without regard to case and appears
         // as 2, the second entry.
         std::strcpy(hatch.HatchName, "ansi31");
         hatch.HatchFillMode = 6;
         hatch.HatchAngle = 0.5;
         hatch.HatchScaleFactor = 2;
         // The three vertices lie on paths 0, 1 and 2. In mode 6 the first path gets flag 0 and
         // the later two get 1, while the kind of each vertex is passed on unchanged.
         AddHatchVertex(e, 0, 0, 0, 0);
         AddHatchVertex(e, 1, 0, 1, 1);
         AddHatchVertex(e, 2, 1, 2, 2);
       },
       {"begin 0", kColor, kWidth, kStyle, "hatch 6 2 0.5", "vertex 0 0 0 (0,0)", "vertex 1 0 1 (1,1)",
        "vertex 2 1 1 (2,2)", "endhatch", "end"}},
      {"HatchOfAnUnknownPatternLeavesTheGroupEmpty",
       kCADKindHatch,
       [](ICADEntity* e) { std::strcpy(KindOf<CADEntityData_Hatch>(e).HatchName, "NOPE"); },
       {"begin 0", kColor, kWidth, kStyle, "end"}},
      {"HatchWithoutRegistryLeavesTheGroupEmpty",
       kCADKindHatch,
       [](ICADEntity* e) { AddHatchVertex(e, 0, 0, 1, 1); },
       {"begin 0", kColor, kWidth, kStyle, "end"},
       false},
      {"XLineReachesFarBeyondItsPoints",
       kCADKindXLine,
       [](ICADEntity* e) {
         // Both ends lie on the line through P1 and P2, here the x axis, at 32000 to either side
         // of the origin.
         KindOf<CADEntityData_XLine>(e).P1 = {-1, 0};
         KindOf<CADEntityData_XLine>(e).P2 = {1, 0};
       },
       {"begin 0", kColor, kWidth, kStyle, "line (-32000,0) (32000,0) 0", "end"}},
      {"XLineOfCoincidentPointsDrawsAnEmptyGroup",
       kCADKindXLine,
       [](ICADEntity* e) {
         // P2 has the creator's default of (1,1), so moving P1 there leaves the line without a
         // direction. The group has already been opened by then and is still closed.
         KindOf<CADEntityData_XLine>(e).P1 = {1, 1};
       },
       {"begin 0", kColor, kWidth, kStyle, "end"}},
      {"SuppressedEntityDrawsNothing", kCADKindLine, [](ICADEntity* e) { e->ChangeFlag(0x8, 1); }, {}},
  };
}

TEST(ICADStdDrawingRendererRenderOneEntity, FrameAndPrimitivesOfEveryKind) {
  for (const RenderCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // A fresh drawing and target per case keep an entity, a registry or a log from carrying over
    // into the next one.
    DrawingPtr drawing = MakeDrawing();
    if (c.registry) {
      auto* registry = new TNamedHatchRegistry({"SOLID", "ANSI31"});
      drawing->SetHatchRegistry(registry);
      // The drawing holds a reference of its own, so the test can give up the one it got from new.
      registry->Release();
    }
    EntityRef entity = NewEntity(*drawing, c.kind);
    if (c.setup) c.setup(entity.get());
    TargetPtr target(new TRecordingDrawTarget());
    EXPECT_EQ(drawing->DisplayEntityTo(entity.get(), target.get()), kOk);
    EXPECT_EQ(target->Log(), c.expected);
    // The text log does not show which entity a group belongs to, so the object passed with begin
    // and end is compared here.
    for (const TDrawCall& call : target->calls) {
      if (call.op == TDrawOp::BeginGroup || call.op == TDrawOp::EndGroup) {
        EXPECT_EQ(call.object, entity.get());
      }
    }
  }
}

TEST(ICADStdDrawingRendererRenderHatchEntity, TheRegistrysPatternIsHandedToTheTarget) {
  DrawingPtr drawing = MakeDrawing();
  auto* registry = new TNamedHatchRegistry({"SOLID", "ANSI31"});
  drawing->SetHatchRegistry(registry);
  registry->Release();
  EntityRef hatch = NewEntity(*drawing, kCADKindHatch);
  std::strcpy(KindOf<CADEntityData_Hatch>(hatch.get()).HatchName, "Ansi31");
  TargetPtr target(new TRecordingDrawTarget());
  drawing->DisplayEntityTo(hatch.get(), target.get());
  ASSERT_EQ(target->calls.at(4).op, TDrawOp::BeginHatch);
  // Using registry after the Release above works because the drawing still holds it. Call 4 is the
  // hatch because begin, colour, width and style take positions 0 to 3.
  EXPECT_EQ(target->calls[4].pattern, registry->IdOf("ANSI31"));
  // A name that fills all 64 characters is looked up as it stands, without reading past it.
  std::memset(KindOf<CADEntityData_Hatch>(hatch.get()).HatchName, 'Z', 64);
  // No pattern has this name, and an unknown pattern is not an error: the answer is kOk, as in the
  // table of cases above.
  EXPECT_EQ(drawing->DisplayEntityTo(hatch.get(), target.get()), kOk);
}

// An application's drawing callback. The user pointer leads back to this object, so calls counts
// how often the renderer came here; kind 0xF001 is refused so that the test can follow a failure
// through.
struct Custom {
  int calls = 0;
  static int32_t Draw(ICADEntity*, CADEntityDataHdr* record, void* user) {
    ++static_cast<Custom*>(user)->calls;
    return record->Type == 0xF001 ? kFailed : kOk;
  }
};

TEST(ICADStdDrawingRendererRenderOneEntity, ReservedAndApplicationKinds) {
  Fundal::TOwnedPtr<ICADStdDrawingRendererImp> renderer(new ICADStdDrawingRendererImp());
  TargetPtr target(new TRecordingDrawTarget());
  CADEntityDataHdr record{};
  record.Size = sizeof record;
  ICADEntity* entity = nullptr; // the renderer does not reach it for these kinds
  // The missing target is reported before the kind is looked at: Type is still 0 here.
  EXPECT_EQ(renderer->RenderOneEntity(entity, &record), kFailed) << "no target";
  renderer->SetDrawTarget(target.get());
  struct Case {
    uint16_t kind;
    int32_t answer;
  };
  // An ellipse is accepted with kOk although nothing is drawn for it, as the empty call list below
  // confirms. The other kinds answer kNo, including 0xF000 as long as no callback is installed.
  const Case cases[] = {{kCADKindEllipse, kOk},
                        {kCADKindBlock, kNo},
                        {kCADKindInsert, kNo},
                        {kCADKindEllipseArc, kNo},
                        {17, kNo},
                        {0xEFFF, kNo},
                        {0xF000, kNo}};
  for (const Case& c : cases) {
    record.Type = c.kind;
    EXPECT_EQ(renderer->RenderOneEntity(entity, &record), c.answer) << c.kind;
  }
  Custom custom;
  EXPECT_EQ(renderer->SetCustomEntityRenderCB(&Custom::Draw, &custom), kOk);
  record.Type = 0xF000;
  EXPECT_EQ(renderer->RenderOneEntity(entity, &record), kOk);
  // The callback's own answer comes back unchanged: kFailed for this kind, kOk for the one before.
  record.Type = 0xF001;
  EXPECT_EQ(renderer->RenderOneEntity(entity, &record), kFailed);
  EXPECT_EQ(custom.calls, 2);
  EXPECT_TRUE(target->calls.empty()) << "no group is opened for application kinds";
  // Type is still 0xF001, for which the callback would answer kFailed. Getting kInvalidArg instead
  // shows that the size is checked before the callback is asked.
  record.Size = sizeof record - 1;
  EXPECT_EQ(renderer->RenderOneEntity(entity, &record), kInvalidArg);
  EXPECT_EQ(renderer->RenderOneEntity(entity, nullptr), kInvalidArg);
  CADCustomEntityRenderCB callback = nullptr;
  void* user = nullptr;
  EXPECT_EQ(renderer->GetCustomEntityRenderCB(&callback, &user), kOk);
  EXPECT_EQ(callback, &Custom::Draw);
  EXPECT_EQ(user, &custom);
  EXPECT_EQ(renderer->GetCustomEntityRenderCB(nullptr, nullptr), kInvalidArg);
  // target is declared after renderer and is destroyed first, so the renderer has to let go of it
  // here or it would give back a target that no longer exists.
  renderer->SetDrawTarget(nullptr);
}

TEST(ICADStdDrawingRendererRenderLineEntity, ShortRecordsAndMissingTargets) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef line = NewEntity(*drawing, kCADKindLine);
  Fundal::TOwnedPtr<ICADStdDrawingRendererImp> renderer(new ICADStdDrawingRendererImp());
  TargetPtr target(new TRecordingDrawTarget());
  CADEntityDataHdr* record = RecordOf(line.get());
  // Calls the kind's method directly, without the frame that RenderOneEntity puts around it. The
  // target starts out null to get the kFailed answer first.
  TRenderEntityParms parms{line.get(), record, nullptr};
  EXPECT_EQ(renderer->RenderLineEntity(&parms), kFailed);
  parms.Target = target.get();
  record->Size = sizeof(CADEntityData_Line) - 1;
  EXPECT_EQ(renderer->RenderLineEntity(&parms), kInvalidArg);
  // Restored before the entity is torn down, since the record still belongs to the drawing. It
  // also makes the null argument the sole reason for the next refusal.
  record->Size = sizeof(CADEntityData_Line);
  EXPECT_EQ(renderer->RenderLineEntity(nullptr), kInvalidArg);
  EXPECT_TRUE(target->calls.empty());
}

TEST(ICADStdDrawingRendererGroups, AnswersOfTheGroupOperations) {
  struct Case {
    const char* name;
    int32_t begin, end, answer;
    size_t calls;
  };
  // A full line entity makes 6 calls: begin, colour, width, style, line and end. A target that
  // does not implement groups gets all of them and the answer stays kOk. A failing begin stops
  // after 1 call, while a failing end comes after everything was drawn and becomes the answer.
  const Case cases[] = {{"NoDisplayListSupport", kNotImplemented, kNotImplemented, kOk, 6},
                        {"BeginRefusedGivesUpAtOnce", kFailed, kOk, kFailed, 1},
                        {"EndRefusalIsAnswered", kOk, kFailed, kFailed, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawingPtr drawing = MakeDrawing();
    EntityRef line = NewEntity(*drawing, kCADKindLine);
    TargetPtr target(new TRecordingDrawTarget());
    target->beginGroupAnswer = c.begin;
    target->endGroupAnswer = c.end;
    EXPECT_EQ(drawing->DisplayEntityTo(line.get(), target.get()), c.answer);
    EXPECT_EQ(target->calls.size(), c.calls);
  }
}

TEST(ICADStdDrawingRendererResolution, ByLayerAndByBlockValuesAreResolvedForTheTarget) {
  DrawingPtr drawing = MakeDrawing();
  // The four layers share a name but differ in their values, so what is read back tells which
  // index was used. Layer 3 has colour 103, width 3 and DASHED.
  for (int i = 0; i < 4; ++i)
    AddLayer(*drawing, "layer", 9, 100 + i, i == 3 ? "DASHED" : "DOTTED", int16_t(i));
  EntityRef byLayer = NewEntity(*drawing, kCADKindLine);
  byLayer->SetLayerIndex(3);
  byLayer->SetColor(kCADColorByLayer);
  byLayer->SetLineStyle("bylayer");
  byLayer->SetLineWidth(kCADWidthByLayer);
  // Stays on layer 0, whose colour is 100 and style DOTTED. The expected 255, 1 and CONTINUOUS
  // therefore show that by-block values do not come from the layer.
  EntityRef byBlock = NewEntity(*drawing, kCADKindLine);
  byBlock->SetColor(kCADColorByBlock);
  byBlock->SetLineStyle("BYBLOCK");
  byBlock->SetLineWidth(kCADWidthByBlock);
  TargetPtr target(new TRecordingDrawTarget());
  drawing->DisplayEntityTo(byLayer.get(), target.get());
  drawing->DisplayEntityTo(byBlock.get(), target.get());
  // Each line entity logs 6 entries, so the first frame is at positions 1 to 3 and the second at 7
  // to 9.
  const Lines log = target->Log();
  EXPECT_EQ(Lines(log.begin() + 1, log.begin() + 4), (Lines{"color 103", "width 3", "style DASHED"}));
  EXPECT_EQ(Lines(log.begin() + 7, log.begin() + 10), (Lines{"color 255", "width 1", "style CONTINUOUS"}));
}

TEST(ICADStdDrawingRendererConversions, AreTheTargetsAndNeedOne) {
  Fundal::TOwnedPtr<ICADStdDrawingRendererImp> renderer(new ICADStdDrawingRendererImp());
  const T_POINT2D in{3, 4};
  T_POINT2D out{9, 9};
  // Both pointers are valid, so kFailed is due to the missing target alone.
  EXPECT_EQ(renderer->CvtSpace2Drawing(&in, &out), kFailed);
  EXPECT_EQ(renderer->CvtDevice2Drawing(&in, &out), kFailed);
  TargetPtr target(new TRecordingDrawTarget());
  renderer->SetDrawTarget(target.get());
  ICADDrawTarget* held = nullptr;
  EXPECT_EQ(renderer->GetDrawTarget(&held), kOk);
  EXPECT_EQ(held, target.get());
  // GetDrawTarget hands out a counted reference, which the caller has to release.
  held->Release();
  // A target without zoomer or transform copies the point.
  out = {9, 9};
  // The point is reset to (9,9) before each conversion, so a call that wrote nothing could not
  // pass on the result of the previous one.
  EXPECT_EQ(renderer->CvtSpace2Drawing(&in, &out), kOk);
  EXPECT_EQ(out, in);
  out = {9, 9};
  EXPECT_EQ(renderer->CvtDrawing2Space(&in, &out), kOk);
  EXPECT_EQ(out, in);
  out = {9, 9};
  EXPECT_EQ(renderer->CvtDrawing2Device(&in, &out), kOk);
  EXPECT_EQ(out, in);
  out = {9, 9};
  EXPECT_EQ(renderer->CvtDevice2Drawing(&in, &out), kOk);
  EXPECT_EQ(out, in);
  EXPECT_EQ(renderer->CvtDevice2Drawing(nullptr, &out), kInvalidArg);
  EXPECT_EQ(renderer->GetDrawTarget(nullptr), kInvalidArg);
  // The renderer gives a target it still holds back when it goes.
  target->AddRef();
  // Before this the count includes the AddRef above and the renderer's hold. A count of 1
  // afterwards shows that the renderer gave its reference back; the claim of the owning pointer is
  // not part of the count.
  renderer = nullptr;
  EXPECT_EQ(target->GetRefCount(), 1u);
  target->Release();
}

TEST(ICADStdDrawingRendererHatchProcedures, FeedSoftwareHatchingFromTheHatchRecord) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef hatch = NewEntity(*drawing, kCADKindHatch);
  AddHatchVertex(hatch.get(), 0, 0, 1, 2);
  AddHatchVertex(hatch.get(), 1, 1, 3, 4);
  KindOf<CADEntityData_Hatch>(hatch.get()).HatchFillMode = 6;
  TargetPtr target(new TRecordingDrawTarget());
  TRenderEntityParms parms{hatch.get(), RecordOf(hatch.get()), target.get()};
  // The procedures get their context as an integer that is really the address of parms, so parms
  // has to outlive the calls.
  const auto user = reinterpret_cast<uintptr_t>(&parms);
  Stripel::HatchFigurePt point{};
  EXPECT_EQ(ICADStdDrawingRendererImp::RenderHatchEntityGetPtProc(1, &point, user), kOk);
  EXPECT_EQ(point.path, 1u);
  EXPECT_EQ(point.kind, 1);
  // Stored as 0 by AddHatchVertex and turned into 1 here, because the fill mode is 6 and the
  // vertex lies on path 1. The vertex on path 0 keeps 0.
  EXPECT_EQ(point.flag, 1);
  EXPECT_EQ(point.x, 3.0);
  EXPECT_EQ(ICADStdDrawingRendererImp::RenderHatchEntityGetPtProc(0, &point, user), kOk);
  EXPECT_EQ(point.flag, 0);
  // There are two vertices, so index 2 is the first one past the end.
  EXPECT_EQ(ICADStdDrawingRendererImp::RenderHatchEntityGetPtProc(2, &point, user), kInvalidArg);
  EXPECT_EQ(ICADStdDrawingRendererImp::RenderHatchEntityGetPtProc(0, nullptr, user), kInvalidArg);
  Stripel::HatchFigDrawProcParms record{};
  record.size = sizeof record;
  record.user = user;
  record.kind = Stripel::kHatchDrawSegment;
  record.p1 = {1, 1};
  record.p2 = {2, 2};
  EXPECT_EQ(ICADStdDrawingRendererImp::RenderHatchEntityDrawProc(&record), kOk);
  // The same end points now give a single point at p1; p2 is ignored for a dot.
  record.segFlags = Stripel::kHatchSegmentDot;
  EXPECT_EQ(ICADStdDrawingRendererImp::RenderHatchEntityDrawProc(&record), kOk);
  // A begin record is answered with kOk but draws nothing, which is why the log below has two
  // entries for three calls.
  record.kind = Stripel::kHatchDrawBegin;
  EXPECT_EQ(ICADStdDrawingRendererImp::RenderHatchEntityDrawProc(&record), kOk);
  EXPECT_EQ(target->Log(), (Lines{"line (1,1) (2,2) 0", "point (1,1) 0"}));
}

// -- The drawing's display walks -------------------------------------------------------------------------

TEST(ICADDrawingDisplayTo, LayerRulesForScreensAndPrinting) {
  struct Case {
    const char* name;
    int32_t screen;
    std::vector<int> drawn; // entities on layers 0 visible+printable, 1 visible, 2 printable, 3 neither,
                            // 4 past the table
  };
  // A screen shows a layer that is visible; printing needs visible and printable together, so
  // layers 1 and 2 both drop out. Only the answer 1 counts as a screen: 7 follows the printing
  // rule. The entity past the table is drawn in both situations, as a missing layer reads visible
  // and printable.
  const Case cases[] = {{"Screen", 1, {0, 1, 4}}, {"Printing", 0, {0, 4}}, {"OddScreenAnswer", 7, {0, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawingPtr drawing = MakeDrawing();
    AddLayer(*drawing, "both", kCADLayerVisible | kCADLayerPrintable);
    AddLayer(*drawing, "visible", kCADLayerVisible);
    AddLayer(*drawing, "printable", kCADLayerPrintable);
    AddLayer(*drawing, "neither", 0);
    std::vector<EntityRef> entities;
    for (uint32_t layer = 0; layer < 5; ++layer) {
      // The x coordinate carries the number of the case's layer, so the points found in the log
      // tell which entities were drawn. The fifth goes to index 40 in a table of four layers.
      entities.push_back(AddPoint(*drawing, {double(layer), 0}));
      entities.back()->SetLayerIndex(layer == 4 ? 40 : layer);
    }
    TargetPtr target(new TRecordingDrawTarget());
    target->screen = c.screen;
    EXPECT_EQ(drawing->DisplayTo(target.get()), kOk);
    std::vector<int> drawn;
    for (const TDrawCall& call : target->calls)
      if (call.op == TDrawOp::Point) drawn.push_back(int(call.p[0].x));
    EXPECT_EQ(drawn, c.drawn);
  }
}

TEST(ICADDrawingDisplayTo, AnInstalledRendererIsUsedAndAFailingEntityEndsTheWalk) {
  DrawingPtr drawing = MakeDrawing();
  auto* renderer = new ICADStdDrawingRendererImp();
  drawing->SetDrawingRenderer(renderer);
  renderer->Release();
  EntityRef a = AddPoint(*drawing, {1, 0});
  NewEntity(*drawing, kCADKindLine);
  EntityRef c = AddPoint(*drawing, {3, 0});
  TargetPtr target(new TRecordingDrawTarget());
  // The refusal comes at the end of the first group, after its point was drawn.
  target->endGroupAnswer = kFailed;
  EXPECT_EQ(drawing->DisplayTo(target.get()), kFailed);
  // Begin, colour, width, point and end. Points get no style line, so there is one call fewer than
  // for a line.
  EXPECT_EQ(target->calls.size(), 5u) << "the first entity only";
  ICADDrawingRenderer* installed = nullptr;
  drawing->GetDrawingRenderer(&installed);
  EXPECT_EQ(installed, renderer);
  installed->Release();
  // Starts as a non-null marker so that GetDrawTarget has to write the null itself. The raw
  // renderer pointer is still good here because the drawing holds a reference.
  ICADDrawTarget* held = reinterpret_cast<ICADDrawTarget*>(1);
  renderer->GetDrawTarget(&held);
  EXPECT_EQ(held, nullptr) << "the drawing takes the target back after each entity";
  EXPECT_EQ(drawing->DisplayTo(nullptr), kInvalidArg);
  EXPECT_EQ(drawing->DisplayEntityTo(nullptr, target.get()), kInvalidArg);
  EXPECT_EQ(drawing->InternalDisplayEntity(a.get(), nullptr, target.get()), kInvalidArg);
}

TEST(ICADDrawingDisplayEntityTo, AKindTheRendererDoesNotDrawAnswersOk) {
  DrawingPtr drawing = MakeDrawing();
  EntityRef line = NewEntity(*drawing, kCADKindLine);
  // Changes the kind in place. The renderer answers kNo for a block, and the drawing turns that
  // into kOk, so one such entity does not end a walk with an error.
  RecordOf(line.get())->Type = kCADKindBlock;
  TargetPtr target(new TRecordingDrawTarget());
  EXPECT_EQ(drawing->DisplayEntityTo(line.get(), target.get()), kOk);
  EXPECT_TRUE(target->calls.empty());
  EXPECT_EQ(drawing->DisplayTo(target.get()), kOk);
  // Put back before the drawing is torn down, so the record is freed as the kind it was made for.
  RecordOf(line.get())->Type = kCADKindLine;
}

TEST(ICADDrawTargetImp, LineStyleOperationsOfTheBaseAnswerNotImplemented) {
  // Implements nothing but the screen question, so the other answers below come from the base
  // class.
  class TScreen : public ICADDrawTargetImp {
  public:
    int32_t IsScreenTarget() override { return 1; }
  };
  Fundal::TOwnedPtr<TScreen> target(new TScreen());
  char style[256];
  EXPECT_EQ(target->GetLineStyle(style, nullptr), kNotImplemented);
  EXPECT_EQ(target->SetLineStyle("DASHED"), kNotImplemented);
  EXPECT_EQ(target->BeginVistaraGroup(nullptr, 0), kNotImplemented);
  // CastTo returns an untyped address, so the expected value is converted to ICADDrawTarget first:
  // with several bases that part need not start where the object does.
  EXPECT_EQ(target->CastTo(&ICADDrawTargetImp::ClassID),
            static_cast<void*>(static_cast<ICADDrawTarget*>(target.get())));
  EXPECT_NE(target->CastTo(&Pictal::IGfxDrawTargetImp::ClassID), nullptr);
  // Drawn through the CAD interface, the base answers as Pictal's target does.
  ICADDrawTarget* cad = target.get();
  const T_POINT2D p{1, 2};
  EXPECT_EQ(cad->Line(&p, &p, 0), kNotImplemented);
  int32_t mode = 5;
  EXPECT_EQ(cad->GetOption(0, &mode), kOk);
  EXPECT_EQ(mode, 0);
  // A line-style-less target still gets every primitive from the renderer.
  DrawingPtr drawing = MakeDrawing();
  EntityRef line = NewEntity(*drawing, kCADKindLine);
  // Groups, line styles and lines answer kNotImplemented on this target, and the display still
  // succeeds: the renderer does not treat that answer as a failure.
  EXPECT_EQ(drawing->DisplayEntityTo(line.get(), target.get()), kOk);
}

} // namespace
} // namespace Planora::Testing
