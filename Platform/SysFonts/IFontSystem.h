// The fonts a system offers, in place of a device context's font enumeration, the list of font files
// registered with the system and the system's fonts folder. An interface, so that a font catalogue can
// be filled from the installed fonts (InstalledFonts) or from a fixed set.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace SysFonts {

// The font type bit of fonts with TrueType outlines.
inline constexpr uint32_t kTrueTypeFontType = 4;

// One font as an enumeration describes it.
struct TEnumFont {
  std::string faceName;   // the family name
  std::string fullName;
  std::string styleName;  // "Regular", "Bold Italic" ...
  std::string scriptName; // "Western" for a face that covers Latin text, else empty
  uint32_t fontType = 0;  // kTrueTypeFontType, or 0 for any other outline format
};

// One font file registered with the system.
struct TRegisteredFont {
  std::string name; // its display name
  std::string file; // its path, or a file name in the fonts folder
};

class IFontSystem {
public:
  virtual ~IFontSystem() = default;
  // Calls `visit` once for every font, in no particular order.
  virtual void EnumFonts(const std::function<void(const TEnumFont&)>& visit) const = 0;
  // The registered font files, in a fixed order.
  virtual std::vector<TRegisteredFont> RegisteredFonts() const = 0;
  // The folder of relative font file names; never empty.
  virtual std::string FontsFolder() const = 0;
};

// The fonts installed on this machine, as fontconfig knows them. Throws std::bad_alloc when memory
// runs out.
const IFontSystem& InstalledFonts();

} // namespace SysFonts
