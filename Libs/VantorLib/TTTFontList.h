// The main program's catalogue of TrueType fonts: one record per TrueType face the system offers, sorted
// by full name, style and script, each with the path of its font file when one was found. The program
// fills it once from the installed fonts; its font menus list the faces and vector exports look faces
// up to name the font file of a text style.
//
// Names are cut (at a character boundary) to the widths of the system's fixed name fields, so that the
// order is the same as over those fields; file paths are kept whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Vcl/AnsiString.h"

namespace SysFonts {
class IFontSystem;
}

// Field widths in bytes, terminator included: a name holds at most width - 1 bytes.
inline constexpr std::size_t kFontFaceNameWidth = 32;
inline constexpr std::size_t kFontFullNameWidth = 64;
inline constexpr std::size_t kFontStyleNameWidth = 32;
inline constexpr std::size_t kFontScriptNameWidth = 32;
inline constexpr std::size_t kFontRegistryNameWidth = 64;
// The longest name string ReadTrueTypeFullName takes; longer ones are cut.
inline constexpr std::size_t kTrueTypeNameMaxBytes = 255;

struct TTTFontInfo {
  Vcl::AnsiString faceName;
  Vcl::AnsiString fullName;
  Vcl::AnsiString styleName;
  Vcl::AnsiString scriptName; // "Western", or empty
  uint32_t fontType = 0;      // the enumeration's type bits (SysFonts::kTrueTypeFontType)
  Vcl::AnsiString fontFile;   // the font file's full path; empty when none was found
};

// One registered font file.
struct TTTFontFileInfo {
  Vcl::AnsiString registryName; // the registered name without a trailing parenthesised part
  Vcl::AnsiString fullName;     // read from the file's naming table; empty when it could not be read
  Vcl::AnsiString fileName;     // as registered: a path, or a name in the fonts folder
};

// Called before the naming table of each entry is read; `font` is null while a catalogue builds its map.
using TTTFontFileMapProgress = void (*)(const TTTFontFileInfo* entry, void* user);
using TTTFontListProgress = void (*)(const TTTFontInfo* font, const TTTFontFileInfo* entry, void* user);

// The registered font files with the full names their files give. Lives only while a catalogue assigns
// files.
class TTTFontFileMap {
public:
  // Empties the map, then reads the registered files of `fonts` (the installed fonts when null) and the
  // naming table of each. The entry count; 0 (map empty) when memory runs out.
  int Build(const SysFonts::IFontSystem* fonts = nullptr);
  // Whether an entry's full name or registered name equals `name` without regard to case (an empty name
  // matches nothing); `index` (may be null) gets the first such entry's index, else -1.
  bool Find(std::string_view name, int* index) const;
  // Copies an entry; false (nothing copied) for a bad index or a null `entry`.
  bool GetEntry(int index, TTTFontFileInfo* entry) const;
  int GetCount() const { return static_cast<int>(entries_.size()); }
  void SetProgressCallback(TTTFontFileMapProgress progress, void* user);

private:
  friend class TTTFontList;
  void Clear();
  // Build's work; throws std::bad_alloc when memory runs out, so that a catalogue fails as a whole.
  void Fill(const SysFonts::IFontSystem& fonts);
  void Index();

  std::vector<TTTFontFileInfo> entries_;
  std::unordered_map<Vcl::AnsiString, int> firstByName_; // ASCII-lower-case name -> first entry
  TTTFontFileMapProgress progress_ = nullptr;
  void* progressUser_ = nullptr;
};

class TTTFontList {
public:
  // Empties the list, then takes every TrueType font of `fonts` (the installed fonts when null), sorts
  // them and assigns their files (the first registered file found by full name, face name, face name
  // without blanks, face name + " " + style). False, with the list empty, when memory runs out.
  bool Enumerate(const SysFonts::IFontSystem* fonts = nullptr);
  int GetCount() const { return static_cast<int>(fonts_.size()); }
  // Copies the entry at `index`; false (nothing copied) for a bad index or a null `info`. Throws
  // std::bad_alloc when memory runs out.
  bool GetFont(int index, TTTFontInfo* info) const;
  // Appends a copy; its index, or -1 (nothing added) when memory runs out.
  int Add(const TTTFontInfo& info);
  // The index of the first entry whose face name equals `faceName` without regard to case, or -1.
  int IndexOfFace(std::string_view faceName) const;
  // Reported while Enumerate reads the registered files.
  void SetProgressCallback(TTTFontListProgress progress, void* user);

private:
  void Fill(const SysFonts::IFontSystem& fonts);
  void AssignFiles(const SysFonts::IFontSystem& fonts);

  std::vector<TTTFontInfo> fonts_;
  TTTFontListProgress progress_ = nullptr;
  void* progressUser_ = nullptr;
};

// The folder of font files given without a folder; false only when `path` is null. Throws
// std::bad_alloc when memory runs out (as JoinFontPath).
bool GetFontsFolder(Vcl::AnsiString* path);
// `file` when it names a folder, else `folder` and `file` joined by one "/". Nothing when `path` is null.
void JoinFontPath(Vcl::AnsiString* path, std::string_view folder, std::string_view file);
// Reads the full name of a TrueType or OpenType file from its naming table: the last Macintosh full-name
// record (at most kTrueTypeNameMaxBytes bytes of it) goes to `name`. Whether the table was read to its
// end: false for an unreadable file, no "name" table among the first 40 tables, or any offset or length
// beyond the file or the table, or memory running out; `name` then keeps what was copied before,
// untouched when nothing was.
bool ReadTrueTypeFullName(const char* path, Vcl::AnsiString* name);
