#include "dialogs/VectorExport.h"

#include <cmath>
#include <iterator>

#include "Fundal/IStdInterface.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Pixora/IImgIOExpert.h"
#include "Pixora/PixoraTypes.h"
#include "Toolra/Units.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/VantorVectorsExportParms.h"

namespace Vantor {

namespace {

constexpr double kPointsPerInch = 72.0;

} // namespace

TVectExportCodes VectExportCodesOf(int filterIndex) {
  using VantorLib::FourCharCode;
  static constexpr TVectExportCodes kCodes[] = {
      {VantorLib::kExportArcPlus, FourCharCode("    ")}, {VantorLib::kExportDXF, FourCharCode("R14_")},
      {VantorLib::kExportDXF, FourCharCode("R2K_")},       {VantorLib::kExportDWG, FourCharCode("R14_")},
      {VantorLib::kExportDWG, FourCharCode("R2K_")}};
  if (filterIndex < 1 || filterIndex > static_cast<int>(std::size(kCodes))) return {};
  return kCodes[filterIndex - 1];
}

TExportPixelSize ExportPixelSizeOf(VantorLib::IVantorCmpImage& image, Pixora::IImgIOExpert* expert) {
  auto* rectified = Fundal::CastTo<VantorLib::IVantorRectifiedImage, VantorLib::IVantorRectifiedImageImp>(&image);
  if (rectified == nullptr || expert == nullptr) return {};
  char file[256] = {};
  if (image.GetFileName(file, nullptr) != Fundal::kOk) return {};
  Pixora::IIL_IMGINFO info{};
  info.size = sizeof info;
  // A size of 0 would divide by it: the exporter would get infinite text heights.
  if (expert->GetImageInfoFromFile(file, &info) != Fundal::kOk || info.width == 0 || info.height == 0) return {};
  Pictal::IGfxRotoTrans* held = nullptr;
  if (rectified->GetRotoTrans(&held) != Fundal::kOk || held == nullptr) return {};
  const auto rotoTrans = Fundal::TRefPtr<Pictal::IGfxRotoTrans>::Adopt(held);
  const double width = info.width;
  const double height = info.height;
  Fundal::T_POINT2D first{0, 0};
  Fundal::T_POINT2D last{width, height};
  // A transform never computed hands the pixels back unchanged: they are no world extent.
  if (rotoTrans->ApplyRotoTrans(&first, &first) != Fundal::kOk ||
      rotoTrans->ApplyRotoTrans(&last, &last) != Fundal::kOk)
    return {};
  const double dx = std::fabs(last.x - first.x);
  const double dy = std::fabs(last.y - first.y);
  return {kPointsPerInch / width * dx * Toolra::kInchesPerMm, kPointsPerInch / height * dy * Toolra::kInchesPerMm};
}

} // namespace Vantor
