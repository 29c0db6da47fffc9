// The program as a user meets it on a photographed chessboard: the language switched with an image
// window open, the control-point run on the photo, the window that acts after a rectification, typed
// input after a click in the history pane, the queried measure on the command line, and where the
// file dialogs open. Run in the offscreen shards and once more on a virtual X display, where window
// activation and focus behave as on a desktop.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTransform>
#include <gtest/gtest.h>

#include "DlgTestControls.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Planora/ICADDrawing.h"
#include "Planora/ICADEntity.h"
#include "Toolra/CheckedFormat.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/IVantorSrcImage.h"
#include "Win32/MessageBox.h"
#include "dialogs/TCadenteEditDlg.h"
#include "dialogs/TGCPointEditDlg.h"
#include "dialogs/TGeoRefWizardDlg.h"
#include "dialogs/TProgressWaitDialog.h"
#include "dialogs/TProjectFormImp.h"
#include "dialogs/TRctfdMeasureEditDlg.h"
#include "dialogs/TRectificationSetupDlg.h"
#include "endtoend/ChessboardPhoto.h"
#include "endtoend/FacadePhoto.h"
#include "endtoend/ProgramSession.h"
#include "imagewindows/TBaseImageForm.h"
#include "imagewindows/ZoomedFrame.h"
#include "shell/DataTables.h"
#include "shell/DialogService.h"
#include "shell/TCmdEditorFrameType.h"
#include "shell/TMainForm.h"
#include "shell/TMainFormDataLinker.h"
#include "shell/TQvPropertyGrid.h"
#include "shell/TScrollPaintBox.h"
#include "shell/VantorGlobals.h"

namespace VantorTesting {
namespace {

// The board's corners in object metres: lower left, lower right, upper right, upper left.
const QPointF kCorners[4] = {{0, 0}, {kBoardWidth, 0}, {kBoardWidth, kBoardHeight}, {0, kBoardHeight}};

// The photo frame (y down, origin at the top left corner of the top left pixel) to the program's
// source frame (y up, pixel centres at whole numbers).
QPointF TypedBoardPoint(const QPointF& photo) { return {photo.x() - 0.5, kBoardPhotoHeight - 0.5 - photo.y()}; }

std::string Decimal(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// A new project "<name>.vpj" made as a user makes it, holding the photo "<name>.jpg" of the documents
// folder, whose window is opened; false, with a failure, when no project came.
bool OpenInANewProject(TProgramSession& session, const std::string& name) {
  session.dialogs.ExpectSaveFileName({session.Document(name + ".vpj")});
  session.Command(kNewProject);
  if (session.ProjectWindow() == nullptr) {
    ADD_FAILURE() << "no project";
    return false;
  }
  session.dialogs.ExpectOpenFileName({session.Document(name + ".jpg")});
  session.Command(kAddImage);
  session.ClickTreeNode(session.TreeTexts().at(1));
  session.Command(kOpenImage);
  return true;
}

// The answer to the closing program's question whether to save the project: no.
void CloseWithoutSaving(TProgramSession& session) {
  if (session.ProjectWindow() != nullptr && session.ProjectWindow()->Project()->CheckModified() == Fundal::kOk)
    session.dialogs.ExpectMessageBox(Win32::IDNO);
}

// A session with a new project "board.vpj" holding the chessboard photo, whose window is open.
class TBoardSession {
public:
  TBoardSession() {
    EXPECT_TRUE(view.WriteJpeg(session.Document("board.jpg")));
    OpenInANewProject(session, "board");
  }

  // The program closes without saving the project.
  ~TBoardSession() { CloseWithoutSaving(session); }
  TBoardSession(const TBoardSession&) = delete;
  TBoardSession& operator=(const TBoardSession&) = delete;

  QWidget* SourceWindow() const { return session.ProjectWindow()->GetSrcImageForm(1); }
  QWidget* RectifiedWindow() const { return session.ProjectWindow()->GetCmpImageForm(1, 1); }
  // Brings `window` to the front of the image windows, as a user picks it from the Window menu.
  void Activate(QWidget* window) {
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    ASSERT_NE(frame, nullptr);
    frame->mdiArea()->setActiveSubWindow(frame);
    session.Settle();
  }
  // The board point `object` (metres) where the photo shows it, in the source window's frame.
  QPointF OnPhoto(const QPointF& object) const { return TypedBoardPoint(view.Project(object.x(), object.y())); }

  // The board's outline as vertical and horizontal vanishing lines.
  void DrawVanishingLines() {
    const struct {
      uint32_t tool;
      int from, to;
    } edges[] = {{kVerticalVanishingLine, 0, 3}, {kVerticalVanishingLine, 1, 2},
                 {kHorizontalVanishingLine, 0, 1}, {kHorizontalVanishingLine, 3, 2}};
    for (std::size_t k = 0; k < std::size(edges); ++k) {
      if (k == 0 || edges[k].tool != edges[k - 1].tool) session.WindowCommand(edges[k].tool);
      for (const int corner : {edges[k].from, edges[k].to}) {
        const QPointF at = OnPhoto(kCorners[corner]);
        session.Point(at.x(), at.y());
      }
      if (k + 1 == std::size(edges) || edges[k + 1].tool != edges[k].tool) session.Escape();
    }
  }

  // The board's corners as control points with the object coordinates `object` gives them.
  template <class ObjectOf>
  void PlaceControlPoints(ObjectOf object) {
    session.WindowCommand(kControlPoint);
    for (const QPointF& corner : kCorners) {
      const QPointF given = object(corner);
      session.dialogs.ExpectDialog<Vantor::TGCPointEditDlg>([given](Vantor::TGCPointEditDlg& shown) {
        KeyIn(shown, "O_X_Edit", Decimal(given.x()));
        KeyIn(shown, "O_Y_Edit", Decimal(given.y()));
        DlgClick(shown, "OkBtn");
      });
      const QPointF at = OnPhoto(corner);
      session.Point(at.x(), at.y());
    }
    session.Escape();
  }

  void Rectify(int32_t mode) {
    session.dialogs.ExpectDialog<Vantor::TRectificationSetupDlg>([mode](Vantor::TRectificationSetupDlg& shown) {
      Control<QComboBox>(shown, "CalcModeCB")->setCurrentIndex(mode);
      DlgClick(shown, "OkBtn");
    });
    session.Command(kRectify);
  }

  // The rectified image of the first rectification, held while the answer lives.
  Fundal::TRefPtr<VantorLib::IVantorCmpImage> Computed() const {
    VantorLib::IVantorCmpImage* held = nullptr;
    const auto source = session.SourceImage(1);
    if (source.get() == nullptr || source->GetComputedImageByID(1, &held) != Fundal::kOk)
      ADD_FAILURE() << "no rectified image";
    return Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(held);
  }

  // Board metres to the rectified image's drawing frame: through the photo, the source frame and the
  // map of the source's corners onto the trapezium the rectification stored.
  QTransform BoardToRectified() const {
    const auto computed = Computed();
    auto* rectified = Fundal::CastTo<VantorLib::IVantorRectifiedImage, VantorLib::IVantorRectifiedImageImp>(computed.get());
    const QTransform photoToSource(1, 0, 0, -1, -0.5, kBoardPhotoHeight - 0.5);
    return view.ObjectToPhoto() * photoToSource * SourceToRectified(rectified, kBoardPhotoWidth, kBoardPhotoHeight);
  }

  TProgramSession session;
  const TChessboardView view;
};


// `pattern` of a message file with its first "%s" filled with `value`.
std::string Fill(std::string pattern, const std::string& value) {
  if (const std::size_t at = pattern.find("%s"); at != std::string::npos) pattern.replace(at, 2, value);
  return pattern;
}

// The language menu's items in their order (English first, then Italian, as installed).
std::vector<QAction*> LanguageItems() {
  const QList<QAction*> actions = VantorTesting::Control<QMenu>(*Vantor::MainForm, "LanguageMenu")->actions();
  return {actions.begin(), actions.end()};
}

// What the installed English or Italian files say.
struct TLanguage {
  const char* code;
  int itemIndex;
};

std::string Expand(std::string text) {
  const std::string name = "%%APPVER%%";
  if (const std::size_t at = text.find(name); at != std::string::npos) text.replace(at, name.size(), Vantor::AppGlobals->AppVersion);
  return text;
}

// Switching the language from the Help menu while an image window is open: asked first (the window
// goes with the old language), the user goes on and the window closes, the program lives on, every
// caption and the command line's greeting come in the new language, and the menu marks that language.
// It used to abort on a frame the closed window left behind. Back to English, no window is open: nothing
// to ask.
TEST(UserSessionLanguage, ASwitchWithAnImageWindowOpenTakesEveryTextAndMarksTheLanguage) {
  TBoardSession board;
  ASSERT_NE(board.SourceWindow(), nullptr);
  const TInstallTree& install = board.session.Installation();
  const std::string question = Toolra::FormatChecked(
      MessageOfFile(install.File("Vantor2002.ENG"), 22800), {"Italiano", 1});
  for (const TLanguage language : {TLanguage{"ITA", 1}, TLanguage{"ENG", 0}}) {
    SCOPED_TRACE(language.code);
    const std::vector<QAction*> items = LanguageItems();
    ASSERT_EQ(items.size(), 2u);
    if (board.SourceWindow() != nullptr) board.session.dialogs.ExpectMessageBox(Win32::IDOK);
    items[static_cast<std::size_t>(language.itemIndex)]->trigger();
    board.session.Settle();
    ASSERT_NE(Vantor::MainForm, nullptr);
    EXPECT_EQ(Vantor::AppGlobals->Language, language.itemIndex + 1);
    EXPECT_EQ(board.SourceWindow(), nullptr);
    const std::string messages = install.File(std::string("Vantor2002.") + language.code);
    EXPECT_EQ(VantorTesting::Control<QMenu>(*Vantor::MainForm, "EditMenu")->title().toStdString(), MessageOfFile(messages, 7200));
    EXPECT_EQ(board.session.TreeTexts().at(0), "board.vpj: 1 " + MessageOfFile(messages, 4456));
    // The greeting of the start-up command, then the idle prompt, in the new language.
    const std::string version = install.File(std::string("Support/Cmds/VER.") + language.code);
    const std::vector<std::string> history = board.session.HistoryLines();
    ASSERT_GE(history.size(), 3u);
    const std::vector<std::string> greeting(history.end() - 3, history.end());
    EXPECT_EQ(greeting, (std::vector<std::string>{Expand(MessageOfFile(version, 1001)), MessageOfFile(version, 1002),
                                                  MessageOfFile(version, 1003)}));
    const std::string tables = install.File(std::string("Support/Cmds/CMDTABLES.") + language.code);
    EXPECT_EQ(Vantor::AppCmdEditor->CmdRE().text().toStdString(), MessageOfFile(tables, 110) + " ");
    for (std::size_t k = 0; k < items.size(); ++k)
      EXPECT_EQ(items[k]->isChecked(), static_cast<int>(k) == language.itemIndex) << k;
  }
  EXPECT_EQ(board.session.BoxTexts(), std::vector<std::string>{question});
}

// A camera's photo of the chessboard, its four corners given as control points: the run finds the
// orientation, and the rectified board is true to shape (right angles, its sides' ratio).
TEST(UserSessionControlPoints, TheBoardsCornersRectifyItsPhotoTrueToShape) {
  TBoardSession board;
  board.PlaceControlPoints([](const QPointF& corner) { return corner; });
  board.Rectify(Vantor::RSDLG_RMODE_PUNTI_ITER);
  EXPECT_TRUE(board.session.BoxTexts().empty());
  ASSERT_NE(board.RectifiedWindow(), nullptr);
  const QTransform toRectified = board.BoardToRectified();
  QPointF at[4];
  for (int k = 0; k < 4; ++k) at[k] = toRectified.map(kCorners[k]);
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const QPointF along = at[(k + 1) % 4] - at[k], back = at[(k + 3) % 4] - at[k];
    const double degrees = std::atan2(along.x() * back.y() - along.y() * back.x(),
                                      along.x() * back.x() + along.y() * back.y()) * 180 / 3.14159265358979323846;
    EXPECT_NEAR(std::abs(degrees), 90, 0.05);
  }
  const double width = std::hypot(at[1].x() - at[0].x(), at[1].y() - at[0].y());
  const double height = std::hypot(at[3].x() - at[0].x(), at[3].y() - at[0].y());
  EXPECT_NEAR(width / height / (kBoardWidth / kBoardHeight), 1, 1e-3);
}

// The rectified board of a control-point rectification is in pixels until it is georeferenced, and the
// status line says so. Georeference then opens on framing from the points (the image has them and no
// known measure), and applying it puts every transferred corner at the metres it was given. The wizard
// once opened on scaling from known measures, which such an image does not have.
// The status line's step belongs to the rectified image's window: it used to stay after Georeference
// and over the photograph's window. The Measures table headed "Length [m]" over pixels; its unit now
// follows the image.
TEST(UserSessionControlPoints, TheStatusLineLeadsToAGeoreferenceFramedByThePoints) {
  TBoardSession board;
  board.PlaceControlPoints([](const QPointF& corner) { return corner; });
  board.Rectify(Vantor::RSDLG_RMODE_PUNTI_ITER);
  ASSERT_NE(board.RectifiedWindow(), nullptr);
  const std::string messages = board.session.Installation().File("Vantor2002.ENG");
  // How far a click may move the image's proportions over the points, then the step to take.
  const std::string statement = MessageOfFile(messages, 22718);
  const std::string said = statement.substr(0, statement.find('%')), step = MessageOfFile(messages, 6191);
  const auto statusLine = [] { return Vantor::MainForm->statusBar()->currentMessage().toStdString(); };
  const auto hinted = [&](const std::string& line) {
    return line.substr(0, said.size()) == said && line.size() > step.size() &&
           line.substr(line.size() - step.size()) == step;
  };
  EXPECT_TRUE(hinted(statusLine())) << statusLine();
  board.Activate(board.SourceWindow());
  EXPECT_EQ(statusLine(), "") << "the photograph's window has control points, but the step is not its own";
  board.Activate(board.RectifiedWindow());
  EXPECT_TRUE(hinted(statusLine())) << statusLine();
  const auto computed = board.Computed();
  auto* rectified = Fundal::CastTo<VantorLib::IVantorRectifiedImage, VantorLib::IVantorRectifiedImageImp>(computed.get());
  ASSERT_NE(rectified, nullptr);
  Pictal::IGfxRotoTrans* none = nullptr;
  rectified->GetRotoTrans(&none);
  EXPECT_EQ(none, nullptr);
  // A measure queried along the board's bottom edge, from corner to corner as the points mark them.
  Fundal::T_POINT2D ends[2]{};
  for (uint32_t k = 0; k < 2; ++k) {
    VantorLib::VantorRctfdGCPoint point{};
    point.size = sizeof point;
    ASSERT_EQ(rectified->GetGCPoint(k, &point), Fundal::kOk);
    ends[k] = point.photoPt;
  }
  board.session.Command(kComputedMeasure);
  for (const Fundal::T_POINT2D& end : ends) board.session.Point(end.x, end.y);
  board.session.Escape();
  const auto measuresTable = [&] {
    const auto* table = Vantor::MainForm->findChild<QTableWidget*>(QStringLiteral("MeasuresDrawGrid"));
    Vantor::TMnFormLinkData block;
    if (table == nullptr || !Vantor::MainFormDataLinker().GetCurrentLinkData(nullptr, nullptr, nullptr, &block))
      return std::string("no table");
    return table->horizontalHeaderItem(3)->text().toStdString() + " |" + Vantor::MeasuresTableCell(block, 3, 1);
  };
  // The Vectors table's units follow the image as well; they stayed metres.
  const auto vectorsUnits = [] {
    const auto* table = Vantor::MainForm->findChild<QTableWidget*>(QStringLiteral("VectorsDrawGrid"));
    if (table == nullptr || table->isHidden()) return std::string("no table");
    return table->horizontalHeaderItem(4)->text().toStdString() + " " + table->horizontalHeaderItem(5)->text().toStdString();
  };
  const double pixels = std::hypot(ends[1].x - ends[0].x, ends[1].y - ends[0].y);
  char lengthText[32];
  std::snprintf(lengthText, sizeof lengthText, "%15.4f", pixels);
  EXPECT_EQ(measuresTable(), "Length [pixels] |" + std::string(lengthText));
  EXPECT_EQ(vectorsUnits(), "Area [pixels²] Length [pixels]");
  board.session.dialogs.ExpectDialog<Vantor::TGeoRefWizardDlg>([](Vantor::TGeoRefWizardDlg& shown) {
    EXPECT_TRUE(Control<QRadioButton>(shown, "Main_Kind_PtAbs")->isChecked());
    for (int k = 0; k < 3; ++k) DlgClick(shown, "NextBtn"); // the choice as it opens, compute, apply
  });
  board.session.Command(kGeoReference);
  Pictal::IGfxRotoTrans* held = nullptr;
  ASSERT_EQ(rectified->GetRotoTrans(&held), Fundal::kOk);
  ASSERT_NE(held, nullptr);
  const auto rotoTrans = Fundal::TRefPtr<Pictal::IGfxRotoTrans>::Adopt(held);
  // The step taken, the hint is gone, on this window and when it comes to the front again; the measure
  // is in metres, the board's width, under a heading that says so.
  EXPECT_EQ(statusLine(), "");
  board.Activate(board.SourceWindow());
  board.Activate(board.RectifiedWindow());
  EXPECT_EQ(statusLine(), "");
  std::snprintf(lengthText, sizeof lengthText, "%15.4f", kBoardWidth);
  EXPECT_EQ(measuresTable(), "Length [m] |" + std::string(lengthText));
  EXPECT_EQ(vectorsUnits(), "Area [m²] Length [m]");
  uint32_t count = 0;
  rectified->GetGCPointCount(&count);
  ASSERT_EQ(count, 4u);
  for (uint32_t k = 0; k < count; ++k) {
    SCOPED_TRACE(k);
    VantorLib::VantorRctfdGCPoint point{};
    point.size = sizeof point;
    ASSERT_EQ(rectified->GetGCPoint(k, &point), Fundal::kOk);
    Fundal::T_POINT2D world{};
    ASSERT_EQ(rotoTrans->ApplyRotoTrans(&point.photoPt, &world), Fundal::kOk);
    EXPECT_NEAR(world.x, point.objPt.x, kBoardWidth * 1e-3);
    EXPECT_NEAR(world.y, point.objPt.y, kBoardWidth * 1e-3);
  }
  // The georeferencing removed, the table heads pixels again (it kept "[m]"), and the measure is
  // measured again in pixels at once (it kept its metres, one table of metres and pixels).
  board.session.dialogs.ExpectDialog<Vantor::TGeoRefWizardDlg>([](Vantor::TGeoRefWizardDlg& shown) {
    DlgClick(shown, "Main_Kind_RemoveRotoTrans");
    for (int k = 0; k < 2; ++k) DlgClick(shown, "NextBtn"); // the choice, remove
  });
  board.session.Command(kGeoReference);
  std::snprintf(lengthText, sizeof lengthText, "%15.4f", pixels);
  EXPECT_EQ(measuresTable(), "Length [pixels] |" + std::string(lengthText));
  EXPECT_EQ(vectorsUnits(), "Area [pixels²] Length [pixels]");
  EXPECT_EQ(statusLine(), "");
}

// The dialog service of a session, which notes whether the rectification's progress window was on the
// screen when a box came.
class TBoxWitness : public Vantor::IDialogService {
public:
  explicit TBoxWitness(Vantor::IDialogService& inner) : inner_(inner), previous_(Vantor::InstallDialogService(this)) {}
  ~TBoxWitness() override { Vantor::InstallDialogService(previous_); }
  int32_t MessageBox(const std::string& text, const std::string& caption, uint32_t type) override {
    progressShown.push_back(!Vantor::RectifyWaitDialog.isNull() && Vantor::RectifyWaitDialog->isVisible());
    return inner_.MessageBox(text, caption, type);
  }
  bool GetOpenFileName(const Vantor::TFileDialogRequest& r, Vantor::TFileDialogAnswer& a) override {
    return inner_.GetOpenFileName(r, a);
  }
  bool GetSaveFileName(const Vantor::TFileDialogRequest& r, Vantor::TFileDialogAnswer& a) override {
    return inner_.GetSaveFileName(r, a);
  }
  int RunModal(QDialog& dialog) override { return inner_.RunModal(dialog); }
  bool OpenDocument(const std::string& path) override { return inner_.OpenDocument(path); }
  void Beep() override { inner_.Beep(); }

  std::vector<bool> progressShown;

private:
  Vantor::IDialogService& inner_;
  Vantor::IDialogService* previous_;
};

// Object coordinates whose Y runs down the photo (a frame mirrored against the photograph) fit no
// camera: the run says so, instead of a search that "did not converge", and no progress window is left
// on the screen behind the box.
TEST(UserSessionControlPoints, MirroredObjectCoordinatesAreRefusedWithTheirReason) {
  TBoardSession board;
  board.PlaceControlPoints([](const QPointF& corner) { return QPointF(corner.x(), kBoardHeight - corner.y()); });
  const std::string messages = board.session.Installation().File("Vantor2002.ENG");
  const std::string expected = Fill(MessageOfFile(messages, 6133), "board.jpg") + "\n\n" + MessageOfFile(messages, 6160) +
                               "\n" + MessageOfFile(messages, 6161) + "\n" + MessageOfFile(messages, 6162);
  board.session.dialogs.ExpectDialog<Vantor::TRectificationSetupDlg>([](Vantor::TRectificationSetupDlg& shown) {
    Control<QComboBox>(shown, "CalcModeCB")->setCurrentIndex(Vantor::RSDLG_RMODE_PUNTI_ITER);
    DlgClick(shown, "OkBtn");
  });
  board.session.dialogs.ExpectMessageBox(Win32::IDOK);
  {
    const TBoxWitness witness(board.session.dialogs);
    board.session.Command(kRectify);
    EXPECT_EQ(witness.progressShown, std::vector<bool>{false});
  }
  EXPECT_EQ(board.session.BoxTexts(), std::vector<std::string>{expected});
  EXPECT_EQ(board.RectifiedWindow(), nullptr);
  EXPECT_TRUE(Vantor::MainForm->isEnabled());
}

// The window a rectification opens in front is the one that acts: the active child of the menus and
// toolbars, and the one typed commands start in. A typed command that cannot run now says why.
TEST(UserSessionWindows, ANewRectifiedWindowActsAndARefusedCommandSaysWhy) {
  TBoardSession board;
  board.DrawVanishingLines();
  board.Rectify(Vantor::RSDLG_RMODE_CADENTI);
  ASSERT_NE(board.RectifiedWindow(), nullptr);
  EXPECT_EQ(Vantor::MainForm->ActiveMDIChild(), board.RectifiedWindow());
  const std::string known = Prompt(board.session, "KMEASURE", 1000);
  board.session.Command(kKnownMeasure);
  EXPECT_EQ(Vantor::AppCmdEditor->CmdRE().text().toStdString(), known + " ");
  board.session.Escape();
  // Back in the photo's window the queried measure does not exist: the line says so and why (the
  // known measure's word there is UserSessionLengths').
  auto* frame = qobject_cast<QMdiSubWindow*>(board.SourceWindow()->parentWidget());
  ASSERT_NE(frame, nullptr);
  frame->mdiArea()->setActiveSubWindow(frame);
  board.session.Settle();
  ASSERT_EQ(Vantor::MainForm->ActiveMDIChild(), board.SourceWindow());
  board.session.Command(kComputedMeasure);
  const std::string messages = board.session.Installation().File("Vantor2002.ENG");
  const std::string name = EnglishCommandName(board.session.Installation().File("Support/Cmds/CMDTABLES.ENG"), 5406);
  const std::vector<std::string> history = board.session.HistoryLines();
  ASSERT_FALSE(history.empty());
  // Named as the user knows it, not by its "_" name, with where it works ("does not offer it" read as
  // if the command line itself had failed for the command "line").
  EXPECT_EQ(history.back(), Fill(Fill(MessageOfFile(messages, 22801), name), board.SourceWindow()->windowTitle().toStdString()));
  // The other way round: a vanishing line is the photograph's.
  auto* rectifiedFrame = qobject_cast<QMdiSubWindow*>(board.RectifiedWindow()->parentWidget());
  ASSERT_NE(rectifiedFrame, nullptr);
  rectifiedFrame->mdiArea()->setActiveSubWindow(rectifiedFrame);
  board.session.Settle();
  ASSERT_EQ(Vantor::MainForm->ActiveMDIChild(), board.RectifiedWindow());
  constexpr uint16_t kHorizontalVanishingLine = 503;
  board.session.Command(kHorizontalVanishingLine);
  const std::string line = EnglishCommandName(board.session.Installation().File("Support/Cmds/CMDTABLES.ENG"), 5402);
  EXPECT_EQ(board.session.HistoryLines().back(),
            Fill(Fill(MessageOfFile(messages, 22802), line), board.RectifiedWindow()->windowTitle().toStdString()));
}

// A click in the command line's history pane (to read or copy a line) and then typing: every letter
// reaches the command line, the first too.
TEST(UserSessionCommandLine, AClickInTheHistoryLosesNoTypedLetter) {
  TProgramSession session;
  Vantor::MainForm->activateWindow();
  QApplication::setActiveWindow(Vantor::MainForm);
  QPlainTextEdit& history = Vantor::AppCmdEditor->HistoryRE();
  QTest::mouseClick(history.viewport(), Qt::LeftButton, {}, history.viewport()->rect().center());
  session.Settle();
  for (const char letter : std::string("ver")) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, letter);
    session.Settle();
  }
  EXPECT_EQ(Vantor::AppCmdEditor->CmdRE().text().toStdString(),
            MessageOfFile(session.Installation().File("Support/Cmds/CMDTABLES.ENG"), 110) + " ver");
}

// The queried measure on a georeferenced image: its prompt names the units it reads, a point typed
// within a pixel of the first is refused with a word, and the measure's length is echoed.
TEST(UserSessionCommandLine, AQueriedMeasureNamesItsUnitsRefusesARepeatedPointAndEchoesItsLength) {
  TBoardSession board;
  board.DrawVanishingLines();
  board.Rectify(Vantor::RSDLG_RMODE_CADENTI);
  ASSERT_NE(board.RectifiedWindow(), nullptr);
  const QTransform toRectified = board.BoardToRectified();
  board.session.dialogs.ExpectDialog<Vantor::TRctfdKMeasureEditDlg>([](Vantor::TRctfdKMeasureEditDlg& shown) {
    KeyIn(shown, "LengthEdit", Decimal(kBoardWidth));
    DlgClick(shown, "OkBtn");
  });
  board.session.Command(kKnownMeasure);
  for (const QPointF& corner : {kCorners[0], kCorners[1]}) {
    const QPointF at = toRectified.map(corner);
    board.session.Point(at.x(), at.y());
  }
  board.session.Escape();
  board.session.dialogs.ExpectDialog<Vantor::TGeoRefWizardDlg>([](Vantor::TGeoRefWizardDlg& shown) {
    DlgClick(shown, "Main_Kind_ScaleMs");
    DlgClick(shown, "NextBtn");
    DlgClick(shown, "NextBtn");
    DlgClick(shown, "NextBtn");
  });
  board.session.Command(kGeoReference);
  const std::string list = board.session.Installation().File("Support/Cmds/CMEASURE.ENG");
  const auto prompt = [&](uint32_t id) { return Prompt(board.session, "CMEASURE", id); };
  board.session.Command(kComputedMeasure);
  EXPECT_EQ(Vantor::AppCmdEditor->CmdRE().text().toStdString(), prompt(1000) + " ");
  EXPECT_NE(prompt(1000).find("(image x,y)"), std::string::npos);
  // Metres read off the read-out are pixels here: the second point falls on the first.
  board.session.Point(0, 0);
  board.session.Point(0, kBoardHeight);
  std::vector<std::string> history = board.session.HistoryLines();
  ASSERT_GE(history.size(), 2u);
  EXPECT_EQ(history[history.size() - 2], prompt(1001) + " 0," + Decimal(kBoardHeight));
  EXPECT_EQ(history.back(), MessageOfFile(list, 1003));
  EXPECT_EQ(Vantor::AppCmdEditor->CmdRE().text().toStdString(), prompt(1001) + " ");
  board.session.Escape();
  // Between the board's left corners: its height, in metres, echoed.
  board.session.Command(kComputedMeasure);
  for (const QPointF& corner : {kCorners[0], kCorners[3]}) {
    const QPointF at = toRectified.map(corner);
    board.session.Point(at.x(), at.y());
  }
  board.session.Escape();
  const std::string messages = board.session.Installation().File("Vantor2002.ENG");
  history = board.session.HistoryLines();
  const auto echo = std::find_if(history.begin(), history.end(), [&](const std::string& line) {
    return line.starts_with(Fill(MessageOfFile(messages, 5504), MessageOfFile(messages, 5503) + "1").substr(0, 12));
  });
  ASSERT_NE(echo, history.end());
  char unit[16] = {}, code[16] = {};
  double length = 0;
  ASSERT_EQ(std::sscanf(echo->c_str(), "Measure %15[^:]: %lf %15s", code, &length, unit), 3) << *echo;
  EXPECT_EQ(std::string(unit), MessageOfFile(messages, 603));
  EXPECT_NEAR(length, kBoardHeight, kBoardHeight * 2e-3);
}

// File dialogs of a project open in the project's folder; the new project's, which has no folder yet,
// in the folder the program was started in (it opened in the user's home).
TEST(UserSessionFileDialogs, AProjectsDialogsOpenInItsFolderANewOneWhereTheProgramStarted) {
  TBoardSession board;
  const std::vector<TDialogCall>& calls = board.session.dialogs.Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0].kind, "GetSaveFileName");
  EXPECT_EQ(calls[0].request.initialDir, std::filesystem::current_path().string());
  EXPECT_EQ(calls[1].kind, "GetOpenFileName");
  const std::string folder = std::filesystem::path(board.session.Document("board.vpj")).parent_path().string();
  EXPECT_EQ(calls[1].request.initialDir, folder);
  board.DrawVanishingLines();
  board.Rectify(Vantor::RSDLG_RMODE_CADENTI);
  ASSERT_NE(board.RectifiedWindow(), nullptr);
  board.session.dialogs.ExpectSaveFileName({}); // cancelled
  board.session.Command(kExportVectors);
  EXPECT_EQ(calls.back().kind, "GetSaveFileName");
  EXPECT_EQ(calls.back().request.initialDir, folder);
}


// `pattern` of a message file with its conversions filled from `values`, in order.
std::string FillAll(std::string pattern, const std::vector<std::string>& values) {
  std::size_t from = 0;
  for (const std::string& value : values) {
    const std::size_t at = pattern.find('%', from);
    if (at == std::string::npos) break;
    const std::size_t end = pattern.find_first_of("sdf", at);
    pattern.replace(at, end + 1 - at, value);
    from = at + value.size();
  }
  return pattern;
}

// A session with a new project "facade.vpj" holding a photo of the facade taken with the camera held
// level (omega 0, turned 25 degrees), its window open and the facade's edges drawn as vanishing lines:
// left and right (vertical), base and top (horizontal).
class TLevelFacadeSession {
public:
  TLevelFacadeSession() : view(0, 25, 0) {
    EXPECT_TRUE(view.WriteJpeg(session.Document("facade.jpg")));
    if (!OpenInANewProject(session, "facade")) return;
    for (const auto& [tool, first] : {std::pair{kVerticalVanishingLine, 0}, {kHorizontalVanishingLine, 2}}) {
      session.WindowCommand(tool);
      for (int k = first; k < first + 2; ++k)
        for (const QPointF& end : {Edge(k).first, Edge(k).second}) session.Point(end.x(), end.y());
      session.Escape();
    }
  }
  ~TLevelFacadeSession() { CloseWithoutSaving(session); }
  TLevelFacadeSession(const TLevelFacadeSession&) = delete;
  TLevelFacadeSession& operator=(const TLevelFacadeSession&) = delete;

  // Edge k of the facade (left, right, base, top) in the source window's frame.
  std::pair<QPointF, QPointF> Edge(int k) const {
    constexpr int kEnds[4][2] = {{0, 3}, {1, 2}, {0, 1}, {3, 2}};
    const auto typed = [](const QPointF& photo) { return QPointF(photo.x() - 0.5, kPhotoHeight - 0.5 - photo.y()); };
    return {typed(view.Corners()[kEnds[k][0]]), typed(view.Corners()[kEnds[k][1]])};
  }
  Vantor::TBaseImageForm& SourceWindow() const {
    return *dynamic_cast<Vantor::TBaseImageForm*>(session.ProjectWindow()->GetSrcImageForm(1));
  }

  // Selects edge k with a click on its middle, as a user picks a line.
  void Select(int k) {
    session.Type("_unselectall");
    const auto [a, b] = Edge(k);
    session.ClickDrawingPoint(SourceWindow(), {(a.x() + b.x()) / 2, (a.y() + b.y()) / 2});
  }

  // Gives the selected line the real length `metres` in its dialog, opened with Alt+Return; the code
  // the dialog shows is noted in `dialogCodes`.
  void GiveLength(const std::string& metres) {
    session.dialogs.ExpectDialog<Vantor::TCadenteEditDlg>([this, metres](Vantor::TCadenteEditDlg& shown) {
      dialogCodes.push_back(Control<QLineEdit>(shown, "CodeEdit")->text().toStdString());
      DlgClick(shown, "LengthUseRB");
      KeyIn(shown, "LengthEdit", metres);
      DlgClick(shown, "OkBtn");
    });
    // The shortcut belongs to the main window, which takes keys once it is the active window.
    Vantor::MainForm->activateWindow();
    QApplication::setActiveWindow(Vantor::MainForm);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::AltModifier);
    session.Settle();
  }

  // Opens the selection's dialog `Dialog` with Alt+Return, as GiveLength does, and closes it with OK.
  template <class Dialog>
  void PropertiesOk() {
    session.dialogs.ExpectDialog<Dialog>([](Dialog& shown) { DlgClick(shown, "OkBtn"); });
    Vantor::MainForm->activateWindow();
    QApplication::setActiveWindow(Vantor::MainForm);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::AltModifier);
    session.Settle();
  }

  // Rectifies from the vanishing lines, answering the box the run is to show when `box`.
  void Rectify(bool box) {
    session.dialogs.ExpectDialog<Vantor::TRectificationSetupDlg>([](Vantor::TRectificationSetupDlg& shown) {
      Control<QComboBox>(shown, "CalcModeCB")->setCurrentIndex(Vantor::RSDLG_RMODE_CADENTI);
      DlgClick(shown, "OkBtn");
    });
    if (box) session.dialogs.ExpectMessageBox(Win32::IDOK);
    session.Command(kRectify);
  }

  std::string English(uint32_t id, const std::vector<std::string>& values = {}) const {
    return FillAll(MessageOfFile(session.Installation().File("Vantor2002.ENG"), id), values);
  }

  // The photograph's vanishing lines, in their order.
  std::vector<VantorLib::VantorSrcCadente> Lines() const {
    const Fundal::TRefPtr<VantorLib::IVantorSrcImage> source = session.SourceImage(1);
    return Records<VantorLib::VantorSrcCadente>(*source.get(), &VantorLib::IVantorSrcImage::GetCadentiCount,
                                                &VantorLib::IVantorSrcImage::GetCadente);
  }
  // The codes of the selected lines, in selection order.
  std::vector<std::string> SelectedCodes() const {
    std::vector<std::string> codes;
    Planora::ICADDrawing* drawing = SourceWindow().CADDrawing();
    uint32_t count = 0;
    drawing->GetSelectedCount(&count);
    const std::vector<VantorLib::VantorSrcCadente> lines = Lines();
    for (uint32_t i = 0; i < count; ++i) {
      Planora::ICADEntity* entity = nullptr;
      if (drawing->GetSelectedEntity(i, &entity) != Fundal::kOk) continue;
      uintptr_t id = 0;
      entity->GetAppData(0, &id);
      entity->Release();
      for (const VantorLib::VantorSrcCadente& line : lines)
        if (line.id == id) codes.push_back(line.code);
    }
    return codes;
  }

  TProgramSession session;
  const TFacadeView view;
  std::vector<std::string> dialogCodes;
};

// A surveyor marks a storey of known height on the facade's left edge, where a longer vanishing line
// runs already: a short line drawn over it. A click on both takes the short one, drawn last, and
// Alt+Return opens its dialog, where the typed length lands; a click again at that place takes the long
// one, and its dialog opens for it. One click used to select both, and the dialog opened on the long one
// first: the length went to the wrong line.
TEST(UserSessionLengths, ALengthGivenByClicksLandsOnTheShortLineDrawnOverALongOne) {
  TLevelFacadeSession facade;
  TProgramSession& session = facade.session;
  const auto [a, b] = facade.Edge(0);
  const auto along = [&](double t) {
    return Fundal::T_POINT2D{a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t};
  };
  session.WindowCommand(kVerticalVanishingLine);
  for (const double t : {0.4, 0.7}) session.Point(along(t).x, along(t).y);
  session.Escape();
  std::vector<VantorLib::VantorSrcCadente> lines = facade.Lines();
  ASSERT_EQ(lines.size(), 5u);
  const std::string longCode = lines[0].code, shortCode = lines[4].code;

  session.Type("_unselectall");
  session.ClickDrawingPoint(facade.SourceWindow(), along(0.55));
  EXPECT_EQ(facade.SelectedCodes(), std::vector{shortCode}) << "the line drawn last";
  facade.GiveLength("3.2");
  EXPECT_EQ(facade.dialogCodes, std::vector{shortCode}) << "one dialog, the short line's";
  lines = facade.Lines();
  EXPECT_EQ(lines[4].length, 3.2);
  EXPECT_EQ(lines[4].flags & VantorLib::kCadenteNoLength, 0u);
  EXPECT_NE(lines[0].flags & VantorLib::kCadenteNoLength, 0u) << "the long line has no length";

  // A click again at that place: the long one alone, and its dialog.
  session.ClickDrawingPoint(facade.SourceWindow(), along(0.55));
  EXPECT_EQ(facade.SelectedCodes(), std::vector{longCode});
  facade.GiveLength("8");
  EXPECT_EQ(facade.dialogCodes, (std::vector{shortCode, longCode}));
  lines = facade.Lines();
  EXPECT_EQ(lines[0].length, 8);
  EXPECT_EQ(lines[4].length, 3.2);
  // And again: the short one.
  session.ClickDrawingPoint(facade.SourceWindow(), along(0.55));
  EXPECT_EQ(facade.SelectedCodes(), std::vector{shortCode});
  // Beyond the short line the long one is alone under the click.
  session.Type("_unselectall");
  session.ClickDrawingPoint(facade.SourceWindow(), along(0.2));
  EXPECT_EQ(facade.SelectedCodes(), std::vector{longCode});
}

// A facade photographed with the camera held level: its vertical lines are parallel and cannot fix its
// proportions. The box that asks for a known length on a line of each direction says how to give one
// in the words of the menu and the dialog (a newcomer tried the known measure on the photo, and the
// known measure there says where the photo's lengths go). The properties panel offers no field to
// type a length in. A length given wrong on one direction is refused naming both lines; given right
// through Alt+Return and the vanishing-line dialog, the lengths reach the run and the rectified
// facade has its proportions.
TEST(UserSessionLengths, ALevelFacadeTakesItsLengthsFromTheVanishingLineDialog) {
  TLevelFacadeSession facade;
  TProgramSession& session = facade.session;
  const std::string how =
      facade.English(6235, {"Modify > Properties... (Alt+Return)", facade.English(1316), facade.English(1318)});
  facade.Rectify(/*box=*/true);
  ASSERT_EQ(session.BoxTexts().size(), 1u);
  // The photo's EXIF data hold the lens's millimetres alone, which give no focal distance of it: the
  // box offers the image information's.
  EXPECT_EQ(session.BoxTexts()[0], facade.English(6127, {"facade.jpg"}) + "\n\n" + facade.English(6163) + "\n" +
                                       facade.English(6254) + "\n" + facade.English(6255) + "\n" +
                                       facade.English(6271, {"2", "2"}) + "\n" + how);
  EXPECT_EQ(session.ProjectWindow()->GetCmpImageForm(1, 1), nullptr);

  // The known measure typed on the photo says where its lengths go.
  session.Command(kKnownMeasure);
  const std::string name = EnglishCommandName(session.Installation().File("Support/Cmds/CMDTABLES.ENG"), 5405);
  const std::vector<std::string> history = session.HistoryLines();
  ASSERT_GE(history.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(history.end() - 2, history.end()),
            (std::vector<std::string>{facade.English(6236, {name}), how}));

  // The left edge selected: the panel shows its given length, read-only.
  facade.Select(0);
  auto* grid = Vantor::MainForm->findChild<Vantor::TQvPropertyGrid*>("PropertyGrid");
  ASSERT_NE(grid, nullptr);
  int lengthRow = -1;
  for (int row = 0; row < grid->RowCount(); ++row)
    if (grid->RowDef(row) != nullptr && grid->RowDef(row)->name.toStdString() == facade.English(11132)) lengthRow = row;
  ASSERT_GE(lengthRow, 0);
  ASSERT_TRUE(grid->ChangeCurrentRow(lengthRow, true, false));
  auto* editor = qobject_cast<QLineEdit*>(grid->Editor());
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->isReadOnly());

  // The left edge 4 m, the base 6 m, the right edge wrongly 4.4 m: refused, both named.
  facade.GiveLength("4");
  facade.Select(2);
  facade.GiveLength("6");
  facade.Select(1);
  facade.GiveLength("4.4");
  facade.Rectify(/*box=*/true);
  ASSERT_EQ(session.BoxTexts().size(), 2u);
  const std::string refused = session.BoxTexts()[1];
  EXPECT_EQ(refused.substr(0, refused.find('\n')), facade.English(6240, {"facade.jpg"}));
  EXPECT_NE(refused.find("VL1 (4.000 m) and VL2 (4.400 m)"), std::string::npos) << refused;
  EXPECT_NE(refused.find(" 10.0 %. "), std::string::npos) << refused;
  EXPECT_EQ(session.ProjectWindow()->GetCmpImageForm(1, 1), nullptr);

  // Corrected: the facade rectified to its 6 m x 4 m.
  facade.Select(1);
  facade.GiveLength("4");
  facade.Rectify(/*box=*/false);
  EXPECT_EQ(session.BoxTexts().size(), 2u);
  ASSERT_NE(session.ProjectWindow()->GetCmpImageForm(1, 1), nullptr);
  const Fundal::TRefPtr<VantorLib::IVantorSrcImage> source = session.SourceImage(1);
  VantorLib::IVantorCmpImage* held = nullptr;
  ASSERT_EQ(source->GetComputedImageByID(1, &held), Fundal::kOk);
  const auto computed = Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(held);
  auto* rectified = Fundal::CastTo<VantorLib::IVantorRectifiedImage, VantorLib::IVantorRectifiedImageImp>(computed.get());
  const QTransform photoToSource(1, 0, 0, -1, -0.5, kPhotoHeight - 0.5);
  const QTransform toRectified =
      facade.view.ObjectToPhoto() * photoToSource * SourceToRectified(rectified, kPhotoWidth, kPhotoHeight);
  QPointF at[4];
  const QPointF corners[4] = {{0, 0}, {kFacadeWidth, 0}, {kFacadeWidth, kFacadeHeight}, {0, kFacadeHeight}};
  for (int k = 0; k < 4; ++k) at[k] = toRectified.map(corners[k]);
  const double width = std::hypot(at[1].x() - at[0].x(), at[1].y() - at[0].y());
  const double height = std::hypot(at[3].x() - at[0].x(), at[3].y() - at[0].y());
  EXPECT_NEAR(width / height / (kFacadeWidth / kFacadeHeight), 1, 0.01);
}

// -- Clicks and keys in the photo's window -------------------------------------------------------------

// Every vanishing line's and control point's photo points, bit for bit.
std::vector<double> PhotoBits(const TLevelFacadeSession& facade) {
  std::vector<double> bits;
  for (const VantorLib::VantorSrcCadente& line : facade.Lines())
    bits.insert(bits.end(), {line.p1.x, line.p1.y, line.p2.x, line.p2.y});
  const Fundal::TRefPtr<VantorLib::IVantorSrcImage> source = facade.session.SourceImage(1);
  for (const VantorLib::VantorSrcGCPoint& point :
       Records<VantorLib::VantorSrcGCPoint>(*source.get(), &VantorLib::IVantorSrcImage::GetGCPointCount,
                                            &VantorLib::IVantorSrcImage::GetGCPoint))
    bits.insert(bits.end(), {point.photoPt.x, point.photoPt.y});
  return bits;
}

// After a vanishing line's or a control point's Properties closed with OK, the mouse a few pixels off
// the line's middle grip or the point: a click, two clicks, or a press moved less than the drag
// distance move nothing (two clicks used to move the line by the offset between the cursor and its
// middle). A drag moves the line by the mouse's travel.
TEST(UserSessionClicks, NoClickAfterPropertiesOkMovesAVanishingLineOrAControlPoint) {
  TLevelFacadeSession facade;
  TProgramSession& session = facade.session;
  ASSERT_NE(session.ProjectWindow(), nullptr);
  const QPointF blue = facade.view.BlueCentre();
  const Fundal::T_POINT2D point{blue.x() - 0.5, kPhotoHeight - 0.5 - blue.y()};
  session.WindowCommand(kControlPoint);
  session.dialogs.ExpectDialog<Vantor::TGCPointEditDlg>([](Vantor::TGCPointEditDlg& shown) { DlgClick(shown, "OkBtn"); });
  session.Point(point.x, point.y);
  session.Escape();
  Vantor::TBaseImageForm& window = facade.SourceWindow();
  QWidget* view = window.PaintBox()->viewport();
  const auto [a, b] = facade.Edge(2);
  const Fundal::T_POINT2D middle{(a.x() + b.x()) / 2, (a.y() + b.y()) / 2};
  ASSERT_EQ(PhotoBits(facade).size(), 4 * 4 + 2u);

  const auto move = [&](const QPoint& at, Qt::MouseButtons held) {
    QMouseEvent moved(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(view, &moved);
    session.Settle();
  };
  const auto click = [&](const QPoint& at) {
    QTest::mouseClick(view, Qt::LeftButton, {}, at);
    session.Settle();
  };
  const QPoint shortOfADrag(QApplication::startDragDistance() - 1, 0);
  const struct {
    const char* name;
    std::function<void(const QPoint&)> give;
  } clicks[] = {{"a click", click},
                {"a click, a click",
                 [&](const QPoint& at) {
                   click(at);
                   click(at);
                 }},
                {"a press moved short of a drag", [&](const QPoint& at) {
                   QTest::mousePress(view, Qt::LeftButton, {}, at);
                   move(at + shortOfADrag, Qt::LeftButton);
                   QTest::mouseRelease(view, Qt::LeftButton, {}, at + shortOfADrag);
                   session.Settle();
                 }}};
  for (const auto& row : clicks) {
    SCOPED_TRACE(row.name);
    {
      SCOPED_TRACE("the base line");
      facade.Select(2);
      ASSERT_EQ(facade.SelectedCodes().size(), 1u);
      facade.PropertiesOk<Vantor::TCadenteEditDlg>();
      const std::vector<double> before = PhotoBits(facade);
      const QPoint at = session.ClientOfDrawingPoint(window, middle) + QPoint(3, 2);
      move(at, Qt::NoButton);
      row.give(at);
      EXPECT_EQ(PhotoBits(facade), before);
    }
    {
      SCOPED_TRACE("the control point");
      session.Type("_unselectall");
      session.ClickDrawingPoint(window, point);
      facade.PropertiesOk<Vantor::TGCPointEditDlg>();
      const std::vector<double> before = PhotoBits(facade);
      const QPoint at = session.ClientOfDrawingPoint(window, point) + QPoint(2, 2);
      move(at, Qt::NoButton);
      row.give(at);
      EXPECT_EQ(PhotoBits(facade), before);
    }
  }

  // A drag from beside the middle grip moves the line by the travel.
  facade.Select(2);
  const std::vector<double> before = PhotoBits(facade);
  const QPoint from = session.ClientOfDrawingPoint(window, middle) + QPoint(3, 2);
  const QPoint travel(QApplication::startDragDistance() + 5, 12);
  Fundal::T_POINT2D start{}, end{};
  window.ClientToImage(from.x(), from.y(), &start);
  window.ClientToImage((from + travel).x(), (from + travel).y(), &end);
  move(from, Qt::NoButton);
  QTest::mousePress(view, Qt::LeftButton, {}, from);
  move(from + travel, Qt::LeftButton);
  QTest::mouseRelease(view, Qt::LeftButton, {}, from + travel);
  session.Settle();
  const VantorLib::VantorSrcCadente moved = facade.Lines().at(2);
  EXPECT_NEAR(moved.p1.x, before[8] + (end.x - start.x), 1e-9);
  EXPECT_NEAR(moved.p1.y, before[9] + (end.y - start.y), 1e-9);
  EXPECT_NEAR(moved.p2.x, before[10] + (end.x - start.x), 1e-9);
  EXPECT_NEAR(moved.p2.y, before[11] + (end.y - start.y), 1e-9);
}

// Unselect all, typed or from the menu, and Escape in the command line or on the photo empty the
// selection of the photo's window.
TEST(UserSessionClicks, UnselectAllAndEscapeEmptyThePhotosSelection) {
  TLevelFacadeSession facade;
  TProgramSession& session = facade.session;
  ASSERT_NE(session.ProjectWindow(), nullptr);
  Vantor::TBaseImageForm& window = facade.SourceWindow();
  const struct {
    const char* name;
    std::function<void()> give;
  } ways[] = {{"typed", [&] { session.Type("_unselectall"); }},
              {"the menu",
               [&] {
                 QAction* item = Vantor::MainForm->findChild<QAction*>("EditUnselectAllCmd");
                 ASSERT_NE(item, nullptr);
                 EXPECT_TRUE(item->isEnabled());
                 item->trigger();
                 session.Settle();
               }},
              {"Escape in the command line", [&] { session.Escape(); }},
              {"Escape on the photo", [&] {
                 QTest::keyClick(window.PaintBox(), Qt::Key_Escape);
                 session.Settle();
               }}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    facade.Select(0);
    ASSERT_EQ(facade.SelectedCodes().size(), 1u);
    way.give();
    EXPECT_TRUE(facade.SelectedCodes().empty());
  }
}

// The last point a widget had the mouse moved to, while this lives.
class TMovesSeen : public QObject {
public:
  explicit TMovesSeen(QWidget& widget) : widget_(widget) { widget_.installEventFilter(this); }
  ~TMovesSeen() override { widget_.removeEventFilter(this); }
  TMovesSeen(const TMovesSeen&) = delete;
  TMovesSeen& operator=(const TMovesSeen&) = delete;

  QPoint last{-1, -1};

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &widget_ && event->type() == QEvent::MouseMove)
      last = static_cast<QMouseEvent*>(event)->position().toPoint();
    return false;
  }

private:
  QWidget& widget_;
};

// The world point the rectified window's read-out shows with the mouse over its drawing point `at`.
QPointF ShownAt(TProgramSession& session, Vantor::TBaseImageForm& window, const QPointF& at) {
  Fundal::T_POINT2D zoomed{};
  if (window.Zoomer() == nullptr || Vantor::DrawingToZoomed(*window.Zoomer(), {at.x(), at.y()}, &zoomed) != Fundal::kOk) {
    ADD_FAILURE() << "the window cannot place the point";
    return {};
  }
  const Fundal::T_POINT2D origin = Vantor::ZoomedOrigin(*window.PaintBox());
  QWidget* view = window.PaintBox()->viewport();
  const QPoint client(static_cast<int>(std::lround(zoomed.x + origin.x)), static_cast<int>(std::lround(zoomed.y + origin.y)));
  // On an X display the pointer arrives where it is sent through the server, and on a busy machine
  // later than the events settled: the first move into the view may only enter it, so the read-out
  // follows a move from a neighbouring pixel, and is read once the view has had the move to the point.
  TMovesSeen seen(*view);
  for (int attempt = 0; attempt < 5; ++attempt) {
    for (const QPoint& to : {client + QPoint(1, 1), client}) {
      QTest::mouseMove(view, to);
      session.Settle();
    }
    if (QTest::qWaitFor([&] { return seen.last == client; }, 2000)) break;
  }
  EXPECT_EQ(seen.last, client) << "the pointer never reached the point";
  session.Settle();
  const auto value = [&](const char* name) {
    const auto* label = window.findChild<QLabel*>(name);
    if (label == nullptr) {
      ADD_FAILURE() << "no " << name;
      return std::nan("");
    }
    const std::string text = label->text().toStdString();
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    return std::strtod(text.c_str(), nullptr);
  };
  return {value("XCoordLabel"), value("YCoordLabel")};
}

// The board's rectified image scaled by a known length along its lower edge, given a thousand times
// the board's (hundreds of metres): the window shows the far corner that far from the near one, and so does the
// saved project opened again. A length of 1e308 m (set through the model: the measure dialog refuses
// it) is refused by the wizard, which names why and offers no Apply; cancelled, the image keeps the
// scaling it had and the read-out the same coordinates.
TEST(UserSessionGeoreference, AKnownLengthInKilometresScalesTheImageAnAbsurdOneIsRefusedWithItsReason) {
  constexpr double kMetresPerBoardMetre = 1000;
  TBoardSession board;
  board.DrawVanishingLines();
  board.Rectify(Vantor::RSDLG_RMODE_CADENTI);
  ASSERT_NE(board.RectifiedWindow(), nullptr);
  const QTransform toRectified = board.BoardToRectified();
  board.session.dialogs.ExpectDialog<Vantor::TRctfdKMeasureEditDlg>([](Vantor::TRctfdKMeasureEditDlg& shown) {
    KeyIn(shown, "LengthEdit", Decimal(kBoardWidth * kMetresPerBoardMetre));
    DlgClick(shown, "OkBtn");
  });
  board.session.Command(kKnownMeasure);
  const QPointF nearCorner = toRectified.map(kCorners[0]), farCorner = toRectified.map(kCorners[1]);
  for (const QPointF& at : {nearCorner, farCorner}) board.session.Point(at.x(), at.y());
  board.session.Escape();
  board.session.dialogs.ExpectDialog<Vantor::TGeoRefWizardDlg>([](Vantor::TGeoRefWizardDlg& shown) {
    DlgClick(shown, "Main_Kind_ScaleMs");
    DlgClick(shown, "NextBtn");
    DlgClick(shown, "NextBtn");
    EXPECT_EQ(shown.CurrentPageName().toStdString(), "PG_SCALEBYMS_RESOK");
    DlgClick(shown, "NextBtn");
  });
  board.session.Command(kGeoReference);
  auto& window = *static_cast<Vantor::TBaseImageForm*>(board.RectifiedWindow());
  const auto edgeShown = [&] {
    const QPointF from = ShownAt(board.session, window, nearCorner), to = ShownAt(board.session, window, farCorner);
    return std::hypot(to.x() - from.x(), to.y() - from.y());
  };
  // The read-out shows the point under the screen pixel, some image pixels from the corner at the
  // window's zoom (which a window manager may change as windows come and go).
  const double length = kBoardWidth * kMetresPerBoardMetre;
  EXPECT_NEAR(edgeShown(), length, 0.03 * length);
  // The world points of the two corners by the image's georeference itself.
  const auto cornersInWorld = [&] {
    const auto image = board.Computed();
    auto* georeferenced =
        Fundal::CastTo<VantorLib::IVantorRectifiedImage, VantorLib::IVantorRectifiedImageImp>(image.get());
    std::vector<Fundal::T_POINT2D> world(2);
    Pictal::IGfxRotoTrans* map = nullptr;
    if (georeferenced == nullptr || georeferenced->GetRotoTrans(&map) != Fundal::kOk || map == nullptr) {
      ADD_FAILURE() << "the image has no georeference";
      return world;
    }
    const Fundal::T_POINT2D corners[2] = {{nearCorner.x(), nearCorner.y()}, {farCorner.x(), farCorner.y()}};
    EXPECT_EQ(map->ApplyRotoTransMulti(corners, world.data(), 2), Fundal::kOk);
    map->Release();
    return world;
  };
  const std::vector<Fundal::T_POINT2D> scaled = cornersInWorld();
  EXPECT_NEAR(std::hypot(scaled[1].x - scaled[0].x, scaled[1].y - scaled[0].y), length, 1e-6 * length);

  // 1e308 m: the scaling is refused with its reason, and Cancel leaves the image as it was.
  const auto computed = board.Computed();
  auto* rectified = Fundal::CastTo<VantorLib::IVantorRectifiedImage, VantorLib::IVantorRectifiedImageImp>(computed.get());
  VantorLib::VantorRctfdMeasure measure{};
  measure.size = sizeof measure;
  ASSERT_EQ(rectified->GetKnownMeasure(0, &measure), Fundal::kOk);
  measure.length = 1e308;
  ASSERT_EQ(rectified->SetKnownMeasure(0, &measure), Fundal::kOk);
  Pictal::IGfxRotoTrans* before = nullptr;
  ASSERT_EQ(rectified->GetRotoTrans(&before), Fundal::kOk);
  const auto held = Fundal::TRefPtr<Pictal::IGfxRotoTrans>::Adopt(before);
  const std::string messages = board.session.Installation().File("Vantor2002.ENG");
  board.session.dialogs.ExpectDialog<Vantor::TGeoRefWizardDlg>([&](Vantor::TGeoRefWizardDlg& shown) {
    DlgClick(shown, "Main_Kind_ScaleMs");
    DlgClick(shown, "NextBtn");
    DlgClick(shown, "NextBtn");
    EXPECT_EQ(shown.CurrentPageName().toStdString(), "PG_SCALEBYMS_RESBAD");
    EXPECT_FALSE(Control<QPushButton>(shown, "NextBtn")->isEnabled());
    const auto* reason = Control<QLabel>(shown, "PG_SCALEBYMS_RESBAD_Reason");
    EXPECT_FALSE(reason->isHidden());
    EXPECT_EQ(reason->text().toStdString(), MessageOfFile(messages, 2310));
    DlgClick(shown, "CancelButton");
  });
  board.session.Command(kGeoReference);
  Pictal::IGfxRotoTrans* after = nullptr;
  ASSERT_EQ(rectified->GetRotoTrans(&after), Fundal::kOk);
  EXPECT_EQ(after, held.get());
  if (after != nullptr) after->Release();
  board.Activate(board.RectifiedWindow());  // the closed wizard gave the focus back to the main window
  EXPECT_NEAR(edgeShown(), length, 0.03 * length);

  // Saved and opened again: the same scaling.
  measure.length = kBoardWidth * kMetresPerBoardMetre;
  ASSERT_EQ(rectified->SetKnownMeasure(0, &measure), Fundal::kOk);
  const std::string project = board.session.Document("board.vpj");
  board.session.Command(kSaveProject);
  board.session.Command(kCloseProject);
  ASSERT_EQ(board.session.ProjectWindow(), nullptr);
  board.session.dialogs.ExpectOpenFileName({project});
  board.session.Command(kOpenProject);
  ASSERT_NE(board.session.ProjectWindow(), nullptr);
  board.session.ClickTreeNode(board.session.TreeTexts().at(2));
  board.session.Command(kOpenImage);
  ASSERT_NE(board.RectifiedWindow(), nullptr);
  board.Activate(board.RectifiedWindow());
  auto& reopened = *static_cast<Vantor::TBaseImageForm*>(board.RectifiedWindow());
  const QPointF from = ShownAt(board.session, reopened, nearCorner), to = ShownAt(board.session, reopened, farCorner);
  EXPECT_NEAR(std::hypot(to.x() - from.x(), to.y() - from.y()), length, 0.03 * length);
  const std::vector<Fundal::T_POINT2D> reopenedWorld = cornersInWorld();
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(reopenedWorld[k].x, scaled[k].x);
    EXPECT_EQ(reopenedWorld[k].y, scaled[k].y);
  }
}

// A photo cut from a larger one, whose EXIF data give the 4000 x 3000 frame its camera wrote: the
// optical axis command's Original takes where the photo's top left corner lay in that frame (column 1200,
// row 900) and sets the axis at the frame's centre, saying where it falls in the photo: (2000 - 1200,
// 1200 - (1500 - 900)), y counted up from the photo's foot. The axis command used to offer the photo's
// own centre only. In English and in Italian.
TEST(UserSessionOpticalAxis, ACropsAxisGoesToTheCentreOfTheOriginalItWasCutFrom) {
  for (const char* language : {"ENG", "ITA"}) {
    SCOPED_TRACE(language);
    TProgramSession session({}, language);
    const TFacadeView view;
    const std::string photo = session.Document("crop.jpg");
    ASSERT_TRUE(view.WriteJpeg(photo));
    ASSERT_EQ(std::system(("exiftool -q -overwrite_original -ExifImageWidth=4000 -ExifImageHeight=3000 '" + photo + "'")
                              .c_str()),
              0);
    ASSERT_TRUE(OpenInANewProject(session, "crop"));
    const std::size_t from = session.HistoryLines().size();
    session.Type("_opticalaxis");
    session.Type("o");
    session.Type("1200,900");
    VantorLib::IVantorSrcImage* held = nullptr;
    ASSERT_EQ(session.ProjectWindow()->Project()->GetSourceImageByID(1, &held), Fundal::kOk);
    const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(held);
    Fundal::T_POINT2D axis{};
    ASSERT_EQ(source->GetOpticalAxis(&axis), Fundal::kOk);
    EXPECT_EQ(axis.x, 800);
    EXPECT_EQ(axis.y, 600);
    const std::vector<std::string> history = session.HistoryLines();
    const std::string list = session.Installation().File(std::string("Support/Cmds/OPTAXIS.") + language);
    std::string said = MessageOfFile(list, 1004);
    said.replace(said.find("%s"), 2, "800.000,600.000");
    EXPECT_NE(std::find(history.begin() + static_cast<std::ptrdiff_t>(from), history.end(), said), history.end()) << said;
    if (const char* folder = std::getenv("ORTIVEX_SCREENSHOTS"))
      Vantor::MainForm->grab().save(QString::fromStdString(std::string(folder) + "/optical-axis-of-a-crop-" + language + ".png"));
    CloseWithoutSaving(session);
  }
}

} // namespace
} // namespace VantorTesting
