// The TrueType catalogue over a fixed set of fonts and hand-made font files, the naming-table reader
// against fc-scan (fontconfig, installed by scripts/install-deps) and against damaged files.
#include "VantorLib/TTTFontList.h"

#include "Fundal/testing/NewFailure.h"
#include "SysFonts/IFontSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using SysFonts::kTrueTypeFontType;
using SysFonts::TEnumFont;
using SysFonts::TRegisteredFont;

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// -- Hand-made font files ---------------------------------------------------------------------------

struct TName {
  uint16_t platform;
  uint16_t nameId;
  std::string text;
};

void PutBig(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// A font file of `tables` table records ("glyf" apart from the one at `nameAt`, the naming table with
// `names`, which ends the file); no naming table when nameAt is negative.
std::vector<uint8_t> MakeFont(const std::vector<TName>& names, int tables = 1, int nameAt = 0) {
  std::vector<uint8_t> table;
  PutBig(table, 0, 2);
  PutBig(table, static_cast<uint32_t>(names.size()), 2);
  PutBig(table, static_cast<uint32_t>(6 + 12 * names.size()), 2);
  std::string strings;
  for (const TName& name : names) {
    for (uint32_t field : {uint32_t{name.platform}, 0u, 0u, uint32_t{name.nameId},
                           static_cast<uint32_t>(name.text.size()), static_cast<uint32_t>(strings.size())})
      PutBig(table, field, 2);
    strings += name.text;
  }
  table.insert(table.end(), strings.begin(), strings.end());

  std::vector<uint8_t> file;
  PutBig(file, 0x00010000, 4);
  PutBig(file, static_cast<uint32_t>(tables), 2);
  for (int searchField = 0; searchField < 3; ++searchField) PutBig(file, 0, 2);
  const uint32_t tableOffset = static_cast<uint32_t>(12 + 16 * tables);
  for (int i = 0; i < tables; ++i) {
    const bool isName = i == nameAt;
    file.insert(file.end(), isName ? "name" : "glyf", (isName ? "name" : "glyf") + 4);
    PutBig(file, 0, 4);
    PutBig(file, isName ? tableOffset : 0, 4);
    PutBig(file, isName ? static_cast<uint32_t>(table.size()) : 0, 4);
  }
  file.insert(file.end(), table.begin(), table.end());
  return file;
}

// Offsets of fields in a MakeFont file with one table record.
constexpr std::size_t kNameLengthField = 12 + 12;
constexpr std::size_t kNameTable = 12 + 16;
constexpr std::size_t kFirstRecordLength = kNameTable + 6 + 8;

class TTempFolder {
public:
  TTempFolder() {
    std::string pattern = (fs::temp_directory_path() / "ortivex-fonts-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TTempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const fs::path file = path_ / name;
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return file.string();
  }

private:
  fs::path path_;
};

struct TReadResult {
  bool read;
  std::string name;
};

TReadResult ReadName(const std::string& path) {
  Vcl::AnsiString name = "(untouched)";
  const bool read = ReadTrueTypeFullName(path.c_str(), &name);
  return {read, name};
}

std::string FcScanFullName(const char* file) {
  const std::string command = std::string("fc-scan --format '%{fullname}' ") + file;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  ::pclose(pipe);
  return out;
}

// -- ReadTrueTypeFullName ---------------------------------------------------------------------------

TEST(ReadTrueTypeFullName, GivesWhatFcScanGivesForDejaVuSans) {
  const std::string expected = FcScanFullName(kDejaVuSans);
  ASSERT_FALSE(expected.empty()) << "fc-scan did not answer";
  const TReadResult result = ReadName(kDejaVuSans);
  EXPECT_TRUE(result.read);
  EXPECT_EQ(result.name, expected);
}

TEST(ReadTrueTypeFullName, AnswersByTheNamingTable) {
  const std::string longName(300, 'x');
  struct TCase {
    const char* name;
    std::vector<uint8_t> bytes;
    TReadResult expected;
  };
  const std::vector<TName> macAndWindows = {{1, 4, "First"}, {3, 4, std::string("\0W", 2)}, {1, 1, "Family"},
                                            {1, 4, "Last"}, {0, 4, "Unicode"}};
  std::vector<TCase> cases = {
      {"LastMacintoshFullNameWins", MakeFont(macAndWindows), {true, "Last"}},
      {"NoMacintoshFullNameLeavesTheNameAlone", MakeFont({{3, 4, "Win"}, {1, 1, "Family"}}), {true, "(untouched)"}},
      {"LongNameCutAt255Bytes", MakeFont({{1, 4, longName}}), {true, std::string(255, 'x')}},
      {"NameTableAmongFirst40", MakeFont({{1, 4, "Forty"}}, 41, 39), {true, "Forty"}},
      {"NameTableBeyondFirst40", MakeFont({{1, 4, "Late"}}, 41, 40), {false, "(untouched)"}},
      {"NoNameTable", MakeFont({{1, 4, "None"}}, 3, -1), {false, "(untouched)"}},
      {"EmptyFile", {}, {false, "(untouched)"}},
  };
  // A length field of 0xFFFF reaching past the table, after a good record: false, the good name kept.
  std::vector<uint8_t> oversizeString = MakeFont({{1, 4, "Good"}, {1, 4, "Bad"}});
  oversizeString[kFirstRecordLength + 12] = oversizeString[kFirstRecordLength + 13] = 0xFF;
  cases.push_back({"StringBeyondTableKeepsEarlierName", oversizeString, {false, "Good"}});
  std::vector<uint8_t> oversizeTable = MakeFont({{1, 4, "Table"}});
  oversizeTable[kNameLengthField] = 0x7F;
  cases.push_back({"TableBeyondFile", oversizeTable, {false, "(untouched)"}});
  std::vector<uint8_t> manyRecords = MakeFont({{1, 4, "Counted"}});
  manyRecords[kNameTable + 2] = 0x40;
  cases.push_back({"RecordCountBeyondTableKeepsEarlierName", manyRecords, {false, "Counted"}});
  std::vector<uint8_t> storageBeyond = MakeFont({{1, 4, "Storage"}});
  storageBeyond[kNameTable + 4] = 0xFF;
  cases.push_back({"StringStorageBeyondTable", storageBeyond, {false, "(untouched)"}});

  const TTempFolder folder;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TReadResult result = ReadName(folder.Write("case.ttf", c.bytes));
    EXPECT_EQ(result.read, c.expected.read);
    EXPECT_EQ(result.name, c.expected.name);
  }
}

TEST(ReadTrueTypeFullName, EveryTruncationAnswersFalse) {
  const TTempFolder folder;
  const std::vector<uint8_t> font = MakeFont({{3, 4, "Win"}, {1, 4, "Whole"}}, 2, 1);
  for (std::size_t size = 0; size < font.size(); ++size) {
    SCOPED_TRACE(size);
    EXPECT_FALSE(ReadName(folder.Write("cut.ttf", {font.begin(), font.begin() + static_cast<long>(size)})).read);
  }
  EXPECT_TRUE(ReadName(folder.Write("cut.ttf", font)).read);
}

TEST(ReadTrueTypeFullName, MissingFileOrFolderAnswersFalse) {
  const TTempFolder folder;
  EXPECT_FALSE(ReadName((folder.Path() / "missing.ttf").string()).read);
  EXPECT_FALSE(ReadName(folder.Path().string()).read);
  EXPECT_FALSE(ReadTrueTypeFullName(kDejaVuSans, nullptr));
}

// -- Paths ------------------------------------------------------------------------------------------

TEST(JoinFontPath, AddsOneSeparatorToNamesWithoutFolder) {
  struct TCase {
    const char* folder;
    const char* file;
    const char* expected;
  };
  const TCase cases[] = {{"/fonts", "a.ttf", "/fonts/a.ttf"},
                         {"/fonts/", "a.ttf", "/fonts/a.ttf"},
                         {"/fonts", "/other/a.ttf", "/other/a.ttf"},
                         {"/fonts", "sub/a.ttf", "sub/a.ttf"},
                         {"", "a.ttf", "a.ttf"}};
  for (const TCase& c : cases) {
    Vcl::AnsiString path = "old";
    JoinFontPath(&path, c.folder, c.file);
    EXPECT_EQ(path, c.expected) << c.folder << " + " << c.file;
  }
}

TEST(GetFontsFolder, GivesAFolderUnlessNoOutput) {
  Vcl::AnsiString folder;
  EXPECT_TRUE(GetFontsFolder(&folder));
  EXPECT_TRUE(fs::is_directory(folder)) << folder;
  EXPECT_FALSE(GetFontsFolder(nullptr));
}

// -- The catalogue over a fixed set of fonts --------------------------------------------------------

class TFakeFonts final : public SysFonts::IFontSystem {
public:
  std::vector<TEnumFont> fonts;
  std::vector<TRegisteredFont> files;
  std::string folder = "/nonexistent";

  void EnumFonts(const std::function<void(const TEnumFont&)>& visit) const override {
    for (const TEnumFont& font : fonts) visit(font);
  }
  std::vector<TRegisteredFont> RegisteredFonts() const override { return files; }
  std::string FontsFolder() const override { return folder; }
};

TEnumFont TrueType(const char* face, const char* full, const char* style = "Regular", const char* script = "Western") {
  return {face, full, style, script, kTrueTypeFontType};
}

std::vector<TTTFontInfo> Fonts(const TTTFontList& list) {
  std::vector<TTTFontInfo> out(static_cast<std::size_t>(list.GetCount()));
  for (int i = 0; i < list.GetCount(); ++i) list.GetFont(i, &out[static_cast<std::size_t>(i)]);
  return out;
}

TEST(TTTFontListEnumerate, KeepsTrueTypeSortedByFullNameStyleScriptBytewise) {
  TFakeFonts fakes;
  fakes.fonts = {TrueType("b", "Beta", "Regular", "Western"), TrueType("b", "Beta", "Bold", "Western"),
                 TrueType("b", "Beta", "Bold", ""),           TrueType("a", "alpha"),
                 TrueType("A", "Alpha"),                      {"Bitmap", "Aardvark", "Regular", "Western", 1}};
  TTTFontList list;
  ASSERT_TRUE(list.Enumerate(&fakes));
  std::vector<std::string> order;
  for (const TTTFontInfo& font : Fonts(list)) order.push_back(font.fullName + "/" + font.styleName + "/" + font.scriptName);
  EXPECT_EQ(order, (std::vector<std::string>{"Alpha/Regular/Western", "Beta/Bold/", "Beta/Bold/Western",
                                             "Beta/Regular/Western", "alpha/Regular/Western"}));
}

TEST(TTTFontListEnumerate, CutsNamesToTheirFieldsAtCharacterBoundaries) {
  TFakeFonts fakes;
  // 30 ASCII bytes and a two-byte character: the face field takes 31 bytes, so the character goes.
  const std::string face = std::string(30, 'f') + "\xC3\xA9" + "tail";
  fakes.fonts = {TrueType(face.c_str(), std::string(70, 'n').c_str(), std::string(40, 's').c_str())};
  TTTFontList list;
  ASSERT_TRUE(list.Enumerate(&fakes));
  TTTFontInfo font;
  ASSERT_TRUE(list.GetFont(0, &font));
  EXPECT_EQ(font.faceName, std::string(30, 'f'));
  EXPECT_EQ(font.fullName, std::string(63, 'n'));
  EXPECT_EQ(font.styleName, std::string(31, 's'));
}

TEST(TTTFontListEnumerate, FindsFilesByFullNameFaceBlanklessFaceAndFaceWithStyle) {
  const TTempFolder folder;
  folder.Write("epsilon.ttf", MakeFont({{1, 4, "Epsilon Book"}}));
  TFakeFonts fakes;
  fakes.folder = folder.Path().string();
  fakes.files = {{"ARIAL BOLD (TrueType)", "arialbd.ttf"}, {"Gamma", "/abs/gamma.ttf"},
                 {"TimesNewRoman", "times.ttf"},           {"Delta Italic", "deltai.ttf"},
                 {"Gamma", "/abs/second-gamma.ttf"},       {"Other (OpenType)", "epsilon.ttf"}};
  fakes.fonts = {TrueType("Arial", "Arial Bold", "Bold"),        TrueType("Gamma", "Gamma Book"),
                 TrueType("Times New Roman", "Times New Roman"), TrueType("Delta", "Delta It", "Italic"),
                 TrueType("Epsilon", "Epsilon Book"),            TrueType("Zeta", "Zeta")};
  TTTFontList list;
  ASSERT_TRUE(list.Enumerate(&fakes));
  std::vector<std::string> files;
  for (const TTTFontInfo& font : Fonts(list)) files.push_back(font.fullName + " -> " + font.fontFile);
  const std::string in = folder.Path().string() + "/";
  EXPECT_EQ(files, (std::vector<std::string>{"Arial Bold -> " + in + "arialbd.ttf", "Delta It -> " + in + "deltai.ttf",
                                             "Epsilon Book -> " + in + "epsilon.ttf", "Gamma Book -> /abs/gamma.ttf",
                                             "Times New Roman -> " + in + "times.ttf", "Zeta -> "}));
}

TEST(TTTFontListEnumerate, ReportsEachRegisteredFileWithoutAFont) {
  TFakeFonts fakes;
  fakes.files = {{"One", "one.ttf"}, {"Two", "two.ttf"}};
  std::vector<std::string> seen;
  TTTFontList list;
  list.SetProgressCallback(
      [](const TTTFontInfo* font, const TTTFontFileInfo* entry, void* user) {
        static_cast<std::vector<std::string>*>(user)->push_back((font == nullptr ? "" : "font ") + entry->fileName);
      },
      &seen);
  ASSERT_TRUE(list.Enumerate(&fakes));
  EXPECT_EQ(seen, (std::vector<std::string>{"one.ttf", "two.ttf"}));
}

TEST(TTTFontListEnumerate, GivesDejaVuSansItsFileFromTheInstalledFonts) {
  TTTFontList list;
  ASSERT_TRUE(list.Enumerate());
  const int index = list.IndexOfFace("dejavu sans");
  ASSERT_GE(index, 0);
  const std::vector<TTTFontInfo> fonts = Fonts(list);
  const auto sans = std::find_if(fonts.begin(), fonts.end(), [](const TTTFontInfo& f) { return f.fullName == "DejaVu Sans"; });
  ASSERT_NE(sans, fonts.end());
  EXPECT_TRUE(fs::equivalent(sans->fontFile, kDejaVuSans)) << sans->fontFile;
  EXPECT_EQ(sans->scriptName, "Western");
}

TEST(TTTFontListEnumerate, EmptiesTheListWhenMemoryRunsOut) {
  TFakeFonts fakes;
  fakes.fonts = {TrueType("Arial", "Arial"), TrueType("Beta", "Beta")};
  fakes.files = {{"Arial", "arial.ttf"}};
  TTTFontList list;
  Fundal::Testing::ForEveryNewFailure([&] { return list.Enumerate(&fakes); },
                                      [&](bool filled, uint32_t failing) {
                                        EXPECT_EQ(filled, failing == 0) << failing;
                                        EXPECT_EQ(list.GetCount(), filled ? 2 : 0) << failing;
                                      });
}

// -- TTTFontFileMap ---------------------------------------------------------------------------------

TEST(TTTFontFileMapFind, FirstEntryByFullOrRegisteredNameWithoutCase) {
  const TTempFolder folder;
  folder.Write("read.ttf", MakeFont({{1, 4, "From File"}}));
  TFakeFonts fakes;
  fakes.folder = folder.Path().string();
  fakes.files = {{"Courier (Bitmap) x", "courier.fon"}, {"Same", "first.ttf"}, {"same", "second.ttf"},
                 {"Registered", "read.ttf"}};
  TTTFontFileMap map;
  ASSERT_EQ(map.Build(&fakes), 4);
  struct TCase {
    const char* name;
    int index;
  };
  const TCase cases[] = {{"Courier", 0}, {"SAME", 1}, {"from file", 3}, {"registered", 3}, {"", -1}, {"Missing", -1}};
  for (const TCase& c : cases) {
    int index = 99;
    EXPECT_EQ(map.Find(c.name, &index), c.index >= 0) << c.name;
    EXPECT_EQ(index, c.index) << c.name;
  }
  TTTFontFileInfo entry;
  ASSERT_TRUE(map.GetEntry(3, &entry));
  EXPECT_EQ(entry.registryName, "Registered");
  EXPECT_EQ(entry.fullName, "From File");
  EXPECT_EQ(entry.fileName, "read.ttf");
  EXPECT_FALSE(map.GetEntry(4, &entry));
  EXPECT_FALSE(map.GetEntry(-1, &entry));
}

} // namespace
