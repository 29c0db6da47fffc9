#include "VantorLib/TMosaicRender.h"

#include "Fundal/ResultCodes.h"
#include "Imaging/Bitmap.h"
#include "Imaging/TBitmapSampler.h"
#include "Pixora/IRasterImage.h"
#include "Rastrel/ILTRasterImageImp.h"
#include "Trigal/TrxVect2D.h"

#include <algorithm>
#include <cmath>

namespace VantorLib {

using namespace Fundal;
using Imaging::RGBQUAD;
using Pixora::ILTRasterImageImp;

namespace {

constexpr RGBQUAD kWhite{255, 255, 255, 0};

// The side test of a point against the edge a -> b, and its sign with the tolerance of the outlines.
double Side(const T_POINT2D& p, const T_POINT2D& a, const T_POINT2D& b) {
  return (p.x - b.x) * (a.y - b.y) - (p.y - b.y) * (a.x - b.x);
}
int SignOf(double v) { return v >= -1e-18 ? 1 : -1; }

// Inside the convex polygon `corners` (n of them): every edge sees p where `reference` lies from the
// first edge.
bool InsidePolygon(const T_POINT2D& p, const T_POINT2D* corners, int n, const T_POINT2D& reference) {
  const int sign = SignOf(Side(reference, corners[0], corners[1]));
  for (int m = 0; m < n; ++m) {
    if (SignOf(Side(p, corners[m], corners[(m + 1) % n])) != sign) return false;
  }
  return true;
}

T_POINT2D Position(const TMosaicSource& s, double c, double r) {
  return {s.map[0] + s.map[1] * c + s.map[2] * r, s.map[3] + s.map[4] * c + s.map[5] * r};
}

bool Covers(const TMosaicSource& s, const T_POINT2D& p) {
  return p.x >= 0.0 && p.y >= 0.0 && p.x < s.width && p.y < s.height && s.cut.Contains(p);
}

ILTRasterImageImp* RasterImp(Pixora::IRasterImage* image) {
  return static_cast<ILTRasterImageImp*>(image->CastTo(&ILTRasterImageImp::ImpClassID));
}

// Reads one source: through its bitmap when it is the system's raster class, else its interface (whose
// interpolated read truncates its channels).
class TReader {
 public:
  explicit TReader(Pixora::IRasterImage* raster) : raster_(raster), imp_(RasterImp(raster)) {}

  void Sample(uint32_t method, uint32_t count, const double* xs, const double* ys, RGBQUAD* out) const {
    if (imp_ != nullptr) {
      const Imaging::TBitmapSampler sampler(imp_->Bitmap(), Imaging::TBitmapSampler::TChannels::kRounded);
      return sampler.SampleRow(method, count, xs, ys, kWhite, out);
    }
    for (uint32_t i = 0; i < count; ++i) {
      Pixora::RGBCOLOR c{255, 255, 255};
      raster_->GetPixelRGBEx(method, xs[i], ys[i], nullptr, &c);
      out[i] = RGBQUAD{c.blue, c.green, c.red, 0};
    }
  }
  RGBQUAD At(uint32_t x, uint32_t y) const {
    if (imp_ != nullptr) return Imaging::TBitmapSampler(imp_->Bitmap()).At(x, y);
    Pixora::RGBCOLOR c{};
    raster_->GetPixelRGB(x, y, &c);
    return RGBQUAD{c.blue, c.green, c.red, 0};
  }

 private:
  Pixora::IRasterImage* raster_;
  ILTRasterImageImp* imp_;
};

// Locks the rasters for the run and unlocks them at its end.
class TLocks {
 public:
  int32_t Lock(Pixora::IRasterImage* raster) {
    if (const int32_t code = raster->Lock(); code != kOk) return code;
    locked_.push_back(raster);
    return kOk;
  }
  ~TLocks() {
    for (Pixora::IRasterImage* raster : locked_) raster->Unlock();
  }

 private:
  std::vector<Pixora::IRasterImage*> locked_;
};

struct TSpan {
  int64_t lo = 0, hi = 0;  // columns [lo, hi)
  bool Has(int64_t c) const { return c >= lo && c < hi; }
};

// The columns of row r whose positions pass `inside`: bounds from the linear constraints of the
// rectangle (when `rect`) and the quadrilateral, then settled by the exact test at the ends.
template <class Inside>
TSpan SpanOf(const TMosaicSource& s, const TMosaicQuad& quad, bool rect, uint32_t r, uint32_t width,
             Inside inside) {
  const T_POINT2D p = Position(s, 0.0, r);
  const double dx = s.map[1], dy = s.map[4];
  double low = -1.0, high = width + 1.0;
  bool empty = false;
  auto constrain = [&](double alpha, double beta) {  // alpha c + beta >= 0
    if (alpha > 0)
      low = std::max(low, -beta / alpha);
    else if (alpha < 0)
      high = std::min(high, -beta / alpha);
    else if (beta < -1e-9)
      empty = true;
  };
  if (rect) {
    constrain(dx, p.x);
    constrain(-dx, s.width - p.x);
    constrain(dy, p.y);
    constrain(-dy, s.height - p.y);
  }
  const double sign = SignOf(Side(quad.centre, quad.corner[0], quad.corner[1]));
  for (int m = 0; m < 4; ++m) {
    const T_POINT2D &a = quad.corner[m], &b = quad.corner[(m + 1) % 4];
    const double ey = a.y - b.y, ex = a.x - b.x;
    constrain(sign * (dx * ey - dy * ex), sign * ((p.x - b.x) * ey - (p.y - b.y) * ex));
  }
  auto in = [&](int64_t c) { return c >= 0 && c < int64_t{width} && inside(Position(s, double(c), r)); };
  TSpan span;
  if (empty || !(low <= high + 2.0)) return span;
  low = std::clamp(low, -1.0, width + 1.0);
  high = std::clamp(high, -1.0, width + 1.0);
  // A start inside, near the bounds; none: the row misses the region.
  const auto first = static_cast<int64_t>(std::ceil(low)), last = static_cast<int64_t>(std::floor(high));
  int64_t start = -1;
  for (const int64_t c : {first, first - 1, first + 1, (first + last) / 2, last, last - 1, last + 1}) {
    if (in(c)) {
      start = c;
      break;
    }
  }
  if (start < 0) return span;
  span.lo = start;
  span.hi = std::max(start + 1, std::min<int64_t>(last + 1, width));
  while (span.hi - 1 > span.lo && !in(span.hi - 1)) --span.hi;
  while (in(span.hi)) ++span.hi;
  while (in(span.lo - 1)) --span.lo;
  return span;
}

uint8_t Mix(uint8_t below, uint8_t top, double w) {
  return static_cast<uint8_t>(std::clamp(below * (1.0 - w) + top * w, 0.0, 255.0) + 0.5);
}

class TRowRenderer {
 public:
  explicit TRowRenderer(const TMosaicJob& job)
      : job_(job),
        width_(job.width),
        top_(width_),
        second_(width_),
        xs_(width_),
        ys_(width_),
        lowXs_(width_),
        lowYs_(width_),
        upper_(width_),
        lower_(width_),
        row_(width_) {
    for (const TMosaicSource& s : job.sources) readers_.emplace_back(s.raster);
    inner_.resize(job.sources.size());
  }

  void Render(uint32_t r) {
    std::fill(top_.begin(), top_.end(), int8_t{-1});
    std::fill(second_.begin(), second_.end(), int8_t{-1});
    for (size_t i = 0; i < job_.sources.size(); ++i) {
      const TMosaicSource& s = job_.sources[i];
      const TSpan covered =
          SpanOf(s, s.cut, true, r, width_, [&](const T_POINT2D& p) { return Covers(s, p); });
      for (int64_t c = covered.lo; c < covered.hi; ++c) {
        second_[c] = top_[c];
        top_[c] = static_cast<int8_t>(i);
      }
      inner_[i] =
          SpanOf(s, s.inner, false, r, width_, [&](const T_POINT2D& p) { return s.inner.Contains(p); });
    }
    for (uint32_t c = 0; c < width_;) {
      const int t = top_[c];
      if (t < 0) {
        row_[c++] = kWhite;
        continue;
      }
      const int s = second_[c];
      const bool single = s < 0 || inner_[t].Has(c);
      uint32_t end = c + 1;
      while (end < width_ && top_[end] == t && second_[end] == s && (s < 0 || inner_[t].Has(end)) == single)
        ++end;
      Run(r, c, end, t, s, single);
      c = end;
    }
  }

  const RGBQUAD* Row() const { return row_.data(); }

 private:
  void Positions(const TMosaicSource& s, uint32_t r, uint32_t c0, uint32_t count, double* xs,
                 double* ys) const {
    for (uint32_t k = 0; k < count; ++k) {
      const T_POINT2D p = Position(s, double(c0 + k), r);
      xs[k] = p.x;
      ys[k] = p.y;
    }
  }

  bool Transparent(int t, uint32_t k) const {
    if (!job_.transparent) return false;
    const RGBQUAD p = readers_[t].At(static_cast<uint32_t>(xs_[k]), static_cast<uint32_t>(ys_[k]));
    return p.rgbRed == job_.transparency[0] && p.rgbGreen == job_.transparency[1] &&
           p.rgbBlue == job_.transparency[2];
  }

  void Run(uint32_t r, uint32_t c0, uint32_t end, int t, int s, bool single) {
    const uint32_t count = end - c0;
    const TMosaicSource& top = job_.sources[t];
    Positions(top, r, c0, count, xs_.data(), ys_.data());
    readers_[t].Sample(job_.method, count, xs_.data(), ys_.data(), upper_.data());
    const bool needLower = s >= 0 && (!single || job_.transparent);
    if (needLower) {
      Positions(job_.sources[s], r, c0, count, lowXs_.data(), lowYs_.data());
      readers_[s].Sample(job_.method, count, lowXs_.data(), lowYs_.data(), lower_.data());
    }
    for (uint32_t k = 0; k < count; ++k) {
      RGBQUAD& out = row_[c0 + k];
      if (Transparent(t, k)) {
        out = s < 0 ? kWhite : lower_[k];  // one image alone shows white through
      } else if (single) {
        out = upper_[k];
      } else {
        const double w = MosaicBlendWeight(top, {xs_[k], ys_[k]});
        const RGBQUAD &a = upper_[k], &b = lower_[k];
        out = RGBQUAD{Mix(b.rgbBlue, a.rgbBlue, w), Mix(b.rgbGreen, a.rgbGreen, w),
                      Mix(b.rgbRed, a.rgbRed, w), 0};
      }
    }
  }

  const TMosaicJob& job_;
  uint32_t width_;
  std::vector<TReader> readers_;
  std::vector<TSpan> inner_;
  std::vector<int8_t> top_, second_;
  std::vector<double> xs_, ys_, lowXs_, lowYs_;
  std::vector<RGBQUAD> upper_, lower_, row_;
};

void WriteRow(const TMosaicJob& job, ILTRasterImageImp* imp, uint32_t r, const RGBQUAD* row) {
  if (imp != nullptr) {
    const Imaging::TBitmap& bitmap = imp->Bitmap();
    Imaging::SetPixelsAt(bitmap, Imaging::RowOf(bitmap, r), 0, job.width, row);
    return;
  }
  for (uint32_t c = 0; c < job.width; ++c) {
    const Pixora::RGBCOLOR colour{row[c].rgbRed, row[c].rgbGreen, row[c].rgbBlue};
    job.destination->SetPixelRGB(c, r, &colour);
  }
}

}  // namespace

void TMosaicQuad::Set(const T_POINT2D (&corners)[4]) {
  std::copy(corners, corners + 4, corner);
  centre = {(corner[0].x + corner[1].x + corner[2].x + corner[3].x) / 4,
            (corner[0].y + corner[1].y + corner[2].y + corner[3].y) / 4};
  for (int k = 0; k < 4; ++k) {
    Trigal::T_LINE2D edge;
    edge.From2P(corner[k], corner[(k + 1) % 4]);  // coinciding corners give the zero line
    line[k][0] = static_cast<double>(edge.a);
    line[k][1] = static_cast<double>(edge.b);
    line[k][2] = static_cast<double>(edge.c);
  }
}

bool TMosaicQuad::Contains(const T_POINT2D& p) const { return InsidePolygon(p, corner, 4, centre); }

double MosaicBlendWeight(const TMosaicSource& top, const T_POINT2D& p) {
  const TMosaicQuad& cut = top.cut;
  int sector = 3;
  for (int k = 0; k < 3; ++k) {
    const T_POINT2D triangle[3] = {cut.corner[k], cut.corner[k + 1], cut.centre};
    const T_POINT2D centroid{(triangle[0].x + triangle[1].x + triangle[2].x) / 3,
                             (triangle[0].y + triangle[1].y + triangle[2].y) / 3};
    if (InsidePolygon(p, triangle, 3, centroid)) {
      sector = k;
      break;
    }
  }
  auto distance = [&](const double(&l)[3]) { return std::fabs(l[0] * p.x + l[1] * p.y + l[2]); };
  const double d1 = distance(cut.line[sector]), d2 = distance(top.inner.line[sector]);
  if (d1 + d2 == 0.0) return 1.0;
  double w = d1 / (d1 + d2);
  static const double kEase = std::sin(0.1);
  if (w < 0.1) {
    w = w * std::sin(w) / kEase;
  } else if (w > 0.9) {
    const double u = 1.0 - w;
    w = 1.0 - u * std::sin(u) / kEase;
  }
  return w;
}

int32_t RenderMosaic(const TMosaicJob& job) {
  TLocks locks;
  for (const TMosaicSource& s : job.sources) {
    if (const int32_t code = locks.Lock(s.raster); code != kOk) return code;
  }
  if (const int32_t code = locks.Lock(job.destination); code != kOk) return code;
  ILTRasterImageImp* destination = RasterImp(job.destination);
  if (destination != nullptr) destination->SetModified(1);  // as SetPixelRGB would
  TRowRenderer renderer(job);
  for (uint32_t r = 0; r < job.height; ++r) {
    const auto percent = static_cast<uint32_t>((uint64_t{r} * 100 + job.height - 1) / job.height);
    if (job.progress != nullptr && job.progress(2, percent, job.user) == 0) return kNo;
    renderer.Render(r);
    WriteRow(job, destination, r, renderer.Row());
  }
  return kOk;
}

}  // namespace VantorLib
