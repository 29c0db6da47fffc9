// A photo shown smaller than it is, painted into an image window's buffer and onto a printer's painter:
// every pixel shown is the photo's pixel under its centre, as an unsmoothed stretch picks it, the same
// pixels the paint gave when it made a reduced copy of the photo first (which cost a second pass).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "GdiCanvas/TQtDIBContext.h"
#include "GdiCanvas/TQtPainterContext.h"
#include "Pixora/IBaseImage.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "TestBasics.h"

namespace Vantor {
namespace {


// A `width` x `height` photo of `depth` bits whose pixels all differ from their neighbours.
Fundal::TOwnedPtr<Pixora::ILTRasterImageImp> Photo(uint32_t width, uint32_t height, uint32_t depth) {
  Fundal::TOwnedPtr<Pixora::ILTRasterImageImp> photo(new Pixora::ILTRasterImageImp(nullptr));
  EXPECT_EQ(photo->CreateNew(width, height, depth, nullptr), Fundal::kOk);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t v = x * 7 + y * 13;
      const uint32_t colour = (v & 0xFF) | ((x & 0xFF) << 8) | ((y & 0xFF) << 16);
      photo->SetPixel(x, y, depth <= 8 ? (1u << 24) | (v % (1u << depth)) : colour);
    }
  return photo;
}

// The colour the photo shows at (x, y), as Qt holds it.
uint32_t ColourAt(Pixora::ILTRasterImageImp& photo, uint32_t x, uint32_t y) {
  Pixora::RGBCOLOR c{};
  EXPECT_EQ(photo.GetPixelRGB(x, y, &c), Fundal::kOk);
  return 0xFF000000u | (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue;
}

// The window's paint of `p` written from its rule: the source rectangle, cut to its clip and the photo,
// placed on the destination as the source maps onto it; each pixel of that place inside the destination
// clip is the photo's pixel under its centre; the rest stays white.
QImage Expected(Pixora::ILTRasterImageImp& photo, const Pixora::DisplayOnDCParams& p, QSize size) {
  QImage out(size, QImage::Format_RGB32);
  out.fill(kWhite);
  uint32_t width = 0, height = 0;
  photo.GetDimensions(&width, &height);
  const auto& s = p.source;
  const int64_t sw = s.xMax - s.xMin, sh = s.yMax - s.yMin;
  const int64_t dw = p.destination.xMax - p.destination.xMin, dh = p.destination.yMax - p.destination.yMin;
  const int64_t left = std::max<int64_t>({s.xMin, p.sourceClip.xMin, 0});
  const int64_t top = std::max<int64_t>({s.yMin, p.sourceClip.yMin, 0});
  const int64_t right = std::min<int64_t>({s.xMax, p.sourceClip.xMax, width});
  const int64_t bottom = std::min<int64_t>({s.yMax, p.sourceClip.yMax, height});
  const auto mapX = [&](int64_t x) { return p.destination.xMin + (x - s.xMin) * dw / sw; };
  const auto mapY = [&](int64_t y) { return p.destination.yMin + (y - s.yMin) * dh / sh; };
  const int64_t toLeft = mapX(left), toTop = mapY(top), toWidth = mapX(right) - toLeft, toHeight = mapY(bottom) - toTop;
  for (int64_t y = std::max<int64_t>({toTop, p.destinationClip.yMin, 0});
       y < std::min<int64_t>({toTop + toHeight, p.destinationClip.yMax, size.height()}); ++y)
    for (int64_t x = std::max<int64_t>({toLeft, p.destinationClip.xMin, 0});
         x < std::min<int64_t>({toLeft + toWidth, p.destinationClip.xMax, size.width()}); ++x) {
      const int64_t sx = left + ((x - toLeft) * 2 + 1) * (right - left) / (2 * toWidth);
      const int64_t sy = top + ((y - toTop) * 2 + 1) * (bottom - top) / (2 * toHeight);
      const uint32_t colour = ColourAt(photo, static_cast<uint32_t>(sx), static_cast<uint32_t>(sy));
      out.setPixel(static_cast<int>(x), static_cast<int>(y), colour);
    }
  return out;
}

// Pixels that differ between two pictures of one size.
int Differences(const QImage& a, const QImage& b) {
  int wrong = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) wrong += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  return wrong;
}

struct TPaintCase {
  const char* name;
  Fundal::T_IRECT2D source, sourceClip, destination, destinationClip;
};

// The views of a 997 x 613 photo in a 400 x 300 window: seen whole, at zoom 0.5 scrolled, at an odd
// reduction cut by the window's clip, reduced across and enlarged down, and a part cut by the source clip.
const TPaintCase kCases[] = {
    {"whole", {0, 0, 997, 613}, {0, 0, 997, 613}, {20, 20, 380, 241}, {0, 0, 400, 300}},
    {"zoom 0.5, scrolled", {0, 0, 997, 613}, {0, 0, 997, 613}, {-151, -77, 348, 230}, {0, 0, 400, 300}},
    {"odd reduction, clipped", {0, 0, 997, 613}, {0, 0, 997, 613}, {-3, 5, 331, 210}, {17, 9, 291, 203}},
    {"narrower, taller", {0, 0, 997, 613}, {0, 0, 997, 613}, {0, 0, 250, 1226}, {0, 0, 400, 300}},
    {"part by the source clip", {0, 0, 997, 613}, {300, 100, 700, 500}, {0, 0, 398, 245}, {0, 0, 400, 300}},
};

TEST(ReducedPhotoPaint, EveryPixelShownIsThePhotosPixelUnderItsCentreInTheWindowAndInPrint) {
  for (const uint32_t depth : {24u, 8u, 1u}) {
    auto photo = Photo(997, 613, depth);
    for (const TPaintCase& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(depth) + " bits");
      QImage window(400, 300, QImage::Format_RGB32), printed(400, 300, QImage::Format_RGB32);
      window.fill(kWhite);
      printed.fill(kWhite);
      {
        GdiCanvas::TQtDIBContext dc(window);
        const Pixora::DisplayOnDCParams p{sizeof p, &dc, c.source, c.sourceClip, c.destination, c.destinationClip};
        ASSERT_EQ(photo->DisplayOnDC(&p), Fundal::kOk);
      }
      {
        QPainter painter(&printed);
        GdiCanvas::TQtPainterContext dc(painter);
        const Pixora::DisplayOnDCParams p{sizeof p, &dc, c.source, c.sourceClip, c.destination, c.destinationClip};
        ASSERT_EQ(photo->DisplayOnDC(&p), Fundal::kOk);
      }
      const Pixora::DisplayOnDCParams p{sizeof p, nullptr, c.source, c.sourceClip, c.destination, c.destinationClip};
      const QImage expected = Expected(*photo, p, window.size());
      EXPECT_EQ(Differences(window, expected), 0);
      EXPECT_EQ(Differences(printed, expected), 0);
    }
  }
}

} // namespace
} // namespace Vantor
