// Opening a project file that an earlier version saved with NaN or infinity in a rectified image's
// georeference or measures, or with a georeference the image cannot use: the project opens, one box
// names the image by its path, what was left out and why, and the image comes without it; saved again,
// the project opens without a word. A photo moved away is named with every path it was looked for at.
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "TProjectFormFixtures.h"
#include "Pixora/PixoraTypes.h"
#include "Pixora/IBaseImage.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorRectifiedImage.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectorHatch.h"
#include "VantorLib/IVantorVectorHatchImp.h"
#include "VantorLib/IVantorVectors.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorPrjFormat.h"
#include "Vcl/tests/TempFolder.h"
#include "Win32/MessageBox.h"
#include "dialogs/OpenImageProgress.h"
#include "dialogs/ProjectFormMessages.h"
#include "dialogs/ProjectPaths.h"
#include "dialogs/TProjectFormImp.h"
#include "shell/AppMessages.h"
#include "shell/DataTables.h"
#include "shell/TMainForm.h"
#include "shell/TMainFormDataLinker.h"
#include "shell/TQtDialogService.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QTableWidget>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace Vantor {
namespace {

using VantorTesting::Modified;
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

// The file with the first `count` roto-translations' first direct error `error` and, where given, first
// coefficient `coefficient`: by default NaN and infinity, as the old writer stored a scaling of a known
// length of 1e308 m.
void SpoilGeoreferences(const std::string& path, int count, double error = std::numeric_limits<double>::quiet_NaN(),
                        std::optional<double> coefficient = std::numeric_limits<double>::infinity()) {
  Bytes bytes = ReadFile(path);
  int spoiled = 0;
  for (size_t at = 8; at + 4 <= bytes.size() && spoiled < count; ++at) {
    // A chunk header: size, version, tag; the chunk holds two identifiers, the record's size and the
    // record, whose errors begin at 16 and coefficients at 52.
    if (U32At(bytes, at) != VantorLib::PrjFormat::kTagRotoTrans ||
        U32At(bytes, at - 8) != 12 + VantorLib::PrjFormat::kRotoTransSize)
      continue;
    const size_t record = at + 4 + 12;
    PutF64At(bytes, record + 16, error);
    if (coefficient) PutF64At(bytes, record + 52, *coefficient);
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

// What the opening reset or left out is a change to save: closed, the window asks about it first (Cancel
// keeps it open; it used to go unsaid); then saved and opened again.
void CloseAsksThenSaveAndReopen(TProjectWindowRig& rig) {
  EXPECT_TRUE(Modified(rig.Project())) << "what the opening reset or left out is a change to save";
  rig.dialogs.ExpectMessageBox(Win32::IDCANCEL);
  EXPECT_FALSE(rig.Window().FormCloseQuery());
  EXPECT_EQ(rig.BoxTexts().back(), "#4485 site.vpj\n\n#4463\n#4464");
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  rig.ReopenThroughMainWindow();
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
  // The image files are where the project names them: only the georeferences are left out.
  for (const std::string& file : {rig.Path("photo.jpg"), inA, inB, rig.Path("kept.tif")}) {
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream{file};
  }

  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.ReopenThroughMainWindow();
  const std::string reason = " " + GetAppMessage(2310);
  EXPECT_EQ(rig.BoxTexts(), std::vector<std::string>{"#4459\n\n#4457 " + inA + reason + "\n#4457 " + inB + reason + "\n\n#4460"});
  EXPECT_FALSE(Georeferenced(rig.Project(), srcId, spoiledA));
  EXPECT_FALSE(Georeferenced(rig.Project(), srcId, spoiledB));
  EXPECT_TRUE(Georeferenced(rig.Project(), srcId, kept));

  // Saved again: the file holds nothing the reader must leave out.
  EXPECT_TRUE(Modified(rig.Project())) << "what the opening reset or left out is a change to save";
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  rig.ReopenThroughMainWindow();
  EXPECT_EQ(rig.BoxTexts().size(), 1u);
  EXPECT_FALSE(Georeferenced(rig.Project(), srcId, spoiledA));
  EXPECT_TRUE(Georeferenced(rig.Project(), srcId, kept));
}

// Photos moved away from where the project names them, none beside it: the opening names every one in
// one note, with the path looked for in the project's folder, and says where to put them (10 missing
// photos used to give no note at all). Opening one, its box names both paths and says where to put it
// so that the next opening finds it (it said the file "may be missing, damaged or of a format that
// cannot be read"); put beside the project, it is found there.
TEST(TProjectFormOpening, EveryPhotoNotFoundIsNamedWithWhereToPutIt) {
  using ProjectFormText::Msg;
  constexpr int kPhotos = 10;
  TProjectWindowRig rig;
  std::vector<std::string> photos, beside;
  for (int k = 0; k < kPhotos; ++k) {
    const std::string name = "p" + std::to_string(k) + ".bmp";
    photos.push_back(TProjectWindowRig::MakeImage(rig.Path("photos/" + name), 8, 8));
    beside.push_back(rig.PrjFolder() + name);
    rig.Window().DoCmd_AddSrcImage(photos.back());
  }
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  std::filesystem::rename(rig.Path("photos"), rig.Path("elsewhere"));
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.ReopenThroughMainWindow();
  ASSERT_EQ(rig.dialogs.Calls().size(), 1u);
  const VantorTesting::TDialogCall note = rig.dialogs.Calls()[0];
  // The whole note: in its text, or in its details where the text names the first and counts the rest.
  std::string whole = Msg(21506) + "\n";
  for (int k = 0; k < kPhotos; ++k) whole += "\n" + Msg(22622, {photos[k], beside[k]});
  whole += "\n\n" + Msg(22623);
  EXPECT_EQ(note.details.empty() ? note.text : note.details, whole);
  EXPECT_NE(note.text.find(Msg(22622, {photos[0], beside[0]})), std::string::npos);
  EXPECT_NE(note.text.find(Msg(22623)), std::string::npos) << "where to put them, in the part shown";
  for (int k = 0; k < kPhotos; ++k) EXPECT_EQ(rig.ImageFile(static_cast<uint32_t>(k + 1)), photos[k]);

  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  EXPECT_EQ(rig.Window().OpenSrcImageForm(1), nullptr);
  EXPECT_EQ(rig.BoxTexts().back(),
            "#4480 " + photos[0] + "\n#8350 " + beside[0] + "\n\n#4481\n" + Msg(22626, {photos[0], beside[0]}));

  // Put where the box said, the photo is found there and said.
  std::filesystem::rename(rig.Path("elsewhere/p0.bmp"), beside[0]);
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  EXPECT_NE(rig.Window().OpenSrcImageForm(1), nullptr);
  EXPECT_EQ(rig.BoxTexts().back(), Msg(21504, {photos[0], beside[0]}));
  EXPECT_EQ(rig.ImageFile(1), beside[0]);
}

// The offset of the body of the first chunk `tag` of the file, after its size, version and tag.
size_t ChunkBody(const Bytes& bytes, const char (&tag)[5]) {
  const uint32_t wanted = uint32_t(tag[0]) | uint32_t(tag[1]) << 8 | uint32_t(tag[2]) << 16 | uint32_t(tag[3]) << 24;
  for (size_t at = 8; at + 4 <= bytes.size(); ++at)
    if (U32At(bytes, at) == wanted) return at + 4;
  ADD_FAILURE() << "no " << tag;
  return 0;
}

// Whether every image of the project has a thumbnail.
bool EveryImageHasAThumbnail(VantorLib::IVantorProject& project, uint32_t srcId, uint32_t cmpId) {
  VantorLib::IVantorSrcImage* heldSource = nullptr;
  EXPECT_EQ(project.GetSourceImageByID(srcId, &heldSource), Fundal::kOk);
  const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
  Fundal::TRefPtr<VantorLib::IVantorCmpImage> hold;
  RectifiedOf(project, srcId, cmpId, hold);
  bool every = true;
  for (VantorLib::IVantorImage* image : {static_cast<VantorLib::IVantorImage*>(source.get()),
                                         static_cast<VantorLib::IVantorImage*>(hold.get())}) {
    Pixora::IBaseImage* thumbnail = nullptr;
    image->GetThumbnail(&thumbnail);
    every = every && thumbnail != nullptr;
    if (thumbnail != nullptr) thumbnail->Release();
  }
  return every;
}

// A copy of the project cut short in its thumbnails (the file's last part) opens with every record,
// its thumbnails made again from the images' files and said in the opening's note; saved, it opens
// without a note. Cut in its records, it is refused, and the refusal names the backup copy beside it.
// What used to go wrong: the last 1,303 bytes cut refused the whole project, naming no backup.
// The project open already, named again by a bare or relative name from its folder or through a link to
// its folder, is the same file: its window stays as it is and the file is not read a second time. The
// name used to be compared as typed, so the project was closed and opened again.
TEST(TProjectFormOpening, TheProjectOpenAlreadyNamedOtherwiseStaysOpen) {
  TProjectWindowRig rig;
  std::filesystem::create_directory_symlink(rig.Path("prj"), rig.Path("link"));
  struct TWorkingFolder {
    const std::filesystem::path earlier = std::filesystem::current_path();
    explicit TWorkingFolder(const std::string& folder) { std::filesystem::current_path(folder); }
    ~TWorkingFolder() { std::filesystem::current_path(earlier); }
  } const inFolder(rig.PrjFolder());
  const QPointer<QWidget> open(Vantor::ProjectForm.data());
  rig.Main().InvalidateCmdStates(/*now=*/true);  // the close command a second opening starts with runs
  for (const std::string& name : {std::string("site.vpj"), std::string("./site.vpj"), std::string("../prj/site.vpj"),
                                  rig.Path("link") + "/site.vpj", std::string("../link/../prj/site.vpj")}) {
    SCOPED_TRACE(name);
    rig.Main().DoCmd_FileOpen(name, -1);
    EXPECT_FALSE(open.isNull()) << "the window was closed";
    EXPECT_EQ(Vantor::ProjectForm.data(), open.data());
  }
  EXPECT_TRUE(rig.BoxTexts().empty());
}

TEST(TProjectFormOpening, ACopyCutInItsThumbnailsOpensAndACopyCutInItsRecordsNamesTheBackup) {
  TProjectWindowRig rig;
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "facade.bmp", 8, 8));
  const uint32_t cmp = rig.AddComputed(1, TProjectWindowRig::MakeImage(rig.PrjFolder() + "facade_R1.bmp", 40, 30));
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  rig.Project().SetModified(1);
  ASSERT_EQ(rig.Window().SavePrj(false), 1);  // the second save keeps the first as the backup copy
  const std::string path = rig.PrjFolder() + "site.vpj", backup = rig.PrjFolder() + "site.~vpj";
  const Bytes whole = ReadFile(path);
  ASSERT_EQ(ReadFile(backup), whole);
  // Cut inside the first thumbnail's picture: after the list's header, the element's and its data header.
  const size_t thumbnails = ChunkBody(whole, "SThL") - 12;
  WriteFile(path, Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(thumbnails + 16 + 12 + 12 + 40)));
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.ReopenThroughMainWindow();
  EXPECT_EQ(rig.BoxTexts(), std::vector<std::string>{ProjectFormText::Msg(22964) + "\n\n" + ProjectFormText::Msg(22965, {2})});
  EXPECT_TRUE(EveryImageHasAThumbnail(rig.Project(), 1, cmp));
  EXPECT_EQ(rig.Project().CheckModified(), Fundal::kOk) << "the thumbnails made are the project's to save";
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  rig.ReopenThroughMainWindow();
  EXPECT_EQ(rig.BoxTexts().size(), 1u);
  EXPECT_TRUE(EveryImageHasAThumbnail(rig.Project(), 1, cmp));

  // Cut in its end record, after every thumbnail: named as such, nothing lost (it was called a cut in the
  // thumbnails, with "Thumbnails made again from the images' files: 0").
  const Bytes saved = ReadFile(path);
  WriteFile(path, Bytes(saved.begin(), saved.end() - 10));
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.ReopenThroughMainWindow();
  ASSERT_EQ(rig.BoxTexts().size(), 2u);
  EXPECT_EQ(rig.BoxTexts().back(), ProjectFormText::Msg(23123) + "\n\n" + ProjectFormText::Msg(23124));
  EXPECT_TRUE(EveryImageHasAThumbnail(rig.Project(), 1, cmp));
  EXPECT_TRUE(Modified(rig.Project())) << "the end record the note says the next save writes is a change to save";

  // Cut in its records: refused, naming the backup copy, which opens.
  WriteFile(path, Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(thumbnails / 2)));
  ASSERT_TRUE(rig.Main().CloseAllWindows(/*askUser=*/false));
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.Main().DoCmd_FileOpen(path, -1);
  ASSERT_EQ(rig.BoxTexts().size(), 3u);
  EXPECT_NE(rig.BoxTexts().back().find(ProjectFormText::Msg(22970, {backup})), std::string::npos) << rig.BoxTexts().back();
  EXPECT_TRUE(Vantor::ProjectForm.isNull());
  // Without a backup the refusal says what it said.
  std::remove(backup.c_str());
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.Main().DoCmd_FileOpen(path, -1);
  ASSERT_EQ(rig.BoxTexts().size(), 4u);
  EXPECT_EQ(rig.BoxTexts().back().find(ProjectFormText::Msg(22970, {backup})), std::string::npos);
}

// The search parameters and a layer's line-style value holding NaN and 1e300 are named in the opening's
// note, by the dialog's fields and the layer's name, and reset; saved again, they open without a note.
TEST(TProjectFormOpening, SettingsThatCannotBeUsedAreNamedAndReset) {
  TProjectWindowRig rig;
  rig.Window().DoCmd_AddSrcImage(TProjectWindowRig::MakeImage(rig.PrjFolder() + "facade.bmp", 8, 8));
  VantorLib::VantorRctfISearchParms parms{};
  parms.size = sizeof parms;
  ASSERT_EQ(rig.Project().GetRctfISearchParms(&parms), Fundal::kOk);
  parms.focalMin = 0.0078125, parms.windowFactor = 1.3984375;  // markers, put out of use in the file
  ASSERT_EQ(rig.Project().SetRctfISearchParms(&parms), Fundal::kOk);
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  const std::string path = rig.PrjFolder() + "site.vpj";
  Bytes bytes = ReadFile(path);
  const size_t search = ChunkBody(bytes, "?Rec");
  PutF64At(bytes, search + 4, std::numeric_limits<double>::quiet_NaN());  // the smallest focal distance
  PutF64At(bytes, search + 4 + 8 * 10, 1e300);                            // the window growth
  // The photo's first layer's line-style value: after the list's head, the layer's word, name, flags,
  // colour and line style.
  PutF64At(bytes, ChunkBody(bytes, "VaLT") + 16 + 4 + 256 + 4 + 4 + 128, -std::numeric_limits<double>::infinity());
  WriteFile(path, bytes);
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.ReopenThroughMainWindow();
  ASSERT_EQ(rig.BoxTexts().size(), 1u);
  const std::string photo = rig.PrjFolder() + "facade.bmp";
  EXPECT_EQ(rig.BoxTexts()[0], "#4459\n\n" + ProjectFormText::Msg(22961, {GetAppMessage(5704) + ", " + GetAppMessage(5707)}) +
                                   "\n" + ProjectFormText::Msg(22962, {photo, std::string("0")}) + "\n\n" +
                                   ProjectFormText::Msg(23120));
  ASSERT_EQ(rig.Project().GetRctfISearchParms(&parms), Fundal::kOk);
  EXPECT_EQ(parms.focalMin, VantorLib::DefaultRctfISearchParms().focalMin);
  EXPECT_EQ(parms.windowFactor, VantorLib::DefaultRctfISearchParms().windowFactor);
  CloseAsksThenSaveAndReopen(rig);
  EXPECT_EQ(rig.BoxTexts().size(), 2u);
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
                                    GetAppMessage(2312) + "\n\n#4460\n" + ProjectFormText::Msg(23121, {rig.PrjFolder() + "site.~vpj"}));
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
  EXPECT_TRUE(Modified(rig.Project())) << "what the opening reset or left out is a change to save";
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  rig.ReopenThroughMainWindow();
  EXPECT_EQ(rig.BoxTexts().size(), 1u);
  EXPECT_FALSE(Georeferenced(rig.Project(), 1, cmp));
  Fundal::TRefPtr<VantorLib::IVantorCmpImage> hold;
  uint32_t known = 0;
  RectifiedOf(rig.Project(), 1, cmp, hold)->GetKnownMeasureCount(&known);
  EXPECT_EQ(known, 1u);
}


// -- Every number of the drawing and the records ------------------------------------------------------------

// The marker of item i: a value no other number of the file holds, patched in its bytes.
double Marker(int i) { return 7345.8125 + 16.0 * i; }

// The one 8-byte occurrence of each of the first `count` markers replaced by `value`.
void PatchMarkers(const std::string& path, int count, double value) {
  Bytes bytes = ReadFile(path);
  for (int i = 0; i < count; ++i) {
    const double marker = Marker(i);
    int found = 0;
    for (size_t at = 0; at + 8 <= bytes.size(); ++at)
      if (std::memcmp(bytes.data() + at, &marker, 8) == 0) std::memcpy(bytes.data() + at, &value, 8), ++found;
    EXPECT_EQ(found, 1) << i;
  }
  WriteFile(path, bytes);
}

// A figure of `kind` coded `code` with a vertex at each image point (world point: the point moved to
// survey coordinates).
void AddFigure(VantorLib::IVantorImage& image, int32_t kind, const std::string& code,
               const std::vector<Fundal::T_POINT2D>& points) {
  VantorLib::IVantorVectors* heldVectors = nullptr;
  ASSERT_EQ(image.GetVectors(&heldVectors), Fundal::kOk);
  const auto vectors = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(heldVectors);
  const VantorLib::VantorVectorKind vectorKind{kind, kind == VantorLib::kVectorPolygon ? 1 : 0};
  VantorLib::IVantorVector* heldVector = nullptr;
  ASSERT_EQ(vectors->NewVector(&vectorKind, &heldVector, nullptr, nullptr), Fundal::kOk);
  const auto vector = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(heldVector);
  ASSERT_EQ(vector->SetCode(code.c_str()), Fundal::kOk);
  for (const Fundal::T_POINT2D& p : points) {
    const VantorLib::VantorVectorVertex vertex{sizeof(VantorLib::VantorVectorVertex), p, {5e5 + p.x, 5e6 + p.y, 12.5}};
    ASSERT_EQ(vector->AddVtx(&vertex, nullptr), Fundal::kOk);
  }
}

uint32_t FigureCount(VantorLib::IVantorImage& image) {
  VantorLib::IVantorVectors* held = nullptr;
  if (image.GetVectors(&held) != Fundal::kOk || held == nullptr) return 0;
  uint32_t count = 0;
  Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(held)->GetCount(&count);
  return count;
}

// What the photo and its rectified image hold, list by list.
std::vector<uint32_t> Census(VantorLib::IVantorProject& project, uint32_t srcId, uint32_t cmpId) {
  VantorLib::IVantorSrcImage* heldSource = nullptr;
  EXPECT_EQ(project.GetSourceImageByID(srcId, &heldSource), Fundal::kOk);
  const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
  Fundal::TRefPtr<VantorLib::IVantorCmpImage> hold;
  VantorLib::IVantorRectifiedImage& rectified = *RectifiedOf(project, srcId, cmpId, hold);
  std::vector<uint32_t> counts(7, 0);
  source->GetCadentiCount(&counts[0]);
  source->GetGCPointCount(&counts[1]);
  counts[2] = FigureCount(*source.get());
  rectified.GetGCPointCount(&counts[3]);
  rectified.GetKnownMeasureCount(&counts[4]);
  rectified.GetComputedMeasureCount(&counts[5]);
  counts[6] = FigureCount(rectified);
  return counts;
}

// A photo of 16 x 12 pixels added to the project from its folder ("facade.bmp") and a rectified image
// of it of 40 x 30 ("facade_R1.bmp"): their paths and the rectified image's identifier.
struct TPhotoAndRectified {
  std::string photo, rectPath;
  uint32_t cmp;
};

TPhotoAndRectified AddPhotoAndRectified(TProjectWindowRig& rig) {
  const std::string photo = TProjectWindowRig::MakeImage(rig.PrjFolder() + "facade.bmp", 16, 12);
  rig.Window().DoCmd_AddSrcImage(photo);
  const std::string rectPath = TProjectWindowRig::MakeImage(rig.PrjFolder() + "facade_R1.bmp", 40, 30);
  return {photo, rectPath, rig.AddComputed(1, rectPath)};
}

// A project file an earlier version saved with one number patched in every kind of record and figure:
// NaN, an infinity, or a number past the coordinate limit. The opening's box names each by its image's
// path and its code or kind; the rest opens whole (a sound record of each kind is kept); saved again,
// the project opens without a word. Figures of every kind on the photo, a polyline on the rectified image.
TEST(TProjectFormOpening, EachRecordAndFigureWithAnUnusableNumberIsLeftOutAndNamed) {
  using ProjectFormText::Msg;
  TProjectWindowRig rig;
  const auto [photo, rectPath, cmp] = AddPhotoAndRectified(rig);
  std::vector<std::string> lines;
  int markers = 0;
  {
    VantorLib::IVantorSrcImage* heldSource = nullptr;
    ASSERT_EQ(rig.Project().GetSourceImageByID(1, &heldSource), Fundal::kOk);
    const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
    Fundal::TRefPtr<VantorLib::IVantorCmpImage> hold;
    VantorLib::IVantorRectifiedImage& rectified = *RectifiedOf(rig.Project(), 1, cmp, hold);
    const Fundal::T_POINT2D axis{Marker(markers++), 6.5};
    ASSERT_EQ(source->SetOpticalAxis(&axis), Fundal::kOk);
    lines.push_back(Msg(21503, {photo}));
    for (const bool sound : {true, false}) {
      const std::string tag = sound ? "-OK" : "-BAD";
      const double bad = sound ? 3.25 : Marker(markers);
      VantorLib::VantorSrcCadente line{sizeof line, 0, {}, {1, 2}, {3, bad}, 0, 2.5, 1, 0};
      std::snprintf(line.code, sizeof line.code, "VL%s", tag.c_str());
      ASSERT_EQ(source->AddCadente(&line, nullptr), Fundal::kOk);
      VantorLib::VantorSrcGCPoint point{sizeof point, 0xFFFFFFFF, {}, {4, 5}, {5e5, 5e6, sound ? 1.5 : Marker(markers + 1)}, 1, 0};
      std::snprintf(point.code, sizeof point.code, "GP%s", tag.c_str());
      ASSERT_EQ(source->AddGCPoint(&point, nullptr), Fundal::kOk);
      VantorLib::VantorRctfdGCPoint rectPoint{sizeof rectPoint, 0xFFFFFFFF, {}, {sound ? 6.5 : Marker(markers + 2), 7}, {5e5, 5e6, 0}, 0};
      std::snprintf(rectPoint.code, sizeof rectPoint.code, "RP%s", tag.c_str());
      ASSERT_EQ(rectified.AddGCPoint(&rectPoint, nullptr), Fundal::kOk);
      VantorLib::VantorRctfdMeasure known{sizeof known, 0xFFFFFFFF, {}, {1, 1}, {21, 1}, sound ? 2.5 : Marker(markers + 3), 0};
      std::snprintf(known.code, sizeof known.code, "KM%s", tag.c_str());
      ASSERT_EQ(rectified.AddKnownMeasure(&known, nullptr), Fundal::kOk);
      VantorLib::VantorRctfdMeasure measured{sizeof measured, 0xFFFFFFFF, {}, {1, sound ? 1.5 : Marker(markers + 4)}, {21, 1}, 2, 0};
      std::snprintf(measured.code, sizeof measured.code, "CM%s", tag.c_str());
      ASSERT_EQ(rectified.AddComputedMeasure(&measured, nullptr), Fundal::kOk);
      for (int32_t kind = 1; kind <= 17; ++kind) {
        std::vector<Fundal::T_POINT2D> points = {{1, 1}, {9, 1}, {9, 7}, {1, 7}};
        points.resize(kind == 10 ? 1 : kind == 5 || kind == 8 || kind == 11 || kind == 16 ? 2 : kind == 6 ? 3 : 4);
        if (!sound) points.back().y = Marker(markers + 4 + kind);
        AddFigure(*source.get(), kind, "F" + std::to_string(kind) + tag, points);
      }
      AddFigure(rectified, VantorLib::kVectorPolyline, "ON-RECT" + tag, {{1, 1}, {sound ? 2.5 : Marker(markers + 22), 3}});
    }
    markers += 23;
    for (const char* code : {"VL-BAD"}) lines.push_back(Msg(21500, {photo, code}));
    // Its Z alone is bad: the point is kept, its Z reset.
    lines.push_back(Msg(23100, {photo, "GP-BAD", Msg(23106)}));
    lines.push_back(Msg(8404, {rectPath, "RP-BAD"}));
    lines.push_back(Msg(8405, {rectPath, "KM-BAD"}));
    lines.push_back(Msg(8406, {rectPath, "CM-BAD"}));
    // Kinds without a name (1, the four corners) are named by their number.
    for (int32_t kind = 1; kind <= 17; ++kind) {
      const uint32_t named = VectorTypeNameId({kind, kind == 4 ? 1 : 0});
      lines.push_back(Msg(21501, {photo, "F" + std::to_string(kind) + "-BAD", named != 0 ? Msg(named) : Msg(21508, {kind})}));
    }
    lines.push_back(Msg(21501, {rectPath, "ON-RECT-BAD", VectorTypeName({VantorLib::kVectorPolyline, 0})}));
  }
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  const std::string path = rig.PrjFolder() + "site.vpj";
  const Bytes saved = ReadFile(path);
  std::vector<uint32_t> whole = Census(rig.Project(), 1, cmp);
  std::vector<uint32_t> kept = whole;
  for (uint32_t& count : kept) --count;  // one marked record of each list
  kept[1] += 1;                          // but the photo's control point, kept without its Z
  kept[2] -= 16;                         // and 17 figures on the photo
  std::sort(lines.begin(), lines.end());

  for (const double value : {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity(), 4e15}) {
    SCOPED_TRACE(value);
    WriteFile(path, saved);
    PatchMarkers(path, markers, value);
    rig.dialogs.ExpectMessageBox(Win32::IDOK);
    const size_t before = rig.BoxTexts().size();
    rig.ReopenThroughMainWindow();
    ASSERT_EQ(rig.BoxTexts().size(), before + 1);
    // The whole list: the box's details where the screen holds only part of it.
    const std::string box = rig.dialogs.Calls().back().details.empty() ? rig.BoxTexts().back() : rig.dialogs.Calls().back().details;
    const std::string heading = "#4459\n\n";
    const std::string remedy = "\n\n" + Msg(23121, {rig.PrjFolder() + "site.~vpj"}) + "\n" + Msg(23120);
    ASSERT_EQ(box.substr(0, heading.size()), heading);
    ASSERT_GE(box.size(), heading.size() + remedy.size());
    ASSERT_EQ(box.substr(box.size() - remedy.size()), remedy);
    std::vector<std::string> named;
    std::stringstream body(box.substr(heading.size(), box.size() - heading.size() - remedy.size()));
    for (std::string line; std::getline(body, line);) named.push_back(line);
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, lines);
    EXPECT_EQ(Census(rig.Project(), 1, cmp), kept);
    {
      VantorLib::IVantorSrcImage* heldSource = nullptr;
      ASSERT_EQ(rig.Project().GetSourceImageByID(1, &heldSource), Fundal::kOk);
      Fundal::T_POINT2D axis{1, 1};
      Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource)->GetOpticalAxis(&axis);
      EXPECT_EQ(axis.x, 0.0);
      EXPECT_EQ(axis.y, 0.0);
    }
    // The photo's window opens with the rest of its drawing.
    EXPECT_NE(rig.Window().OpenSrcImageForm(1), nullptr);

    // Saved again: the file holds nothing the reader leaves out, and opens without a word.
    EXPECT_TRUE(Modified(rig.Project())) << "what the opening reset or left out is a change to save";
    ASSERT_EQ(rig.Window().SavePrj(false), 1);
    rig.ReopenThroughMainWindow();
    EXPECT_EQ(rig.BoxTexts().size(), before + 1);
    EXPECT_EQ(Census(rig.Project(), 1, cmp), kept);
  }
}

// An earlier version judged a georeference's errors only for being finite, and kept a hatch linked to
// an outline deleted before the save: the residual error of 3e15 is named as any number past the
// limit, the hatch as no longer following its outlines, and the rest opens whole; saved again, the
// project opens without a word, the hatch where it is drawn and no longer associative.
TEST(TProjectFormOpening, AGeoreferenceErrorPastTheLimitAndAHatchLinkedToADeletedOutlineAreNamed) {
  using ProjectFormText::Msg;
  TProjectWindowRig rig;
  const auto [photo, rectPath, cmp] = AddPhotoAndRectified(rig);
  {
    Fundal::TRefPtr<VantorLib::IVantorCmpImage> hold;
    ASSERT_EQ(RectifiedOf(rig.Project(), 1, cmp, hold)->CalcRotoTransByDFocDObj(0.05, 5.0, 0, 0, nullptr),
              Fundal::kOk);
  }
  const auto vectorsOfPhoto = [&] {
    VantorLib::IVantorSrcImage* heldSource = nullptr;
    EXPECT_EQ(rig.Project().GetSourceImageByID(1, &heldSource), Fundal::kOk);
    VantorLib::IVantorVectors* held = nullptr;
    EXPECT_EQ(Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource)->GetVectors(&held), Fundal::kOk);
    return Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(held);
  };
  const auto hatchAssociative = [&] {
    const auto vectors = vectorsOfPhoto();
    VantorLib::VantorVectorUniqueID_Dymmy id = 0;
    VantorLib::IVantorVector* held = nullptr;
    EXPECT_EQ(vectors->UniqueIDOfVectorByCode("H", &id), Fundal::kOk);
    EXPECT_EQ(vectors->GetVectorByUniqueID(id, &held), Fundal::kOk);
    const auto vector = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(held);
    auto* hatch = Fundal::CastTo<VantorLib::IVantorVectorHatch, VantorLib::IVantorVectorHatchImp>(vector.get());
    return hatch != nullptr && hatch->IsAssociative() == Fundal::kOk;
  };
  {
    VantorLib::IVantorSrcImage* heldSource = nullptr;
    ASSERT_EQ(rig.Project().GetSourceImageByID(1, &heldSource), Fundal::kOk);
    const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
    AddFigure(*source.get(), VantorLib::kVectorPolygon, "OUT-1", {{1, 1}, {9, 1}, {9, 7}});
    AddFigure(*source.get(), VantorLib::kVectorPolygon, "OUT-2", {{2, 2}, {5, 2}, {5, 5}});
    AddFigure(*source.get(), VantorLib::kVectorHatch, "H", {});
    const auto vectors = vectorsOfPhoto();
    VantorLib::VantorVectorUniqueID_Dymmy hatchId = 0, first = 0, second = 0;
    ASSERT_EQ(vectors->UniqueIDOfVectorByCode("H", &hatchId), Fundal::kOk);
    ASSERT_EQ(vectors->UniqueIDOfVectorByCode("OUT-1", &first), Fundal::kOk);
    ASSERT_EQ(vectors->UniqueIDOfVectorByCode("OUT-2", &second), Fundal::kOk);
    VantorLib::IVantorVector* held = nullptr;
    ASSERT_EQ(vectors->GetVectorByUniqueID(hatchId, &held), Fundal::kOk);
    const auto vector = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(held);
    auto* hatch = Fundal::CastTo<VantorLib::IVantorVectorHatch, VantorLib::IVantorVectorHatchImp>(vector.get());
    ASSERT_NE(hatch, nullptr);
    ASSERT_EQ(hatch->SetIsAssociative(1), Fundal::kOk);
    ASSERT_EQ(hatch->AddPathVector(first, 0, nullptr), Fundal::kOk);
    ASSERT_EQ(hatch->AddPathVector(second, 0, nullptr), Fundal::kOk);
    // Deleted, the outline leaves the hatch associative until the next edit of the others.
    ASSERT_EQ(vectors->DeleteVectorByUniqueID(second), Fundal::kOk);
  }
  ASSERT_TRUE(hatchAssociative());
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  SpoilGeoreferences(rig.PrjFolder() + "site.vpj", 1, 3e15, std::nullopt);

  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.ReopenThroughMainWindow();
  const std::string reason = " " + GetAppMessage(2310);
  EXPECT_EQ(rig.BoxTexts(), std::vector<std::string>{"#4459\n\n#4457 " + rectPath + reason + "\n" +
                                                     Msg(21520, {photo, "H"}) + "\n\n#4460"});
  EXPECT_FALSE(Georeferenced(rig.Project(), 1, cmp));
  EXPECT_FALSE(hatchAssociative());
  uint32_t figures = 0;
  vectorsOfPhoto()->GetCount(&figures);
  EXPECT_EQ(figures, 2u);

  EXPECT_TRUE(Modified(rig.Project())) << "what the opening reset or left out is a change to save";
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  rig.ReopenThroughMainWindow();
  EXPECT_EQ(rig.BoxTexts().size(), 1u);
  EXPECT_FALSE(hatchAssociative());
}

// The first `count` markers, each held once, replaced by `value` in one pass over the file.
void PatchManyMarkers(const std::string& path, int count, double value) {
  Bytes bytes = ReadFile(path);
  int found = 0;
  for (size_t at = 0; at + 8 <= bytes.size(); ++at) {
    double read = 0;
    std::memcpy(&read, bytes.data() + at, 8);
    const double index = (read - Marker(0)) / 16.0;
    if (!(index >= 0 && index < count) || read != Marker(static_cast<int>(index))) continue;
    std::memcpy(bytes.data() + at, &value, 8);
    ++found;
    at += 7;
  }
  EXPECT_EQ(found, count);
  WriteFile(path, bytes);
}

// 3,000 damaged figures made a note of 3,004 lines, a box 126,098 px tall with its OK button off the
// screen. The note names the figures that take half the screen, counts the rest, and counts every kind
// it left out (the lines it names were all of the first kind, the polylines and splines went unsaid);
// its details hold every line, in a place that scrolls; the box the program shows fits the screen.
TEST(TProjectFormOpening, TheNoteOfThousandsOfFiguresLeftOutFitsTheScreenAndItsDetailsListThemAll) {
  using ProjectFormText::Msg;
  constexpr int kFigures = 3000;
  TProjectWindowRig rig;
  const std::string photo = TProjectWindowRig::MakeImage(rig.PrjFolder() + "facade.bmp", 16, 12);
  rig.Window().DoCmd_AddSrcImage(photo);
  std::vector<std::string> lines;
  {
    VantorLib::IVantorSrcImage* heldSource = nullptr;
    ASSERT_EQ(rig.Project().GetSourceImageByID(1, &heldSource), Fundal::kOk);
    const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
    // A thousand lines, then a thousand polylines, then a thousand splines.
    const int32_t kinds[] = {VantorLib::kVectorLine, VantorLib::kVectorPolyline, VantorLib::kVectorSpline};
    for (int i = 0; i < kFigures; ++i) {
      const std::string code = "F" + std::to_string(i);
      const int32_t kind = kinds[i * 3 / kFigures];
      AddFigure(*source.get(), kind, code, {{1, 1}, {9, Marker(i)}});
      lines.push_back(Msg(21501, {photo, code, VectorTypeName({kind, 0})}));
    }
  }
  const std::string byKind =
      Msg(22620, {Msg(22621, {VectorTypeName({VantorLib::kVectorLine, 0}), kFigures / 3}) + ", " +
                  Msg(22621, {VectorTypeName({VantorLib::kVectorPolyline, 0}), kFigures / 3}) + ", " +
                  Msg(22621, {VectorTypeName({VantorLib::kVectorSpline, 0}), kFigures / 3})});
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  PatchManyMarkers(rig.PrjFolder() + "site.vpj", kFigures, std::numeric_limits<double>::quiet_NaN());
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.ReopenThroughMainWindow();
  ASSERT_EQ(rig.dialogs.Calls().size(), 1u);
  const VantorTesting::TDialogCall box = rig.dialogs.Calls()[0];
  const std::string leftOut = Msg(23121, {rig.PrjFolder() + "site.~vpj"});
  {
    VantorLib::IVantorSrcImage* held = nullptr;
    ASSERT_EQ(rig.Project().GetSourceImageByID(1, &held), Fundal::kOk);
    EXPECT_EQ(FigureCount(*Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(held).get()), 0u);
  }
  // The text: the heading, the first lines, the count of the rest and of each kind, the remedy.
  std::vector<std::string> shown;
  std::stringstream text(box.text);
  for (std::string line; std::getline(text, line);) shown.push_back(line);
  ASSERT_GE(shown.size(), 11u);
  const std::size_t listed = shown.size() - 6;
  EXPECT_GE(listed, 5u);
  EXPECT_LT(listed, 100u);
  EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 2), (std::vector<std::string>{"#4459", ""}));
  EXPECT_EQ(std::vector<std::string>(shown.begin() + 2, shown.begin() + 2 + listed),
            std::vector<std::string>(lines.begin(), lines.begin() + listed));
  EXPECT_EQ(std::vector<std::string>(shown.end() - 4, shown.end()),
            (std::vector<std::string>{Msg(22300, {kFigures - static_cast<int>(listed)}), byKind, "", leftOut}));
  // The details: every line.
  std::string whole = "#4459\n";
  for (const std::string& line : lines) whole += "\n" + line;
  EXPECT_EQ(box.details, whole + "\n\n" + leftOut);

  // Shown by the program's own service: on the screen whole, its OK button within reach, the details
  // in a text area that scrolls.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  bool looked = false;
  QTimer::singleShot(0, [&] {
    auto* shownBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(shownBox, nullptr);
    looked = true;
    EXPECT_LE(shownBox->frameGeometry().height(), screen.height());
    QAbstractButton* ok = shownBox->button(QMessageBox::Ok);
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size()).center()));
    const auto* details = shownBox->findChild<QTextEdit*>();
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->toPlainText().toStdString(), box.details);
    EXPECT_TRUE(details->isReadOnly());
    ok->click();
  });
  TQtDialogService service;
  EXPECT_EQ(service.MessageBoxWithDetails(box.text, box.details, box.caption, box.type), Win32::IDOK);
  EXPECT_TRUE(looked);
}

// A note cut short counts what its lines say: the records left out under "left out", those kept with a
// number reset apart. Control points and lines kept with their Z reset were counted as left out with
// the lines that were ("Left out in all: Control point (40), Line (80)"), though their lines, the
// details and the save kept them.
TEST(TProjectFormOpening, TheNotesCountNamesAsLeftOutOnlyTheRecordsLeftOut) {
  using ProjectFormText::Msg;
  constexpr int kEach = 40;
  for (const bool someLeftOut : {true, false}) {
    SCOPED_TRACE(someLeftOut ? "some left out" : "all kept");
    TProjectWindowRig rig;
    const std::string line = VectorTypeName({VantorLib::kVectorLine, 0});
    const std::string photo = TProjectWindowRig::MakeImage(rig.PrjFolder() + "facade.bmp", 16, 12);
    rig.Window().DoCmd_AddSrcImage(photo);
    int markers = 0;
    {
      VantorLib::IVantorSrcImage* heldSource = nullptr;
      ASSERT_EQ(rig.Project().GetSourceImageByID(1, &heldSource), Fundal::kOk);
      const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
      for (int i = 0; i < kEach; ++i) {
        const std::string code = "P" + std::to_string(i);
        VantorLib::VantorSrcGCPoint point{sizeof point, 0xFFFFFFFF, {}, {4, 5}, {5e5, 5e6, Marker(markers)}, 1, 0};
        ++markers;
        std::strcpy(point.code, code.c_str());
        ASSERT_EQ(source->AddGCPoint(&point, nullptr), Fundal::kOk);
      }
      VantorLib::IVantorVectors* heldVectors = nullptr;
      ASSERT_EQ(source->GetVectors(&heldVectors), Fundal::kOk);
      const auto vectors = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(heldVectors);
      for (int i = 0; i < kEach; ++i) {
        AddFigure(*source.get(), VantorLib::kVectorLine, "Z" + std::to_string(i), {{1, 1}, {9, 2}});
        VantorLib::IVantorVector* made = nullptr;
        ASSERT_EQ(vectors->GetVectorByIndex(static_cast<uint32_t>(i), &made), Fundal::kOk);
        const auto figure = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(made);
        ASSERT_EQ(figure->SetZ(Marker(markers++)), Fundal::kOk);
      }
      for (int i = 0; someLeftOut && i < kEach; ++i) {
        AddFigure(*source.get(), VantorLib::kVectorLine, "V" + std::to_string(i), {{1, 1}, {9, Marker(markers)}});
        ++markers;
      }
    }
    ASSERT_EQ(rig.Window().SavePrj(false), 1);
    PatchManyMarkers(rig.PrjFolder() + "site.vpj", markers, std::numeric_limits<double>::quiet_NaN());
    rig.dialogs.ExpectMessageBox(Win32::IDOK);
    rig.ReopenThroughMainWindow();
    ASSERT_EQ(rig.dialogs.Calls().size(), 1u);
    const std::string text = rig.dialogs.Calls()[0].text;
    ASSERT_NE(text.find(Msg(22300, {0}).substr(0, 6)), std::string::npos) << "a note cut short:\n" << text;
    const std::string kept = Msg(22638, {Msg(22621, {Msg(6617), kEach}) + ", " + Msg(22621, {line, kEach})});
    const std::string leftOut = Msg(22620, {Msg(22621, {line, kEach})});
    EXPECT_NE(text.find("\n" + kept + "\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("\n" + leftOut + "\n") != std::string::npos, someLeftOut) << text;
    EXPECT_EQ(text.find(Msg(22620, {""}).substr(0, 6)) != std::string::npos, someLeftOut) << text;
  }
}

// -- A photo not found at its path ----------------------------------------------------------------------------

// A photo moved away: a picture of that name in the project's folder of another size (640 x 480 for an
// 868 x 600 photo), of its size in another colour, or differing only by a line of text, is named and not
// used (the photo does not open, its data stay); the same picture there (a detailed one too, whose
// stored thumbnail went through its JPEG coding) is taken, said, and named by the image from then on.
TEST(TProjectFormOpening, AMovedPhotoIsReplacedOnlyByTheSamePicture) {
  const std::string english = ORTIVEX_SOURCE_ROOT "/Support/GUI/Images/AboutBox_ENG.bmp";
  const std::string italian = ORTIVEX_SOURCE_ROOT "/Support/GUI/Images/AboutBox_ITA.bmp";
  const struct {
    const char* name;
    std::string photo;  // a file to copy; empty: 868 x 600 navy
    int width, height;
    const char* colour;
    std::string besideFile;  // a file to copy; empty: made of the size and colour
    bool taken;
  } kCases[] = {{"SmallerPicture", "", 640, 480, "navy", "", false},
                {"SameSizeOtherPicture", "", 868, 600, "olive", "", false},
                {"SamePicture", "", 868, 600, "navy", "", true},
                {"PictureWithOtherText", english, 0, 0, "", italian, false},
                {"SameDetailedPicture", english, 0, 0, "", english, true}};
  for (const auto& beside : kCases) {
    SCOPED_TRACE(beside.name);
    TProjectWindowRig rig;
    const std::string photo = rig.Path("photos/p.bmp");
    if (beside.photo.empty()) {
      TProjectWindowRig::MakeImage(photo, 868, 600, "navy");
    } else {
      std::filesystem::create_directories(rig.Path("photos"));
      std::filesystem::copy_file(beside.photo, photo);
    }
    rig.Window().DoCmd_AddSrcImage(photo);
    VantorLib::IVantorSrcImage* heldSource = nullptr;
    ASSERT_EQ(rig.Project().GetSourceImageByID(1, &heldSource), Fundal::kOk);
    const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
    VantorLib::VantorSrcCadente line{sizeof line, 0, "VL1", {101.5, 202.25}, {303.5, 404.75}, 0, 2.5, 1, 0};
    ASSERT_EQ(source->AddCadente(&line, nullptr), Fundal::kOk);
    ASSERT_EQ(rig.Window().SavePrj(false), 1);
    std::filesystem::remove(photo);
    const std::string inFolder = rig.PrjFolder() + "p.bmp";
    if (beside.besideFile.empty())
      TProjectWindowRig::MakeImage(inFolder, beside.width, beside.height, beside.colour);
    else
      std::filesystem::copy_file(beside.besideFile, inFolder);

    rig.dialogs.ExpectMessageBox(Win32::IDOK);
    rig.ReopenThroughMainWindow();
    const uint32_t said = beside.taken ? 21504 : 21505;
    const std::string remedy = beside.taken ? "" : "\n\n" + ProjectFormText::Msg(22623);
    EXPECT_EQ(rig.BoxTexts(), std::vector<std::string>{ProjectFormText::Msg(21506) + "\n\n" +
                                                       ProjectFormText::Msg(said, {photo, inFolder}) + remedy});
    EXPECT_EQ(rig.ImageFile(1), beside.taken ? inFolder : photo);
    // The file taken is kept by the next save: the project is modified by it.
    EXPECT_EQ(rig.Project().CheckModified(), beside.taken ? Fundal::kOk : Fundal::kNo);

    if (!beside.taken) rig.dialogs.ExpectMessageBox(Win32::IDOK);
    QWidget* window = rig.Window().OpenSrcImageForm(1);
    EXPECT_EQ(window != nullptr, beside.taken);
    if (!beside.taken) {
      EXPECT_EQ(rig.BoxTexts().back(), "#4480 " + photo + "\n" + ProjectFormText::Msg(21507, {inFolder}) + "\n\n#4481\n" +
                                           ProjectFormText::Msg(22627, {photo}));
    }
    // The photo's data stay, whichever file it reads.
    ASSERT_EQ(rig.Project().GetSourceImageByID(1, &heldSource), Fundal::kOk);
    uint32_t lines = 0;
    Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource)->GetCadentiCount(&lines);
    EXPECT_EQ(lines, 1u);
  }
}

// The opening's search's window (see TProgressClock); `cancelAt` its look at which Cancel is pressed.
class TSearchingClock : public VantorTesting::TProgressClock {
public:
  explicit TSearchingClock(uint32_t stepMs, int cancelAt = 0)
      : TProgressClock([] { return FindMovedImagesWaitDialog.data(); }, stepMs, cancelAt) {}
};

// The search stopped with its Cancel: the photos it did not look for are named all the same, as not
// there and not looked for, with where to put them.
TEST(TProjectFormOpening, PhotosTheStoppedSearchDidNotLookForAreNamedToo) {
  using ProjectFormText::Msg;
  TProjectWindowRig rig;
  std::vector<std::string> photos;
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
    photos.push_back(TProjectWindowRig::MakeImage(rig.Path(std::string("photos/") + name), 8, 8));
    rig.Window().DoCmd_AddSrcImage(photos.back());
  }
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  std::filesystem::rename(rig.Path("photos"), rig.Path("elsewhere"));
  TSearchingClock slow(600, /*cancelAt=*/1);
  const VantorTesting::TProgressClockScope clock(slow);
  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.ReopenThroughMainWindow();
  ASSERT_FALSE(slow.seen.empty()) << "the search showed no window to stop";
  ASSERT_EQ(rig.BoxTexts().size(), 1u);
  const std::string note = rig.BoxTexts()[0];
  for (const std::string& photo : photos) {
    const bool looked = note.find(Msg(22622, {photo, rig.PrjFolder() + FileNameOf(photo)})) != std::string::npos;
    const bool notLooked = note.find(Msg(22624, {photo})) != std::string::npos;
    EXPECT_TRUE(looked != notLooked) << photo << " in\n" << note;
  }
  EXPECT_NE(note.find(Msg(22624, {photos.back()})), std::string::npos) << "the last was not looked for";
  EXPECT_NE(note.find(Msg(22623)), std::string::npos);
}

// Photos found beside the project were looked for again at every opening, each read whole with nothing
// shown (3.2 s for 40 moved 12 Mpx photos, each time): the search shows its window after a second, the
// photo looked for and the whole search's share; the images keep the files found and the project is
// modified by them; saved and opened again, nothing is looked for and nothing said, and the images read
// the files found.
TEST(TProjectFormOpening, PhotosFoundBesideTheProjectAreKeptAndNotLookedForAgain) {
  using ProjectFormText::Msg;
  const char* kColours[] = {"navy", "olive", "maroon"};
  TProjectWindowRig rig;
  std::vector<std::string> photos, beside;
  for (const char* colour : kColours) {
    photos.push_back(TProjectWindowRig::MakeImage(rig.Path("photos/") + colour + ".bmp", 868, 600, colour));
    rig.Window().DoCmd_AddSrcImage(photos.back());
    beside.push_back(rig.PrjFolder() + colour + ".bmp");
  }
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  for (std::size_t k = 0; k < photos.size(); ++k) std::filesystem::rename(photos[k], beside[k]);

  {
    TSearchingClock slow(300);
    const VantorTesting::TProgressClockScope clock(slow);
    rig.dialogs.ExpectMessageBox(Win32::IDOK);
    rig.ReopenThroughMainWindow();
    std::string said = Msg(21506) + "\n";
    for (std::size_t k = 0; k < photos.size(); ++k) said += "\n" + Msg(21504, {photos[k], beside[k]});
    EXPECT_EQ(rig.BoxTexts(), std::vector<std::string>{said});
    std::vector<std::string> phases;
    std::vector<int> shares;
    for (const auto& seen : slow.seen) {
      if (phases.empty() || phases.back() != seen.phase) phases.push_back(seen.phase);
      shares.push_back(seen.percent);
      EXPECT_EQ(seen.title, "#22302");
      EXPECT_TRUE(seen.visible);
      EXPECT_TRUE(seen.cancelEnabled);
      EXPECT_FALSE(seen.mainEnabled);
    }
    ASSERT_FALSE(phases.empty());
    EXPECT_EQ(phases.back(), "#22303 maroon.bmp 3 3");
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_GE(shares.back(), 66); // the whole search's share, not the photo's
    EXPECT_EQ(FindMovedImagesWaitDialog.data(), nullptr);
    EXPECT_TRUE(MainForm->isEnabled());
  }
  for (std::size_t k = 0; k < photos.size(); ++k) EXPECT_EQ(rig.ImageFile(static_cast<uint32_t>(k + 1)), beside[k]);
  EXPECT_EQ(rig.Project().CheckModified(), Fundal::kOk);

  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  {
    TSearchingClock slow(300);
    const VantorTesting::TProgressClockScope clock(slow);
    rig.ReopenThroughMainWindow();
    EXPECT_TRUE(slow.seen.empty()) << "nothing to look for";
  }
  EXPECT_EQ(rig.BoxTexts().size(), 1u);
  for (std::size_t k = 0; k < photos.size(); ++k) EXPECT_EQ(rig.ImageFile(static_cast<uint32_t>(k + 1)), beside[k]);
  EXPECT_NE(rig.Project().CheckModified(), Fundal::kOk);
  EXPECT_NE(rig.Window().OpenSrcImageForm(2), nullptr);
}

// The georeference of a board surveyed at (5e5, 5e6) whose first coefficient a file holds as 3e15 (the
// centre of its affine map, which put the figures 6e12 m from their world points and every image point
// back onto itself): the box names the image, that it is not the drawing's map and how far it puts the
// figures; the figures keep their world points as stored, the image opens without a georeference, and a
// save writes none; saved again, the project opens without a word.
TEST(TProjectFormOpening, AGeoreferenceThatIsNotTheDrawingsMapIsLeftOutNamingHowFar) {
  TProjectWindowRig rig;
  const auto [photo, rectPath, cmp] = AddPhotoAndRectified(rig);
  Pictal::GfxRotoTransStreamableCoeffs coeffs{};
  coeffs.size = sizeof coeffs;
  coeffs.mode = 1;
  const double c[8] = {20, 15, 0.002, 0.0001, 0.0025, -0.0002, 5e5, 5e6};
  std::copy(std::begin(c), std::end(c), coeffs.coeffs);
  const std::vector<Fundal::T_POINT2D> pixels{{2, 3}, {38, 4}, {30, 27}};
  std::vector<Fundal::T_POINT2D> stored;
  {
    Fundal::TRefPtr<VantorLib::IVantorCmpImage> hold;
    VantorLib::IVantorRectifiedImage& rectified = *RectifiedOf(rig.Project(), 1, cmp, hold);
    const Fundal::T_POINT2D corners[4] = {{0, 0}, {40, 0}, {40, 30}, {0, 30}};
    ASSERT_EQ(rectified.SetTrapezium(corners), Fundal::kOk);
    const auto map = Fundal::TRefPtr<Pictal::IGfxRotoTransImp>::Adopt(new Pictal::IGfxRotoTransImp());
    ASSERT_EQ(map->InitFromStreamableCoeffs(&coeffs), Fundal::kOk);
    ASSERT_EQ(rectified.SetRotoTrans(map.get()), Fundal::kOk);
    for (const Fundal::T_POINT2D& p : pixels) {
      Fundal::T_POINT2D w{};
      map->ApplyRotoTrans(&p, &w);
      stored.push_back(w);
    }
    AddFigure(rectified, VantorLib::kVectorPolyline, "BOARD", pixels);
    VantorLib::IVantorVectors* heldVectors = nullptr;
    ASSERT_EQ(rectified.GetVectors(&heldVectors), Fundal::kOk);
    const auto vectors = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(heldVectors);
    VantorLib::IVantorVector* heldVector = nullptr;
    ASSERT_EQ(vectors->GetVectorByIndex(0, &heldVector), Fundal::kOk);
    const auto vector = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(heldVector);
    for (uint32_t k = 0; k < pixels.size(); ++k) {
      VantorLib::VantorVectorVertex v{};
      v.size = sizeof v;
      ASSERT_EQ(vector->GetVtx(k, &v), Fundal::kOk);
      v.world.x = stored[k].x, v.world.y = stored[k].y;
      ASSERT_EQ(vector->SetVtx(k, &v), Fundal::kOk);
    }
  }
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  SpoilGeoreferences(rig.PrjFolder() + "site.vpj", 1, 0.0, 3e15);
  // How far the patched map puts the figures' pixels from their world points, the farthest.
  coeffs.coeffs[0] = 3e15;
  const auto patched = Fundal::TRefPtr<Pictal::IGfxRotoTransImp>::Adopt(new Pictal::IGfxRotoTransImp());
  ASSERT_EQ(patched->InitFromStreamableCoeffs(&coeffs), Fundal::kOk);
  double farthest = 0;
  for (size_t k = 0; k < pixels.size(); ++k) {
    Fundal::T_POINT2D w{};
    patched->ApplyRotoTrans(&pixels[k], &w);
    farthest = std::max(farthest, std::hypot(w.x - stored[k].x, w.y - stored[k].y));
  }
  ASSERT_GT(farthest, 1e12);

  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.ReopenThroughMainWindow();
  ASSERT_EQ(rig.BoxTexts().size(), 1u);
  // The line of message 22830, its distance read back (to the last bit a double holds at 6e12 m).
  const std::string reason = GetAppMessage(22830), before = reason.substr(0, reason.find("%s"));
  const std::string head = "#4459\n\n#4457 " + rectPath + " " + before;
  const std::string note = rig.BoxTexts()[0];
  ASSERT_EQ(note.substr(0, head.size()), head) << note;
  char* end = nullptr;
  EXPECT_NEAR(std::strtod(note.c_str() + head.size(), &end), farthest, farthest * 1e-15) << note;
  EXPECT_EQ(std::string(end), reason.substr(reason.find("%s") + 2) + "\n\n#4460") << note;
  EXPECT_FALSE(Georeferenced(rig.Project(), 1, cmp));
  const auto worldPoints = [&] {
    Fundal::TRefPtr<VantorLib::IVantorCmpImage> hold;
    VantorLib::IVantorVectors* held = nullptr;
    EXPECT_EQ(RectifiedOf(rig.Project(), 1, cmp, hold)->GetVectors(&held), Fundal::kOk);
    const auto vectors = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(held);
    VantorLib::IVantorVector* heldVector = nullptr;
    EXPECT_EQ(vectors->GetVectorByIndex(0, &heldVector), Fundal::kOk);
    const auto vector = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(heldVector);
    std::vector<Fundal::T_POINT2D> out;
    for (uint32_t k = 0; k < pixels.size(); ++k) {
      VantorLib::VantorVectorVertex v{};
      v.size = sizeof v;
      EXPECT_EQ(vector->GetVtx(k, &v), Fundal::kOk);
      out.push_back({v.world.x, v.world.y});
    }
    return out;
  };
  const auto same = [](const std::vector<Fundal::T_POINT2D>& a, const std::vector<Fundal::T_POINT2D>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
  };
  EXPECT_TRUE(same(worldPoints(), stored)) << "the figures' world points as stored";

  // Saved again: no georeference written, the project opens without a word, the world points kept.
  EXPECT_TRUE(Modified(rig.Project())) << "what the opening reset or left out is a change to save";
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  const Bytes saved = ReadFile(rig.PrjFolder() + "site.vpj");
  for (size_t at = 8; at + 4 <= saved.size(); ++at)
    ASSERT_FALSE(U32At(saved, at) == VantorLib::PrjFormat::kTagRotoTrans &&
                 U32At(saved, at - 8) == 12 + VantorLib::PrjFormat::kRotoTransSize)
        << "a georeference saved";
  rig.ReopenThroughMainWindow();
  EXPECT_EQ(rig.BoxTexts().size(), 1u);
  EXPECT_FALSE(Georeferenced(rig.Project(), 1, cmp));
  EXPECT_TRUE(same(worldPoints(), stored));
}

// An orientation whose omega a file holds as 1e300 or -3e15 is named as holding a number past 1E15, one
// of NaN or an infinity as holding numbers that are not finite: each said for what it is, omega set to
// zero either way and named, the rest of the orientation kept. What used to go wrong: 1e300 was called
// "not finite", and one bad angle zeroed the focal distance, the other angles and the corners too.
TEST(TProjectFormOpening, AnOrientationPastTheLimitIsNotCalledNotFinite) {
  TProjectWindowRig rig;
  const auto [photo, rectPath, cmp] = AddPhotoAndRectified(rig);
  // Omega, kappa, the focal distance and the first corner's x.
  const auto orientation = [&rig, cmp = cmp] {
    Fundal::TRefPtr<VantorLib::IVantorCmpImage> hold;
    VantorLib::IVantorRectifiedImage& image = *RectifiedOf(rig.Project(), 1, cmp, hold);
    std::vector<double> values(4, 1);
    Fundal::T_POINT2D corners[4] = {};
    EXPECT_EQ(image.GetOmega(&values[0]), Fundal::kOk);
    EXPECT_EQ(image.GetKappa(&values[1]), Fundal::kOk);
    EXPECT_EQ(image.GetFocalDist(&values[2]), Fundal::kOk);
    EXPECT_EQ(image.GetTrapezium(corners), Fundal::kOk);
    values[3] = corners[1].x;
    return values;
  };
  {
    Fundal::TRefPtr<VantorLib::IVantorCmpImage> hold;
    VantorLib::IVantorRectifiedImage& image = *RectifiedOf(rig.Project(), 1, cmp, hold);
    ASSERT_EQ(image.SetOmega(Marker(0)), Fundal::kOk);
    ASSERT_EQ(image.SetKappa(0.125), Fundal::kOk);
    ASSERT_EQ(image.SetFocalDist(0.05), Fundal::kOk);
    const Fundal::T_POINT2D corners[4] = {{0, 0}, {40, 0}, {40, 30}, {0, 30}};
    ASSERT_EQ(image.SetTrapezium(corners), Fundal::kOk);
  }
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  const std::string path = rig.PrjFolder() + "site.vpj";
  const Bytes saved = ReadFile(path);
  const struct {
    double value;
    uint32_t said;
  } kRows[] = {{1e300, 23105},
               {-3e15, 23105},
               {std::numeric_limits<double>::quiet_NaN(), 23104},
               {std::numeric_limits<double>::infinity(), 23104}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.value);
    WriteFile(path, saved);
    PatchMarkers(path, 1, row.value);
    rig.dialogs.ExpectMessageBox(Win32::IDOK);
    const size_t before = rig.BoxTexts().size();
    rig.ReopenThroughMainWindow();
    ASSERT_EQ(rig.BoxTexts().size(), before + 1);
    EXPECT_EQ(rig.BoxTexts().back(), "#4459\n\n" + ProjectFormText::Msg(row.said, {rectPath, GetAppMessage(23115)}) +
                                         "\n\n" + ProjectFormText::Msg(23120));
    EXPECT_EQ(orientation(), (std::vector<double>{0.0, 0.125, 0.05, 40.0}));
  }
}

// -- A record kept for what is sound in it ------------------------------------------------------------------

// Every number of the project's figures, control points and rectified image's orientation, by "CODE
// field" (a figure's vertex k as "CODE vk ...").
using TNumbers = std::map<std::string, double>;

TNumbers NumbersOf(VantorLib::IVantorProject& project, uint32_t cmp) {
  TNumbers numbers;
  VantorLib::IVantorSrcImage* heldSource = nullptr;
  EXPECT_EQ(project.GetSourceImageByID(1, &heldSource), Fundal::kOk);
  const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
  Fundal::TRefPtr<VantorLib::IVantorCmpImage> hold;
  VantorLib::IVantorRectifiedImage& rectified = *RectifiedOf(project, 1, cmp, hold);
  for (VantorLib::IVantorImage* image : {static_cast<VantorLib::IVantorImage*>(source.get()),
                                         static_cast<VantorLib::IVantorImage*>(&rectified)}) {
    VantorLib::IVantorVectors* heldVectors = nullptr;
    EXPECT_EQ(image->GetVectors(&heldVectors), Fundal::kOk);
    const auto vectors = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(heldVectors);
    uint32_t count = 0;
    vectors->GetCount(&count);
    for (uint32_t i = 0; i < count; ++i) {
      VantorLib::IVantorVector* held = nullptr;
      EXPECT_EQ(vectors->GetVectorByIndex(i, &held), Fundal::kOk);
      const auto vector = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(held);
      char code[64] = {};
      vector->GetCode(code, nullptr);
      const std::string name = std::string(code) + " ";
      vector->GetZ(&numbers[name + "z"]);
      vector->GetElevation(&numbers[name + "elevation"]);
      vector->GetLineStyleScaleFactor(&numbers[name + "line-style scale"]);
      uint32_t vertices = 0;
      vector->GetVtxCount(&vertices);
      for (uint32_t k = 0; k < vertices; ++k) {
        VantorLib::VantorVectorVertex v{};
        v.size = sizeof v;
        EXPECT_EQ(vector->GetVtx(k, &v), Fundal::kOk);
        const std::string at = name + "v" + std::to_string(k) + " ";
        numbers[at + "ix"] = v.image.x, numbers[at + "iy"] = v.image.y;
        numbers[at + "wx"] = v.world.x, numbers[at + "wy"] = v.world.y, numbers[at + "wz"] = v.world.z;
      }
    }
  }
  uint32_t points = 0;
  source->GetGCPointCount(&points);
  for (uint32_t i = 0; i < points; ++i) {
    VantorLib::VantorSrcGCPoint point{};
    point.size = sizeof point;
    EXPECT_EQ(source->GetGCPoint(i, &point), Fundal::kOk);
    const std::string name = std::string(point.code) + " ";
    numbers[name + "px"] = point.photoPt.x, numbers[name + "py"] = point.photoPt.y;
    numbers[name + "x"] = point.objPt.x, numbers[name + "y"] = point.objPt.y, numbers[name + "z"] = point.objPt.z;
  }
  rectified.GetGCPointCount(&points);
  for (uint32_t i = 0; i < points; ++i) {
    VantorLib::VantorRctfdGCPoint point{};
    point.size = sizeof point;
    EXPECT_EQ(rectified.GetGCPoint(i, &point), Fundal::kOk);
    const std::string name = std::string(point.code) + " ";
    numbers[name + "px"] = point.photoPt.x, numbers[name + "py"] = point.photoPt.y;
    numbers[name + "x"] = point.objPt.x, numbers[name + "y"] = point.objPt.y, numbers[name + "z"] = point.objPt.z;
  }
  rectified.GetOmega(&numbers["omega"]);
  rectified.GetFi(&numbers["phi"]);
  rectified.GetKappa(&numbers["kappa"]);
  rectified.GetFocalDist(&numbers["focal distance"]);
  Fundal::T_POINT2D corners[4] = {};
  rectified.GetTrapezium(corners);
  for (int k = 0; k < 4; ++k) numbers["corner " + std::to_string(k) + " x"] = corners[k].x;
  return numbers;
}

// A project an earlier version saved with a NaN Z on a rectangle, an infinite line-style scale on a
// circle, an infinite Z on a photo's control point and a NaN one on a rectified image's, a NaN omega, a
// text at a height of 1e300, and a polyline with a vertex at NaN. The opening keeps every record but the
// polyline, each bad number reset and named, and says that the next save writes the project without the
// polyline while its backup keeps it; saved and opened again, every figure and point is there with its
// sound numbers as they were. What used to go wrong: the rectangle, the circle and both points were left
// out whole (the points' survey X and Y lost at the next save), and omega's NaN zeroed the focal distance,
// the other angles and the corners; the note said to georeference the images again.
TEST(TProjectFormOpening, ARecordIsKeptWithItsSoundNumbersAndOnlyAFigureOfABadVertexIsLeftOut) {
  using ProjectFormText::Msg;
  TProjectWindowRig rig;
  const auto [photo, rectPath, cmp] = AddPhotoAndRectified(rig);
  const auto figure = [&](VantorLib::IVantorImage& image, const char* code) {
    VantorLib::IVantorVectors* held = nullptr;
    EXPECT_EQ(image.GetVectors(&held), Fundal::kOk);
    VantorLib::VantorVectorUniqueID_Dymmy id = 0;
    VantorLib::IVantorVector* vector = nullptr;
    const auto vectors = Fundal::TRefPtr<VantorLib::IVantorVectors>::Adopt(held);
    EXPECT_EQ(vectors->UniqueIDOfVectorByCode(code, &id), Fundal::kOk);
    EXPECT_EQ(vectors->GetVectorByUniqueID(id, &vector), Fundal::kOk);
    return Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(vector);
  };
  {
    VantorLib::IVantorSrcImage* heldSource = nullptr;
    ASSERT_EQ(rig.Project().GetSourceImageByID(1, &heldSource), Fundal::kOk);
    const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
    Fundal::TRefPtr<VantorLib::IVantorCmpImage> hold;
    VantorLib::IVantorRectifiedImage& rectified = *RectifiedOf(rig.Project(), 1, cmp, hold);
    AddFigure(*source.get(), VantorLib::kVectorRectangle, "RECT", {{1, 1}, {9, 1}, {9, 7}, {1, 7}});
    ASSERT_EQ(figure(*source.get(), "RECT")->SetZ(Marker(0)), Fundal::kOk);
    ASSERT_EQ(figure(*source.get(), "RECT")->SetElevation(2.25), Fundal::kOk);
    AddFigure(*source.get(), VantorLib::kVectorCircle, "CIRC", {{5, 5}, {8, 5}});
    ASSERT_EQ(figure(*source.get(), "CIRC")->SetLineStyleFactor(Marker(1)), Fundal::kOk);
    ASSERT_EQ(figure(*source.get(), "CIRC")->SetZ(3.5), Fundal::kOk);
    VantorLib::VantorSrcGCPoint point{sizeof point, 0xFFFFFFFF, "GP", {4, 5}, {500004.125, 5000005.25, Marker(2)}, 0.5, 0};
    ASSERT_EQ(source->AddGCPoint(&point, nullptr), Fundal::kOk);
    VantorLib::VantorRctfdGCPoint rectPoint{sizeof rectPoint, 0xFFFFFFFF, "RP", {6.5, 7}, {500006.5, 5000007.75, Marker(3)}, 0};
    ASSERT_EQ(rectified.AddGCPoint(&rectPoint, nullptr), Fundal::kOk);
    ASSERT_EQ(rectified.SetOmega(Marker(4)), Fundal::kOk);
    ASSERT_EQ(rectified.SetFi(-0.25), Fundal::kOk);
    ASSERT_EQ(rectified.SetFocalDist(0.05), Fundal::kOk);
    const Fundal::T_POINT2D corners[4] = {{0, 0}, {40, 0}, {40, 30}, {0, 30}};
    ASSERT_EQ(rectified.SetTrapezium(corners), Fundal::kOk);
    // A text whose vertices stand at heights of their own.
    AddFigure(*source.get(), VantorLib::kVectorText, "TXT", {{2, 2}, {6, 2}});
    ASSERT_EQ(figure(*source.get(), "TXT")->SetFlag(VantorLib::kVectorOwnZ, 1), Fundal::kOk);
    for (uint32_t k = 0; k < 2; ++k) {
      VantorLib::VantorVectorVertex v{};
      v.size = sizeof v;
      ASSERT_EQ(figure(*source.get(), "TXT")->GetVtx(k, &v), Fundal::kOk);
      v.world.z = Marker(5 + int(k));
      ASSERT_EQ(figure(*source.get(), "TXT")->SetVtx(k, &v), Fundal::kOk);
    }
    AddFigure(*source.get(), VantorLib::kVectorPolyline, "BAD-VERTEX", {{1, 1}, {3, Marker(7)}, {5, 2}});
    AddFigure(rectified, VantorLib::kVectorLine, "SOUND", {{1, 1}, {9, 9}});
  }
  ASSERT_EQ(rig.Window().SavePrj(false), 1);
  const std::string path = rig.PrjFolder() + "site.vpj";
  rig.ReopenThroughMainWindow();
  ASSERT_TRUE(rig.BoxTexts().empty());
  const TNumbers sound = NumbersOf(rig.Project(), cmp);

  // Each marker, the bad value the file gets in its place, and what the numbers become.
  const double kNaN = std::numeric_limits<double>::quiet_NaN(), kInf = std::numeric_limits<double>::infinity();
  const struct {
    double bad;
    std::vector<std::pair<std::string, double>> reset;
  } kRows[] = {// The rectangle's vertices stand at its Z.
               {kNaN, {{"RECT z", 0}, {"RECT v0 wz", 0}, {"RECT v1 wz", 0}, {"RECT v2 wz", 0}, {"RECT v3 wz", 0}}},
               {kInf, {{"CIRC line-style scale", 1}}},
               {kInf, {{"GP z", 0}}},
               {kNaN, {{"RP z", 0}}},
               {kNaN, {{"omega", 0}}},
               {1e300, {{"TXT v0 wz", 0.0}}},
               {1e300, {{"TXT v1 wz", 0.0}}},
               {kNaN, {}}};
  Bytes bytes = ReadFile(path);
  TNumbers expected = sound;
  for (size_t i = 0; i < std::size(kRows); ++i) {
    const double marker = Marker(int(i));
    int found = 0;
    for (size_t at = 0; at + 8 <= bytes.size(); ++at)
      if (std::memcmp(bytes.data() + at, &marker, 8) == 0) PutF64At(bytes, at, kRows[i].bad), ++found;
    EXPECT_EQ(found, 1) << i;
    for (const auto& [key, value] : kRows[i].reset) expected[key] = value;
  }
  for (auto it = expected.begin(); it != expected.end();)
    it = it->first.rfind("BAD-VERTEX ", 0) == 0 ? expected.erase(it) : std::next(it);
  WriteFile(path, bytes);

  rig.dialogs.ExpectMessageBox(Win32::IDOK);
  rig.ReopenThroughMainWindow();
  ASSERT_EQ(rig.BoxTexts().size(), 1u);
  const std::string rectangle = VectorTypeName({VantorLib::kVectorRectangle, 0});
  EXPECT_EQ(rig.BoxTexts()[0],
            "#4459\n\n" + Msg(23100, {photo, "GP", Msg(23106)}) + "\n" +
                Msg(23102, {photo, "RECT", rectangle, Msg(23106)}) + "\n" +
                Msg(23102, {photo, "CIRC", VectorTypeName({VantorLib::kVectorCircle, 0}), Msg(23111)}) + "\n" +
                Msg(23102, {photo, "TXT", VectorTypeName({VantorLib::kVectorText, 0}), Msg(23112)}) + "\n" +
                Msg(21501, {photo, "BAD-VERTEX", VectorTypeName({VantorLib::kVectorPolyline, 0})}) + "\n" +
                Msg(23104, {rectPath, Msg(23115)}) + "\n" + Msg(23100, {rectPath, "RP", Msg(23106)}) + "\n\n" +
                Msg(23121, {rig.PrjFolder() + "site.~vpj"}) + "\n" + Msg(23120));
  EXPECT_EQ(NumbersOf(rig.Project(), cmp), expected);

  // Saved and opened again: without a note, every record with the numbers it opened with.
  CloseAsksThenSaveAndReopen(rig);
  EXPECT_EQ(rig.BoxTexts().size(), 2u);
  EXPECT_EQ(NumbersOf(rig.Project(), cmp), expected);
}

}  // namespace
}  // namespace Vantor
