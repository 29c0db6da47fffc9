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

void TScrollPaintBox::Invalidate() {
  composePending_ = true;
  viewport()->update();
}

void TScrollPaintBox::UpdateNow() {
  composePending_ = true;
  viewport()->repaint();
}

void TScrollPaintBox::scrollContentsBy(int, int) { Invalidate(); }

// The tools hear each code with no painter open on the front image, so that they can draw into it.
void TScrollPaintBox::Compose() {
  QPainter canvas;
  auto begin = [&] {
    canvas.begin(&front_);
    canvas.setFont(font());
    canvas.setBrush(palette().window());
  };
  const bool sending = Sending();
  if (sending) {
    Send(Gestra::kToolDocBeforePaint);
    Send(Gestra::kToolDocBeforeErase);
  }
  begin();
  if (sending && OnEraseBackground)
    OnEraseBackground(*this, canvas);
  else
    canvas.fillRect(front_.rect(), palette().window());
  canvas.end();
  if (sending) Send(Gestra::kToolDocAfterErase);
  if (OnPaint) {
    begin();
    OnPaint(*this, canvas);
    canvas.end();
  }
  if (sending) Send(Gestra::kToolDocAfterPaint);
}

void TScrollPaintBox::paintEvent(QPaintEvent* event) {
  if (destroying_) return QAbstractScrollArea::paintEvent(event);
  const QSize client = viewport()->size();
  if (front_.size() != client) {
    front_ = QImage(client, QImage::Format_RGB32);
    composePending_ = true;
  }
  if (front_.isNull()) return; // an empty client, or no memory for its image
  if (composePending_) {
    composePending_ = false;
    Compose();
  }
  QPainter screen(viewport());
  screen.setCompositionMode(QPainter::CompositionMode_Source);
  screen.drawImage(event->rect(), front_, event->rect());
}

} // namespace Vantor
