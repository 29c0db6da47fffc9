// Our ComputeByPoints (bilinear, band 32) against the same placements done with OpenCV: each tile warped
// by cv::warpAffine (INTER_LINEAR, one thread) into its place on the canvas and feather-blended as
// OpenCV's feather blender does it (weights min(0.02 x distance to the tile's border, 1) from
// cv::distanceTransform, accumulated in float, divided by the weight sum). 2 x 2 photo-like
// 6000 x 4000 tiles overlapping by a tenth; medians of 5 alternating runs and the ratio ours/peer.
//
// Both read each output pixel at its centre (OpenCV's pixel centres lie at whole coordinates, ours at
// + 0.5, and the tiles' offsets are whole pixels), so the two mosaics differ only in the blend and in
// rounding: the mean absolute and the mean signed channel difference are printed.
#include "Fundal/testing/TComparison.h"
#include "MosaicScene.h"

#include <cstdio>
#include <cstdlib>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

using namespace OrtivexBench;

namespace {

cv::Mat MatOf(Pixora::ILTRasterImageImp& image) {
  const Imaging::TBitmap& b = image.Bitmap();
  return cv::Mat(static_cast<int>(b.height), static_cast<int>(b.width), CV_8UC3, b.bits, b.stride);
}

// The feather blend of the scene's tiles onto a canvas of `size`.
cv::Mat FeatherMosaic(TMosaicScene& scene, cv::Size size) {
  cv::Mat sum(size, CV_32FC3, cv::Scalar::all(0)), weights(size, CV_32F, cv::Scalar::all(0));
  const cv::Mat ones(kTileHeight, kTileWidth, CV_8U, cv::Scalar(255));
  cv::Mat warped, mask, distance, weight, floats, weight3;
  for (uint32_t k = 0; k < scene.Count(); ++k) {
    const Fundal::T_POINT2D o = scene.Offset(k);
    const cv::Rect roi = cv::Rect(static_cast<int>(o.x), static_cast<int>(o.y), kTileWidth, kTileHeight) &
                         cv::Rect(0, 0, size.width, size.height);
    // Canvas pixel (x, y) of the region reads the tile at (x + roi.x - o.x, y + roi.y - o.y).
    const cv::Matx23d map(1, 0, roi.x - o.x, 0, 1, roi.y - o.y);
    cv::warpAffine(MatOf(scene.Tile(k)), warped, map, roi.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                   cv::BORDER_CONSTANT);
    cv::warpAffine(ones, mask, map, roi.size(), cv::INTER_NEAREST | cv::WARP_INVERSE_MAP,
                   cv::BORDER_CONSTANT);
    cv::distanceTransform(mask, distance, cv::DIST_L2, 3);
    cv::threshold(distance * 0.02, weight, 1.0, 1.0, cv::THRESH_TRUNC);
    warped.convertTo(floats, CV_32FC3);
    cv::merge(std::vector<cv::Mat>{weight, weight, weight}, weight3);
    sum(roi) += floats.mul(weight3);
    weights(roi) += weight;
  }
  cv::Mat weights3, out;
  cv::merge(std::vector<cv::Mat>{weights, weights, weights}, weights3);
  cv::divide(sum, weights3 + cv::Scalar::all(1e-5), sum);
  sum.convertTo(out, CV_8UC3);
  return out;
}

}  // namespace

int main() {
  cv::setNumThreads(1);
  TMosaicScene scene(2, 2);
  TRasterPtr ours(new Pixora::ILTRasterImageImp(nullptr));
  if (scene.Mosaic().ComputeByPoints(ours.get(), nullptr, nullptr) != 0) {
    std::fprintf(stderr, "mosaic failed\n");
    return 1;
  }
  uint32_t w = 0, h = 0;
  ours->GetDimensions(&w, &h);
  const cv::Size size(static_cast<int>(w), static_cast<int>(h));
  cv::Mat peer;
  std::printf("4 tiles of %u x %u, 24 bits; mosaic %u x %u; one thread\n", kTileWidth, kTileHeight, w, h);
  const double ratio = Compare(
      "ComputeByPoints vs warpAffine+feather", 5,
      [&] {
        if (scene.Mosaic().ComputeByPoints(ours.get(), nullptr, nullptr) != 0) std::exit(1);
      },
      [&] { peer = FeatherMosaic(scene, size); });

  const cv::Mat mine = MatOf(*ours);
  cv::Mat difference, signedDifference;
  cv::absdiff(mine, peer, difference);
  cv::subtract(mine, peer, signedDifference, cv::noArray(), CV_32FC3);
  const cv::Scalar mean = cv::mean(difference), signedMean = cv::mean(signedDifference);
  std::printf("mean channel difference %.3f, signed %+.3f; MosaicVsOpenCV ratio %.3f (target 1.0)\n",
              (mean[0] + mean[1] + mean[2]) / 3, (signedMean[0] + signedMean[1] + signedMean[2]) / 3, ratio);
  return 0;
}
