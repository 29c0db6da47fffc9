#include "dialogs/VectorExport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "Fundal/IStdInterface.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Pixora/IImgIOExpert.h"
#include "Pixora/PixoraTypes.h"
#include "Toolra/Units.h"
#include "VantorLib/IVantorLayers.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/VantorVectorsExportParms.h"
#include "dialogs/ProjectFormMessages.h"
#include "shell/DataTables.h"

namespace Vantor {

namespace {

constexpr double kPointsPerInch = 72.0;

constexpr uint32_t kMsgLeftOutCount = 7050;
constexpr uint32_t kMsgLeftOutVector = 7051;
constexpr uint32_t kMsgLeftOutMore = 7052;
constexpr uint32_t kMsgLeftOutReasonBase = 7052; // + the reason, from kLeftOutNoEntity (1) on

std::string LayerNameOf(VantorLib::IVantorLayers* layers, uint32_t index) {
  VantorLib::VantorLayerSettings layer{};
  layer.size = sizeof layer;
  if (layers == nullptr || layers->GetLayer(index, &layer) != Fundal::kOk) return "?";
  return std::string(layer.name, strnlen(layer.name, sizeof layer.name));
}

std::string ReasonText(uint32_t reason) {
  if (reason < VantorLib::kLeftOutNoEntity || reason > VantorLib::kLeftOutHatchValues) return "?";
  return ProjectFormText::Msg(kMsgLeftOutReasonBase + reason);
}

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

std::string LeftOutText(const std::vector<VantorLib::VantorLeftOutVector>& leftOut,
                        VantorLib::IVantorLayers* layers) {
  if (leftOut.empty()) return {};
  std::string text = ProjectFormText::Msg(kMsgLeftOutCount, {static_cast<int>(leftOut.size())});
  const std::size_t listed = std::min(leftOut.size(), kLeftOutListed);
  for (std::size_t i = 0; i < listed; ++i) {
    const VantorLib::VantorLeftOutVector& vector = leftOut[i];
    text += '\n';
    text += ProjectFormText::Msg(kMsgLeftOutVector, {VectorTypeName(vector.kind), LayerNameOf(layers, vector.layer),
                                                     vector.first.x, vector.first.y, ReasonText(vector.reason)});
  }
  if (leftOut.size() > listed) {
    text += '\n';
    text += ProjectFormText::Msg(kMsgLeftOutMore, {static_cast<int>(leftOut.size() - listed)});
  }
  return text;
}

} // namespace Vantor
