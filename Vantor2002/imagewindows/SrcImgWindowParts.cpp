// The program's parts of the source-image window that are built apart from it: the tool owner and the
// command context with its table. While they are not built the window runs without tools or typed
// commands (every caller of these accepts null).
#include "imagewindows/TSourceImageForm.h"

namespace Vantor::SrcWindowParts {

IImageToolOwner* NewToolOwner(TSourceImageForm& /*window*/) { return nullptr; }

Ordonna::ICmdContextImp* NewCmdCtx(Ordonna::ICmdProcessor* /*processor*/, TSourceImageForm& /*window*/) {
  return nullptr;
}

void RegisterFormCmds(Ordonna::ICmdContextImp* /*context*/) {}

void UnregisterFormCmds(Ordonna::ICmdContextImp* /*context*/) {}

} // namespace Vantor::SrcWindowParts
