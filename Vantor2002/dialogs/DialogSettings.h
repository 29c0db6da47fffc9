// The dialogs' one setting of the settings file: "Fixes" / "MaxDFoc", the largest focal distance in
// millimetres that the rectification dialogs accept. Without a settings record (AppGlobals null) reads
// answer the default and writes do nothing.
#pragma once

namespace Vantor {

// The largest focal distance (millimetres) the rectification dialogs take whatever the setting says: a
// 2400 mm lens in 35-mm terms, the longest the program takes from a photograph's EXIF data, on a
// photograph of 50 million pixels at 72 dpi, whose diagonal of 10,408 pixels is 3.67 m. A camera's
// photograph counts its pixels at its nominal 72 dpi, so its focal distance is metres in those units.
inline constexpr double kFocalDistReachMm = 204000;
// The smallest focal distance (millimetres) the search parameters take.
inline constexpr double kSmallestFocalDistMm = 1;

double ReadMaxFocalDistMm(double defaultMm);
void WriteMaxFocalDistMm(double millimetres);
// The setting, or kFocalDistReachMm where the setting is missing or lower.
double LargestFocalDistMm();

} // namespace Vantor
