/*
 * Exercises the image I/O provider: starting it, the format table its expert answers, the mapping
 * of JPEG levels and the renaming of formats from message texts. Initialize comes first, since
 * GetExpert yields no expert before it. Names changed through the provider then show in the rows
 * read through the expert. The expert is counted by reference, so a caller that holds it can go on
 * using it after the provider's ShutDown.
 */
#include "Rastrel/ILTImgIOProviderImp.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Parlex/IMessageLoader.h"
#include "Pixora/IImgLoader.h"
#include "Pixora/IImgSaver.h"
#include "RastrelFixtures.h"
#include "Rastrel/IImgIOTWAINExpert.h"
#include "Rastrel/ILTImgIOExpertImp.h"
#include "Rastrel/LTFormatRows.h"
#include "Streamel/IFIOIStreamImp.h"
#include "Streamel/IFIOOStreamImp.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Pixora {
namespace {

using namespace Fundal;
using Testing::MakePatternImage;
using Testing::TImagePtr;

// The parts of a format row that differ from format to format. The other two of the four ids are 1
// in each row, so the loop checks them as constants.
struct TRowExpectation {
  uint32_t id, secondId;
  const char* name;
  std::vector<std::string> extensions;
};

TEST(RegisterFileFormats, FourteenRowsInOrder) {
  const TRowExpectation rows[] = {
      {2, 3, "Windows Bitmap (*.bmp)", {"bmp"}},
      {5, 6, "JPEG/JFIF (*.jpg,*.jif,*.jpeg)", {"jpg", "jif", "jpeg"}},
      {4, 1, "Tagged Image File Format (*.tif,*.tiff)", {"tif", "tiff"}},
      {14, 1, "Portable Network Graphics (*.png)", {"png"}},
      {8, 1, "Zsoft Paintbrush (*.pcx)", {"pcx"}},
      {9, 1, "XPicMap (*.xpm)", {"xpm"}},
      {10, 1, "Interchange File Format (*.iff)", {"iff"}},
      {11, 1, "Portable Bitmap Utilities (*.pbm)", {"pbm"}},
      {12, 1, "Dr Halo (*.cut)", {"cut"}},
      {13, 1, "Photoshop 3.0 (*.psd)", {"psd"}},
      {15, 1, "SUN Raster (*.ras)", {"ras"}},
      {16, 1, "WordPerfect [raster] (*.wpg)", {"wpg"}},
      {17, 1, "Macintosh Picture (*.pct,*.pict)", {"pct", "pict"}},
      {7, 1, "Truevision Targa (*.tga)", {"tga"}},
  };
  ILTImgIOProviderImp provider;
  IImgIOExpert* expert = nullptr;
  EXPECT_EQ(provider.GetExpert(&expert), kOutOfMemory);
  EXPECT_EQ(expert, nullptr);
  EXPECT_EQ(provider.IsWorking(), kNo);
  EXPECT_EQ(provider.Initialize(nullptr), kInvalidArg);
  ASSERT_EQ(provider.Initialize("/opt/ortivex"), kOk);
  // A second Initialize must succeed without adding to the table; if it registered again, the
  // count below would be 28 instead of 14.
  ASSERT_EQ(provider.Initialize("/opt/ortivex"), kOk); // registers nothing more
  ASSERT_EQ(provider.GetExpert(&expert), kOk);
  // GetExpert hands over a reference of its own. Adopt takes that one instead of adding another,
  // which the last check of this test depends on.
  TRefPtr<IImgIOExpert> held = TRefPtr<IImgIOExpert>::Adopt(expert);
  EXPECT_NE(expert->CastTo(&ILTImgIOExpertImp::ClassID), nullptr);
  uint32_t count = 0;
  expert->GetNumFileFormats(&count);
  ASSERT_EQ(count, 14u);
  for (uint32_t i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    IIOE_FILEFORMAT row = EmptyFormatRow();
    ASSERT_EQ(expert->GetFileFormat(i, &row), kOk);
    EXPECT_EQ(row.formatIds[0], rows[i].id);
    EXPECT_EQ(row.formatIds[1], rows[i].secondId);
    EXPECT_EQ(row.formatIds[2], 1u);
    EXPECT_EQ(row.formatIds[3], 1u);
    EXPECT_STREQ(row.displayName, rows[i].name);
    ASSERT_EQ(row.extensionCount, rows[i].extensions.size());
    for (size_t e = 0; e < rows[i].extensions.size(); ++e) EXPECT_EQ(row.extensions[e], rows[i].extensions[e]);
    EXPECT_EQ(row.flags, 0x05);
    EXPECT_EQ(row.reserved1, 0u);
    EXPECT_EQ(row.reserved2, 0u);
    // The JPEG row alone carries EXIF information; in the other thirteen the pointer has to be
    // null.
    EXPECT_EQ(row.exifInfo != nullptr, rows[i].id == kFmtJpeg);
    EXPECT_TRUE(row.loadFile && row.imageInfo && row.saveFile && row.loadStream && row.saveStream);
  }
  IImgIOTWAINExpert* twain = nullptr;
  ASSERT_EQ(provider.GetTWAINExpert(&twain), kOk);
  // The TWAIN expert holds a reference to the expert too, so it must be freed before the count at
  // the end can read 0.
  StdClassFree(twain);
  EXPECT_EQ(provider.ShutDown(), kOk);
  EXPECT_EQ(provider.IsWorking(), kNo);
  // The count leaves out the first holder: 0 means one live owner, so held is still valid here.
  EXPECT_EQ(held->GetRefCount(), 0u); // the test's hold is the last one
}

TEST(JpegQualityOfLevel, MapsLevelsOntoIjgQuality) {
  // A higher level means lower quality. Levels 0 and 2 both give the full 100, and levels beyond
  // 100 count as 100, so 62 is the lowest answer: 255 gives the same as 100.
  const std::pair<uint32_t, uint32_t> cases[] = {{0, 100}, {2, 100}, {30, 89}, {100, 62}, {255, 62}};
  for (auto [level, quality] : cases) EXPECT_EQ(JpegQualityOfLevel(level), quality) << level;
}

// A message list in memory.
class TFakeMessages : public Parlex::IMessageLoader, public virtual IStdInterfaceImp {
public:
  std::map<uint32_t, std::string> texts;
  int32_t LoadFromFile(const char*) override { return kNotImplemented; }
  // A missing id answers kNo with an empty text. The size must be at least 1, because size - 1
  // would wrap around at 0; strncpy leaves a full buffer without an end, hence the zero in the
  // last byte.
  int32_t GetMsg(uint32_t id, char* buffer, uint32_t size) override {
    const auto it = texts.find(id);
    if (it == texts.end()) {
      buffer[0] = '\0';
      return kNo;
    }
    std::strncpy(buffer, it->second.c_str(), size - 1);
    buffer[size - 1] = '\0';
    return kOk;
  }
  int32_t SetTextFilter(Parlex::TMessageTextFilter, void*) override { return kOk; }
};

TEST(SetIFFmtTextInfosFromMsgList, RenamesRowsUntilAMessageIsMissing) {
  ILTImgIOProviderImp provider;
  ASSERT_EQ(provider.Initialize(""), kOk);
  TFakeMessages messages;
  const std::string longName(120, 'x');
  messages.texts = {{100, "2|Bitmap neu"}, {101, "junk without bar"}, {102, "\"5\" | JPEG neu "}, {103, "4|" + longName}};
  EXPECT_EQ(provider.SetIFFmtTextInfosFromMsgList(&messages, 100), kNo); // PNG (14) is in no line
  IImgIOExpert* expert = nullptr;
  provider.GetExpert(&expert);
  TRefPtr<IImgIOExpert> held = TRefPtr<IImgIOExpert>::Adopt(expert);
  IIOE_FILEFORMAT row = EmptyFormatRow();
  expert->GetFileFormat(0, &row);
  EXPECT_STREQ(row.displayName, "Bitmap neu");
  expert->GetFileFormat(1, &row);
  EXPECT_STREQ(row.displayName, "JPEG neu");
  expert->GetFileFormat(2, &row);
  EXPECT_EQ(std::string(row.displayName), longName.substr(0, 95));
  expert->GetFileFormat(3, &row);
  EXPECT_STREQ(row.displayName, "Portable Network Graphics (*.png)");
  // "1" matches every row through its filler ids; an empty text ends with kNo.
  TFakeMessages all;
  // The filler ids are compared like the real ones, so a line for id 1 renames a bitmap row whose
  // own ids are 2 and 3.
  all.texts = {{7, "1|Any"}};
  IIOE_FILEFORMAT bmp = LTFormatRow(0);
  EXPECT_EQ(ILTImgIOProviderImp::ApplyFFmtTextInfosFromMsgList(&bmp, &all, 7), kOk);
  EXPECT_STREQ(bmp.displayName, "Any");
  all.texts = {{7, ""}};
  EXPECT_EQ(ILTImgIOProviderImp::ApplyFFmtTextInfosFromMsgList(&bmp, &all, 7), kNo);
  EXPECT_EQ(provider.SetIFFmtTextInfosFromMsgList(nullptr, 1), kInvalidArg);
}

} // namespace
} // namespace Pixora
