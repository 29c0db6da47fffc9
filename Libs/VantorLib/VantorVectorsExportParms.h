// The parameters of a vector export (IVantorVectors::ExportToFile), read by the DXF/DWG and Arc+
// exporters. Four-character codes are u32 values whose bytes, lowest first, spell the code.
#pragma once

#include <cstdint>

class TTTFontList;  // the main program's TrueType font catalogue

namespace Pictal {
class IGfxRotoTrans3D;
}
namespace Stripel {
class IHatchRegistry;
}

namespace VantorLib {

// Size-prefixed: size at least sizeof.
struct VantorVectorsExportParms {
  uint32_t size;
  uint32_t format;   // kExportArcPlus, kExportDXF, kExportDWG or kExportFBK
  uint32_t version;  // DXF/DWG release: "R14_" or "R2K_"
  char fileName[260];
  TTTFontList* fonts;  // needed when a vector carries font settings
  double pageScaleX;
  double pageScaleY;                   // multiplies text heights
  Pictal::IGfxRotoTrans3D* transform;  // applied to every exported point; null for none
  Stripel::IHatchRegistry* hatches;
  // When not null, a DXF/DWG export stores here how many vectors it left out (the rest is saved):
  // construction lines whose two points are equal (they have no direction) and hatches of a pattern
  // the registry does not know. The caller tells the user, so that nothing is lost unseen.
  uint32_t* leftOut;
};

constexpr uint32_t FourCharCode(const char (&code)[5]) {
  return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
         uint32_t(uint8_t(code[3])) << 24;
}

inline constexpr uint32_t kExportArcPlus = FourCharCode("ARC+");
inline constexpr uint32_t kExportDXF = FourCharCode("_DXF");
inline constexpr uint32_t kExportDWG = FourCharCode("_DWG");
inline constexpr uint32_t kExportFBK = FourCharCode("_FBK");
static_assert(kExportArcPlus == 0x2B435241 && kExportDXF == 0x4658445F && kExportDWG == 0x4757445F &&
              kExportFBK == 0x4B42465F);

}  // namespace VantorLib
