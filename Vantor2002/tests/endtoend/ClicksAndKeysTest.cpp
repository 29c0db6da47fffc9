// Clicks and keys on a rectified image as a user gives them: a click, two clicks, a press held still
// or moved less than the platform's drag distance change no figure, to the last bit; a drag moves a
// grip or the selection by the mouse's own travel from the press; Escape takes back the last point of a
// polyline or polygon in the making; Unselect all and Escape empty the selection; the snap button shows
// whether anything snaps.
#include <functional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "Pictal/IGfxDrawTarget.h"
#include "TManualClock.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorVectorTypes.h"
#include "Win32/MessageBox.h"
#include "endtoend/DrawingSession.h"
#include "imagewindows/TRectifiedImageForm.h"
#include "shell/TCmdEditorFrameType.h"
#include "shell/TMainForm.h"
#include "shell/TScrollPaintBox.h"

namespace VantorTesting {
namespace {

using Fundal::T_POINT2D;

// The image points of every vector, in the drawing's order: what a click must leave bit for bit.
std::vector<std::vector<T_POINT2D>> ImagePoints(const TDrawingSession& s) {
  std::vector<std::vector<T_POINT2D>> points;
  for (const TVectorFacts& v : s.Vectors()) points.push_back(v.image);
  return points;
}

bool SameBits(const std::vector<std::vector<T_POINT2D>>& a, const std::vector<std::vector<T_POINT2D>>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].size() != b[i].size()) return false;
    for (size_t k = 0; k < a[i].size(); ++k)
      if (a[i][k].x != b[i][k].x || a[i][k].y != b[i][k].y) return false;
  }
  return true;
}

// A line from (100, 100) to (200, 100) m and a rectangle beside it, the line selected, at zoom 1 (half
// a metre a pixel): the line's grips at its ends and its middle, 100 pixels apart.
class TClickScene {
public:
  TClickScene() {
    if (s.window == nullptr) return;
    s.Draw(kLineCommand, {At(100, 100), At(200, 100)});
    s.Draw(kRectangleCommand, {At(100, 150), At(200, 200)});
    s.ZoomOn(At(150, 120), 1.0);
    s.window->SetClock(&clock);
    line = s.Vectors().at(0).runtimeId;
    SelectLine();
  }
  ~TClickScene() {
    if (s.window != nullptr) s.window->SetClock(nullptr);
  }

  void SelectLine() {
    if (s.Selection() != std::vector<uintptr_t>{line}) {
      s.Reset();
      s.ClickOn(At(120, 100));
    }
    ASSERT_EQ(s.Selection(), std::vector<uintptr_t>{line});
  }
  // The mouse moved onto `at` with the left button held, as the system sends a drag's moves.
  void DragMove(const QPoint& at) {
    QMouseEvent move(QEvent::MouseMove, at, s.View()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s.View(), &move);
    s.session.Settle();
  }
  void Press(const QPoint& at) {
    s.MoveTo(at);
    QTest::mousePress(s.View(), Qt::LeftButton, {}, at);
    s.session.Settle();
  }
  void Release(const QPoint& at) {
    QTest::mouseRelease(s.View(), Qt::LeftButton, {}, at);
    s.session.Settle();
  }
  // The press held still until the window's long-press watch fires.
  void Hold() {
    clock.FireAll();
    s.session.Settle();
  }
  T_POINT2D ImageAt(const QPoint& client) const {
    T_POINT2D image{};
    s.window->ClientToImage(client.x(), client.y(), &image);
    return image;
  }

  TDrawingSession s;
  Vantor::TManualClock clock;
  uintptr_t line = 0;
};

// Short of the drag distance: its manhattan length one pixel less.
QPoint ShortOfADrag() { return QPoint(QApplication::startDragDistance() - 1, 0); }

struct TClickRow {
  const char* name;
  std::function<void(TClickScene&, const QPoint&)> give;
};

const TClickRow kClicks[] = {
    {"a click", [](TClickScene& c, const QPoint& at) { c.s.ClickAt(at); }},
    {"a click, a click",
     [](TClickScene& c, const QPoint& at) {
       c.s.ClickAt(at);
       c.s.ClickAt(at);
     }},
    {"a double click",
     [](TClickScene& c, const QPoint& at) {
       // As the window system gives it: a click, then a second press Qt makes a double click, and its
       // release (the test library's double click on a widget is that second press alone).
       c.s.MoveTo(at);
       QTest::mouseClick(c.s.View(), Qt::LeftButton, {}, at);
       QTest::mouseDClick(c.s.View(), Qt::LeftButton, {}, at);
       QTest::mouseRelease(c.s.View(), Qt::LeftButton, {}, at);
       c.s.session.Settle();
     }},
    {"a press moved short of a drag",
     [](TClickScene& c, const QPoint& at) {
       c.Press(at);
       c.DragMove(at + ShortOfADrag());
       c.Release(at + ShortOfADrag());
     }},
    {"a press held, then moved short of a drag",
     [](TClickScene& c, const QPoint& at) {
       c.Press(at);
       c.Hold();
       c.DragMove(at + ShortOfADrag());
       c.Release(at + ShortOfADrag());
     }},
    {"a press held, a click",
     [](TClickScene& c, const QPoint& at) {
       c.Press(at);
       c.Hold();
       c.Release(at);
       c.s.ClickAt(at + QPoint(30, 40));
     }},
};

// On the middle grip, a few pixels off its centre (where a click used to put the line's middle), on an
// end grip, and on the line away from every grip.
TEST(CadClicks, NoClickMovesAFigureOnAGripOrOnTheSelection) {
  TClickScene c;
  ASSERT_NE(c.s.window, nullptr);
  const std::vector<std::vector<T_POINT2D>> before = ImagePoints(c.s);
  const struct {
    const char* name;
    T_POINT2D world;
    QPoint off;
  } places[] = {{"middle grip", At(150, 100), {3, 2}}, {"end grip", At(200, 100), {-2, 3}}, {"line", At(175, 100), {0, 1}}};
  for (const auto& place : places) {
    for (const TClickRow& row : kClicks) {
      SCOPED_TRACE(std::string(row.name) + " on the " + place.name);
      c.SelectLine();
      row.give(c, c.s.ClientOf(place.world) + place.off);
      EXPECT_TRUE(SameBits(ImagePoints(c.s), before));
      EXPECT_TRUE(c.s.window->ToolOwner()->SelectToolActive()) << "the click leaves the selection tool active";
    }
  }
}

TEST(CadClicks, ADragMovesAGripOrTheSelectionByItsOwnTravel) {
  TClickScene c;
  ASSERT_NE(c.s.window, nullptr);
  const QPoint travel(QApplication::startDragDistance() + 7, -20);
  // The line's world point at `t` along it (0 its first end, 1 its second), where the line lies now.
  const auto along = [&](double t) {
    const std::vector<T_POINT2D> world = c.s.Vectors().at(0).world;
    return At(world[0].x + (world[1].x - world[0].x) * t, world[0].y + (world[1].y - world[0].y) * t);
  };
  const struct {
    const char* name;
    double t;
    QPoint off;
    bool held;
    bool moves[2]; // which ends move
  } drags[] = {{"the middle grip, pressed beside its centre", 0.5, {3, 2}, false, {true, true}},
               {"the line, the press held after a click", 0.75, {0, 1}, true, {true, true}},
               {"the second end's grip", 1.0, {-2, 3}, false, {false, true}}};
  for (const auto& drag : drags) {
    SCOPED_TRACE(drag.name);
    c.SelectLine();
    const std::vector<T_POINT2D> before = c.s.Vectors().at(0).image;
    const QPoint from = c.s.ClientOf(along(drag.t)) + drag.off;
    const T_POINT2D shift{c.ImageAt(from + travel).x - c.ImageAt(from).x, c.ImageAt(from + travel).y - c.ImageAt(from).y};
    if (drag.held) {
      // A press held after a click, as a user takes up what the click selected.
      c.s.Reset();
      c.s.ClickAt(from);
      ASSERT_EQ(c.s.Selection(), std::vector<uintptr_t>{c.line});
      c.Press(from);
      c.Hold();
    } else {
      c.Press(from);
    }
    c.DragMove(from + travel / 2);
    c.DragMove(from + travel);
    c.Release(from + travel);
    const std::vector<T_POINT2D> after = c.s.Vectors().at(0).image;
    for (size_t k = 0; k < 2; ++k) {
      if (drag.moves[k]) {
        EXPECT_TRUE(Near(after[k], {before[k].x + shift.x, before[k].y + shift.y}, 1e-9)) << "end " << k;
      } else {
        EXPECT_EQ(after[k].x, before[k].x);
        EXPECT_EQ(after[k].y, before[k].y);
      }
    }
    EXPECT_TRUE(c.s.window->ToolOwner()->SelectToolActive());
  }
}

// -- Escape in a polyline or polygon ------------------------------------------------------------------

TEST(CadKeys, EscapeTakesBackTheLastPointOfAPolylineOrPolygonInTheMaking) {
  TDrawingSession s;
  ASSERT_NE(s.window, nullptr);
  const std::vector<T_POINT2D> typed{{20, 20}, {60, 20}, {60, 50}, {40, 70}, {20, 50}};
  const struct {
    const char* name;
    uint32_t command;
    int32_t kind;
    const char* finish;
  } figures[] = {{"polyline", kPolylineCommand, VantorLib::kVectorPolyline, "F"},
                 {"polygon", kPolygonCommand, VantorLib::kVectorPolygon, "C"}};
  const struct {
    const char* name;
    std::function<void()> press;
  } escapes[] = {{"in the command line", [&] { s.session.Escape(); }},
                 {"on the image", [&] {
                    s.window->PaintBox()->setFocus();
                    QTest::keyClick(s.window->PaintBox(), Qt::Key_Escape);
                    s.session.Settle();
                  }}};
  for (const auto& figure : figures) {
    for (const auto& escape : escapes) {
      SCOPED_TRACE(std::string(figure.name) + ", Escape " + escape.name);
      const size_t count = s.Vectors().size();
      s.Run(figure.command);
      for (const T_POINT2D& p : typed) s.TypeAt(p.x, p.y);
      escape.press();
      s.session.Type(figure.finish);
      s.Reset();
      ASSERT_EQ(s.Vectors().size(), count + 1);
      const TVectorFacts made = s.Last();
      EXPECT_EQ(made.kind, figure.kind);
      ASSERT_EQ(made.world.size(), typed.size() - 1) << "every point but the last";
      for (size_t k = 0; k + 1 < typed.size(); ++k) EXPECT_TRUE(Near(made.world[k], typed[k])) << k;
    }
  }
}

// -- Keys typed fast -----------------------------------------------------------------------------------

// `text` typed faster than the program takes it: every key waits for the main window before the first is
// handled, and each then goes where the window system hands it, to the focus widget of that moment.
void TypeAhead(const QString& text) {
  QWindow* window = Vantor::MainForm->windowHandle();
  for (const QChar c : text) {
    const int key = Qt::Key_A + (c.unicode() - u'a');
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
      QCoreApplication::postEvent(window, new QKeyEvent(type, key, Qt::NoModifier, QString(c)));
  }
}

// The first key typed on the image goes on to the command line with the focus; the keys typed after it,
// waiting already, follow it there in the order typed ("pap" came as "app", "mos" as "oms").
TEST(CadKeys, KeysTypedFastOnTheImageReachTheCommandLineInTheOrderTyped) {
  TClickScene c;
  ASSERT_NE(c.s.window, nullptr);
  const QPoint grip = c.s.ClientOf(At(200, 100));
  const struct {
    const char* name;
    std::function<void()> before;
  } moments[] = {{"the image clicked", [&] { c.s.ClickAt(c.s.ClientOf(At(150, 180))); }},
                 {"a grip released", [&] {
                    c.SelectLine();
                    c.Press(grip);
                    c.DragMove(grip + QPoint(20, 10));
                    c.Release(grip + QPoint(20, 10));
                  }}};
  QLineEdit& line = Vantor::AppCmdEditor->CmdRE();
  for (const auto& moment : moments) {
    SCOPED_TRACE(moment.name);
    moment.before();
    ASSERT_TRUE(c.s.window->PaintBox()->hasFocus());
    for (const char* typed : {"pap", "mos", "sp"}) {
      c.s.window->PaintBox()->setFocus();
      const QString prompt = line.text();
      TypeAhead(QString::fromLatin1(typed));
      c.s.session.Settle();
      EXPECT_EQ(line.text().toStdString(), (prompt + typed).toStdString());
      line.setText(prompt);
    }
  }
}

// -- The text toolbar's size field -------------------------------------------------------------------------

// A key pressed where the keys go, as the platform sends it, and what it set going done.
void KeyWhereTheKeysGo(TProgramSession& session, Qt::Key key, Qt::KeyboardModifiers modifiers = {},
                       const QString& text = {}) {
  QWidget* focus = QApplication::focusWidget();
  QWidget* to = focus != nullptr ? focus : QApplication::activeWindow();
  if (to == nullptr) return void(ADD_FAILURE() << "no window takes the keys");
  QTest::sendKeyEvent(QTest::KeyAction::Click, to, key, text, modifiers);
  QCoreApplication::processEvents();
  session.Settle();
}

void TypeWhereTheKeysGo(TProgramSession& session, const std::string& keys) {
  for (const char c : keys)
    KeyWhereTheKeysGo(session, static_cast<Qt::Key>(QChar::fromLatin1(c).toUpper().unicode()), {},
                      QString(QChar::fromLatin1(c)));
}

// The height of the last text made, in tenths of a point.
int32_t LastTextHeight(TDrawingSession& s) {
  VantorLib::IVantorVectors* held = nullptr;
  if (s.window->RectifiedImage()->GetVectors(&held) != Fundal::kOk) return -1;
  const auto vectors = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(held);
  uint32_t count = 0;
  vectors->GetCount(&count);
  VantorLib::IVantorVector* last = nullptr;
  if (count == 0 || vectors->GetVectorByIndex(count - 1, &last) != Fundal::kOk) return -1;
  Pictal::GfxDrawTargetText2PFontSettings font{};
  font.size = sizeof font;
  Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(last)->GetFontSettings(&font);
  return font.height;
}

// The text toolbar's size field as a user types in it: clicked, then keys where the keys go. A size
// typed is the size of the next text, to the tenth, left by Return or by Tab, after Ctrl+A, End and
// Shift+Home or arrows; one a text cannot take is refused in a box naming it, the size in force kept.
// The field's keys stay in it: 10.5 made texts of 11 and 0.5 of 1, a size left by Tab was dropped
// without a word, and after Ctrl+A the size typed went to the command line as an unknown command.
TEST(CadKeys, ASizeTypedInTheTextToolbarIsTheSizeOfTheNextText) {
  TDrawingSession s(kLocalGrid);
  ASSERT_NE(s.window, nullptr);
  auto* sizes = Vantor::MainForm->findChild<QComboBox*>("Text_FontSizeComboBox");
  ASSERT_NE(sizes, nullptr);
  ASSERT_TRUE(sizes->isVisible());
  const auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
    KeyWhereTheKeysGo(s.session, k, modifiers);
  };
  const auto type = [&](const char* keys) { TypeWhereTheKeysGo(s.session, keys); };
  const auto selectAll = [&] { key(Qt::Key_A, Qt::ControlModifier); };
  const struct {
    const char* name;
    std::function<void()> keys;
    int32_t tenths; // the size of the next text; 0: refused
    const char* named;
  } rows[] = {
      {"End, Shift+Home, Return", [&] {
         key(Qt::Key_End);
         key(Qt::Key_Home, Qt::ShiftModifier);
         type("10.5");
         key(Qt::Key_Return);
       }, 105, ""},
      {"Ctrl+A, Tab", [&] {
         selectAll();
         type("0.5");
         key(Qt::Key_Tab);
       }, 5, ""},
      {"Ctrl+A, Return", [&] {
         selectAll();
         type("10");
         key(Qt::Key_Return);
       }, 100, ""},
      {"arrows, Shift+Tab", [&] {
         selectAll();
         type("15");
         key(Qt::Key_Left);
         type("7.");
         key(Qt::Key_Right);
         key(Qt::Key_Backtab, Qt::ShiftModifier);
       }, 175, ""},
      {"finer than a tenth", [&] {
         selectAll();
         type("10.04");
         key(Qt::Key_Return);
       }, 0, "10.04"},
      {"under a tenth, by Tab", [&] {
         selectAll();
         type("0.04");
         key(Qt::Key_Tab);
       }, 0, "0.04"},
  };
  // A text of the size in force at the start, 12 points, whose height in the DXF is that of 12 points.
  const auto makeText = [&](int k) {
    s.Run(kTextCommand);
    s.session.Type("Size " + std::to_string(k));
    s.TypeAt(100, 100 + 20 * k);
    s.TypeAt(150, 100 + 20 * k);
    s.session.Escape();
  };
  makeText(0);
  ASSERT_EQ(LastTextHeight(s), 120);
  std::vector<int32_t> heights{120};
  int32_t inForce = 120;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::size_t from = s.HistorySize();
    const std::size_t boxes = s.session.BoxTexts().size();
    if (row.tenths == 0) s.session.dialogs.ExpectMessageBox(Win32::IDOK);
    QTest::mouseClick(sizes->lineEdit(), Qt::LeftButton);
    s.session.Settle();
    ASSERT_TRUE(sizes->hasFocus());
    row.keys();
    EXPECT_EQ(s.HistorySince(from), std::vector<std::string>{}) << "no key reached the command line";
    const std::vector<std::string> shown = s.session.BoxTexts();
    if (row.tenths == 0) {
      ASSERT_EQ(shown.size(), boxes + 1);
      EXPECT_NE(shown.back().find(row.named), std::string::npos) << shown.back();
    } else {
      EXPECT_EQ(shown.size(), boxes);
      inForce = row.tenths;
    }
    makeText(static_cast<int>(heights.size()));
    EXPECT_EQ(LastTextHeight(s), inForce);
    heights.push_back(inForce);
  }
  // The DXF's heights are the sizes made, against the 12 points of the first (12 points = 0.0104484).
  const std::vector<TDxfEntity> texts = OfType(s.Exported(), "TEXT");
  ASSERT_EQ(texts.size(), heights.size());
  for (size_t k = 0; k < texts.size(); ++k) {
    SCOPED_TRACE(texts[k].text);
    ASSERT_EQ(texts[k].values.size(), 3u);
    EXPECT_NEAR(texts[k].values[2] / texts[0].values[2], heights[k] / 120.0, 1e-12);
  }
}

// -- The selection ---------------------------------------------------------------------------------------

TEST(CadKeys, UnselectAllAndEscapeEmptyTheSelection) {
  TClickScene c;
  ASSERT_NE(c.s.window, nullptr);
  const struct {
    const char* name;
    std::function<void()> give;
  } ways[] = {{"typed", [&] { c.s.session.Type("_unselectall"); }},
              {"the menu", [&] { c.s.MenuItem("EditUnselectAllCmd"); }},
              {"Escape in the command line", [&] { c.s.session.Escape(); }},
              {"Escape on the image", [&] {
                 QTest::keyClick(c.s.window->PaintBox(), Qt::Key_Escape);
                 c.s.session.Settle();
               }}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    c.SelectLine();
    way.give();
    EXPECT_TRUE(c.s.Selection().empty());
  }
}

// -- The snap button ----------------------------------------------------------------------------------------

TEST(CadSnapButton, LooksPressedOnlyWhileSomethingSnaps) {
  TDrawingSession s;
  ASSERT_NE(s.window, nullptr);
  auto* button = Vantor::MainForm->findChild<QAction*>("Snap_GlobalOnOffToolButton");
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->isChecked()) << "no snap mode is on at the start";
  s.session.ClickToolButton("Snap_EndPointToolButton");
  EXPECT_TRUE(button->isChecked());
  s.session.ClickToolButton("Snap_GlobalOnOffToolButton");
  EXPECT_FALSE(button->isChecked()) << "snap switched off";
  s.session.ClickToolButton("Snap_GlobalOnOffToolButton");
  EXPECT_TRUE(button->isChecked());
  s.session.ClickToolButton("Snap_AllOffToolButton");
  EXPECT_FALSE(button->isChecked()) << "every mode off";
}

} // namespace
} // namespace VantorTesting
