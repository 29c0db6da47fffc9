// The program with a project whose rectified image is open for drawing, as the CAD sessions use it: the
// frame the image lies in on the ground, commands typed and points typed or clicked as a user gives them,
// the image's vectors and selection as the model holds them, and the drawing exported to DXF and read back
// by ezdxf. World points are given relative to the frame's origin (At), so that one figure is drawn alike
// on a local and a national grid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <QPoint>
#include <Qt>
#include <gtest/gtest.h>

#include "Fundal/FundalTypes.h"
#include "endtoend/ProgramSession.h"

class QWidget;

namespace Vantor {
class TRectifiedImageForm;
}

namespace VantorTesting {

// The rectified-image window's commands, by their definitions in the command tables.
inline constexpr uint32_t kPointCommand = 5501, kLineCommand = 5502, kPolylineCommand = 5503,
                          kPolygonCommand = 5504, kRectangleCommand = 5505, kSquareCommand = 5506,
                          kSplineCommand = 5507, kCircleCommand = 5509, kCircle3PCommand = 5510, kArcCommand = 5511,
                          kTextCommand = 5512, kXLineCommand = 5500, kCopyCommand = 5602, kMirrorCommand = 5603,
                          kOffsetCommand = 5604, kMoveCommand = 5606, kRotateCommand = 5607, kScaleCommand = 5608,
                          kStretchCommand = 5609, kAlignCommand = 5615;
// The position of "DXF v2000" among the vector export dialog's file types.
inline constexpr int kDxfVersion2000 = 3;

// The rectified image: 1000 x 800 pixels.
inline constexpr int kImageWidth = 1000, kImageHeight = 800;
// How the session's image lies on the ground.
struct TImageFrame {
  const char* name;
  Fundal::T_POINT2D origin; // the world point of the image's lower left corner
  double metresPerPixel;
  bool georeferenced; // false: the image as its rectification leaves it, its world points its pixels
};
// A site's local grid, a national one that puts the same figures far from the origin, both at half a
// metre a pixel, and the image not yet georeferenced.
inline constexpr TImageFrame kLocalGrid{"local grid", {0, 0}, 0.5, true};
inline constexpr TImageFrame kNationalGrid{"national grid", {500000, 5000000}, 0.5, true};
inline constexpr TImageFrame kNotGeoreferenced{"not georeferenced", {0, 0}, 1, false};
inline constexpr TImageFrame kGrids[] = {kLocalGrid, kNationalGrid};
// The georeferenced drawing's size, to which every tolerance is relative.
inline constexpr double kDrawingSize = kImageWidth * kLocalGrid.metresPerPixel;
inline constexpr double kTolerance = 1e-9 * kDrawingSize;

// The frame of the session that runs (set by TDrawingSession's constructor).
extern TImageFrame gFrame;
Fundal::T_POINT2D WorldOfImage(const Fundal::T_POINT2D& image);
Fundal::T_POINT2D ImageOfWorld(const Fundal::T_POINT2D& world);
// A world point given relative to the session's origin, as the tests write their figures.
Fundal::T_POINT2D At(double x, double y);

testing::AssertionResult Near(const Fundal::T_POINT2D& got, const Fundal::T_POINT2D& want,
                              double tolerance = kTolerance);

// One vector as the model holds it, its world points relative to the session's origin.
struct TVectorFacts {
  int32_t kind = 0;
  uintptr_t runtimeId = 0;
  std::vector<Fundal::T_POINT2D> world;
  std::vector<Fundal::T_POINT2D> image;
};

// The geometry of the DXF export as ezdxf reads it: one entity a row, its type and numbers.
struct TDxfEntity {
  std::string type;
  std::vector<double> values; // a TEXT's: its insertion point and its height
  std::string text;           // a TEXT's words
};

// The program with a project of one photograph and its rectified image in the session's frame, whose
// window is open, maximized and active.
class TDrawingSession {
public:
  // `language`: the program's, as TProgramSession takes it.
  explicit TDrawingSession(const TImageFrame& frame = kNationalGrid, const std::string& language = "ENG");
  // The project is left unsaved: the question at the end is answered No.
  ~TDrawingSession();
  TDrawingSession(const TDrawingSession&) = delete;
  TDrawingSession& operator=(const TDrawingSession&) = delete;

  // Types the window command of `definitionId`, then each point as "x,y".
  void Run(uint32_t definitionId, std::initializer_list<Fundal::T_POINT2D> points = {});
  // Types the point (x, y) of the session's grid, as a user types it: "x,y".
  void TypeAt(double x, double y);
  // Runs a drawing command with its points and ends it with Escape (it would go on drawing).
  void Draw(uint32_t definitionId, std::initializer_list<Fundal::T_POINT2D> points);
  // Every snap mode off but the one of the snap toolbar's button `button`, as a user sets it there.
  void SnapOnly(const char* button);
  // Ends what runs and empties the selection, as two presses of Escape do.
  void Reset();

  // Every vector of the image, in the drawing's order.
  std::vector<TVectorFacts> Vectors() const;
  TVectorFacts Last() const;
  // The runtime identifiers of the vectors whose entities are selected.
  std::vector<uintptr_t> Selection() const;

  // The window's client point that shows the world point `world` (of the session's frame), or the
  // image point `image`.
  QPoint ClientOf(const Fundal::T_POINT2D& world) const;
  QPoint ClientOfPixel(const Fundal::T_POINT2D& image) const;
  QWidget* View() const;
  // The coordinate read-out under the view: the point it gives, and whether it gives it as snapped (red
  // and bold).
  struct TReadOut {
    Fundal::T_POINT2D at;
    bool snapped;
  };
  TReadOut ReadOut() const;
  // The mouse moved onto the client point, as a user moves it.
  void MoveTo(const QPoint& client);
  // Moved there and clicked with the left button.
  void ClickAt(const QPoint& client, Qt::KeyboardModifiers keys = {});
  void ClickOn(const Fundal::T_POINT2D& world, Qt::KeyboardModifiers keys = {});
  // Pressed at `from`, dragged with the button held through the middle to `to` and released there.
  void DragFrom(const QPoint& from, const QPoint& to);
  // Zooms to `zoom` with the world point `world` in the middle of the view.
  void ZoomOn(const Fundal::T_POINT2D& world, double zoom);
  // Picks the main window's menu item `actionName`, as a user does in its menu.
  void MenuItem(const char* actionName);

  // The drawing exported as DXF and read back by ezdxf (drawing_dxf.py), its points relative to the
  // session's origin.
  std::vector<TDxfEntity> Exported();

  // The lines the command line shows from line `from` on.
  std::vector<std::string> HistorySince(std::size_t from) const;
  std::size_t HistorySize() const;
  std::string English(uint32_t id) const;
  // Message `id` of the English message list `list` of a command (Support/Cmds/<list>.ENG).
  std::string CommandMessage(const char* list, uint32_t id) const;
  // Whether the command line has shown the line `text`, whole, from line `from` on.
  bool Said(std::size_t from, const std::string& text) const;
  // A row's answer: "@x y" the point (x, y) from `corner` typed as "x,y" of the grid, anything else the
  // line typed as it stands. True for a point.
  bool Answer(const Fundal::T_POINT2D& corner, const std::string& answer);

  TProgramSession session;
  Vantor::TRectifiedImageForm* window = nullptr;

private:
  void WriteProject(const std::string& photo, const std::string& rectifiedFile);
};

std::vector<TDxfEntity> OfType(const std::vector<TDxfEntity>& entities, const std::string& type);
// The DXF lines that run from `a` to `b`.
size_t DxfLinesBetween(const std::vector<TDxfEntity>& entities, const Fundal::T_POINT2D& a,
                       const Fundal::T_POINT2D& b);

// A command run with answers that one of them must see refused: the command, its answers and the
// message of the command's list the refusal prints.
struct TRefusedRun {
  const char* name;
  uint32_t command;
  const char* list;
  uint32_t message;
  std::vector<std::string> answers; // TDrawingSession::Answer's, from the row's corner
};

// Runs the command with its answers from `corner`; true when the command line said the message.
bool RunRefused(TDrawingSession& s, const TRefusedRun& run, const Fundal::T_POINT2D& corner);

} // namespace VantorTesting
