// A project window over a real project in a temporary folder, under a main window whose project-window
// messages read "#<id>" followed by one " %d" or " %s" per argument, so that box texts are checked
// exactly; small image files made by GraphicsMagick and exiftool.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TInstallTree.h"
#include "TScriptedDialogService.h"
#include "Vcl/tests/TempFolder.h"
#include "dialogs/OpenImageProgress.h"
#include "dialogs/ProjectImageWindows.h"
#include "dialogs/TProjectFormImp.h"
#include "imagewindows/ImageWindowSeams.h"

namespace Pixora {
class IImgIOExpert;
}
namespace Vantor {
class TMainForm;
class TProgressWaitDialog;
class TRectificationSetupDlg;
}

namespace VantorTesting {

// The rectification set-up answered as a user would: the method of RectificationSetupDlgLP chosen in
// its box (each photograph opens with its own), then OK.
void AcceptRectificationSetup(Vantor::TRectificationSetupDlg& shown);

// The standard output of a shell command; fails the test when it does not exit with 0.
std::string CommandOutput(const std::string& command);

// Whether the project holds changes not saved yet.
bool Modified(VantorLib::IVantorProject& project);
// Every file under `folder` by its path below it, with its bytes: a folder's state to compare before and
// after.
std::map<std::string, std::string> FolderFiles(const std::string& folder);
// The names of the files in `folder` that start with a dot: a save's temporary files (".~...").
std::vector<std::string> HiddenFiles(const std::string& folder);

// A clock that moves on by `stepMs` each time it is read, notes what the progress window `windowOf`
// gives (null while there is none) shows, and presses its cancel button the `cancelAt`-th time it shows
// the phase `cancelIn` (any phase when empty; never when `cancelAt` is 0), as a user would while the
// work runs.
class TProgressClock : public Vantor::IClock {
public:
  TProgressClock(std::function<Vantor::TProgressWaitDialog*()> windowOf, uint32_t stepMs, int cancelAt,
                 std::string cancelIn = {})
      : windowOf_(std::move(windowOf)), stepMs_(stepMs), cancelAt_(cancelAt), cancelIn_(std::move(cancelIn)) {}
  uint32_t NowMs() override;
  uint32_t StartTimer(uint32_t, std::function<void()>) override { return 0; }
  void CancelTimer(uint32_t) override {}

  struct TSeen {
    std::string title, phase;
    int percent;
    int maximum; // 0: a busy bar
    bool cancelEnabled, visible, mainEnabled;
  };
  // What `window` shows now.
  static TSeen SeenOn(const Vantor::TProgressWaitDialog& window);
  std::vector<TSeen> seen;

private:
  std::function<Vantor::TProgressWaitDialog*()> windowOf_;
  uint32_t now_ = 0;
  uint32_t stepMs_;
  int cancelAt_;
  std::string cancelIn_;
  int inPhase_ = 0;
};

// The openings, additions, searches and saves of images and projects measure their second by `clock`
// while it lives.
class TProgressClockScope {
public:
  explicit TProgressClockScope(Vantor::IClock& clock) { Vantor::SetImageProgressClock(&clock); }
  ~TProgressClockScope() { Vantor::SetImageProgressClock(nullptr); }
};

using TProjectMaker = std::function<VantorLib::IVantorProject*(Pixora::IImgIOExpert*)>;

// The project window opens rectified images in real rectified-image windows (with a quiet tool owner)
// while it lives; the window makers of the program's tests come back after.
class TRectifiedWindows {
public:
  TRectifiedWindows();
  ~TRectifiedWindows();
  TRectifiedWindows(const TRectifiedWindows&) = delete;
  TRectifiedWindows& operator=(const TRectifiedWindows&) = delete;

private:
  Vantor::TImageWindowMaker saved_;
};

class TProjectWindowRig {
public:
  // A project made by `maker` (the program's by default), saved as prj/site.vpj unless `withFile` is
  // off, in a project window under a main window.
  explicit TProjectWindowRig(bool withFile = true, const TProjectMaker& maker = {});
  ~TProjectWindowRig();
  TProjectWindowRig(const TProjectWindowRig&) = delete;
  TProjectWindowRig& operator=(const TProjectWindowRig&) = delete;

  Vantor::TProjectFormImp& Window() const { return *window_; }
  Vantor::TMainForm& Main() const { return *main_; }
  // Closes the project window and opens prj/site.vpj again through the main window's open command,
  // the program's way: the new window has its panel in the main window's project dock.
  void ReopenThroughMainWindow();
  // Deletes the main window with whatever is still open under it, as the end of a session does.
  void DeleteMainWindow();
  VantorLib::IVantorProject& Project() const { return *window_->Project(); }
  // The project folder "…/prj/", and a path in the work folder.
  std::string PrjFolder() const { return work.File("prj") + "/"; }
  // The question of a "Save as" into another folder whether to copy the images, saved from PrjFolder().
  std::string CopiesQuestion() const;
  std::string Path(const std::string& name) const { return work.File(name); }
  // A `width` x `height` image file of one colour at `path` (folders made), its format by extension.
  static std::string MakeImage(const std::string& path, int width, int height, const std::string& colour = "red");
  // Makes the node naming `ids` the selected one.
  void Select(const Vantor::TPrjItemIds& ids) const;
  // The file name kept for the source image `srcId` (and its computed image `cmpId`).
  std::string ImageFile(uint32_t srcId, int64_t cmpId = -1) const;
  // Adds a computed image for `file` to the source image and to the tree; answers its identifier.
  uint32_t AddComputed(uint32_t srcId, const std::string& file) const;
  // The texts of the message boxes shown so far.
  std::vector<std::string> BoxTexts() const;

  TInstallTree tree;
  OrtivexTest::TTempFolder work;
  TScriptedDialogService dialogs;

private:
  Vantor::TMainForm* main_ = nullptr;
  Vantor::TProjectFormImp* window_ = nullptr;
};

// The project's source image `srcId`; null, failing the test, when it has none.
Fundal::TRefPtr<VantorLib::IVantorSrcImage> Source(const TProjectWindowRig& rig, uint32_t srcId);

} // namespace VantorTesting
