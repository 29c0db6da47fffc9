// The progress of image files read, and of the project saved: an image opened (its file read, then the drawing its window loads)
// and images added to the project (each file copied into the project folder where asked, then read for
// its thumbnail). Most of these take less than a second, under the wait cursor alone; one that takes
// longer (a large JPEG or TIFF, a drawing of many figures) shows the program's progress window after that
// second, with the step under way and its share done, and its cancel stops the run: the read then
// answers kNo, or the window, not yet shown, is thrown away; nothing is opened or added.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include <QPointer>

#include "Imaging/DecodeProgress.h"
#include "Win32/Win32File.h"
#include "dialogs/TProgressWaitDialog.h"

namespace Vantor {

class IClock;

// The progress window of an opening; its texts are set when it is made. Like the print's, it blocks
// every other window while it is up: nothing may close the project an image is opened into.
class TOpenImageWaitDialog : public TProgressWaitDialog {
  Q_OBJECT
public:
  explicit TOpenImageWaitDialog(QWidget* owner);
};

// The progress window of an addition of images, as the opening's.
class TAddImagesWaitDialog : public TProgressWaitDialog {
  Q_OBJECT
public:
  explicit TAddImagesWaitDialog(QWidget* owner);
};

// The open windows, for the tests; null while none is open.
extern QPointer<TOpenImageWaitDialog> OpenImageWaitDialog;
extern QPointer<TAddImagesWaitDialog> AddImagesWaitDialog;

// How long an opening or an addition goes on before its window shows.
inline constexpr uint32_t kImageProgressQuietMs = 1000;

// While it lives, the image decodes of this thread and the loading of the drawing of the image window
// it opens report to it (OpeningGoesOn): for the first second nothing is shown; from then on the
// progress window over `mainWindow` shows the step ("Reading <fileName>...", "Loading the drawing of
// <fileName>...") and the share done, and its cancel stops the opening at its next report. The window
// goes with the scope. Openings do not nest: an inner one leaves the outer in charge of the drawing.
class TOpenImageProgress {
public:
  TOpenImageProgress(QWidget* mainWindow, const std::string& fileName);
  ~TOpenImageProgress();
  TOpenImageProgress(const TOpenImageProgress&) = delete;
  TOpenImageProgress& operator=(const TOpenImageProgress&) = delete;

  // Whether the opening was cancelled: what it made must be thrown away.
  bool Cancelled() const { return steps_.Cancelled(); }

private:
  friend bool OpeningGoesOn(uint64_t done, uint64_t total);
  friend bool OpeningShows(const QWidget& window);
  friend bool OpeningDisplays(const QWidget& window);
  friend bool OpeningDisplayGoesOn(const QWidget& window, uint64_t done, uint64_t total);
  friend bool OpeningCancelled();

  bool GoOn(uint32_t phaseId, uint64_t done, uint64_t total);
  QString Phase(uint32_t phaseId) const;

  std::string fileName_;
  uint64_t figures_ = 0;             // of the drawing loaded
  const QWidget* shown_ = nullptr;   // the window made, once its showing has begun
  TOpenImageProgress* outer_;
  TQuietSteps<TOpenImageWaitDialog> steps_;
  Imaging::TDecodeProgress observer_; // last: reports only reach a whole object
};

// What an image window calls while it loads its drawing as it opens: `done` figures of `total`. False
// once the opening has been cancelled (the window is then thrown away unseen); true outside an opening.
bool OpeningGoesOn(uint64_t done, uint64_t total);

// Whether the opening under way has been cancelled; false outside an opening. The maker of a window
// asks before it shows the window it made.
bool OpeningCancelled();

// Before `window`, made by the opening, is shown: from here its drawing's display reports its share
// (OpeningDisplayGoesOn), and the progress window, when it is up or the quiet second is over, shows the
// step with that share and its cancel; over a drawing of kFiguresDisplayedSlowly figures or more it
// shows at once, painted, since the display of such a drawing alone takes seconds however soon it
// loaded. True when the progress window is up (the main window disabled), so that the window may paint
// at once; false too once cancelled.
bool OpeningShows(const QWidget& window);
// Whether `window` is the one an opening shows (its display reports its share).
bool OpeningDisplays(const QWidget& window);
// What the window an opening shows calls as it displays its drawing: `done` figures of `total`. False
// once the opening has been cancelled (the rest need not be displayed: the window is thrown away);
// true for any other window and outside an opening.
bool OpeningDisplayGoesOn(const QWidget& window, uint64_t done, uint64_t total);
// About a second's display on an ordinary desktop (81,922 figures took some 3.5 s).
inline constexpr uint64_t kFiguresDisplayedSlowly = 20000;

// The share done of a run over `items` files, which never goes back (a file read twice, for its picture
// and for its thumbnail, reports its share twice): each file takes an equal part of the run, and a step
// of it a part of the file's.
class TRunShare {
public:
  explicit TRunShare(std::size_t items) : items_(std::max<std::size_t>(items, 1)) {}
  // File `index` (from 0) is `done` of `total` through its step, which takes the file's share from
  // `from` to `to` (0 to 1); answers the run's share done so far, of Total().
  uint64_t At(std::size_t index, double from, double to, uint64_t done, uint64_t total);
  uint64_t Total() const { return kItem * items_; }

private:
  static constexpr uint64_t kItem = uint64_t{1} << 20; // a file's share
  uint64_t items_;
  uint64_t done_ = 0;
};

// While it lives, `files` images are added: the decodes of this thread report the reading of the file
// under way, and the caller the share of its copy (GoOn). For the first second nothing is shown; from
// then on the progress window over `mainWindow` shows the step ("Copying <file> into the project
// folder (2 of 5)...", "Reading <file> (2 of 5)...") with the whole addition's share (each file an equal
// part, its copy half of it), and its cancel stops the addition at its next report. The window goes
// with the scope.
class TAddImagesProgress {
public:
  TAddImagesProgress(QWidget* mainWindow, std::size_t files);
  TAddImagesProgress(const TAddImagesProgress&) = delete;
  TAddImagesProgress& operator=(const TAddImagesProgress&) = delete;

  // The steps of the file `index` (from 0) of the addition: its copy, then its reading.
  void Copying(std::size_t index, const std::string& fileName) { Begin(kCopying, index, fileName); }
  void Reading(std::size_t index, const std::string& fileName) { Begin(kReading, index, fileName); }
  // `done` of `total` of the step under way; false once cancelled.
  bool GoOn(uint64_t done, uint64_t total);
  bool Cancelled() const { return steps_.Cancelled(); }

private:
  enum TStepKind : uint32_t { kCopying, kReading };
  void Begin(TStepKind kind, std::size_t index, const std::string& fileName);

  std::size_t files_;
  TStepKind kind_ = kReading;
  std::size_t index_ = 0;
  bool copied_ = false; // the file under way was copied first: its reading is the second half
  std::string fileName_;
  TRunShare share_;
  TQuietSteps<TAddImagesWaitDialog> steps_;
  Imaging::TDecodeProgress observer_; // last: reports only reach a whole object
};

// The progress window of the search for photos moved beside the project, as the opening's.
class TFindMovedImagesWaitDialog : public TProgressWaitDialog {
  Q_OBJECT
public:
  explicit TFindMovedImagesWaitDialog(QWidget* owner);
};

// The open window, for the tests; null while none is open.
extern QPointer<TFindMovedImagesWaitDialog> FindMovedImagesWaitDialog;

// While it lives, the files of `images` images not at their paths are looked for in the project's
// folder, each one there read for its thumbnail: the decodes of this thread report the reading under
// way. For the first second nothing is shown; from then on the progress window over `mainWindow` shows
// the image looked for ("Looking for <file> in the project's folder (2 of 40)...") with the whole
// search's share, and its cancel stops the search at its next report: the images not looked for yet keep
// the paths the project names. The window goes with the scope.
class TFindMovedImagesProgress {
public:
  TFindMovedImagesProgress(QWidget* mainWindow, std::size_t images);
  TFindMovedImagesProgress(const TFindMovedImagesProgress&) = delete;
  TFindMovedImagesProgress& operator=(const TFindMovedImagesProgress&) = delete;

  // The image `index` (from 0), whose file is named `fileName`, is looked for; false once cancelled.
  bool Looking(std::size_t index, const std::string& fileName);
  bool Cancelled() const { return steps_.Cancelled(); }

private:
  bool GoOn(uint64_t done, uint64_t total);

  std::size_t images_;
  std::size_t index_ = 0;
  std::string fileName_;
  TRunShare share_;
  TQuietSteps<TFindMovedImagesWaitDialog> steps_;
  Imaging::TDecodeProgress observer_; // last: reports only reach a whole object
};

// The progress window of a save of the project, as the opening's.
class TSaveProjectWaitDialog : public TProgressWaitDialog {
  Q_OBJECT
public:
  explicit TSaveProjectWaitDialog(QWidget* owner);
};

// The open window, for the tests; null while none is open.
extern QPointer<TSaveProjectWaitDialog> SaveProjectWaitDialog;

// While it lives, the project is saved into the file `fileName`: the writes of this thread report to it,
// in the step the caller names, and the caller the reading of the file it replaces. For the first
// second nothing is shown; from then on the progress window over `mainWindow` shows the step
// ("Checking that no other program changed <file>...", with the share read; "Copying <file> to
// its backup...", "Saving <file>...", each with the share of the bytes it expects written; "Writing
// <file> to the disk...", with a busy bar) and no cancel: a save stopped midway would keep nothing the
// user asked for. The window goes with the scope.
class TSaveProjectProgress {
public:
  TSaveProjectProgress(QWidget* mainWindow, const std::string& fileName);
  TSaveProjectProgress(const TSaveProjectProgress&) = delete;
  TSaveProjectProgress& operator=(const TSaveProjectProgress&) = delete;

  // The file on disk read, `done` of its `total` bytes, to tell whether another program saved over it.
  void Comparing(uint64_t done, uint64_t total);
  // The backup copied from the file, `bytes` long (where the disk gives the file no second name).
  void CopyingBackup(uint64_t bytes) { Begin(kCopyingBackup, bytes); }
  // The project written, about `expectedBytes` long (the size of the file it replaces; 0 when there is
  // none: a busy bar).
  void Saving(uint64_t expectedBytes) { Begin(kSaving, expectedBytes); }

private:
  enum TStep : uint32_t { kCopyingBackup, kSaving };
  void Begin(TStep step, uint64_t expectedBytes);
  void Report(uint64_t written, bool flushing);

  std::string fileName_;
  TStep step_ = kSaving;
  uint64_t expectedBytes_ = 0;
  uint64_t written_ = 0;     // by this thread since the scope began
  uint64_t stepBegan_ = 0;   // written_ when the step began
  TQuietSteps<TSaveProjectWaitDialog> steps_;
  Win32::TWriteProgress observer_; // last: reports only reach a whole object
};

// The clock the openings', additions' and saves' second is measured by: tests give their own; null
// gives the steady clock back.
void SetImageProgressClock(IClock* clock);

} // namespace Vantor
