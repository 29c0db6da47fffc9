// The fourteen format rows of the provider and their callbacks. Every row loads through the same
// callbacks (the codecs recognise the data); the save callbacks write the row's format. Loads and the
// image information answer kImgDamaged for a damaged file (the information then its declared size),
// and a load stopped by the caller's progress observer of its thread's decodes kNo.
#pragma once

#include <cstdint>

#include "Pixora/PixoraTypes.h"

namespace Pixora {

inline constexpr uint32_t kLTFormatRowCount = 14;

// Row `index` (0 .. kLTFormatRowCount - 1) in registration order, filled completely.
IIOE_FILEFORMAT LTFormatRow(uint32_t index);

// The IJG quality of a save quality level (clamped to 2..100): round(100 - (level - 2) * 99 / 253).
uint32_t JpegQualityOfLevel(uint32_t level);

// The EXIF callback of the JPEG row: nulls give kInvalidArg; otherwise the EXIF reader's answer, with
// *out null unless kOk (see LTExifReader.cpp).
int32_t LTReadExifInfoSet(IImgIOExpert* context, const char* fileName, Metavue::IExifInfoSet** out);

} // namespace Pixora

namespace Pixora {

// The rows' load of a file for a picture about to be reduced: a JPEG decodes at the smallest DCT scale
// that still covers minWidth x minHeight (see Imaging::LoadImageFileAtLeast); answers as the rows' load.
int32_t LTLoadFileAtLeast(IImgIOExpert* expert, const char* fileName, uint32_t minWidth, uint32_t minHeight,
                          IBaseImage** out);

// The id of the row whose format the rows' load reads the file as (the name's, or the content's when
// the bytes are not what the name says; Imaging::FormatOfImageFile); kFmtAny when none.
uint32_t LTFormatIdOfFile(const char* fileName);

} // namespace Pixora
