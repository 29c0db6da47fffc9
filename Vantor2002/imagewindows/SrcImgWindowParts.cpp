// The program's parts of the source-image window that are built apart from it: the tool owner and the
// command context with its table.
#include "imagewindows/ISrcImgCmdCtx.h"
#include "imagewindows/ISrcImgFormToolsImp.h"
#include "imagewindows/TSourceImageForm.h"

namespace Vantor::SrcWindowParts {

IImageToolOwner* NewToolOwner(TSourceImageForm& window) { return new ISrcImgFormToolsImp(window); }

IImageCmdCtx* NewCmdCtx(Ordonna::ICmdProcessor* processor, TSourceImageForm& window) {
  return new ISrcImgCmdCtx(processor, window);
}

} // namespace Vantor::SrcWindowParts
