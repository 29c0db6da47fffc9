// Every way a user edits figures, by a drag or a command, changes every coordinate the figures carry: after
// each edit the window shows what the project holds, the vectors' world points are their image points'
// (through the image's georeference, or the pixels themselves on an image without one), and the tables,
// the DXF export and the saved project give the same. A control point's object X, Y and Z, typed unlike
// its pixels as a survey gives them, stay as typed, but for the edits of a georeferenced image that carry
// it with its drawing (by the georeference's travel of its photo point). One table of edits, run on a
// rectified image georeferenced and not, and on the photograph.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "DlgTestControls.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "TManualClock.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorModelRecords.h"
#include "Win32/MessageBox.h"
#include "dialogs/TGCPointEditDlg.h"
#include "dialogs/TProjectFormImp.h"
#include "endtoend/DrawingSession.h"
#include "endtoend/FiguresInOnePlace.h"
#include "imagewindows/TRectifiedImageForm.h"
#include "imagewindows/TSourceImageForm.h"
#include "imagewindows/VectorEntities.h"
#include "shell/TMainForm.h"
#include "shell/TScrollPaintBox.h"

namespace VantorTesting {
namespace {

using Fundal::T_POINT2D;
using Vantor::TEntityTag;

constexpr double kImageTolerance = 1e-9 * kImageWidth;

std::string TenDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10f", value);
  return text;
}

// The left button's events on the window's view, as the window system gives them.
void Mouse(TProgramSession& session, Vantor::TBaseImageForm& window, QEvent::Type type, const QPoint& at,
           Qt::MouseButtons held) {
  QWidget* view = window.PaintBox()->viewport();
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, view->mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(view, &event);
  session.Settle();
}

// Pressed at `from` (the mouse moved there first), held until the window's long-press watch fires when
// `clock` is given, dragged in small steps with the button held and released at `to`.
void PersonDrag(TProgramSession& session, Vantor::TBaseImageForm& window, const QPoint& from, const QPoint& to,
                Vantor::TManualClock* clock = nullptr) {
  Mouse(session, window, QEvent::MouseMove, from, Qt::NoButton);
  Mouse(session, window, QEvent::MouseButtonPress, from, Qt::LeftButton);
  if (clock != nullptr) {
    clock->FireAll();
    session.Settle();
  }
  for (int k = 1; k <= 5; ++k) {
    QTest::qWait(3);
    Mouse(session, window, QEvent::MouseMove, from + (to - from) * k / 5, Qt::LeftButton);
  }
  Mouse(session, window, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

void SelectTags(Vantor::TBaseImageForm& window, const std::vector<TEntityTag>& tags) {
  window.CADDrawing()->UnselectAll(nullptr, nullptr);
  for (const TEntityTag& tag : tags)
    if (const auto entity = EntityOf(window, tag)) entity->Select(0);
  window.RebuildDisplayList(0);
  window.InvalidateCmdStates(false);
  ASSERT_EQ(SelectedTags(window).size(), tags.size());
}

// Every image and world number the project holds for the image's figures, to tell whether an edit
// changed them.
std::vector<double> Numbers(VantorLib::IVantorImage& image, const std::vector<double>& records) {
  std::vector<double> numbers = records;
  VantorLib::IVantorVectors* found = nullptr;
  if (image.GetVectors(&found) != Fundal::kOk || found == nullptr) return numbers;
  const auto vectors = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(found);
  uint32_t count = 0;
  vectors->GetCount(&count);
  for (uint32_t i = 0; i < count; ++i) {
    VantorLib::IVantorVector* vector = nullptr;
    if (vectors->GetVectorByIndex(i, &vector) != Fundal::kOk) continue;
    for (const auto& v : Vertices(*Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(vector).get()))
      numbers.insert(numbers.end(), {v.image.x, v.image.y, v.world.x, v.world.y});
  }
  return numbers;
}

// -- The rectified image -----------------------------------------------------------------------------------

// A line, a polyline, a circle and a control point whose object point, typed as the survey gave it, is
// not the ground point of its photo point, in the rectified window at zoom 1.
struct TRectifiedScene {
  explicit TRectifiedScene(const TImageFrame& frame) : s(frame) {
    if (s.window == nullptr) return;
    const T_POINT2D centre{kImageWidth / 2.0, kImageHeight / 2.0};
    s.window->ZoomAt(0, false, &centre, 1.0);
    s.session.Settle();
    s.window->SetClock(&clock);
    s.Draw(kLineCommand, {WorldOfImage({250, 250}), WorldOfImage({400, 250})});
    line = {Planora::kCADKindLine, Vantor::kAppIdLineVector, s.Last().runtimeId};
    s.Run(kPolylineCommand, {WorldOfImage({250, 350}), WorldOfImage({320, 420}), WorldOfImage({390, 350})});
    s.session.Type("F");
    s.Reset();
    polyline = {Planora::kCADKindPolyline, Vantor::kAppIdOpenPolyline, s.Last().runtimeId};
    s.Draw(kCircleCommand, {WorldOfImage({550, 300}), WorldOfImage({600, 300})});
    circle = {Planora::kCADKindCircle, Vantor::kAppIdVector, s.Last().runtimeId};
    const T_POINT2D at{480, 450};
    const T_POINT2D typed = frame.georeferenced ? T_POINT2D{500003.012, 5000006.391} : T_POINT2D{12.345, 3.210};
    s.session.dialogs.ExpectDialog<Vantor::TRctfdGCPointEditDlg>([typed](Vantor::TRctfdGCPointEditDlg& shown) {
      KeyIn(shown, "O_X_Edit", TenDecimals(typed.x));
      KeyIn(shown, "O_Y_Edit", TenDecimals(typed.y));
      KeyIn(shown, "O_Z_Edit", "0.5");
      DlgClick(shown, "OkBtn");
    });
    s.session.WindowCommand(kControlPoint);
    s.ClickAt(s.session.ClientOfDrawingPoint(*s.window, at));
    s.Reset();
    const auto points = ControlPoints();
    if (points.size() == 1) point = {Planora::kCADKindPoint, Vantor::kAppIdControlPoint, points[0].id};
  }
  ~TRectifiedScene() {
    if (s.window != nullptr) s.window->SetClock(nullptr);
  }

  std::vector<VantorLib::VantorRctfdGCPoint> ControlPoints() const { return ControlPointsOf(*s.window); }
  std::vector<double> Held() const {
    std::vector<double> records;
    for (const auto& p : ControlPoints()) records.insert(records.end(), {p.photoPt.x, p.photoPt.y, p.objPt.x, p.objPt.y});
    return Numbers(*s.window->RectifiedImage(), records);
  }
  std::vector<TEntityTag> All() const { return {line, polyline, circle, point}; }
  // The client point of the image point `image`.
  QPoint Client(const T_POINT2D& image) const { return s.session.ClientOfDrawingPoint(*s.window, image); }
  // The typed command `command` with the image points `points`, given as the world points a user types.
  void Typed(uint32_t command, std::initializer_list<T_POINT2D> points) {
    s.Run(command);
    for (const T_POINT2D& p : points) {
      const T_POINT2D w = WorldOfImage(p);
      s.session.Point(w.x, w.y);
    }
    s.Reset();
  }

  TDrawingSession s;
  Vantor::TManualClock clock;
  TEntityTag line, polyline, circle, point;
};

// What an edit does to a control point's object point.
enum class TObjectRule {
  Carried, // on a georeferenced image, moved by the georeference's travel of the photo point; else kept
  Kept,    // a grip drag: the photo point is put right, the survey stays
  Typed,   // the properties typed: kTypedAgain for the point they are typed for
};

// The object point the properties row types.
constexpr T_POINT2D kTypedAgain{500011.125, 5000013.5};

struct TRectifiedEdit {
  const char* name;
  std::function<void(TRectifiedScene&)> edit;
  TObjectRule rule = TObjectRule::Carried;
};

// The figure `figure` of the scene selected alone and its grip `grip` dragged by `travel` pixels.
TRectifiedEdit GripDragRow(const char* name, TEntityTag TRectifiedScene::*figure, uint32_t grip, QPoint travel) {
  return {name,
          [=](TRectifiedScene& c) {
            SelectTags(*c.s.window, {c.*figure});
            const QPoint from = c.Client(GripOf(*c.s.window, c.*figure, grip));
            PersonDrag(c.s.session, *c.s.window, from, from + travel);
          },
          TObjectRule::Kept};
}

const TRectifiedEdit kRectifiedEdits[] = {
    GripDragRow("a grip drag: the line's middle", &TRectifiedScene::line, 1, {30, -25}),
    GripDragRow("a grip drag: the polyline's vertex", &TRectifiedScene::polyline, 1, {0, 35}),
    GripDragRow("a grip drag: the circle's centre", &TRectifiedScene::circle, 0, {-30, 20}),
    GripDragRow("a grip drag: the control point", &TRectifiedScene::point, 0, {25, 15}),
    {"the selection held and dragged",
     [](TRectifiedScene& c) {
       SelectTags(*c.s.window, c.All());
       // A quarter along the line, away from its grips.
       const T_POINT2D a = GripOf(*c.s.window, c.line, 0), b = GripOf(*c.s.window, c.line, 2);
       const QPoint on = c.Client({a.x + (b.x - a.x) / 4, a.y + (b.y - a.y) / 4});
       PersonDrag(c.s.session, *c.s.window, on, on + QPoint(40, -30), &c.clock);
     }},
    {"move", [](TRectifiedScene& c) {
       SelectTags(*c.s.window, c.All());
       c.Typed(kMoveCommand, {{400, 350}, {420, 340}});
     }},
    {"copy", [](TRectifiedScene& c) {
       SelectTags(*c.s.window, c.All());
       c.Typed(kCopyCommand, {{400, 350}, {400, 310}});
     }},
    {"rotate", [](TRectifiedScene& c) {
       SelectTags(*c.s.window, c.All());
       const double angle = 10 * std::numbers::pi / 180;
       c.Typed(kRotateCommand, {{420, 340}, {420 + 100 * std::cos(angle), 340 + 100 * std::sin(angle)}});
     }},
    {"scale", [](TRectifiedScene& c) {
       SelectTags(*c.s.window, c.All());
       // The factor is the second point's world distance from the base: 1.1.
       const T_POINT2D base = WorldOfImage({420, 340});
       c.s.Run(kScaleCommand);
       c.s.session.Point(base.x, base.y);
       c.s.session.Point(base.x + 1.1, base.y);
       c.s.Reset();
     }},
    {"mirror", [](TRectifiedScene& c) {
       SelectTags(*c.s.window, c.All());
       c.Typed(kMirrorCommand, {{450, 200}, {470, 600}});
     }},
    {"stretch", [](TRectifiedScene& c) {
       SelectTags(*c.s.window, c.All());
       // A window over the right half of the figures.
       c.Typed(kStretchCommand, {{480, 150}, {800, 650}, {500, 400}, {515, 390}});
     }},
    {"align", [](TRectifiedScene& c) {
       SelectTags(*c.s.window, c.All());
       c.Typed(kAlignCommand, {{400, 350}, {410, 360}, {500, 350}, {510, 368}});
     }},
    {"offset", [](TRectifiedScene& c) {
       SelectTags(*c.s.window, {c.line, c.polyline, c.circle});
       // 12 pixels towards a point beside the polyline's first edge: a polyline is offset towards a
       // point beside one of its edges.
       const T_POINT2D a = GripOf(*c.s.window, c.polyline, 0), b = GripOf(*c.s.window, c.polyline, 1);
       const double length = std::hypot(b.x - a.x, b.y - a.y);
       const T_POINT2D side{(a.x + b.x) / 2 - 20 * (b.y - a.y) / length, (a.y + b.y) / 2 + 20 * (b.x - a.x) / length};
       c.Typed(kOffsetCommand, {{300, 300}, {300, 312}, side});
     }},
    {"the control point's properties", [](TRectifiedScene& c) {
       SelectTags(*c.s.window, {c.point});
       const T_POINT2D at{470, 455};
       c.s.session.dialogs.ExpectDialog<Vantor::TRctfdGCPointEditDlg>([=](Vantor::TRctfdGCPointEditDlg& shown) {
         KeyIn(shown, "P_U_Edit", TenDecimals(at.x));
         KeyIn(shown, "P_V_Edit", TenDecimals(at.y));
         KeyIn(shown, "O_X_Edit", TenDecimals(kTypedAgain.x));
         KeyIn(shown, "O_Y_Edit", TenDecimals(kTypedAgain.y));
         DlgClick(shown, "OkBtn");
       });
       // Typed 309 m from where the georeference puts the new photo point, more than the image's 107 m,
       // they are asked about and kept as typed.
       if (c.s.window->Transform() != nullptr) c.s.session.dialogs.ExpectMessageBox(Win32::IDYES);
       // The window the menu acts on is the active one: the export and the save went through the
       // project's window.
       auto* frame = qobject_cast<QMdiSubWindow*>(c.s.window->parentWidget());
       ASSERT_NE(frame, nullptr);
       frame->mdiArea()->setActiveSubWindow(frame);
       c.s.session.Settle();
       c.s.MenuItem("ModifyPropertiesCmd");
     },
     TObjectRule::Typed},
};

// The object point `rule` leaves a control point that was `was` (its photo point, its object point) and
// now lies at `photo`; `frame` tells whether the image is georeferenced.
Fundal::T_POINT3D ObjectPointAfter(TObjectRule rule, const TImageFrame& frame, const VantorLib::VantorRctfdGCPoint& was,
                                   const T_POINT2D& photo) {
  if (rule == TObjectRule::Typed) return {kTypedAgain.x, kTypedAgain.y, was.objPt.z};
  if (rule == TObjectRule::Kept || !frame.georeferenced) return was.objPt;
  const T_POINT2D from = WorldOfImage(was.photoPt), to = WorldOfImage(photo);
  return {was.objPt.x + to.x - from.x, was.objPt.y + to.y - from.y, was.objPt.z};
}

TEST(EditsKept, EveryEditOfTheRectifiedImageMovesEveryCoordinateTheFiguresCarryButTheSurveys) {
  for (const TImageFrame& frame : {kNotGeoreferenced, kNationalGrid}) {
    SCOPED_TRACE(frame.name);
    TRectifiedScene c(frame);
    ASSERT_NE(c.s.window, nullptr);
    ASSERT_EQ(c.ControlPoints().size(), 1u);
    for (const TRectifiedEdit& row : kRectifiedEdits) {
      SCOPED_TRACE(row.name);
      const std::vector<double> before = c.Held();
      const std::vector<VantorLib::VantorRctfdGCPoint> pointsBefore = c.ControlPoints();
      row.edit(c);
      EXPECT_NE(c.Held(), before) << "the edit changed nothing";

      EXPECT_TRUE(c.s.window->ToolOwner()->SelectToolActive());
      // The vectors' world points are their image points' (Vectors checks every vertex).
      EXPECT_FALSE(c.s.Vectors().empty());
      // A control point's object point, or a copy's, as its original's was: what the row's rule leaves.
      for (const auto& p : c.ControlPoints()) {
        const auto same = std::find_if(pointsBefore.begin(), pointsBefore.end(),
                                       [&](const VantorLib::VantorRctfdGCPoint& q) { return q.id == p.id; });
        const VantorLib::VantorRctfdGCPoint& was = same != pointsBefore.end() ? *same : pointsBefore.at(0);
        // The properties typed are the selected point's; its copy keeps its own.
        const TObjectRule rule = row.rule == TObjectRule::Typed && p.id != c.point.data ? TObjectRule::Kept : row.rule;
        const Fundal::T_POINT3D want = ObjectPointAfter(rule, frame, was, p.photoPt);
        EXPECT_TRUE(Near({p.objPt.x, p.objPt.y}, {want.x, want.y})) << "control point " << p.code;
        EXPECT_EQ(p.objPt.z, 0.5) << "control point " << p.code;
      }
      ExpectTablesShowTheModel(c.s);
      ExpectExportedWhereTheWorldIs(c.s);
      ExpectSavedAsHeld(c.s.session, 1, 1);
      ExpectWindowShowsTheProject(*c.s.window, kImageTolerance);
    }
  }
}

// -- The photograph --------------------------------------------------------------------------------------------

TEST(EditsKept, EveryEditOfThePhotographMovesEveryCoordinateTheFiguresCarryButTheSurveys) {
  TDrawingSession s(kNotGeoreferenced);
  ASSERT_NE(s.window, nullptr);
  TProgramSession& session = s.session;
  session.ClickTreeNode(session.TreeTexts().at(1));
  session.Command(kOpenImage);
  auto* photo = dynamic_cast<Vantor::TSourceImageForm*>(session.ProjectWindow()->GetSrcImageForm(1));
  ASSERT_NE(photo, nullptr);
  if (auto* frame = qobject_cast<QMdiSubWindow*>(photo->parentWidget())) frame->showMaximized();
  session.Settle();
  const T_POINT2D centre{kImageWidth / 2.0, kImageHeight / 2.0};
  photo->ZoomAt(0, false, &centre, 1.0);
  session.Settle();
  Vantor::TManualClock clock;
  photo->SetClock(&clock);
  // A vanishing line, a control point typed as a survey gives it, in metres unlike its pixels, and a
  // construction line.
  session.WindowCommand(kHorizontalVanishingLine);
  for (const T_POINT2D& p : {T_POINT2D{300, 300}, T_POINT2D{500, 300}}) session.Point(p.x, p.y);
  session.Escape();
  session.dialogs.ExpectDialog<Vantor::TGCPointEditDlg>([](Vantor::TGCPointEditDlg& shown) {
    KeyIn(shown, "O_X_Edit", "12.345");
    KeyIn(shown, "O_Y_Edit", "3.210");
    KeyIn(shown, "O_Z_Edit", "0.5");
    DlgClick(shown, "OkBtn");
  });
  session.WindowCommand(kControlPoint);
  session.Point(600, 450);
  session.Escape();
  session.WindowCommand(kXLineCommand);
  for (const T_POINT2D& p : {T_POINT2D{250, 550}, T_POINT2D{420, 600}}) session.Point(p.x, p.y);
  session.Escape();
  const auto source = session.SourceImage(1);
  const auto lines = Records<VantorLib::VantorSrcCadente>(*source.get(), &VantorLib::IVantorSrcImage::GetCadentiCount,
                                                          &VantorLib::IVantorSrcImage::GetCadente);
  const auto points = [&] {
    return Records<VantorLib::VantorSrcGCPoint>(*source.get(), &VantorLib::IVantorSrcImage::GetGCPointCount,
                                                &VantorLib::IVantorSrcImage::GetGCPoint);
  };
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(points().size(), 1u);
  const TEntityTag line{Planora::kCADKindLine, Vantor::kAppIdVanishingLine, lines[0].id},
      point{Planora::kCADKindPoint, Vantor::kAppIdControlPoint, points()[0].id};
  TEntityTag xline{};
  photo->CADDrawing()->SelectAll(nullptr, nullptr);
  for (const TEntityTag& tag : SelectedTags(*photo))
    if (tag.kind == Planora::kCADKindXLine) xline = tag;
  ASSERT_EQ(xline.kind, Planora::kCADKindXLine);
  const std::vector<TEntityTag> all{line, point, xline};
  const auto client = [&](const T_POINT2D& image) { return session.ClientOfDrawingPoint(*photo, image); };
  const auto held = [&] {
    std::vector<double> records;
    for (const auto& p : points()) records.insert(records.end(), {p.photoPt.x, p.photoPt.y, p.objPt.x, p.objPt.y});
    for (const auto& l : Records<VantorLib::VantorSrcCadente>(*source.get(), &VantorLib::IVantorSrcImage::GetCadentiCount,
                                                               &VantorLib::IVantorSrcImage::GetCadente))
      records.insert(records.end(), {l.p1.x, l.p1.y, l.p2.x, l.p2.y});
    return Numbers(*source.get(), records);
  };
  const auto typed = [&](uint32_t command, std::initializer_list<T_POINT2D> at) {
    session.WindowCommand(command);
    for (const T_POINT2D& p : at) session.Point(p.x, p.y);
    session.Escape();
    session.Escape();
  };
  const struct {
    const char* name;
    std::function<void()> edit;
  } edits[] = {
      {"a grip drag: the vanishing line's middle",
       [&] {
         SelectTags(*photo, {line});
         const QPoint grip = client(GripOf(*photo, line, 1));
         PersonDrag(session, *photo, grip, grip + QPoint(20, 30));
       }},
      {"a grip drag: the control point",
       [&] {
         SelectTags(*photo, {point});
         const QPoint grip = client(GripOf(*photo, point, 0));
         PersonDrag(session, *photo, grip, grip + QPoint(-25, 10));
       }},
      {"a grip drag: the construction line's end",
       [&] {
         SelectTags(*photo, {xline});
         const QPoint grip = client(GripOf(*photo, xline, 0));
         PersonDrag(session, *photo, grip, grip + QPoint(0, -30));
       }},
      {"the selection held and dragged",
       [&] {
         SelectTags(*photo, all);
         const T_POINT2D a = GripOf(*photo, line, 0), b = GripOf(*photo, line, 2);
         const QPoint on = client({a.x + (b.x - a.x) / 4, a.y + (b.y - a.y) / 4});
         PersonDrag(session, *photo, on, on + QPoint(35, 25), &clock);
       }},
      {"move", [&] {
         SelectTags(*photo, all);
         typed(kMoveCommand, {{400, 400}, {385, 420}});
       }},
      {"copy", [&] {
         SelectTags(*photo, all);
         typed(kCopyCommand, {{400, 400}, {430, 380}});
       }},
  };
  for (const auto& row : edits) {
    SCOPED_TRACE(row.name);
    const std::vector<double> before = held();
    row.edit();
    EXPECT_NE(held(), before) << "the edit changed nothing";
    // The photograph has no georeference: no edit adds pixels to the metres typed, a copy's included.
    for (const auto& p : points()) {
      EXPECT_EQ(p.objPt.x, 12.345) << p.code;
      EXPECT_EQ(p.objPt.y, 3.210) << p.code;
      EXPECT_EQ(p.objPt.z, 0.5) << p.code;
    }
    VantorLib::IVantorVectors* found = nullptr;
    ASSERT_EQ(source->GetVectors(&found), Fundal::kOk);
    const auto vectors = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(found);
    uint32_t count = 0;
    vectors->GetCount(&count);
    for (uint32_t i = 0; i < count; ++i) {
      VantorLib::IVantorVector* vector = nullptr;
      ASSERT_EQ(vectors->GetVectorByIndex(i, &vector), Fundal::kOk);
      for (const auto& v : Vertices(*Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(vector).get())) {
        EXPECT_EQ(v.world.x, v.image.x) << "vector " << i;
        EXPECT_EQ(v.world.y, v.image.y) << "vector " << i;
      }
    }
    ExpectSavedAsHeld(session, 1, 1);
    ExpectWindowShowsTheProject(*photo, kImageTolerance);
  }
  photo->SetClock(nullptr);
}

} // namespace
} // namespace VantorTesting
