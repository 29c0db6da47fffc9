// The program with a project of one photograph and its rectified image, its window open, maximized and
// active, as the end-to-end tests of drawing, editing and snapping use it: commands typed, points typed or
// clicked on the view, the image's vectors read back, the drawing exported as DXF and read back by ezdxf
// (drawing_dxf.py). The image lies on a local or a national grid (half a metre a pixel) or is not yet
// georeferenced (its world points its pixels); tests write their figures relative to the grid's origin.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPoint>
#include <QTest>
#include <gtest/gtest.h>

#include "DrawTargetFixtures.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Pixora/PixoraTypes.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "TProjectFormFixtures.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorVectorTypes.h"
#include "Win32/MessageBox.h"
#include "dialogs/TProjectFormImp.h"
#include "endtoend/ProgramSession.h"
#include "imagewindows/TRectifiedImageForm.h"
#include "imagewindows/ZoomedFrame.h"
#include "shell/TMainForm.h"
#include "shell/TScrollPaintBox.h"
#include "shell/VantorGlobals.h"

namespace VantorTesting::DrawingSessions {

using Fundal::kOk;
using Fundal::T_POINT2D;
using Vantor::Testing::MakeImageToWorld;

// Menu commands, as the command tables map the typed names onto them.
constexpr uint16_t kOpenProject = 102, kOpenImage = 301, kExportVectors = 151;
// The rectified-image window's commands, by their definitions in the command tables.
constexpr uint32_t kLineCommand = 5502, kPolylineCommand = 5503, kRectangleCommand = 5505, kCircleCommand = 5509,
                   kArcCommand = 5511, kTextCommand = 5512, kCopyCommand = 5602, kMirrorCommand = 5603,
                   kOffsetCommand = 5604, kMoveCommand = 5606, kRotateCommand = 5607, kScaleCommand = 5608,
                   kStretchCommand = 5609, kAlignCommand = 5615;
// The position of "DXF v2000" among the vector export dialog's file types.
constexpr int kDxfVersion2000 = 3;

// The rectified image: 1000 x 800 pixels.
constexpr int kImageWidth = 1000, kImageHeight = 800;
// How the session's image lies on the ground.
struct TImageFrame {
  const char* name;
  T_POINT2D origin;      // the world point of the image's lower left corner
  double metresPerPixel;
  bool georeferenced;    // false: the image as its rectification leaves it, its world points its pixels
};
// A site's local grid, a national one that puts the same figures far from the origin, both at half a
// metre a pixel, and the image not yet georeferenced.
constexpr TImageFrame kLocalGrid{"local grid", {0, 0}, 0.5, true};
constexpr TImageFrame kNationalGrid{"national grid", {500000, 5000000}, 0.5, true};
constexpr TImageFrame kNotGeoreferenced{"not georeferenced", {0, 0}, 1, false};
constexpr TImageFrame kGrids[] = {kLocalGrid, kNationalGrid};
// The georeferenced drawing's size, to which every tolerance is relative.
constexpr double kDrawingSize = kImageWidth * kLocalGrid.metresPerPixel;
constexpr double kTolerance = 1e-9 * kDrawingSize;

inline TImageFrame gFrame = kNationalGrid;
inline T_POINT2D WorldOfImage(const T_POINT2D& image) {
  return {gFrame.origin.x + gFrame.metresPerPixel * image.x, gFrame.origin.y + gFrame.metresPerPixel * image.y};
}
inline T_POINT2D ImageOfWorld(const T_POINT2D& world) {
  return {(world.x - gFrame.origin.x) / gFrame.metresPerPixel, (world.y - gFrame.origin.y) / gFrame.metresPerPixel};
}
// A world point given relative to the session's origin, as the tests write their figures.
inline T_POINT2D At(double x, double y) { return {gFrame.origin.x + x, gFrame.origin.y + y}; }

inline testing::AssertionResult Near(const T_POINT2D& got, const T_POINT2D& want, double tolerance = kTolerance) {
  if (std::abs(got.x - want.x) <= tolerance && std::abs(got.y - want.y) <= tolerance)
    return testing::AssertionSuccess();
  char text[160];
  std::snprintf(text, sizeof text, "(%.12g, %.12g) is not (%.12g, %.12g)", got.x, got.y, want.x, want.y);
  return testing::AssertionFailure() << text;
}

// One vector as the model holds it, its world points relative to the session's origin.
struct TVectorFacts {
  int32_t kind = 0;
  uintptr_t runtimeId = 0;
  std::vector<T_POINT2D> world;
  std::vector<T_POINT2D> image;
};

// The geometry of the DXF export as ezdxf reads it: one entity a row, its type and numbers.
struct TDxfEntity {
  std::string type;
  std::vector<double> values;
  std::string text;  // a TEXT's words
};

// The program with a project of one photograph and its rectified image in the session's frame, whose
// window is open, maximized and active.
class TDrawingSession {
public:
  explicit TDrawingSession(const TImageFrame& frame = kNationalGrid) {
    gFrame = frame;
    const std::string photo = session.Document("site.jpg"), rectified = session.Document("site_R1.bmp");
    QImage white(kImageWidth, kImageHeight, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_TRUE(white.save(QString::fromStdString(photo)));
    EXPECT_TRUE(white.save(QString::fromStdString(rectified)));
    WriteProject(photo, rectified);
    session.dialogs.ExpectOpenFileName({session.Document("site.vpj")});
    session.Command(kOpenProject);
    const std::vector<std::string> tree = session.TreeTexts();
    if (tree.size() != 3) {
      ADD_FAILURE() << "the project tree has " << tree.size() << " nodes";
      return;
    }
    session.ClickTreeNode(tree[2]);
    session.Command(kOpenImage);
    window = dynamic_cast<Vantor::TRectifiedImageForm*>(session.ProjectWindow()->GetCmpImageForm(1, 1));
    if (window == nullptr) {
      ADD_FAILURE() << "the rectified image's window did not open";
      return;
    }
    Vantor::MainForm->resize(1400, 1000);
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget())) frame->showMaximized();
    session.Settle();
    session.Type("zoomfit");
  }
  // The project is left unsaved: the question at the end is answered No.
  ~TDrawingSession() {
    if (session.ProjectWindow() != nullptr && session.ProjectWindow()->Project()->CheckModified() == kOk)
      session.dialogs.ExpectMessageBox(Win32::IDNO);
  }
  TDrawingSession(const TDrawingSession&) = delete;
  TDrawingSession& operator=(const TDrawingSession&) = delete;

  // Types the window command of `definitionId`, then each point as "x,y".
  void Run(uint32_t definitionId, std::initializer_list<T_POINT2D> points = {}) {
    session.WindowCommand(definitionId);
    for (const T_POINT2D& p : points) session.Point(p.x, p.y);
  }
  // Types the point (x, y) of the session's grid, as a user types it: "x,y".
  void TypeAt(double x, double y) {
    const T_POINT2D p = At(x, y);
    session.Point(p.x, p.y);
  }
  // Runs a drawing command with its points and ends it with Escape (it would go on drawing).
  void Draw(uint32_t definitionId, std::initializer_list<T_POINT2D> points) {
    Run(definitionId, points);
    session.Escape();
  }
  // Every snap mode off but the one of the snap toolbar's button `button`, as a user sets it there.
  void SnapOnly(const char* button) {
    session.ClickToolButton("Snap_AllOffToolButton");
    session.ClickToolButton(button);
  }
  // Ends what runs and empties the selection, as two presses of Escape do.
  void Reset() {
    session.Escape();
    session.Escape();
  }

  // Every vector of the image, in the drawing's order.
  std::vector<TVectorFacts> Vectors() const {
    std::vector<TVectorFacts> found;
    VantorLib::IVantorVectors* held = nullptr;
    if (window == nullptr || window->RectifiedImage()->GetVectors(&held) != kOk || held == nullptr) return found;
    const auto vectors = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(held);
    uint32_t count = 0;
    vectors->GetCount(&count);
    for (uint32_t index = 0; index < count; ++index) {
      VantorLib::IVantorVector* vector = nullptr;
      if (vectors->GetVectorByIndex(index, &vector) != kOk || vector == nullptr) continue;
      const auto v = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(vector);
      TVectorFacts facts;
      VantorLib::VantorVectorKind kind{};
      v->GetKind(&kind);
      facts.kind = kind.kind;
      v->GetRuntimeID(&facts.runtimeId);
      uint32_t n = 0;
      v->GetVtxCount(&n);
      for (uint32_t k = 0; k < n; ++k) {
        VantorLib::VantorVectorVertex vertex{};
        vertex.size = sizeof vertex;
        v->GetVtx(k, &vertex);
        facts.world.push_back({vertex.world.x - gFrame.origin.x, vertex.world.y - gFrame.origin.y});
        facts.image.push_back(vertex.image);
        EXPECT_TRUE(Near(WorldOfImage(vertex.image), {vertex.world.x, vertex.world.y}))
            << "vertex " << k << " of vector " << index << ": its world point is not its image point's";
      }
      found.push_back(facts);
    }
    return found;
  }
  TVectorFacts Last() const {
    const std::vector<TVectorFacts> all = Vectors();
    return all.empty() ? TVectorFacts{} : all.back();
  }
  // The runtime identifiers of the vectors whose entities are selected.
  std::vector<uintptr_t> Selection() const {
    std::vector<uintptr_t> ids;
    if (window == nullptr) return ids;
    window->Drawing()->EnumSelectedEntities(
        [](Planora::ICADEntity* entity, void* user) {
          uintptr_t data = 0;
          entity->GetAppData(0, &data);
          static_cast<std::vector<uintptr_t>*>(user)->push_back(data);
          return int32_t{1};
        },
        &ids);
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  // The window's client point that shows the world point `world`.
  QPoint ClientOf(const T_POINT2D& world) const {
    T_POINT2D zoomed{};
    EXPECT_EQ(Vantor::DrawingToZoomed(*window->Zoomer(), ImageOfWorld(world), &zoomed), kOk);
    const T_POINT2D origin = Vantor::ZoomedOrigin(*window->PaintBox());
    return {static_cast<int>(std::lround(zoomed.x + origin.x)), static_cast<int>(std::lround(zoomed.y + origin.y))};
  }
  QWidget* View() const { return window->PaintBox()->viewport(); }
  // The coordinate read-out under the view: the point it gives, and whether it gives it as snapped (red
  // and bold).
  struct TReadOut {
    T_POINT2D at;
    bool snapped;
  };
  TReadOut ReadOut() const {
    const QLabel* x = window->Label("XCoordLabel");
    const QLabel* y = window->Label("YCoordLabel");
    return {{std::stod(x->text().toStdString()), std::stod(y->text().toStdString())}, x->font().bold()};
  }
  // The mouse moved onto the client point, as a user moves it.
  void MoveTo(const QPoint& client) {
    EXPECT_TRUE(View()->rect().contains(client)) << "the point is not in the window's view";
    QTest::mouseMove(View(), client);
    session.Settle();
  }
  // Moved there and clicked with the left button.
  void ClickAt(const QPoint& client, Qt::KeyboardModifiers keys = {}) {
    MoveTo(client);
    QTest::mouseClick(View(), Qt::LeftButton, keys, client);
    session.Settle();
  }
  void ClickOn(const T_POINT2D& world, Qt::KeyboardModifiers keys = {}) { ClickAt(ClientOf(world), keys); }
  // Zooms to `zoom` with the world point `world` in the middle of the view.
  void ZoomOn(const T_POINT2D& world, double zoom) {
    const T_POINT2D image = ImageOfWorld(world);
    window->ZoomAt(0, false, &image, zoom);
    session.Settle();
  }
  // Picks the main window's menu item `actionName`, as a user does in its menu.
  void MenuItem(const char* actionName) {
    QAction* action = Vantor::MainForm->findChild<QAction*>(actionName);
    if (action == nullptr) return void(ADD_FAILURE() << "no menu item " << actionName);
    EXPECT_TRUE(action->isEnabled()) << actionName << " is not enabled";
    action->trigger();
    session.Settle();
  }

  // The drawing exported as DXF and read back by ezdxf (drawing_dxf.py), its points relative to the
  // session's origin.
  std::vector<TDxfEntity> Exported() {
    const std::string path = session.Document("drawing.dxf");
    std::filesystem::remove(path);
    session.dialogs.ExpectSaveFileName({path, kDxfVersion2000});
    session.Command(kExportVectors);
    std::istringstream lines(
        CommandOutput("/usr/bin/python3 " ORTIVEX_SOURCE_ROOT "/Vantor2002/tests/endtoend/drawing_dxf.py '" + path + "'"));
    std::vector<TDxfEntity> entities;
    for (std::string line; std::getline(lines, line);) {
      std::istringstream fields(line);
      TDxfEntity entity;
      fields >> entity.type;
      if (entity.type == "TEXT") {
        std::getline(fields >> std::ws, entity.text);
        entities.push_back(entity);
        continue;
      }
      for (double v = 0; fields >> v;) entity.values.push_back(v);
      // Points: every value pair after a polyline's closed flag, the two pairs of a line, an arc's centre.
      const size_t first = entity.type == "POLYLINE" ? 1 : 0;
      const size_t pairs = entity.type == "ARC" || entity.type == "CIRCLE" ? 1 : entity.values.size() / 2;
      for (size_t k = 0; k < pairs && first + 2 * k + 1 < entity.values.size(); ++k) {
        entity.values[first + 2 * k] -= gFrame.origin.x;
        entity.values[first + 2 * k + 1] -= gFrame.origin.y;
      }
      entities.push_back(entity);
    }
    return entities;
  }

  // The lines the command line shows from line `from` on.
  std::vector<std::string> HistorySince(std::size_t from) const {
    const std::vector<std::string> all = session.HistoryLines();
    return from < all.size() ? std::vector<std::string>(all.begin() + from, all.end()) : std::vector<std::string>{};
  }
  std::size_t HistorySize() const { return session.HistoryLines().size(); }
  std::string English(uint32_t id) const { return MessageOfFile(session.Installation().File("Vantor2002.ENG"), id); }
  // Message `id` of the English message list `list` of a command (Support/Cmds/<list>.ENG).
  std::string CommandMessage(const char* list, uint32_t id) const {
    return MessageOfFile(session.Installation().File(std::string("Support/Cmds/") + list + ".ENG"), id);
  }
  // Whether the command line has shown the line `text`, whole, from line `from` on.
  bool Said(std::size_t from, const std::string& text) const {
    const std::vector<std::string> said = HistorySince(from);
    return !text.empty() && std::find(said.begin(), said.end(), text) != said.end();
  }
  // A row's answer: "@x y" the point (x, y) from `corner` typed as "x,y" of the grid, anything else the
  // line typed as it stands. True for a point.
  bool Answer(const T_POINT2D& corner, const std::string& answer) {
    double dx = 0, dy = 0;
    if (std::sscanf(answer.c_str(), "@%lf %lf", &dx, &dy) != 2) {
      session.Type(answer);
      return false;
    }
    TypeAt(corner.x + dx, corner.y + dy);
    return true;
  }

  TProgramSession session;
  Vantor::TRectifiedImageForm* window = nullptr;

private:
  void WriteProject(const std::string& photo, const std::string& rectifiedFile) {
    VantorLib::IVantorProject* project = Vantor::NewAppProject(Vantor::AppImgIOExpert);
    ASSERT_NE(project, nullptr);
    const auto imageInfo = [](const std::string& file) {
      Pixora::IIL_IMGINFO info{};
      info.size = sizeof info;
      std::snprintf(info.fileName, sizeof info.fileName, "%s", file.c_str());
      info.width = kImageWidth;
      info.height = kImageHeight;
      return info;
    };
    const Pixora::IIL_IMGINFO photoInfo = imageInfo(photo), rectifiedInfo = imageInfo(rectifiedFile);
    uint32_t srcId = 0, cmpId = 0;
    EXPECT_EQ(project->AddSourceImage(&photoInfo, &srcId), kOk);
    VantorLib::IVantorSrcImage* source = nullptr;
    EXPECT_EQ(project->GetSourceImageByID(srcId, &source), kOk);
    EXPECT_EQ(source->AddComputedImage(VantorLib::kCmpKindRectified, &rectifiedInfo, &cmpId), kOk);
    VantorLib::IVantorCmpImage* computed = nullptr;
    EXPECT_EQ(source->GetComputedImageByID(cmpId, &computed), kOk);
    auto* rectified = Fundal::CastTo<VantorLib::IVantorRectifiedImage, VantorLib::IVantorRectifiedImageImp>(computed);
    if (gFrame.georeferenced) Georeference(*rectified);
    computed->Release();
    source->Release();
    EXPECT_EQ(project->SaveToFile(session.Document("site.vpj").c_str(), 0x30000), kOk);
    Fundal::StdClassFree(project);
  }
  // The image's roto-translation onto the session's frame.
  static void Georeference(VantorLib::IVantorRectifiedImage& rectified) {
    const auto transform = MakeImageToWorld({{0, 0}, {kImageWidth, 0}, {0, kImageHeight}}, &WorldOfImage);
    EXPECT_EQ(rectified.SetRotoTrans(transform.get()), kOk);
  }
};

inline std::vector<TDxfEntity> OfType(const std::vector<TDxfEntity>& entities, const std::string& type) {
  std::vector<TDxfEntity> found;
  std::copy_if(entities.begin(), entities.end(), std::back_inserter(found),
               [&](const TDxfEntity& e) { return e.type == type; });
  return found;
}

// The DXF lines that run from `a` to `b`.
inline size_t DxfLinesBetween(const std::vector<TDxfEntity>& entities, const T_POINT2D& a, const T_POINT2D& b) {
  size_t n = 0;
  for (const TDxfEntity& line : OfType(entities, "LINE"))
    if (line.values.size() == 4 && Near({line.values[0], line.values[1]}, a) && Near({line.values[2], line.values[3]}, b))
      ++n;
  return n;
}

} // namespace VantorTesting::DrawingSessions
