// A fake image window: its tools and tool owner, its command context, the roto-translation of a
// georeferenced image and, in a rectified-image window, the document settings as the window sets
// them (tag 0 unsigned 1, 1 and 2 the default Z and elevation 0.0, 3 the offset distance 1.0, 4 and 5
// the default and applied PN +1). The window also answers the application commands the handlers
// send, as the program's windows do (the source-image window answers 1 to every one):
//   579 selects "_v_circle2p", 580 "_v_circle3p"; 706 logs "ApplyPN(<tag 5>)"; 668 logs
//   "CloseFigure"; 207 logs "DeleteSelected"; other codes answer 1.
#pragma once

#include "Contara/ITaggedValSetImp.h"
#include "Fundal/TOwnedPtr.h"
#include "Handrex/testing/TFakeImgCmdCtx.h"
#include "Handrex/testing/TFakeToolOwner.h"
#include "Handrex/testing/TQuarterTurn.h"

namespace HandrexTesting {

class TFakeImageWindow {
 public:
  TFakeImageWindow(TWindowKind kind, bool georeferenced, OrdonnaTesting::TCallLog* log, TImageSize imageSize);
  // Unregisters the window's commands and leaves the root (its handlers end), then frees the context,
  // the tools and the rest.
  ~TFakeImageWindow();
  TFakeImageWindow(const TFakeImageWindow&) = delete;
  TFakeImageWindow& operator=(const TFakeImageWindow&) = delete;

  int32_t ExecAppCmd(uint32_t code);
  // Registers a command of the window from its definition, driving `tool`, and makes its kept-alive
  // handler; answers its id, 0 when the registration failed.
  uint16_t RegisterKeptAlive(const char* definition, Ordonna::TCmdHandlerFactory factory, const char* tool,
                             Ordonna::ICmdProcessor* processor);
  // A mouse event of the window at the image point (x, y) (type 0 press, 1 move, 2 release), routed
  // through the tool owner as the paint box routes it; `button` the button pressed, released or held.
  int32_t Mouse(uint32_t type, double x, double y, uint32_t button);
  // The double of a settings tag (0 when missing).
  double SettingReal(uint32_t tag);
  int32_t SettingInt(uint32_t tag);

  const TWindowKind kind;
  OrdonnaTesting::TCallLog* const log;
  Fundal::TOwnedPtr<Contara::ITaggedValSetImp> settings;  // rectified-image window only
  Fundal::TOwnedPtr<TQuarterTurn> rotoTrans;              // georeferenced image only
  TFakeToolOwner owner;
  Fundal::TOwnedPtr<TFakeImgCmdCtx> ctx;
};

}  // namespace HandrexTesting
