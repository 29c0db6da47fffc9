// Grip drags as a person makes them, in both image windows: the mouse pressed on a grip of the selected
// figure, moved in small steps a few milliseconds apart with the button held, released. Every drag is
// taken and moves its grip by exactly the mouse's travel: the first, one pressed where the last left the
// mouse (no move before the press), vertical ones in a row, one after a click on the grip, one whose press
// Qt takes for the second of a double click, one after a dialog. What the drags leave is one figure in
// one place: the window shows what the project holds, the saved project reads back the same image and
// world points, and the DXF export and the tables give the figures where the window shows them.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Planora/CADEntityData.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorVectorTypes.h"
#include "dialogs/TGCPointEditDlg.h"
#include "dialogs/THatchSetupDlg.h"
#include "dialogs/TImgInfoDialog.h"
#include "dialogs/TProjectFormImp.h"
#include "dialogs/TRctfdMeasureEditDlg.h"
#include "endtoend/DrawingSession.h"
#include "endtoend/FiguresInOnePlace.h"
#include "imagewindows/IImageToolOwner.h"
#include "imagewindows/TRectifiedImageForm.h"
#include "imagewindows/TSourceImageForm.h"
#include "imagewindows/VectorEntities.h"
#include "shell/TMainForm.h"
#include "shell/TScrollPaintBox.h"
#include "DlgTestControls.h"

namespace VantorTesting {
namespace {

using Fundal::T_POINT2D;
using Vantor::TEntityTag;

// The source window's tool of known measures (the menu's command of the same name is another).
constexpr uint32_t kKnownMeasureTool = 5405;
// Image units: the drags carry the grip by the difference of two image points of the mouse.
constexpr double kGripTolerance = 1e-9;

// The mouse of a person: events as the window system gives them, a few milliseconds apart.
class TPersonMouse {
public:
  TPersonMouse(TProgramSession& session, Vantor::TBaseImageForm& window) : session_(session), window_(window) {}

  QPoint At() const { return at_; }
  void Hover(const QPoint& at) { Send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
  void Press(const QPoint& at) { Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
  // The press Qt gives in place of a second press within the double-click time.
  void DoubleClickPress(const QPoint& at) { Send(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton); }
  void Release(const QPoint& at) { Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
  void Click(const QPoint& at) {
    Press(at);
    Release(at);
  }
  // From where the mouse is to `to` in six steps with the button held, then released there.
  void DragTo(const QPoint& to) {
    const QPoint from = at_;
    for (int k = 1; k <= 6; ++k) {
      QTest::qWait(3);
      Send(QEvent::MouseMove, from + (to - from) * k / 6, Qt::NoButton, Qt::LeftButton);
    }
    Release(to);
  }

private:
  void Send(QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held) {
    QWidget* view = window_.PaintBox()->viewport();
    EXPECT_TRUE(view->rect().contains(at)) << "the mouse left the view";
    QMouseEvent event(type, at, view->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
    at_ = at;
    session_.Settle();
  }

  TProgramSession& session_;
  Vantor::TBaseImageForm& window_;
  QPoint at_;
};

// How a drag's press comes.
enum class TPress : uint8_t {
  Hovered,     // the mouse moved onto the grip, then pressed
  Still,       // pressed where the last drag left the mouse, no move between
  AfterClick,  // a click on the grip first, then a press there
  DoubleClick, // a click on the grip, then the press Qt makes the second of a double click
  AfterDialog  // a dialog opened and closed, then a press on the grip with no move before it
};

struct TDragStep {
  const char* name;
  QPoint travel;
  TPress press;
};

// The run every figure takes, each drag more than the platform's drag distance: it ends 30 pixels to the
// right and 40 up of where it began.
const TDragStep kRun[] = {
    {"the first drag", {50, 0}, TPress::Hovered},
    {"a drag pressed where the last one left the mouse", {50, 0}, TPress::Still},
    {"a first vertical drag in a row", {0, 50}, TPress::Still},
    {"a second vertical drag", {0, 50}, TPress::Still},
    {"a third vertical drag", {0, -50}, TPress::Still},
    {"a fourth vertical drag", {0, -50}, TPress::Still},
    {"a drag after a click on the grip", {-50, 0}, TPress::AfterClick},
    {"a drag from the press of a double click", {-20, 0}, TPress::DoubleClick},
    {"a drag after a dialog", {0, -40}, TPress::AfterDialog},
};

// A figure of a window and the grip the run drags.
struct TGripped {
  std::string name;
  TEntityTag tag;
  uint32_t grip;
};

// Selects only the entity of `tag`, as a click on it selects it, and shows the selection.
void SelectOnly(Vantor::TBaseImageForm& window, const TEntityTag& tag) {
  window.CADDrawing()->UnselectAll(nullptr, nullptr);
  if (const auto entity = EntityOf(window, tag)) entity->Select(0);
  window.RebuildDisplayList(0);
  window.InvalidateCmdStates(false);
  ASSERT_EQ(SelectedTags(window).size(), 1u);
}

// Runs kRun on the figure's grip: every drag moves the grip by the mouse's travel. `dialog` opens and
// closes a dialog as a user does. Answers how far the grip went in image units.
T_POINT2D DragRun(TProgramSession& session, Vantor::TBaseImageForm& window, const TGripped& figure,
                  const std::function<void()>& dialog) {
  SCOPED_TRACE(figure.name);
  SelectOnly(window, figure.tag);
  TPersonMouse mouse(session, window);
  const T_POINT2D start = GripOf(window, figure.tag, figure.grip);
  for (const TDragStep& step : kRun) {
    SCOPED_TRACE(step.name);
    const T_POINT2D before = GripOf(window, figure.tag, figure.grip);
    const QPoint onGrip = session.ClientOfDrawingPoint(window, before);
    QPoint from = onGrip;
    switch (step.press) {
    case TPress::Hovered:
      mouse.Hover(from);
      mouse.Press(from);
      break;
    case TPress::Still:
      from = mouse.At();
      mouse.Press(from);
      break;
    case TPress::AfterClick:
      mouse.Hover(from);
      mouse.Click(from);
      mouse.Press(from);
      break;
    case TPress::DoubleClick:
      mouse.Hover(from);
      mouse.Click(from);
      mouse.DoubleClickPress(from);
      break;
    case TPress::AfterDialog:
      dialog();
      mouse.Press(from);
      break;
    }
    mouse.DragTo(from + step.travel);
    const T_POINT2D a = ImageAt(window, from), b = ImageAt(window, from + step.travel);
    const T_POINT2D after = GripOf(window, figure.tag, figure.grip);
    EXPECT_TRUE(Near(after, {before.x + b.x - a.x, before.y + b.y - a.y}, kGripTolerance))
        << "the drag was not taken as its travel";
    // A click on the grip picks as a click there does (it may add a figure beneath, a hatch under a
    // rectangle's centre); the figure stays selected.
    const std::vector<TEntityTag> selected = SelectedTags(window);
    EXPECT_TRUE(std::any_of(selected.begin(), selected.end(), [&](const TEntityTag& t) {
      return t.kind == figure.tag.kind && t.appId == figure.tag.appId && t.data == figure.tag.data;
    })) << "the figure stays selected";
  }
  const T_POINT2D end = GripOf(window, figure.tag, figure.grip);
  return {end.x - start.x, end.y - start.y};
}

// The image information dialog opened from the menu and closed, as a user looks at it in passing.
void LookAtTheImageInformation(TProgramSession& session) {
  session.dialogs.ExpectDialog<Vantor::TImgInfoDialog>([](Vantor::TImgInfoDialog& shown) { shown.reject(); });
  QAction* item = Vantor::MainForm->findChild<QAction*>("ImageShowImgInfoCmd");
  ASSERT_NE(item, nullptr);
  item->trigger();
  session.Settle();
}

// The last vector's entity.
TEntityTag LastVector(const TDrawingSession& s, uint16_t kind, uint32_t appId) {
  return {kind, appId, s.Last().runtimeId};
}

// -- The rectified image -----------------------------------------------------------------------------------

// An image point where the session's commands take it: its world point.
T_POINT2D WorldTyped(const T_POINT2D& image) { return WorldOfImage(image); }

// The figures of the rectified window, one of each kind (a hatch only on a georeferenced image, the only
// one the program hatches), and the grips the runs drag.
std::vector<TGripped> DrawRectifiedFigures(TDrawingSession& s) {
  using namespace Planora;
  std::vector<TGripped> figures;
  s.Draw(kLineCommand, {WorldTyped({300, 250}), WorldTyped({500, 250})});
  figures.push_back({"a line's middle", LastVector(s, kCADKindLine, Vantor::kAppIdLineVector), 1});
  figures.push_back({"a line's end", LastVector(s, kCADKindLine, Vantor::kAppIdLineVector), 2});
  s.Run(kPolylineCommand, {WorldTyped({300, 350}), WorldTyped({380, 420}), WorldTyped({460, 350})});
  s.session.Type("F");
  s.Reset();
  figures.push_back({"a polyline's vertex", LastVector(s, kCADKindPolyline, Vantor::kAppIdOpenPolyline), 1});
  s.Draw(kCircleCommand, {WorldTyped({600, 300}), WorldTyped({650, 300})});
  figures.push_back({"a circle's centre", LastVector(s, kCADKindCircle, Vantor::kAppIdVector), 0});
  s.Draw(kArcCommand, {WorldTyped({540, 430}), WorldTyped({600, 490}), WorldTyped({660, 430})});
  figures.push_back({"an arc's middle point", LastVector(s, kCADKindArc, Vantor::kAppIdVector), 1});
  s.Run(kTextCommand);
  s.session.Type("Wall");
  for (const T_POINT2D& p : {WorldTyped({300, 520}), WorldTyped({400, 520})}) s.session.Point(p.x, p.y);
  s.session.Escape();
  figures.push_back({"a text's insertion point", LastVector(s, kCADKindText, Vantor::kAppIdVector), 0});
  s.Draw(kRectangleCommand, {WorldTyped({600, 560}), WorldTyped({760, 620})});
  figures.push_back({"a rectangle's centre", LastVector(s, kCADKindRect, Vantor::kAppIdVector), 4});
  if (gFrame.georeferenced) {
    SelectOnly(*s.window, figures.back().tag);
    s.session.dialogs.ExpectDialog<Vantor::THatchSetupDlg>(
        [](Vantor::THatchSetupDlg& shown) { DlgClick(shown, "OkButton"); });
    s.MenuItem("DrawHatchCmd");
    EXPECT_EQ(s.Last().kind, VantorLib::kVectorHatch);
    figures.push_back({"a hatch's corner", LastVector(s, kCADKindHatch, Vantor::kAppIdVector), 0});
    s.Reset();
  }
  // A control point typed as a survey gives it, unlike its pixel, and a known measure, marked with the
  // mouse as the image is.
  Vantor::TRectifiedImageForm& window = *s.window;
  s.session.dialogs.ExpectDialog<Vantor::TRctfdGCPointEditDlg>([](Vantor::TRctfdGCPointEditDlg& shown) {
    KeyIn(shown, "O_X_Edit", "500003.012");
    KeyIn(shown, "O_Y_Edit", "5000006.391");
    KeyIn(shown, "O_Z_Edit", "0.5");
    DlgClick(shown, "OkBtn");
  });
  s.session.WindowCommand(kControlPoint);
  s.ClickAt(s.session.ClientOfDrawingPoint(window, {700, 200}));
  s.Reset();
  const auto points = ControlPointsOf(window);
  EXPECT_EQ(points.size(), 1u);
  if (!points.empty())
    figures.push_back({"a control point", {kCADKindPoint, Vantor::kAppIdControlPoint, points[0].id}, 0});
  s.session.dialogs.ExpectDialog<Vantor::TRctfdKMeasureEditDlg>([](Vantor::TRctfdKMeasureEditDlg& shown) {
    KeyIn(shown, "LengthEdit", "25");
    DlgClick(shown, "OkBtn");
  });
  s.session.WindowCommand(kKnownMeasureTool);
  s.ClickAt(s.session.ClientOfDrawingPoint(window, {820, 300}));
  s.ClickAt(s.session.ClientOfDrawingPoint(window, {820, 450}));
  s.Reset();
  const auto measures = KnownMeasuresOf(window);
  EXPECT_EQ(measures.size(), 1u);
  if (!measures.empty())
    figures.push_back({"a known measure's middle", {kCADKindLine, Vantor::kAppIdKnownMeasure, measures[0].id}, 1});
  return figures;
}

TEST(GripDrags, EveryDragOfAPersonIsTakenByItsTravelAndKeptInTheRectifiedWindow) {
  for (const TImageFrame& frame : {kNotGeoreferenced, kNationalGrid}) {
    SCOPED_TRACE(frame.name);
    TDrawingSession s(frame);
    ASSERT_NE(s.window, nullptr);
    const T_POINT2D centre = {kImageWidth / 2.0, kImageHeight / 2.0};
    s.window->ZoomAt(0, false, &centre, 1.0);
    s.session.Settle();
    const std::vector<TGripped> figures = DrawRectifiedFigures(s);
    const auto objectPoint = [&] {
      const auto points = ControlPointsOf(*s.window);
      return points.empty() ? VantorLib::VantorRctfdGCPoint{} : points[0];
    };
    const VantorLib::VantorRctfdGCPoint pointBefore = objectPoint();
    for (const TGripped& figure : figures)
      DragRun(s.session, *s.window, figure, [&] { LookAtTheImageInformation(s.session); });
    // The grip put the control point's photo point elsewhere; its object point is the survey's, as typed.
    const VantorLib::VantorRctfdGCPoint pointAfter = objectPoint();
    EXPECT_FALSE(Near(pointAfter.photoPt, pointBefore.photoPt)) << "the drag moved the photo point";
    EXPECT_EQ(pointAfter.objPt.x, 500003.012);
    EXPECT_EQ(pointAfter.objPt.y, 5000006.391);
    EXPECT_EQ(pointAfter.objPt.z, 0.5);
    // One figure in one place: the vectors' world points are their image points' (Vectors checks it),
    // the tables, the export, the saved file and the window agree.
    EXPECT_FALSE(s.Vectors().empty());
    ExpectTablesShowTheModel(s);
    ExpectExportedWhereTheWorldIs(s);
    ExpectSavedAsHeld(s.session, 1, 1);
    ExpectWindowShowsTheProject(*s.window, kGripTolerance);
  }
}

// A click on a grip is a click: on a circle's centre, where no figure lies, it leaves the circle selected
// and where it was and opens no selection window (which would take the next press as its corner).
TEST(GripDrags, AClickOnAGripWhereNoFigureLiesOpensNoSelectionWindow) {
  TDrawingSession s(kNotGeoreferenced);
  ASSERT_NE(s.window, nullptr);
  const T_POINT2D centre{kImageWidth / 2.0, kImageHeight / 2.0};
  s.window->ZoomAt(0, false, &centre, 1.0);
  s.session.Settle();
  s.Draw(kCircleCommand, {WorldTyped({500, 400}), WorldTyped({560, 400})});
  const TEntityTag circle = LastVector(s, Planora::kCADKindCircle, Vantor::kAppIdVector);
  SelectOnly(*s.window, circle);
  const std::vector<T_POINT2D> before = GripsOf(*EntityOf(*s.window, circle).get());
  TPersonMouse mouse(s.session, *s.window);
  const QPoint onCentre = s.session.ClientOfDrawingPoint(*s.window, before.at(0));
  mouse.Hover(onCentre);
  mouse.Click(onCentre);
  EXPECT_TRUE(s.window->ToolOwner()->SelectToolActive());
  EXPECT_FALSE(s.window->ToolOwner()->HasSelectionBox()) << "a selection window opened";
  EXPECT_EQ(SelectedTags(*s.window).size(), 1u);
  const std::vector<T_POINT2D> after = GripsOf(*EntityOf(*s.window, circle).get());
  ASSERT_EQ(after.size(), before.size());
  for (size_t k = 0; k < after.size(); ++k) {
    EXPECT_EQ(after[k].x, before[k].x);
    EXPECT_EQ(after[k].y, before[k].y);
  }
  // The next press on the grip drags it.
  mouse.Press(onCentre);
  mouse.DragTo(onCentre + QPoint(0, 40));
  const T_POINT2D a = ImageAt(*s.window, onCentre), b = ImageAt(*s.window, onCentre + QPoint(0, 40));
  EXPECT_TRUE(Near(GripOf(*s.window, circle, 0), {before[0].x + b.x - a.x, before[0].y + b.y - a.y}, kGripTolerance));
}

// A press on a grip takes the grip whatever came before it. A click where no figure lies leaves a
// selection window waiting for its second corner; the press on the selected control point's grip used
// to close that window instead: the drag moved nothing, and the window selected another point, far from
// the pointer, that lay inside it.
TEST(GripDrags, APressOnAGripAfterAClickWhereNoFigureLiesDragsTheGrip) {
  TDrawingSession s(kNationalGrid);
  ASSERT_NE(s.window, nullptr);
  Vantor::TRectifiedImageForm& window = *s.window;
  const T_POINT2D centre{kImageWidth / 2.0, kImageHeight / 2.0};
  window.ZoomAt(0, false, &centre, 1.0);
  s.session.Settle();
  for (const T_POINT2D& at : {T_POINT2D{700, 200}, T_POINT2D{400, 150}}) {
    s.session.dialogs.ExpectDialog<Vantor::TRctfdGCPointEditDlg>(
        [](Vantor::TRctfdGCPointEditDlg& shown) { DlgClick(shown, "OkBtn"); });
    s.session.WindowCommand(kControlPoint);
    s.ClickAt(s.session.ClientOfDrawingPoint(window, at));
    s.Reset();
  }
  const auto points = ControlPointsOf(window);
  ASSERT_EQ(points.size(), 2u);
  const TEntityTag dragged{Planora::kCADKindPoint, Vantor::kAppIdControlPoint, points[0].id};
  SelectOnly(window, dragged);
  TPersonMouse mouse(s.session, window);
  const QPoint empty = s.session.ClientOfDrawingPoint(window, {200, 100});
  mouse.Hover(empty);
  mouse.Click(empty);
  const T_POINT2D before = GripOf(window, dragged, 0);
  const QPoint onGrip = s.session.ClientOfDrawingPoint(window, before);
  mouse.Hover(onGrip);
  mouse.Press(onGrip);
  mouse.DragTo(onGrip + QPoint(0, 40));
  const T_POINT2D a = ImageAt(window, onGrip), b = ImageAt(window, onGrip + QPoint(0, 40));
  EXPECT_TRUE(Near(GripOf(window, dragged, 0), {before.x + b.x - a.x, before.y + b.y - a.y}, kGripTolerance))
      << "the drag was not taken";
  const std::vector<TEntityTag> selected = SelectedTags(window);
  ASSERT_EQ(selected.size(), 1u) << "a selection window took the press";
  EXPECT_EQ(selected[0].data, dragged.data);
  EXPECT_TRUE(window.ToolOwner()->SelectToolActive());
  EXPECT_FALSE(window.ToolOwner()->HasSelectionBox());
}

// -- The photograph -------------------------------------------------------------------------------------------

// The session's photograph opened in its window, maximized and active.
Vantor::TSourceImageForm* OpenPhoto(TDrawingSession& s) {
  const std::vector<std::string> tree = s.session.TreeTexts();
  if (tree.size() != 3) return nullptr;
  s.session.ClickTreeNode(tree[1]);
  s.session.Command(kOpenImage);
  auto* photo = dynamic_cast<Vantor::TSourceImageForm*>(s.session.ProjectWindow()->GetSrcImageForm(1));
  if (photo == nullptr) return nullptr;
  if (auto* frame = qobject_cast<QMdiSubWindow*>(photo->parentWidget())) {
    frame->mdiArea()->setActiveSubWindow(frame);
    frame->showMaximized();
  }
  s.session.Settle();
  const T_POINT2D centre = {kImageWidth / 2.0, kImageHeight / 2.0};
  photo->ZoomAt(0, false, &centre, 1.0);
  s.session.Settle();
  return photo;
}

std::vector<VantorLib::VantorSrcCadente> VanishingLines(TProgramSession& session) {
  const auto source = session.SourceImage(1);
  return Records<VantorLib::VantorSrcCadente>(*source.get(), &VantorLib::IVantorSrcImage::GetCadentiCount,
                                              &VantorLib::IVantorSrcImage::GetCadente);
}
std::vector<VantorLib::VantorSrcGCPoint> PhotoControlPoints(TProgramSession& session) {
  const auto source = session.SourceImage(1);
  return Records<VantorLib::VantorSrcGCPoint>(*source.get(), &VantorLib::IVantorSrcImage::GetGCPointCount,
                                              &VantorLib::IVantorSrcImage::GetGCPoint);
}

TEST(GripDrags, EveryDragOfAPersonIsTakenByItsTravelAndKeptInThePhotoWindow) {
  TDrawingSession s(kNotGeoreferenced);
  ASSERT_NE(s.window, nullptr);
  Vantor::TSourceImageForm* photo = OpenPhoto(s);
  ASSERT_NE(photo, nullptr);
  TProgramSession& session = s.session;
  // Two vanishing lines, a control point and a construction line, typed in photo pixels.
  const auto typeLine = [&](uint32_t command, const T_POINT2D& a, const T_POINT2D& b) {
    session.WindowCommand(command);
    session.Point(a.x, a.y);
    session.Point(b.x, b.y);
    session.Escape();
  };
  typeLine(kVerticalVanishingLine, {300, 250}, {300, 450});
  typeLine(kHorizontalVanishingLine, {400, 300}, {600, 300});
  session.dialogs.ExpectDialog<Vantor::TGCPointEditDlg>([](Vantor::TGCPointEditDlg& shown) {
    KeyIn(shown, "O_X_Edit", "12.345");
    KeyIn(shown, "O_Y_Edit", "3.210");
    KeyIn(shown, "O_Z_Edit", "0.5");
    DlgClick(shown, "OkBtn");
  });
  session.WindowCommand(kControlPoint);
  session.Point(700, 500);
  session.Escape();
  typeLine(kXLineCommand, {250, 600}, {450, 650});
  const std::vector<VantorLib::VantorSrcCadente> lines = VanishingLines(session);
  const std::vector<VantorLib::VantorSrcGCPoint> pointsBefore = PhotoControlPoints(session);
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(pointsBefore.size(), 1u);
  using namespace Planora;
  const TEntityTag vertical{kCADKindLine, Vantor::kAppIdVanishingLine, lines[0].id},
      horizontal{kCADKindLine, Vantor::kAppIdVanishingLine, lines[1].id},
      point{kCADKindPoint, Vantor::kAppIdControlPoint, pointsBefore[0].id};
  // The construction line: the one entity of its kind.
  TEntityTag xline{};
  for (const TEntityTag& tag : [&] {
         photo->CADDrawing()->SelectAll(nullptr, nullptr);
         std::vector<TEntityTag> all = SelectedTags(*photo);
         photo->CADDrawing()->UnselectAll(nullptr, nullptr);
         return all;
       }())
    if (tag.kind == kCADKindXLine) xline = tag;
  ASSERT_EQ(xline.kind, kCADKindXLine);
  const TGripped figures[] = {{"a vertical vanishing line's middle", vertical, 1},
                              {"a vertical vanishing line's end", vertical, 0},
                              {"a horizontal vanishing line's middle", horizontal, 1},
                              {"a control point", point, 0},
                              {"a construction line's middle", xline, 1}};
  T_POINT2D pointTravel{};
  for (const TGripped& figure : figures) {
    const T_POINT2D travel = DragRun(session, *photo, figure, [&] { LookAtTheImageInformation(session); });
    if (figure.tag.kind == kCADKindPoint) pointTravel = travel;
  }
  // The control point's photo point went by the drag's travel; its X, Y and Z are the survey's, as typed.
  const std::vector<VantorLib::VantorSrcGCPoint> pointsAfter = PhotoControlPoints(session);
  ASSERT_EQ(pointsAfter.size(), 1u);
  EXPECT_TRUE(Near(pointsAfter[0].photoPt,
                   {pointsBefore[0].photoPt.x + pointTravel.x, pointsBefore[0].photoPt.y + pointTravel.y}, kGripTolerance));
  EXPECT_EQ(pointsAfter[0].objPt.x, 12.345);
  EXPECT_EQ(pointsAfter[0].objPt.y, 3.210);
  EXPECT_EQ(pointsAfter[0].objPt.z, 0.5);
  // The construction line's world points are its image points.
  const auto source = session.SourceImage(1);
  VantorLib::IVantorVectors* found = nullptr;
  ASSERT_EQ(source->GetVectors(&found), Fundal::kOk);
  const auto vectors = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(found);
  VantorLib::IVantorVector* vector = nullptr;
  ASSERT_EQ(vectors->GetVectorByIndex(0, &vector), Fundal::kOk);
  for (const VantorLib::VantorVectorVertex& v : Vertices(*Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(vector).get())) {
    EXPECT_EQ(v.world.x, v.image.x);
    EXPECT_EQ(v.world.y, v.image.y);
  }
  ExpectSavedAsHeld(session, 1, 1);
  ExpectWindowShowsTheProject(*photo, kGripTolerance);
}

} // namespace
} // namespace VantorTesting
