// The program as a user meets it, run inside the test binary: its own home and XDG folders, an
// installation (settings, English messages and command tables, a hatch registry of one small pattern
// file) and a documents folder, all in one temporary folder; the program started as main() starts
// it, its start-up window clicked away. Input goes through the command-line editor as typed keys;
// every dialog is answered by the scripted dialog service, whose responders work the real dialogs
// synchronously inside their modal run. Waits are bounded and never measured.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QPoint>
#include <QRect>
#include <QTransform>
#include <gtest/gtest.h>

#include "TInstallTree.h"
#include "TScriptedDialogService.h"
#include "Fundal/TRefPtr.h"
#include "Fundal/FundalTypes.h"
#include "Fundal/ResultCodes.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/VantorImageRecords.h"
#include "Vcl/tests/TempFolder.h"

class QDialog;
class QTreeWidget;

namespace VantorLib {
class IVantorRectifiedImage;
}
namespace Vantor {
class TBaseImageForm;
class TProjectFormImp;
}

namespace VantorTesting {

// The name of the one hatch pattern the session's installation offers, and its category.
inline constexpr char kTestPatternName[] = "CHECKER";
inline constexpr char kTestPatternDescription[] = "Squares of a tenth";
inline constexpr char kTestPatternCategory[] = "Test";

// Menu commands, as the command tables map the typed names onto them.
inline constexpr uint16_t kNewProject = 101, kOpenProject = 102, kSaveProject = 113, kCloseProject = 115,
                          kExportVectors = 151, kSelectAll = 208, kOpenImage = 301, kAddImage = 302,
                          kKnownMeasure = 506, kComputedMeasure = 507, kRectify = 902, kGeoReference = 904;
// The source image window's tools, as its command table names them.
inline constexpr uint32_t kHorizontalVanishingLine = 5402, kVerticalVanishingLine = 5403, kControlPoint = 5404;

class TProgramSession {
public:
  // Starts the program; the scripted dialog service is in place before it starts. `documents`: the
  // user's documents folder, emptied first and kept afterwards (a temporary one when empty). `language`:
  // the suffix of the message files the program starts in ("ENG", "ITA"), as the settings file names it.
  // `files`: files of the installation (a name in it, its bytes) written before the program starts, as
  // an earlier run of the program left them.
  explicit TProgramSession(const std::string& documents = {}, const std::string& language = "ENG",
                           const std::map<std::string, std::string>& files = {});
  // Closes the main window (any question it asks must be scripted) and finishes the program.
  ~TProgramSession();
  TProgramSession(const TProgramSession&) = delete;
  TProgramSession& operator=(const TProgramSession&) = delete;

  // Fills `into` with the installation's file `name` as the program leaves it when the session ends (its
  // settings, its toolbar layout); `into` must outlive the session.
  void KeepAtQuit(const std::string& name, std::string& into) { kept_.emplace_back(name, &into); }
  // A path in the user's documents folder.
  std::string Document(const std::string& name) const;
  const TInstallTree& Installation() const { return tree_; }

  // Types `line` into the command line key by key and presses Enter; then lets the program settle.
  void Type(const std::string& line);
  // Types `line` and Enter key by key where the platform sends each key, as a user does without a click:
  // to the widget with the focus in the active window (the main window once no other is active, as a
  // desktop makes it), the events each key sets going done before the next; then lets the program settle.
  void TypeWhereTheKeysGo(const std::string& line);
  // Types the name of the command the menu command `menuCode` runs in the session's language (from the
  // installed command tables).
  void Command(uint16_t menuCode);
  // Types the name in the session's language of the active image window's command whose command-table
  // definition is `definitionId` (a tool of that window, not a menu command).
  void WindowCommand(uint32_t definitionId);
  // Presses Escape in the command line, as a user ends a command that goes on asking.
  void Escape();
  // Types a point as a user does: "x,y".
  void Point(double x, double y);
  // Clicks the project tree's node that shows `text` with the left mouse button, as a user picks an
  // image there.
  void ClickTreeNode(const std::string& text);
  // Double-clicks that node with the left mouse button.
  void DoubleClickTreeNode(const std::string& text);
  // Clicks the main window's tool button of the action `actionName` with the left mouse button.
  void ClickToolButton(const char* actionName);
  // Clicks the image window `window` with the left mouse button where its zoomer shows the drawing
  // point `at`.
  void ClickDrawingPoint(Vantor::TBaseImageForm& window, const Fundal::T_POINT2D& at);
  // The client point of the image window's view where its zoomer shows the drawing point `at` (a failure
  // when the view does not show it).
  QPoint ClientOfDrawingPoint(Vantor::TBaseImageForm& window, const Fundal::T_POINT2D& at) const;
  // Runs the event loop until nothing is left to do and the program has had its idle moment. A
  // program that never gets there fails the test after a generous bound.
  void Settle();

  // The project window, or null while no project is open.
  Vantor::TProjectFormImp* ProjectWindow() const;
  // The texts of the project tree's nodes, depth first.
  std::vector<std::string> TreeTexts() const;
  // The source image `srcId` of the open project (null, and a failure, when there is none).
  Fundal::TRefPtr<VantorLib::IVantorSrcImage> SourceImage(uint32_t srcId) const;
  // The record of the source image `srcId` of the open project.
  VantorLib::VantorImageInfo SourceImageInfo(uint32_t srcId) const;
  // The lines of the command editor's history pane.
  std::vector<std::string> HistoryLines() const;
  // The texts of the message boxes shown so far.
  std::vector<std::string> BoxTexts() const;

  TScriptedDialogService dialogs;

private:
  class TEnvironment;

  // The project window's tree (null, and a failure, without one).
  QTreeWidget* ProjectTree() const;
  // The rectangle of the node of `tree` that shows `text`, scrolled into view; nothing, and a failure,
  // when no such node is shown.
  static std::optional<QRect> NodeShown(QTreeWidget& tree, const std::string& text);

  std::unique_ptr<TEnvironment> environment_;
  OrtivexTest::TTempFolder root_;
  TInstallTree tree_;
  std::string documents_;
  std::string language_;
  int documentsLock_ = -1; // held while the kept documents folder is this session's
  std::vector<std::pair<std::string, std::string*>> kept_;
};

// The program's source frame to the rectified image's drawing frame: the corners (0, 0), (W - 1, 0),
// (W - 1, H - 1), (0, H - 1) of a `width` x `height` source onto the trapezium the rectification stored,
// corner by corner; the identity, and a failure, when there is none.
QTransform SourceToRectified(VantorLib::IVantorRectifiedImage* rectified, int width, int height);

// The English name (third field) of the command-table definition `messageId` in `tablesFile`; empty
// when the file has no such definition.
std::string EnglishCommandName(const std::string& tablesFile, uint32_t messageId);
// The text of message `id` of a message file (id, tab, text a line); empty when there is none.
std::string MessageOfFile(const std::string& messagesFile, uint32_t id);
// The text of prompt `id` of the installed English command message list `list` (Support/Cmds/<list>.ENG),
// without its answers.
std::string Prompt(const TProgramSession& session, const char* list, uint32_t id);

// Every record of a list of `object` that `count` counts and `get` reads (size-prefixed records).
template <class Record, class Object, class Count, class Get>
std::vector<Record> Records(Object& object, Count count, Get get) {
  std::vector<Record> records;
  uint32_t n = 0;
  if ((object.*count)(&n) != Fundal::kOk) return records;
  for (uint32_t index = 0; index < n; ++index) {
    Record record{};
    record.size = sizeof record;
    EXPECT_EQ((object.*get)(index, &record), Fundal::kOk);
    records.push_back(record);
  }
  return records;
}

// The vertices of `vector`.
std::vector<VantorLib::VantorVectorVertex> Vertices(VantorLib::IVantorVector& vector);

// Types `text` key by key over the whole text of the dialog's edit `name`.
void KeyIn(QDialog& dialog, const char* name, const std::string& text);

} // namespace VantorTesting
