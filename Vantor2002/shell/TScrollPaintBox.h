// The drawing surface of an image window: a scroll area whose owner paints it and erases its
// background through two handlers, and which tells the window's tool owner (the event sink) before
// and after anything that may wipe out what the tools drew on it, so that rubber bands can be taken
// off and drawn again: a repaint sends "before paint", then (with an erase) "before erase" and
// "after erase", then paints and sends "after paint"; a scroll by the user sends "before erase"
// before the contents move and "after erase" after. Programmatic scrolling sends nothing; nothing is
// sent once the box or its owner is being destroyed.
#pragma once

#include <functional>

#include <QAbstractScrollArea>

namespace Gestra {
class IToolManagerOwner;
}

class QPainter;
class QScrollBar;

namespace Vantor {

class TScrollPaintBox : public QAbstractScrollArea {
public:
  using THandler = std::function<void(TScrollPaintBox& sender, QPainter& canvas)>;

  // A focusable box inside `owner`; `sink` may be null (no events, no erase handler call).
  TScrollPaintBox(QWidget* owner, Gestra::IToolManagerOwner* sink);
  ~TScrollPaintBox() override;

  Gestra::IToolManagerOwner* EventSink() const { return sink_; }
  void SetEventSink(Gestra::IToolManagerOwner* sink) { sink_ = sink; }
  // The owner calls it first thing in its destructor: from then on the box only does the default.
  void OwnerDestroying() { destroying_ = true; }

  THandler OnPaint;
  THandler OnEraseBackground;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void Send(uint32_t code);
  bool Sending() const { return sink_ != nullptr && !destroying_; }
  void WatchScrollBar(QScrollBar& bar);

  Gestra::IToolManagerOwner* sink_;
  bool destroying_ = false;
  bool scrollPending_ = false;
};

} // namespace Vantor
