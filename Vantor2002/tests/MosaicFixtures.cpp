/*
 * Puts freshly made bitmaps into a rig's project as a source image with a rectified image under
 * it, then gives the latter its control points and trapezium. The two point lists are in the
 * top-down pixel form this takes. The folder listing and the saver double serve checks on written
 * files and on a failing save.
 */
#include "MosaicFixtures.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/IVantorSrcImage.h"

namespace VantorTesting {

TRectifiedIds AddRectifiedImage(const TProjectWindowRig& rig, const std::string& name, int width, int height,
                                const std::string& colour, const std::vector<TControlPoint>& points) {
  TRectifiedIds ids{};
  const std::string source = TProjectWindowRig::MakeImage(rig.PrjFolder() + name + ".bmp", width, height, colour);
  EXPECT_EQ(rig.Window().AddSourceImgToPrj(source, &ids.srcId), Fundal::kOk);
  // The source goes in first because the computed image is attached through the id it receives.
  ids.cmpId = rig.AddComputed(ids.srcId, TProjectWindowRig::MakeImage(rig.PrjFolder() + name + "_R.bmp", width, height, colour));
  VantorLib::IVantorSrcImage* heldSource = nullptr;
  EXPECT_EQ(rig.Project().GetSourceImageByID(ids.srcId, &heldSource), Fundal::kOk);
  const auto sourceImage = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
  VantorLib::IVantorCmpImage* heldComputed = nullptr;
  EXPECT_EQ(sourceImage->GetComputedImageByID(ids.cmpId, &heldComputed), Fundal::kOk);
  const auto computed = Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(heldComputed);
  auto* rectified = Fundal::CastTo<VantorLib::IVantorRectifiedImage, VantorLib::IVantorRectifiedImageImp>(computed.get());
  EXPECT_NE(rectified, nullptr);
  // EXPECT_NE records a failure but does not stop the function, so this return keeps the loop from
  // using a null pointer.
  if (rectified == nullptr) return ids;
  for (const TControlPoint& point : points) {
    VantorLib::VantorRctfdGCPoint record{};
    record.size = sizeof record;
    record.id = 0xFFFFFFFF;
    std::snprintf(record.code, sizeof record.code, "%s", point.code);
    // Rows are turned from top-down to bottom-up: in an image 160 high, y = 8 is stored as 151.
    record.photoPt = {point.x, height - 1.0 - point.y};
    record.flags = point.disabled ? VantorLib::kGCPointNotUsed : 0;
    EXPECT_EQ(rectified->AddGCPoint(&record, nullptr), Fundal::kOk);
  }
  // The corners are the outermost pixel indices, not the sizes: a 240 x 160 image gives (0, 0),
  // (239, 0), (239, 159), (0, 159).
  const double w = width - 1.0, h = height - 1.0;
  const Fundal::T_POINT2D corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  EXPECT_EQ(rectified->SetTrapezium(corners), Fundal::kOk);
  return ids;
}

std::vector<TControlPoint> LeftTilePoints() {
  return {{"H1", 128, 8}, {"H2", 228, 8}, {"H3", 128, 148}, {"H4", 228, 148}};
}

std::vector<TControlPoint> RightTilePoints() {
  // Each x is the left tile's less 120, as 128 becomes 8. The first code is in lower case, so it
  // equals H1 only when case is ignored.
  return {{"h1", 8, 8}, {"H2", 108, 8}, {"H3", 8, 148}, {"H4", 108, 148}};
}

std::vector<std::string> FilesStartingWith(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix)) names.push_back(name);
  }
  // Directory iteration has no specified order, so sorting makes the result comparable with a
  // fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

int32_t TSaverlessExpert::GetImgSaver(Pixora::IImgSaver** out) {
  if (!saverMissing_) return IImgIOExpertImp::GetImgSaver(out);
  if (out != nullptr) *out = nullptr;
  return Fundal::kFailed;
}

} // namespace VantorTesting
