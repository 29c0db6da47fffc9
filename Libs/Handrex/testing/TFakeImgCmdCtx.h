// The command context of a fake image window, as the program's window contexts behave:
// - QueryInterfaceByName (names compared with regard to case): "ToolManager" the window's manager;
//   "RotoTranslation" the image's roto-translation (1 when the image has none); in a rectified-image
//   window "DocumentSettings"; each with a reference added. Other names go to the parent; null
//   pointers answer 10.
// - SelectTool: the tool owner's SelectToolByName.
// - SimulateClick (null: 10): an 84-byte click record (type 3, left button) with the image point, the
//   world point through the roto-translation (flag bit kClickLogic: x and y are image coordinates, z
//   kept; clear: real coordinates, the image point by the inverse), device x and y the image point
//   truncated toward zero and kept to the 32-bit range, routed through the owner. Logged as
//   "Click(d=x,y l=x,y r=x,y,z|flag)".
// - CmdHandlerTerminated with flag 0: "_select" when the manager's QueryAfterCommand answers 1 (unless
//   selectsAfterCommand is cleared: a window that leaves its tool active).
// - DispatchAppCmd: the rectified-image context routes as the base does; the source-image context
//   answers 1.
// - QueryDataValue: the source-image context answers "ImageWidth" and "ImageHeight" (without regard
//   to case), and "FrameWidth" and "FrameHeight" when `frame` is set.
#pragma once

#include "Handrex/testing/TWindowCmdTables.h"
#include "Ordonna/ICmdContextImp.h"
#include "Ordonna/testing/TCallLog.h"

#include <cstdint>

namespace Contara {
class ITaggedValSet;
}
namespace Parlex {
class IMessageLoader;
}

namespace HandrexTesting {

class TFakeToolOwner;
class TQuarterTurn;

struct TImageSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

class TFakeImgCmdCtx : public Ordonna::ICmdContextImp {
 public:
  // Holds references on the roto-translation and the settings (either may be null); the owner is
  // the window's.
  TFakeImgCmdCtx(TWindowKind kind, TFakeToolOwner* owner, OrdonnaTesting::TCallLog* log,
                 TQuarterTurn* rotoTrans, Contara::ITaggedValSet* settings, TImageSize imageSize);
  ~TFakeImgCmdCtx() override;

  int32_t QueryInterfaceByName(const char* name, Fundal::IStdInterface** out) override;
  int32_t SelectTool(const char* toolName) override;
  int32_t SimulateClick(const Fundal::T_POINT3D* point, int32_t flag) override;
  int32_t DispatchAppCmd(uint32_t code, void* data, int32_t direction) override;
  int32_t CmdHandlerTerminated(Ordonna::TCmdCtxRegEntry* entry, int32_t flag) override;
  int32_t QueryDataValue(const char* key, void* out) override;

  // Registers the window's table from the definitions of `cmdTables`: a row whose definition is
  // missing is skipped; a kept-alive row's handler is made at once.
  void RegisterFormCmds(Parlex::IMessageLoader* cmdTables, Ordonna::ICmdProcessor* processor);

  bool selectsAfterCommand = true;
  // The original a photo was cut from, which the source-image context answers as "FrameWidth" and
  // "FrameHeight" when it has a size (0 x 0: none).
  TImageSize frame{};

 private:
  TWindowKind kind_;
  TFakeToolOwner* owner_;
  OrdonnaTesting::TCallLog* log_;
  TQuarterTurn* rotoTrans_;
  Contara::ITaggedValSet* settings_;
  TImageSize imageSize_;
};

// An image coordinate as a device coordinate: truncated toward zero, kept to the 32-bit range (0 for
// NaN).
int32_t DeviceCoordinate(double value);

}  // namespace HandrexTesting
