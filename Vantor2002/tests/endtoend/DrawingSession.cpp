/*
 * Builds a two-image project on disk, opens it through the program's own commands and then drives
 * that window, reading results back from the model, the labels, the command line and a DXF export.
 * The constructor must run first: it sets gFrame, which the coordinate helpers, the project writer
 * and the export reader share, so one session at a time can rely on it. TypeAt and Answer add the
 * frame's origin on the way in, while Run and Draw type their points as given. Vectors and
 * Exported subtract the origin on the way out, so expected figures are the same on each grid.
 */
#include "endtoend/DrawingSession.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTest>

#include "DrawTargetFixtures.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Fundal/testing/ShellWord.h"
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
#include "imagewindows/TRectifiedImageForm.h"
#include "imagewindows/ZoomedFrame.h"
#include "shell/TMainForm.h"
#include "shell/TScrollPaintBox.h"
#include "shell/VantorGlobals.h"

namespace VantorTesting {

namespace fs = std::filesystem;
using Fundal::kOk;
using Fundal::T_POINT2D;
using Vantor::Testing::MakeImageToWorld;

// Holds the national grid until a session is constructed; each constructor overwrites it and no
// destructor puts it back.
TImageFrame gFrame = kNationalGrid;

// Scale then shift, with no rotation and no flip of y, since the origin is the lower left corner.
// On the national grid the pixel (250, 250) gives (500125, 5000125); on the frame that is not
// georeferenced a point comes back unchanged.
T_POINT2D WorldOfImage(const T_POINT2D& image) {
  return {gFrame.origin.x + gFrame.metresPerPixel * image.x, gFrame.origin.y + gFrame.metresPerPixel * image.y};
}
// The exact inverse of WorldOfImage, so a frame's metresPerPixel must not be zero.
T_POINT2D ImageOfWorld(const T_POINT2D& world) {
  return {(world.x - gFrame.origin.x) / gFrame.metresPerPixel, (world.y - gFrame.origin.y) / gFrame.metresPerPixel};
}
// Shifts only: x and y are metres, not pixels. At(10, 20) on the national grid is (500010,
// 5000020), which is pixel (20, 40).
T_POINT2D At(double x, double y) { return {gFrame.origin.x + x, gFrame.origin.y + y}; }

// Compares axis by axis, so the tolerance is a square around the wanted point, not a circle. The
// default is 1e-9 of the 500 m drawing, 5e-7 m. A NaN coordinate fails, because its comparison is
// false.
testing::AssertionResult Near(const T_POINT2D& got, const T_POINT2D& want, double tolerance) {
  if (std::abs(got.x - want.x) <= tolerance && std::abs(got.y - want.y) <= tolerance)
    return testing::AssertionSuccess();
  char text[160];
  std::snprintf(text, sizeof text, "(%.12g, %.12g) is not (%.12g, %.12g)", got.x, got.y, want.x, want.y);
  return testing::AssertionFailure() << text;
}

// -- The session ---------------------------------------------------------------------------------------

TDrawingSession::TDrawingSession(const TImageFrame& frame, const std::string& language) : session({}, language) {
  // Comes before WriteProject, which reads the frame to georeference the image.
  gFrame = frame;
  const std::string photo = session.Document("site.jpg"), rectified = session.Document("site_R1.bmp");
  QImage white(kImageWidth, kImageHeight, QImage::Format_RGB32);
  white.fill(Qt::white);
  EXPECT_TRUE(white.save(QString::fromStdString(photo)));
  EXPECT_TRUE(white.save(QString::fromStdString(rectified)));
  WriteProject(photo, rectified);
  // The answer is queued before the command, because the dialog comes up while the command runs.
  session.dialogs.ExpectOpenFileName({session.Document("site.vpj")});
  session.Command(kOpenProject);
  const std::vector<std::string> tree = session.TreeTexts();
  // One node each for the project, the photograph and the rectified image, in that order, so
  // tree[2] is the one to open. A constructor cannot use the ASSERT macros, hence the recorded
  // failure and the return; window then stays null, and a test has to check it before use.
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
  // A fixed size and a maximized child give the view the same room in each run. Settling comes
  // before the zoom, because the fit depends on the view's final size.
  Vantor::MainForm->resize(1400, 1000);
  if (auto* subWindow = qobject_cast<QMdiSubWindow*>(window->parentWidget())) subWindow->showMaximized();
  session.Settle();
  session.Type("_zoomfit");
}

TDrawingSession::~TDrawingSession() {
  // kOk here means the project has changes. The answer is queued only then, as no question is
  // expected otherwise, and it is in place before the member session is destroyed, which happens
  // after this body.
  if (session.ProjectWindow() != nullptr && session.ProjectWindow()->Project()->CheckModified() == kOk)
    session.dialogs.ExpectMessageBox(Win32::IDNO);
}

// Takes absolute world points, unlike TypeAt, so callers pass them through At or WorldOfImage. The
// command is left running after the last point, ready for further answers.
void TDrawingSession::Run(uint32_t definitionId, std::initializer_list<T_POINT2D> points) {
  session.WindowCommand(definitionId);
  for (const T_POINT2D& p : points) session.Point(p.x, p.y);
}

void TDrawingSession::TypeAt(double x, double y) {
  const T_POINT2D p = At(x, y);
  session.Point(p.x, p.y);
}

void TDrawingSession::Draw(uint32_t definitionId, std::initializer_list<T_POINT2D> points) {
  Run(definitionId, points);
  session.Escape();
}

void TDrawingSession::SnapOnly(const char* button) {
  // All off comes first; the other way round it would clear the mode just chosen.
  session.ClickToolButton("Snap_AllOffToolButton");
  session.ClickToolButton(button);
}

void TDrawingSession::Reset() {
  session.Escape();
  session.Escape();
}

// -- The model ----------------------------------------------------------------------------------------

std::vector<TVectorFacts> TDrawingSession::Vectors() const {
  std::vector<TVectorFacts> found;
  VantorLib::IVantorVectors* held = nullptr;
  // No window, a failed call and an image without vectors all give an empty list.
  if (window == nullptr || window->RectifiedImage()->GetVectors(&held) != kOk || held == nullptr) return found;
  const auto vectors = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(held);
  uint32_t count = 0;
  vectors->GetCount(&count);
  for (uint32_t index = 0; index < count; ++index) {
    VantorLib::IVantorVector* vector = nullptr;
    // A vector that cannot be fetched is skipped, so a position in the result need not equal the
    // model's index.
    if (vectors->GetVectorByIndex(index, &vector) != kOk || vector == nullptr) continue;
    const auto v = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(vector);
    TVectorFacts facts;
    VantorLib::VantorVectorKind kind{};
    v->GetKind(&kind);
    facts.kind = kind.kind;
    v->GetRuntimeID(&facts.runtimeId);
    const std::vector<VantorLib::VantorVectorVertex> vertices = Vertices(*v.get());
    for (std::size_t k = 0; k < vertices.size(); ++k) {
      const VantorLib::VantorVectorVertex& vertex = vertices[k];
      // Only the world points are made relative, 500125 becoming 125; the image points stay in
      // pixels.
      facts.world.push_back({vertex.world.x - gFrame.origin.x, vertex.world.y - gFrame.origin.y});
      facts.image.push_back(vertex.image);
      // Checks the absolute world point against the image point, so each call of Vectors, and of
      // Last, is also a test of the georeference. It records a failure and goes on reading.
      EXPECT_TRUE(Near(WorldOfImage(vertex.image), {vertex.world.x, vertex.world.y}))
          << "vertex " << k << " of vector " << index << ": its world point is not its image point's";
    }
    found.push_back(facts);
  }
  return found;
}

TVectorFacts TDrawingSession::Last() const {
  const std::vector<TVectorFacts> all = Vectors();
  // With no vectors the result has runtimeId 0 and no points, so check before indexing into them.
  return all.empty() ? TVectorFacts{} : all.back();
}

std::vector<uintptr_t> TDrawingSession::Selection() const {
  std::vector<uintptr_t> ids;
  if (window == nullptr) return ids;
  // The callback captures nothing, so that it can be passed as a plain function pointer; the list
  // reaches it through the user argument.
  window->Drawing()->EnumSelectedEntities(
      [](Planora::ICADEntity* entity, void* user) {
        uintptr_t data = 0;
        entity->GetAppData(0, &data);
        static_cast<std::vector<uintptr_t>*>(user)->push_back(data);
        return int32_t{1};
      },
      &ids);
  // Sorted so that a comparison does not depend on the order in which entities are enumerated.
  std::sort(ids.begin(), ids.end());
  return ids;
}

// -- The mouse ----------------------------------------------------------------------------------------

QPoint TDrawingSession::ClientOf(const T_POINT2D& world) const { return ClientOfPixel(ImageOfWorld(world)); }

// Goes from image pixels to the zoomed drawing, then adds where that drawing starts in the view.
// Rounding to whole client pixels can move the point by up to half a pixel on each axis, which at
// a low zoom is a visible distance on the ground. The window must be open, and the result may lie
// outside the view.
QPoint TDrawingSession::ClientOfPixel(const T_POINT2D& image) const {
  T_POINT2D zoomed{};
  EXPECT_EQ(Vantor::DrawingToZoomed(*window->Zoomer(), image, &zoomed), kOk);
  const T_POINT2D origin = Vantor::ZoomedOrigin(*window->PaintBox());
  return {static_cast<int>(std::lround(zoomed.x + origin.x)), static_cast<int>(std::lround(zoomed.y + origin.y))};
}

QWidget* TDrawingSession::View() const { return window->PaintBox()->viewport(); }

TDrawingSession::TReadOut TDrawingSession::ReadOut() const {
  const QLabel* x = window->Label("XCoordLabel");
  const QLabel* y = window->Label("YCoordLabel");
  // The numbers are taken as shown, with no origin subtracted, and std::stod throws if a label
  // does not begin with a number. The X label's font alone decides snapped.
  return {{std::stod(x->text().toStdString()), std::stod(y->text().toStdString())}, x->font().bold()};
}

void TDrawingSession::MoveTo(const QPoint& client) {
  EXPECT_TRUE(View()->rect().contains(client)) << "the point is not in the window's view";
  QTest::mouseMove(View(), client);
  session.Settle();
}

void TDrawingSession::ClickAt(const QPoint& client, Qt::KeyboardModifiers keys) {
  // Moving first lets the window react to the pointer's new place before the button goes down.
  MoveTo(client);
  QTest::mouseClick(View(), Qt::LeftButton, keys, client);
  session.Settle();
}

void TDrawingSession::ClickOn(const T_POINT2D& world, Qt::KeyboardModifiers keys) { ClickAt(ClientOf(world), keys); }

void TDrawingSession::DragFrom(const QPoint& from, const QPoint& to) {
  MoveTo(from);
  QTest::mousePress(View(), Qt::LeftButton, {}, from);
  session.Settle();
  // The test library's moves carry no button: a drag's moves are sent as the system sends them.
  for (const QPoint& at : {(from + to) / 2, to}) {
    // A move names no button that changed but lists the left one as held, which is how Qt marks a
    // drag. From (100, 100) to (200, 160) the moves go to (150, 130) and then (200, 160), so the
    // pointer is already at the end when the button is released.
    QMouseEvent move(QEvent::MouseMove, at, View()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(View(), &move);
    session.Settle();
  }
  QTest::mouseRelease(View(), Qt::LeftButton, {}, to);
  session.Settle();
}

void TDrawingSession::ZoomOn(const T_POINT2D& world, double zoom) {
  const T_POINT2D image = ImageOfWorld(world);
  window->ZoomAt(0, false, &image, zoom);
  session.Settle();
}

void TDrawingSession::MenuItem(const char* actionName) {
  QAction* action = Vantor::MainForm->findChild<QAction*>(actionName);
  if (action == nullptr) return void(ADD_FAILURE() << "no menu item " << actionName);
  // Triggering a disabled action does nothing, so this check explains an edit that had no effect.
  EXPECT_TRUE(action->isEnabled()) << actionName << " is not enabled";
  action->trigger();
  session.Settle();
}

// -- The export and the command line --------------------------------------------------------------------

std::vector<TDxfEntity> TDrawingSession::Exported() {
  const std::string path = session.Document("drawing.dxf");
  // Removes an earlier export, so that a failed one cannot be mistaken for it; a missing file is
  // no error.
  fs::remove(path);
  session.dialogs.ExpectSaveFileName({path, kDxfVersion2000});
  session.Command(kExportVectors);
  std::istringstream lines(CommandOutput(
      "/usr/bin/python3 " +
      Fundal::Testing::ShellWord(ORTIVEX_SOURCE_ROOT "/Vantor2002/tests/endtoend/drawing_dxf.py") + " '" +
      path + "'"));
  std::vector<TDxfEntity> entities;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    TDxfEntity entity;
    fields >> entity.type;
    // Read apart from the other types because its words may themselves look like numbers. The
    // height is a length and is not shifted.
    if (entity.type == "TEXT") {
      double x = 0, y = 0, height = 0;
      fields >> x >> y >> height;
      entity.values = {x - gFrame.origin.x, y - gFrame.origin.y, height};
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

std::vector<std::string> TDrawingSession::HistorySince(std::size_t from) const {
  const std::vector<std::string> all = session.HistoryLines();
  // A start at or past the end gives an empty list instead of an invalid iterator.
  return from < all.size() ? std::vector<std::string>(all.begin() + from, all.end()) : std::vector<std::string>{};
}

// Take it before an action and pass it to Said or HistorySince to see only what the action
// printed.
std::size_t TDrawingSession::HistorySize() const { return session.HistoryLines().size(); }

std::string TDrawingSession::English(uint32_t id) const {
  // Reads the English file whatever language the session was started in.
  return MessageOfFile(session.Installation().File("Vantor2002.ENG"), id);
}

std::string TDrawingSession::CommandMessage(const char* list, uint32_t id) const {
  return MessageOfFile(session.Installation().File(std::string("Support/Cmds/") + list + ".ENG"), id);
}

bool TDrawingSession::Said(std::size_t from, const std::string& text) const {
  const std::vector<std::string> said = HistorySince(from);
  // An empty text never counts as said, so a blank message cannot make a check pass.
  return !text.empty() && std::find(said.begin(), said.end(), text) != said.end();
}

bool TDrawingSession::Answer(const T_POINT2D& corner, const std::string& answer) {
  double dx = 0, dy = 0;
  // With corner (100, 50), "@12 -3.5" types the point At(112, 46.5). "@5" yields one number only
  // and is typed as it stands.
  if (std::sscanf(answer.c_str(), "@%lf %lf", &dx, &dy) != 2) {
    session.Type(answer);
    return false;
  }
  TypeAt(corner.x + dx, corner.y + dy);
  return true;
}

void TDrawingSession::WriteProject(const std::string& photo, const std::string& rectifiedFile) {
  VantorLib::IVantorProject* project = Vantor::NewAppProject(Vantor::AppImgIOExpert);
  // Leaves only this function; the constructor carries on and fails at its later checks.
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
  // The image's roto-translation onto the session's frame.
  if (gFrame.georeferenced) {
    // Three corners not on one line fix the whole mapping. On the national grid they go to
    // (500000, 5000000), (500500, 5000000) and (500000, 5000400). Without georeference no
    // transform is set, and world points remain pixels.
    const auto transform = MakeImageToWorld({{0, 0}, {kImageWidth, 0}, {0, kImageHeight}}, &WorldOfImage);
    EXPECT_EQ(rectified->SetRotoTrans(transform.get()), kOk);
  }
  // The image references are given back before the project that holds the images is freed.
  computed->Release();
  source->Release();
  EXPECT_EQ(project->SaveToFile(session.Document("site.vpj").c_str(), 0x30000), kOk);
  Fundal::StdClassFree(project);
}

// -- Exports and refusals ----------------------------------------------------------------------------------

std::vector<TDxfEntity> OfType(const std::vector<TDxfEntity>& entities, const std::string& type) {
  std::vector<TDxfEntity> found;
  std::copy_if(entities.begin(), entities.end(), std::back_inserter(found),
               [&](const TDxfEntity& e) { return e.type == type; });
  return found;
}

size_t DxfLinesBetween(const std::vector<TDxfEntity>& entities, const T_POINT2D& a, const T_POINT2D& b) {
  size_t n = 0;
  // Direction counts: a line drawn from b to a is not found. Duplicates are each counted, so a
  // figure exported twice shows as 2.
  for (const TDxfEntity& line : OfType(entities, "LINE"))
    if (line.values.size() == 4 && Near({line.values[0], line.values[1]}, a) && Near({line.values[2], line.values[3]}, b))
      ++n;
  return n;
}

bool RunRefused(TDrawingSession& s, const TRefusedRun& run, const T_POINT2D& corner) {
  // Noted before the command starts, so an earlier refusal with the same message is not counted.
  // Nothing here ends the command, so the caller resets the session before the next run.
  const std::size_t from = s.HistorySize();
  s.Run(run.command);
  for (const std::string& answer : run.answers) s.Answer(corner, answer);
  return s.Said(from, s.CommandMessage(run.list, run.message));
}

} // namespace VantorTesting
