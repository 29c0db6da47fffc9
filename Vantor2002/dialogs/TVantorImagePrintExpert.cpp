#include "dialogs/TVantorImagePrintExpert.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "GdiCanvas/TGdiCanvas.h"
#include "GdiCanvas/TQtPainterContext.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Pixora/IBaseImage.h"
#include "Planora/ICADDrawing.h"
#include "Toolra/Units.h"
#include "dialogs/TPrintOutput.h"
#include "imagewindows/IRctfdImgDrawTargetImp.h"
#include "imagewindows/TPageFromImage.h"
#include "shell/UiGuards.h"
#include "shell/VantorGlobals.h"

#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>

namespace Vantor {

namespace {

// Multiplied in this order, as the page set-up's figures have always been turned into pixels: 10 mm
// at 254 dpi are 99 pixels, not 100.
int64_t MarginPixels(int32_t hundredths, int32_t dpi) {
  const int32_t millimetres = hundredths / 100;
  return static_cast<int64_t>(millimetres * Toolra::kInchesPerMm * dpi);
}

int32_t Saturated(long double value) {
  constexpr auto lowest = std::numeric_limits<int32_t>::min(), highest = std::numeric_limits<int32_t>::max();
  return value <= lowest ? lowest : value >= highest ? highest : static_cast<int32_t>(value);
}

// The document on the output: begun by the constructor, abandoned by the destructor unless ended.
class TPrintDocument {
 public:
  explicit TPrintDocument(TPrintOutput& output) : output_(output) {
    canvas_ = std::make_unique<GdiCanvas::TGdiCanvas>(static_cast<QPaintDevice&>(output.Device()));
    if (!canvas_->Painter().isActive()) {
      canvas_.reset();
      throw std::runtime_error("The printer cannot start the document.");
    }
    canvas_->SetGrey(output.Grey());
    dc_ = std::make_unique<GdiCanvas::TQtPainterContext>(canvas_->Painter(), output.Grey());
  }
  ~TPrintDocument() {
    if (canvas_) Abandon();
  }
  TPrintDocument(const TPrintDocument&) = delete;
  TPrintDocument& operator=(const TPrintDocument&) = delete;

  GdiCanvas::TGdiCanvas& Canvas() { return *canvas_; }
  Win32::HDC DeviceContext() { return dc_.get(); }

  void NewPage() {
    if (!output_.Device().newPage()) throw std::runtime_error("The printer cannot start a new page.");
  }
  // False when the file could not be written whole.
  bool End() {
    dc_.reset();
    const bool ended = canvas_->Painter().end();
    canvas_.reset();
    if (!ended) {
      output_.Abandon();
      throw std::runtime_error("The printer cannot finish the document.");
    }
    return output_.Commit();
  }

 private:
  void Abandon() noexcept {
    dc_.reset();
    output_.Abandon();
    canvas_.reset();
  }

  TPrintOutput& output_;
  std::unique_ptr<GdiCanvas::TGdiCanvas> canvas_;
  std::unique_ptr<GdiCanvas::TQtPainterContext> dc_;
};

// Where the image lies: `map` takes it to page (0, 0), its top left corner on a whole device pixel; the
// raster is clipped to `clip`. Further pages move the corner by whole areas. The map has no limit of
// size: a zoomer's limits once left the drawing at another scale than the raster on a plotter's large
// page or a frieze printed at 1:1.
struct TPagePlan {
  TPageFromImage map;
  TPrintArea clip;
  TPageGrid grid;
  TPrintArea area;            // the printable area of every page
  uint32_t pixelsX, pixelsY;  // the raster's
};

}  // namespace

TPrintArea PrintableArea(const TPrintArea& clip, const int32_t (&margins)[4], int32_t dpiX, int32_t dpiY) {
  return {Saturated(clip.left + MarginPixels(margins[0], dpiX)),
          Saturated(clip.top + MarginPixels(margins[1], dpiY)),
          Saturated(clip.right - MarginPixels(margins[2], dpiX)),
          Saturated(clip.bottom - MarginPixels(margins[3], dpiY))};
}

namespace {

// The device pixels an extent of `extentM` metres takes at 1:scale, in `Real`: the page plan's doubles,
// or the extended precision of the figures a refusal shows.
template <class Real>
Real PrintedPixels(double extentM, Real scale, int32_t dpi) {
  return static_cast<Real>(Toolra::kInchesPerMetre) * (extentM / scale) * dpi;
}

// Pages along an axis of `span` device pixels for `printed` device pixels, without limit.
template <class Real>
Real PagesAlong(Real span, Real printed) {
  return std::trunc((span + printed - 1) / span);
}

}  // namespace

TPrintedSize PrintedSize(double extentXm, double extentYm, double scale, int32_t dpiX, int32_t dpiY) {
  return {PrintedPixels(extentXm, scale, dpiX), PrintedPixels(extentYm, scale, dpiY)};
}

namespace {

// Pages across and down before any limit; NaN where the area is empty or a size is not a number.
struct TUnlimitedGrid {
  double across, down;
};
TUnlimitedGrid UnlimitedGrid(const TPrintArea& area, const TPrintedSize& size) {
  const double w = area.Width(), h = area.Height();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  if (w <= 0 || h <= 0 || !(size.width >= 0) || !(size.height >= 0)) return {nan, nan};
  return {PagesAlong(w, size.width), PagesAlong(h, size.height)};
}

// A page each way: the printed image is at least a device pixel wide and high.
bool GivesAPage(const TUnlimitedGrid& grid) { return grid.across >= 1 && grid.down >= 1; }

// Pages a 32-bit count holds (never an infinite or undefined count).
bool Countable(const TUnlimitedGrid& grid) {
  return grid.across * grid.down <= std::numeric_limits<int32_t>::max();
}

}  // namespace

std::optional<TPageGrid> PageGrid(const TPrintArea& area, const TPrintedSize& size) {
  const TUnlimitedGrid grid = UnlimitedGrid(area, size);
  // No page would leave the run nothing to print and a count of 0 pages to divide by.
  if (!GivesAPage(grid) || !Countable(grid)) return {};
  return TPageGrid{static_cast<int32_t>(grid.across), static_cast<int32_t>(grid.down)};
}

namespace {

// The first of the positive finite doubles at which `holds`, which is false below some double and true
// from it on, is true; nothing when it is true nowhere. Doubles of one sign are ordered as the integers
// of their bits, so the search is exact in 64 steps.
std::optional<double> FirstHolding(const std::function<bool(double)>& holds) {
  uint64_t lo = std::bit_cast<uint64_t>(std::numeric_limits<double>::denorm_min());
  uint64_t hi = std::bit_cast<uint64_t>(std::numeric_limits<double>::max());
  if (!holds(std::bit_cast<double>(hi))) return {};
  while (lo < hi) {
    const uint64_t mid = lo + (hi - lo) / 2;
    if (holds(std::bit_cast<double>(mid)))
      hi = mid;
    else
      lo = mid + 1;
  }
  return std::bit_cast<double>(lo);
}

}  // namespace

TScaleOutcome JudgeScale(const TPrintArea& area, double extentXm, double extentYm, double scale, int32_t dpiX,
                         int32_t dpiY) {
  const auto grid = [&](double n) { return UnlimitedGrid(area, PrintedSize(extentXm, extentYm, n, dpiX, dpiY)); };
  TScaleOutcome outcome{};
  const TUnlimitedGrid pages = grid(scale);
  outcome.prints = GivesAPage(pages) && Countable(pages);
  if (!(pages.across >= 1))
    outcome.dotMm = 25.4 / dpiX;
  else if (!(pages.down >= 1))
    outcome.dotMm = 25.4 / dpiY;
  // The same figures in extended precision, whose range holds what a scale such as 1E-320 gives.
  const long double n = scale;
  outcome.widthMm = extentXm * 1000.0L / n;
  outcome.heightMm = extentYm * 1000.0L / n;
  const long double w = area.Width(), h = area.Height();
  outcome.across = w > 0 ? PagesAlong(w, PrintedPixels(extentXm, n, dpiX)) : 0;
  outcome.down = h > 0 ? PagesAlong(h, PrintedPixels(extentYm, n, dpiY)) : 0;
  // A larger N prints smaller: a page each way up to the greatest N, a countable plan from the least.
  const std::optional<double> beyondGreatest = FirstHolding([&](double m) { return !GivesAPage(grid(m)); });
  const std::optional<double> least = FirstHolding([&](double m) { return Countable(grid(m)); });
  const double greatest = !beyondGreatest ? std::numeric_limits<double>::max()
                                          : std::nextafter(*beyondGreatest, 0.0);
  if (least && greatest > 0 && *least <= greatest) {
    outcome.leastScale = *least;
    outcome.greatestScale = greatest;
  }
  return outcome;
}

std::optional<TVisibleSpan> VisibleSpan(uint32_t pixels, int64_t origin, double extent, int32_t clipMin,
                                        int32_t clipMax) {
  const long double span = std::trunc(static_cast<long double>(origin) + extent) - origin;
  if (pixels == 0 || !(span > 0)) return {};
  // Pixel c starts at device pixel edge(c), as a paint of the whole raster places it.
  const auto edge = [&](uint64_t c) { return origin + std::floor(c * span / pixels); };
  // The first pixel that ends after clipMin, then the first from it that starts at clipMax or later.
  uint64_t lo = 0, hi = pixels;
  while (lo < hi) {
    const uint64_t mid = lo + (hi - lo) / 2;
    if (edge(mid + 1) > clipMin)
      hi = mid;
    else
      lo = mid + 1;
  }
  const uint64_t first = lo;
  hi = pixels;
  while (lo < hi) {
    const uint64_t mid = lo + (hi - lo) / 2;
    if (edge(mid) >= clipMax)
      hi = mid;
    else
      lo = mid + 1;
  }
  if (lo <= first) return {};
  return TVisibleSpan{static_cast<uint32_t>(first), static_cast<uint32_t>(lo), Saturated(edge(first)),
                      Saturated(edge(lo))};
}

TVantorImagePrintExpert::TVantorImagePrintExpert(const TImagePrintJob& job) : job_(job) {
  job_.title[sizeof job_.title - 1] = '\0';
}

TVantorImagePrintExpert::~TVantorImagePrintExpert() = default;

namespace {

// The part of the raster that falls into the page's clip, and only that part: a vector page would
// otherwise carry the whole raster for every page. `page` is the plan's map moved to the page.
void PaintRaster(Pixora::IBaseImage& raster, Win32::HDC dc, const TPagePlan& plan, const TPageFromImage& page) {
  // The plan puts the image's corner on whole device pixels.
  const auto x = static_cast<int64_t>(page.originX), y = static_cast<int64_t>(page.originY);
  const std::optional<TVisibleSpan> across =
      VisibleSpan(plan.pixelsX, x, page.scaleX * plan.pixelsX, plan.clip.left, plan.clip.right);
  const std::optional<TVisibleSpan> down =
      VisibleSpan(plan.pixelsY, y, page.scaleY * plan.pixelsY, plan.clip.top, plan.clip.bottom);
  if (!across || !down) return;
  Pixora::DisplayOnDCParams params{};
  params.size = sizeof params;
  params.dc = dc;
  params.source = {static_cast<int32_t>(across->first), static_cast<int32_t>(down->first),
                   static_cast<int32_t>(across->last), static_cast<int32_t>(down->last)};
  params.sourceClip = params.source;
  params.destination = {across->deviceFirst, down->deviceFirst, across->deviceLast, down->deviceLast};
  params.destinationClip = {plan.clip.left, plan.clip.top, plan.clip.right, plan.clip.bottom};
  raster.DisplayOnDC(&params);
}

// The page the job prints on: its resolution and its printable area. Throws the refusals of the job's
// parts and of margins that leave no area.
struct TPaper {
  int32_t dpiX, dpiY;
  TPrintArea area;
};
TPaper PaperOf(const TImagePrintJob& job) {
  if (job.printer == nullptr || job.raster == nullptr)
    throw std::invalid_argument("A print needs a printer and an image.");
  const QPrinter& printer = *job.printer;
  const int32_t dpiX = printer.logicalDpiX(), dpiY = printer.logicalDpiY();
  // Every length on paper is counted in its dots.
  if (dpiX <= 0 || dpiY <= 0) throw std::runtime_error("The printer has no resolution.");
  int32_t margins[4] = {};
  if (AppGlobals != nullptr) {
    margins[0] = AppGlobals->MarginL, margins[1] = AppGlobals->MarginT;
    margins[2] = AppGlobals->MarginR, margins[3] = AppGlobals->MarginB;
  }
  const TPrintArea area = PrintableArea({0, 0, printer.width(), printer.height()}, margins, dpiX, dpiY);
  if (area.Width() <= 0 || area.Height() <= 0)
    throw std::runtime_error("The margins leave nothing of the page to print on.");
  return {dpiX, dpiY, area};
}

// The world lengths in metres of the sides of the raster of `w` x `h` pixels, through the job's
// transform: the print lays the raster square to the paper, so its scale holds along the image's own
// axes whatever the map turns or shears them by (a box around two opposite corners of a turned map
// would stretch one axis and shrink the other). A map whose scale varies over the image takes the
// mean of the opposite sides. Throws where a print at a scale has no transform.
Fundal::T_POINT2D WorldExtent(const TImagePrintJob& job, uint32_t w, uint32_t h) {
  if (job.transform == nullptr)
    throw std::invalid_argument("An image without georeference cannot be printed at a scale.");
  const double right = w, top = h;
  Fundal::T_POINT2D corners[4] = {{0, 0}, {right, 0}, {right, top}, {0, top}};
  for (Fundal::T_POINT2D& corner : corners) job.transform->ApplyRotoTrans(&corner, &corner);
  const auto side = [&](int from, int to) {
    return std::hypot(corners[to].x - corners[from].x, corners[to].y - corners[from].y);
  };
  return {(side(0, 1) + side(3, 2)) / 2, (side(0, 3) + side(1, 2)) / 2};
}

// The raster's size in pixels; throws for a raster without pixels, which no map can lay on paper.
void RasterSize(const TImagePrintJob& job, uint32_t* w, uint32_t* h) {
  *w = *h = 0;
  job.raster->GetDimensions(w, h);
  if (*w == 0 || *h == 0) throw std::runtime_error("The image has no pixels to print.");
}

// Where the job's image lies on its pages. Throws the job's refusals.
TPagePlan PlanPages(const TImagePrintJob& job) {
  const auto [dpiX, dpiY, area] = PaperOf(job);
  uint32_t w = 0, h = 0;
  RasterSize(job, &w, &h);
  if ((job.flags & kPrintFitToPage) != 0) {
    // The largest zoom at which the image fits the area, the same along both axes.
    const double zoom = std::min(area.Width() / static_cast<double>(w), area.Height() / static_cast<double>(h));
    const double zw = zoom * w, zh = zoom * h;
    const auto x0 = static_cast<int32_t>(area.left + (area.Width() - zw) * 0.5);
    const auto y0 = static_cast<int32_t>(area.top + (area.Height() - zh) * 0.5);
    const TPrintArea clip{x0, y0, Saturated(std::trunc(x0 + zw)), Saturated(std::trunc(y0 + zh))};
    return {{double(x0), double(y0), zoom, zoom, double(h)}, clip, {1, 1}, area, w, h};
  }
  // Each image axis at its own scale: the photo of a pixel that is not square in the world prints true
  // to the scale both ways, and so does the drawing on it.
  const Fundal::T_POINT2D extent = WorldExtent(job, w, h);
  const TPrintedSize size = PrintedSize(extent.x, extent.y, job.scale, dpiX, dpiY);
  const std::optional<TPageGrid> grid = PageGrid(area, size);
  if (!grid) throw std::runtime_error("The print at this scale gives no page or more than a document can hold.");
  const TPageFromImage map{double(area.left), double(area.top), size.width / w, size.height / h, double(h)};
  return {map, area, *grid, area, w, h};
}

}  // namespace

TPageGrid TVantorImagePrintExpert::Pages() const { return PlanPages(job_).grid; }

std::optional<TScaleOutcome> TVantorImagePrintExpert::ScaleOutcome() const {
  const TPaper paper = PaperOf(job_);
  if ((job_.flags & kPrintFitToPage) != 0) return {};
  uint32_t w = 0, h = 0;
  RasterSize(job_, &w, &h);
  const Fundal::T_POINT2D extent = WorldExtent(job_, w, h);
  return JudgeScale(paper.area, extent.x, extent.y, job_.scale, paper.dpiX, paper.dpiY);
}

int32_t TVantorImagePrintExpert::Run(const TProgress& progress) {
  const THourglassGuard hourglass;
  const TPagePlan plan = PlanPages(job_);
  const int32_t pages = plan.grid.across * plan.grid.down;
  const auto stopped = [&](int32_t done) { return progress && progress(done, pages) == 0; };

  TPrintOutput output(*job_.printer);
  if (!output.Open(QString::fromUtf8(job_.title))) return Fundal::kFailed;
  TPrintDocument document(output);
  TRctfdImgDrawTargetParms parms{};
  TPageFromImage page{};
  parms.canvas = &document.Canvas();
  parms.transform = job_.transform;
  parms.page = &page;
  parms.rasterImage = job_.raster;
  parms.flags = kDrawTargetPrinting;
  QPainter& painter = document.Canvas().Painter();
  const TPrintArea& area = plan.area;
  for (int32_t i = 0; i < plan.grid.across; ++i) {
    for (int32_t j = 0; j < plan.grid.down; ++j) {
      const int32_t done = i * plan.grid.down + j;
      if (stopped(done)) return Fundal::kNo;
      // A file that has lost bytes cannot be whole: the pages left would be painted for nothing.
      if (output.WriteFailed()) return Fundal::kFailed;
      if (done != 0) document.NewPage();
      const int64_t x = static_cast<int64_t>(plan.map.originX) - int64_t{area.Width()} * i,
                    y = static_cast<int64_t>(plan.map.originY) - int64_t{area.Height()} * j;
      // The raster and the drawing through the plan's one map, moved to this page.
      page = plan.map.MovedTo(static_cast<double>(x), static_cast<double>(y));
      PaintRaster(*job_.raster, document.DeviceContext(), plan, page);
      if (job_.drawing == nullptr) continue;
      // The drawing keeps to the printable area too: what spills into a margin would show twice once
      // the pages are laid side by side.
      painter.setClipRect(QRect(QPoint(area.left, area.top), QPoint(area.right - 1, area.bottom - 1)));
      const auto target = Fundal::TRefPtr<IRctfdImgDrawTargetImp>::Adopt(new IRctfdImgDrawTargetImp(&parms));
      target->SetOption(0, 1);
      job_.drawing->DisplayTo(target.get());
      painter.setClipping(false);
    }
  }
  if (stopped(pages)) return Fundal::kNo;
  return document.End() ? Fundal::kOk : Fundal::kFailed;
}

}  // namespace Vantor
