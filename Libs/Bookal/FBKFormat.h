// The FBK field-book format: the versions, the version gates of its sections and the sizes of its
// records, each stated once. A file is a run of sections in a fixed order; which sections exist and
// how large they are depends only on the version word and, for the trailing sections, on whether the
// file goes on (see TFBKBasicDataInfo::continuation).
//
// Byte layout of the file, in order (v = version; sizes in bytes):
//   1 version word 4 | 2 point and station counts 8 | 3 notes 512 (v < 1050) or 256
//   4 preferences part 1, 46, at 524 (v < 1050) or 268 | 5 old layer table 292 (v < 1040)
//   6 preferences part 2, 12 | 7 part 3, 3 (v >= 1028) | 8 instrument errors 40 (v >= 1037)
//   9 new layer table 68 + n x (18, or 26 from 1054) (v >= 1040) | 10 Pregeo type 0, 454
//   11 Pregeo type 9, 86 (94 from 1044) | 12 schema 4 (1039, 1040) or 8 (v >= 1041)
//   13-20 tables: points, stations, readings, entity header, entities, vertices, Pregeo rows
//   21 TIN header (v >= 1012) | 22 triangles (v >= 1013)        -- the file may end here
//   23 symbols 23250 (v >= 1056) | 24 work timer 4 (v >= 1051) | 25 graphic settings | 26 fonts
//   (v >= 1023) | 27 colours 1017 (v >= 1057) | 28 iso-curves (v >= 1017) | 29 georeferencing
//   (v >= 1027)                                                  -- the file may end here
//   30 list configuration 1040 (v >= 1046) | 31 CAD window settings
#pragma once

#include <cstdint>

namespace Bookal {

inline constexpr uint32_t kFBKFirstVersion = 1010;
inline constexpr uint32_t kFBKLastVersion = 1059;
constexpr bool IsFBKVersion(uint32_t v) { return v >= kFBKFirstVersion && v <= kFBKLastVersion; }

// A file shorter than this is no field book.
inline constexpr uint32_t kFBKMinFileSize = 524;
// Where a trailing section may end the file: fewer than this many bytes left.
inline constexpr uint32_t kFBKContinuationBytes = 4;

// The unset real and the band that recognises it after rounding to a double.
inline constexpr double kFBKUnsetReal = -1e100;
constexpr bool IsUnsetReal(double x) { return x > -1.2e100 && x < -9.8e99; }

// -- Limits of the decoded block ----------------------------------------------------------------------
inline constexpr uint32_t kFBKMaxStations = 256;
inline constexpr uint32_t kFBKMaxLayers = 64;
inline constexpr uint32_t kFBKOldFormLayers = 16;
inline constexpr uint32_t kFBKMaxFonts = 256;
inline constexpr uint32_t kFBKPaletteSize = 254; // codes 0 to 253; 254 and 255 are no palette entries
inline constexpr uint32_t kFBKMaxWindows = 64;
inline constexpr uint32_t kFBKMaxOtherWindows = 16;
inline constexpr uint32_t kFBKOtherWindowEntryBytes = 45;
inline constexpr uint32_t kFBKOtherWindowEntryArea = 46080;
inline constexpr uint32_t kFBKMaxOtherWindowEntries = kFBKOtherWindowEntryArea / kFBKOtherWindowEntryBytes;

// Colour code "no colour of its own": 254, written 8 in files before 1057.
inline constexpr uint8_t kFBKNoColour = 254;
inline constexpr uint8_t kFBKOldNoColour = 8;
constexpr uint8_t NoColourCode(uint32_t v) { return v >= 1057 ? kFBKNoColour : kFBKOldNoColour; }

// -- Version gates ------------------------------------------------------------------------------------
constexpr uint32_t NotesSize(uint32_t v) { return v < 1050 ? 512 : 256; }
constexpr uint32_t PrefsPart1Offset(uint32_t v) { return 12 + NotesSize(v); }
constexpr bool HasOldLayerTable(uint32_t v) { return v < 1040; }
constexpr bool HasPrefsPart3(uint32_t v) { return v >= 1028; }
constexpr bool HasInstrumentErrors(uint32_t v) { return v >= 1037; }
constexpr uint32_t LayerRecordSize(uint32_t v) { return v >= 1054 ? 26 : 18; }
// Bytes of each layer bit set a new-form table uses (of the 32 stored).
constexpr uint32_t LayerSetBytesUsed(uint32_t v) { return v >= 1054 ? 32 : 2; }
constexpr uint32_t SchemaSize(uint32_t v) { return v >= 1041 ? 8 : v >= 1039 ? 4 : 0; }
constexpr uint32_t ReadingRecordSize(uint32_t v) { return v >= 1036 ? 104 : 74; }
constexpr uint32_t VertexRecordSize(uint32_t v) { return v >= 1032 ? 39 : 38; }
constexpr bool HasTinHeader(uint32_t v) { return v >= 1012; }
constexpr bool HasTriangles(uint32_t v) { return v >= 1013; }
constexpr uint32_t TriangleRecordSize(uint32_t v) { return v >= 1038 ? 35 : 31; }
constexpr bool HasSymbols(uint32_t v) { return v >= 1056; }
constexpr bool HasWorkTimer(uint32_t v) { return v >= 1051; }
constexpr bool HasFontTable(uint32_t v) { return v >= 1023; }
constexpr bool HasFontCountByte(uint32_t v) { return v >= 1024; }
constexpr bool HasColourTable(uint32_t v) { return v >= 1057; }
constexpr bool HasIsoCurves(uint32_t v) { return v >= 1017; }
constexpr bool HasGeoreferencing(uint32_t v) { return v >= 1027; }
constexpr bool HasListsConfig(uint32_t v) { return v >= 1046; }
constexpr bool HasWindowPart(uint32_t v) { return v >= 1021; }
constexpr bool HasPictureRecord(uint32_t v) { return v >= 1034 && v <= 1057; }
constexpr bool HasWindowTable(uint32_t v) { return v >= 1058; }

// -- Fixed sizes of tables and skipped sections ------------------------------------------------------
inline constexpr uint32_t kPointRecordSize = 196;
inline constexpr uint32_t kStationRecordSize = 40;
inline constexpr uint32_t kEntityHeaderRecordSize = 244;
inline constexpr uint32_t kPregeoRowSize = 44;
inline constexpr uint32_t kPregeoLongRowSize = 256;
inline constexpr uint32_t kSymbolsSize = 23250;
inline constexpr uint32_t kFontRecordSize = 50;
inline constexpr uint32_t kWindowRecordSize = 520;

} // namespace Bookal
