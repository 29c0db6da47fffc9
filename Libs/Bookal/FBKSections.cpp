/*
 * Maps FBK sections and records between their stored bytes and the structures in memory, with one
 * description serving loading, storing and measuring. The TFBKRecord passed in decides the
 * direction; the description names fields at full-layout offsets and answers the byte range that
 * version stores. On loading, the order matters: values for fields an older form lacks are set
 * first, stored fields are read over them, and derived values follow once their inputs are there.
 * The functions keep no state between calls, so a value that depends on another section, such as
 * the angle decimals on the angle code, needs that section loaded earlier. The SetAbsent and
 * SetDefault functions supply values for sections a file does not hold.
 */
#include "Bookal/FBKSections.h"

#include "Bookal/FBKHelpers.h"
#include "Fundal/ResultCodes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace Bookal {

namespace {

// The extent of a form that starts at offset 0. Only the view record before 1021 starts later and
// spells out its own begin and end.
constexpr TFBKExtent Whole(uint32_t size) { return TFBKExtent{0, size}; }

// A set of per-layer flag bits, `bytes` bytes at `offset`: bit i of the set belongs to layer i. A set
// may hold more bits than there are layers; those are written zero and ignored when read.
void DescribeLayerBits(TFBKRecord& io, uint32_t offset, uint32_t bytes, TFBKLayerTable& table,
                       uint8_t TFBKLayer::*flag) {
  // Starts at zero so that bits without a layer are stored as zero.
  uint8_t set[32] = {};
  ORTIVEX_ASSERT(bytes <= sizeof set);
  // Two bytes cover 16 layers; 32 bytes could cover 256 but are held to the 64 the table has room
  // for. Layer 10, for example, is bit 2 of byte 1.
  const uint32_t layers = std::min(bytes * 8, kFBKMaxLayers);
  if (io.IsStoring()) {
    for (uint32_t i = 0; i < layers; ++i) {
      if (table.layers[i].*flag != 0) set[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
    }
  }
  io.Bytes(offset, bytes, set);
  if (io.IsLoading()) {
    // Layers beyond the set keep the flag they had: a 2-byte set leaves layers 16 to 63 untouched.
    for (uint32_t i = 0; i < layers; ++i) table.layers[i].*flag = (set[i / 8] >> (i % 8)) & 1;
  }
}

} // namespace

// -- Header sections -------------------------------------------------------------------------------------

TFBKExtent DescribeCounts(TFBKRecord& io, TFBKCounts& counts, uint32_t) {
  io.U32(0, counts.points);
  io.U32(4, counts.stations);
  return Whole(8);
}

TFBKExtent DescribeNotes(TFBKRecord& io, char (&notes)[2][256], uint32_t v) {
  if (io.IsLoading()) notes[1][0] = '\0'; // one note only from 1050
  io.CountedString(0, 256, notes[0]);
  // From 1050 the extent ends at 256, so this field lies outside the record and the empty text set
  // above remains.
  io.CountedString(256, 256, notes[1]);
  return Whole(NotesSize(v));
}

TFBKExtent DescribePrefsPart1(TFBKRecord& io, TFBKPreferences& prefs, uint32_t) {
  io.U8(0, prefs.angleCode);
  // Three 7-byte fields at 1, 8 and 15, ending at 22 where the coordinate order begins.
  for (uint32_t i = 0; i < 3; ++i) io.CountedString(1 + 7 * i, 7, prefs.coordNames[i]);
  io.U8(22, prefs.coordOrder);
  io.U8(23, prefs.flag23);
  io.U8(24, prefs.flag24);
  io.Real(25, prefs.real25);
  io.Real(35, prefs.real35);
  io.U8(45, prefs.readingLayout);
  return Whole(46);
}

TFBKExtent DescribePrefsPart2(TFBKRecord& io, TFBKPreferences& prefs, uint32_t) {
  io.Real(0, prefs.part2Real);
  io.U8(10, prefs.part2Byte10);
  io.U8(11, prefs.part2Byte11);
  return Whole(12);
}

TFBKExtent DescribePrefsPart3(TFBKRecord& io, TFBKPreferences& prefs, uint32_t) {
  io.U8(0, prefs.lengthDecimals);
  io.U8(1, prefs.angleDecimals);
  io.U8(2, prefs.halfDecimal);
  return Whole(3);
}

TFBKExtent DescribeInstrumentErrors(TFBKRecord& io, TFBKPreferences& prefs, uint32_t) {
  for (uint32_t i = 0; i < 4; ++i) io.Real(10 * i, prefs.instrumentErrors[i]);
  return Whole(40);
}

TFBKExtent DescribeLayerHeader(TFBKRecord& io, TFBKLayerTable& table, uint32_t v) {
  if (HasOldLayerTable(v)) {
    // The old form stores no count, so loading supplies the fixed 16; the two 2-byte sets below
    // have exactly one bit for each of them.
    if (io.IsLoading()) table.count = kFBKOldFormLayers;
    DescribeLayerBits(io, 0, 2, table, &TFBKLayer::flagA);
    DescribeLayerBits(io, 2, 2, table, &TFBKLayer::flagB);
    return Whole(4);
  }
  // The field holds the count minus 1: 64 layers are stored as 63. Storing needs a count of at
  // least 1, since 0 wraps to 0xFFFFFFFF, which loads as too many layers.
  uint32_t countField = table.count - 1;
  io.U32(0, countField);
  // A count field of 64 or more stays recognisable as too many layers.
  if (io.IsLoading()) table.count = countField < kFBKMaxLayers ? countField + 1 : kFBKMaxLayers + 1;
  // Each set takes 32 bytes whatever the version, hence the fixed offsets 4 and 36 and the size
  // 68. Before 1054 only the first 2 bytes of each are used, so flags of layers from 16 on are
  // neither stored nor loaded.
  DescribeLayerBits(io, 4, LayerSetBytesUsed(v), table, &TFBKLayer::flagA);
  DescribeLayerBits(io, 36, LayerSetBytesUsed(v), table, &TFBKLayer::flagB);
  return Whole(68);
}

TFBKExtent DescribeLayerRecord(TFBKRecord& io, TFBKLayer& layer, uint32_t v) {
  // The two carried values sit at 18 and 22, past the end of the 18-byte record used before 1054.
  // They must be set before the reads, or they would overwrite what a 26-byte record holds.
  if (io.IsLoading()) {
    layer.carried1 = 0x7FFFFFFF;
    layer.carried2 = 0;
  }
  io.CountedString(0, 16, layer.name);
  io.U8(16, layer.colour);
  io.U8(17, layer.lineType);
  io.I32(18, layer.carried1);
  io.I32(22, layer.carried2);
  return Whole(LayerRecordSize(v));
}

TFBKExtent DescribePregeoType0(TFBKRecord& io, TFBKPregeo0& record, uint32_t) {
  io.U16(0, record.day);
  io.U16(2, record.month);
  io.U16(4, record.year);
  for (uint32_t i = 0; i < 7; ++i) io.CountedString(6 + 64 * i, 64, record.texts[i]);
  // A two-digit year is taken as 19xx: 97 becomes 1997, while 100 and above stay as read. Storing
  // writes the year as held, so a loaded 97 goes back as 1997.
  if (io.IsLoading() && record.year < 100) record.year += 1900;
  return Whole(454);
}

TFBKExtent DescribePregeoType9(TFBKRecord& io, TFBKPregeo9& record, uint32_t v) {
  // Before 1044 the record ends at 86, where the version text would begin, so this preset is what
  // such a file yields.
  if (io.IsLoading()) CopyText(record.version, sizeof record.version, "7.01-G");
  io.Real(0, record.real0);
  io.Real(10, record.real10);
  io.U8(20, record.value20);
  io.U8(21, record.value21);
  io.CountedString(22, 64, record.text);
  io.CountedString(86, 8, record.version);
  return Whole(v >= 1044 ? 94 : 86);
}

TFBKExtent DescribeSchema(TFBKRecord& io, TFBKSchema& schema, uint32_t v) {
  // The 4-byte form stores only the word, so the four values keep this preset. Before 1039 the
  // size is 0 and the whole preset stands.
  if (io.IsLoading()) schema = TFBKSchema{{7, 7, 1, 2}, 0};
  if (SchemaSize(v) == 4) {
    io.U32(0, schema.word);
  } else {
    for (uint32_t i = 0; i < 4; ++i) io.U8(i, schema.values[i]);
    io.U32(4, schema.word);
  }
  return Whole(SchemaSize(v));
}

// -- Table records and table headers ----------------------------------------------------------------

TFBKExtent DescribePoint(TFBKRecord& io, FBKPOINT& point, uint32_t) {
  io.CountedString(0, 16, point.name);
  io.CountedString(16, 64, point.description);
  // The constants here and below are bytes the format fixes; they have no member in the point, so
  // nothing is kept of them on loading.
  io.Constant8(80, 1);
  io.Int<uint16_t>(82, point.attribute1);
  io.Int<uint8_t>(84, point.attribute2);
  io.Constant8(88, 1);
  io.Constant16(89, 2000);
  io.Constant16(95, 1000);
  io.U8(97, point.pointFlag);
  io.U8(98, point.xyPresent);
  io.U8(99, point.zPresent);
  io.Real(100, point.x);
  io.Real(110, point.y);
  io.Real(120, point.z);
  io.U8(139, point.bitField);
  io.Int<uint8_t>(153, point.attribute3);
  io.U8(154, point.variant);
  io.CountedString(155, 17, point.remark);
  // The last two 10-byte reals, at 176 and 186, fill the record up to its 196 bytes and are stored
  // as unset.
  io.ConstantReal(176, kFBKUnsetReal);
  io.ConstantReal(186, kFBKUnsetReal);
  return Whole(kPointRecordSize);
}

TFBKExtent DescribeStation(TFBKRecord& io, FBKSTATION& station, uint32_t) {
  io.U32(0, station.pointNumber);
  io.Real(4, station.value);
  io.U32(14, station.readingCount);
  return Whole(kStationRecordSize);
}

TFBKExtent DescribeReading(TFBKRecord& io, FBKREADING& reading, uint32_t v) {
  if (io.IsLoading()) {
    for (uint32_t j = 6; j < 9; ++j) reading.values[j] = 100.0; // not stored before 1036
  }
  io.U32(10, reading.pointNumber);
  // Value 6 begins at 14 + 60 = 74, exactly where the record before 1036 ends, so the last three
  // values keep their preset of 100. With all nine the record ends at 104.
  for (uint32_t j = 0; j < 9; ++j) io.Real(14 + 10 * j, reading.values[j]);
  return Whole(ReadingRecordSize(v));
}

TFBKExtent DescribeEntityTableHeader(TFBKRecord& io, TFBKEntityTotals& totals, uint32_t) {
  io.U32(0, totals.entities);
  io.U32(4, totals.vertices);
  return Whole(8);
}

TFBKExtent DescribeEntityHeader(TFBKRecord& io, FBKCADENTITYHEADER& header, uint32_t) {
  // Name, description, z flag, coordinates and the two unset reals have the same offsets as in a
  // point record; a change to one layout does not carry over to the other.
  io.CountedString(0, 16, header.name);
  io.CountedString(16, 64, header.description);
  io.U8(80, header.style1);
  io.U8(81, header.pointCode);
  io.U8(85, header.font);
  io.U8(86, header.layer);
  io.U8(87, header.colour);
  io.U8(88, header.style2);
  io.U16(89, header.headerValue1);
  io.I16(91, header.headerValue2);
  io.I16(93, header.headerValue3);
  io.U16(95, header.style3);
  io.Constant8(97, 1);
  io.Constant8(98, 1);
  io.U8(99, header.zPresent);
  io.Real(100, header.x);
  io.Real(110, header.y);
  io.Real(120, header.z);
  io.I16(141, header.headerValue4);
  io.I16(143, header.headerValue5);
  io.I16(145, header.headerValue6);
  io.I16(147, header.headerValue7);
  io.I16(172, header.text2Int);
  io.ConstantReal(176, kFBKUnsetReal);
  io.ConstantReal(186, kFBKUnsetReal);
  io.U32(204, header.first);
  io.U32(208, header.vertexCount);
  io.U8(212, header.kind);
  io.Real(213, header.text1);
  io.Real(223, header.text2Real);
  io.U16(242, header.lineBits);
  return Whole(kEntityHeaderRecordSize);
}

TFBKExtent DescribeVertex(TFBKRecord& io, FBKCADENTITYVERTEX& vertex, uint32_t v) {
  if (io.IsLoading()) vertex.colour = 0; // not stored before 1032
  io.U32(0, vertex.pointNumber);
  io.Real(4, vertex.x);
  io.Real(14, vertex.y);
  io.Real(24, vertex.z);
  // Byte 38 is the one byte by which the record grew from 38 to 39 in 1032.
  io.U8(38, vertex.colour);
  return Whole(VertexRecordSize(v));
}

TFBKExtent DescribePregeoRowHeader(TFBKRecord& io, uint32_t& rowCount, uint32_t) {
  io.U32(0, rowCount);
  return Whole(4);
}

TFBKExtent DescribeTinHeader(TFBKRecord& io, TFBKTinHeader& tin, uint32_t v) {
  // Comes before the early returns, so a file without a header, or with one of the short forms of
  // 1012 and 1013, still leaves defined values and no leftovers of an earlier load.
  if (io.IsLoading()) SetAbsentTinHeader(tin);
  if (!HasTinHeader(v)) return Whole(0);
  if (v == 1012) {
    io.Constant8(0, 0); // a filler byte
    return Whole(1);
  }
  if (v == 1013) {
    io.U32(0, tin.triangleCount);
    return Whole(4);
  }
  io.U8(0, tin.numberByte);
  io.U8(1, tin.value);
  io.CountedString(2, 256, tin.name);
  // The flags push the triangle count back: it is at 258 for 1014 and 1015, at 259 from 1016 and
  // at 261 from 1019, giving sizes of 262, 263 and 265. The order of these steps is therefore the
  // order in the file.
  uint32_t at = 258;
  if (v >= 1016) io.U8(at++, tin.flag1);
  if (v >= 1019) {
    io.U8(at++, tin.flag2);
    io.U8(at++, tin.flag3);
  }
  io.U32(at, tin.triangleCount);
  return Whole(at + 4);
}

TFBKExtent DescribeTriangle(TFBKRecord& io, FBKTINTRIANGLE& triangle, uint32_t v) {
  if (io.IsLoading()) triangle.colour = 0; // not stored before 1038
  for (uint32_t i = 0; i < 3; ++i) io.U32(4 * i, triangle.corners[i]);
  // The colour begins at 31, where the record before 1038 ends; the 35-byte form adds just these
  // four bytes.
  io.U32(31, triangle.colour);
  return Whole(TriangleRecordSize(v));
}

// -- Trailing sections ------------------------------------------------------------------------------

TFBKExtent DescribeWorkTimer(TFBKRecord& io, uint32_t& timer, uint32_t) {
  io.U32(0, timer);
  return Whole(4);
}

TFBKExtent DescribeGraphicSettings(TFBKRecord& io, uint8_t (&graphic)[kGraphicSettingsBytes], uint32_t v) {
  // From 1048 the block is stored as it lies in memory. Nothing is preset here: with the 24-byte
  // form bytes 24 to 27 keep what the caller put there, so the block should hold its defaults
  // before loading.
  if (v >= 1048) {
    const uint32_t size = v >= 1057 ? 28 : 24;
    io.Bytes(0, size, graphic);
    return Whole(size);
  }
  // Before 1048 a run of single fields, each stored at its own place in the block.
  uint32_t at = 0;
  // Two positions are in play: `at` runs through the file, blockOffset points into the block. The
  // calls must stay in file order, which differs from block order from the start, as byte 1 comes
  // before byte 0.
  auto field = [&](uint32_t blockOffset, uint32_t width) {
    io.Bytes(at, width, graphic + blockOffset);
    at += width;
  };
  field(1, 1);
  field(0, 1);
  field(2, 5);
  field(7, 2);
  if (v == 1047) field(9, 4);
  field(13, 2);
  if (v >= 1015) {
    // Four bytes of which the first holds byte 17 and the third byte 18.
    io.U8(at, graphic[17]);
    // The second and fourth bytes repeat block bytes 18 and 19 when storing. As constants they are
    // not read back, so byte 19 is loaded only from 1022, through its own field below.
    io.Constant8(at + 1, graphic[18]);
    io.U8(at + 2, graphic[18]);
    io.Constant8(at + 3, graphic[19]);
    at += 4;
  }
  // Later versions append fields, which is why byte 21 (1026) precedes byte 20 (1033). The total
  // is 11 bytes at 1010, 18 at 1033 and 24 at 1047.
  if (v >= 1022) field(19, 1);
  if (v >= 1026) field(21, 1);
  if (v >= 1033) field(20, 1);
  if (v == 1047) field(22, 2);
  return Whole(at);
}

TFBKExtent DescribeFontCount(TFBKRecord& io, uint32_t& fontCount, uint32_t v) {
  // Before 1024 the count is left as the caller set it.
  if (!HasFontCountByte(v)) return Whole(0);
  // One byte holds 1 to 256 fonts as 0 to 255. A count of 0 is stored as 0 too and so loads as 1.
  uint8_t countField = fontCount == 0 ? 0 : static_cast<uint8_t>(fontCount - 1);
  io.U8(0, countField);
  if (io.IsLoading()) fontCount = uint32_t{countField} + 1;
  return Whole(1);
}

TFBKExtent DescribeFont(TFBKRecord& io, Win32::LOGFONTA& font, uint32_t) {
  // LOGFONTA holds these five as 32-bit values but the file gives them 16 bits. The signed type
  // keeps negative heights, which Windows uses for character height.
  io.Int<int16_t>(0, font.lfHeight);
  io.Int<int16_t>(2, font.lfWidth);
  io.Int<int16_t>(4, font.lfEscapement);
  io.Int<int16_t>(6, font.lfOrientation);
  io.Int<int16_t>(8, font.lfWeight);
  io.U8(10, font.lfItalic);
  io.U8(11, font.lfUnderline);
  io.U8(12, font.lfStrikeOut);
  io.U8(13, font.lfCharSet);
  io.U8(14, font.lfOutPrecision);
  io.U8(15, font.lfClipPrecision);
  io.U8(16, font.lfQuality);
  io.U8(17, font.lfPitchAndFamily);
  io.ZeroTerminated(18, 32, font.lfFaceName);
  return Whole(kFontRecordSize);
}

TFBKExtent DescribeColourTable(TFBKRecord& io, TFBKColourTable& table, uint32_t) {
  io.U8(0, table.highest);
  for (uint32_t i = 0; i < kFBKPaletteSize; ++i) io.U32(1 + 4 * i, table.colours[i]);
  return Whole(1 + 4 * kFBKPaletteSize);
}

TFBKExtent DescribeIsoCurves(TFBKRecord& io, TFBKIsoCurves& iso, uint32_t v) {
  // The reals follow at 52 and 62. Before 1020 the section ends at 52 and they keep the values
  // held before the call.
  io.Bytes(0, sizeof iso.carried, iso.carried);
  io.Real(52, iso.reals[0]);
  io.Real(62, iso.reals[1]);
  return Whole(v >= 1020 ? 72 : 52);
}

TFBKExtent DescribeGeoref(TFBKRecord& io, FBKRTTRSLSETTINGS_V1059& georef, uint32_t v) {
  io.U8(0, georef.flag);
  io.Real(1, georef.a);
  io.Real(11, georef.b);
  io.Real(21, georef.c);
  io.Real(31, georef.d);
  io.U16(41, georef.count);
  for (uint32_t column = 0; column < 4; ++column) {
    // Each column is 16 reals of 10 bytes, 160 in all. The last entry, column 3 and i = 15, starts
    // at 673 and ends at 683, where the labels begin.
    for (uint32_t i = 0; i < 16; ++i) io.Real(43 + 160 * column + 10 * i, georef.columns[column][i]);
  }
  io.Bytes(683, sizeof georef.labels, georef.labels);
  io.Real(939, georef.angleRad);
  io.Real(949, georef.factor);
  // Must follow the reads, as the angle is computed from the loaded a and b.
  if (io.IsLoading()) {
    if (v < 1035) georef.angleRad = DeriveGeorefAngle(georef.a, georef.b);
    if (v < 1059) georef.factor = 1.0;
  }
  return Whole(v >= 1059 ? 959 : v >= 1035 ? 949 : 939);
}

TFBKExtent DescribeListsConfig(TFBKRecord& io, char (&lists)[4][260], uint32_t) {
  for (uint32_t i = 0; i < 4; ++i) io.ZeroTerminated(260 * i, 260, lists[i]);
  return Whole(1040);
}

TFBKExtent DescribeViewRecord(TFBKRecord& io, FBKCADINQSETTINGS_V1034& view, uint32_t v) {
  // Before 1021 the name and the six values ahead of offset 268 are not stored, so they are set
  // here.
  if (io.IsLoading() && v < 1021) {
    view.name[0] = '\0';
    view.valueA = 72;
    view.valueB = 72;
    view.valueC = 0;
    view.valueD = 0;
    view.widthPx = 320;
    view.heightPx = 200;
  }
  io.ZeroTerminated(0, 256, view.name);
  io.U16(256, view.valueA);
  io.U16(258, view.valueB);
  io.I16(260, view.valueC);
  io.I16(262, view.valueD);
  io.I16(264, view.widthPx);
  io.I16(266, view.heightPx);
  for (uint32_t k = 0; k < 14; ++k) io.Real(268 + 10 * k, view.reals[k]);
  io.U8(408, view.flag);
  io.Real(409, view.real15);
  io.U8(419, view.flag2);
  io.I16(421, view.valueE);
  io.I16(423, view.valueF);
  // Before 1030 the record ends at 421, ahead of these two values, so they are copied from C and
  // D. This has to come after C and D are read or preset.
  if (io.IsLoading() && v < 1030) {
    view.valueE = view.valueC;
    view.valueF = view.valueD;
  }
  // The old record is the middle of the full layout: 153 bytes, from 268 up to but not including
  // 421. The offsets above still count from the start of the full layout.
  if (v < 1021) return TFBKExtent{268, 421};
  return Whole(v >= 1030 ? 425 : 421);
}

TFBKExtent DescribePicture(TFBKRecord& io, FBKBMPREC_V1054& picture, uint32_t) {
  io.U8(0, picture.flag);
  io.ZeroTerminated(1, 129, picture.name);
  io.U16(134, picture.value134);
  io.U16(136, picture.value136);
  return Whole(142);
}

TFBKExtent DescribeWindowTableHeader(TFBKRecord& io, uint32_t& windowCount, uint32_t) {
  // The count takes one byte in the file although it is held in 32 bits.
  io.Int<uint8_t>(0, windowCount);
  return Whole(2);
}

TFBKExtent DescribeWindow(TFBKRecord& io, FBKWNDREC_V1058& window, uint32_t) {
  io.ZeroTerminated(0, 129, window.name);
  io.U16(133, window.value133);
  io.U16(135, window.value135);
  io.I32(141, window.width);
  io.I32(145, window.height);
  io.U8(149, window.value149);
  io.U8(150, window.value150);
  io.ZeroTerminated(155, 129, window.name2);
  // Zero or negative sizes are replaced on loading only; storing writes the size as held.
  if (io.IsLoading()) {
    if (window.width < 1) window.width = kFBKDefaultWindowSize;
    if (window.height < 1) window.height = kFBKDefaultWindowSize;
  }
  return Whole(kWindowRecordSize);
}

TFBKExtent DescribeTinDirection(TFBKRecord& io, double (&direction)[3], uint32_t) {
  for (uint32_t i = 0; i < 3; ++i) io.Real(10 * i, direction[i]);
  return Whole(30);
}

// -- Values of absent sections ---------------------------------------------------------------------

void SetAbsentPrefsPart3(TFBKPreferences& prefs) {
  prefs.lengthDecimals = 3;
  // Depends on the angle code, so preferences part 1 must be loaded first. Code 1 gives 3
  // decimals, code 3 gives 8, any other 5.
  prefs.angleDecimals = prefs.angleCode == 1 ? 3 : prefs.angleCode == 3 ? 8 : 5;
  prefs.halfDecimal = 0;
}

void SetAbsentTinHeader(TFBKTinHeader& tin) { tin = TFBKTinHeader{0, 0, {}, 0, 0, 1, 0}; }

void SetDefaultGraphicSettings(uint8_t (&graphic)[kGraphicSettingsBytes]) {
  // Values of two bytes are stored low byte first: 0xC4, 0x09 is 0x09C4, or 2500.
  static constexpr uint8_t kDefaults[kGraphicSettingsBytes] = {0,    0,    1,    2,    1, 1, 0, // bytes 0 to 6
                                                               0xC4, 0x09,                      // 7: 2500
                                                               0xE8, 0x03, 0xE8, 0x03,          // 9 and 11: 1000
                                                               0xE8, 0x03, 0,    0,             // 13: 1000, 15: 0
                                                               1,    0,    0,    0,    0, 0, 0, // bytes 17 to 23
                                                               0x00, 0x80, 0,    0};            // 24: 0x8000, 26: 0
  std::memcpy(graphic, kDefaults, sizeof kDefaults);
}

void SetDefaultColourTable(TFBKColourTable& table) {
  static constexpr Win32::COLORREF kDefaults[16] = {0x000000, 0x000080, 0x008000, 0x808000, 0x800000, 0x800080,
                                                    0x008080, 0x808080, 0x808080, 0x0000FF, 0x00FF00, 0xFFFF00,
                                                    0xFF0000, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  // Clears the entries from 16 on; the copy below fills only the first 16, matching the highest
  // index 15. A COLORREF has red in its low byte, so 0x0000FF is red and 0xFF0000 blue.
  table = TFBKColourTable{};
  table.highest = 15;
  std::memcpy(table.colours, kDefaults, sizeof kDefaults);
}

void SetAbsentGeoref(FBKRTTRSLSETTINGS_V1059& georef) {
  georef = FBKRTTRSLSETTINGS_V1059{};
  // Set before the angle is derived. With a = 1 and b = 0 the result is 2pi, not 0; with a left at
  // 0 it would be 3pi/2.
  georef.a = 1.0;
  georef.angleRad = DeriveGeorefAngle(georef.a, georef.b);
  georef.factor = 1.0;
}

double DeriveGeorefAngle(double a, double b) {
  constexpr double kTwoPi = 2 * std::numbers::pi;
  // Treats a tiny b as zero so that rounding noise cannot choose the sign: with a = 1, a b of
  // -1e-12 would otherwise give an angle near 0 instead of 2pi.
  if (std::fabs(b) < 1e-10) b = 0;
  double angle = 0;
  // Avoids dividing by an a near zero; the angle is then a quarter turn with the sign of b,
  // positive when b is 0.
  if (std::fabs(a) > 1e-10) {
    angle = std::atan(b / a);
  } else {
    angle = b < 0 ? -std::numbers::pi / 2 : std::numbers::pi / 2;
  }
  // The arc tangent lies within a quarter turn of 0, so this gives 3pi/2 to 5pi/2, and one
  // subtraction is enough to return to range. For a = 1, b = 1 the result is 7pi/4; for a = 1, b =
  // -1 it is 9pi/4, reduced to pi/4.
  angle = kTwoPi - angle;
  while (angle < 0) angle += kTwoPi;
  // The strict comparison leaves exactly 2pi as it is, which is why the range includes both ends.
  if (angle > kTwoPi) angle -= kTwoPi;
  return angle;
}

} // namespace Bookal
