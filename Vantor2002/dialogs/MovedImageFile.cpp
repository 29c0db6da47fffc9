#include "dialogs/MovedImageFile.h"

#include <cstdlib>
#include <filesystem>

#include <QImage>

#include "Fundal/ResultCodes.h"
#include "Pixora/IBaseImage.h"
#include "dialogs/PrjImgListItem.h"
#include "dialogs/ProjectPaths.h"

namespace Vantor {

namespace {

// The mean difference of a colour channel, in levels of 255, that two thumbnails of one picture keep:
// a stored thumbnail is JPEG-coded at quality 100, which moves a channel by a level or two on average
// (a few more along sharp colour edges); two pictures that differ at all differ by tens.
constexpr uint64_t kSameMeanLevels = 4;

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
  uint64_t sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x)
      sum += static_cast<uint64_t>(std::abs(qRed(rowA[x]) - qRed(rowB[x])) + std::abs(qGreen(rowA[x]) - qGreen(rowB[x])) +
                                   std::abs(qBlue(rowA[x]) - qBlue(rowB[x])));
  }
  return sum <= kSameMeanLevels * 3 * static_cast<uint64_t>(a.width()) * static_cast<uint64_t>(a.height());
}

TImageFileSearch FindImageFile(const std::string& path, const std::string& projectFile, Pixora::IBaseImage* stored,
                               const TThumbnailMaker& makeThumbnail) {
  std::error_code error;
  if (std::filesystem::exists(path, error)) return {TImageFileFound::kAtPath, {}};
  const std::string folder = FolderOf(projectFile);
  const std::string beside = folder.empty() ? std::string() : folder + FileNameOf(path);
  if (beside.empty() || beside == path || !std::filesystem::exists(beside, error)) return {TImageFileFound::kNowhere, beside};
  Fundal::TRefPtr<Pixora::IBaseImage> made;
  const bool same = stored != nullptr && makeThumbnail(beside, made) == Fundal::kOk && made.get() != nullptr &&
                    SameThumbnail(*stored, *made.get());
  return {same ? TImageFileFound::kSamePicture : TImageFileFound::kOtherPicture, beside};
}

} // namespace Vantor
