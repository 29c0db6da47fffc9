// The EXIF reader: turns the Exif data of a JPEG file (APP1 "Exif" segments) into an EXIF set
// (Metavue/IExifInfoSet.h). It holds nothing between calls; each call makes and frees its own stream.
#pragma once

#include <cstdint>

#include "Fundal/IStdInterface.h"
#include "Metavue/IExifInfoSet.h"

namespace Metavue {

class IExifInfoExtractor : public virtual Fundal::IStdInterface {
public:
  // Reads the file's marker segments from SOI on: every APP1 "Exif" segment adds its IFDs to the set,
  // every APP2 "FPXR" segment an empty sub-set 4; other segments, APP1 and APP2 of other kinds (XMP,
  // ICC profiles) included, are passed over, and the entropy-coded data after SOS is not read.
  // *out gets a new set the caller owns (first holder), or null unless the answer is kOk.
  // kInvalidArg for a null name or out; the stream's code when the file cannot be opened; kFailed for a
  // file that does not begin with SOI, a damaged or truncated segment, TIFF header or IFD, an IFD read
  // twice (a loop), a field type other than 1-5, 7, 9 and 10, a count of 0 or one whose data would
  // not fit the segment, or more than kExifMaxResultBytes of values; kOutOfMemory.
  virtual int32_t ExtractFromFile(const char* fileName, IExifInfoSet** out) = 0;
};

} // namespace Metavue
