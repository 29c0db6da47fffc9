#include "shell/TScrollPaintBox.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include "Gestra/IToolManagerOwner.h"
#include "Gestra/ToolRecords.h"

namespace Vantor {

TScrollPaintBox::TScrollPaintBox(QWidget* owner, Gestra::IToolManagerOwner* sink)
    : QAbstractScrollArea(owner), sink_(sink) {
  setFocusPolicy(Qt::StrongFocus);
  WatchScrollBar(*horizontalScrollBar());
  WatchScrollBar(*verticalScrollBar());
}

TScrollPaintBox::~TScrollPaintBox() { destroying_ = true; }

void TScrollPaintBox::Send(uint32_t code) {
  Gestra::ToolEventDocDisplay event{{sizeof(Gestra::ToolEventDocDisplay), Gestra::kToolEventDocDisplay}, code};
  sink_->RouteEvent(&event.hdr);
}

// A user's scroll action comes before the bar's value changes (Qt scrolls the contents on the value
// change, before this box hears of it); an action that leaves the value as it is closes its pair at
// once. setValue emits no action, so programmatic scrolling and the slider's release send nothing.
void TScrollPaintBox::WatchScrollBar(QScrollBar& bar) {
  connect(&bar, &QAbstractSlider::actionTriggered, this, [this, &bar](int action) {
    if (!Sending() || action == QAbstractSlider::SliderNoAction) return;
    Send(Gestra::kToolDocBeforeErase);
    if (bar.sliderPosition() == bar.value())
      Send(Gestra::kToolDocAfterErase);
    else
      scrollPending_ = true;
  });
  connect(&bar, &QAbstractSlider::valueChanged, this, [this] {
    if (!scrollPending_) return;
    scrollPending_ = false;
    if (Sending()) Send(Gestra::kToolDocAfterErase);
  });
}

void TScrollPaintBox::paintEvent(QPaintEvent* event) {
  if (destroying_) return QAbstractScrollArea::paintEvent(event);
  QPainter canvas(viewport());
  canvas.setFont(font());
  canvas.setBrush(palette().window());
  const bool sending = Sending();
  if (sending) {
    Send(Gestra::kToolDocBeforePaint);
    Send(Gestra::kToolDocBeforeErase);
  }
  if (sending && OnEraseBackground)
    OnEraseBackground(*this, canvas);
  else
    canvas.fillRect(event->rect(), palette().window());
  if (sending) Send(Gestra::kToolDocAfterErase);
  if (OnPaint) OnPaint(*this, canvas);
  if (sending) Send(Gestra::kToolDocAfterPaint);
}

} // namespace Vantor
