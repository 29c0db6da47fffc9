// What the image windows ask of the machine besides Qt, behind small interfaces so that tests can
// drive them: a millisecond clock and a probe for input waiting in the event queue.
#pragma once

#include <cstdint>

namespace Vantor {

class IClock {
public:
  virtual ~IClock() = default;
  // Milliseconds of a monotonic clock; wraps around after 2^32.
  virtual uint32_t NowMs() = 0;
};

class IInputProbe {
public:
  virtual ~IInputProbe() = default;
  virtual bool KeyPending() = 0;
  virtual bool MousePending() = 0;
};

// The program's clock: the steady clock.
IClock& SystemClock();
// Qt gives no look at waiting events without taking them, so the program's probe sees none: a preview
// replay then runs to its end, as a plain one does.
IInputProbe& NoInputProbe();

} // namespace Vantor
