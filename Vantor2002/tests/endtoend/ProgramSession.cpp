/*
 * Runs the whole program inside the test process and drives it as a user would, with keys and
 * mouse clicks sent to its widgets. The constructor prepares private folders, settings and
 * language before it starts the program; the destructor closes it and only then collects files and
 * undoes the global state. The input methods end in Settle, so a test can read the program's state
 * right after the call. What goes wrong is reported as a non-fatal test failure, and the caller
 * carries on with a null, empty or default result.
 */
#include "endtoend/ProgramSession.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

#include <cmath>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QPolygonF>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "DialogTestShell.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "ShellFixtures.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorSrcImage.h"
#include "dialogs/SrcImgRectificationRun.h"
#include "dialogs/TProjectFormImp.h"
#include "dialogs/TRectificationSetupDlg.h"
#include "imagewindows/TBaseImageForm.h"
#include "imagewindows/TSourceImageForm.h"
#include "imagewindows/ZoomedFrame.h"
#include "shell/AppCmdProcessor.h"
#include "shell/AppLifecycle.h"
#include "shell/TCmdEditorFrameType.h"
#include "shell/TScrollPaintBox.h"
#include "shell/TMainForm.h"
#include "shell/VantorGlobals.h"

namespace VantorTesting {

namespace fs = std::filesystem;

namespace {

// A settle that takes longer than this has hung: the test fails instead of blocking the run.
constexpr int kHangGuardMs = 30000;

// The installation's hatch registry: one category with one small pattern file, in the registry the
// program reads without a language and in the English one it reads here.
void InstallTestPattern(const TInstallTree& tree) {
  const std::string registry = std::string("[Categories]\nCount=1\n1=") + kTestPatternCategory + "\n\n[Files]\n1=ENG/Test.pat\n";
  for (const char* file : {"Support/Hatches/PatRegistry.ini", "Support/Hatches/PatRegistry.ENG", "Support/Hatches/PatRegistry.ITA"})
    tree.Write(file, registry);
  // Two families of lines, at 0 and 90 degrees, each 0.1 apart: a square grid.
  tree.Write("Support/Hatches/ENG/Test.pat",
             std::string("*") + kTestPatternName + ", " + kTestPatternDescription + "\n0, 0,0, 0,.1\n90, 0,0, 0,.1\n");
}

// The settings file's language number set to that of `language`'s message files ("LanguageN=...|ITA").
void StartInLanguage(const TInstallTree& tree, const std::string& language) {
  std::string ini = tree.Read("Ortivex.ini");
  // The line break in the search text makes the code end its line, so a longer code that merely
  // begins the same does not match.
  const std::size_t entry = ini.find("|" + language + "\n");
  const std::size_t number = ini.rfind("Language", entry) + std::string("Language").size();
  // With the equals sign this finds the current setting and not a numbered entry such as
  // "Language3=".
  const std::size_t current = ini.find("Language=");
  if (entry == std::string::npos || number > entry || current == std::string::npos) {
    ADD_FAILURE() << "the settings file names no language " << language;
    return;
  }
  // From "Language3=...|ITA" this takes "3", and the setting becomes "Language=3".
  const std::string n = ini.substr(number, ini.find('=', number) - number);
  ini.replace(current, ini.find('\n', current) - current, "Language=" + n);
  tree.Write("Ortivex.ini", ini);
}

// The second text of the line "<id>\t<text>" of a tab-separated message file.
std::optional<std::string> LineOfFile(const std::string& file, uint32_t id) {
  std::ifstream in(file);
  // The tab belongs to the key: without it, id 12 would also match the line of id 123.
  const std::string key = std::to_string(id) + "\t";
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with(key)) return line.substr(key.size());
  }
  // A file that cannot be opened ends here too, just like an id that is not in it.
  return std::nullopt;
}

} // namespace

// The user's home and XDG folders inside the session's folder while it lives; the previous values
// come back when it goes.
class TProgramSession::TEnvironment {
public:
  explicit TEnvironment(const fs::path& root) {
    const fs::path home = root / "home";
    const std::pair<const char*, fs::path> folders[] = {
        {"HOME", home},
        {"XDG_CONFIG_HOME", home / ".config"},
        {"XDG_DATA_HOME", home / ".local/share"},
        {"XDG_CACHE_HOME", home / ".cache"},
        {"XDG_STATE_HOME", home / ".local/state"},
    };
    for (const auto& [name, folder] : folders) {
      fs::create_directories(folder);
      const char* old = std::getenv(name);
      // An unset variable is kept as nullopt, apart from an empty one, so that the destructor can
      // unset it again instead of leaving it empty.
      saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
      ::setenv(name, folder.c_str(), 1);
    }
  }
  ~TEnvironment() {
    for (const auto& [name, old] : saved_) {
      if (old)
        ::setenv(name, old->c_str(), 1);
      else
        ::unsetenv(name);
    }
  }
  TEnvironment(const TEnvironment&) = delete;
  TEnvironment& operator=(const TEnvironment&) = delete;

private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// The default documents folder lies under root_, so root_ has to be constructed before documents_.
// The body's order matters as well: environment, documents and installation must be in place when
// StartProgram runs, because the program finds its folders and settings through them.
TProgramSession::TProgramSession(const std::string& documents, const std::string& language,
                                 const std::map<std::string, std::string>& files)
    : documents_(documents.empty() ? (root_.Path() / "documents").string() : documents), language_(language) {
  environment_ = std::make_unique<TEnvironment>(root_.Path());
  // A second test run beside this one keeps its documents in the same folder: it waits for this one,
  // and so does the start-up check that opens the project left there.
  if (!documents.empty()) {
    // The lock file lies beside the folder, since remove_all below would delete it inside.
    // O_CLOEXEC keeps child programs from inheriting the descriptor, which would hold the lock
    // beyond this session.
    documentsLock_ = ::open((documents_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (documentsLock_ >= 0) ::flock(documentsLock_, LOCK_EX);
  }
  fs::remove_all(documents_);
  fs::create_directories(documents_);
  InstallTestPattern(tree_);
  StartInLanguage(tree_, language_);
  // Written after the pattern and the language, so that a test's own file has the last word, even
  // over the settings file.
  for (const auto& [name, bytes] : files) tree_.Write(name, bytes);
  Vantor::FixNumberFormats();
  // What main() installs beside the dialog service: the source window's rectification run.
  Vantor::InstallSrcImgRectification();
  ClickStartupWindowSoon();
  Vantor::StartProgram(tree_.ExePath());
  Settle();
}

// The environment is a member and so is restored after this body: the program still sees the
// session's folders while it finishes.
TProgramSession::~TProgramSession() {
  if (Vantor::MainForm != nullptr) {
    Vantor::MainForm->close();
    ProcessDeferredDeletes();
  }
  Vantor::FinishProgram();
  // Read after FinishProgram, so that the copies include what the program writes on its way out,
  // and while the installation tree still exists.
  for (const auto& [name, into] : kept_) *into = tree_.Read(name);
  // The hooks and the dialog pointer are global; cleared here, they do not reach the next session
  // in the same process.
  Vantor::SetSrcImgRunHooks({});
  Vantor::RectificationSetupDlgLP = {};
  // Closing the descriptor releases the lock and lets a waiting run go on.
  if (documentsLock_ >= 0) ::close(documentsLock_);
}

std::string TProgramSession::Document(const std::string& name) const {
  return (fs::path(documents_) / name).string();
}

// Sends the keys straight to the command line, whichever widget has the focus; TypeWhereTheKeysGo
// follows the focus instead.
void TProgramSession::Type(const std::string& line) {
  if (Vantor::AppCmdEditor == nullptr) return void(ADD_FAILURE() << "no command line to type \"" << line << "\" into");
  QLineEdit& commandLine = Vantor::AppCmdEditor->CmdRE();
  QTest::keyClicks(&commandLine, QString::fromStdString(line));
  QTest::keyClick(&commandLine, Qt::Key_Return);
  Settle();
}

void TProgramSession::TypeWhereTheKeysGo(const std::string& line) {
  // The receiver is looked up anew for each key, because the key before may have closed a window
  // or moved the focus. The focus widget comes first, then the active window; with no active
  // window, the main window is activated.
  const auto press = [](Qt::Key key, const QString& text) {
    if (QApplication::activeWindow() == nullptr && Vantor::MainForm != nullptr)
      QApplication::setActiveWindow(Vantor::MainForm);
    QWidget* to = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : QApplication::activeWindow();
    if (to == nullptr) return void(ADD_FAILURE() << "no window takes the keys");
    QTest::sendKeyEvent(QTest::KeyAction::Click, to, key, text, Qt::NoModifier);
    // What the key set going (a window closed, the focus moved) is done before the next key comes.
    QCoreApplication::processEvents();
  };
  // Qt's codes for Latin letters are those of the capitals, so "a" is sent as Key_A, while the
  // text keeps the letter's own case.
  for (const QChar letter : QString::fromStdString(line))
    press(static_cast<Qt::Key>(letter.toUpper().unicode()), QString(letter));
  press(Qt::Key_Return, QStringLiteral("\r"));
  Settle();
}

// Turns a menu code into typed text: the first table row with the code gives a message id, and
// that id's line in the session language's command table gives the name. If that name is missing
// the call fails; later rows with the same code are not tried.
void TProgramSession::Command(uint16_t menuCode) {
  for (const Vantor::TAppCmdRow& row : Vantor::AppCmdTable()) {
    if (row.menuCode != menuCode) continue;
    const std::string name = EnglishCommandName(tree_.File("Support/Cmds/CMDTABLES." + language_), row.messageId);
    if (name.empty()) return void(ADD_FAILURE() << "the English command tables do not name command " << menuCode);
    return Type(name);
  }
  ADD_FAILURE() << "no typed command runs menu command " << menuCode;
}

void TProgramSession::Escape() {
  if (Vantor::AppCmdEditor == nullptr) return void(ADD_FAILURE() << "no command line to press Escape in");
  QTest::keyClick(&Vantor::AppCmdEditor->CmdRE(), Qt::Key_Escape);
  Settle();
}

// Like Command, but the caller gives the table's id directly, so no row of the program's command
// table is needed.
void TProgramSession::WindowCommand(uint32_t definitionId) {
  const std::string name = EnglishCommandName(tree_.File("Support/Cmds/CMDTABLES." + language_), definitionId);
  if (name.empty()) return void(ADD_FAILURE() << "the English command tables have no definition " << definitionId);
  Type(name);
}

void TProgramSession::Point(double x, double y) {
  char text[64];
  // Ten significant digits: 1234567.89123 is typed as 1234567.891. Each number takes at most 17
  // characters, so the buffer is ample.
  std::snprintf(text, sizeof text, "%.10g,%.10g", x, y);
  Type(text);
}

void TProgramSession::ClickTreeNode(const std::string& text) {
  QTreeWidget* tree = ProjectTree();
  const std::optional<QRect> node = tree != nullptr ? NodeShown(*tree, text) : std::nullopt;
  // ProjectTree or NodeShown has already reported the failure.
  if (!node) return;
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, node->center());
  Settle();
}

void TProgramSession::DoubleClickTreeNode(const std::string& text) {
  QTreeWidget* tree = ProjectTree();
  const std::optional<QRect> node = tree != nullptr ? NodeShown(*tree, text) : std::nullopt;
  if (!node) return;
  // As the platform reports one: a click, then a second press followed by the double-click, and its
  // release.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, node->center());
  QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, node->center());
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, node->center());
  QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, node->center());
  Settle();
}

QTreeWidget* TProgramSession::ProjectTree() const {
  Vantor::TProjectFormImp* window = ProjectWindow();
  if (window == nullptr) ADD_FAILURE() << "no project tree";
  return window != nullptr ? &window->PrjTV() : nullptr;
}

// Takes the first node whose first column equals the text exactly, so of several nodes with the
// same text only the first can be reached. The rectangle is in viewport coordinates, which is why
// the clicks go to the viewport and not to the tree.
std::optional<QRect> TProgramSession::NodeShown(QTreeWidget& tree, const std::string& text) {
  for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
    if ((*it)->text(0).toStdString() != text) continue;
    // Scrolling comes first, since the rectangle depends on the scroll position.
    tree.scrollToItem(*it);
    const QRect node = tree.visualItemRect(*it);
    if (node.isEmpty() || !tree.isVisible()) {
      ADD_FAILURE() << "the node \"" << text << "\" is not shown";
      return std::nullopt;
    }
    return node;
  }
  ADD_FAILURE() << "no node \"" << text << "\" in the project tree";
  return std::nullopt;
}

void TProgramSession::ClickToolButton(const char* actionName) {
  QAction* action = Vantor::MainForm != nullptr ? Vantor::MainForm->findChild<QAction*>(actionName) : nullptr;
  if (action == nullptr) return void(ADD_FAILURE() << "the main window has no action " << actionName);
  // An action may also sit in menus and toolbars or in a hidden button; only a visible tool button
  // can be clicked.
  for (QObject* shown : action->associatedObjects()) {
    auto* button = qobject_cast<QToolButton*>(shown);
    if (button == nullptr || !button->isVisible()) continue;
    QTest::mouseClick(button, Qt::LeftButton);
    return Settle();
  }
  ADD_FAILURE() << "no tool button of " << actionName << " is shown";
}

void TProgramSession::ClickDrawingPoint(Vantor::TBaseImageForm& window, const Fundal::T_POINT2D& at) {
  const QPoint client = ClientOfDrawingPoint(window, at);
  // Covers both failures of ClientOfDrawingPoint, already reported there: a point outside the
  // view, and the (-1, -1) of a point it cannot place, which no viewport contains.
  if (!window.PaintBox()->viewport()->rect().contains(client)) return;
  QTest::mouseClick(window.PaintBox()->viewport(), Qt::LeftButton, {}, client);
  Settle();
}

QPoint TProgramSession::ClientOfDrawingPoint(Vantor::TBaseImageForm& window, const Fundal::T_POINT2D& at) const {
  Fundal::T_POINT2D zoomed{};
  if (window.Zoomer() == nullptr || Vantor::DrawingToZoomed(*window.Zoomer(), at, &zoomed) != Fundal::kOk) {
    ADD_FAILURE() << "the window cannot place the point " << at.x << "," << at.y;
    return {-1, -1};
  }
  const Fundal::T_POINT2D origin = Vantor::ZoomedOrigin(*window.PaintBox());
  // Rounded once, after the sum: zoomed 120.6 with origin -20 gives 100.6 and so pixel 101.
  const QPoint client(static_cast<int>(std::lround(zoomed.x + origin.x)), static_cast<int>(std::lround(zoomed.y + origin.y)));
  if (!window.PaintBox()->viewport()->rect().contains(client)) ADD_FAILURE() << "the point is not in the window's view";
  return client;
}

// Runs the event loop until the program is at rest. The dispatcher signals each time it is about
// to wait for events; the first signal is not enough, and from the second on the loop ends as soon
// as the main window's command states are clean. Without a main window they count as clean, so
// this also works when none exists.
void TProgramSession::Settle() {
  QEventLoop loop;
  int blocks = 0;
  // Quits once the loop has run dry again after the program's idle moment brought its command states
  // up to date.
  const QMetaObject::Connection watch =
      QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
        const bool statesClean = Vantor::MainForm == nullptr || !Vantor::MainForm->StatesDirty();
        if (++blocks >= 2 && statesClean) loop.quit();
      });
  QTimer hangGuard;
  hangGuard.setSingleShot(true);
  QObject::connect(&hangGuard, &QTimer::timeout, &loop, [&loop] {
    ADD_FAILURE() << "the program did not come to rest";
    loop.quit();
  });
  hangGuard.start(kHangGuardMs);
  QTimer::singleShot(0, &loop, [] {}); // something to do, so that an idle moment follows
  loop.exec();
  // The handler refers to locals of this call, so it is cut off before more events can be
  // processed.
  QObject::disconnect(watch);
  ProcessDeferredDeletes();
}

// Null when there is no project window or it is of another class. Nothing is reported here;
// callers that need the window do that.
Vantor::TProjectFormImp* TProgramSession::ProjectWindow() const {
  return dynamic_cast<Vantor::TProjectFormImp*>(Vantor::ProjectForm.data());
}

std::vector<std::string> TProgramSession::TreeTexts() const {
  std::vector<std::string> texts;
  const Vantor::TProjectFormImp* window = ProjectWindow();
  if (window == nullptr) return texts;
  // The iterator also visits nodes under collapsed parents, so a text listed here need not be
  // visible.
  for (QTreeWidgetItemIterator it(&window->PrjTV()); *it != nullptr; ++it) texts.push_back((*it)->text(0).toStdString());
  return texts;
}

Fundal::TRefPtr<VantorLib::IVantorSrcImage> TProgramSession::SourceImage(uint32_t srcId) const {
  const Vantor::TProjectFormImp* window = ProjectWindow();
  VantorLib::IVantorSrcImage* held = nullptr;
  if (window == nullptr || window->Project()->GetSourceImageByID(srcId, &held) != Fundal::kOk || held == nullptr)
    ADD_FAILURE() << "no source image " << srcId;
  return Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(held);
}

VantorLib::VantorImageInfo TProgramSession::SourceImageInfo(uint32_t srcId) const {
  VantorLib::VantorImageInfo info{};
  info.size = sizeof info;
  const Fundal::TRefPtr<VantorLib::IVantorSrcImage> source = SourceImage(srcId);
  // A missing image was reported by SourceImage; the caller then gets zeros in everything but the
  // size.
  if (source.get() != nullptr) {
    EXPECT_EQ(source->GetImageInfo(&info), Fundal::kOk);
  }
  return info;
}

std::vector<std::string> TProgramSession::HistoryLines() const {
  std::vector<std::string> lines;
  if (Vantor::AppCmdEditor != nullptr)
    for (const QString& line : Vantor::AppCmdEditor->HistoryLines()) lines.push_back(line.toStdString());
  return lines;
}

// The qualification is needed: inside the class the plain name finds this method, which takes no
// argument.
std::vector<std::string> TProgramSession::BoxTexts() const { return VantorTesting::BoxTexts(dialogs); }

QTransform SourceToRectified(VantorLib::IVantorRectifiedImage* rectified, int width, int height) {
  QTransform map;
  Fundal::T_POINT2D corners[4] = {};
  if (rectified == nullptr || rectified->GetTrapezium(corners) != Fundal::kOk) {
    ADD_FAILURE() << "the rectified image has no trapezium";
    return map;
  }
  // Corners are the first and last pixel positions, so 800 by 600 spans (0, 0) to (799, 599). They
  // must follow the order in which GetTrapezium gives its corners. On failure the map returned is
  // the identity.
  const double right = width - 1.0, top = height - 1.0;
  const QPolygonF source({QPointF(0, 0), QPointF(right, 0), QPointF(right, top), QPointF(0, top)});
  QPolygonF trapezium;
  for (const Fundal::T_POINT2D& corner : corners) trapezium << QPointF(corner.x, corner.y);
  EXPECT_TRUE(QTransform::quadToQuad(source, trapezium, map));
  return map;
}

std::string EnglishCommandName(const std::string& tablesFile, uint32_t messageId) {
  const std::optional<std::string> definition = LineOfFile(tablesFile, messageId);
  if (!definition) return {};
  // name;short name;second name;second short name;message list;
  std::size_t start = 0;
  // Skips two fields: "A;B;C;D;list;" yields "C". An unknown id and a line with too few semicolons
  // both give an empty name.
  for (int field = 0; field < 2; ++field) {
    start = definition->find(';', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  const std::size_t end = definition->find(';', start);
  return end == std::string::npos ? std::string() : definition->substr(start, end - start);
}

// An id that is not found gives an empty string, which a caller cannot tell from an empty message.
std::string MessageOfFile(const std::string& messagesFile, uint32_t id) {
  return LineOfFile(messagesFile, id).value_or(std::string());
}

std::string Prompt(const TProgramSession& session, const char* list, uint32_t id) {
  const std::string text = MessageOfFile(session.Installation().File(std::string("Support/Cmds/") + list + ".ENG"), id);
  // Without a bar, find gives npos and the whole text is returned.
  return text.substr(0, text.find('|'));
}

std::vector<VantorLib::VantorVectorVertex> Vertices(VantorLib::IVantorVector& vector) {
  return Records<VantorLib::VantorVectorVertex>(vector, &VantorLib::IVantorVector::GetVtxCount,
                                                &VantorLib::IVantorVector::GetVtx);
}

void KeyIn(QDialog& dialog, const char* name, const std::string& text) {
  QLineEdit* edit = Control<QLineEdit>(dialog, name);
  // With the old text selected, the first key replaces it; an empty `text` sends no key and leaves
  // the field as it was.
  edit->selectAll();
  QTest::keyClicks(edit, QString::fromStdString(text));
}

} // namespace VantorTesting
