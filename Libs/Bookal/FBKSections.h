// The layout of every section and record of the FBK format, described once for both directions
// (TFBKRecord). Each Describe function names the fields at their offsets in the record's full layout
// and answers the extent a file of version `v` stores. Loading presets the values a shorter, older form
// does not store and derives what the format derives from the stored fields; storing writes the
// constants the format fixes. Offsets are relative to the start of the section or record.
#pragma once

#include "Bookal/TFBKBasicDataInfo.h"
#include "Bookal/TFBKRecord.h"

#include <cstdint>

namespace Bookal {

// The extent a description answers for version v, without bytes.
template <class Section>
TFBKExtent ExtentOf(TFBKExtent (*describe)(TFBKRecord&, Section&, uint32_t), uint32_t v) {
  TFBKRecord measure = TFBKRecord::Measuring();
  Section unused{};
  return describe(measure, unused, v);
}

// -- Header sections -------------------------------------------------------------------------------------
struct TFBKCounts {
  uint32_t points, stations;
};
TFBKExtent DescribeCounts(TFBKRecord& io, TFBKCounts& counts, uint32_t v);
TFBKExtent DescribeNotes(TFBKRecord& io, char (&notes)[2][256], uint32_t v);
TFBKExtent DescribePrefsPart1(TFBKRecord& io, TFBKPreferences& prefs, uint32_t v);
TFBKExtent DescribePrefsPart2(TFBKRecord& io, TFBKPreferences& prefs, uint32_t v);
TFBKExtent DescribePrefsPart3(TFBKRecord& io, TFBKPreferences& prefs, uint32_t v);
TFBKExtent DescribeInstrumentErrors(TFBKRecord& io, TFBKPreferences& prefs, uint32_t v);
// The layer table's head: the two flag sets (old form, 16 layers) or the count field and the sets.
TFBKExtent DescribeLayerHeader(TFBKRecord& io, TFBKLayerTable& table, uint32_t v);
TFBKExtent DescribeLayerRecord(TFBKRecord& io, TFBKLayer& layer, uint32_t v);
TFBKExtent DescribePregeoType0(TFBKRecord& io, TFBKPregeo0& record, uint32_t v);
TFBKExtent DescribePregeoType9(TFBKRecord& io, TFBKPregeo9& record, uint32_t v);
TFBKExtent DescribeSchema(TFBKRecord& io, TFBKSchema& schema, uint32_t v);

// -- Table records and table headers ----------------------------------------------------------------
TFBKExtent DescribePoint(TFBKRecord& io, FBKPOINT& point, uint32_t v);
TFBKExtent DescribeStation(TFBKRecord& io, FBKSTATION& station, uint32_t v);
TFBKExtent DescribeReading(TFBKRecord& io, FBKREADING& reading, uint32_t v);
struct TFBKEntityTotals {
  uint32_t entities, vertices;
};
TFBKExtent DescribeEntityTableHeader(TFBKRecord& io, TFBKEntityTotals& totals, uint32_t v);
TFBKExtent DescribeEntityHeader(TFBKRecord& io, FBKCADENTITYHEADER& header, uint32_t v);
TFBKExtent DescribeVertex(TFBKRecord& io, FBKCADENTITYVERTEX& vertex, uint32_t v);
TFBKExtent DescribePregeoRowHeader(TFBKRecord& io, uint32_t& rowCount, uint32_t v);
TFBKExtent DescribeTinHeader(TFBKRecord& io, TFBKTinHeader& tin, uint32_t v);
TFBKExtent DescribeTriangle(TFBKRecord& io, FBKTINTRIANGLE& triangle, uint32_t v);

// -- Trailing sections ------------------------------------------------------------------------------
TFBKExtent DescribeWorkTimer(TFBKRecord& io, uint32_t& timer, uint32_t v);
TFBKExtent DescribeGraphicSettings(TFBKRecord& io, uint8_t (&graphic)[kGraphicSettingsBytes], uint32_t v);
// The font count byte (count minus 1; from 1024) and one 50-byte font record.
TFBKExtent DescribeFontCount(TFBKRecord& io, uint32_t& fontCount, uint32_t v);
TFBKExtent DescribeFont(TFBKRecord& io, Win32::LOGFONTA& font, uint32_t v);
TFBKExtent DescribeColourTable(TFBKRecord& io, TFBKColourTable& table, uint32_t v);
TFBKExtent DescribeIsoCurves(TFBKRecord& io, TFBKIsoCurves& iso, uint32_t v);
TFBKExtent DescribeGeoref(TFBKRecord& io, FBKRTTRSLSETTINGS_V1059& georef, uint32_t v);
TFBKExtent DescribeListsConfig(TFBKRecord& io, char (&lists)[4][260], uint32_t v);
TFBKExtent DescribeViewRecord(TFBKRecord& io, FBKCADINQSETTINGS_V1034& view, uint32_t v);
TFBKExtent DescribePicture(TFBKRecord& io, FBKBMPREC_V1054& picture, uint32_t v);
// The window table's head (count and a reserved byte) and one 520-byte window record.
TFBKExtent DescribeWindowTableHeader(TFBKRecord& io, uint32_t& windowCount, uint32_t v);
TFBKExtent DescribeWindow(TFBKRecord& io, FBKWNDREC_V1058& window, uint32_t v);
TFBKExtent DescribeTinDirection(TFBKRecord& io, double (&direction)[3], uint32_t v);

// -- Values of absent sections ---------------------------------------------------------------------
void SetAbsentPrefsPart3(TFBKPreferences& prefs);
void SetAbsentTinHeader(TFBKTinHeader& tin);
void SetDefaultGraphicSettings(uint8_t (&graphic)[kGraphicSettingsBytes]);
void SetDefaultColourTable(TFBKColourTable& table);
void SetAbsentGeoref(FBKRTTRSLSETTINGS_V1059& georef);
// The rotation angle a record of 1027 to 1034 derives from its coefficients a and b, in [0, 2pi].
double DeriveGeorefAngle(double a, double b);

} // namespace Bookal
