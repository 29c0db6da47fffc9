// Our Compute with the 2 x 2 method against OpenCV's warpPerspective (INTER_LINEAR, inverse map, white
// border, one thread) on the same 6000 x 4000 24-bit bytes, in one run: medians of 5 alternating runs,
// the ratio ours/peer and the mean difference of the channels.
//
// The peer's map is the homography through four of our grid's destination-to-source pairs, turned into
// top-down write and read positions; OpenCV samples pixel centres at whole coordinates, ours at + 0.5,
// so its read positions are moved by half a pixel.
#include "Fundal/testing/TComparison.h"
#include "RectifyScene.h"
#include "VantorLib/IVantorRectificationGrid.h"

#include <cstdio>
#include <cstdlib>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

using namespace OrtivexBench;

int main() {
  cv::setNumThreads(1);
  const TImagePtr source = PhotoImage(24);
  const Imaging::TBitmap& in = source->Bitmap();
  const cv::Mat inMat(static_cast<int>(in.height), static_cast<int>(in.width), CV_8UC3, in.bits, in.stride);

  TImagePtr ours(new Pixora::ILTRasterImageImp(nullptr));
  TRectifierPtr rectifier = SceneRectifier(source.get(), ours.get(), /*method=*/1);
  VantorLib::IVantorRectificationGrid* grid = nullptr;
  if (rectifier->SetupGridder(&grid) != 0) {
    std::fprintf(stderr, "no grid\n");
    return 1;
  }
  const Fundal::TOwnedPtr<VantorLib::IVantorRectificationGrid> held(grid);
  uint32_t dw = 0, dh = 0;
  grid->GetDestinationImageDims(&dw, &dh);
  cv::Point2f written[4], read[4];
  const double corners[4][2] = {{0, 0}, {dw - 1.0, 0}, {dw - 1.0, dh - 1.0}, {0, dh - 1.0}};
  for (int i = 0; i < 4; ++i) {
    const Fundal::T_POINT2D d{corners[i][0], corners[i][1]};
    Fundal::T_POINT2D s;
    grid->CalcDst2Src(&d, &s);
    written[i] = cv::Point2f(static_cast<float>(d.x), static_cast<float>(dh - d.y - 1));
    read[i] = cv::Point2f(static_cast<float>(s.x - 0.5), static_cast<float>(in.height - s.y - 1 - 0.5));
  }
  const cv::Mat map = cv::getPerspectiveTransform(written, read);
  cv::Mat peer;

  std::printf("source %u x %u, 24 bits; destination %u x %u; one thread\n", in.width, in.height, dw, dh);
  const double ratio = Compare("Compute (2 x 2) vs warpPerspective", 5, [&] {
    if (rectifier->Compute(nullptr, nullptr, nullptr) != 0) std::exit(1);
  }, [&] {
    peer = cv::Mat();
    cv::warpPerspective(inMat, peer, map, cv::Size(static_cast<int>(dw), static_cast<int>(dh)),
                        cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, cv::Scalar(255, 255, 255));
  });

  const Imaging::TBitmap& out = ours->Bitmap();
  double sum = 0;
  for (uint32_t y = 0; y < dh; ++y) {
    const uint8_t* a = Imaging::RowOf(out, y);
    const uint8_t* b = peer.ptr<uint8_t>(static_cast<int>(y));
    for (uint32_t i = 0; i < 3 * dw; ++i) sum += std::abs(int{a[i]} - int{b[i]});
  }
  std::printf("mean channel difference %.3f; ratio %.3f (target 1.0)\n", sum / (3.0 * dw * dh), ratio);
  return 0;
}
