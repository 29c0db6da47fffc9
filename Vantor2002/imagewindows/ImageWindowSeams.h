// What the image windows ask of the machine besides Qt, behind small interfaces so that tests can
// drive them: a millisecond clock and a probe for input waiting in the event queue.
#pragma once

#include <cstdint>
#include <functional>

namespace Vantor {

class IClock {
public:
  virtual ~IClock() = default;
  // Milliseconds of a monotonic clock; wraps around after 2^32.
  virtual uint32_t NowMs() = 0;
  // Calls `fire` once, from the event loop, after `ms` milliseconds; answers a non-zero id.
  virtual uint32_t StartTimer(uint32_t ms, std::function<void()> fire) = 0;
  // A timer not yet fired never fires; an unknown id is ignored.
  virtual void CancelTimer(uint32_t id) = 0;
};

class IInputProbe {
public:
  virtual ~IInputProbe() = default;
  virtual bool KeyPending() = 0;
  virtual bool MousePending() = 0;
};

// The program's clock: the steady clock, timers on Qt's event loop.
IClock& SystemClock();
// Qt gives no look at waiting events without taking them, so the program's probe sees none: a preview
// replay then runs to its end, as a plain one does.
IInputProbe& NoInputProbe();

} // namespace Vantor
