// The tool owner of a source-image window: its 14 named tools (zoom, pan, selection, the optical
// axis, both kinds of vanishing line, control points, construction lines, drag move and copy, crop and
// the grip drag) on the owner protocol both windows share (ImageFormTools.h). The window has no
// two-point read-out and no secondary display lists to clear; selecting a tool drops the stored
// selection box but keeps its colour phase and resets the snap tool. Finished cycles write the
// photograph's records with their entities (SrcToolCompletion.h).
#pragma once

#include <cstdint>

#include "imagewindows/ImageFormTools.h"

namespace Vantor {

class TSourceImageForm;

inline constexpr uint32_t kSrcToolCount = 14;

class ISrcImgFormToolsImp : public IImageFormToolsImp {
public:
  static const char* const ClassID;

  explicit ISrcImgFormToolsImp(TSourceImageForm& window);

  void* CastTo(Fundal::ClassIdRef classId) override;

protected:
  void BuildSnapTools() override;
  void BeforeToolChange() override;
  int32_t ActionDone(Gestra::ITool* tool, Gestra::ToolNotificationHdr* notification) override;
  // A box being dragged (pick flag 0) is left alone: 1.
  int32_t SelectFeedback(Gestra::ITool* tool, Gestra::ToolNotificationHdr* notification) override;
  // Only code 4, the feedback the tools send.
  bool TakesFeedback(uint32_t code) const override;
  // Kinds 0, 10, 20, 90, 300 and 500, lines always thin and a grip always drawn to its neighbours.
  int32_t DrawRequest(Gestra::ITool* tool, Gestra::ToolDrawRequestHdr* request) override;

private:
  TSourceImageForm& window_;
};

} // namespace Vantor
