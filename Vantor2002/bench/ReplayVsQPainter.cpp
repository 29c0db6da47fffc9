// 10^5 visible groups of one segment each, replayed by the window display list into its 1920 x 1080
// back buffer (GDI pixel rules, one-pixel pen), against the same segments drawn by one
// QPainter::drawLines batch on a QImage of that size. Prints the medians and the ratio ours/peer.
#include <cstdio>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QLine>
#include <QPainter>

#include "BenchSegments.h"
#include "Fundal/testing/TComparison.h"

namespace {

constexpr int kGroups = 100000;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

int Run() {
  std::vector<QLine> lines;
  auto list = VantorBench::MakeSegmentList(kGroups, kWidth, kHeight, 1080, &lines);
  Vantor::TDisplayListRenderParms parms{};
  parms.clip = {0, 0, kWidth, kHeight};
  parms.zoom = 1;
  QImage peer(kWidth, kHeight, QImage::Format_RGB32);
  std::printf("%d groups of one segment, %d x %d RGB32\n", kGroups, kWidth, kHeight);
  const double ratio = OrtivexBench::Compare(
      "replay 10^5 groups into the back buffer", 7,
      [&] {
        list->CreateBackBuffer(kWidth, kHeight);
        list->SetRenderParms(&parms);
      },
      [&] {
        peer.fill(Qt::white);
        QPainter painter(&peer);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(Qt::red, 1));
        painter.drawLines(lines.data(), static_cast<int>(lines.size()));
      });
  std::printf("target ours/peer <= 1.5: %s\n", ratio <= 1.5 ? "met" : "MISSED");
  return 0;
}

} // namespace

int main(int argc, char* argv[]) {
  QGuiApplication application(argc, argv);
  return Run();
}
