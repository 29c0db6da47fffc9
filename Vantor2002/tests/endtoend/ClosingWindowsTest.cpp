// Every way a user closes an image window, through the program's own windows: the typed command, the
// Window menu, Ctrl+F4 and the close button of the window's title bar, then Close all, closing the
// project, the language switch and quitting, which close every window. Each is tried on a rectified
// image's and a photo's window, in a project opened the three ways users open one (named on the command
// line, chosen in the Open dialog, made in the same run), with a selection, with a command waiting for
// its next point, on a drawing of 10,368 figures, as the last window and as one of two. After each the
// program goes on: another command runs, and the work done in the window is still in the project, saved
// at the end and read back from the file. Then every command that closes the window it is given in
// (deleting the window's image, closing or replacing the project, the language switch, closing the
// window), given there every way it can be, three times each.
//
// Closing the last rectified image's window used to end the program (SIGSEGV): the window was freed
// while Qt freed the children of its MDI frame, and the main window's refresh searched that frame.
//
// The windows the user brings up take the keys: an image window from the project tree, also the active
// one, and the command line left floating, above the main window at the next start.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QCursor>
#include <QDockWidget>
#include <QGuiApplication>
#include <QImage>
#include <QKeySequence>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QThread>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "DlgTestControls.h"
#include "DrawTargetFixtures.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Planora/ICADDrawing.h"
#include "TAppImgIOExpert.h"
#include "TProjectFormFixtures.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectors.h"
#include "Vcl/tests/TempFolder.h"
#include "Win32/MessageBox.h"
#include "dialogs/OpenImageProgress.h"
#include "dialogs/TProjectFormImp.h"
#include "dialogs/TRectificationSetupDlg.h"
#include "endtoend/ProgramSession.h"
#include "imagewindows/TBaseImageForm.h"
#include "shell/TCmdEditorFrameType.h"
#include "shell/TMainForm.h"
#include "shell/TMainFormDataLinker.h"
#include "shell/VantorGlobals.h"

namespace VantorTesting {
namespace {

using Fundal::kOk;
using Fundal::T_POINT2D;

// The images: 400 x 300 pixels; a rectified image lies on the ground at half a metre a pixel.
constexpr int kWidth = 400, kHeight = 300;
constexpr double kMetresPerPixel = 0.5;
// The large drawing: a grid of 144 x 72 short lines.
constexpr uint32_t kLargeColumns = 144, kLargeRows = 72, kLargeCount = kLargeColumns * kLargeRows;
static_assert(kLargeCount == 10368);

// -- What the table is made of -------------------------------------------------------------------------

enum class TOpening { kArgument, kOpenDialog, kMadeInRun };
enum class TKind { kRectified, kPhoto };
enum class TWay { kTyped, kWindowMenu, kCtrlF4, kCloseButton };
enum class TState { kLast, kSelection, kCommandWaiting, kLargeDrawing, kOneOfTwo };

const char* NameOf(TOpening opening) {
  switch (opening) {
  case TOpening::kArgument: return "named on the command line";
  case TOpening::kOpenDialog: return "chosen in the Open dialog";
  case TOpening::kMadeInRun: return "made in this run";
  }
  return "";
}
const char* NameOf(TKind kind) { return kind == TKind::kRectified ? "rectified image" : "photo"; }
const char* NameOf(TWay way) {
  switch (way) {
  case TWay::kTyped: return "typed cw";
  case TWay::kWindowMenu: return "Window > Close";
  case TWay::kCtrlF4: return "Ctrl+F4";
  case TWay::kCloseButton: return "the title bar's close button";
  }
  return "";
}
const char* NameOf(TState state) {
  switch (state) {
  case TState::kLast: return "the last window";
  case TState::kSelection: return "with a selection";
  case TState::kCommandWaiting: return "while a command waits for a point";
  case TState::kLargeDrawing: return "on a drawing of 10,368 figures, opened slowly";
  case TState::kOneOfTwo: return "one of two windows";
  }
  return "";
}

constexpr TWay kWays[] = {TWay::kTyped, TWay::kWindowMenu, TWay::kCtrlF4, TWay::kCloseButton};
constexpr TState kStates[] = {TState::kLast, TState::kSelection, TState::kCommandWaiting, TState::kLargeDrawing,
                              TState::kOneOfTwo};

// -- The project on disk ---------------------------------------------------------------------------------

T_POINT2D GroundOfPixel(const T_POINT2D& image) { return {kMetresPerPixel * image.x, kMetresPerPixel * image.y}; }

void SaveImage(const std::string& path, Qt::GlobalColor colour) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.fillRect(40, 30, 120, 90, colour);
  painter.end();
  EXPECT_TRUE(image.save(QString::fromStdString(path)));
}

Pixora::IIL_IMGINFO InfoOf(const std::string& file) {
  Pixora::IIL_IMGINFO info{};
  info.size = sizeof info;
  std::snprintf(info.fileName, sizeof info.fileName, "%s", file.c_str());
  info.width = kWidth;
  info.height = kHeight;
  return info;
}

// `count` lines of the grid on `vectors`, a few pixels long each.
void AddLines(VantorLib::IVantorVectors& vectors, uint32_t count) {
  const VantorLib::VantorVectorKind line{VantorLib::kVectorLine, 0};
  for (uint32_t k = 0; k < count; ++k) {
    VantorLib::IVantorVector* made = nullptr;
    ASSERT_EQ(vectors.NewVector(&line, &made, nullptr, nullptr), kOk);
    const double x = 10 + 2.5 * (k % kLargeColumns), y = 10 + 3.5 * (k / kLargeColumns);
    for (const T_POINT2D& p : {T_POINT2D{x, y}, T_POINT2D{x + 2, y + 2}}) {
      const T_POINT2D w = GroundOfPixel(p);
      const VantorLib::VantorVectorVertex vertex{sizeof vertex, p, {w.x, w.y, 0}};
      EXPECT_EQ(made->AddVtx(&vertex, nullptr), kOk);
    }
    made->Release();
  }
}

template <class Image>
void AddLinesTo(Image& image, uint32_t count) {
  VantorLib::IVantorVectors* vectors = nullptr;
  ASSERT_EQ(image.GetVectors(&vectors), kOk);
  AddLines(*vectors, count);
  vectors->Release();
}

// "site.vpj" in `folder`: the photo "site.jpg" with its rectified images "site_R1.bmp" (one line) and
// "site_R2.bmp" (the large drawing of `largeCount` lines), both on the ground, and the photo "wall.jpg"
// with the large drawing.
std::string WriteSiteProject(const OrtivexTest::TTempFolder& folder, uint32_t largeCount = kLargeCount) {
  const auto file = [&](const char* name) { return (folder.Path() / name).string(); };
  SaveImage(file("site.jpg"), Qt::blue);
  SaveImage(file("wall.jpg"), Qt::green);
  SaveImage(file("site_R1.bmp"), Qt::red);
  SaveImage(file("site_R2.bmp"), Qt::darkYellow);
  const TAppImgIOExpert imageIO;
  VantorLib::IVantorProject* project = Vantor::NewAppProject(Vantor::AppImgIOExpert);
  EXPECT_NE(project, nullptr);
  if (project == nullptr) return {};
  const auto transform = Vantor::Testing::MakeImageToWorld({{0, 0}, {kWidth, 0}, {0, kHeight}}, &GroundOfPixel);
  for (const char* photo : {"site.jpg", "wall.jpg"}) {
    const Pixora::IIL_IMGINFO info = InfoOf(file(photo));
    uint32_t srcId = 0;
    EXPECT_EQ(project->AddSourceImage(&info, &srcId), kOk);
    VantorLib::IVantorSrcImage* held = nullptr;
    EXPECT_EQ(project->GetSourceImageByID(srcId, &held), kOk);
    const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(held);
    if (std::string(photo) == "wall.jpg") {
      AddLinesTo(*source.get(), largeCount);
      continue;
    }
    for (const auto& [name, lines] : {std::pair{"site_R1.bmp", 1u}, std::pair{"site_R2.bmp", largeCount}}) {
      const Pixora::IIL_IMGINFO rectifiedInfo = InfoOf(file(name));
      uint32_t cmpId = 0;
      EXPECT_EQ(source->AddComputedImage(VantorLib::kCmpKindRectified, &rectifiedInfo, &cmpId), kOk);
      VantorLib::IVantorCmpImage* computed = nullptr;
      EXPECT_EQ(source->GetComputedImageByID(cmpId, &computed), kOk);
      const auto heldComputed = Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(computed);
      auto* rectified =
          Fundal::CastTo<VantorLib::IVantorRectifiedImage, VantorLib::IVantorRectifiedImageImp>(computed);
      EXPECT_EQ(rectified->SetRotoTrans(transform.get()), kOk);
      AddLinesTo(*rectified, lines);
    }
  }
  const std::string path = file("site.vpj");
  EXPECT_EQ(project->SaveToFile(path.c_str(), 0x30000), kOk);
  Fundal::StdClassFree(project);
  return path;
}

// What a project file holds of the work done in the windows.
struct TWork {
  uint32_t measures = 0;        // the first rectified image's computed measures
  uint32_t vanishingLines = 0;  // the first photo's vanishing lines
  bool operator==(const TWork&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TWork& work) {
  return out << work.measures << " measures, " << work.vanishingLines << " vanishing lines";
}

TWork WorkOf(VantorLib::IVantorProject& project) {
  TWork work;
  VantorLib::IVantorSrcImage* held = nullptr;
  if (project.GetSourceImageByID(1, &held) != kOk) return work;
  const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(held);
  source->GetCadentiCount(&work.vanishingLines);
  VantorLib::IVantorCmpImage* computed = nullptr;
  if (source->GetComputedImageByID(1, &computed) != kOk) return work;
  const auto heldComputed = Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(computed);
  Fundal::CastTo<VantorLib::IVantorRectifiedImage, VantorLib::IVantorRectifiedImageImp>(computed)
      ->GetComputedMeasureCount(&work.measures);
  return work;
}

TWork WorkInFile(const std::string& path) {
  const TAppImgIOExpert imageIO;
  VantorLib::IVantorProject* project = Vantor::NewAppProject(Vantor::AppImgIOExpert);
  uint32_t version = 0;
  EXPECT_EQ(project->LoadFromFile(path.c_str(), &version), kOk) << path;
  const TWork work = WorkOf(*project);
  Fundal::StdClassFree(project);
  return work;
}

// The project named on the program's command line while it lives.
class TCommandLineProject {
public:
  explicit TCommandLineProject(const std::string& path) { Vantor::CommandLineProject = path; }
  ~TCommandLineProject() { Vantor::CommandLineProject.clear(); }
  TCommandLineProject(const TCommandLineProject&) = delete;
  TCommandLineProject& operator=(const TCommandLineProject&) = delete;
};

// -- The program ---------------------------------------------------------------------------------------

// The version command's greeting is on the command line, above its last two lines.
void ExpectVersionGreeted(const TProgramSession& session) {
  std::string greeting = MessageOfFile(session.Installation().File("Support/Cmds/VER.ENG"), 1001);
  const std::string version = "%%APPVER%%";
  if (const std::size_t at = greeting.find(version); at != std::string::npos)
    greeting.replace(at, version.size(), Vantor::AppGlobals->AppVersion);
  const std::vector<std::string> history = session.HistoryLines();
  ASSERT_GE(history.size(), 3u);
  EXPECT_EQ(history[history.size() - 3], greeting) << "the version command did not run";
}

// The program with the site project opened as `opening` says; the windows and the work done in them.
class TClosingSession {
  // The project is written, and named on the command line, before the program starts.
  TOpening opening_;
  OrtivexTest::TTempFolder files_;
  std::string project_;
  TCommandLineProject argument_;

public:
  // `largeCount`: the lines of the large drawings.
  explicit TClosingSession(TOpening opening, uint32_t largeCount = kLargeCount)
      : opening_(opening),
        project_(opening == TOpening::kMadeInRun ? std::string() : WriteSiteProject(files_, largeCount)),
        argument_(opening == TOpening::kArgument ? project_ : std::string()) {
    if (opening == TOpening::kOpenDialog) OpenThroughTheDialog();
    if (opening == TOpening::kMadeInRun) MakeInThisRun();
    EXPECT_NE(session.ProjectWindow(), nullptr) << "no project " << NameOf(opening);
  }
  ~TClosingSession() {
    if (Vantor::MainForm != nullptr && session.ProjectWindow() != nullptr &&
        session.ProjectWindow()->Project()->CheckModified() == kOk)
      session.dialogs.ExpectMessageBox(Win32::IDNO);
  }
  TClosingSession(const TClosingSession&) = delete;
  TClosingSession& operator=(const TClosingSession&) = delete;

  bool HasLargeDrawings() const { return opening_ != TOpening::kMadeInRun; }
  const std::string& ProjectFile() const { return project_; }

  void OpenThroughTheDialog() {
    session.dialogs.ExpectOpenFileName({project_});
    session.Command(kOpenProject);
  }

  // The window of `kind` (the large drawing's with `large`); null when it is not open.
  Vantor::TBaseImageForm* Window(TKind kind, bool large = false) const {
    Vantor::TProjectFormImp* project = session.ProjectWindow();
    if (project == nullptr) return nullptr;
    QWidget* window = kind == TKind::kRectified ? project->GetCmpImageForm(1, large ? 2 : 1)
                                                : project->GetSrcImageForm(large ? 2 : 1);
    return dynamic_cast<Vantor::TBaseImageForm*>(window);
  }

  // Opens the window from the project tree as a user does: the image's node, then Open.
  Vantor::TBaseImageForm* Open(TKind kind, bool large = false) {
    const std::vector<std::string> tree = session.TreeTexts();
    // The tree: the project, the photo with its rectified images, then the second photo.
    const std::size_t node = kind == TKind::kPhoto ? (large ? 4 : 1) : (large ? 3 : 2);
    if (node >= tree.size()) {
      ADD_FAILURE() << "the project tree has no node " << node;
      return nullptr;
    }
    session.ClickTreeNode(tree[node]);
    session.Command(kOpenImage);
    Vantor::TBaseImageForm* window = Window(kind, large);
    EXPECT_NE(window, nullptr) << "the " << NameOf(kind) << "'s window did not open";
    // The menus and the typed commands go to the window just opened, also after its progress window.
    if (window != nullptr) {
      EXPECT_EQ(Vantor::MainForm->MDIClient()->currentSubWindow(), window->parentWidget())
          << "the window opened is not the active one";
    }
    return window;
  }

  // Two points of the window's own tool: a measure in a rectified image, a vanishing line in the photo,
  // each kept by the project; with `finish` off the command waits for its second point.
  void Measure(TKind kind, bool finish) {
    if (kind == TKind::kRectified)
      session.Command(kComputedMeasure);
    else
      session.WindowCommand(kHorizontalVanishingLine);
    session.Point(20, 20);
    if (!finish) return;
    session.Point(60, 40);
    session.Escape();
    ++(kind == TKind::kRectified ? work.measures : work.vanishingLines);
  }

  void Select(Vantor::TBaseImageForm& window) {
    session.Command(kSelectAll);
    uint32_t selected = 0;
    window.CADDrawing()->GetSelectedCount(&selected);
    EXPECT_GT(selected, 0u) << "nothing was selected";
  }

  // Another command runs after a closing: the version command greets on the command line.
  void ExpectCommandsRun() {
    session.TypeWhereTheKeysGo("ver");
    ExpectGreeted();
  }

  void ExpectGreeted() { ExpectVersionGreeted(session); }

  TWork ProjectWork() const {
    return session.ProjectWindow() != nullptr ? WorkOf(*session.ProjectWindow()->Project()) : TWork{};
  }

  TProgramSession session;
  TWork work; // what the windows added so far

private:
  void MakeInThisRun() {
    SaveImage(session.Document("site.jpg"), Qt::blue);
    project_ = session.Document("site.vpj");
    session.dialogs.ExpectSaveFileName({project_});
    session.Command(kNewProject);
    session.dialogs.ExpectOpenFileName({session.Document("site.jpg")});
    session.Command(kAddImage);
    Open(TKind::kPhoto);
    // The photo as it is becomes its rectified image, whose window opens.
    session.dialogs.ExpectDialog<Vantor::TRectificationSetupDlg>([](Vantor::TRectificationSetupDlg& shown) {
      SelectItem(shown, "CalcModeCB", Vantor::RSDLG_RMODE_PROMOTETORECTIFIED);
      DlgClick(shown, "OkBtn");
    });
    session.Command(kRectify);
    EXPECT_NE(Window(TKind::kRectified), nullptr) << "the rectification opened no window";
    CloseEveryWindowByMenu();
    // The offscreen platform gives the activation back to no window when a dialog closes, where a desktop
    // gives it to the main window: the keys a user presses go there.
    QApplication::setActiveWindow(Vantor::MainForm);
  }

  void CloseEveryWindowByMenu();
};

QMdiSubWindow* FrameOf(QWidget& window) { return qobject_cast<QMdiSubWindow*>(window.parentWidget()); }

// Picks the item `actionName` of the main window's menu `menuName` with the mouse, as a user does.
void PickMenuItem(TProgramSession& session, const char* menuName, const char* actionName) {
  QMenuBar* bar = Vantor::MainForm->menuBar();
  auto* menu = Vantor::MainForm->findChild<QMenu*>(menuName);
  auto* item = Vantor::MainForm->findChild<QAction*>(actionName);
  ASSERT_TRUE(bar != nullptr && menu != nullptr && item != nullptr) << menuName << " > " << actionName;
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu)) << menuName << " did not open";
  ASSERT_TRUE(item->isEnabled()) << actionName << " is not enabled";
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
  session.Settle();
}

// The centre of the close button in the title bar of `frame`, as the frame's style lays the bar out.
QPoint CloseButtonOf(QMdiSubWindow& frame) {
  QStyleOptionTitleBar bar;
  bar.initFrom(&frame);
  bar.subControls = QStyle::SC_All;
  bar.titleBarFlags = frame.windowFlags();
  bar.titleBarState = frame.windowState();
  bar.text = frame.windowTitle();
  const int border = frame.style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &frame);
  const int height = frame.style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, &frame);
  bar.rect = QRect(border, border, frame.width() - 2 * border, height - border);
  return frame.style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarCloseButton, &frame).center();
}

// A command that waits for a point takes a typed line as its answer: "cw" is refused there, the window
// and the command stay, and the user ends the command with Escape (the first takes back the point given)
// before typing it again.
void TypeCloseOverAWaitingCommand(TClosingSession& s, Vantor::TBaseImageForm& window, TKind kind) {
  const QPointer<QWidget> kept(&window);
  s.session.Type("cw");
  EXPECT_FALSE(kept.isNull()) << "a line typed to a waiting command closed the window";
  // Both commands' lists say it with their message 1002.
  const std::string refusal = Prompt(s.session, kind == TKind::kRectified ? "CMEASURE" : "HVANISH", 1002);
  const std::vector<std::string> said = s.session.HistoryLines();
  EXPECT_NE(std::find(said.begin(), said.end(), refusal), said.end()) << "the prompt did not say why";
  const std::string idle = MessageOfFile(s.session.Installation().File("Support/Cmds/CMDTABLES.ENG"), 110) + " ";
  for (int press = 0; press < 3 && Vantor::AppCmdEditor->CmdRE().text().toStdString() != idle; ++press)
    s.session.Escape();
  EXPECT_EQ(Vantor::AppCmdEditor->CmdRE().text().toStdString(), idle) << "the command did not end";
  s.session.TypeWhereTheKeysGo("cw");
}

void Close(TClosingSession& s, Vantor::TBaseImageForm& window, TKind kind, TWay way, TState state) {
  switch (way) {
  case TWay::kTyped:
    if (state == TState::kCommandWaiting) return TypeCloseOverAWaitingCommand(s, window, kind);
    // Typed in the window, as after a click in it: the keys go through it to the command line.
    window.PaintBox()->setFocus();
    return s.session.TypeWhereTheKeysGo("cw");
  case TWay::kWindowMenu: return PickMenuItem(s.session, "WindowMenu", "WindowCloseCurrCmd");
  case TWay::kCtrlF4: {
    // A desktop gives the activation back to the main window when a progress window or dialog closes; the
    // offscreen platform gives it to no window, and a key would go nowhere.
    if (QApplication::activeWindow() != Vantor::MainForm) QApplication::setActiveWindow(Vantor::MainForm);
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : static_cast<QWidget*>(&window), Qt::Key_F4, Qt::ControlModifier);
    return s.session.Settle();
  }
  case TWay::kCloseButton: {
    QMdiSubWindow* frame = FrameOf(window);
    if (frame == nullptr) return void(ADD_FAILURE() << "the window has no frame");
    const QPoint button = CloseButtonOf(*frame);
    // The frame takes the button it is pressed on from the last move over it, which comes to it at once
    // here (a moved pointer comes back later from an X server).
    QMouseEvent move(QEvent::MouseMove, button, frame->mapToGlobal(button), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(frame, &move);
    QTest::mouseClick(frame, Qt::LeftButton, {}, button);
    return s.session.Settle();
  }
  }
}

void TClosingSession::CloseEveryWindowByMenu() {
  while (!Vantor::MainForm->MDIClient()->subWindowList().isEmpty()) {
    const auto before = Vantor::MainForm->MDIClient()->subWindowList().size();
    PickMenuItem(session, "WindowMenu", "WindowCloseCurrCmd");
    if (Vantor::MainForm->MDIClient()->subWindowList().size() >= before)
      return void(ADD_FAILURE() << "Window > Close closed nothing");
  }
}

// What the program shows once a window closed and `left` (or nothing) is open: no frame stays, the data
// linker knows only the window left (the panels follow it), commands run, and the open project still holds
// the work done in its windows.
void ExpectClosed(TClosingSession& s, const QWidget* left) {
  ASSERT_NE(Vantor::MainForm, nullptr) << "the program ended";
  const QList<QMdiSubWindow*> frames = Vantor::MainForm->MDIClient()->subWindowList();
  ASSERT_EQ(frames.size(), left != nullptr ? 1 : 0) << "a window or its frame stayed";
  if (left != nullptr) {
    EXPECT_EQ(frames.front()->widget(), left);
  }
  QWidget* active = nullptr;
  EXPECT_EQ(Vantor::MainFormDataLinker().GetCurrentLinkData(nullptr, nullptr, &active, nullptr), left != nullptr);
  EXPECT_EQ(active, left);
  if (left == nullptr) {
    for (const char* panel : {"PropertyGrid", "VectorsDrawGrid", "MeasuresDrawGrid"})
      EXPECT_TRUE(Vantor::MainForm->findChild<QWidget*>(panel)->isHidden()) << panel;
  }
  s.ExpectCommandsRun();
  if (s.session.ProjectWindow() != nullptr) {
    EXPECT_EQ(s.ProjectWork(), s.work) << "work done in the window was lost";
  }
}

// While it lives, openings take seconds, as a large drawing's does on a slow or busy machine: each opening
// shows its progress window.
class TSlowOpenings {
public:
  TSlowOpenings() { Vantor::SetImageProgressClock(&clock_); }
  ~TSlowOpenings() { Vantor::SetImageProgressClock(nullptr); }
  TSlowOpenings(const TSlowOpenings&) = delete;
  TSlowOpenings& operator=(const TSlowOpenings&) = delete;
  bool ProgressShown() const { return !clock_.seen.empty(); }

private:
  TProgressClock clock_{[] { return Vantor::OpenImageWaitDialog.data(); }, /*stepMs=*/400, /*cancelAt=*/0};
};

// One closing: the window of `kind` opened in `state`, closed `way`. The large drawing opens slowly.
void CloseOnce(TClosingSession& s, TKind kind, TWay way, TState state) {
  const TKind other = kind == TKind::kRectified ? TKind::kPhoto : TKind::kRectified;
  Vantor::TBaseImageForm* left = state == TState::kOneOfTwo ? s.Open(other) : nullptr;
  Vantor::TBaseImageForm* window = nullptr;
  if (state == TState::kLargeDrawing) {
    const TSlowOpenings slow;
    window = s.Open(kind, /*large=*/true);
    EXPECT_TRUE(slow.ProgressShown()) << "the opening showed no progress";
  } else {
    window = s.Open(kind);
  }
  ASSERT_NE(window, nullptr);
  if (state == TState::kLargeDrawing) {
    uint32_t figures = 0;
    window->CADDrawing()->GetEntityCount(&figures);
    EXPECT_GE(figures, kLargeCount);
  }
  if (state == TState::kSelection) {
    s.Measure(kind, /*finish=*/true);
    s.Select(*window);
  }
  if (state == TState::kCommandWaiting) s.Measure(kind, /*finish=*/false);
  const QPointer<QWidget> closing(window);
  Close(s, *window, kind, way, state);
  if (!closing.isNull()) {
    std::string said;
    for (const std::string& line : s.session.HistoryLines()) said += line + "\n";
    ADD_FAILURE() << "the window is still there; the command line says:\n" << said;
  }
  ExpectClosed(s, left);
  // The window left goes too, as the last one.
  if (left != nullptr) {
    s.session.TypeWhereTheKeysGo("cw");
    ExpectClosed(s, nullptr);
  }
}

class ClosingImageWindows : public testing::TestWithParam<TOpening> {};

// Every way of closing one window, in every state, in a project opened as the parameter says; the
// work done stays in the project, which saves it.
TEST_P(ClosingImageWindows, EveryWayInEveryStateKeepsTheProgramAndTheWork) {
  TClosingSession s(GetParam());
  ASSERT_NE(s.session.ProjectWindow(), nullptr);
  for (const TKind kind : {TKind::kRectified, TKind::kPhoto})
    for (const TWay way : kWays)
      for (const TState state : kStates) {
        if (state == TState::kLargeDrawing && !s.HasLargeDrawings()) continue;
        SCOPED_TRACE(std::string(NameOf(kind)) + ", " + NameOf(way) + ", " + NameOf(state));
        CloseOnce(s, kind, way, state);
        if (testing::Test::HasFatalFailure()) return;
      }
  s.session.Command(kSaveProject);
  EXPECT_EQ(WorkInFile(s.ProjectFile()), s.work);
}

// Both windows open with work in them: a vanishing line selected in the photo's, a measure selected in
// the rectified image's, which is active with a second measure waiting for its next point.
void OpenBothWithWork(TClosingSession& s) {
  Vantor::TBaseImageForm* photo = s.Open(TKind::kPhoto);
  ASSERT_NE(photo, nullptr);
  s.Measure(TKind::kPhoto, /*finish=*/true);
  s.Select(*photo);
  Vantor::TBaseImageForm* rectified = s.Open(TKind::kRectified);
  ASSERT_NE(rectified, nullptr);
  s.Measure(TKind::kRectified, /*finish=*/true);
  s.Select(*rectified);
  s.Measure(TKind::kRectified, /*finish=*/false);
}

// The closing asked whether to save the modified project and was cancelled: nothing closed, nothing lost.
void ExpectNothingClosed(TClosingSession& s) {
  ASSERT_NE(Vantor::MainForm, nullptr) << "the program ended";
  EXPECT_NE(s.session.ProjectWindow(), nullptr) << "the project closed";
  EXPECT_NE(s.Window(TKind::kPhoto), nullptr) << "the photo's window closed";
  EXPECT_NE(s.Window(TKind::kRectified), nullptr) << "the rectified image's window closed";
  EXPECT_EQ(Vantor::MainForm->MDIClient()->subWindowList().size(), 2);
  EXPECT_EQ(s.ProjectWork(), s.work);
  EXPECT_EQ(s.session.ProjectWindow()->Project()->CheckModified(), kOk) << "the work is no longer unsaved";
}

// The ways that close every window at once, each with both windows open and work in them: the language
// switch (the project stays), asked whether to close them, then Close all, closing the project and
// quitting, each asked whether to save: Cancel first, which closes nothing, then the answer that goes on
// (for the ways that end the project, Yes, which saves the work that the file then holds).
TEST_P(ClosingImageWindows, EveryWayThatClosesThemAllKeepsTheWork) {
  TClosingSession s(GetParam());
  ASSERT_NE(s.session.ProjectWindow(), nullptr);
  {
    SCOPED_TRACE("the language switch");
    OpenBothWithWork(s);
    const QList<QAction*> languages = Vantor::MainForm->findChild<QMenu*>("LanguageMenu")->actions();
    ASSERT_EQ(languages.size(), 2);
    s.session.dialogs.ExpectMessageBox(Win32::IDCANCEL);
    languages[1]->trigger(); // Italian
    s.session.Settle();
    ExpectNothingClosed(s);
    EXPECT_EQ(Vantor::AppGlobals->Language, 1);
    s.session.dialogs.ExpectMessageBox(Win32::IDOK);
    languages[1]->trigger();
    s.session.Settle();
    ASSERT_NE(Vantor::MainForm, nullptr) << "the program ended";
    EXPECT_EQ(Vantor::AppGlobals->Language, 2);
    EXPECT_TRUE(Vantor::MainForm->MDIClient()->subWindowList().isEmpty()) << "a window or its frame stayed";
    languages[0]->trigger();
    s.session.Settle();
    ExpectClosed(s, nullptr);
  }
  const struct {
    const char* name;
    const char* menu;
    const char* item;
  } ways[] = {{"Close all", "WindowMenu", "WindowCloseAllCmd"},
              {"closing the project", "FileMenu", "FileCloseCmd"},
              {"quitting", "FileMenu", "FileQuitCmd"}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    if (s.session.ProjectWindow() == nullptr) s.OpenThroughTheDialog();
    OpenBothWithWork(s);
    if (testing::Test::HasFatalFailure()) return;
    s.session.dialogs.ExpectMessageBox(Win32::IDCANCEL);
    PickMenuItem(s.session, way.menu, way.item);
    ExpectNothingClosed(s);
    s.session.dialogs.ExpectMessageBox(Win32::IDYES);
    PickMenuItem(s.session, way.menu, way.item);
    EXPECT_EQ(WorkInFile(s.ProjectFile()), s.work) << "the saved project lacks work";
    if (std::string(way.item) == "FileQuitCmd") {
      EXPECT_EQ(Vantor::MainForm, nullptr) << "the program did not end";
      break;
    }
    EXPECT_EQ(s.session.ProjectWindow(), nullptr) << "the project stayed open";
    ExpectClosed(s, nullptr);
  }
}

// A window closed with the pointer resting on its close button (Ctrl+F4 pressed there, or the button
// itself clicked) uncovers the next window's close button under the pointer: the first click there
// closes that window too. It did nothing: a frame takes the title-bar button a press lands on from the
// last move over it, and no move had come to the frame uncovered.
TEST(ClosingTwoImageWindows, TheFirstClickOnTheCloseButtonUncoveredUnderThePointerIsTaken) {
  TClosingSession s(TOpening::kArgument);
  for (const TWay way : {TWay::kCtrlF4, TWay::kCloseButton}) {
    SCOPED_TRACE(NameOf(way));
    Vantor::TBaseImageForm* photo = s.Open(TKind::kPhoto);
    Vantor::TBaseImageForm* rectified = s.Open(TKind::kRectified);
    ASSERT_TRUE(photo != nullptr && rectified != nullptr);
    QMdiSubWindow* under = FrameOf(*photo);
    QMdiSubWindow* top = FrameOf(*rectified);
    ASSERT_TRUE(under != nullptr && top != nullptr);
    const QPoint pointer = top->mapToGlobal(CloseButtonOf(*top));
    ASSERT_EQ(under->mapToGlobal(CloseButtonOf(*under)), pointer) << "the windows lie one over the other";
    QCursor::setPos(pointer);
    Close(s, *rectified, TKind::kRectified, way, TState::kOneOfTwo);
    ASSERT_EQ(s.Window(TKind::kRectified), nullptr);
    // A click where the pointer rests: a press and a release, no move.
    const QPointer<QWidget> left(photo);
    const QPoint at = under->mapFromGlobal(pointer);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent click(type, at, pointer, Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
      QApplication::sendEvent(under, &click);
    }
    s.session.Settle();
    EXPECT_TRUE(left.isNull()) << "the first click on the close button did nothing";
  }
}

// -- Commands that close the window they are given in ---------------------------------------------------

// Deleting the window's image (or its photo) from its own window ended the program: the rectified image's
// window went while its command ran, and the command's end then refreshed the window's commands.
enum class TCloser { kDeleteImage, kCloseProject, kOpenAnother, kLanguage, kCloseWindow };
enum class TGiven { kTyped, kMenu, kToolButton, kKey };

struct TCloserWay {
  TCloser closer;
  TGiven given;
  const char* menu; // the menu of kMenu
  const char* item; // the menu item, the tool button's action or the key
};

const TCloserWay kCloserWays[] = {
    {TCloser::kDeleteImage, TGiven::kTyped, nullptr, nullptr},
    {TCloser::kDeleteImage, TGiven::kMenu, "ProjectMenu", "PrjDelSelImgCmd"},
    {TCloser::kDeleteImage, TGiven::kToolButton, nullptr, "Project_DelPrjItemToolButton"},
    {TCloser::kCloseProject, TGiven::kTyped, nullptr, nullptr},
    {TCloser::kCloseProject, TGiven::kMenu, "FileMenu", "FileCloseCmd"},
    {TCloser::kOpenAnother, TGiven::kTyped, nullptr, nullptr},
    {TCloser::kOpenAnother, TGiven::kMenu, "FileMenu", "FileOpenCmd"},
    {TCloser::kOpenAnother, TGiven::kToolButton, nullptr, "Standard_OpenPrjToolButton"},
    {TCloser::kOpenAnother, TGiven::kKey, nullptr, "Ctrl+O"},
    {TCloser::kLanguage, TGiven::kMenu, "LanguageMenu", nullptr},
    {TCloser::kCloseWindow, TGiven::kTyped, nullptr, nullptr},
    {TCloser::kCloseWindow, TGiven::kMenu, "WindowMenu", "WindowCloseCurrCmd"},
    {TCloser::kCloseWindow, TGiven::kKey, nullptr, "Ctrl+F4"},
};

const char* NameOf(TCloser closer) {
  switch (closer) {
  case TCloser::kDeleteImage: return "deleting the window's image";
  case TCloser::kCloseProject: return "closing the project";
  case TCloser::kOpenAnother: return "opening another project";
  case TCloser::kLanguage: return "the language switch";
  case TCloser::kCloseWindow: return "closing the window";
  }
  return "";
}
const char* NameOf(TGiven given) {
  switch (given) {
  case TGiven::kTyped: return "typed";
  case TGiven::kMenu: return "from the menu";
  case TGiven::kToolButton: return "from the toolbar";
  case TGiven::kKey: return "by its key";
  }
  return "";
}

// The menu command each closer runs when typed.
uint16_t MenuCodeOf(TCloser closer) {
  switch (closer) {
  case TCloser::kDeleteImage: return 303;
  case TCloser::kCloseProject: return kCloseProject;
  case TCloser::kOpenAnother: return kOpenProject;
  case TCloser::kCloseWindow: return 1307;
  case TCloser::kLanguage: break;
  }
  return 0;
}

// Whether the project file at `path` records the source image `srcId` (and its computed image `cmpId`).
bool FileRecords(const std::string& path, uint32_t srcId, int64_t cmpId) {
  const TAppImgIOExpert imageIO;
  VantorLib::IVantorProject* project = Vantor::NewAppProject(Vantor::AppImgIOExpert);
  uint32_t version = 0;
  EXPECT_EQ(project->LoadFromFile(path.c_str(), &version), kOk) << path;
  VantorLib::IVantorSrcImage* held = nullptr;
  bool recorded = project->GetSourceImageByID(srcId, &held) == kOk && held != nullptr;
  const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(held);
  if (recorded && cmpId >= 0) {
    VantorLib::IVantorCmpImage* computed = nullptr;
    recorded = source->GetComputedImageByID(static_cast<uint32_t>(cmpId), &computed) == kOk && computed != nullptr;
    if (computed != nullptr) computed->Release();
  }
  Fundal::StdClassFree(project);
  return recorded;
}

// Copies the files of the folder `from` into the folder `to`, over files of the same names.
void CopyFiles(const std::filesystem::path& from, const std::filesystem::path& to) {
  for (const auto& entry : std::filesystem::directory_iterator(from))
    if (entry.is_regular_file())
      std::filesystem::copy_file(entry.path(), to / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
}

// The site project with small drawings, a copy of its folder to start each closing from again, and a second
// project file ("other/other.vpj") to open in its place. It lies in a folder of its own: beside the site
// project it would name the site's files as a variant saved there does, and a deletion would rightly
// leave them.
class TOwnWindowSession {
public:
  TOwnWindowSession() : s(TOpening::kOpenDialog, /*largeCount=*/4) {
    folder_ = std::filesystem::path(s.ProjectFile()).parent_path();
    CopyFiles(folder_, pristine_.Path());
    std::filesystem::create_directories(folder_ / "other");
    std::filesystem::copy_file(s.ProjectFile(), Other(), std::filesystem::copy_options::overwrite_existing);
  }

  std::string Other() const { return (folder_ / "other" / "other.vpj").string(); }
  std::string File(const char* name) const { return (folder_ / name).string(); }

  // The site project as it was written, open and unmodified, without a window.
  void StartAgain() {
    if (s.session.ProjectWindow() != nullptr) {
      if (Modified(*s.session.ProjectWindow()->Project())) s.session.dialogs.ExpectMessageBox(Win32::IDNO);
      s.session.Command(kCloseProject);
      ASSERT_EQ(s.session.ProjectWindow(), nullptr) << "the project did not close";
    }
    CopyFiles(pristine_.Path(), folder_);
    s.OpenThroughTheDialog();
    ASSERT_NE(s.session.ProjectWindow(), nullptr) << "the project did not open";
  }

  // Gives `way`'s command as a user does, the questions it asks answered to go on.
  void Give(const TCloserWay& way) {
    Vantor::TProjectFormImp* project = s.session.ProjectWindow();
    const bool modified = project != nullptr && Modified(*project->Project());
    switch (way.closer) {
    case TCloser::kDeleteImage: s.session.dialogs.ExpectMessageBox(Win32::IDOK); break;
    case TCloser::kCloseProject:
      if (modified) s.session.dialogs.ExpectMessageBox(Win32::IDNO);
      break;
    case TCloser::kOpenAnother:
      s.session.dialogs.ExpectOpenFileName({Other()});
      if (modified) s.session.dialogs.ExpectMessageBox(Win32::IDNO);
      break;
    case TCloser::kLanguage: return SwitchLanguageThereAndBack();
    case TCloser::kCloseWindow: break;
    }
    switch (way.given) {
    case TGiven::kTyped: return way.closer == TCloser::kCloseWindow ? s.session.Type("cw") : s.session.Command(MenuCodeOf(way.closer));
    case TGiven::kMenu: return PickMenuItem(s.session, way.menu, way.item);
    case TGiven::kToolButton: return s.session.ClickToolButton(way.item);
    case TGiven::kKey: {
      // The offscreen platform gives the activation back to no window when a dialog closes; a desktop
      // gives it to the main window, where the user's keys go.
      if (QApplication::activeWindow() != Vantor::MainForm) QApplication::setActiveWindow(Vantor::MainForm);
      QWidget* focus = QApplication::focusWidget();
      const QKeySequence key(QString::fromLatin1(way.item), QKeySequence::PortableText);
      QTest::keySequence(focus != nullptr ? focus : static_cast<QWidget*>(Vantor::MainForm), key);
      return s.session.Settle();
    }
    }
  }

  TClosingSession s;

private:
  // Italian, the windows closed when asked, and back to English (no window left to ask about).
  void SwitchLanguageThereAndBack() {
    const QList<QAction*> languages = Vantor::MainForm->findChild<QMenu*>("LanguageMenu")->actions();
    ASSERT_EQ(languages.size(), 2);
    s.session.dialogs.ExpectMessageBox(Win32::IDOK);
    languages[1]->trigger();
    s.session.Settle();
    ASSERT_NE(Vantor::MainForm, nullptr) << "the program ended";
    EXPECT_EQ(Vantor::AppGlobals->Language, 2);
    languages[0]->trigger();
    s.session.Settle();
  }

  std::filesystem::path folder_;
  OrtivexTest::TTempFolder pristine_;
};

// What the closer left: the program alive, the window gone, and the project as the closer leaves it; a
// deleted image gone from the project, from the disk and, once saved, from the project file.
void ExpectClosedByItsCommand(TOwnWindowSession& o, const QPointer<QWidget>& closing, TKind kind, TCloser closer) {
  ASSERT_NE(Vantor::MainForm, nullptr) << "the program ended";
  EXPECT_TRUE(closing.isNull()) << "the window is still there";
  EXPECT_TRUE(Vantor::MainForm->MDIClient()->subWindowList().isEmpty()) << "a window or its frame stayed";
  Vantor::TProjectFormImp* project = o.s.session.ProjectWindow();
  if (closer == TCloser::kCloseProject) {
    EXPECT_EQ(project, nullptr) << "the project stayed open";
    return;
  }
  ASSERT_NE(project, nullptr) << "the project closed";
  const std::string file = closer == TCloser::kOpenAnother ? o.Other() : o.s.ProjectFile();
  EXPECT_EQ(project->GetPrjFileName(), file);
  if (closer != TCloser::kDeleteImage) return;
  // The photo goes with its rectified images' files; the photograph itself stays.
  const int64_t cmpId = kind == TKind::kRectified ? 1 : -1;
  VantorLib::IVantorSrcImage* held = nullptr;
  const bool sourceKept = project->Project()->GetSourceImageByID(1, &held) == kOk && held != nullptr;
  const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(held);
  EXPECT_EQ(sourceKept, kind == TKind::kRectified);
  if (sourceKept) {
    VantorLib::IVantorCmpImage* computed = nullptr;
    EXPECT_NE(source->GetComputedImageByID(1, &computed), kOk) << "the rectified image stayed in the project";
    if (computed != nullptr) computed->Release();
  }
  EXPECT_FALSE(std::filesystem::exists(o.File("site_R1.bmp")));
  EXPECT_EQ(std::filesystem::exists(o.File("site_R2.bmp")), kind == TKind::kRectified);
  EXPECT_TRUE(std::filesystem::exists(o.File("site.jpg")));
  o.s.session.Command(kSaveProject);
  EXPECT_FALSE(FileRecords(file, 1, cmpId)) << "the saved project records the deleted image";
}

class CommandsClosingTheirWindow : public testing::TestWithParam<TKind> {};

// Every command that closes the window it is given in, every way it can be given there, three times
// each, from the window of a rectified image and of a photo: the program goes on, commands run, and a
// deleted image is gone from the project, the disk and the saved project alike.
TEST_P(CommandsClosingTheirWindow, EachWayThreeTimesKeepsTheProgram) {
  TOwnWindowSession o;
  const TKind kind = GetParam();
  for (const TCloserWay& way : kCloserWays)
    for (int round = 1; round <= 3; ++round) {
      SCOPED_TRACE(std::string(NameOf(way.closer)) + " " + NameOf(way.given) + ", round " + std::to_string(round));
      o.StartAgain();
      if (testing::Test::HasFatalFailure()) return;
      Vantor::TBaseImageForm* window = o.s.Open(kind);
      ASSERT_NE(window, nullptr);
      const QPointer<QWidget> closing(window);
      o.Give(way);
      ExpectClosedByItsCommand(o, closing, kind, way.closer);
      if (testing::Test::HasFatalFailure()) return;
      o.s.ExpectCommandsRun();
    }
}

// Types `line` and Enter where the keyboard's focus is, as a user does without a click: each key goes to
// the focused widget of the active window (a key the image window does not use moves on to the command
// line, which takes the focus).
void TypeWhereTheFocusIs(TProgramSession& session, const std::string& line) {
  if (QApplication::activeWindow() != Vantor::MainForm) QApplication::setActiveWindow(Vantor::MainForm);
  const auto focus = [] {
    QWidget* widget = QApplication::focusWidget();
    return widget != nullptr ? widget : static_cast<QWidget*>(Vantor::MainForm);
  };
  for (const char key : line) QTest::keyClicks(focus(), QString(QChar::fromLatin1(key)));
  QTest::keyClick(focus(), Qt::Key_Return);
  session.Settle();
}

// A window closed by its own command given in its own command line (cw, di typed, Ctrl+F4 pressed there):
// the command line showed no prompt, and the next command typed did nothing until a click. It prompts in
// the window left active (the main window's prompt after the last one), has the keys, and the next command
// typed runs there.
TEST_P(CommandsClosingTheirWindow, TheCommandLinePromptsInTheWindowLeftAndTakesTheNextCommand) {
  const TKind kind = GetParam();
  TOwnWindowSession o;
  const std::string idle = MessageOfFile(o.s.session.Installation().File("Support/Cmds/CMDTABLES.ENG"), 110) + " ";
  enum class TGiving { kTypedCw, kTypedDi, kCtrlF4 };
  for (const TGiving giving : {TGiving::kTypedCw, TGiving::kTypedDi, TGiving::kCtrlF4})
    for (const bool last : {true, false}) {
      SCOPED_TRACE(std::string(giving == TGiving::kTypedCw ? "cw" : giving == TGiving::kTypedDi ? "di" : "Ctrl+F4") +
                   (last ? ", the last window" : ", one of two"));
      o.StartAgain();
      if (testing::Test::HasFatalFailure()) return;
      // The other window shows an image the closer leaves: the second photo beside a photo (deleting a
      // photo closes its rectified images' windows too).
      const QPointer<QWidget> left = last ? nullptr : o.s.Open(TKind::kPhoto, /*large=*/kind == TKind::kPhoto);
      Vantor::TBaseImageForm* window = o.s.Open(kind);
      ASSERT_NE(window, nullptr);
      const QPointer<QWidget> closing(window);
      switch (giving) {
      case TGiving::kTypedCw: TypeWhereTheFocusIs(o.s.session, "cw"); break;
      case TGiving::kTypedDi:
        o.s.session.dialogs.ExpectMessageBox(Win32::IDOK);
        TypeWhereTheFocusIs(o.s.session, "di");
        break;
      case TGiving::kCtrlF4:
        if (QApplication::activeWindow() != Vantor::MainForm) QApplication::setActiveWindow(Vantor::MainForm);
        QTest::mouseClick(&Vantor::AppCmdEditor->CmdRE(), Qt::LeftButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
        o.s.session.Settle();
        break;
      }
      ASSERT_NE(Vantor::MainForm, nullptr) << "the program ended";
      ASSERT_TRUE(closing.isNull()) << "the window is still there";
      ASSERT_EQ(left.isNull(), last) << "the other window closed too";
      QWidget* active = last ? static_cast<QWidget*>(Vantor::MainForm) : left.data();
      EXPECT_EQ(Vantor::AppCmdEditor->CurrentForm(), active) << "the command line speaks to another window";
      EXPECT_EQ(Vantor::AppCmdEditor->CmdRE().text().toStdString(), idle) << "the command line shows no prompt";
      EXPECT_EQ(QApplication::focusWidget(), &Vantor::AppCmdEditor->CmdRE()) << "the keys go elsewhere";
      TypeWhereTheFocusIs(o.s.session, "ver");
      o.s.ExpectGreeted();
      EXPECT_EQ(Vantor::AppCmdEditor->CurrentForm(), active);
    }
}

// -- Windows brought up ---------------------------------------------------------------------------------

// The figures of the windows, in the order given.
std::vector<uint32_t> FigureCounts(const std::vector<Vantor::TBaseImageForm*>& windows) {
  std::vector<uint32_t> counts;
  for (Vantor::TBaseImageForm* window : windows) {
    uint32_t count = 0;
    if (window != nullptr && window->CADDrawing() != nullptr) window->CADDrawing()->GetEntityCount(&count);
    counts.push_back(count);
  }
  return counts;
}

// Whether each node of the project tree is unfolded, depth first.
std::vector<bool> Unfolded(const TProgramSession& session) {
  std::vector<bool> unfolded;
  if (session.ProjectWindow() == nullptr) return unfolded;
  for (QTreeWidgetItemIterator it(&session.ProjectWindow()->PrjTV()); *it != nullptr; ++it)
    unfolded.push_back((*it)->isExpanded());
  return unfolded;
}

// A window brought up from the project tree takes the keys: its node double-clicked or Return pressed on
// it, also where the window is open and active already (the keys stayed in the tree, which took the next
// command's letters as a search and its points as unknown commands until a click in the window). The
// node stays folded or unfolded as it was (a double-click on the photo's node folded its rectified
// images away). After each, a figure typed where the keys go is in that window, and in no other.
TEST(ImageWindowsFromTheTree, TheWindowBroughtUpTakesTheKeysAndItsNodeStaysAsItWas) {
  TClosingSession s(TOpening::kArgument, /*largeCount=*/1);
  Vantor::TBaseImageForm* first = s.Open(TKind::kRectified);
  Vantor::TBaseImageForm* second = s.Open(TKind::kRectified, /*large=*/true);
  Vantor::TBaseImageForm* photo = s.Open(TKind::kPhoto);
  ASSERT_TRUE(first != nullptr && second != nullptr && photo != nullptr);
  const std::vector<std::string> tree = s.session.TreeTexts();
  ASSERT_EQ(tree.size(), 5u);
  const std::string vanishingLine = EnglishCommandName(
      s.session.Installation().File("Support/Cmds/CMDTABLES.ENG"), kHorizontalVanishingLine);
  enum class TBringing { kDoubleClick, kReturn };
  const struct Row {
    const char* what;
    Vantor::TBaseImageForm* window;
    std::size_t node; // of the tree: the project, the photo, its two rectified images, the other photo
    TBringing bringing;
  } rows[] = {
      {"the first rectified image's node double-clicked", first, 2, TBringing::kDoubleClick},
      {"the same again, its window active", first, 2, TBringing::kDoubleClick},
      {"the second's node double-clicked", second, 3, TBringing::kDoubleClick},
      {"the same again, its window active", second, 3, TBringing::kDoubleClick},
      {"Return on the first's node", first, 2, TBringing::kReturn},
      {"the same again, its window active", first, 2, TBringing::kReturn},
      {"the photo's node, which holds the others, double-clicked", photo, 1, TBringing::kDoubleClick},
      {"the same again, its window active", photo, 1, TBringing::kDoubleClick},
      {"Return on the photo's node, its window active", photo, 1, TBringing::kReturn},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::vector<bool> unfolded = Unfolded(s.session);
    const std::vector<uint32_t> before = FigureCounts({first, second});
    const TWork workBefore = s.ProjectWork();
    if (row.bringing == TBringing::kDoubleClick) {
      s.session.DoubleClickTreeNode(tree[row.node]);
    } else {
      s.session.ClickTreeNode(tree[row.node]);
      s.session.TypeWhereTheKeysGo("");
    }
    EXPECT_EQ(Vantor::MainForm->MDIClient()->currentSubWindow(), row.window->parentWidget()) << "not the active window";
    EXPECT_EQ(Unfolded(s.session), unfolded) << "a node folded or unfolded";
    if (row.window == photo) {
      s.session.TypeWhereTheKeysGo(vanishingLine);
      s.session.TypeWhereTheKeysGo("20,20");
      s.session.TypeWhereTheKeysGo("60,40");
      s.session.Escape();
      ++s.work.vanishingLines;
      EXPECT_EQ(s.ProjectWork(), s.work) << "the vanishing line is not the photo's";
      EXPECT_EQ(FigureCounts({first, second}), before);
      continue;
    }
    s.session.TypeWhereTheKeysGo("l");
    s.session.TypeWhereTheKeysGo("20,20");
    s.session.TypeWhereTheKeysGo("60,40");
    s.session.Escape();
    std::vector<uint32_t> expected = before;
    ++expected[row.window == first ? 0 : 1];
    EXPECT_EQ(FigureCounts({first, second}), expected) << "the line is not in the window brought up";
    EXPECT_EQ(s.ProjectWork(), workBefore);
  }
}

// The window manager's stacking of the program's windows, bottom first (_NET_CLIENT_LIST_STACKING of an
// X display's window manager); empty without one.
std::vector<WId> StackedWindows() {
  std::vector<WId> stacked;
  FILE* out = ::popen("xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null", "r");
  if (out == nullptr) return stacked;
  char text[4096] = {};
  const std::size_t read = std::fread(text, 1, sizeof text - 1, out);
  ::pclose(out);
  const std::string list(text, read);
  for (std::size_t at = list.find("0x"); at != std::string::npos; at = list.find("0x", at + 2))
    stacked.push_back(static_cast<WId>(std::stoull(list.substr(at), nullptr, 16)));
  return stacked;
}

// Whether the window manager stacks `upper` above `lower`, once it has both (waited for, within bounds).
bool StackedAbove(TProgramSession& session, WId upper, WId lower) {
  std::vector<WId> stacked;
  for (int wait = 0; wait < 100; ++wait) {
    session.Settle();
    stacked = StackedWindows();
    if (std::count(stacked.begin(), stacked.end(), upper) + std::count(stacked.begin(), stacked.end(), lower) == 2)
      break;
    QThread::msleep(50);
  }
  const auto at = [&](WId window) { return std::find(stacked.begin(), stacked.end(), window); };
  if (at(upper) == stacked.end() || at(lower) == stacked.end()) {
    ADD_FAILURE() << "the window manager does not stack both windows";
    return false;
  }
  return at(upper) > at(lower);
}

// The command line floated by the user, the program quit and started again: the line was behind the main
// window at every start on a desktop (it came before the main window; typed commands ran unseen until
// F11). It is above the main window, stays above it when the main window is raised (a click on it), and
// the next command typed is answered in it. The stacking is the window manager's: it is read on an X
// display with one.
TEST(FloatingCommandLine, IsAboveTheMainWindowAtTheNextStartAndAnswersThere) {
  std::string layout;
  {
    TProgramSession first;
    auto* line = Vantor::MainForm->findChild<QDockWidget*>(QStringLiteral("CmdEditorDockableWnd"));
    ASSERT_NE(line, nullptr);
    line->setFloating(true);
    first.Settle();
    first.KeepAtQuit("toolbars.ini", layout);
  }
  ASSERT_FALSE(layout.empty());
  TProgramSession session({}, "ENG", {{"toolbars.ini", layout}});
  auto* line = Vantor::MainForm->findChild<QDockWidget*>(QStringLiteral("CmdEditorDockableWnd"));
  ASSERT_NE(line, nullptr);
  ASSERT_TRUE(line->isFloating() && line->isVisible()) << "the line did not come back floating";
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    EXPECT_TRUE(StackedAbove(session, line->winId(), Vantor::MainForm->winId())) << "the line is behind the main window";
    Vantor::MainForm->raise();
    Vantor::MainForm->activateWindow();
    EXPECT_TRUE(StackedAbove(session, line->winId(), Vantor::MainForm->winId()))
        << "the line went behind the main window raised";
  }
  session.TypeWhereTheKeysGo("ver");
  ExpectVersionGreeted(session);
}

INSTANTIATE_TEST_SUITE_P(Windows, CommandsClosingTheirWindow, testing::Values(TKind::kRectified, TKind::kPhoto),
                         [](const testing::TestParamInfo<TKind>& info) {
                           return info.param == TKind::kRectified ? "RectifiedImage" : "Photo";
                         });

INSTANTIATE_TEST_SUITE_P(Openings, ClosingImageWindows,
                         testing::Values(TOpening::kArgument, TOpening::kOpenDialog, TOpening::kMadeInRun),
                         [](const testing::TestParamInfo<TOpening>& info) {
                           switch (info.param) {
                           case TOpening::kArgument: return "NamedOnTheCommandLine";
                           case TOpening::kOpenDialog: return "ChosenInTheOpenDialog";
                           case TOpening::kMadeInRun: return "MadeInThisRun";
                           }
                           return "";
                         });

} // namespace
} // namespace VantorTesting
