/*
 * Turns short text scripts into recording calls on a display list and reads the outcome back as
 * values a test can compare. Record cuts a script into commands and RunCommand turns each into
 * list calls, until one answers something other than kOk. The outcome comes back as groups through
 * PickGroups and KeysOf, or as the dump's bytes by way of a temporary file. TCountingList tallies
 * its hook calls in counts the caller owns, which must outlive the list.
 */
#include "VistaraFixtures.h"

#include "Contara/TRecListAccess.h"
#include "Fundal/ResultCodes.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace Vistara::Testing {

using Fundal::kOk;

// A null block makes DeleteGroup look the group up by its key; size must be filled in because the
// list refuses a short info.
TVistaraOpInfo GroupInfo(uintptr_t key) {
  TVistaraOpInfo info{};
  info.size = sizeof info;
  info.refs = GroupRefsOf(Obj(key));
  return info;
}

DLFontDef TestFont() {
  DLFontDef font{};
  std::strcpy(font.faceName, "Arial");
  font.height = -12;
  return font;
}

// -- Scripts ------------------------------------------------------------------------------------------------

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The comma-separated fields of `args`.
std::vector<std::string_view> Fields(std::string_view args) {
  std::vector<std::string_view> fields;
  // Empty fields inside are kept, but a trailing comma adds none: "1,,2" gives three fields and
  // "1," one.
  while (!args.empty()) {
    const std::size_t comma = args.find(',');
    fields.push_back(Trim(args.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    args.remove_prefix(comma + 1);
  }
  return fields;
}

// The whole text must be a number: "12x" fails the test though 12 is still returned, and text with
// no number, or one too large, gives 0.
template <class Number>
Number Parse(std::string_view text, int base = 10) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << "bad number: " << text;
  return value;
}

// strtod needs a terminated string, hence the copy. Unlike Parse, text that is no number gives 0
// without failing the test.
double ParseDouble(std::string_view text) { return std::strtod(std::string(text).c_str(), nullptr); }

int32_t RunCommand(IDisplayList& list, std::string_view name, std::string_view args) {
  const std::vector<std::string_view> f = Fields(args);
  // at() throws when a command has too few fields, which ends the test.
  auto i32 = [&](std::size_t i) { return Parse<int32_t>(f.at(i)); };
  auto key = [&] { return Parse<uintptr_t>(Trim(args.substr(0, args.find(' '))), 16); };
  if (name == "group") {
    TVistaraOpInfo info = GroupInfo(key());
    return list.BeginGroup(&info, args.ends_with(" sel") ? 1u : 0u);
  }
  if (name == "end") {
    const TVistaraOpInfo info = GroupInfo(key());
    return list.EndGroup(&info);
  }
  if (name == "delete") {
    const TVistaraOpInfo info = GroupInfo(key());
    return list.DeleteGroup(&info);
  }
  // Going through 64 bits accepts both signs: -1 becomes 0xFFFFFFFF, and 4294967295 is not out of
  // range.
  if (name == "color") return list.PenColor(static_cast<uint32_t>(Parse<int64_t>(f.at(0))));
  if (name == "width") return list.PenWidth(i32(0));
  if (name == "style") return list.PenStyle(static_cast<uint32_t>(Parse<int64_t>(f.at(0))));
  if (name == "up") return list.PenUp();
  if (name == "down") return list.PenDown();
  if (name == "move") return list.MoveTo(i32(0), i32(1));
  if (name == "seg") {
    // The braces run the four calls from left to right, and all of them have run before the first
    // answer is looked at.
    for (int32_t rc :
         {list.PenUp(), list.MoveTo(i32(0), i32(1)), list.PenDown(), list.MoveTo(i32(2), i32(3))}) {
      if (rc != kOk) return rc;
    }
    return kOk;
  }
  if (name == "hatch") {
    auto* pattern = reinterpret_cast<Stripel::HatchID_Dummy*>(Parse<uintptr_t>(f.at(0), 16));
    return list.BeginHatch(pattern, Parse<uint32_t>(f.at(1)), ParseDouble(f.at(2)), ParseDouble(f.at(3)));
  }
  if (name == "vtx") {
    return list.HatchVertex(Parse<uint32_t>(f.at(0)), Parse<uint16_t>(f.at(1)), Parse<uint16_t>(f.at(2)),
                            i32(3), i32(4));
  }
  if (name == "endhatch") return list.EndHatch();
  if (name == "clear") return list.Clear();
  if (name == "text") {
    const DLFontDef font = TestFont();
    // The view is not terminated; the temporary string is, and it lives until the call returns.
    return list.Text2P(i32(0), i32(1), std::string(f.at(2)).c_str(), &font);
  }
  ADD_FAILURE() << "unknown script command: " << name;
  return Fundal::kInvalidArg;
}

} // namespace

int32_t Record(IDisplayList& list, std::string_view script) {
  while (!script.empty()) {
    const std::size_t end = script.find(';');
    const std::string_view command = Trim(script.substr(0, end));
    // Without a closing ';' end is npos, and npos + 1 wraps to 0: nothing would be removed and the
    // loop would never finish.
    script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
    if (command.empty()) continue;
    const std::size_t blank = command.find(' ');
    const std::string_view name = command.substr(0, blank);
    const std::string_view args = blank == std::string_view::npos ? "" : Trim(command.substr(blank + 1));
    if (int32_t rc = RunCommand(list, name, args); rc != kOk) return rc;
  }
  return kOk;
}

// -- Counting list ------------------------------------------------------------------------------------------

bool THoldCounts::Balanced() const {
  std::map<const void*, int> difference = holds;
  // A key released but never held starts at 0 and goes negative, so surplus releases are caught as
  // well as missing ones.
  for (const auto& [key, n] : releases) difference[key] -= n;
  for (const auto& [key, n] : difference) {
    if (n != 0) return false;
  }
  return true;
}

int32_t TCountingList::OnHoldGroup(const TVistaraOpInfo* info) {
  const void* key = GroupKeyObject(info->refs);
  ++counts_.holds[key];
  return failingHolds.contains(key) ? failAnswer : kOk;
}

int32_t TCountingList::OnReleaseGroup(const TVistaraOpInfo* info) {
  ++counts_.releases[GroupKeyObject(info->refs)];
  return kOk;
}

TVistaraExecuteParms ExecParms(IDisplayListRender* renderer, Fundal::T_RECT2D clip) {
  TVistaraExecuteParms parms{};
  parms.size = sizeof parms;
  parms.clipRect = clip;
  parms.hatchScale = 1.0;
  parms.renderer = renderer;
  return parms;
}

std::vector<TVistaraOpInfo> PickGroups(IDisplayList& list, const Fundal::T_IRECT2D* rect,
                                       const Fundal::T_IPOINT2D* point, int32_t tolerance) {
  Contara::IRecList* found = nullptr;
  const int32_t rc = list.GetGroupRefsByClipRectAndPt(rect, point, tolerance, &found);
  EXPECT_TRUE(rc == kOk || rc == Fundal::kNo) << Fundal::ResultName(rc);
  EXPECT_EQ(found == nullptr, rc != kOk);
  // The records are copied out before the list is freed.
  const std::vector<TVistaraOpInfo> groups = Contara::RecordsOf<TVistaraOpInfo>(found);
  Fundal::StdClassFree(found);
  return groups;
}

std::vector<const void*> KeysOf(const std::vector<TVistaraOpInfo>& groups) {
  std::vector<const void*> keys;
  for (const TVistaraOpInfo& group : groups) keys.push_back(GroupKeyObject(group.refs));
  return keys;
}

// -- Files --------------------------------------------------------------------------------------------------

TTempFolder::TTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vistara-test-XXXXXX").string();
  // mkdtemp overwrites the six X's in place, so it needs the string's own writable buffer.
  if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder";
  path_ = pattern;
}

TTempFolder::~TTempFolder() {
  std::error_code ignored;
  // The error_code overload reports instead of throwing, as an exception leaving a destructor
  // would end the program.
  std::filesystem::remove_all(path_, ignored);
}

std::string TTempFolder::File(const char* name) const {
  return (std::filesystem::path(path_) / name).string();
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string DumpBytes(IDisplayList& list) {
  TTempFolder folder;
  const std::string path = folder.File("dump.txt");
  EXPECT_EQ(list.DumpToFile(path.c_str()), kOk);
  // The bytes are read before `folder` goes out of scope and deletes the file.
  return ReadFileBytes(path);
}

std::string CrLf(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

} // namespace Vistara::Testing
