#include "VantorLib/TTTFontList.h"

#include "Fundal/OutOfMemory.h"
#include "Parlex/MessageText.h"
#include "SysFonts/IFontSystem.h"
#include "Vcl/SysUtils.h"

#include <algorithm>
#include <tuple>

namespace {

// What a field of `width` bytes holds of `text`.
Vcl::AnsiString Cut(std::string_view text, std::size_t width) {
  return Vcl::AnsiString(text.substr(0, Parlex::Utf8PrefixBytes(text, width - 1)));
}

// The key under which SameText finds a name.
Vcl::AnsiString FoldedKey(std::string_view name) {
  Vcl::AnsiString key(name);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

// "Arial (TrueType)" is registered for the face "Arial".
Vcl::AnsiString RegistryName(std::string_view name) {
  const std::size_t open = name.find('(');
  if (open != std::string_view::npos && name.find(')', open) != std::string_view::npos) {
    name = name.substr(0, open);
    if (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  }
  return Cut(name, kFontRegistryNameWidth);
}

Vcl::AnsiString WithoutBlanks(std::string_view text) {
  Vcl::AnsiString out;
  std::copy_if(text.begin(), text.end(), std::back_inserter(out), [](char c) { return c != ' '; });
  return out;
}

const SysFonts::IFontSystem& OrInstalled(const SysFonts::IFontSystem* fonts) {
  return fonts != nullptr ? *fonts : SysFonts::InstalledFonts();
}

} // namespace

// -- TTTFontFileMap ---------------------------------------------------------------------------------

int TTTFontFileMap::Build(const SysFonts::IFontSystem* fonts) {
  const bool built = Fundal::AnswerOnOutOfMemory(false, [&] {
    Fill(OrInstalled(fonts));
    return true;
  });
  if (!built) Clear();
  return GetCount();
}

void TTTFontFileMap::Clear() {
  entries_.clear();
  firstByName_.clear();
}

void TTTFontFileMap::Fill(const SysFonts::IFontSystem& fonts) {
  Clear();
  for (const SysFonts::TRegisteredFont& file : fonts.RegisteredFonts())
    entries_.push_back({RegistryName(file.name), {}, file.file});
  const Vcl::AnsiString folder = fonts.FontsFolder();
  Vcl::AnsiString path, fullName;
  for (TTTFontFileInfo& entry : entries_) {
    if (progress_ != nullptr) progress_(&entry, progressUser_);
    JoinFontPath(&path, folder, entry.fileName);
    fullName.clear();
    if (ReadTrueTypeFullName(path.c_str(), &fullName)) entry.fullName = Cut(fullName, kFontFullNameWidth);
  }
  Index();
}

void TTTFontFileMap::Index() {
  for (int i = 0; i < GetCount(); ++i) {
    const TTTFontFileInfo& entry = entries_[static_cast<std::size_t>(i)];
    for (const Vcl::AnsiString* name : {&entry.fullName, &entry.registryName})
      if (!name->empty()) firstByName_.emplace(FoldedKey(*name), i);
  }
}

bool TTTFontFileMap::Find(std::string_view name, int* index) const {
  const auto found = name.empty() ? firstByName_.end() : firstByName_.find(FoldedKey(name));
  if (index != nullptr) *index = found != firstByName_.end() ? found->second : -1;
  return found != firstByName_.end();
}

bool TTTFontFileMap::GetEntry(int index, TTTFontFileInfo* entry) const {
  if (entry == nullptr || index < 0 || index >= GetCount()) return false;
  *entry = entries_[static_cast<std::size_t>(index)];
  return true;
}

void TTTFontFileMap::SetProgressCallback(TTTFontFileMapProgress progress, void* user) {
  progress_ = progress;
  progressUser_ = user;
}

// -- TTTFontList ------------------------------------------------------------------------------------

bool TTTFontList::Enumerate(const SysFonts::IFontSystem* fonts) {
  fonts_.clear();
  const bool filled = Fundal::AnswerOnOutOfMemory(false, [&] {
    Fill(OrInstalled(fonts));
    AssignFiles(OrInstalled(fonts));
    return true;
  });
  if (!filled) fonts_.clear();
  return filled;
}

void TTTFontList::Fill(const SysFonts::IFontSystem& fonts) {
  fonts.EnumFonts([&](const SysFonts::TEnumFont& font) {
    if ((font.fontType & SysFonts::kTrueTypeFontType) == 0) return;
    fonts_.push_back({Cut(font.faceName, kFontFaceNameWidth), Cut(font.fullName, kFontFullNameWidth),
                      Cut(font.styleName, kFontStyleNameWidth), Cut(font.scriptName, kFontScriptNameWidth),
                      font.fontType, {}});
  });
  // Names are cut to their fields, so comparing them bytewise compares the fields.
  std::sort(fonts_.begin(), fonts_.end(), [](const TTTFontInfo& a, const TTTFontInfo& b) {
    return std::tie(a.fullName, a.styleName, a.scriptName) < std::tie(b.fullName, b.styleName, b.scriptName);
  });
}

void TTTFontList::AssignFiles(const SysFonts::IFontSystem& fonts) {
  struct TForward {
    TTTFontListProgress progress;
    void* user;
  } forward{progress_, progressUser_};
  TTTFontFileMap map;
  if (progress_ != nullptr) {
    map.SetProgressCallback(
        [](const TTTFontFileInfo* entry, void* user) {
          const auto* to = static_cast<const TForward*>(user);
          to->progress(nullptr, entry, to->user);
        },
        &forward);
  }
  map.Fill(fonts);
  const Vcl::AnsiString folder = fonts.FontsFolder();
  for (TTTFontInfo& font : fonts_) {
    int index = -1;
    if (map.Find(font.fullName, &index) || map.Find(font.faceName, &index) ||
        map.Find(WithoutBlanks(font.faceName), &index) || map.Find(font.faceName + " " + font.styleName, &index)) {
      TTTFontFileInfo entry;
      map.GetEntry(index, &entry);
      JoinFontPath(&font.fontFile, folder, entry.fileName);
    }
  }
}

bool TTTFontList::GetFont(int index, TTTFontInfo* info) const {
  if (info == nullptr || index < 0 || index >= GetCount()) return false;
  *info = fonts_[static_cast<std::size_t>(index)];
  return true;
}

int TTTFontList::Add(const TTTFontInfo& info) {
  return Fundal::AnswerOnOutOfMemory(-1, [&] {
    fonts_.push_back(info);
    return GetCount() - 1;
  });
}

int TTTFontList::IndexOfFace(std::string_view faceName) const {
  for (int i = 0; i < GetCount(); ++i)
    if (Vcl::SameText(fonts_[static_cast<std::size_t>(i)].faceName, faceName)) return i;
  return -1;
}

void TTTFontList::SetProgressCallback(TTTFontListProgress progress, void* user) {
  progress_ = progress;
  progressUser_ = user;
}

// -- Paths ------------------------------------------------------------------------------------------

bool GetFontsFolder(Vcl::AnsiString* path) {
  if (path == nullptr) return false;
  *path = SysFonts::InstalledFonts().FontsFolder();
  return true;
}

void JoinFontPath(Vcl::AnsiString* path, std::string_view folder, std::string_view file) {
  if (path == nullptr) return;
  if (file.find('/') != std::string_view::npos) {
    path->assign(file);
    return;
  }
  path->assign(folder);
  if (!folder.empty() && folder.back() != '/') path->push_back('/');
  path->append(file);
}
