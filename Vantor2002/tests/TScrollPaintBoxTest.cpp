#include "shell/TScrollPaintBox.h"

#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "TQuietToolOwner.h"
#include "TestBasics.h"

namespace Vantor {
namespace {

// Records the display codes it receives and, into the same log, what the box's handlers do.
class TDisplayRecorder : public TQuietToolOwner {
public:
  std::vector<std::string> log;

  int32_t RouteEvent(Gestra::ToolEventHdr* event) override {
    EXPECT_EQ(event->size, sizeof(Gestra::ToolEventDocDisplay));
    EXPECT_EQ(event->type, Gestra::kToolEventDocDisplay);
    log.push_back(std::to_string(reinterpret_cast<Gestra::ToolEventDocDisplay*>(event)->code));
    return 0;
  }
};

struct TBoxRig {
  explicit TBoxRig(bool withSink, bool withErase = true)
      : box(new TScrollPaintBox(&owner, withSink ? &sink : nullptr)) {
    box->OnPaint = [this](TScrollPaintBox& sender, QPainter&) {
      EXPECT_EQ(&sender, box);
      sink.log.push_back("paint");
    };
    if (withErase) box->OnEraseBackground = [this](TScrollPaintBox&, QPainter&) { sink.log.push_back("erase"); };
    box->resize(200, 100);
    box->verticalScrollBar()->setRange(0, 1000);
    box->verticalScrollBar()->setPageStep(50);
    owner.show();
    QCoreApplication::processEvents();
    sink.log.clear();
  }
  std::vector<std::string> Repaint() {
    sink.log.clear();
    box->UpdateNow();
    return sink.log;
  }

  TDisplayRecorder sink;
  QWidget owner;
  TScrollPaintBox* box;
};

using TLog = std::vector<std::string>;

TEST(TScrollPaintBoxPaint, BracketsTheEraseAndThePaintForTheTools) {
  struct Case {
    const char* name;
    bool sink;
    bool erase;
    TLog expected;
  };
  const Case cases[] = {
      {"SinkAndEraseHandler", true, true, {"2", "0", "erase", "1", "paint", "3"}},
      {"SinkWithoutEraseHandler", true, false, {"2", "0", "1", "paint", "3"}},
      {"NoSinkNoEraseCall", false, true, {"paint"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBoxRig rig(c.sink, c.erase);
    EXPECT_EQ(rig.Repaint(), c.expected);
  }
}

TEST(TScrollPaintBoxScroll, OnlyTheUsersScrollingIsBracketed) {
  TBoxRig rig(/*withSink=*/true);
  QScrollBar& bar = *rig.box->verticalScrollBar();
  bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(rig.sink.log, (TLog{"0", "1"}));
  EXPECT_GT(bar.value(), 0);
  // A drag of the thumb: a pair per move, nothing at the release.
  rig.sink.log.clear();
  bar.setSliderDown(true);
  bar.setSliderPosition(300);
  bar.setSliderPosition(310);
  bar.setSliderDown(false);
  EXPECT_EQ(rig.sink.log, (TLog{"0", "1", "0", "1"}));
  // An action at the end of the range scrolls nothing but still closes its pair.
  bar.setValue(bar.maximum());
  rig.sink.log.clear();
  bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(rig.sink.log, (TLog{"0", "1"}));
  // The program's own scrolling sends nothing.
  rig.sink.log.clear();
  bar.setValue(20);
  rig.box->horizontalScrollBar()->setRange(0, 10);
  rig.box->horizontalScrollBar()->setValue(5);
  EXPECT_TRUE(rig.sink.log.empty());
}

constexpr QRgb kBlack = 0xFF000000;

// A rig whose owner paints the front image white.
struct TWhiteBoxRig : TBoxRig {
  TWhiteBoxRig() : TBoxRig(/*withSink=*/true, /*withErase=*/false) {
    box->OnPaint = [](TScrollPaintBox&, QPainter& canvas) { canvas.fillRect(canvas.window(), Qt::white); };
    box->UpdateNow();
    sink.log.clear();
  }
  QRgb Shown(QPoint at) const { return box->viewport()->grab().toImage().pixel(at); }
};

TEST(TScrollPaintBoxFrontImage, OnlyAnInvalidatedPaintComposes) {
  TWhiteBoxRig rig;
  EXPECT_EQ(rig.box->FrontImage().size(), rig.box->viewport()->size());
  EXPECT_EQ(rig.box->FrontImage().format(), QImage::Format_RGB32);
  // A paint Qt asks for (exposure, a shown region) copies without a word to the tools.
  rig.box->viewport()->repaint();
  EXPECT_TRUE(rig.sink.log.empty());
  rig.box->Invalidate();
  EXPECT_TRUE(rig.sink.log.empty()); // not before the paint
  QCoreApplication::processEvents();
  EXPECT_EQ(rig.sink.log, (TLog{"2", "0", "1", "3"}));
  rig.sink.log.clear();
  rig.box->viewport()->repaint();
  EXPECT_TRUE(rig.sink.log.empty()); // composed once per request
}

TEST(TScrollPaintBoxFrontImage, ANewSizeOrAScrollComposesAgain) {
  TWhiteBoxRig rig;
  rig.box->resize(260, 140);
  QCoreApplication::processEvents();
  EXPECT_EQ(rig.sink.log, (TLog{"2", "0", "1", "3"}));
  EXPECT_EQ(rig.box->FrontImage().size(), rig.box->viewport()->size());
  rig.sink.log.clear();
  rig.box->verticalScrollBar()->setValue(40);
  QCoreApplication::processEvents();
  EXPECT_EQ(rig.sink.log, (TLog{"2", "0", "1", "3"}));
}

TEST(TScrollPaintBoxFrontImage, DirectDrawingIsShownAndKeptByPlainPaints) {
  TWhiteBoxRig rig;
  rig.box->FrontImage().setPixel(20, 10, kBlack);
  rig.box->viewport()->update(QRect(20, 10, 1, 1));
  QCoreApplication::processEvents();
  EXPECT_EQ(rig.Shown(QPoint(20, 10)), kBlack);
  EXPECT_EQ(rig.Shown(QPoint(21, 10)), kWhite);
  // Composing paints the window anew: a drawing nobody redraws is gone.
  rig.box->UpdateNow();
  EXPECT_EQ(rig.Shown(QPoint(20, 10)), kWhite);
}

// A tool with XOR feedback takes it off at "before paint" and draws it again at "after paint", so the
// compose leaves exactly one copy of it; without the bracket it would be lost or, drawn twice, erased.
class TXorTool : public TDisplayRecorder {
public:
  TScrollPaintBox* box = nullptr;
  void Toggle() {
    QPainter painter(&box->FrontImage());
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(QRect(30, 20, 10, 5), Qt::white);
  }
  int32_t RouteEvent(Gestra::ToolEventHdr* event) override {
    const int32_t code = reinterpret_cast<Gestra::ToolEventDocDisplay*>(event)->code;
    if (code == Gestra::kToolDocBeforePaint || code == Gestra::kToolDocAfterPaint) Toggle();
    return TDisplayRecorder::RouteEvent(event);
  }
};

TEST(TScrollPaintBoxFrontImage, XorFeedbackSurvivesACompose) {
  TWhiteBoxRig rig;
  TXorTool tool;
  tool.box = rig.box;
  rig.box->SetEventSink(&tool);
  tool.Toggle();
  rig.box->viewport()->update();
  QCoreApplication::processEvents();
  EXPECT_EQ(rig.Shown(QPoint(30, 20)), kBlack);
  for (int i = 0; i < 2; ++i) {
    rig.box->UpdateNow();
    EXPECT_EQ(rig.box->FrontImage().pixel(30, 20), kBlack);
    EXPECT_EQ(rig.box->FrontImage().pixel(39, 24), kBlack);
    EXPECT_EQ(rig.box->FrontImage().pixel(40, 24), kWhite);
    EXPECT_EQ(rig.Shown(QPoint(35, 22)), kBlack);
  }
  rig.box->SetEventSink(nullptr);
}

TEST(TScrollPaintBoxDestroy, NothingReachesTheSinkOnceTheOwnerIsGoing) {
  TBoxRig rig(/*withSink=*/true);
  rig.box->OwnerDestroying();
  EXPECT_TRUE(rig.Repaint().empty());
  rig.box->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_TRUE(rig.sink.log.empty());
  delete rig.box;
  EXPECT_TRUE(rig.sink.log.empty());
}

} // namespace
} // namespace Vantor
