// Replays a fuzz target's committed corpus in the ordinary test build, so every seed and every input
// that once failed runs under the sanitizers on each test run.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Fundal::Testing {

using FuzzEntry = int (*)(const uint8_t* data, size_t size);

// Feeds every regular file under `folder` (sub-folders such as crashers/ included, in name order) to
// `entry`. Fails the current test when the folder holds no file or a file cannot be read; the entry
// itself fails only through a sanitizer report or an assertion inside it.
void ReplayCorpus(const char* folder, FuzzEntry entry);

} // namespace Fundal::Testing
