#include "BenchSegments.h"

#include <algorithm>
#include <random>

namespace VantorBench {

Fundal::TRefPtr<Vantor::IVantorDisplayList> MakeSegmentList(int groups, int width, int height, unsigned seed,
                                                            std::vector<QLine>* lines) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> xs(0, width - 1), ys(0, height - 1), step(-40, 40);
  auto list = Fundal::TRefPtr<Vantor::IVantorDisplayList>::Adopt(new Vantor::IVantorDisplayList(nullptr, nullptr));
  for (int g = 0; g < groups; ++g) {
    const int x = xs(random), y = ys(random);
    const QLine line(x, y, std::clamp(x + step(random), 0, width - 1), std::clamp(y + step(random), 0, height - 1));
    if (lines != nullptr) lines->push_back(line);
    Vistara::TVistaraOpInfo info{};
    info.size = sizeof info;
    list->IDisplayListImp::BeginGroup(&info, 0);
    list->PenColor(0x0000FF);
    list->PenUp();
    list->MoveTo(line.x1(), line.y1());
    list->PenDown();
    list->MoveTo(line.x2(), line.y2());
    list->IDisplayListImp::EndGroup(&info);
  }
  return list;
}

} // namespace VantorBench
