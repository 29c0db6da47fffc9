/*
 * Checks an image I/O expert's format table, its choice of a row for loading or saving, and the
 * loader and saver it hands out. The fixture fills the table before each test with a BMP, a JPEG
 * and a load-only CUT row, and the tests rely on their indexes 0, 1 and 2. The rows point to fake
 * callbacks that log to the shared `calls`, which shows which requests reached a callback and with
 * what arguments. Content detection is faked by a subclass that looks at the file name alone.
 */
#include "Pixora/IImgIOExpertImp.h"

#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Pixora/IImgLoader.h"
#include "Pixora/IImgSaver.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Pixora {
namespace {

using namespace Fundal;

// What the fake callbacks saw, in call order: "<callback> <id> <name>".
std::vector<std::string> calls;

// Fails and clears *out. A missing row also gives kFailed, so only the entry in `calls` tells the
// two apart.
int32_t LoadFile(IImgIOExpert*, const char* name, IBaseImage** out) {
  calls.push_back(std::string("load ") + name);
  *out = nullptr;
  return kFailed;
}
int32_t SaveFile(IImgIOExpert*, IImgSaver*, uint32_t id, const char* name, IBaseImage*) {
  calls.push_back("save " + std::to_string(id) + " " + name);
  return kOk;
}
// The stream is not touched here, so a test can pass a made-up address for it.
int32_t LoadStream(IImgIOExpert*, uint32_t id, uint32_t bytes, Streamel::IFIOIStream*, IBaseImage**) {
  calls.push_back("loadStream " + std::to_string(id) + " " + std::to_string(bytes));
  return kOk;
}

IIOE_FILEFORMAT MakeRow(uint32_t id, uint32_t secondId, std::vector<const char*> extensions, bool canSave = true) {
  IIOE_FILEFORMAT row{};
  row.size = sizeof row;
  row.formatIds[0] = id;
  row.formatIds[1] = secondId;
  // Unused id slots need a filler, because the zero left by the initialisation is the value of
  // kFmtAny.
  row.formatIds[2] = row.formatIds[3] = kFmtNone;
  std::snprintf(row.displayName, sizeof row.displayName, "format %u", id);
  row.extensionCount = static_cast<uint32_t>(extensions.size());
  for (size_t i = 0; i < extensions.size(); ++i) std::strcpy(row.extensions[i], extensions[i]);
  row.loadFile = &LoadFile;
  row.loadStream = &LoadStream;
  // Otherwise the callback stays null, and SelectSaver passes over the row.
  if (canSave) row.saveFile = &SaveFile;
  return row;
}

// An expert that recognises files whose name contains "jpegdata" as JPEG content.
class TContentExpert : public IImgIOExpertImp {
protected:
  // kFmtAny means the content settles nothing and the choice falls to the extension:
  // "jpegdata.bmp" loads as JPEG, "x.cut" as CUT.
  uint32_t FormatIdOfContent(const char* name) override {
    return std::strstr(name, "jpegdata") != nullptr ? kFmtJpeg : kFmtAny;
  }
};

class ExpertTest : public ::testing::Test {
protected:
  void SetUp() override {
    calls.clear();
    for (const IIOE_FILEFORMAT& row : {MakeRow(kFmtBmp, kFmtBmpOS2, {"bmp"}), MakeRow(kFmtJpeg, kFmtJpegAlt, {"jpg", "jpeg"}),
                                       MakeRow(kFmtCut, kFmtNone, {"cut"}, /*canSave=*/false)}) {
      ASSERT_EQ(expert->AddFileFormat(&row, nullptr), kOk);
    }
  }
  // The fixture's own pointer does not show in GetRefCount, which is 0 once loader and saver are
  // gone.
  TOwnedPtr<TContentExpert> expert{new TContentExpert};
};

TEST_F(ExpertTest, TableCopiesRowsInAndOut) {
  uint32_t count = 0;
  ASSERT_EQ(expert->GetNumFileFormats(&count), kOk);
  EXPECT_EQ(count, 3u);
  IIOE_FILEFORMAT row = EmptyFormatRow();
  ASSERT_EQ(expert->GetFileFormat(1, &row), kOk);
  EXPECT_STREQ(row.displayName, "format 5");
  std::strcpy(row.displayName, "renamed");
  ASSERT_EQ(expert->SetFileFormat(1, &row), kOk);
  IIOE_FILEFORMAT again = EmptyFormatRow();
  ASSERT_EQ(expert->GetFileFormat(1, &again), kOk);
  EXPECT_STREQ(again.displayName, "renamed");
  EXPECT_EQ(expert->GetFileFormat(3, &again), kInvalidArg);
  IIOE_FILEFORMAT shortRow = EmptyFormatRow();
  shortRow.size -= 8;
  EXPECT_EQ(expert->GetFileFormat(0, &shortRow), kInvalidArg);
  EXPECT_EQ(expert->AddFileFormat(&shortRow, nullptr), kInvalidArg);
  uint32_t index = 99;
  // The add fails for lack of memory and must leave the caller's index at 99.
  FailNthAllocation(1);
  EXPECT_EQ(expert->AddFileFormat(&row, &index), kOutOfMemory);
  EXPECT_EQ(index, 99u);
  // Rows after the deleted one move down: the renamed row goes from index 1 to 0, and with two
  // rows left index 2 is out of range.
  ASSERT_EQ(expert->DelFileFormat(0), kOk);
  ASSERT_EQ(expert->GetFileFormat(0, &again), kOk);
  EXPECT_STREQ(again.displayName, "renamed");
  EXPECT_EQ(expert->DelFileFormat(2), kInvalidArg);
}

TEST_F(ExpertTest, SelectionByIdContentAndExtension) {
  struct Case {
    const char* name;
    bool load;
    uint32_t id;
    const char* file;
    int32_t code;
    // First id of the expected row, compared only when the code is kOk.
    uint32_t rowId;
  };
  const Case cases[] = {
      {"SecondIdFindsItsRow", true, kFmtBmpOS2, nullptr, kOk, kFmtBmp},
      {"FillerIdFindsNothing", true, kFmtNone, nullptr, kNo, 0},
      {"UnknownId", true, kFmtPng, nullptr, kNo, 0},
      {"ExtensionIgnoresCase", true, kFmtAny, "/a.b/photo.JPEG", kOk, kFmtJpeg},
      {"ContentBeforeExtension", true, kFmtAny, "jpegdata.bmp", kOk, kFmtJpeg},
      {"SaverIgnoresContent", false, kFmtAny, "jpegdata.bmp", kOk, kFmtBmp},
      {"DotInFolderIsNoExtension", true, kFmtAny, "dir.bmp/name", kNo, 0},
      {"SaverNeedsSaveCallback", false, kFmtCut, nullptr, kNo, 0},
      {"LoaderHasIt", true, kFmtAny, "x.cut", kOk, kFmtCut},
      {"AnyNeedsName", true, kFmtAny, nullptr, kInvalidArg, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IIOE_FILEFORMAT row = EmptyFormatRow();
    const int32_t code = c.load ? expert->SelectLoader(c.id, c.file, &row) : expert->SelectSaver(c.id, c.file, &row);
    EXPECT_EQ(code, c.code) << ResultName(code);
    if (code == kOk) {
      EXPECT_EQ(row.formatIds[0], c.rowId);
    }
  }
}

TEST_F(ExpertTest, LoaderAndSaverRunTheSelectedRow) {
  IImgLoader* loader = nullptr;
  ASSERT_EQ(expert->GetImgLoader(&loader), kOk);
  TOwnedPtr<IImgLoader> ownedLoader(loader);
  EXPECT_EQ(expert->GetRefCount(), 1u); // the loader holds the expert
  // A made-up non-null value, so that the null expected after the failed load shows a real write.
  IBaseImage* image = reinterpret_cast<IBaseImage*>(1);
  EXPECT_EQ(loader->LoadImageFile("a.bmp", &image), kFailed);
  EXPECT_EQ(image, nullptr);
  EXPECT_EQ(loader->LoadImageFile("a.gif", &image), kFailed); // no row: the callback is not run
  // kFmtJpegAlt is the JPEG row's second id; the callback gets the id as requested, 6, not the
  // row's first id 5.
  EXPECT_EQ(loader->LoadImageStream(kFmtJpegAlt, 77, reinterpret_cast<Streamel::IFIOIStream*>(8), &image), kOk);
  IImgSaver* saver = nullptr;
  ASSERT_EQ(expert->GetImgSaver(&saver), kOk);
  TOwnedPtr<IImgSaver> ownedSaver(saver);
  EXPECT_EQ(saver->SaveImageFile(kFmtAny, "b.JPG", nullptr), kOk);
  EXPECT_EQ(saver->SaveImageFile(kFmtBmpOS2, "b.jpg", nullptr), kOk);
  EXPECT_EQ(saver->SaveImageFile(kFmtAny, "b.cut", nullptr), kFailed);
  EXPECT_EQ(saver->SaveImageStream(kFmtBmp, nullptr, nullptr), kNotImplemented); // no stream callback
  // The a.gif load, the b.cut save and the stream save reach no callback, so seven requests leave
  // four entries.
  EXPECT_EQ(calls, (std::vector<std::string>{"load a.bmp", "loadStream 6 77", "save 0 b.JPG", "save 3 b.jpg"}));
  ownedLoader.reset();
  ownedSaver.reset();
  EXPECT_EQ(expert->GetRefCount(), 0u);
}

TEST_F(ExpertTest, RequestsWithoutCallbacksAnswerNotImplemented) {
  Metavue::IExifInfoSet* set = reinterpret_cast<Metavue::IExifInfoSet*>(1);
  // A format with a row but no callback gives kNotImplemented; one without a row, like "a.gif",
  // gives kFailed.
  EXPECT_EQ(expert->GetExifInfoSetFromFile("a.jpg", &set), kNotImplemented);
  EXPECT_EQ(set, nullptr);
  EXPECT_EQ(expert->GetExifInfoSetFromFile("a.gif", &set), kFailed);
  IIL_IMGINFO info{};
  info.size = sizeof info;
  EXPECT_EQ(expert->GetImageInfoFromFile("a.jpg", &info), kNotImplemented);
  IBaseImage* image = nullptr;
  EXPECT_EQ(expert->CreateThumbnailForFile("a.jpg", 16, 16, 0, &image), kNotImplemented);
  FailNthAllocation(1);
  IImgLoader* loader = nullptr;
  EXPECT_EQ(expert->GetImgLoader(&loader), kOutOfMemory);
  EXPECT_EQ(loader, nullptr);
}

} // namespace
} // namespace Pixora
