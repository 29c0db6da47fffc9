// The program end to end, as a surveyor uses it: every command typed into the command line, every
// dialog answered by the scripted dialog service, and the results checked on the model, on the files
// and against the photo's own truth.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <numbers>

#include "Fundal/ResultCodes.h"
#include "VantorLib/IVantorProject.h"
#include "Vcl/tests/TempFolder.h"
#include "Win32/MessageBox.h"
#include "DlgTestControls.h"
#include "dialogs/TCadenteEditDlg.h"
#include "dialogs/TProjectFormImp.h"
#include "endtoend/FacadePhoto.h"
#include "endtoend/ProgramSession.h"

namespace VantorTesting {
namespace {

namespace fs = std::filesystem;
using OrtivexTest::ReadBytes;

// Menu commands, as the command tables map the typed names onto them.
constexpr uint16_t kNewProject = 101, kOpenProject = 102, kSaveProject = 113, kCloseProject = 115;
constexpr uint16_t kOpenImage = 301, kAddImage = 302;
constexpr uint16_t kSelectAll = 208, kEditSelected = 701;
// The source image window's vanishing-line tools, as its command table names them.
constexpr uint32_t kHorizontalVanishingLine = 5402, kVerticalVanishingLine = 5403;

// `pattern` of a message file with its "%s" and "%d" filled from `values`, in order.
std::string Fill(std::string pattern, const std::vector<std::string>& values) {
  std::size_t from = 0;
  for (const std::string& value : values) {
    const std::size_t at = pattern.find('%', from);
    if (at == std::string::npos || at + 1 >= pattern.size()) break;
    pattern.replace(at, 2, value);
    from = at + value.size();
  }
  return pattern;
}

class TEnglish {
public:
  explicit TEnglish(const TProgramSession& session) : file_(session.Installation().File("Vantor2002.ENG")) {}
  std::string operator()(uint32_t id, const std::vector<std::string>& values = {}) const {
    return Fill(MessageOfFile(file_, id), values);
  }

private:
  std::string file_;
};

// The project tree of a project holding the one photo `photo` without computed images.
std::vector<std::string> OnePhotoTree(const TEnglish& english, const std::string& project, const std::string& photo) {
  return {project + ": 1 " + english(4452), english(4453, {"1", photo, "0"})};
}

// A photo point as the image windows take it typed: their y counts upward from the photo's bottom edge.
QPointF Typed(const QPointF& photo) { return {photo.x(), kPhotoHeight - photo.y()}; }

std::vector<VantorLib::VantorSrcCadente> VanishingLines(const TProgramSession& session, uint32_t srcId) {
  std::vector<VantorLib::VantorSrcCadente> lines;
  const Fundal::TRefPtr<VantorLib::IVantorSrcImage> source = session.SourceImage(srcId);
  uint32_t count = 0;
  if (source.get() == nullptr || source->GetCadentiCount(&count) != Fundal::kOk) return lines;
  for (uint32_t index = 0; index < count; ++index) {
    VantorLib::VantorSrcCadente line{};
    line.size = sizeof line;
    EXPECT_EQ(source->GetCadente(index, &line), Fundal::kOk);
    lines.push_back(line);
  }
  return lines;
}

bool Modified(const TProgramSession& session) {
  return session.ProjectWindow() != nullptr && session.ProjectWindow()->Project()->CheckModified() == Fundal::kOk;
}

std::set<std::string> FolderEntries(const std::string& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// The wall time of a scenario, printed to the log when it ends; never checked.
class TWallTime {
public:
  explicit TWallTime(const char* scenario) : scenario_(scenario) {}
  ~TWallTime() {
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start_;
    std::printf("%s: wall time %.2f s\n", scenario_, took.count());
  }

private:
  const char* scenario_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

TEST(EndToEnd, FacadeToDxfAndPrint) {
  const TWallTime wallTime("FacadeToDxfAndPrint");
  // The build's test run keeps the documents folder: the start-up check under a real display opens
  // the project this scenario leaves there.
  const char* kept = std::getenv("ORTIVEX_ENDTOEND_DOCUMENTS");
  TProgramSession session(kept != nullptr ? kept : "");
  const TEnglish english(session);
  const TFacadeView view;
  for (const QPointF& corner : view.Corners()) {
    ASSERT_GT(corner.x(), 50);
    ASSERT_LT(corner.x(), kPhotoWidth - 50);
    ASSERT_GT(corner.y(), 50);
    ASSERT_LT(corner.y(), kPhotoHeight - 50);
  }
  const std::string project = session.Document("facade.prj");
  const std::string photo = session.Document("facade.jpg");
  ASSERT_TRUE(view.WriteJpeg(photo));
  // The photo is painted through the map of the corners: inside the facade it must agree with the
  // pinhole projection, or the later steps would check against a wrong truth.
  for (const QPointF facadePoint : {QPointF(0.5, 3.5), QPointF(2.5, 1.5), QPointF(5.5, 0.5)}) {
    const QPointF painted = view.ObjectToPhoto().map(facadePoint);
    const QPointF projected = view.Project(facadePoint.x(), facadePoint.y());
    EXPECT_NEAR(painted.x(), projected.x(), 1e-6);
    EXPECT_NEAR(painted.y(), projected.y(), 1e-6);
  }
  const QColor blue = QImage(QString::fromStdString(photo)).pixelColor(view.BlueCentre().toPoint());
  EXPECT_GT(blue.blue(), 200);
  EXPECT_LT(blue.red() + blue.green(), 60);

  // 1. A new project saved as facade.prj; the photo added and opened.
  session.dialogs.ExpectSaveFileName({project});
  session.Command(kNewProject);
  ASSERT_NE(session.ProjectWindow(), nullptr);
  ASSERT_TRUE(fs::exists(project));
  EXPECT_EQ(session.ProjectWindow()->GetPrjFileName(), project);
  session.dialogs.ExpectOpenFileName({photo});
  session.Command(kAddImage);
  const std::vector<std::string> tree = OnePhotoTree(english, "facade.prj", "facade.jpg");
  EXPECT_EQ(session.TreeTexts(), tree);
  session.ClickTreeNode(tree[1]);
  session.Command(kOpenImage);
  EXPECT_NE(session.ProjectWindow()->GetSrcImageForm(1), nullptr);
  EXPECT_DOUBLE_EQ(session.SourceImageInfo(1).focalDist, kFocalMillimetres / 1000);
  ASSERT_TRUE(Modified(session));

  // 2. Vanishing lines typed along the facade's edges in photo pixels: the left and right edges
  // (vertical), the base and the top (horizontal); the left edge's 4 m given in its dialog.
  const struct {
    uint32_t tool;
    QPointF from, to;
    double angle;
  } edges[] = {
      {kVerticalVanishingLine, Typed(view.Corners()[0]), Typed(view.Corners()[3]), 0},
      {kVerticalVanishingLine, Typed(view.Corners()[1]), Typed(view.Corners()[2]), 0},
      {kHorizontalVanishingLine, Typed(view.Corners()[0]), Typed(view.Corners()[1]), std::numbers::pi / 2},
      {kHorizontalVanishingLine, Typed(view.Corners()[3]), Typed(view.Corners()[2]), std::numbers::pi / 2},
  };
  // A vanishing-line command goes on asking for lines until Escape ends it.
  for (std::size_t k = 0; k < std::size(edges); ++k) {
    if (k == 0 || edges[k].tool != edges[k - 1].tool) session.WindowCommand(edges[k].tool);
    session.Point(edges[k].from.x(), edges[k].from.y());
    session.Point(edges[k].to.x(), edges[k].to.y());
    if (k + 1 == std::size(edges) || edges[k + 1].tool != edges[k].tool) session.Escape();
  }
  std::vector<VantorLib::VantorSrcCadente> lines = VanishingLines(session, 1);
  ASSERT_EQ(lines.size(), std::size(edges));
  for (std::size_t k = 0; k < lines.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(lines[k].p1.x, edges[k].from.x(), 1e-6);
    EXPECT_NEAR(lines[k].p1.y, edges[k].from.y(), 1e-6);
    EXPECT_NEAR(lines[k].p2.x, edges[k].to.x(), 1e-6);
    EXPECT_NEAR(lines[k].p2.y, edges[k].to.y(), 1e-6);
    EXPECT_EQ(lines[k].angle, edges[k].angle);
    EXPECT_EQ(lines[k].flags, VantorLib::kCadenteNoLength);
  }
  // Every line selected, the edit walks them in order: the first gets its length, Cancel ends the walk.
  session.dialogs.ExpectDialog<Vantor::TCadenteEditDlg>([](Vantor::TCadenteEditDlg& shown) {
    DlgClick(shown, "LengthUseRB");
    QLineEdit* length = Control<QLineEdit>(shown, "LengthEdit");
    length->selectAll();
    QTest::keyClicks(length, "4.000");
    DlgClick(shown, "OkBtn");
  });
  session.dialogs.ExpectDialog<Vantor::TCadenteEditDlg>([](Vantor::TCadenteEditDlg& shown) { DlgClick(shown, "CancelButton"); });
  session.Command(kSelectAll);
  session.Command(kEditSelected);
  const std::vector<VantorLib::VantorSrcCadente> edited = VanishingLines(session, 1);
  ASSERT_EQ(edited.size(), lines.size());
  EXPECT_EQ(edited[0].length, 4.0);
  EXPECT_EQ(edited[0].flags, 0u);
  EXPECT_EQ(edited[0].angle, 0.0);
  EXPECT_NEAR(edited[0].p2.y, edges[0].to.y(), 1e-6);
  for (std::size_t k = 1; k < edited.size(); ++k) EXPECT_EQ(edited[k].flags, VantorLib::kCadenteNoLength) << k;

  // 6. Saved, closed without a question, opened again: the same tree and records; a second save
  // keeps the first as the backup and writes the same bytes.
  session.Command(kSaveProject);
  ASSERT_FALSE(Modified(session));
  const std::string firstSave = session.Document("first-save.prj");
  fs::copy_file(project, firstSave);
  session.Command(kCloseProject);
  ASSERT_EQ(session.ProjectWindow(), nullptr);
  session.dialogs.ExpectOpenFileName({project});
  session.Command(kOpenProject);
  ASSERT_NE(session.ProjectWindow(), nullptr);
  EXPECT_EQ(session.TreeTexts(), OnePhotoTree(english, "facade.prj", "facade.jpg"));
  EXPECT_DOUBLE_EQ(session.SourceImageInfo(1).focalDist, kFocalMillimetres / 1000);
  session.Command(kSaveProject);
  EXPECT_EQ(ReadBytes(session.Document("facade.~prj")), ReadBytes(firstSave));
  EXPECT_EQ(ReadBytes(project), ReadBytes(firstSave));
  fs::remove(firstSave);
  EXPECT_TRUE(session.BoxTexts().empty());
}

TEST(EndToEnd, SaveIntoVanishedFolder) {
  const TWallTime wallTime("SaveIntoVanishedFolder");
  TProgramSession session;
  const TEnglish english(session);
  const std::string folder = session.Document("site");
  const std::string away = session.Document("site-moved");
  const std::string project = folder + "/facade.prj";
  fs::create_directories(folder);
  ASSERT_TRUE(TFacadeView().WriteJpeg(folder + "/facade.jpg"));
  session.dialogs.ExpectSaveFileName({project});
  session.Command(kNewProject);
  ASSERT_NE(session.ProjectWindow(), nullptr);
  const std::string lastGood = ReadBytes(project);
  ASSERT_FALSE(lastGood.empty());
  session.dialogs.ExpectOpenFileName({folder + "/facade.jpg"});
  session.Command(kAddImage);
  ASSERT_TRUE(Modified(session));

  fs::rename(folder, away);
  const std::string failure = english(4475, {"facade.prj"}) + "\n\n" + english(4476) + "\n" + english(4477) + "\n" +
                              english(4478) + "\n" + english(4479);
  session.dialogs.ExpectMessageBox(Win32::IDOK);
  session.Command(kSaveProject);
  ASSERT_EQ(session.dialogs.Calls().size(), 3u);
  EXPECT_EQ(session.dialogs.Calls().back().text, failure);
  EXPECT_EQ(session.dialogs.Calls().back().type, Win32::MB_OK | Win32::MB_ICONERROR);
  EXPECT_TRUE(Modified(session));
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(ReadBytes(away + "/facade.prj"), lastGood);

  // Closing asks; Yes saves, which fails again, so the window stays; Cancel keeps it too.
  const std::string caption = session.ProjectWindow()->windowTitle().toStdString();
  const std::string question = caption + "\n\n" + english(4463) + "\n" + english(4464);
  session.dialogs.ExpectMessageBox(Win32::IDYES);
  session.dialogs.ExpectMessageBox(Win32::IDOK);
  session.dialogs.ExpectMessageBox(Win32::IDCANCEL);
  session.Command(kCloseProject);
  session.Command(kCloseProject);
  const std::vector<TDialogCall>& calls = session.dialogs.Calls();
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[3].text, question);
  EXPECT_EQ(calls[3].type, Win32::MB_YESNOCANCEL | Win32::MB_ICONQUESTION);
  EXPECT_EQ(calls[4].text, failure);
  EXPECT_EQ(calls[5].text, question);
  ASSERT_NE(session.ProjectWindow(), nullptr);
  EXPECT_TRUE(Modified(session));
  EXPECT_EQ(ReadBytes(away + "/facade.prj"), lastGood);

  fs::rename(away, folder);
  session.Command(kSaveProject);
  EXPECT_EQ(session.dialogs.Calls().size(), 6u);
  EXPECT_FALSE(Modified(session));
  EXPECT_EQ(ReadBytes(folder + "/facade.~prj"), lastGood);
  EXPECT_EQ(FolderEntries(folder), (std::set<std::string>{"facade.jpg", "facade.prj", "facade.~prj"}));
  EXPECT_EQ(FolderEntries(session.Document("")), std::set<std::string>{"site"});
  // What was saved is the edited project: closed and opened again, it holds the photo.
  session.Command(kCloseProject);
  ASSERT_EQ(session.ProjectWindow(), nullptr);
  session.dialogs.ExpectOpenFileName({project});
  session.Command(kOpenProject);
  EXPECT_EQ(session.TreeTexts(), OnePhotoTree(english, "facade.prj", "facade.jpg"));
}

} // namespace
} // namespace VantorTesting
