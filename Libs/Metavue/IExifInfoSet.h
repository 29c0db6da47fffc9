// The EXIF tag set the reader hands out: a tagged value set, nothing added.
//
// Layout: the main set (identifier 0) holds the entries of IFD0 and of every IFD chained behind it, in
// file order; its sub-sets are the Exif IFD (1, with the Interoperability IFD as its sub-set 3), the
// GPS IFD (2) and one empty set per FlashPix (FPXR) segment (4). Each entry is a value tagged with its
// TIFF tag number: BYTE, SHORT and LONG as unsigned integers, SLONG as signed integers, RATIONAL and
// SRATIONAL as doubles (n/0 gives 0.0), ASCII as text and UNDEFINED as a byte block.
#pragma once

#include "Contara/ITaggedValSet.h"

namespace Metavue {

using IExifInfoSet = Contara::ITaggedValSet;

// Identifiers of the sets.
inline constexpr uint32_t kExifMainSetID = 0;
inline constexpr uint32_t kExifIfdSetID = 1;
inline constexpr uint32_t kExifGpsSetID = 2;
inline constexpr uint32_t kExifInteropSetID = 3;
inline constexpr uint32_t kExifFlashPixSetID = 4;

} // namespace Metavue
