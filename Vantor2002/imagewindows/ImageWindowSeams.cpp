#include "imagewindows/ImageWindowSeams.h"

#include <chrono>
#include <map>

#include <QTimer>

namespace Vantor {

namespace {

class TSteadyClock final : public IClock {
public:
  uint32_t NowMs() override {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
  }
  uint32_t StartTimer(uint32_t ms, std::function<void()> fire) override {
    const uint32_t id = ++lastId_ == 0 ? ++lastId_ : lastId_;
    auto* timer = new QTimer();
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, [this, id, fire = std::move(fire)] {
      CancelTimer(id); // frees the timer after this call returns
      fire();
    });
    timers_[id] = timer;
    timer->start(static_cast<int>(ms));
    return id;
  }
  void CancelTimer(uint32_t id) override {
    const auto found = timers_.find(id);
    if (found == timers_.end()) return;
    found->second->stop();
    found->second->deleteLater();
    timers_.erase(found);
  }

private:
  uint32_t lastId_ = 0;
  std::map<uint32_t, QTimer*> timers_;
};

class TNoInput final : public IInputProbe {
public:
  bool KeyPending() override { return false; }
  bool MousePending() override { return false; }
};

} // namespace

IClock& SystemClock() {
  static TSteadyClock clock;
  return clock;
}

IInputProbe& NoInputProbe() {
  static TNoInput probe;
  return probe;
}

} // namespace Vantor
