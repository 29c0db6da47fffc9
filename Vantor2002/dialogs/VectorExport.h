// What the project window's vector export hands the exporter besides the vectors: the format and
// version codes of the file type chosen in the export dialog, and the size of one image pixel in
// points of 1/72 inch (world coordinates taken as millimetres), which scales the exported texts. And
// what it tells the user of the vectors the file could not take.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Pixora {
class IImgIOExpert;
}
namespace VantorLib {
class IVantorCmpImage;
class IVantorLayers;
struct VantorLeftOutVector;
} // namespace VantorLib

namespace Vantor {

// The export dialog's file types, fixed (not translated); their positions select the codes.
inline constexpr char kVectExportFilter[] =
    "Arc+ (*.dmp)|*.dmp|DXF v14 (*.dxf)|*.dxf|DXF v2000 (*.dxf)|*.dxf|DWG v14 (*.dwg)|*.dwg|DWG v2000 (*.dwg)|*.dwg";
inline constexpr char kVectExportDefExt[] = "dmp";

struct TVectExportCodes {
  uint32_t format = 0;
  uint32_t version = 0;
  bool operator==(const TVectExportCodes&) const = default;
};

// The codes of the file type at `filterIndex` (from 1) of kVectExportFilter; both 0, which the
// export refuses, for any other position.
TVectExportCodes VectExportCodesOf(int filterIndex);

struct TExportPixelSize {
  double x = 1.0;
  double y = 1.0;
};

// 72 / W x |dx| / 25.4 and 72 / H x |dy| / 25.4, where W x H is the size the image I/O expert reads
// from the computed image's file and (dx, dy) the extent of the corners (0, 0) and (W, H) mapped
// through the image's roto-translation. 1.0 each unless `image` is a rectified image whose file
// gives a size of at least one pixel and whose roto-translation has been computed.
TExportPixelSize ExportPixelSizeOf(VantorLib::IVantorCmpImage& image, Pixora::IImgIOExpert* expert);

// A box names at most this many left-out vectors one by one.
inline constexpr std::size_t kLeftOutListed = 10;

// The text that tells which vectors an export left out and why: the count, then a line for each of
// the first kLeftOutListed (its kind, the name of its layer in `layers` or "?" without one, its first
// point, the reason), then how many more there are. Empty for an empty list.
std::string LeftOutText(const std::vector<VantorLib::VantorLeftOutVector>& leftOut,
                        VantorLib::IVantorLayers* layers);

} // namespace Vantor
