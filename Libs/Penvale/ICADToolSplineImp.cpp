#include "Penvale/ICADToolSplineImp.h"

#include "Fundal/ResultCodes.h"

namespace Penvale {

using Fundal::kOk;
using Fundal::kOutOfMemory;

ICADToolSplineImp::ICADToolSplineImp() : TVertexListTool({.finishAgain = 0, .addAgain = 1}) {}

int32_t ICADToolSplineImp::PostFeedback(uint32_t reason) {
  if (!FVertices) return kOutOfMemory;
  // The entry points at the tool's own FP1: it is removed without freeing on every path.
  Contara::IPtrList::Node* temporary = nullptr;
  if (VertexCount() == 0) {
    const int32_t code = FVertices->Append(&FP1, &temporary);
    if (code != kOk) return code;
  }
  ToolDrawSpline request{
      {sizeof request, reason, kToolDrawSpline}, FVertices.get(), FP1, FP2, Gestra::kToolDrawFlagDraw};
  const int32_t code = PostDrawRequest(&request.hdr);
  if (temporary != nullptr) FVertices->RemoveNode(temporary, 0);
  return code;
}

}  // namespace Penvale
