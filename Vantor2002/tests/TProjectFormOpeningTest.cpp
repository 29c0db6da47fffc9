// Opening a project file that an earlier version saved with NaN or infinity in a rectified image's
// georeference or measures, or with a georeference the image cannot use: the project opens, one box
// names the image by its path, what was left out and why, and the image comes without it; saved again,
// the project opens without a word. A photo moved away is named with every path it was looked for at.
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
#include "dialogs/ProjectFormMessages.h"
#include "dialogs/TProjectFormImp.h"
#include "shell/AppMessages.h"
#include "shell/DataTables.h"
#include "shell/TMainForm.h"
#include "shell/TMainFormDataLinker.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <QApplication>
#include <QTableWidget>
#include <QTabWidget>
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

// The rectified image `cmpId` of source image `srcId`, held by `hold`.
VantorLib::IVantorRectifiedImage* RectifiedOf(VantorLib::IVantorProject& project, uint32_t srcId, uint32_t cmpId,
                                              Fundal::TRefPtr<VantorLib::IVantorCmpImage>& hold) {
  VantorLib::IVantorSrcImage* heldSource = nullptr;
  EXPECT_EQ(project.GetSourceImageByID(srcId, &heldSource), Fundal::kOk);
  const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
  VantorLib::IVantorCmpImage* heldComputed = nullptr;
  EXPECT_EQ(source->GetComputedImageByID(cmpId, &heldComputed), Fundal::kOk);
  hold = Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(heldComputed);
  return dynamic_cast<VantorLib::IVantorRectifiedImage*>(heldComputed);
}

bool Georeferenced(VantorLib::IVantorProject& project, uint32_t srcId, uint32_t cmpId) {
  Fundal::TRefPtr<VantorLib::IVantorCmpImage> hold;
  Pictal::IGfxRotoTrans* rt = nullptr;
  RectifiedOf(project, srcId, cmpId, hold)->GetRotoTrans(&rt);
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
    Fundal::TRefPtr<VantorLib::IVantorCmpImage> hold;
    ASSERT_EQ(RectifiedOf(rig.Project(), srcId, cmpId, hold)->CalcRotoTransByDFocDObj(0.05, 5.0, 0, 0, nullptr),
              Fundal::kOk);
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

// The offset of the body of the first chunk `tag` of the file, after its size, version and tag.
size_t ChunkBody(const Bytes& bytes, const char (&tag)[5]) {
  const uint32_t wanted = uint32_t(tag[0]) | uint32_t(tag[1]) << 8 | uint32_t(tag[2]) << 16 | uint32_t(tag[3]) << 24;
  for (size_t at = 8; at + 4 <= bytes.size(); ++at)
    if (U32At(bytes, at) == wanted) return at + 4;
  ADD_FAILURE() << "no " << tag;
  return 0;
}

void ProcessEvents() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Every cell of the Measures table of the active image window, row by row, as its painter draws them
// (its row count follows at the next idle moment).
std::vector<std::string> MeasuresCells(Vantor::TMainForm& main) {
  std::vector<std::string> cells;
  const auto* table = main.findChild<QTableWidget*>(QStringLiteral("MeasuresDrawGrid"));
  Vantor::TMnFormLinkData block;
  if (table == nullptr || !Vantor::MainFormDataLinker().GetCurrentLinkData(nullptr, nullptr, nullptr, &block))
    return {"no table"};
  for (int row = 1; MeasuresTableCell(block, 0, row) != "?"; ++row)
    for (int column = 0; column < table->columnCount(); ++column) cells.push_back(MeasuresTableCell(block, column, row));
  return cells;
}

// An earlier version saved a known measure of NaN length and a georeference that puts the image's corners
// 6.4e292 m away (a fresh scaling refuses it): the box names both, the image's window and its Measures
// table show the rest and no "nan", and a save writes neither.
TEST(TProjectFormOpening, AMeasureThatIsNotFiniteAndAFarGeoreferenceAreLeftOutAndNamed) {
  TProjectWindowRig rig;
  const VantorTesting::TRectifiedWindows windows;
  rig.Main().resize(1024, 768);
  rig.Main().show();
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "facade.bmp", 8, 8));
  const uint32_t cmp = rig.AddComputed(1, TProjectWindowRig::MakeImage(rig.PrjFolder() + "facade_R1.bmp", 40, 30));
  {
    Fundal::TRefPtr<VantorLib::IVantorCmpImage> hold;
    VantorLib::IVantorRectifiedImage& image = *RectifiedOf(rig.Project(), 1, cmp, hold);
    const Fundal::T_POINT2D corners[4] = {{0, 0}, {40, 0}, {40, 30}, {0, 30}};
    ASSERT_EQ(image.SetTrapezium(corners), Fundal::kOk);
    for (const char* code : {"KM1", "KM2", "CM1"}) {
      VantorLib::VantorRctfdMeasure measure{};
      measure.size = sizeof measure;
      measure.id = 0xFFFFFFFF;
      std::snprintf(measure.code, sizeof measure.code, "%s", code);
      measure.p1 = {1, 1}, measure.p2 = {21, 1}, measure.length = 2.5;
      ASSERT_EQ(code[0] == 'K' ? image.AddKnownMeasure(&measure, nullptr) : image.AddComputedMeasure(&measure, nullptr),
                Fundal::kOk);
    }
    ASSERT_EQ(image.CalcRotoTransByDFocDObj(0.05, 5.0, 0, 0, nullptr), Fundal::kOk);
  }
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  const std::string path = rig.PrjFolder() + "site.vpj";
  Bytes bytes = ReadFile(path);
  // KM1's length: after the list's 16-byte head, the element's header, the measure's identifier, code
  // and two points. The map's x scale (axis scales: c0): after the two identifiers and the size word,
  // at 52 of the stored record.
  PutF64At(bytes, ChunkBody(bytes, "RKML") + 16 + 12 + 4 + 64 + 32, std::numeric_limits<double>::quiet_NaN());
  PutF64At(bytes, ChunkBody(bytes, "RRoT") + 12 + 52, 1.6e291);
  WriteFile(path, bytes);

  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.ReopenThroughMainWindow();
  ASSERT_EQ(rig.BoxTexts().size(), 1u);
  EXPECT_EQ(rig.BoxTexts()[0], "#4459\n\n" + ProjectFormText::Msg(8405, {rig.PrjFolder() + "facade_R1.bmp", "KM1"}) + "\n#4457 " + rig.PrjFolder() + "facade_R1.bmp " +
                                    GetAppMessage(2312) + "\n\n#4460");
  EXPECT_FALSE(Georeferenced(rig.Project(), 1, cmp));
  ASSERT_NE(rig.Window().OpenCmpImageForm(1, cmp), nullptr);
  auto& pages = *rig.Main().findChild<QTabWidget*>(QStringLiteral("TablesPageControl"));
  pages.setCurrentWidget(rig.Main().findChild<QWidget*>(QStringLiteral("MeasuresTabSheet")));
  ProcessEvents();
  const std::vector<std::string> cells = MeasuresCells(rig.Main());
  const auto shows = [&](const std::string& text) {
    return std::any_of(cells.begin(), cells.end(), [&](const std::string& cell) { return cell.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(shows("KM2")) << testing::PrintToString(cells);
  EXPECT_TRUE(shows("CM1")) << testing::PrintToString(cells);
  for (const char* hidden : {"KM1", "nan", "NAN", "inf", "INF"}) EXPECT_FALSE(shows(hidden)) << hidden;

  // Saved again: the file holds nothing the reader must leave out.
  rig.Project().SetModified(1);
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  rig.ReopenThroughMainWindow();
  EXPECT_EQ(rig.BoxTexts().size(), 1u);
  EXPECT_FALSE(Georeferenced(rig.Project(), 1, cmp));
  Fundal::TRefPtr<VantorLib::IVantorCmpImage> hold;
  uint32_t known = 0;
  RectifiedOf(rig.Project(), 1, cmp, hold)->GetKnownMeasureCount(&known);
  EXPECT_EQ(known, 1u);
}

}  // namespace
}  // namespace Vantor
