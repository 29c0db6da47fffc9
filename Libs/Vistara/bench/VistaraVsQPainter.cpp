// The benchmark scene's 10^6 segments, all in the image, drawn into a 4000 x 3000 RGB32 image with
// a one-pixel pen and no antialiasing: ours replays the recorded display list through a renderer
// that batches the lines between pen changes into QPainter::drawLines, as the program's renderer
// does; the peer draws the same lines from one vector with one drawLines. Prints the medians, the
// ratio ours/peer and whether both images came out the same.
#include "VistaraBenchScene.h"

#include "Fundal/IStdInterfaceImp.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/testing/TComparison.h"
#include "Vistara/IDisplayListImp.h"
#include "Vistara/IDisplayListRender.h"

#include <QImage>
#include <QLine>
#include <QPainter>
#include <QPen>

#include <cstdio>
#include <vector>

namespace Vistara::Bench {
namespace {

using Fundal::kOk;

class TQImageRenderer : public IDisplayListRender, public virtual Fundal::IStdInterfaceImp {
public:
  explicit TQImageRenderer(QImage& image) : image_(image) {}

  int32_t CheckBreak() override { return kOk; }
  int32_t BeginRender() override {
    painter_.begin(&image_);
    painter_.setRenderHint(QPainter::Antialiasing, false);
    color_ = 0;
    painter_.setPen(QPen(QColor::fromRgb(color_), 1));
    return kOk;
  }
  int32_t EndRender() override {
    Flush();
    painter_.end();
    return kOk;
  }
  int32_t BeginGroup(const TVistaraOpInfo*, uint32_t, const TVistaraExecuteParms*) override { return kOk; }
  int32_t EndGroup(const TVistaraOpInfo*, const TVistaraExecuteParms*) override { return kOk; }
  int32_t GetPenColor(uint32_t* color) override {
    *color = color_;
    return kOk;
  }
  // Every group sends its colour again; only a real change ends the batch.
  int32_t SetPenColor(uint32_t color) override {
    if (color == color_) return kOk;
    Flush();
    color_ = color;
    painter_.setPen(QPen(QColor::fromRgb(color_), 1));
    return kOk;
  }
  int32_t GetPenWidth(int32_t* width) override {
    *width = 1;
    return kOk;
  }
  int32_t SetPenWidth(int32_t) override { return kOk; }
  int32_t GetPenStyle(uint32_t* style) override {
    *style = 0;
    return kOk;
  }
  int32_t SetPenStyle(uint32_t) override { return kOk; }
  int32_t GetCurPos(int32_t*, int32_t*) override { return kOk; }
  int32_t SetCurPos(int32_t, int32_t) override { return kOk; }
  int32_t Point(int32_t x, int32_t y) override {
    Flush();
    painter_.drawPoint(x, y);
    return kOk;
  }
  int32_t Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const int32_t*) override {
    lines_.emplace_back(x1, y1, x2, y2);
    return kOk;
  }
  int32_t Text2P(int32_t, int32_t, int32_t, int32_t, const char*, const DLFontDef*) override { return kOk; }
  int32_t CvtPoint(int32_t x, int32_t y, int32_t* outX, int32_t* outY) override {
    *outX = x;
    *outY = y;
    return kOk;
  }

private:
  void Flush() {
    if (lines_.empty()) return;
    painter_.drawLines(lines_.data(), static_cast<int>(lines_.size()));
    lines_.clear();
  }

  QImage& image_;
  QPainter painter_;
  std::vector<QLine> lines_;
  uint32_t color_ = 0;
};

int Run() {
  const std::vector<TPolyline> scene = MakeScene(100, /*oneColor=*/true);
  IDisplayListImp list(nullptr);
  RecordScene(list, scene);
  std::vector<QLine> peerLines;
  for (const TPolyline& polyline : scene) {
    for (int s = 0; s < kSegmentsPerGroup; ++s) {
      const Fundal::T_IPOINT2D& a = polyline.points[s];
      const Fundal::T_IPOINT2D& b = polyline.points[s + 1];
      peerLines.emplace_back(a.x, a.y, b.x, b.y);
    }
  }
  QImage ours(kImageWidth, kImageHeight, QImage::Format_RGB32);
  QImage peer(kImageWidth, kImageHeight, QImage::Format_RGB32);
  ours.fill(Qt::white);
  peer.fill(Qt::white);

  TQImageRenderer renderer(ours);
  TVistaraExecuteParms parms{};
  parms.size = sizeof parms;
  parms.clipRect = kImageClip;
  parms.hatchScale = 1;
  parms.renderer = &renderer;
  const QPen peerPen(QColor::fromRgb(scene.front().color), 1);

  std::printf("%zu segments in %d groups, %d x %d RGB32\n", peerLines.size(), kGroups, kImageWidth,
              kImageHeight);
  const double ratio = OrtivexBench::Compare(
      "replay 10^6 segments into QImage", 7, [&] { list.Execute(&parms); },
      [&] {
        QPainter painter(&peer);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(peerPen);
        painter.drawLines(peerLines.data(), static_cast<int>(peerLines.size()));
      });
  std::printf("images identical: %s\n", ours == peer ? "yes" : "NO");
  std::printf("target ours/peer <= 1.5: %s\n", ratio <= 1.5 ? "met" : "MISSED");
  return ours == peer ? 0 : 1;
}

} // namespace
} // namespace Vistara::Bench

int main() { return Vistara::Bench::Run(); }
