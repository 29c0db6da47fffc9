// The decoded image of one FBK file: every small section decoded, the large tables located but not
// read, and the stored records of those tables in decoded form. The loader fills one block per load;
// the saver fills one as its working copy of the sections it writes. Texts are zero-terminated and
// never longer than their room less one.
#pragma once

#include "Bookal/FBKFormat.h"
#include "Toolra/TMakeAllocSafe.h"
#include "Win32/Win32Types.h"

#include <cstdint>
#include <memory>

namespace Bookal {

// -- Stored records of the large tables ------------------------------------------------------------

struct FBKPOINT {
  char name[16];
  char description[64];
  uint32_t attribute1; // stored in 16 bits
  uint32_t attribute2; // stored in 8 bits
  uint32_t attribute3; // stored in 8 bits
  uint8_t pointFlag;
  uint8_t xyPresent;
  uint8_t zPresent;
  double x, y, z;
  uint8_t bitField; // byte 139: bit 0 variant in use, bit 1 (clear: flag bit 1 of the handed-out point)
  uint8_t variant;  // byte 154
  char remark[17];
};

struct FBKSTATION {
  uint32_t pointNumber; // 1-based
  double value;
  uint32_t readingCount;
};

struct FBKREADING {
  uint32_t pointNumber; // 1-based
  double values[9];
};

struct FBKCADENTITYHEADER {
  char name[16];
  char description[64];
  uint8_t style1; // byte 80
  uint8_t pointCode;
  uint8_t font;
  uint8_t layer;
  uint8_t colour;
  uint8_t style2; // byte 88
  uint16_t headerValue1;
  int16_t headerValue2, headerValue3;
  uint16_t style3; // uint16 at 95
  uint8_t zPresent;
  double x, y, z;
  int16_t headerValue4, headerValue5, headerValue6, headerValue7;
  int16_t text2Int; // from 1057; 0x8000 means none
  uint32_t first;   // point number of a point entity, else first vertex number (0 = none)
  uint32_t vertexCount;
  uint8_t kind;
  double text1;
  double text2Real; // before 1057
  uint16_t lineBits;
};

struct FBKCADENTITYVERTEX {
  uint32_t pointNumber; // 0: own coordinates
  double x, y, z;
  uint8_t colour; // from 1032, else 0
};

struct FBKTINTRIANGLE {
  uint32_t corners[3]; // 1-based point numbers
  uint32_t colour;     // COLORREF, from 1038
};

// -- Small sections -----------------------------------------------------------------------------------

struct TFBKPreferences {
  // Part 1.
  uint8_t angleCode;
  char coordNames[3][16];
  uint8_t coordOrder; // as stored: 0 means the file's order is X, Y
  uint8_t flag23, flag24;
  double real25, real35;
  uint8_t readingLayout;
  // Part 2.
  double part2Real;
  uint8_t part2Byte10, part2Byte11;
  // Part 3.
  uint8_t lengthDecimals, angleDecimals, halfDecimal;
  double instrumentErrors[4];
};

struct TFBKLayer {
  uint8_t flagA, flagB;
  char name[64];
  uint8_t colour;
  uint8_t lineType;
  int32_t carried1, carried2; // the two values of the 26-byte record, not interpreted
};

struct TFBKLayerTable {
  uint32_t count; // above kFBKMaxLayers after loading a count field of 64 or more
  TFBKLayer layers[kFBKMaxLayers];
};

struct TFBKPregeo0 {
  uint16_t day, month, year;
  char texts[7][64];
};

struct TFBKPregeo9 {
  double real0, real10;
  uint8_t value20, value21;
  char text[64];
  char version[32];
};

struct TFBKSchema {
  uint8_t values[4];
  uint32_t word;
};

struct TFBKTinHeader {
  uint8_t numberByte; // TIN number plus 1
  uint8_t value;
  char name[256];
  uint8_t flag1, flag2, flag3;
  uint32_t triangleCount;
};

// The default graphic settings in the 28-byte layout of the section from 1057.
inline constexpr uint32_t kGraphicSettingsBytes = 28;
inline constexpr uint32_t kGraphicCurrentFont = 19;
inline constexpr uint32_t kGraphicIsoSpacing = 7; // uint16

struct TFBKColourTable {
  uint8_t highest; // highest colour code in use
  Win32::COLORREF colours[kFBKPaletteSize];
};

struct TFBKIsoCurves {
  uint8_t carried[52];
  double reals[2];
};

struct FBKRTTRSLSETTINGS_V1059 {
  uint8_t flag;
  double a, b, c, d;
  uint16_t count;
  double columns[4][16];
  uint8_t labels[16][16];
  double angleRad;
  double factor;
};

struct FBKCADINQSETTINGS_V1034 {
  char name[256];
  uint16_t valueA, valueB;
  int16_t valueC, valueD;
  int16_t widthPx, heightPx;
  double reals[14]; // 1: drawing scale factor; 7 and 8: drawing units per pixel
  uint8_t flag;
  double real15;
  uint8_t flag2;
  int16_t valueE, valueF;
};

struct FBKBMPREC_V1054 {
  uint8_t flag; // a picture is attached
  char name[129];
  uint16_t value134, value136;
};

inline constexpr int32_t kFBKDefaultWindowSize = static_cast<int32_t>(0x80000000u);

struct FBKWNDREC_V1058 {
  char name[129];
  uint16_t value133, value135;
  int32_t width, height; // kFBKDefaultWindowSize: default size
  uint8_t value149, value150;
  char name2[129];
};

struct TFBKOtherWindow {
  uint8_t classData1[268];
  uint8_t classData2[1969];
  double reals[2];
  uint32_t entryCount;
  std::unique_ptr<uint8_t[], Toolra::TFreeDeleter> entries; // entryCount x kFBKOtherWindowEntryBytes
};

// -- The block ----------------------------------------------------------------------------------------

// Table positions; kFBKNoTable for a table without records (the point table is always located).
inline constexpr int64_t kFBKNoTable = -1;

struct TFBKBasicDataInfo {
  uint32_t version;
  // 2: the whole file; 0: it ended after the triangles; 1: it ended after the georeferencing record.
  uint32_t continuation;
  uint32_t fileSize;

  uint32_t pointCount, stationCount, readingCount;
  uint32_t stationReadings[kFBKMaxStations];
  uint32_t entityCount, vertexCount, pregeoRowCount, pregeoLongRowCount, triangleCount;
  int64_t pointTable, stationTable, readingTable, entityTable, vertexTable, pregeoRowTable, pregeoLongRowTable,
      triangleTable;

  char notes[2][256];
  TFBKPreferences prefs;
  TFBKLayerTable layers;
  TFBKPregeo0 pregeo0;
  TFBKPregeo9 pregeo9;
  TFBKSchema schema;
  TFBKTinHeader tin;
  uint32_t workTimer;
  uint8_t graphic[kGraphicSettingsBytes];

  uint32_t fontCount;
  Win32::LOGFONTA fonts[kFBKMaxFonts];
  uint8_t fontMap[kFBKMaxFonts]; // stored font number -> font number after merging

  TFBKColourTable colourTable;
  TFBKIsoCurves isoCurves;
  FBKRTTRSLSETTINGS_V1059 georef;
  char lists[4][260];

  bool hasCadWindow;
  FBKCADINQSETTINGS_V1034 view;
  uint32_t windowCount;
  FBKWNDREC_V1058 windows[kFBKMaxWindows];
  FBKRTTRSLSETTINGS_V1059 windowGeorefs[kFBKMaxWindows];
  double tinDirection[3];

  uint32_t otherWindowCount;
  TFBKOtherWindow otherWindows[kFBKMaxOtherWindows];
};

} // namespace Bookal
