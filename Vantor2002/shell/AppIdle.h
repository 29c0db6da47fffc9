// The application's idle moment, as the class library offers it, on Qt's event loop: the installed
// handler runs once each time the queue has drained after other events. An application-wide event
// filter notes that something happened (every event except painting and the idle timer's own); when
// the event loop is about to block waiting with something noted, a 0-ms single-shot timer is armed,
// whose expiry, after everything queued so far, runs the handler. A handler that answers `done` =
// false asks to be called again without other events: it gets a short timer (kStayAwakeMs), never a
// spin. The handler is never run from inside another event's processing, nor from inside an event
// loop it runs itself (a message box, a wait): an idle moment of that loop is kept and the handler runs
// once more after it has returned. User-interface thread only; needs the application object.
#pragma once

#include <functional>

namespace Vantor {

// `done` enters true; the handler sets it to false to be called again soon.
using TAppIdleHandler = std::function<void(bool& done)>;

inline constexpr int kStayAwakeMs = 10;

// Makes `handler` the application's one idle handler, replacing any other; `owner` names it for
// RemoveAppIdleHandler.
void SetAppIdleHandler(const void* owner, TAppIdleHandler handler);
// Removes the handler when `owner` installed the current one; otherwise nothing changes.
void RemoveAppIdleHandler(const void* owner);

} // namespace Vantor
