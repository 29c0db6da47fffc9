// The rectified-image window over a small project, in an offscreen MDI area, with a tool owner that
// records what the window asks of it; the window's tests and its command context's share it.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <QMdiArea>
#include <QMdiSubWindow>

#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "TQuietToolOwner.h"
#include "VantorProjectFixtures.h"
#include "imagewindows/TRectifiedImageForm.h"

namespace HandrexTesting {
class TFakeToolOwner;
}

namespace Vantor::Testing {

// World of an image pixel: 0.01 m a pixel from (1000, 5000).
Fundal::T_POINT2D CentimetreWorldOf(const Fundal::T_POINT2D& p);
// The image-to-world transform of CentimetreWorldOf from `points`.
Fundal::TRefPtr<Pictal::IGfxRotoTransImp> MakeTransform(std::initializer_list<Fundal::T_POINT2D> points);

// Calls `visit` with every entity of the drawing, in drawing order.
void ForEachEntity(Planora::ICADDrawing* drawing, const std::function<void(Planora::ICADEntity&)>& visit);
// Every entity of the drawing, in drawing order.
std::vector<TEntityTag> EntityTagsOf(Planora::ICADDrawing* drawing);
// Selects, in drawing order, the entities `pick` answers true for.
void SelectWhere(Planora::ICADDrawing* drawing, const std::function<bool(const TEntityTag&)>& pick);
// `form` in a new 900 x 700 offscreen MDI area, in a 620 x 520 subwindow, both shown and the events
// processed; the area owns the form. `sub` (optional) gets the subwindow.
std::unique_ptr<QMdiArea> ShowInMdiArea(QWidget* form, QMdiSubWindow** sub = nullptr);

// A tool owner that remembers what the window asked of it. With `real` set, the requests also go to
// the window's real tools on a real tool manager (the owner of the handlers' tests).
class TRecordingTools : public TQuietToolOwnerOf<IImageToolOwner> {
public:
  explicit TRecordingTools(bool withRealTools = false);
  ~TRecordingTools() override;

  std::vector<std::string> selected;
  bool selectActive = true, suspended = false, resumes = false, box = false;
  int blinks = 0;
  int cursorUpdates = 0, snapResets = 0;
  uint32_t lastKey = 0;
  std::vector<std::vector<uint8_t>> clicks; // every click event routed, as bytes
  std::unique_ptr<HandrexTesting::TFakeToolOwner> real;
  std::function<void()> onDoneTools; // runs when the window frees its tools

  int32_t InitTools() override;
  int32_t DoneTools() override;
  int32_t SelectToolByName(const char* name) override;
  int32_t RouteEvent(Gestra::ToolEventHdr* event) override;
  int32_t GetToolManager(Gestra::IToolManager** out) override;
  void UpdateToolCursor() override { ++cursorUpdates; }
  void ResetSnapResults() override { ++snapResets; }
  bool SelectToolActive() override { return selectActive; }
  bool SelectToolSuspended() override { return suspended; }
  bool HasSuspendedTool() override { return suspended; }
  bool ResumeSuspendedTool() override { return resumes; }
  bool HasSelectionBox() override { return box; }
  void BlinkSelectionBox() override { ++blinks; }
};

// One request to record an entity into the display list again: what the entity was at that moment.
struct TDisplayUpdate {
  uint16_t kind;
  uint32_t appId;
  uintptr_t data; // application data 0
  int32_t mode;
  bool selected;
};

// The window with its command execution recorded (answering true), and its display-list work.
class TTestRectifiedForm : public TRectifiedImageForm {
public:
  using TRectifiedImageForm::TRectifiedImageForm;
  std::vector<uint16_t> commands;
  std::vector<TDisplayUpdate> displayUpdates;
  std::vector<int32_t> rebuilds; // the modes of RebuildDisplayList
  bool ExecuteCmd(uint16_t cmdId) override {
    commands.push_back(cmdId);
    return true;
  }
  void UpdateEntityDisplay(Planora::ICADEntity* entity, int32_t mode) override;
  void RebuildDisplayList(int32_t mode) override {
    rebuilds.push_back(mode);
    TRectifiedImageForm::RebuildDisplayList(mode);
  }
};

// A project with one rectified image: 400 x 300 raster, 0.01 m a pixel, two control points, a known
// and a computed measure, and one vector of each of three kinds; the window in an offscreen MDI area.
// The steps the window announces are logged, with the owner's InitTools, DoneTools and its end.
struct TRctfdFormRig {
  VantorLib::Testing::TRectifiedRig project;
  std::vector<std::string> log;
  TRecordingTools* tools = nullptr;
  std::unique_ptr<QMdiArea> area;
  TTestRectifiedForm* form = nullptr;
  QMdiSubWindow* sub = nullptr;

  explicit TRctfdFormRig(bool georeferenced = true, bool realTools = false);
  ~TRctfdFormRig();
  TRctfdFormRig(const TRctfdFormRig&) = delete;
  TRctfdFormRig& operator=(const TRctfdFormRig&) = delete;

  uint32_t ComputedId() const;
  std::string Text(const char* label) const;
};

} // namespace Vantor::Testing
