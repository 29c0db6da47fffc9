/*
 * Connects a rectified-image window to the command processor: the table below binds command codes
 * and names to handlers, and the context answers requests with objects taken from the window.
 * Nothing is cached here, so each request reads the window's state at that moment. An application
 * code coming down is first looked up among the context's own registered menu handlers; a match is
 * started through the processor by its first name, as if typed. Whatever is not settled here goes
 * on to the base class.
 */
#include "imagewindows/IRctfdImgCmdCtx.h"

#include <string>
#include <string_view>

#include "Contara/ITaggedValSet.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Handrex/DrawingCmdHandlers.h"
#include "Handrex/EditingCmdHandlers.h"
#include "Handrex/PhotoCmdHandlers.h"
#include "Handrex/SettingCmdHandlers.h"
#include "Handrex/ViewCmdHandlers.h"
#include "Ordonna/ICmdProcessor.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Planora/ICADDrawing.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorVectors.h"
#include "imagewindows/TRectifiedImageForm.h"
#include "shell/AppCmdProcessor.h"
#include "shell/AppMenuCmdHandlers.h"

namespace Vantor {

using Fundal::kNo;
using Fundal::kOk;

// CastTo compares the address of this member, not its text, so the member itself is the identity
// and another string with the same characters does not match.
const char* const IRctfdImgCmdCtx::ClassID = "IRctfdImgCmdCtx";

namespace {

using namespace Handrex;

// The constructor passes these rows to the base and RctfdImgCmdTable hands out the same array, so
// a row added or moved here changes both together.
constexpr TWindowCmdRow kRctfdImgRows[] = {
    CmdRow<ICHZoomIn2>(5300, "_zoomin"),
    CmdRow<ICHZoomOut2>(5301, "_zoomout"),
    CmdRow<ICHZoomWnd2>(5304, "_zoomwindow"),
    CmdRow<ICHPan>(5306, "_pan"),
    CmdRow<ICHImageCrop2>(5312, "_selectcroprect"),
    CmdRow<ICHKPoint>(5404, "_gcpoint"),
    CmdRow<ICHKMeasure>(5405, "_add_k_measure"),
    CmdRow<ICHCMeasure>(5406, "_query_measure"),
    CmdRow<ICHXLine2>(5500, "_v_xline"),
    CmdRow<ICHPoint>(5501, "_v_point"),
    CmdRow<ICHLine>(5502, "_v_line"),
    CmdRow<ICHPline>(5503, "_v_pline"),
    CmdRow<ICHPgon>(5504, "_v_pgon"),
    CmdRow<ICHRect>(5505, "_v_rect"),
    CmdRow<ICHSquare>(5506, "_v_square"),
    CmdRow<ICHSpline>(5507, "_v_spline"),
    CmdRow<ICHFreeHand>(5508, "_v_freehand"),
    CmdRow<ICHCircle2P>(5509, "_v_circle2p"),
    CmdRow<ICHCircle3P>(5510, "_v_circle3p"),
    CmdRow<ICHArc3P>(5511, "_v_arc3p"),
    CmdRow<ICHText>(5512, "_v_text"),
    CmdRow<ICHCopyObj2>(5602, "_dragcopy"),
    CmdRow<ICHMirror>(5603, "_mirror"),
    CmdRow<ICHOffset>(5604, "_offset"),
    CmdRow<ICHMove2>(5606, "_dragmove"),
    CmdRow<ICHRotate>(5607, "_rotate"),
    CmdRow<ICHScale>(5608, "_scale"),
    CmdRow<ICHStretch>(5609, "_stretch"),
    CmdRow<ICHAlign>(5615, "_align"),
    CmdRow<ICHSetZ>(5616, "_setz"),
    CmdRow<ICHSetZDef>(5617, "_setzdef"),
    CmdRow<ICHSetElev>(5618, "_setelev"),
    CmdRow<ICHSetElevDef>(5619, "_setelevdef"),
    CmdRow<ICHSetPN>(5620, "*dummy*", 0),
    CmdRow<ICHSetPNDef>(5621, "*dummy*", 0),
};

// The image's transform with a reference added, or null.
Pictal::IGfxRotoTrans* TransformOf(VantorLib::IVantorRectifiedImage* image) {
  Pictal::IGfxRotoTrans* transform = nullptr;
  if (image == nullptr || image->GetRotoTrans(&transform) != kOk) return nullptr;
  return transform;
}

// Passed through EnumCmds as the untyped user pointer: the code goes in, the name comes back. The
// name is an owned string, so it stays usable after the enumeration ends.
struct TMenuSearch {
  uint32_t code;
  std::string firstName;
};

} // namespace

std::span<const TWindowCmdRow> RctfdImgCmdTable() { return kRctfdImgRows; }

// The tool owner is read from the parameter because the base is built before window_ is bound.
// Only a reference is kept, so the window has to outlive the context.
IRctfdImgCmdCtx::IRctfdImgCmdCtx(Ordonna::ICmdProcessor* processor, TRectifiedImageForm& window)
    : IImageCmdCtx(processor, window.ToolOwner(), kRctfdImgRows), window_(window) {}

void* IRctfdImgCmdCtx::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return this;
  return IImageCmdCtx::CastTo(classId);
}

IImageToolOwner* IRctfdImgCmdCtx::ToolOwner() const { return window_.ToolOwner(); }

Pixora::IRasterImage* IRctfdImgCmdCtx::Raster() const { return window_.ImageRaster(); }

Pictal::IGfxRotoTrans* IRctfdImgCmdCtx::AcquireTransform() const { return TransformOf(window_.RectifiedImage()); }

// An empty optional means the name is not known here, which differs from a known name whose object
// is absent: that still gets a result code from the hand-out helper.
std::optional<int32_t> IRctfdImgCmdCtx::QueryWindowObject(std::string_view name, Fundal::IStdInterface** out) {
  if (name == "Drawing") return HandOut(window_.Drawing(), out);
  if (name == "Vectors") {
    VantorLib::IVantorRectifiedImage* image = window_.RectifiedImage();
    VantorLib::IVantorVectors* vectors = nullptr;
    // A failed call may have left something in the pointer, so it is set back to null before being
    // handed out.
    if (image == nullptr || image->GetVectors(&vectors) != kOk) vectors = nullptr;
    return HandOutReferenced(vectors, out);
  }
  if (name == "DocumentSettings") return HandOut(window_.DocumentSettings(), out);
  return std::nullopt;
}

int32_t IRctfdImgCmdCtx::DispatchAppCmd(uint32_t code, void* data, int32_t direction) {
  if (direction == 0 && Processor() != nullptr) {
    TMenuSearch search{code, {}};
    // Returning 0 moves on to the next entry and 1 stops at the first match, so with two matching
    // handlers the one enumerated first is started. A kOk from EnumCmds is then read as a hit.
    const auto findMenuHandler = [](const Ordonna::TCmdCtxRegEntry* entry, void* user) -> int32_t {
      auto& wanted = *static_cast<TMenuSearch*>(user);
      auto* menu = Fundal::CastTo<ICHMenuCmdBase>(entry->keptAliveHandler);
      if (menu == nullptr || menu->MenuCode() != wanted.code || menu->Refusal() == 0) return 0;
      wanted.firstName = Ordonna::FieldText(entry->name1);
      return 1;
    };
    if (EnumCmds(findMenuHandler, &search) == kOk) {
      // The apostrophe runs it over whatever handler runs now, which resumes afterwards.
      Processor()->HandleUserInput(("'" + search.firstName).c_str());
      return kOk;
    }
  }
  return IImageCmdCtx::DispatchAppCmd(code, data, direction);
}

} // namespace Vantor
