// Builders shared by Rastrel's tests.
#pragma once

#include <cstdint>
#include <string>

#include "Fundal/TOwnedPtr.h"
#include "Rastrel/ILTRasterImageImp.h"

namespace Pixora::Testing {

using TImagePtr = Fundal::TOwnedPtr<ILTRasterImageImp>;

// A width x height image of the depth without expert whose pixel (x, y) has the colour
// Pattern(x, y); paletted depths get an image-sized palette walk (index (x + 3y) mod 2^bits) over a
// palette of distinct colours.
TImagePtr MakePatternImage(uint32_t width, uint32_t height, uint32_t bitsPerPixel, IImgIOExpert* expert = nullptr);
uint32_t Pattern(uint32_t x, uint32_t y);

// Every pixel's colour value, row by row (for equality checks).
std::string PixelDump(IRasterImage& image);

// A fresh folder under /tmp removed with its files at the end of the scope.
class TTempFolder {
public:
  TTempFolder();
  ~TTempFolder();
  std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

// Runs a shell command; answers its exit status and its standard output.
int RunCommand(const std::string& command, std::string* output = nullptr);

} // namespace Pixora::Testing

namespace Pixora::Testing {

// As MakePatternImage over the grey ramp of the depth (1 bit: black and white).
TImagePtr MakeGreyImage(uint32_t width, uint32_t height, uint32_t bitsPerPixel, IImgIOExpert* expert = nullptr);

} // namespace Pixora::Testing
