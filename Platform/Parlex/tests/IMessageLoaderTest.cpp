/*
 * Drives the message loader through real files: a sample, files built from a map of texts, and
 * files with something wrong in them. Msg turns a GetMsg call into a string, so whole texts, cut
 * texts and missing ids are compared in the same way. A failed load is judged by what the loader
 * still answers from the sample loaded before it. Other tests give damaged bytes straight to the
 * table's Parse, record what a filter receives, and cast back from the base interface.
 */
#include "Parlex/IMessageLoaderImp.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/testing/NewFailure.h"
#include "Parlex/TMessageTable.h"
#include "Vcl/tests/TempFolder.h"

namespace Parlex {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using OrtivexTest::TTempFolder;
using OrtivexTest::WriteBytes;

const std::string kSample = std::string(ORTIVEX_TEST_DATA) + "/sample.msg";

using Loader = Fundal::TOwnedPtr<IMessageLoaderImp>;
Loader NewLoader() { return Loader(new IMessageLoaderImp()); }

// Any code but kOk reads as "(missing)". The buffer starts full of '#', so the end of the returned
// string depends on the terminator GetMsg writes. `size` is passed on unchanged, which lets a test
// choose where the text is cut.
std::string Msg(IMessageLoader& loader, uint32_t id, uint32_t size = 4096) {
  std::vector<char> buffer(size, '#');
  if (loader.GetMsg(id, buffer.data(), size) != kOk) return "(missing)";
  return buffer.data();
}

// The format's own writer, from its description: escapes for '\n', TAB and '\\'.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out;
}

// The map's keys are unique, so the file cannot fail for a duplicate id. The leading comment line
// makes each such load also skip a line that holds no message.
std::string FileOf(const std::map<uint32_t, std::string>& messages) {
  std::string bytes = "# written by the test\n";
  for (const auto& [id, text] : messages) bytes += std::to_string(id) + "\t" + Escaped(text) + "\n";
  return bytes;
}

TEST(IMessageLoaderLoadFromFile, HandWrittenSampleReadsAsDescribed) {
  Loader loader = NewLoader();
  ASSERT_EQ(loader->LoadFromFile(kSample.c_str()), kOk);
  EXPECT_EQ(Msg(*loader, 100), "_version");
  EXPECT_EQ(Msg(*loader, 110), "Command:");
  EXPECT_EQ(Msg(*loader, 121), "Unknown command \"%s\".");
  EXPECT_EQ(Msg(*loader, 1000), "two\nlines, a \\ and a\tTAB");
  EXPECT_EQ(Msg(*loader, 1001), "col1\tcol2");
  EXPECT_EQ(Msg(*loader, 1002), "");
  EXPECT_EQ(Msg(*loader, 4294967295u), "Carico della memoria \xC3\xA8 alto");
  EXPECT_EQ(Msg(*loader, 1004), "last");
  EXPECT_EQ(Msg(*loader, 1003), "(missing)"); // commented out
  TMessageTable table;
  ASSERT_EQ(table.Parse(OrtivexTest::ReadBytes(kSample)), kOk);
  // Ids come back sorted by value whatever their order in the file, and the commented-out 1003
  // must not be among them.
  EXPECT_EQ(table.Ids(), (std::vector<uint32_t>{100, 110, 121, 1000, 1001, 1002, 1004, 4294967295u}));
}

TEST(IMessageLoaderLoadFromFile, RoundTripOfEveryKindOfText) {
  // Text 8 starts with a backslash and the letter n. Escaped doubles the backslash, and the parser
  // must turn the pair back into one and leave the n alone, not read a line feed. Text 7 is empty:
  // its line ends right after the TAB and still counts as a message.
  const std::map<uint32_t, std::string> messages = {
      {0, "id zero"},
      {7, ""},
      {8, "\\n is not a line feed here: \\"},
      {9, "line one\nline two\n"},
      {10, "\ttabs\tand \\\\ backslashes\\"},
      {11, "%s %d %n %% placeholders stay text"},
      {12, "Ã  è ì ò ù € 𝄞"},
      {13, "# not a comment inside a text"},
      {14, std::string(3000, 'x')},
      {4294967295u, "largest id"},
  };
  TTempFolder folder;
  WriteBytes(folder.File("round.msg"), FileOf(messages));
  Loader loader = NewLoader();
  ASSERT_EQ(loader->LoadFromFile(folder.File("round.msg").c_str()), kOk);
  for (const auto& [id, text] : messages) EXPECT_EQ(Msg(*loader, id), text) << id;
}

TEST(IMessageLoaderLoadFromFile, BadFilesFailAndKeepTheMessagesLoadedBefore) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // DuplicateId repeats an id by value, not by spelling: 0100 parses to 100. NulInText gives its
  // length of 8, since a string built from the bare literal would end at the NUL. The last case
  // splits its literal because the digits of 200 would otherwise be read as part of the hex escape
  // before them; its mark fails as a non-digit in the id.
  const Case cases[] = {
      {"NoTab", "100 text\n"},
      {"NoText", "100\n"},
      {"EmptyId", "\ttext\n"},
      {"LetterInId", "10a\ttext\n"},
      {"SignedId", "+100\ttext\n"},
      {"BlankBeforeId", " 100\ttext\n"},
      {"IdBeyond32Bits", "4294967296\ttext\n"},
      {"UnknownEscape", "100\ta\\x\n"},
      {"BackslashAtLineEnd", "100\ttext\\\n"},
      {"BackslashAtFileEnd", "100\ttext\\"},
      {"DuplicateId", "100\ta\n200\tb\n0100\tc\n"},
      {"NulInText", std::string("100\ta\0b\n", 8)},
      {"LoneCarriageReturn", "100\ta\rb\n"},
      {"BrokenUtf8", "100\t\xC3(\n"},
      {"OverlongUtf8", "100\t\xC0\xAF\n"},
      {"SurrogateUtf8", "100\t\xED\xA0\x80\n"},
      {"Utf8BeyondU10FFFF", "100\t\xF4\x90\x80\x80\n"},
      {"TruncatedUtf8AtEnd", "100\t\xE2\x82"},
      {"ByteOrderMarkNotAtStart", "100\ta\n\xEF\xBB\xBF" "200\tb\n"},
  };
  TTempFolder folder;
  Loader loader = NewLoader();
  ASSERT_EQ(loader->LoadFromFile(kSample.c_str()), kOk);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(folder.File("bad.msg"), c.bytes);
    EXPECT_EQ(loader->LoadFromFile(folder.File("bad.msg").c_str()), kFailed);
    EXPECT_EQ(Msg(*loader, 110), "Command:");
    // Id 200 stands on a good line in DuplicateId, so finding it would mean that part of a refused
    // file got in.
    EXPECT_EQ(Msg(*loader, 200), "(missing)");
  }
}

TEST(IMessageLoaderLoadFromFile, OutOfMemoryFailsTheLoadAndKeepsTheMessages) {
  TTempFolder folder;
  // Id 110 is in both files with different texts, so its text tells which load is in force. The
  // text of 100 bytes is there to outgrow the storage std::string usually keeps inside itself, so
  // that appending it allocates.
  WriteBytes(folder.File("other.msg"), FileOf({{110, "Other"}, {7, std::string(100, 'x')}}));
  const std::string other = folder.File("other.msg");
  Loader loader = NewLoader();
  ASSERT_EQ(loader->LoadFromFile(kSample.c_str()), kOk);
  Fundal::Testing::ForEveryNewFailure([&] { return loader->LoadFromFile(other.c_str()); },
                                      [&](int32_t code, uint32_t failing) {
                                        // A `failing` of 0 goes with the load that must succeed.
                                        // It has to come after the failed ones: once it has run,
                                        // 110 reads "Other" and the check below for "Command:"
                                        // would not hold.
                                        if (failing == 0) {
                                          EXPECT_EQ(code, kOk);
                                          return;
                                        }
                                        // kFailed is accepted too, because LoadFromFile passes on
                                        // a read failure as kFailed, apart from the out-of-memory
                                        // result.
                                        EXPECT_TRUE(code == Fundal::kOutOfMemory || code == kFailed) << code;
                                        EXPECT_EQ(Msg(*loader, 110), "Command:");
                                      });
  EXPECT_EQ(Msg(*loader, 110), "Other");
}

TEST(IMessageLoaderLoadFromFile, UnreadablePathsFail) {
  TTempFolder folder;
  Loader loader = NewLoader();
  EXPECT_EQ(loader->LoadFromFile(nullptr), kInvalidArg);
  EXPECT_EQ(loader->LoadFromFile(folder.File("absent.msg").c_str()), kFailed);
  EXPECT_EQ(loader->LoadFromFile(folder.Path().c_str()), kFailed); // a folder
  WriteBytes(folder.File("empty.msg"), "");
  // An empty file is a good one: the line loop does not run, and an empty table replaces the old
  // one.
  EXPECT_EQ(loader->LoadFromFile(folder.File("empty.msg").c_str()), kOk);
  EXPECT_EQ(Msg(*loader, 0), "(missing)");
}

// Every prefix of a valid file and every byte of it replaced by a troublesome one: the reader answers
// kOk or kFailed and never reads or writes out of bounds (the sanitizers watch).
TEST(TMessageTableParse, TruncatedAndCorruptBytesAnswerOkOrFailed) {
  const std::string bytes = OrtivexTest::ReadBytes(kSample);
  // With an empty sample the corruption loop below would not run at all, and the test would pass
  // having tried next to nothing.
  ASSERT_FALSE(bytes.empty());
  for (size_t length = 0; length <= bytes.size(); ++length) {
    TMessageTable table;
    const int32_t rc = table.Parse(std::string_view(bytes).substr(0, length));
    ASSERT_TRUE(rc == kOk || rc == kFailed) << length;
    // The table is new for each prefix, so after a failed parse it has no ids and this loop checks
    // nothing.
    for (uint32_t id : table.Ids()) ASSERT_NE(table.Find(id), nullptr);
  }
  // Each byte aims at a rule of the reader: NUL and a stray CR are refused, LF splits a line, TAB
  // ends the id, a backslash opens an escape, '#' makes a comment, and '9' can change an id or
  // push it out of range. The last three break the UTF-8: a continuation byte without a lead, a
  // lead that needs a continuation, and a byte that cannot occur.
  const char corruptions[] = {'\0', '\n', '\r', '\t', '\\', '#', '9', '\x80', '\xC3', '\xFF'};
  for (size_t at = 0; at < bytes.size(); ++at) {
    for (char c : corruptions) {
      std::string corrupt = bytes;
      corrupt[at] = c;
      TMessageTable table;
      const int32_t rc = table.Parse(corrupt);
      ASSERT_TRUE(rc == kOk || rc == kFailed) << at << " " << int(c);
    }
  }
}

TEST(IMessageLoaderGetMsg, CutsAtTheBufferSizeOnACharacterBoundary) {
  TTempFolder folder;
  WriteBytes(folder.File("cut.msg"), "1\tabcdef\n2\t\xC3\xA0\xC3\xA8\n"); // "àè": two bytes each
  Loader loader = NewLoader();
  ASSERT_EQ(loader->LoadFromFile(folder.File("cut.msg").c_str()), kOk);
  struct Case {
    uint32_t id;
    uint32_t size;
    const char* text;
  };
  // Size 6 leaves 5 bytes for text, hence "abcde". For id 2, size 4 leaves 3 bytes, but the byte
  // at offset 3 continues the second character, so the cut steps back to 2. Size 2 steps back to 0
  // and gives an empty text, still with kOk.
  const Case cases[] = {{1, 1, ""}, {1, 2, "a"}, {1, 6, "abcde"}, {1, 7, "abcdef"}, {1, 100, "abcdef"},
                        {2, 2, ""}, {2, 3, "\xC3\xA0"}, {2, 4, "\xC3\xA0"}, {2, 5, "\xC3\xA0\xC3\xA8"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + "/" + std::to_string(c.size));
    std::vector<char> buffer(c.size + 1, '#'); // one guard byte after the size given
    ASSERT_EQ(loader->GetMsg(c.id, buffer.data(), c.size), kOk);
    EXPECT_STREQ(buffer.data(), c.text);
    EXPECT_EQ(buffer[c.size], '#');
  }
}

TEST(IMessageLoaderGetMsg, MissingIdAndBadArguments) {
  Loader loader = NewLoader();
  ASSERT_EQ(loader->LoadFromFile(kSample.c_str()), kOk);
  // Filled beforehand, so the empty string expected below must come from GetMsg and not from a
  // fresh buffer.
  char buffer[8] = "junk";
  EXPECT_EQ(loader->GetMsg(99, buffer, sizeof buffer), kNo);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(loader->GetMsg(100, nullptr, 8), kInvalidArg);
  EXPECT_EQ(loader->GetMsg(100, buffer, 0), kInvalidArg);
}

// One call as the filter saw it. The raw text is copied because the pointer leads into the
// loader's table, where the next successful load replaces it.
struct FilterCall {
  uint32_t id;
  std::string raw;
  uint32_t size;
};

// `user` must point to a vector of FilterCall. snprintf cuts to `size` and terminates, so
// "Command:" with size 5 becomes "[Com".
char* BracketFilter(uint32_t id, void* user, const char* raw, char* buffer, uint32_t size) {
  static_cast<std::vector<FilterCall>*>(user)->push_back({id, raw, size});
  std::snprintf(buffer, size, "[%s]", raw);
  return buffer;
}

// Writes its whole buffer without a terminator: the loader must still hand out a terminated text.
char* UnterminatedFilter(uint32_t, void*, const char*, char* buffer, uint32_t size) {
  std::memset(buffer, 'z', size);
  return buffer;
}

TEST(IMessageLoaderSetTextFilter, TheFilterSeesTheRawTextAndTheCallersBuffer) {
  Loader loader = NewLoader();
  ASSERT_EQ(loader->LoadFromFile(kSample.c_str()), kOk);
  std::vector<FilterCall> calls;
  ASSERT_EQ(loader->SetTextFilter(BracketFilter, &calls), kOk);
  EXPECT_EQ(Msg(*loader, 1000, 64), "[two\nlines, a \\ and a\tTAB]");
  EXPECT_EQ(Msg(*loader, 110, 5), "[Com");
  EXPECT_EQ(Msg(*loader, 99), "(missing)");
  // Two calls for three lookups: the missing id 99 returns kNo before the filter is reached.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].id, 1000u);
  EXPECT_EQ(calls[0].raw, "two\nlines, a \\ and a\tTAB"); // unescaped, not cut
  EXPECT_EQ(calls[0].size, 64u);
  EXPECT_EQ(calls[1].raw, "Command:");
  EXPECT_EQ(calls[1].size, 5u);

  loader->SetTextFilter(UnterminatedFilter, nullptr);
  // The filter writes four 'z' and the loader overwrites the last with the terminator.
  EXPECT_EQ(Msg(*loader, 110, 4), "zzz");
  loader->SetTextFilter(nullptr, nullptr);
  EXPECT_EQ(Msg(*loader, 110), "Command:");
}

TEST(IMessageLoaderImp, IsFoundByItsClassId) {
  Loader loader = NewLoader();
  // IStdInterface is a virtual base, so static_cast cannot lead back down from it; the class id
  // cast has to.
  Fundal::IStdInterface* asBase = loader.get();
  EXPECT_EQ((Fundal::CastTo<IMessageLoader, IMessageLoaderImp>(asBase)), static_cast<IMessageLoader*>(loader.get()));
}

} // namespace
} // namespace Parlex
