#include "dialogs/MovedImageFile.h"

#include "Toolra/FileNames.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <QImage>

#include "Fundal/ResultCodes.h"
#include "Pixora/IBaseImage.h"
#include "dialogs/PrjImgListItem.h"
#include "dialogs/ProjectPaths.h"

namespace Vantor {

namespace {

// Two thumbnails made and coded alike from one picture are alike to the rounding of their decoders: at
// most one pixel in a thousand differs in brightness by more than kLumaLevels of 255, and the colour
// channels by at most kMeanLevels on average. A picture that differs by a line of text differs in
// brightness by more at hundreds of pixels of a thumbnail.
constexpr int kLumaLevels = 12;
constexpr uint64_t kMeanLevels = 2;

int Luma(QRgb pixel) { return (77 * qRed(pixel) + 150 * qGreen(pixel) + 29 * qBlue(pixel)) >> 8; }

QImage PixelsOf(Pixora::IBaseImage& thumbnail) {
  uint32_t width = 0, height = 0;
  if (thumbnail.GetDimensions(&width, &height) != Fundal::kOk || width == 0 || height == 0) return {};
  QImage pixels(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
  pixels.fill(Qt::white);
  DrawThumbnail(pixels, thumbnail, width, height, {0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)});
  return pixels;
}

} // namespace

bool SameThumbnail(Pixora::IBaseImage& stored, Pixora::IBaseImage& made) {
  const QImage a = PixelsOf(stored), b = PixelsOf(made);
  if (a.isNull() || a.size() != b.size()) return false;
  uint64_t sum = 0, brighter = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      sum += static_cast<uint64_t>(std::abs(qRed(rowA[x]) - qRed(rowB[x])) + std::abs(qGreen(rowA[x]) - qGreen(rowB[x])) +
                                   std::abs(qBlue(rowA[x]) - qBlue(rowB[x])));
      brighter += std::abs(Luma(rowA[x]) - Luma(rowB[x])) > kLumaLevels ? 1 : 0;
    }
  }
  const uint64_t pixels = static_cast<uint64_t>(a.width()) * static_cast<uint64_t>(a.height());
  return brighter <= pixels / 1000 && sum <= kMeanLevels * 3 * pixels;
}

TImageFileSearch FindImageFile(const std::string& path, const std::string& projectFile, Pixora::IBaseImage* stored,
                               const TThumbnailMaker& makeThumbnail) {
  std::error_code error;
  // A path recorded on Windows names no file here (a relative name of that spelling would be another).
  const bool windows = Toolra::IsWindowsPath(path);
  if (!windows && std::filesystem::exists(path, error)) return {TImageFileFound::kAtPath, {}};
  const std::string name = Toolra::RecordedFileName(path), folder = FolderOf(projectFile);
  if (name.empty() || folder.empty()) return {TImageFileFound::kNowhere, {}};
  const std::string beside = folder + name;
  if (beside == path || !std::filesystem::is_regular_file(beside, error)) return {TImageFileFound::kNowhere, beside};
  std::vector<Fundal::TRefPtr<Pixora::IBaseImage>> made;
  const bool same = stored != nullptr && makeThumbnail(beside, made) == Fundal::kOk &&
                    std::any_of(made.begin(), made.end(), [&](const Fundal::TRefPtr<Pixora::IBaseImage>& thumbnail) {
                      return thumbnail.get() != nullptr && SameThumbnail(*stored, *thumbnail.get());
                    });
  return {same ? TImageFileFound::kSamePicture : TImageFileFound::kOtherPicture, beside};
}

} // namespace Vantor
