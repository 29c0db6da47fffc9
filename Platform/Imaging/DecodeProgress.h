// The progress of the decodes this thread makes while an observer is set, so that a caller can show how
// far a long one has come and stop it. Decoders report how much of their work is done (the rows of the
// picture, libjpeg's passes over them, GraphicsMagick's coders as they report it: its PNG reader gives
// no more than its start); an observer that answers false stops the decode, which frees what it made and
// answers kNo. Without an observer decodes run as before, at the cost of a test.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace Imaging {

// `done` of `total` (total > 0, done <= total; later calls of one decode never go back). True to go on.
// An observer that throws stops the decode.
using TDecodeObserver = std::function<bool(uint64_t done, uint64_t total)>;

// The observer of this thread's decodes while the scope lives; the one it replaced comes back after.
class TDecodeProgress {
public:
  explicit TDecodeProgress(TDecodeObserver observer);
  ~TDecodeProgress();
  TDecodeProgress(const TDecodeProgress&) = delete;
  TDecodeProgress& operator=(const TDecodeProgress&) = delete;

  bool Report(uint64_t done, uint64_t total);

private:
  TDecodeObserver observer_;
  TDecodeProgress* outer_;
};

// While it lives, the reports of this thread's decodes are one of `parts` parts of a decode whose parts
// go on side by side (the bits of a file put in order as it is read, its rows decoded): the observer it
// sets aside sees the mean of the parts' shares, which never goes back. Reports reach part `decodePart`;
// Report gives another part's.
class TDecodeParts {
public:
  TDecodeParts(uint32_t parts, uint32_t decodePart);
  TDecodeParts(const TDecodeParts&) = delete;
  TDecodeParts& operator=(const TDecodeParts&) = delete;

  // Part `part` (below `parts`) has `done` of `total` done; false when the observer asks to stop.
  bool Report(uint32_t part, uint64_t done, uint64_t total);

private:
  TDecodeProgress* outer_;
  std::vector<uint64_t> shares_; // of each part, in kUnit
  TDecodeProgress own_;          // last: reports only reach a whole object
};

// What the decoders call: false when this thread's observer asks to stop; true without one. A `done`
// past `total` reports the whole.
bool DecodeGoesOn(uint64_t done, uint64_t total);

} // namespace Imaging
