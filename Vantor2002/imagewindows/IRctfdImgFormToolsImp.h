// The tool owner of a rectified-image window: its 36 named tools on the owner protocol both windows
// share (ImageFormTools.h), its snap tool and grip mover, the two-point read-out kept in step with the
// active tool and its phase, and its rubber bands and finished cycles handed to their handlers
// (RubberBands.h, RctfdToolCompletion.h).
#pragma once

#include <cstdint>

#include "imagewindows/ImageFormTools.h"
#include "imagewindows/TRectifiedImageForm.h"

namespace Vantor {

inline constexpr uint32_t kRctfdToolCount = 36;

class IRctfdImgFormToolsImp : public IImageFormToolsImp {
public:
  static const char* const ClassID;

  explicit IRctfdImgFormToolsImp(TRectifiedImageForm& window);

  void* CastTo(Fundal::ClassIdRef classId) override;

protected:
  void BuildSnapTools() override;
  // The read-out cleared, the selection box forgotten, the previews with every secondary list cleared.
  void BeforeToolChange() override;
  int32_t ActionDone(Gestra::ITool* tool, Gestra::ToolNotificationHdr* notification) override;
  int32_t SelectFeedback(Gestra::ITool* tool, Gestra::ToolNotificationHdr* notification) override;
  int32_t DrawRequest(Gestra::ITool* tool, Gestra::ToolDrawRequestHdr* request) override;
  void ClearReadout() override;
  void ShowReadout(const Fundal::T_POINT2D& p1, const Fundal::T_POINT2D& p2, bool angleOff) override;

private:
  TRectifiedImageForm& window_;
};

} // namespace Vantor
