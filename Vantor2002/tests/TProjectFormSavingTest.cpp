#include "dialogs/TProjectFormImp.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Fundal/testing/FileSystemFaults.h"
#include "QtForkCases.h"
#include "TProjectFormFixtures.h"
#include "VantorLib/IVantorProjectImp.h"
#include "Streamel/IFIOOStreamImp.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectors.h"
#include "Win32/MessageBox.h"
#include "dialogs/OpenImageProgress.h"
#include "dialogs/ProjectFormMessages.h"
#include "shell/DataTables.h"
#include "shell/TMainForm.h"
#include "shell/VantorGlobals.h"

namespace Vantor {
namespace {

using OrtivexTest::ReadBytes;
using VantorTesting::CommandOutput;
using VantorTesting::HiddenFiles;
using VantorTesting::Modified;
using VantorTesting::TProjectWindowRig;

constexpr char kSaveFailure[] = "#4475 site.vpj\n\n#4476\n#4477\n#4478\n#4479";

// Whether `cmp` finds the two files equal.
bool SameBytes(const std::string& a, const std::string& b) {
  return std::system(("cmp -s '" + a + "' '" + b + "'").c_str()) == 0;
}

// The source image file the project file at `path` names first.
std::string FirstImageOfFile(const std::string& path) {
  VantorLib::IVantorProjectImp project(AppImgIOExpert);
  uint32_t version = 0;
  EXPECT_EQ(project.LoadFromFile(path.c_str(), &version), Fundal::kOk);
  VantorLib::IVantorSrcImage* held = nullptr;
  if (project.GetSourceImage(0, &held) != Fundal::kOk) return "<none>";
  const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(held);
  char name[256] = {};
  source->GetFileName(name, nullptr);
  return name;
}

// A change that every save writes, made without the image library: a child process must not run it
// (its worker threads do not survive a fork). The search's cycle count tells the saves apart.
void Change(VantorLib::IVantorProject& project, uint32_t cycles) {
  VantorLib::VantorRctfISearchParms parms{};
  parms.size = sizeof parms;
  ASSERT_EQ(project.GetRctfISearchParms(&parms), Fundal::kOk);
  parms.cycles = cycles;
  ASSERT_EQ(project.SetRctfISearchParms(&parms), Fundal::kOk);
}

// `count` source images with names of 200 bytes, made without the image library (no file, no
// thumbnail): a project file that takes some room.
void Grow(VantorLib::IVantorProject& project, int count) {
  for (int k = 0; k < count; ++k) {
    Pixora::IIL_IMGINFO info{};
    info.size = sizeof info;
    std::snprintf(info.fileName, sizeof info.fileName, "/photos/%0192d.jpg", k);
    info.width = 4000, info.height = 3000, info.bitsPerPixel = 24;
    uint32_t id = 0;
    ASSERT_EQ(project.AddSourceImage(&info, &id), Fundal::kOk);
  }
}

// The cycle count the project file at `path` holds (0 when it cannot be read).
uint32_t CyclesOfFile(const std::string& path) {
  VantorLib::IVantorProjectImp project(AppImgIOExpert);
  VantorLib::VantorRctfISearchParms parms{};
  parms.size = sizeof parms;
  if (project.LoadFromFile(path.c_str(), nullptr) != Fundal::kOk) return 0;
  project.GetRctfISearchParms(&parms);
  return parms.cycles;
}

// The project file opened in a second project window, as a second copy of the program opens it.
TProjectFormImp* OpenAgain(TProjectWindowRig& rig) {
  VantorLib::IVantorProject* project = NewAppProject(AppImgIOExpert);
  EXPECT_EQ(project->LoadFromFile((rig.PrjFolder() + "site.vpj").c_str(), nullptr), Fundal::kOk);
  return static_cast<TProjectFormImp*>(CreateProjectForm(&rig.Main(), project));
}

// The time of the last write of `path` set to `seconds` since 1970; answers that time as the local
// clock reads it, from date(1).
std::string SetLastWrite(const std::string& path, time_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  return CommandOutput("date -d @" + std::to_string(seconds) + " '+%Y-%m-%d %H:%M:%S' | tr -d '\\n'");
}

std::string ModeOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return "none";
  std::ostringstream mode;
  mode << std::oct << (info.st_mode & 07777);
  return mode.str();
}

// Answers its saves from the real project until save number `failFrom` (counted from 1), which
// fails with every later one.
class TFailingSavesProject : public VantorLib::IVantorProjectImp {
public:
  TFailingSavesProject(Pixora::IImgIOExpert* expert, int failFrom) : IVantorProjectImp(expert), failFrom_(failFrom) {}
  int32_t SaveToFile(const char* path, uint32_t value) override {
    if (++saves_ >= failFrom_) return Fundal::kFailed;
    return IVantorProjectImp::SaveToFile(path, value);
  }

private:
  int failFrom_;
  int saves_ = 0;
};

// `count` polylines of 200 vertices each (18 KB apiece in the project file) in the drawing of the
// source image `srcId`.
void AddPolylines(TProjectWindowRig& rig, uint32_t srcId, uint32_t count) {
  VantorLib::IVantorSrcImage* heldSource = nullptr;
  ASSERT_EQ(rig.Project().GetSourceImageByID(srcId, &heldSource), Fundal::kOk);
  const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
  VantorLib::IVantorVectors* heldVectors = nullptr;
  ASSERT_EQ(source->GetVectors(&heldVectors), Fundal::kOk);
  const auto vectors = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(heldVectors);
  const VantorLib::VantorVectorKind kind{VantorLib::kVectorPolyline, 0};
  for (uint32_t i = 0; i < count; ++i) {
    VantorLib::IVantorVector* made = nullptr;
    ASSERT_EQ(vectors->NewVector(&kind, &made, nullptr, nullptr), Fundal::kOk);
    const auto vector = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(made);
    for (uint32_t k = 0; k < 200; ++k) {
      const double x = 3.25 * k + i, y = 1.5 * i + (k % 7);
      const VantorLib::VantorVectorVertex vertex{sizeof vertex, {x, y}, {500000 + x / 100, 5000000 + y / 100, 12.5}};
      ASSERT_EQ(vector->AddVtx(&vertex, nullptr), Fundal::kOk);
    }
  }
}

// The number of figures the drawing of the first source image of the project file at `path` holds.
uint32_t FiguresOfFile(const std::string& path) {
  VantorLib::IVantorProjectImp project(AppImgIOExpert);
  uint32_t version = 0, count = 0;
  EXPECT_EQ(project.LoadFromFile(path.c_str(), &version), Fundal::kOk);
  VantorLib::IVantorSrcImage* held = nullptr;
  if (project.GetSourceImage(0, &held) != Fundal::kOk) return 0;
  const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(held);
  VantorLib::IVantorVectors* heldVectors = nullptr;
  if (source->GetVectors(&heldVectors) != Fundal::kOk) return 0;
  const auto vectors = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(heldVectors);
  vectors->GetCount(&count);
  return count;
}

// The save's window's clock (see TProgressClock). It counts its readings until the window is there:
// each report of the save reads it once, so stepping it by a few hundred milliseconds a reading makes
// the disk a slow one.
class TSavingClock : public VantorTesting::TProgressClock {
public:
  explicit TSavingClock(uint32_t stepMs) : TProgressClock([] { return SaveProjectWaitDialog.data(); }, stepMs, 0) {}
  uint32_t NowMs() override {
    if (SaveProjectWaitDialog.data() == nullptr) ++readsWithoutWindow;
    return TProgressClock::NowMs();
  }
  int readsWithoutWindow = 0;
};

// What the save's progress window shows each time it paints another phase.
class TSavePhaseWatcher : public QObject {
public:
  TSavePhaseWatcher() { QApplication::instance()->installEventFilter(this); }
  ~TSavePhaseWatcher() override { QApplication::instance()->removeEventFilter(this); }
  std::vector<VantorTesting::TProgressClock::TSeen> seen;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    TSaveProjectWaitDialog* window = SaveProjectWaitDialog.data();
    if (event->type() == QEvent::Paint && window != nullptr && watched == window->StatusLabel()) {
      const std::string phase = window->StatusLabel()->text().toStdString();
      if (seen.empty() || seen.back().phase != phase) seen.push_back(VantorTesting::TProgressClock::SeenOn(*window));
    }
    return QObject::eventFilter(watched, event);
  }
};

// A save of a project of 7 MB within a second shows nothing; one that takes longer (a slow disk: 6 to
// 8 seconds with nothing shown) shows the progress window after that second, over a disabled main
// window: the file it replaces read (to tell whether another program saved over it) with its share,
// the file written with its share of the file it replaces growing, then the disk taking it with a busy
// bar, never a cancel; then the window goes, and the project is saved whole. Where the disk gives the
// file no second name (FAT, some network disks) its backup is a copy, made first: 8 s for a 90 MB
// project with no window and the main window frozen; it is a step of the window with its share, the
// window painted as it goes. The reading came first with no window at all (3 to 6 s on a slow disk):
// now the window shows at the first report after the save's first second, while it reads.
TEST(TProjectFormSavePrj, ASaveLongerThanASecondShowsItsProgress) {
  const struct {
    const char* name;
    bool secondNames;
    std::vector<std::string> phases; // as painted, in order
  } cases[] = {{"SecondNames", true, {"#21710 site.vpj", "#21702 site.vpj", "#21703 site.vpj"}},
               {"NoHardLinks", false, {"#21710 site.vpj", "#22301 site.vpj", "#21702 site.vpj", "#21703 site.vpj"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Fundal::Testing::TFileSystemFaultScope> fault;
    if (!c.secondNames) fault.emplace(Fundal::Testing::TFileSystemFault::kNoHardLinks);
    TProjectWindowRig rig;
    rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "facade.jpg", 16, 16));
    ASSERT_NO_FATAL_FAILURE(AddPolylines(rig, 1, 400));
    const std::string file = rig.PrjFolder() + "site.vpj";
    {
      TSavingClock quick(0);
      const VantorTesting::TProgressClockScope clock(quick);
      ASSERT_EQ(rig.Window().SavePrj(false), 1);
      EXPECT_TRUE(quick.seen.empty());
    }
    ASSERT_GT(std::filesystem::file_size(file), 7000000u);
    const std::string before = ReadBytes(file);
    rig.Project().SetModified(1);
    TSavingClock slow(300);
    const TSavePhaseWatcher painted;
    {
      const VantorTesting::TProgressClockScope clock(slow);
      ASSERT_EQ(rig.Window().SavePrj(false), 1);
    }
    std::map<std::string, std::vector<int>> shares;
    for (const auto& seen : slow.seen)
      if (seen.phase != "#21703 site.vpj") shares[seen.phase].push_back(seen.percent);
    auto seenAll = slow.seen;
    seenAll.insert(seenAll.end(), painted.seen.begin(), painted.seen.end());
    for (const auto& seen : seenAll) {
      const bool busy = seen.phase == "#21703 site.vpj";
      EXPECT_EQ(seen.title, "#21701");
      EXPECT_EQ(seen.maximum, busy ? 0 : 100) << seen.phase;
      EXPECT_FALSE(seen.cancelEnabled);
      EXPECT_TRUE(seen.visible);
      EXPECT_FALSE(seen.mainEnabled);
    }
    std::vector<std::string> phases;
    for (const auto& seen : painted.seen) phases.push_back(seen.phase);
    EXPECT_EQ(phases, c.phases);
    // The reading at the start, the second's first report past it, and the one that made the window.
    EXPECT_LE(slow.readsWithoutWindow, 1 + 1000 / 300 + 1);
    for (const auto& [phase, shown] : shares) {
      SCOPED_TRACE(phase);
      ASSERT_GE(shown.size(), 2u);
      EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
      EXPECT_GT(shown.back(), shown.front());
    }
    EXPECT_EQ(SaveProjectWaitDialog.data(), nullptr);
    EXPECT_TRUE(MainForm->isEnabled());
    EXPECT_FALSE(Modified(rig.Project()));
    EXPECT_EQ(FiguresOfFile(file), 400u);
    EXPECT_EQ(ReadBytes(rig.PrjFolder() + "site.~vpj"), before);
    EXPECT_TRUE(rig.BoxTexts().empty());
  }
}

TEST(TProjectFormSavePrj, AnOverwrittenProjectFileLeavesItsBackup) {
  TProjectWindowRig rig;
  const std::string file = rig.PrjFolder() + "site.vpj";
  const std::string first = ReadBytes(file);
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 8, 8));
  ASSERT_TRUE(Modified(rig.Project()));
  EXPECT_EQ(rig.Window().SavePrj(false), 1);
  EXPECT_EQ(ReadBytes(rig.PrjFolder() + "site.~vpj"), first);
  EXPECT_FALSE(Modified(rig.Project()));
  EXPECT_TRUE(rig.dialogs.Calls().empty());
  // The next save's backup is this save.
  const std::string second = ReadBytes(file);
  OrtivexTest::WriteBytes(rig.Path("second.vpj"), second);
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "q.bmp", 8, 8));
  EXPECT_EQ(rig.Window().SavePrj(false), 1);
  EXPECT_TRUE(SameBytes(rig.PrjFolder() + "site.~vpj", rig.Path("second.vpj")));
}

TEST(TProjectFormSavePrj, ABackupThatCannotBeMadeLetsTheUserChoose) {
  for (const int32_t answer : {Win32::IDCANCEL, Win32::IDOK}) {
    SCOPED_TRACE(answer);
    TProjectWindowRig rig;
    const std::string file = rig.PrjFolder() + "site.vpj";
    const std::string before = ReadBytes(file);
    // A folder where the backup should go: the copy cannot take its name.
    std::filesystem::create_directories(rig.PrjFolder() + "site.~vpj");
    rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 8, 8));
    rig.dialogs.ExpectMessageBox(answer);
    EXPECT_EQ(rig.Window().SavePrj(false), answer == Win32::IDOK ? 1 : 0);
    ASSERT_EQ(rig.BoxTexts(), (std::vector<std::string>{"#4471 site.vpj\n#4472 " + rig.PrjFolder() +
                                                        "site.~vpj\n#4604\n\n#4473\n#4474"}));
    EXPECT_EQ(rig.dialogs.Calls()[0].type, Win32::MB_OKCANCEL | Win32::MB_ICONINFORMATION);
    EXPECT_EQ(ReadBytes(file) == before, answer != Win32::IDOK);
    EXPECT_EQ(Modified(rig.Project()), answer != Win32::IDOK);
  }
}

TEST(TProjectFormSavePrj, AFailedSaveIsReportedAndTheProjectStaysModified) {
  TProjectWindowRig rig;
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 8, 8));
  // The folder the user chose is gone by the time the project is written: the box says so.
  rig.dialogs.ExpectSaveFileName({rig.Path("gone/site.vpj"), 1});
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  EXPECT_EQ(rig.Window().SavePrj(true), 0);
  EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{"#4475 site.vpj\n\n#4503 " + rig.Path("gone/") + "\n#4502\n#4479"}));
  EXPECT_EQ(rig.dialogs.Calls()[0].request.title, "#4511");
  EXPECT_EQ(rig.dialogs.Calls()[0].request.fileName, rig.PrjFolder() + "site.vpj");
  EXPECT_TRUE(Modified(rig.Project()));
  EXPECT_EQ(rig.Window().GetPrjFileName(), rig.PrjFolder() + "site.vpj");
}

// A figure holding a number the project file cannot hold (put there past the edits' judgement) was left
// out of the file with no word: the save names it (its image, kind, layer and first point), the file
// keeps the rest, and the project stays changed, so that closing it still asks.
TEST(TProjectFormSavePrj, AFigureTheFileCannotHoldIsNamedAndTheProjectStaysChanged) {
  TProjectWindowRig rig;
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "facade.jpg", 8, 8));
  ASSERT_NO_FATAL_FAILURE(AddPolylines(rig, 1, 3));
  VantorLib::IVantorSrcImage* heldSource = nullptr;
  ASSERT_EQ(rig.Project().GetSourceImageByID(1, &heldSource), Fundal::kOk);
  const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
  VantorLib::IVantorVectors* heldVectors = nullptr;
  ASSERT_EQ(source->GetVectors(&heldVectors), Fundal::kOk);
  const auto vectors = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(heldVectors);
  VantorLib::IVantorVector* heldVector = nullptr;
  ASSERT_EQ(vectors->GetVectorByIndex(1, &heldVector), Fundal::kOk);
  const auto spoiled = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(heldVector);
  VantorLib::VantorVectorVertex vertex{};
  vertex.size = sizeof vertex;
  ASSERT_EQ(spoiled->GetVtx(5, &vertex), Fundal::kOk);
  vertex.world.y = 3e15;
  ASSERT_EQ(spoiled->SetVtx(5, &vertex), Fundal::kOk);
  rig.dialogs.ExpectSaveFileName({rig.PrjFolder() + "site.vpj", 1});
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  EXPECT_EQ(rig.Window().SavePrj(true), 1);
  // Polyline 1 begins at (1, 1.5) in pixels, (500000.01, 5000000.015) in the world; it was made on no
  // layer of the image's table.
  using ProjectFormText::Msg;
  const std::string line = Msg(22503, {rig.PrjFolder() + "facade.jpg", VectorTypeName({VantorLib::kVectorPolyline, 0}),
                                       std::string("?"), 500000.01, 5000000.015});
  EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{Msg(22502) + "\n" + line + "\n\n" + Msg(22505)}));
  EXPECT_NE(line.find("facade.jpg: Polyline on layer ? at 500000.010, 5000000.015"), std::string::npos) << line;
  EXPECT_TRUE(Modified(rig.Project()));
  EXPECT_EQ(FiguresOfFile(rig.PrjFolder() + "site.vpj"), 2u);
  // Saved again once the figure is put right: whole, and the project unchanged.
  vertex.world.y = 5000000.1;
  ASSERT_EQ(spoiled->SetVtx(5, &vertex), Fundal::kOk);
  EXPECT_EQ(rig.Window().SavePrj(false), 1);
  EXPECT_FALSE(Modified(rig.Project()));
  EXPECT_EQ(FiguresOfFile(rig.PrjFolder() + "site.vpj"), 3u);
}

// The box of a save the file's protection refused listed a missing folder, a full disk and another
// program as the possible causes; it names the file and says it is write-protected.
TEST(TProjectFormSavePrj, AWriteProtectedProjectFileIsNamedAsTheCause) {
  TProjectWindowRig rig;
  const std::string file = rig.PrjFolder() + "site.vpj";
  const std::string before = ReadBytes(file);
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 8, 8));
  ASSERT_EQ(chmod(rig.Path("").c_str(), 0777), 0); // the folders themselves may be written
  ASSERT_EQ(chmod(rig.PrjFolder().c_str(), 0777), 0);
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  const std::string told = rig.Path("told.txt");
  std::string reason;
  const int32_t saved = VantorTesting::AsOrdinaryUser(
      [&] {
        rig.dialogs.ExpectMessageBox(Win32::IDOK); // the child's box: the parent's script sees none
        const int answer = rig.Window().SavePrj(false);
        std::string texts;
        for (const std::string& text : rig.BoxTexts()) texts += text + "|";
        OrtivexTest::WriteBytes(told, texts);
        return answer;
      },
      &reason);
  if (saved == -1) GTEST_SKIP() << "cannot save as an ordinary user: " << reason;
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(ReadBytes(told), "#4475 site.vpj\n\n#4498\n#4499\n#4479|");
  EXPECT_EQ(ReadBytes(file), before);
  // Judged before the backup, which a save that cannot happen leaves alone.
  EXPECT_FALSE(std::filesystem::exists(rig.PrjFolder() + "site.~vpj"));
}

// A project file the user may write in a folder the user may not write could not be saved (right),
// but the box listed a missing folder, a full disk and another program as the possible causes; it
// names the folder. For a link, that is the folder of the file the link names, which a save replaces.
TEST(TProjectFormSavePrj, AFolderTheUserMayNotWriteIsNamedAsTheCause) {
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "a link to the file" : "the file");
    TProjectWindowRig rig;
    rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 8, 8));
    std::string file = rig.PrjFolder() + "site.vpj";
    std::string locked = rig.PrjFolder();
    if (link) {
      locked = rig.Path("locked/");
      std::filesystem::create_directories(locked);
      std::filesystem::rename(file, locked + "site.vpj");
      std::filesystem::create_symlink(locked + "site.vpj", file);
      file = locked + "site.vpj";
    }
    const std::string before = ReadBytes(file);
    ASSERT_EQ(chmod(rig.Path("").c_str(), 0777), 0);
    ASSERT_EQ(chmod(rig.PrjFolder().c_str(), 0777), 0);
    ASSERT_EQ(chmod(file.c_str(), 0666), 0);
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    const std::string told = rig.Path("told.txt");
    std::string reason;
    const int32_t saved = VantorTesting::AsOrdinaryUser(
        [&] {
          // Judged before the backup copy, which used to be asked about first although no save could
          // follow it.
          rig.dialogs.ExpectMessageBox(Win32::IDOK);
          const int answer = rig.Window().SavePrj(false);
          std::string texts;
          for (const std::string& text : rig.BoxTexts()) texts += text + "|";
          OrtivexTest::WriteBytes(told, texts);
          return answer;
        },
        &reason);
    ASSERT_EQ(chmod(locked.c_str(), 0777), 0);
    if (saved == -1) GTEST_SKIP() << "cannot save as an ordinary user: " << reason;
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(ReadBytes(told), "#4475 site.vpj\n\n#4501 " + locked + "\n#4502\n#4479|");
    EXPECT_EQ(ReadBytes(file), before);
  }
}

// A save to a full disk listed a missing folder, a full disk and another program as the possible
// causes; it names the full disk and its folder, and the project stays modified.
TEST(TProjectFormSavePrj, AFullDiskIsNamedAsTheCause) {
  TProjectWindowRig rig;
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 8, 8));
  const std::string disk = rig.Path("disk/");
  std::filesystem::create_directories(disk);
  const std::string told = rig.Path("told.txt");
  std::string reason;
  const int32_t saved = VantorTesting::OnASmallDisk(
      disk, 64 * 1024,
      [&] {
        OrtivexTest::WriteBytes(disk + "filler", std::string(64 * 1024, 'x')); // takes what it can
        rig.dialogs.ExpectSaveFileName({disk + "site.vpj", 1});
        rig.dialogs.ExpectMessageBox(Win32::IDOK);
        const int answer = rig.Window().SavePrj(true);
        OrtivexTest::WriteBytes(told, rig.BoxTexts().empty() ? "" : rig.BoxTexts().back());
        return answer + (Modified(rig.Project()) ? 0 : 10);
      },
      &reason);
  if (saved == -1) GTEST_SKIP() << "no small disk: " << reason;
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(ReadBytes(told), "#4475 site.vpj\n\n#4515 " + disk + "\n#4516\n#4479");
}

// With room for one more copy of the project and not two, a save was refused as "disk full": its
// backup copy, written first, took the room. The backup is a second name of the file the save replaces
// and takes none. Where the disk gives no second names the backup is a copy; when the copy leaves the
// save no room the box says so and asks: OK saves without a backup, Cancel does not save. The backup
// of the save before stays as it was either way.
TEST(TProjectFormSavePrj, ASaveNeedsRoomForOneCopyOfTheProject) {
  struct Case {
    const char* name;
    bool secondNames;
    int32_t answer;  // to the question, when one is asked
    int32_t outcome; // saved * 100 + the file (2 the save before, 3 a new one) * 10 + the backup's save
  };
  const Case cases[] = {
      {"SecondNames", true, 0, 132},
      {"NoSecondNamesSaveWithoutBackup", false, Win32::IDOK, 131},
      {"NoSecondNamesDoNotSave", false, Win32::IDCANCEL, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TProjectWindowRig rig;
    Grow(rig.Project(), 150);
    const std::string disk = rig.Path("disk/"), file = disk + "site.vpj", backup = disk + "site.~vpj";
    std::filesystem::create_directories(disk);
    const std::string told = rig.Path("told.txt");
    std::string reason;
    const int32_t outcome = VantorTesting::OnASmallDisk(
        disk, 4 << 20,
        [&] {
          std::optional<Fundal::Testing::TFileSystemFaultScope> fault;
          if (!c.secondNames) fault.emplace(Fundal::Testing::TFileSystemFault::kNoHardLinks);
          rig.dialogs.ExpectSaveFileName({file, 1});
          rig.dialogs.ExpectMessageBox(Win32::IDNO); // another folder: no images to copy
          Change(rig.Project(), 1);
          if (rig.Window().SavePrj(true) != 1) return 201;
          const std::string first = ReadBytes(file);
          Change(rig.Project(), 2);
          if (rig.Window().SavePrj(false) != 1 || ReadBytes(backup) != first) return 202;
          const std::string second = ReadBytes(file);
          // What is left: room for the project once and a half.
          struct statvfs room {};
          if (::statvfs(disk.c_str(), &room) != 0) return 203;
          const std::size_t page = 4096, free = room.f_bavail * room.f_frsize;
          const std::size_t filler = (free - second.size() * 3 / 2) / page * page;
          OrtivexTest::WriteBytes(disk + "filler", std::string(filler, 'x'));
          Change(rig.Project(), 3);
          if (c.answer != 0) rig.dialogs.ExpectMessageBox(c.answer);
          const int saved = rig.Window().SavePrj(false);
          std::string boxes;
          for (std::size_t k = 1; k < rig.BoxTexts().size(); ++k) boxes += rig.BoxTexts()[k] + "|";
          OrtivexTest::WriteBytes(told, boxes + (Modified(rig.Project()) ? "modified" : "saved"));
          const std::string now = ReadBytes(file), kept = ReadBytes(backup);
          return saved * 100 + (now == second ? 2 : now.size() == second.size() ? 3 : 9) * 10 +
                 (kept == first ? 1 : kept == second ? 2 : 9);
        },
        &reason);
    if (outcome == -1) GTEST_SKIP() << "no small disk: " << reason;
    EXPECT_EQ(outcome, c.outcome);
    const std::string question =
        "#4471 site.vpj\n#4472 " + backup + "\n#4515 " + disk + "\n#4605\n\n#4473\n#4474|";
    const std::string after = c.outcome / 100 == 1 ? "saved" : "modified";
    EXPECT_EQ(ReadBytes(told), (c.secondNames ? "" : question) + after);
  }
}

TEST(TProjectFormSavePrj, NamesOfMoreThanTwentyTwoCharactersBringTheDialogBack) {
  struct Case {
    std::size_t stem;
    bool accepted;
  };
  for (const Case c : {Case{22, true}, Case{23, false}}) {
    SCOPED_TRACE(c.stem);
    TProjectWindowRig rig(/*withFile=*/false);
    const std::string name = rig.PrjFolder() + std::string(c.stem, 'n') + ".vpj";
    rig.dialogs.ExpectSaveFileName({name, 1});
    if (!c.accepted) {
      rig.dialogs.ExpectMessageBox(Win32::IDOK);
      rig.dialogs.ExpectSaveFileName({}); // the user gives up
    }
    EXPECT_EQ(rig.Window().SavePrj(false), c.accepted ? 1 : 0);
    EXPECT_EQ(std::filesystem::exists(name), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(rig.Window().windowTitle().toStdString(), "#4485 " + std::string(c.stem, 'n') + ".vpj");
    } else {
      EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{"#4465\n#4466\n#4467\n#4468\n#4469\n#4470"}));
    }
  }
}

TEST(TProjectFormSavePrj, SavingIntoAnotherFolderCopiesTheImagesAndRepointsThem) {
  TProjectWindowRig rig;
  const std::string photo = TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 8, 8);
  rig.Window().DoCmd_AddSrcImage(photo);
  std::filesystem::create_directories(rig.Path("other"));
  const std::string moved = rig.Path("other/site.vpj");
  rig.dialogs.ExpectSaveFileName({moved, 1});
  rig.dialogs.ExpectMessageBox(Win32::IDYES);
  EXPECT_EQ(rig.Window().SavePrj(true), 1);
  EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{rig.CopiesQuestion()}));
  EXPECT_EQ(rig.ImageFile(1), rig.Path("other/p.bmp"));
  EXPECT_TRUE(SameBytes(photo, rig.Path("other/p.bmp")));
  EXPECT_EQ(FirstImageOfFile(moved), rig.Path("other/p.bmp"));
  EXPECT_FALSE(Modified(rig.Project()));
  EXPECT_EQ(rig.Window().PrjTV().topLevelItem(0)->text(0).toStdString(), "site.vpj: 1 #4456");
}

TEST(TProjectFormSavePrj, AFailedSaveAfterTheCopiesIsReported) {
  // Saves: the rig's first one, the save-as, then the one that records the copies fails.
  TProjectWindowRig rig(true, [](Pixora::IImgIOExpert* expert) -> VantorLib::IVantorProject* {
    return new TFailingSavesProject(expert, 3);
  });
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 8, 8));
  std::filesystem::create_directories(rig.Path("other"));
  rig.dialogs.ExpectSaveFileName({rig.Path("other/site.vpj"), 1});
  rig.dialogs.ExpectMessageBox(Win32::IDYES);
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  EXPECT_EQ(rig.Window().SavePrj(true), 0);
  EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{rig.CopiesQuestion(), kSaveFailure}));
  EXPECT_TRUE(Modified(rig.Project()));
}

TEST(TProjectFormSavePrj, AFirstSaveNeverAsksAboutCopies) {
  TProjectWindowRig rig(/*withFile=*/false);
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.Path("x/p.bmp"), 8, 8));
  rig.dialogs.ExpectSaveFileName({rig.PrjFolder() + "site.vpj", 1});
  EXPECT_EQ(rig.Window().SavePrj(false), 1);
  EXPECT_TRUE(rig.BoxTexts().empty());
  EXPECT_EQ(rig.ImageFile(1), rig.Path("x/p.bmp"));
  EXPECT_EQ(rig.Window().windowTitle().toStdString(), "#4485 site.vpj");
}

// A variant saved beside the project, or a first save, renames the project in the windows open on its
// images too: they edit the file the tree names. (A save into another folder also repoints the images.)
TEST(TProjectFormSavePrj, TheOpenImageWindowsNameTheProjectAfterSaveAsOrAFirstSave) {
  for (const bool named : {true, false}) {
    SCOPED_TRACE(named);
    TProjectWindowRig rig(/*withFile=*/named);
    rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "facade.jpg", 16, 16));
    const uint32_t cmp = rig.AddComputed(1, TProjectWindowRig::MakeImage(rig.PrjFolder() + "facade_R2.bmp", 16, 16));
    QWidget* source = rig.Window().OpenSrcImageForm(1);
    const VantorTesting::TRectifiedWindows rectifiedWindows;
    QWidget* rectified = rig.Window().OpenCmpImageForm(1, cmp);
    ASSERT_TRUE(source != nullptr && rectified != nullptr);
    ASSERT_EQ(rectified->windowTitle().toStdString().starts_with("site.vpj: "), named)
        << rectified->windowTitle().toStdString();
    rig.dialogs.ExpectSaveFileName({rig.PrjFolder() + "variant.vpj", 1});
    ASSERT_EQ(rig.Window().SavePrj(/*saveAs=*/named), 1);
    EXPECT_TRUE(rig.BoxTexts().empty());
    for (QWidget* window : {source, rectified}) {
      const std::string caption = window->windowTitle().toStdString();
      EXPECT_TRUE(caption.starts_with("variant.vpj: ")) << caption;
      EXPECT_NE(caption.find("facade"), std::string::npos) << caption;
    }
  }
}

TEST(TProjectFormCopyPrjImagesToFolder, ACopyNeverReplacesAFileAnotherImageUses) {
  TProjectWindowRig rig;
  const std::string first = TProjectWindowRig::MakeImage(rig.Path("x/p.bmp"), 8, 8, "red");
  const std::string second = TProjectWindowRig::MakeImage(rig.Path("y/p.bmp"), 8, 8, "green");
  const std::string there = TProjectWindowRig::MakeImage(rig.Path("other/q.bmp"), 8, 8, "blue");
  for (const std::string& path : {first, second, there}) rig.Window().DoCmd_AddSrcImage(path);
  // Each copy passes over the names the project records for another image: the first takes a numbered
  // name while the second image still names p.bmp, the second then takes p.bmp.
  const TProjectFormImp::TCopiesMade copies = rig.Window().CopyPrjImagesToFolder(rig.Path("other") + "/");
  EXPECT_EQ(copies.renamed, (std::vector<std::string>{ProjectFormText::Msg(22981, {"p.bmp", "p_1.bmp"})}));
  EXPECT_TRUE(copies.notCopied.empty());
  EXPECT_EQ(rig.ImageFile(1), rig.Path("other/p_1.bmp"));
  EXPECT_EQ(rig.ImageFile(2), rig.Path("other/p.bmp"));
  EXPECT_EQ(rig.ImageFile(3), there);
  EXPECT_TRUE(SameBytes(first, rig.Path("other/p_1.bmp")));
  EXPECT_TRUE(SameBytes(second, rig.Path("other/p.bmp")));
}

TEST(TProjectFormDoCmd_SaveSelImg, SavingAJpegAsBitmapRepointsTheImageOrLeavesTheProject) {
  for (const bool copy : {false, true}) {
    SCOPED_TRACE(copy);
    TProjectWindowRig rig;
    const std::string photo = TProjectWindowRig::MakeImage(rig.PrjFolder() + "a.jpg", 24, 16);
    rig.Window().DoCmd_AddSrcImage(photo);
    ASSERT_EQ(rig.Window().SavePrj(false), 1);
    const std::string saved = ReadBytes(rig.PrjFolder() + "site.vpj");
    rig.Select({1, -1});
    const std::string target = rig.PrjFolder() + "a2.bmp";
    rig.dialogs.ExpectSaveFileName({target, 1});
    rig.Window().ProcessOnClick(copy ? 305 : 304);
    ASSERT_EQ(rig.dialogs.Calls().size(), 1u);
    const Vantor::TFileDialogRequest& request = rig.dialogs.Calls()[0].request;
    EXPECT_EQ(request.title, "#4513");
    EXPECT_EQ(request.fileName, "a");
    EXPECT_NE(request.filter.find("|*.bmp"), std::string::npos) << request.filter;
    EXPECT_FALSE(request.defaultExt.empty());
    EXPECT_EQ(request.defaultExt, CommandOutput("printf %s '" + request.defaultExt + "' | tr A-Z a-z"));
    EXPECT_EQ(CommandOutput("identify -format %m '" + target + "'").substr(0, 3), "BMP");
    EXPECT_EQ(rig.ImageFile(1), copy ? photo : target);
    EXPECT_EQ(Modified(rig.Project()), !copy);
    EXPECT_EQ(rig.Window().PrjTV().topLevelItem(0)->child(0)->text(0).toStdString(),
              copy ? "#4453 1 a.jpg 0" : "#4453 1 a2.bmp 0");
    if (copy) {
      ASSERT_EQ(rig.Window().SavePrj(false), 1);
      EXPECT_EQ(ReadBytes(rig.PrjFolder() + "site.vpj"), saved);
    }
  }
}

// Onto the image's own file (by another spelling of its path) nothing is written, and the box says so:
// it used to end in silence.
TEST(TProjectFormDoCmd_SaveSelImg, TheSameExtensionCopiesTheFileAndItsOwnPathSaysNothingWasWritten) {
  TProjectWindowRig rig;
  const std::string photo = TProjectWindowRig::MakeImage(rig.PrjFolder() + "a.jpg", 24, 16);
  rig.Window().DoCmd_AddSrcImage(photo);
  const std::string picture = ReadBytes(photo);
  struct Case {
    std::string target;
    std::string box;   // "" none
    std::string after; // the image's file afterwards
  };
  const Case cases[] = {
      {rig.PrjFolder() + "../prj/a.jpg", ProjectFormText::Msg(23071, {rig.PrjFolder() + "../prj/a.jpg"}), photo},
      {rig.PrjFolder() + "b.JPG", "", rig.PrjFolder() + "b.JPG"},
      {rig.Path("gone/c.jpg"), "#4491\n#4503 " + rig.Path("gone/"), rig.PrjFolder() + "b.JPG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const std::size_t boxes = rig.BoxTexts().size();
    rig.dialogs.ExpectSaveFileName({c.target, 1});
    if (!c.box.empty()) rig.dialogs.ExpectMessageBox(Win32::IDOK);
    // The image's own file is said over the dialog, which stays open: cancelled.
    if (c.target.ends_with("a.jpg")) rig.dialogs.ExpectSaveFileName({});
    rig.Window().DoCmd_SaveSelImg(false, 1, -1);
    EXPECT_EQ(rig.BoxTexts().size(), boxes + (c.box.empty() ? 0 : 1));
    if (!c.box.empty()) {
      EXPECT_EQ(rig.BoxTexts().back(), c.box);
    }
    EXPECT_EQ(rig.ImageFile(1), c.after);
  }
  EXPECT_EQ(ReadBytes(photo), picture);
  EXPECT_TRUE(SameBytes(photo, rig.PrjFolder() + "b.JPG"));
}

TEST(TProjectFormFormCloseQuery, YesClosesOnlyWhenTheSaveSucceeded) {
  TProjectWindowRig rig;
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.Path("x/p.bmp"), 8, 8));
  std::filesystem::remove_all(rig.PrjFolder());
  rig.dialogs.ExpectMessageBox(Win32::IDYES);
  rig.dialogs.ExpectMessageBox(Win32::IDOK); // the save fails
  EXPECT_FALSE(rig.Window().FormCloseQuery());
  EXPECT_EQ(rig.BoxTexts(), (std::vector<std::string>{"#4485 site.vpj\n\n#4463\n#4464",
                                                      "#4475 site.vpj\n\n#4503 " + rig.PrjFolder() + "\n#4502\n#4479"}));
  rig.dialogs.ExpectMessageBox(Win32::IDCANCEL);
  EXPECT_FALSE(rig.Window().FormCloseQuery());
  rig.dialogs.ExpectMessageBox(Win32::IDNO);
  EXPECT_TRUE(rig.Window().FormCloseQuery());
}

TEST(TProjectFormDestructor, TheProjectJoinsTheRecentListWhichKeepsTen) {
  TProjectWindowRig rig;
  for (int k = 0; k < 12; ++k) AppGlobals->MRUFileList.Add(("/old/" + std::to_string(k) + ".vpj").c_str());
  delete ProjectForm.data();
  EXPECT_EQ(AppGlobals->MRUFileList.Count(), kMaxRecentProjects);
  char first[256] = {};
  AppGlobals->MRUFileList.Get(0, first);
  EXPECT_EQ(std::string(first), rig.PrjFolder() + "site.vpj");
}

// Two copies of the program on one project: the first saves, then the second, opened before, saved
// over it without a word and the first one's save was gone. The second is asked, with the time of the
// file's last write; Cancel leaves the first one's save, Yes replaces it (the first one's save stays in
// the backup, and the first copy is asked in its turn), No saves under another name.
TEST(TProjectFormSavePrj, TwoWindowsOfOneFileAskBeforeOneReplacesTheOthersSave) {
  for (const int32_t answer : {Win32::IDCANCEL, Win32::IDYES, Win32::IDNO}) {
    SCOPED_TRACE(answer);
    TProjectWindowRig rig;
    const std::string file = rig.PrjFolder() + "site.vpj";
    TProjectFormImp& first = rig.Window();
    TProjectFormImp* second = OpenAgain(rig);
    Change(*first.Project(), 1);
    ASSERT_EQ(first.SavePrj(false), 1);
    const std::string firstSave = ReadBytes(file);
    const std::string when = SetLastWrite(file, 1000000000);
    Change(*second->Project(), 2);
    rig.dialogs.ExpectMessageBox(answer);
    if (answer == Win32::IDNO) rig.dialogs.ExpectSaveFileName({rig.PrjFolder() + "other.vpj", 1});
    EXPECT_EQ(second->SavePrj(false), answer == Win32::IDCANCEL ? 0 : 1);
    ASSERT_EQ(rig.BoxTexts(), (std::vector<std::string>{"#4600 site.vpj " + when + "\n#4601\n\n#4602"}));
    EXPECT_EQ(rig.dialogs.Calls()[0].type,
              Win32::MB_YESNOCANCEL | Win32::MB_ICONWARNING | Win32::MB_DEFBUTTON3); // Cancel by default
    switch (answer) {
    case Win32::IDCANCEL:
      EXPECT_EQ(ReadBytes(file), firstSave);
      EXPECT_TRUE(Modified(*second->Project()));
      break;
    case Win32::IDYES:
      EXPECT_EQ(CyclesOfFile(file), 2u);
      EXPECT_EQ(ReadBytes(rig.PrjFolder() + "site.~vpj"), firstSave);
      Change(*first.Project(), 3);
      rig.dialogs.ExpectMessageBox(Win32::IDCANCEL);
      EXPECT_EQ(first.SavePrj(false), 0);
      ASSERT_EQ(rig.BoxTexts().size(), 2u);
      EXPECT_TRUE(rig.BoxTexts()[1].starts_with("#4600 site.vpj ")) << rig.BoxTexts()[1];
      EXPECT_EQ(CyclesOfFile(file), 2u);
      break;
    default:
      EXPECT_EQ(rig.dialogs.Calls()[1].request.fileName, file);
      EXPECT_EQ(ReadBytes(file), firstSave);
      EXPECT_EQ(CyclesOfFile(rig.PrjFolder() + "other.vpj"), 2u);
      EXPECT_EQ(second->GetPrjFileName(), rig.PrjFolder() + "other.vpj");
      EXPECT_FALSE(Modified(*second->Project()));
    }
    delete second;
  }
}

// The save takes the checksum of what it writes while writing it, no longer by reading the file again:
// it is the file's (Python's zlib, for a project whose writer patches a thumbnail's header after its
// bytes), the next save of the untouched file asks nothing, and a save by another window is still
// noticed.
TEST(TProjectFormSavePrj, TheChecksumTakenWhileSavingIsTheFiles) {
  TProjectWindowRig rig;
  const std::string file = rig.PrjFolder() + "site.vpj";
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "p.bmp", 300, 200));
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  uint64_t size = 0;
  uint32_t crc = 0;
  ASSERT_TRUE(Streamel::IFIOOStreamImp::LastReplacementDigest(file.c_str(), &size, &crc));
  EXPECT_EQ(size, std::filesystem::file_size(file));
  constexpr char kPrintCrc[] = "import sys, zlib; print(zlib.crc32(open(sys.argv[1], \"rb\").read()))";
  const std::string command = "/usr/bin/python3 -c '" + std::string(kPrintCrc) + "' '" + file + "'";
  const std::string zlib = CommandOutput(command);
  EXPECT_EQ(std::to_string(crc) + "\n", zlib);
  Change(rig.Project(), 1);
  EXPECT_EQ(rig.Window().SavePrj(false), 1);
  EXPECT_TRUE(rig.BoxTexts().empty());
  TProjectFormImp* second = OpenAgain(rig);
  Change(*second->Project(), 2);
  ASSERT_EQ(second->SavePrj(false), 1);
  delete second;
  Change(rig.Project(), 3);
  rig.dialogs.ExpectMessageBox(Win32::IDCANCEL);
  EXPECT_EQ(rig.Window().SavePrj(false), 0);
  ASSERT_EQ(rig.BoxTexts().size(), 1u);
  EXPECT_TRUE(rig.BoxTexts()[0].starts_with("#4600 site.vpj ")) << rig.BoxTexts()[0];
  EXPECT_EQ(CyclesOfFile(file), 2u);
}

// What was done to the project file between its opening and the save decides the question: other
// contents are asked about (also at the same size and time of last write), the same bytes written
// again are not, and a file that is gone has nothing a save could replace.
TEST(TProjectFormSavePrj, AChangeOnDiskIsJudgedByTheContents) {
  struct Case {
    const char* name;
    std::function<void(const std::string& file)> change;
    bool asks;
  };
  const auto rewrite = [](const std::string& file, const std::string& bytes) {
    std::filesystem::remove(file);
    OrtivexTest::WriteBytes(file, bytes);
  };
  const Case cases[] = {
      {"Untouched", [](const std::string&) {}, false},
      {"WrittenAgainWithTheSameBytes",
       [&](const std::string& file) {
         rewrite(file, ReadBytes(file));
         SetLastWrite(file, 1000000000);
       },
       false},
      {"OneByteChangedWithSizeAndTimeKept",
       [](const std::string& file) {
         struct stat info {};
         ASSERT_EQ(::stat(file.c_str(), &info), 0);
         std::string bytes = ReadBytes(file);
         bytes[bytes.size() / 2] ^= 1;
         std::fstream(file, std::ios::in | std::ios::out | std::ios::binary).write(bytes.data(), bytes.size());
         const timespec times[2] = {info.st_atim, info.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
       },
       true},
      {"Deleted", [](const std::string& file) { std::filesystem::remove(file); }, false},
      {"RenamedAway", [](const std::string& file) { std::filesystem::rename(file, file + ".moved"); }, false},
      {"AnotherProjectMovedIn",
       [&](const std::string& file) {
         VantorLib::IVantorProjectImp other(AppImgIOExpert);
         Change(other, 9);
         ASSERT_EQ(other.SaveToFile((file + ".other").c_str(), 0x30000), Fundal::kOk);
         std::filesystem::rename(file + ".other", file);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TProjectWindowRig rig;
    const std::string file = rig.PrjFolder() + "site.vpj";
    const std::string opened = ReadBytes(file);
    Change(rig.Project(), 5);
    c.change(file);
    const std::string onDisk = std::filesystem::exists(file) ? ReadBytes(file) : "";
    if (c.asks) rig.dialogs.ExpectMessageBox(Win32::IDCANCEL);
    EXPECT_EQ(rig.Window().SavePrj(false), c.asks ? 0 : 1);
    EXPECT_EQ(rig.BoxTexts().size(), c.asks ? 1u : 0u);
    if (c.asks) {
      EXPECT_EQ(ReadBytes(file), onDisk);
    } else {
      EXPECT_EQ(CyclesOfFile(file), 5u);
    }
    if (std::filesystem::exists(file + ".moved")) {
      EXPECT_EQ(ReadBytes(file + ".moved"), opened);
    }
  }
}

// A save-as onto another project's file replaces it once the file dialog confirmed it (the other
// file was never this window's, so no change of it is asked about); its contents go to its backup,
// and the next save of that file asks nothing.
TEST(TProjectFormSavePrj, ASaveAsOntoAnotherProjectsFileAsksOnlyTheFileDialog) {
  TProjectWindowRig rig;
  const std::string other = rig.PrjFolder() + "other.vpj";
  OrtivexTest::WriteBytes(other, "another project's bytes");
  Change(rig.Project(), 4);
  rig.dialogs.ExpectSaveFileName({other, 1});
  EXPECT_EQ(rig.Window().SavePrj(true), 1);
  Change(rig.Project(), 6);
  EXPECT_EQ(rig.Window().SavePrj(false), 1);
  EXPECT_TRUE(rig.BoxTexts().empty());
  EXPECT_EQ(CyclesOfFile(other), 6u);
  EXPECT_EQ(CyclesOfFile(rig.PrjFolder() + "other.~vpj"), 4u);
}

// A save to a read-only project used to copy it to the backup first, read-only too; from then on
// every save asked to go on without a backup, without saying why, and the backup kept the old
// contents. The refused save touches no backup; the next one, once the file may be written, makes a
// backup its owner may write, and each later backup holds the file before its save.
TEST(TProjectFormSavePrj, AReadOnlyProjectThenAWritableOneKeepTheBackupGood) {
  TProjectWindowRig rig;
  ASSERT_EQ(chmod(rig.Path("").c_str(), 0777), 0);
  ASSERT_EQ(chmod(rig.PrjFolder().c_str(), 0777), 0);
  const std::string file = rig.PrjFolder() + "mine.vpj", backup = rig.PrjFolder() + "mine.~vpj";
  const std::string told = rig.Path("told.txt");
  std::string reason;
  const int32_t step = VantorTesting::AsOrdinaryUser(
      [&] {
        ::umask(022);
        std::ostringstream report;
        rig.dialogs.ExpectSaveFileName({file, 1}); // a file of this user
        if (rig.Window().SavePrj(true) != 1) return 1;
        const std::string firstSave = ReadBytes(file);
        if (chmod(file.c_str(), 0444) != 0) return 2;
        Change(rig.Project(), 1);
        rig.dialogs.ExpectMessageBox(Win32::IDOK);
        if (rig.Window().SavePrj(false) != 0) return 3;
        report << "refused: " << rig.BoxTexts().back() << ", backup " << ModeOf(backup) << "\n";
        if (chmod(file.c_str(), 0644) != 0) return 4;
        if (rig.Window().SavePrj(false) != 1) return 5;
        report << "saved: boxes " << rig.BoxTexts().size() << ", backup " << ModeOf(backup)
               << (ReadBytes(backup) == firstSave ? " of the first save" : " of something else") << "\n";
        const std::string secondSave = ReadBytes(file);
        Change(rig.Project(), 2);
        if (rig.Window().SavePrj(false) != 1) return 6;
        report << "saved again: boxes " << rig.BoxTexts().size() << ", backup " << ModeOf(backup)
               << (ReadBytes(backup) == secondSave ? " of the second save" : " of something else");
        OrtivexTest::WriteBytes(told, report.str());
        return 0;
      },
      &reason);
  if (step == -1) GTEST_SKIP() << "cannot save as an ordinary user: " << reason;
  ASSERT_EQ(step, 0) << "step " << step;
  EXPECT_EQ(ReadBytes(told), "refused: #4475 mine.vpj\n\n#4498\n#4499\n#4479, backup none\n"
                             "saved: boxes 1, backup 644 of the first save\n"
                             "saved again: boxes 1, backup 644 of the second save");
  EXPECT_EQ(CyclesOfFile(file), 2u);
}

// The question about saving without a backup said only that the copy could not be made; it says why.
// Cancel saves nothing.
TEST(TProjectFormSavePrj, TheBackupQuestionSaysWhyTheCopyCouldNotBeMade) {
  using TWork = std::function<int32_t()>;
  using TRunner = std::function<int32_t(TProjectWindowRig&, const TWork&, std::string*)>;
  const TRunner here = [](TProjectWindowRig&, const TWork& work, std::string*) { return work(); };
  const TRunner asOrdinaryUser = [](TProjectWindowRig&, const TWork& work, std::string* reason) {
    return VantorTesting::AsOrdinaryUser(work, reason);
  };
  // A backup that takes room is a copy, made where the disk gives no second names.
  const TRunner onASmallDiskWithoutSecondNames = [](TProjectWindowRig& rig, const TWork& work,
                                                     std::string* reason) {
    std::filesystem::create_directories(rig.Path("disk"));
    return VantorTesting::OnASmallDisk(
        rig.Path("disk"), 64 * 1024,
        [&] {
          using Fundal::Testing::TFileSystemFault;
          const Fundal::Testing::TFileSystemFaultScope noLinks(TFileSystemFault::kNoHardLinks);
          return work();
        },
        reason);
  };
  const auto saveAs = [](TProjectWindowRig& rig, const std::string& file, bool otherFolder) {
    rig.dialogs.ExpectSaveFileName({file, 1});
    if (otherFolder) rig.dialogs.ExpectMessageBox(Win32::IDNO); // no images to copy
    EXPECT_EQ(rig.Window().SavePrj(true), 1);
    return file;
  };
  const auto question = [](const std::string& name, const std::string& backup, const std::string& cause) {
    return "#4471 " + name + "\n#4472 " + backup + "\n" + cause + "\n\n#4473\n#4474";
  };
  struct Case {
    const char* name;
    TRunner run;
    // Run first, as root in this process: what the case needs of the file system.
    std::function<void(TProjectWindowRig&)> before;
    // Run where the save runs: the project saved where the case needs it; answers its file.
    std::function<std::string(TProjectWindowRig&)> project;
    std::function<std::string(TProjectWindowRig&)> asked;
  };
  const Case cases[] = {
      {"AFolderHasItsName", here,
       [](TProjectWindowRig& rig) { std::filesystem::create_directories(rig.PrjFolder() + "site.~vpj"); },
       [](TProjectWindowRig& rig) { return rig.PrjFolder() + "site.vpj"; },
       [&](TProjectWindowRig& rig) { return question("site.vpj", rig.PrjFolder() + "site.~vpj", "#4604"); }},
      {"TheNameHasNoExtension", here, [](TProjectWindowRig&) {},
       [&](TProjectWindowRig& rig) { return saveAs(rig, rig.PrjFolder() + "site", false); },
       [&](TProjectWindowRig& rig) { return question("site", rig.PrjFolder() + "site", "#4603"); }},
      {"AnotherUsersReadOnlyBackup", asOrdinaryUser,
       [](TProjectWindowRig& rig) {
         ASSERT_EQ(chmod(rig.Path("").c_str(), 0777), 0);
         ASSERT_EQ(chmod(rig.PrjFolder().c_str(), 0777), 0);
         ASSERT_EQ(chmod((rig.PrjFolder() + "site.vpj").c_str(), 0666), 0);
         OrtivexTest::WriteBytes(rig.PrjFolder() + "site.~vpj", "root's backup");
         ASSERT_EQ(chmod((rig.PrjFolder() + "site.~vpj").c_str(), 0444), 0);
       },
       [](TProjectWindowRig& rig) { return rig.PrjFolder() + "site.vpj"; },
       [&](TProjectWindowRig& rig) { return question("site.vpj", rig.PrjFolder() + "site.~vpj", "#4498"); }},
      {"AFullDisk", onASmallDiskWithoutSecondNames, [](TProjectWindowRig&) {},
       [&](TProjectWindowRig& rig) {
         const std::string file = saveAs(rig, rig.Path("disk/site.vpj"), true);
         // The filler takes what room there is.
         std::ofstream(rig.Path("disk/filler"), std::ios::binary) << std::string(64 * 1024, 'x');
         return file;
       },
       [&](TProjectWindowRig& rig) {
         return question("site.vpj", rig.Path("disk/site.~vpj"), "#4515 " + rig.Path("disk/") + "\n#4605");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TProjectWindowRig rig;
    c.before(rig);
    const std::string told = rig.Path("told.txt");
    std::string reason;
    const int32_t answer = c.run(
        rig,
        [&] {
          const std::string file = c.project(rig);
          const std::string before = ReadBytes(file);
          Change(rig.Project(), 7);
          rig.dialogs.ExpectMessageBox(Win32::IDCANCEL);
          const int saved = rig.Window().SavePrj(false);
          OrtivexTest::WriteBytes(told, rig.BoxTexts().empty() ? "" : rig.BoxTexts().back());
          return saved + (ReadBytes(file) == before ? 0 : 10);
        },
        &reason);
    if (answer == -1) {
      std::cerr << c.name << " not run: " << reason << "\n";
      continue;
    }
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(ReadBytes(told), c.asked(rig));
  }
}

// A project whose saves stop for good once told to: the save asks for the search parameters after
// it made its temporary file, and there it writes to `tell` and waits to be killed.
class TStoppingSaveProject : public VantorLib::IVantorProjectImp {
public:
  using IVantorProjectImp::IVantorProjectImp;
  void StopSavesAndTell(int tell) { tell_ = tell; }
  int32_t GetRctfISearchParms(VantorLib::VantorRctfISearchParms* parms) override {
    if (tell_ >= 0 && ::write(tell_, "s", 1) == 1)
      for (;;) ::pause();
    return IVantorProjectImp::GetRctfISearchParms(parms);
  }

private:
  int tell_ = -1;
};

// A save killed midway left a hidden temporary file of the project's size until the next save of that
// project. The next opening removes it (the backup's too) and opens the project from its real file,
// which the killed save left whole; the next save works. A save still in progress in another program
// keeps its files, also where locks behave as on NFS: there an exclusive lock on a file opened for
// reading fails with EBADF, which the opening took for "nobody writes it" and removed that save's file.
TEST(TProjectFormOpen, ASaveKilledMidwayLeavesNothingTheNextOpeningTakes) {
  for (const bool likeNfs : {false, true}) {
    SCOPED_TRACE(likeNfs ? "locks as on NFS" : "local locks");
    std::optional<Fundal::Testing::TFileSystemFaultScope> fault;
    if (likeNfs) fault.emplace(Fundal::Testing::TFileSystemFault::kLocksLikeNfs);
    TStoppingSaveProject* stopping = nullptr;
    TProjectWindowRig rig(
        true, [&](Pixora::IImgIOExpert* expert) { return stopping = new TStoppingSaveProject(expert); });
    const std::string file = rig.PrjFolder() + "site.vpj";
    Change(rig.Project(), 1);
    ASSERT_EQ(rig.Window().SavePrj(false), 1);
    const std::string lastGood = ReadBytes(file);
    Change(rig.Project(), 2);
    int stopped[2];
    ASSERT_EQ(::pipe(stopped), 0);
    VantorTesting::EndQtPoolThreads();
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      ::close(stopped[0]);
      stopping->StopSavesAndTell(stopped[1]);
      rig.Window().SavePrj(false);
      ::_exit(1); // not reached
    }
    ::close(stopped[1]);
    char state = 0;
    const bool inTheSave = ::read(stopped[0], &state, 1) == 1;
    ::close(stopped[0]);
    // The project opened while the other program's save is in progress: its files stay.
    rig.ReopenThroughMainWindow();
    const std::size_t inProgress = HiddenFiles(rig.PrjFolder()).size();
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(inTheSave);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(inProgress, 2u); // the project's new version and its backup's
    EXPECT_EQ(HiddenFiles(rig.PrjFolder()).size(), 2u);
    EXPECT_EQ(ReadBytes(file), lastGood);
    rig.ReopenThroughMainWindow();
    EXPECT_TRUE(HiddenFiles(rig.PrjFolder()).empty());
    EXPECT_EQ(rig.Window().GetPrjFileName(), file);
    EXPECT_EQ(CyclesOfFile(file), 1u);
    VantorLib::VantorRctfISearchParms parms{};
    parms.size = sizeof parms;
    ASSERT_EQ(rig.Project().GetRctfISearchParms(&parms), Fundal::kOk);
    EXPECT_EQ(parms.cycles, 1u);
    Change(rig.Project(), 3);
    EXPECT_EQ(rig.Window().SavePrj(false), 1);
    EXPECT_EQ(CyclesOfFile(file), 3u);
    EXPECT_EQ(CyclesOfFile(rig.PrjFolder() + "site.~vpj"), 1u);
    EXPECT_TRUE(HiddenFiles(rig.PrjFolder()).empty());
    EXPECT_TRUE(rig.BoxTexts().empty());
  }
}

} // namespace
} // namespace Vantor
