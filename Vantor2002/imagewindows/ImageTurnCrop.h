// Quarter turns and crops of an image window's raster. The raster changes in memory, the image's
// records (vectors, control points, measures, and on a photograph its axis and vanishing lines) move
// with it so that the drawing stays on the same picture content, the user confirms, and then the
// image file is replaced (a file that is not the project's to rewrite is kept, and the change goes to a
// new file of the project's) and the project saved, or everything is turned back.
//
// The steps run once for both image windows in TBaseImageForm (DoCmd_ImageRotateOrCrop, RotateImage,
// CropImage; defined in ImageTurnCrop.cpp). A window supplies only what is its own:
//   - MoveImageRecords(fx): applies the record to the image it shows (its ApplyGeometricFx);
//   - TurnCropImage(): the image it shows, whose file (and how it came to the project) the steps read;
//   - RebuildDisplayList(1): the drawing made again from the moved records;
//   - ReplaceRaster(raster): when it keeps pointers to the raster besides the base's (draw targets),
//     it takes the new one there too and then calls the base.
//
// Drawing coordinates are image pixels with y upwards: the raster row r spans drawing y from h - r - 1
// to h - r, so a crop keeping rows top..bottom moves the drawing by bottom + 1 - h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Fundal/FundalTypes.h"
#include "VantorLib/VantorVectorTypes.h"

namespace Pixora {
class IBaseImage;
class IImgSaver;
} // namespace Pixora

namespace Vantor {

// Turn angles in hundredths of a degree, positive clockwise as the raster turns.
inline constexpr int32_t kQuarterTurnCCW = -9000;
inline constexpr int32_t kQuarterTurnCW = 9000;
// The quality level the changed image is saved with.
inline constexpr uint32_t kTurnCropQuality = 30;

// Records of the image operands only (the world stays where it is).
VantorLib::VantorVectorGFx MoveGFx(double dx, double dy);
// Counter-clockwise by `radians` about the drawing origin.
VantorLib::VantorVectorGFx TurnGFx(double radians);
// The record that takes a move or a turn back.
VantorLib::VantorVectorGFx InverseGFx(const VantorLib::VantorVectorGFx& fx);
// `moves` taken back: the inverses in reverse order.
std::vector<VantorLib::VantorVectorGFx> InverseMoves(const std::vector<VantorLib::VantorVectorGFx>& moves);

// What carries the drawing along with a turn of the raster by `angle`, the turned raster being
// width x height: the drawing turned the other way round the origin (drawing y runs up), then moved
// back into the first quadrant.
std::vector<VantorLib::VantorVectorGFx> TurnMoves(int32_t angle, uint32_t width, uint32_t height);

// The crop rectangle (columns x0..x1, rows y0..y1 from the top, inclusive, in any order) cut to a
// width x height raster; false when nothing of it lies on the raster.
bool ClipCropRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t width, uint32_t height,
                  Fundal::T_IRECT2D* kept);
// What carries the drawing along with a crop to `kept` of a raster `height` rows high: the kept part's
// lower left corner to the origin.
std::vector<VantorLib::VantorVectorGFx> CropMoves(const Fundal::T_IRECT2D& kept, uint32_t height);

// Writes `image` over the file `path` through `saver` (format by the name's extension) without ever
// leaving a half-written file there: a temporary file beside it takes the image and the camera data of
// the photo `keptFrom` (the file the image was read from: `path` itself, or the file a change to a new
// file leaves; Imaging::CarryExif), and then replaces it, keeping the old file's permissions. A failure
// leaves the old file as it was and answers the saver's code, the carry's, or kFailed when the
// temporary file cannot be made or renamed.
int32_t SaveImageOver(Pixora::IImgSaver& saver, Pixora::IBaseImage* image, const std::string& path,
                      const std::string& keptFrom);

// The lines under a turn's or crop's question where the change rewrites `file` itself: that OK writes
// it anew, keeping its camera data, and saves the project; that Cancel undoes the change.
std::string RewriteQuestionLines(const std::string& file);

} // namespace Vantor
