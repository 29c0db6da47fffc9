#include "imagewindows/RubberBands.h"

namespace Vantor {

int32_t HandleRubberBand(TBaseImageForm&, TSelectionBoxState&, Gestra::ITool*, Gestra::ToolDrawRequestHdr*) {
  return 1;
}

void DrawStoredSelectionBox(TBaseImageForm&, TSelectionBoxState&) {}

} // namespace Vantor
