// What the command contexts of both image windows share. A window's context is a child of the
// application's root context: it registers the window's tool-driven commands (each handler bound by
// name to one tool of the window), hands the running handlers the window's objects by name, selects
// tools, feeds typed points to the active tool as clicks, and brings the window back to "_select" when
// a command ends. While the window is active its context is the root's active child, so a typed name
// is looked up in the window's registrations before the root's.
//
// A window's context supplies its command table, its tool owner, its image-to-world transform (none
// on a photograph) and the objects it hands out besides "ToolManager" and "RotoTranslation".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Ordonna/ICmdContextImp.h"

namespace Gestra {
class IToolManager;
}
namespace Pictal {
class IGfxRotoTrans;
}
namespace Pixora {
class IRasterImage;
}

namespace Vantor {

class IImageToolOwner;
enum class TImageWindowKind : uint8_t; // shell/TMainForm.h

// A row of a window's command table: the id of the command's definition in the command tables, the
// handler's factory, the name of the window's tool the handler drives ("*dummy*" for none), and
// whether the handler is made at registration and kept alive (1) or made for each run (0).
struct TWindowCmdRow {
  uint32_t messageId;
  Ordonna::TCmdHandlerFactory factory;
  const char* toolName;
  uint8_t keepAlive;
};

// Whether `table` holds the command that the application's table binds to the menu id `cmdId` (the same
// definition in the command tables).
bool OffersMenuCmd(std::span<const TWindowCmdRow> table, uint16_t cmdId);
// Which kind of image window offers the menu command `cmdId`: the photo's or the rectified image's
// when only that one's table holds it, else either.
TImageWindowKind OfferingImageWindow(uint16_t cmdId);
// Installs OfferingImageWindow as the main window's ImageWindowOffering.
void InstallImageWindowOffering();

template <class Handler>
constexpr TWindowCmdRow CmdRow(uint32_t messageId, const char* toolName, uint8_t keepAlive = 1) {
  return {messageId, &Handler::CreateHandler, toolName, keepAlive};
}

class IImageCmdCtx : public Ordonna::ICmdContextImp {
public:
  static const char* const ClassID;

  // Holds a reference on the tool manager of `tools` (none without an owner). The window and its
  // owner outlive the context; the processor is the tree's and is not held.
  IImageCmdCtx(Ordonna::ICmdProcessor* processor, IImageToolOwner* tools, std::span<const TWindowCmdRow> table);
  ~IImageCmdCtx() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  // Names compared with regard to case: "ToolManager", "RotoTranslation" and the window's own
  // (QueryWindowObject), each with a reference added (kOk), or kNo with a null interface when the
  // window lacks the object. Other names are the parent's (kInvalidArg without one). Null name or out
  // pointer: kInvalidArg, the out pointer cleared when given.
  int32_t QueryInterfaceByName(const char* name, Fundal::IStdInterface** out) override;
  // The tool owner's SelectToolByName; kFailed without an owner. A tool that edits the selection while
  // nothing is selected is not selected: the command line says so and the answer is kNo.
  int32_t SelectTool(const char* toolName) override;
  // The point as an 84-byte click record (type 3, left button) to the tool owner's RouteTypedClick: with
  // Ordonna::kClickLogic, x and y are image coordinates and the world point's x, y are their transform
  // (z kept); without, the point is a world point and the image point its inverse transform, and its
  // view word 1 says so (Gestra::kViewRealTyped). Without a transform both stay as given. The device
  // point is the image point truncated toward zero and kept to the 32-bit range (NaN gives 0). Null
  // point: kInvalidArg; without an owner kFailed.
  // A point that is a place (no Ordonna::kClickValue) is judged by its pixel, and refused (the command
  // line says why; the answer is Ordonna::kClickRefused) where that pixel lies more than the image's
  // width or height beyond its edges (naming the point as typed, how far off it lies and the image's
  // size), or, typed in world coordinates, where the georeference takes no pixel on the image's side of
  // its fold there (a bilinear map's other sheet).
  int32_t SimulateClick(const Fundal::T_POINT3D* point, int32_t flag) override;
  // With no other handler running again (flag 0), "_select" when the tool manager asks for it. kOk.
  int32_t CmdHandlerTerminated(Ordonna::TCmdCtxRegEntry* entry, int32_t flag) override;

  // Registers every row whose definition the current command tables hold; a kept-alive row's handler
  // is made at once when its registration succeeds. kOk.
  int32_t RegisterFormCmds();
  // Every registration of this context goes, with its kept-alive handler.
  int32_t UnregisterFormCmds();

protected:
  virtual IImageToolOwner* ToolOwner() const = 0;
  // The image-to-world transform with a reference added for the caller; null for none.
  virtual Pictal::IGfxRotoTrans* AcquireTransform() const = 0;
  // The window's raster (no reference added); null without one.
  virtual Pixora::IRasterImage* Raster() const = 0;
  // The window's own objects by name: the answer, or none for a name that is not the window's.
  virtual std::optional<int32_t> QueryWindowObject(std::string_view /*name*/, Fundal::IStdInterface** /*out*/) {
    return std::nullopt;
  }
  Ordonna::ICmdProcessor* Processor() const { return processor_; }

  // Hands out an object that already carries the caller's reference: kNo when there is none.
  static int32_t HandOutReferenced(Fundal::IStdInterface* held, Fundal::IStdInterface** out);
  // Hands out an object of the window with a reference added.
  static int32_t HandOut(Fundal::IStdInterface* object, Fundal::IStdInterface** out);

private:
  // Prints `text` as a line of the command line's history.
  void Say(const std::string& text);
  // Whether the pixel `image` of the point typed as `typed` lies farther off the window's raster than
  // its own size; says so with message `messageId` (the typed point, how far off, the raster's size).
  bool RefusedOffImage(const Fundal::T_POINT2D& image, const Fundal::T_POINT2D& typed, uint32_t messageId);
  // Whether the world point `world`, whose inverse is `image` (`mapped` false: none), has no pixel on
  // the image's sheet of `transform`; says so.
  bool RefusedPastFold(Pictal::IGfxRotoTrans& transform, bool mapped, const Fundal::T_POINT2D& image,
                       const Fundal::T_POINT2D& world);

  Ordonna::ICmdProcessor* processor_;
  std::span<const TWindowCmdRow> table_;
  Gestra::IToolManager* toolManager_ = nullptr;
};

} // namespace Vantor
