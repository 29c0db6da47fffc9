#include "shell/AppIdle.h"

#include <memory>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace Vantor {

namespace {

// Lives as a child of the application object, made on the first installation.
class TIdleWatcher : public QObject {
public:
  explicit TIdleWatcher(QCoreApplication* application) : QObject(application) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { RunHandler(); });
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                     [this] { QueueDrained(); });
    application->installEventFilter(this);
  }

  const void* owner = nullptr;
  TAppIdleHandler handler;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &timer_ && !IsPainting(event->type())) activity_ = true;
    return false;
  }

private:
  // Painting follows from other events and changes no state: counting it would let an idle handler
  // that repaints something wake itself for ever.
  static bool IsPainting(QEvent::Type type) {
    return type == QEvent::Paint || type == QEvent::UpdateRequest || type == QEvent::UpdateLater;
  }

  void QueueDrained() {
    if (!activity_ || !handler) return;
    activity_ = false;
    timer_.start(0);
  }

  // A handler that runs an event loop (a message box, a wait) would otherwise be entered again from
  // inside it, once per idle moment of that loop, until the stack gives out. The moment is kept for
  // after the loop: the handler runs again once it has returned.
  void RunHandler() {
    if (!handler) return;
    if (running_) {
      missed_ = true;
      return;
    }
    bool done = true;
    // A copy: the handler may replace itself.
    const TAppIdleHandler running = handler;
    running_ = true;
    missed_ = false;
    {
      const std::unique_ptr<bool, void (*)(bool*)> clear(&running_, [](bool* flag) { *flag = false; });
      running(done);
    }
    if (!done || missed_) timer_.start(missed_ ? 0 : kStayAwakeMs);
  }

  QTimer timer_;
  bool activity_ = true;
  bool running_ = false;
  bool missed_ = false;
};

QPointer<TIdleWatcher>& Watcher() {
  static QPointer<TIdleWatcher> watcher;
  return watcher;
}

} // namespace

void SetAppIdleHandler(const void* owner, TAppIdleHandler handler) {
  QPointer<TIdleWatcher>& watcher = Watcher();
  if (watcher.isNull()) watcher = new TIdleWatcher(QCoreApplication::instance());
  watcher->owner = owner;
  watcher->handler = std::move(handler);
}

void RemoveAppIdleHandler(const void* owner) {
  QPointer<TIdleWatcher>& watcher = Watcher();
  if (watcher.isNull() || watcher->owner != owner) return;
  watcher->owner = nullptr;
  watcher->handler = nullptr;
}

} // namespace Vantor
