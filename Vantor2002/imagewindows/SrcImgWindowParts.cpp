// The program's parts of the source-image window that are built apart from it: the tool owner and the
// command context with its table.
#include "Fundal/IStdInterface.h"
#include "imagewindows/ISrcImgCmdCtx.h"
#include "imagewindows/ISrcImgFormToolsImp.h"
#include "imagewindows/TSourceImageForm.h"

namespace Vantor::SrcWindowParts {

IImageToolOwner* NewToolOwner(TSourceImageForm& window) { return new ISrcImgFormToolsImp(window); }

Ordonna::ICmdContextImp* NewCmdCtx(Ordonna::ICmdProcessor* processor, TSourceImageForm& window) {
  return new ISrcImgCmdCtx(processor, window);
}

void RegisterFormCmds(Ordonna::ICmdContextImp* context) {
  if (auto* own = Fundal::CastTo<ISrcImgCmdCtx>(context); own != nullptr) own->RegisterFormCmds();
}

void UnregisterFormCmds(Ordonna::ICmdContextImp* context) {
  if (auto* own = Fundal::CastTo<ISrcImgCmdCtx>(context); own != nullptr) own->UnregisterFormCmds();
}

} // namespace Vantor::SrcWindowParts
