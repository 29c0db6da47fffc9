// Reading pattern files (".pat" text). Each line is read after its leading blanks:
//   - empty, starting with 0x1A (DOS end-of-file mark) or with ";": no data; ";[PrwScale=n]" gives the
//     preview scale |n| of the definition being read;
//   - starting with "*": a header "*NAME,description" that opens a definition; the name runs to the
//     first comma (the whole text without one) and is not trimmed, the description is trimmed;
//   - anything else: a line family "angle, x-origin, y-origin, delta-x, delta-y [, dash...]" of the open
//     definition, angle in degrees, at most six dashes (further fields are not read).
// Numbers are read with "." as the decimal point whatever the locale; ".5" and "-.25" are numbers.
// Lines are at most 511 bytes; a longer line makes the file invalid.
#pragma once

#include <cstdint>
#include <string_view>

#include "Fundal/TOwnedPtr.h"
#include "Streamel/IFIOIStream.h"
#include "Stripel/HatchPatternDef.h"

namespace Stripel {

enum class TPatLineKind { kNoData, kPreviewScale, kHeader, kFamily };

struct TPatLine {
  TPatLineKind kind = TPatLineKind::kNoData;
  const char* text = nullptr; // the line after its leading blanks
  double previewScale = 0.0;  // kPreviewScale: already made absolute
};

class TPatFileReader {
public:
  // kOutOfMemory when the stream cannot be made; the stream's code when the file cannot be opened.
  int32_t Open(const char* fileName);
  // The next line: kOk; kNo at the end of the file; kFailed for a line over 511 bytes; a read's failure.
  int32_t Next(TPatLine* line);

private:
  Fundal::TOwnedPtr<Streamel::IFIOIStream> stream_;
  char buffer_[512] = {};
};

// The whole field as a finite number (a leading "+" allowed); false otherwise.
bool ParsePatNumber(std::string_view field, double* value);
// Name and description of a header line (text starting with "*") into the definition.
void ParsePatHeader(const char* text, HatchDefinitionHdr* def);
// A line family: kOk, or kFailed for fewer than five fields or a field that is not a number;
// kOutOfMemory when the row splitter ran out of memory.
int32_t ParsePatFamily(const char* text, HatchPatLine* line);

} // namespace Stripel
