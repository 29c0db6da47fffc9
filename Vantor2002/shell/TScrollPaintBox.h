// The drawing surface of an image window: a scroll area whose owner paints it and erases its
// background through two handlers, and which tells the window's tool owner (the event sink) before
// and after anything that may wipe out what the tools drew on it, so that rubber bands can be taken
// off and drawn again: a repaint sends "before paint", then (with an erase) "before erase" and
// "after erase", then paints and sends "after paint"; a scroll by the user sends "before erase"
// before the contents move and "after erase" after. Programmatic scrolling sends nothing; nothing is
// sent once the box or its owner is being destroyed.
//
// The box keeps a front image: a client-size RGB32 image that holds what the window shows. The window
// is composed into it only on request: Invalidate() marks it stale, and the next paint sends "before
// paint", erases and paints it through the handlers (with their codes) and sends "after paint";
// UpdateNow() does the same at once. Every paint then only copies the front image onto the screen.
// Direct drawing (rubber bands, snap marker, labels, handles) goes into FrontImage() and is shown with
// viewport()->update(rect), which copies without composing, so what the tools drew stays until the
// next compose, whose 2/3 bracket lets them take it off and draw it again. A new client size or a
// scroll of the contents marks the image stale.
#pragma once

#include <functional>

#include <QAbstractScrollArea>
#include <QImage>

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

  // The image to draw into directly; client-sized after the first paint.
  QImage& FrontImage() { return front_; }
  // Composes the window on the next paint.
  void Invalidate();
  // Composes and shows the window at once.
  void UpdateNow();

protected:
  void paintEvent(QPaintEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

private:
  void Compose();
  void Send(uint32_t code);
  bool Sending() const { return sink_ != nullptr && !destroying_; }
  void WatchScrollBar(QScrollBar& bar);

  Gestra::IToolManagerOwner* sink_;
  bool destroying_ = false;
  bool scrollPending_ = false;
  bool composePending_ = true;
  QImage front_;
};

} // namespace Vantor
