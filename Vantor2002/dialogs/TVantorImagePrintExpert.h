// One print of a project image: the raster, with the drawing of its window on top, either fitted and
// centred in the printable area or at the scale 1:N spread over as many pages as that needs, pages
// taken column by column (each column top to bottom). The printable area is the page less the print
// margins of the settings record, counted in whole millimetres. The raster and the drawing go through one
// map from image to page (TPageFromImage): fitted, one zoom for both axes; at a scale, each image axis at
// the scale of its own world length, so a pixel that is not square in the world prints true both ways
// and every figure lies on the photo where the window shows it.
//
// The job owns nothing it points to. A job is refused before anything is written (std::exception) when
// the printable area is empty, when the raster has no pixels, when a print at a scale has no transform,
// or when its scale gives no page (the image smaller than a device pixel) or more pages than a 32-bit
// count; ScaleOutcome tells the last two beforehand, in the user's terms. A print to a file is written
// through TPrintOutput: the file appears under its name only once whole. The hourglass shows for the run.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

class QPrinter;

namespace Pictal {
class IGfxRotoTrans;
}
namespace Pixora {
class IBaseImage;
}
namespace Planora {
class ICADDrawing;
}
namespace VantorLib {
class IVantorImage;
}

namespace Vantor {

// TImagePrintJob::flags: fit to the page (else print at 1:scale).
inline constexpr uint8_t kPrintFitToPage = 0x1;

struct TImagePrintJob {
  VantorLib::IVantorImage* image;    // the printed image
  Pixora::IBaseImage* raster;        // its pixels, loaded from its file
  Pictal::IGfxRotoTrans* transform;  // image pixels to world metres; required at 1:N
  Planora::ICADDrawing* drawing;     // null: the raster alone
  QPrinter* printer;
  char title[256];  // the document's name
  uint8_t flags;
  double scale;  // N of 1:N
};

// -- Page geometry ----------------------------------------------------------------------------------

// Device pixels; right and bottom excluded.
struct TPrintArea {
  int32_t left, top, right, bottom;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
};

// The clip rectangle less the margins (left, top, right, bottom, hundredths of a millimetre): each
// margin is cut to whole millimetres, then to whole pixels at the resolution of its axis.
TPrintArea PrintableArea(const TPrintArea& clip, const int32_t (&margins)[4], int32_t dpiX, int32_t dpiY);

// The printed size in device pixels of a world extent in metres at 1:scale.
struct TPrintedSize {
  double width, height;
};
TPrintedSize PrintedSize(double extentXm, double extentYm, double scale, int32_t dpiX, int32_t dpiY);

// Pages across and down for a printed size over an area: trunc((W + PW - 1) / W) and the same down.
// Nothing when the area is empty, a size is not a finite number, a size under one device pixel gives
// no page, or the pages exceed a 32-bit count.
struct TPageGrid {
  int32_t across, down;
};
std::optional<TPageGrid> PageGrid(const TPrintArea& area, const TPrintedSize& size);

// What a print of a world extent (metres) at 1:scale gives on `area`, for the box that refuses it.
// `prints` is exactly whether PageGrid gives pages; sizes and pages are in extended precision, so a
// scale such as 1E-320 still has finite figures to show.
struct TScaleOutcome {
  bool prints;
  long double widthMm, heightMm;  // the image on paper
  long double across, down;       // pages as PageGrid counts them, without its limit
  double dotMm;                   // a device pixel along the axis that gives no page, else 0
  // The least and greatest N of the scales 1:N that print the extent; both 0 when none does (an
  // extent of no size, or not a finite number).
  double leastScale, greatestScale;
};
// The resolutions are above 0.
TScaleOutcome JudgeScale(const TPrintArea& area, double extentXm, double extentYm, double scale, int32_t dpiX,
                         int32_t dpiY);

// What a page shows of one axis of the raster: source pixels [first, last) and the device pixels
// [deviceFirst, deviceLast) they cover, for a raster of `pixels` whose pixel 0 starts at `origin` and
// which spans trunc(origin + extent) - origin device pixels, seen through [clipMin, clipMax). Nothing
// when no pixel shows.
struct TVisibleSpan {
  uint32_t first, last;
  int32_t deviceFirst, deviceLast;
};
std::optional<TVisibleSpan> VisibleSpan(uint32_t pixels, int64_t origin, double extent, int32_t clipMin,
                                        int32_t clipMax);

class TVantorImagePrintExpert {
 public:
  explicit TVantorImagePrintExpert(const TImagePrintJob& job);
  virtual ~TVantorImagePrintExpert();
  TVantorImagePrintExpert(const TVantorImagePrintExpert&) = delete;
  TVantorImagePrintExpert& operator=(const TVantorImagePrintExpert&) = delete;

  // The pages the job takes, across and down. Throws the refusals Run would.
  TPageGrid Pages() const;
  // What the job's scale gives; nothing for a job fitted to the page. Throws Run's refusals of the page
  // and of a missing transform.
  std::optional<TScaleOutcome> ScaleOutcome() const;

  // Called before each page with the pages done so far (0 to pages - 1), and once more with `pages`
  // when the last is painted, before the document ends; an answer of 0 stops the print.
  using TProgress = std::function<int32_t(int32_t done, int32_t pages)>;

  // Prints the job. kOk: printed. kNo: stopped by `progress`. kFailed: the file could not be written
  // whole (Win32's last error names why). Whatever the print does not finish is abandoned: a file's
  // name keeps what it held. Refusals, a printer that cannot start, continue or end a document and any
  // exception inside the run reach the caller as exceptions.
  int32_t Run(const TProgress& progress = {});

 private:
  TImagePrintJob job_;
};

}  // namespace Vantor
