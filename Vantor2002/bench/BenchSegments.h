// The replay scene both image-window benchmarks use: random short segments, one group each.
#pragma once

#include <vector>

#include <QLine>

#include "Fundal/TRefPtr.h"
#include "imagewindows/IVantorDisplayList.h"

namespace VantorBench {

// `groups` groups of one red one-pixel segment inside width x height, the same for a given seed;
// `lines` (if not null) receives the segments.
Fundal::TRefPtr<Vantor::IVantorDisplayList> MakeSegmentList(int groups, int width, int height, unsigned seed,
                                                            std::vector<QLine>* lines);

} // namespace VantorBench
