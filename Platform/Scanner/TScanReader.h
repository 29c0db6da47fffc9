// Reads one scan from an open device: sane_start for each frame, the frame's parameters read after
// the start (before it they may be estimates), its bytes until EOF, and the frames put together into
// one 8-bit image.
//
// Frames: one grey or one red-green-blue frame, or (three-pass devices) a red, a green and a blue
// frame in any order. Samples of depth 1 (packed, most significant bit first; in a grey frame 1 is
// black, in a colour frame full intensity), 8 and 16 (host byte order; the high byte is kept) become
// bytes. A device that does not know the height in advance (a hand scanner: lines -1) sends lines
// until EOF.
#pragma once

#include <cstdint>
#include <vector>

#include <sane/sane.h>

#include "Scanner/TScannedImage.h"

namespace Scanner {

class TScanReader {
public:
  // `handle` is an open device whose options are set; the reader does not cancel or close it.
  explicit TScanReader(SANE_Handle handle) : handle_(handle) {}

  // kOk and the image; kNo when the device reports a cancel; kFailed for any other refusal of the
  // device, parameters the reader cannot take, frames that do not fit together, a frame shorter than
  // announced, or an image past kScanMaxSide or kScanMaxBytes. std::bad_alloc passes through.
  int32_t Read(TScannedImage* image);

private:
  struct TFrame {
    SANE_Parameters parameters{};
    std::vector<uint8_t> bytes;
    uint32_t lines = 0; // whole lines received, or announced when known
  };

  // Starts the next frame and reads its bytes.
  int32_t ReadFrame(TFrame* frame);
  int32_t ReadBytes(TFrame* frame);
  // kOk when the frames make one image: its width, height and channel count.
  static int32_t CheckFrames(const std::vector<TFrame>& frames, TScannedImage* image);
  static void Convert(const TFrame& frame, TScannedImage* image);

  SANE_Handle handle_;
};

} // namespace Scanner
