// fontconfig knows no scripts: a face is "Western" when its languages include English, which is what
// the Latin character sets of other systems amount to for a font menu.
#include "SysFonts/IFontSystem.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <new>

namespace SysFonts {

namespace {

// Destroying the set also destroys its patterns, so a pattern or a string inside it must not be
// used after the owning pointer is gone.
struct TFontSetFree {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
using TFontSetPtr = std::unique_ptr<FcFontSet, TFontSetFree>;

// Every installed font with the named properties; throws std::bad_alloc when fontconfig cannot answer.
TFontSetPtr ListFonts(const FcObjectSet* objects) {
  // A pattern without properties matches every font, and the null configuration stands for
  // fontconfig's current one. The pattern is destroyed before the result is checked, so the throw
  // does not leak it.
  FcPattern* any = FcPatternCreate();
  FcFontSet* set = any != nullptr ? FcFontList(nullptr, any, const_cast<FcObjectSet*>(objects)) : nullptr;
  if (any != nullptr) FcPatternDestroy(any);
  if (set == nullptr) throw std::bad_alloc();
  return TFontSetPtr(set);
}

// Takes only the first value where a font has several, such as family names in more than one
// language. The string belongs to the pattern, hence the copy; a missing property gives an empty
// text.
std::string Text(const FcPattern* font, const char* object) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(font, object, 0, &value) != FcResultMatch || value == nullptr) return {};
  return reinterpret_cast<const char*>(value);
}

// Only FcLangDifferentLang counts as a miss, so a face that lists English for some territory still
// passes. The language set belongs to the pattern and is not freed here.
bool CoversLatin(const FcPattern* font) {
  FcLangSet* languages = nullptr;
  return FcPatternGetLangSet(font, FC_LANG, 0, &languages) == FcResultMatch &&
         FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>("en")) != FcLangDifferentLang;
}

template <class Visit>
void ForEachFont(std::initializer_list<const char*> objects, Visit&& visit) {
  // The patterns hold just the properties named in `objects`: one that a visitor reads but the
  // caller did not list would look missing.
  FcObjectSet* set = FcObjectSetCreate();
  if (set == nullptr) throw std::bad_alloc();
  for (const char* object : objects) FcObjectSetAdd(set, object);
  TFontSetPtr fonts;
  try {
    // The object set is a raw pointer, so it is released by hand on both ways out, when the
    // listing throws and when it succeeds.
    fonts = ListFonts(set);
  } catch (...) {
    FcObjectSetDestroy(set);
    throw;
  }
  FcObjectSetDestroy(set);
  // The patterns live until `fonts` goes out of scope, so `visit` has to copy what it wants to
  // keep.
  for (int i = 0; i < fonts->nfont; ++i) visit(fonts->fonts[i]);
}

class TInstalledFonts final : public IFontSystem {
public:
  void EnumFonts(const std::function<void(const TEnumFont&)>& visit) const override {
    // FC_LANG is listed for CoversLatin alone; without it no face would be marked Western.
    ForEachFont({FC_FAMILY, FC_FULLNAME, FC_STYLE, FC_FONTFORMAT, FC_LANG}, [&](const FcPattern* font) {
      TEnumFont record;
      record.faceName = Text(font, FC_FAMILY);
      record.fullName = Text(font, FC_FULLNAME);
      record.styleName = Text(font, FC_STYLE);
      if (CoversLatin(font)) record.scriptName = "Western";
      if (Text(font, FC_FONTFORMAT) == "TrueType") record.fontType = kTrueTypeFontType;
      visit(record);
    });
  }

  std::vector<TRegisteredFont> RegisteredFonts() const override {
    std::vector<TRegisteredFont> files;
    ForEachFont({FC_FULLNAME, FC_FILE}, [&](const FcPattern* font) {
      files.push_back({Text(font, FC_FULLNAME), Text(font, FC_FILE)});
    });
    // fontconfig promises no order. The faces of a collection file share one path, so the name
    // decides between them.
    std::sort(files.begin(), files.end(), [](const TRegisteredFont& a, const TRegisteredFont& b) {
      return a.file != b.file ? a.file < b.file : a.name < b.name;
    });
    return files;
  }

  std::string FontsFolder() const override {
    std::string folder;
    if (FcStrList* folders = FcConfigGetFontDirs(nullptr)) {
      // The configuration names folders that need not exist (/usr/local/share/fonts).
      while (const FcChar8* next = FcStrListNext(folders)) {
        // The overload with an error code does not throw, so an unreadable folder is passed over
        // and the list still gets released.
        std::error_code ignored;
        if (std::filesystem::is_directory(reinterpret_cast<const char*>(next), ignored)) {
          // Copied because the string belongs to the list, which FcStrListDone frees.
          folder = reinterpret_cast<const char*>(next);
          break;
        }
      }
      FcStrListDone(folders);
    }
    // Keeps the interface's promise of a name that is never empty, even when no configured folder
    // exists.
    return folder.empty() ? "/usr/share/fonts" : folder;
  }
};

} // namespace

const IFontSystem& InstalledFonts() {
  static const TInstalledFonts fonts;
  return fonts;
}

} // namespace SysFonts
