// Rectified images for the mosaic tests: a source image and its rectified image in a project window's
// project, both real bitmaps in the project folder, with control points and the whole raster as its
// trapezium; and an image I/O expert double whose saver is missing or cannot write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Pixora/IImgIOExpertImp.h"
#include "TProjectFormFixtures.h"

namespace VantorTesting {

// A control point at pixel (x, y), rows counted from the top; `disabled` leaves it out of computations.
struct TControlPoint {
  const char* code;
  double x, y;
  bool disabled = false;
};

struct TRectifiedIds {
  uint32_t srcId;
  uint32_t cmpId;
};

// Adds source image "<name>.bmp" and its rectified image "<name>_R.bmp" (`width` x `height`, one
// colour) with `points` to the rig's project and tree.
TRectifiedIds AddRectifiedImage(const TProjectWindowRig& rig, const std::string& name, int width, int height,
                                const std::string& colour, const std::vector<TControlPoint>& points);

// Four homologous points H1-H4 of two 240 x 160 tiles, the second lying 120 pixels right of the first,
// spread over their overlap so that they fix either tile's placement over the whole tile (within a
// twentieth of it for clicks of a pixel: smaller tiles are refused).
std::vector<TControlPoint> LeftTilePoints();
std::vector<TControlPoint> RightTilePoints();

// The files of `folder` whose names start with `prefix`, sorted.
std::vector<std::string> FilesStartingWith(const std::string& folder, const std::string& prefix);

// An expert without formats whose saver is missing (GetImgSaver fails) or writes nothing (no format
// row takes a bitmap).
class TSaverlessExpert : public Pixora::IImgIOExpertImp {
public:
  explicit TSaverlessExpert(bool saverMissing) : saverMissing_(saverMissing) {}
  int32_t GetImgSaver(Pixora::IImgSaver** out) override;

private:
  bool saverMissing_;
};

} // namespace VantorTesting
