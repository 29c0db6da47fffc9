#include "imagewindows/RctfdToolCompletion.h"

namespace Vantor {

int32_t RctfdToolActionDone(TRectifiedImageForm&, Gestra::ITool*, Gestra::ToolNotificationHdr*) { return 1; }

int32_t RctfdSelectPickFeedback(TRectifiedImageForm&, Gestra::ITool*, Gestra::ToolNotificationHdr*) { return 1; }

} // namespace Vantor
