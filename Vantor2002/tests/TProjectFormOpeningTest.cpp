// Opening a project file that an earlier version saved with NaN or infinity in a rectified image's
// georeference: the project opens, one box names the image by its path and why its georeference was
// left out, and the image comes without one; saved again, the project opens without a word. A photo
// moved away is named with every path it was looked for at.
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxRotoTrans.h"
#include "TProjectFormFixtures.h"
#include "Pixora/PixoraTypes.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/VantorPrjFormat.h"
#include "Vcl/tests/TempFolder.h"
#include "Win32/MessageBox.h"
#include "dialogs/TProjectFormImp.h"
#include "shell/AppMessages.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace Vantor {
namespace {

using VantorTesting::TProjectWindowRig;
using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const std::string& path) {
  Bytes bytes;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(file);
  }
  return bytes;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
}

uint32_t U32At(const Bytes& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24;
}

void PutF64At(Bytes& bytes, size_t at, double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<uint8_t>(bits >> (8 * i));
}

// The file with the first `count` roto-translations' first direct error NaN and first coefficient
// infinite, as the old writer stored a scaling of a known length of 1e308 m.
void SpoilGeoreferences(const std::string& path, int count) {
  Bytes bytes = ReadFile(path);
  int spoiled = 0;
  for (size_t at = 8; at + 4 <= bytes.size() && spoiled < count; ++at) {
    // A chunk header: size, version, tag; the chunk holds two identifiers, the record's size and the
    // record, whose errors begin at 16 and coefficients at 52.
    if (U32At(bytes, at) != VantorLib::PrjFormat::kTagRotoTrans ||
        U32At(bytes, at - 8) != 12 + VantorLib::PrjFormat::kRotoTransSize)
      continue;
    const size_t record = at + 4 + 12;
    PutF64At(bytes, record + 16, std::numeric_limits<double>::quiet_NaN());
    PutF64At(bytes, record + 52, std::numeric_limits<double>::infinity());
    ++spoiled;
  }
  EXPECT_EQ(spoiled, count) << path;
  WriteFile(path, bytes);
}

bool Georeferenced(VantorLib::IVantorProject& project, uint32_t srcId, uint32_t cmpId) {
  VantorLib::IVantorSrcImage* heldSource = nullptr;
  EXPECT_EQ(project.GetSourceImageByID(srcId, &heldSource), Fundal::kOk);
  const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
  VantorLib::IVantorCmpImage* heldComputed = nullptr;
  EXPECT_EQ(source->GetComputedImageByID(cmpId, &heldComputed), Fundal::kOk);
  const auto computed = Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(heldComputed);
  auto* rectified = dynamic_cast<VantorLib::IVantorRectifiedImage*>(computed.get());
  Pictal::IGfxRotoTrans* rt = nullptr;
  rectified->GetRotoTrans(&rt);
  if (rt != nullptr) rt->Release();
  return rt != nullptr;
}

// Two images of one file name in two folders were both named "rect.tif"; each is named by its path.
TEST(TProjectFormOpening, AGeoreferenceWithNumbersThatAreNotFiniteIsLeftOutAndNamed) {
  TProjectWindowRig rig;
  Pixora::IIL_IMGINFO info{};
  info.size = sizeof info;
  std::snprintf(info.fileName, sizeof info.fileName, "%s", rig.Path("photo.jpg").c_str());
  info.width = 640, info.height = 480, info.bitsPerPixel = 24;
  uint32_t srcId = 0;
  ASSERT_EQ(rig.Project().AddSourceImage(&info, &srcId), Fundal::kOk);
  rig.Window().UpdatePrjTV_SrcImageAdded(0);
  const std::string inA = rig.Path("a/rect.tif"), inB = rig.Path("b/rect.tif");
  const uint32_t spoiledA = rig.AddComputed(srcId, inA);
  const uint32_t spoiledB = rig.AddComputed(srcId, inB);
  const uint32_t kept = rig.AddComputed(srcId, rig.Path("kept.tif"));
  for (const uint32_t cmpId : {spoiledA, spoiledB, kept}) {
    VantorLib::IVantorSrcImage* heldSource = nullptr;
    ASSERT_EQ(rig.Project().GetSourceImageByID(srcId, &heldSource), Fundal::kOk);
    const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
    VantorLib::IVantorCmpImage* heldComputed = nullptr;
    ASSERT_EQ(source->GetComputedImageByID(cmpId, &heldComputed), Fundal::kOk);
    const auto computed = Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(heldComputed);
    auto* rectified = dynamic_cast<VantorLib::IVantorRectifiedImage*>(computed.get());
    ASSERT_EQ(rectified->CalcRotoTransByDFocDObj(0.05, 5.0, 0, 0, nullptr), Fundal::kOk);
  }
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  SpoilGeoreferences(rig.PrjFolder() + "site.vpj", 2);

  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.ReopenThroughMainWindow();
  const std::string reason = " " + GetAppMessage(2310);
  EXPECT_EQ(rig.BoxTexts(), std::vector<std::string>{"#4459\n\n#4457 " + inA + reason + "\n#4457 " + inB + reason + "\n\n#4460"});
  EXPECT_FALSE(Georeferenced(rig.Project(), srcId, spoiledA));
  EXPECT_FALSE(Georeferenced(rig.Project(), srcId, spoiledB));
  EXPECT_TRUE(Georeferenced(rig.Project(), srcId, kept));

  // Saved again: the file holds nothing the reader must leave out.
  rig.Project().SetModified(1);
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  rig.ReopenThroughMainWindow();
  EXPECT_EQ(rig.BoxTexts().size(), 1u);
  EXPECT_FALSE(Georeferenced(rig.Project(), srcId, spoiledA));
  EXPECT_TRUE(Georeferenced(rig.Project(), srcId, kept));
}

// A photo moved away from where the project names it was reported by its file name alone. The box
// names the path the project holds and the one looked for in the project's folder; a photo lying in
// the project's folder is found there.
TEST(TProjectFormOpening, AMovedPhotoIsNamedWithEveryPathLookedFor) {
  TProjectWindowRig rig;
  const std::string photo = TProjectWindowRig::MakeImage(rig.Path("photos/p.bmp"), 8, 8);
  rig.Window().DoCmd_AddSrcImage(photo);
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  const std::string moved = rig.Path("elsewhere/p.bmp");
  std::filesystem::create_directories(rig.Path("elsewhere"));
  std::filesystem::rename(photo, moved);
  rig.ReopenThroughMainWindow();
  EXPECT_TRUE(rig.BoxTexts().empty());

  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  EXPECT_EQ(rig.Window().OpenSrcImageForm(1), nullptr);
  EXPECT_EQ(rig.BoxTexts(), std::vector<std::string>{"#4480 " + photo + "\n#8350 " + rig.PrjFolder() + "p.bmp\n\n#4481\n#4484"});

  std::filesystem::rename(moved, rig.PrjFolder() + "p.bmp");
  EXPECT_NE(rig.Window().OpenSrcImageForm(1), nullptr);
  EXPECT_EQ(rig.BoxTexts().size(), 1u);
}

}  // namespace
}  // namespace Vantor
