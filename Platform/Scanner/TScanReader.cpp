#include "Scanner/TScanReader.h"

#include "Fundal/ResultCodes.h"

#include <cstring>

namespace Scanner {

using Fundal::BadData;
using Fundal::kFailed;
using Fundal::kNo;
using Fundal::kOk;

namespace {

constexpr size_t kReadChunk = 64 * 1024;
constexpr size_t kMaxFrames = 3;
// The most bytes one frame may bring: 16-bit samples of an image at kScanMaxBytes.
constexpr uint64_t kMaxFrameBytes = 2 * kScanMaxBytes;

int32_t StatusCode(SANE_Status status) {
  return status == SANE_STATUS_GOOD ? kOk : status == SANE_STATUS_CANCELLED ? kNo : kFailed;
}

uint32_t SamplesPerPixel(SANE_Frame format) { return format == SANE_FRAME_RGB ? 3 : 1; }

// Which sample of the image's pixel a frame's first sample goes to.
uint32_t ChannelOffset(SANE_Frame format) {
  return format == SANE_FRAME_GREEN ? 1 : format == SANE_FRAME_BLUE ? 2 : 0;
}

// Parameters the reader can take: a known frame kind and depth, a line that holds its pixels.
bool UsableParameters(const SANE_Parameters& p) {
  if (p.format > SANE_FRAME_BLUE || (p.depth != 1 && p.depth != 8 && p.depth != 16)) return false;
  if (p.pixels_per_line <= 0 || static_cast<uint32_t>(p.pixels_per_line) > kScanMaxSide) return false;
  if (p.lines < -1 || p.lines == 0 || p.lines > static_cast<SANE_Int>(kScanMaxSide)) return false;
  const uint64_t bits = uint64_t(p.pixels_per_line) * SamplesPerPixel(p.format) * uint64_t(p.depth);
  if (p.bytes_per_line <= 0 || uint64_t(p.bytes_per_line) < (bits + 7) / 8) return false;
  // An announced height must fit the limits before anything is reserved for it.
  const uint64_t channels = p.format == SANE_FRAME_GRAY ? 1 : 3;
  return p.lines < 0 || (uint64_t(p.lines) * uint64_t(p.pixels_per_line) * channels <= kScanMaxBytes &&
                         uint64_t(p.lines) * uint64_t(p.bytes_per_line) <= kMaxFrameBytes);
}

// Turns `samples` samples of a row into bytes `step` apart.
void ConvertRow(const uint8_t* src, uint32_t samples, int depth, bool oneIsBlack, uint8_t* dst, uint32_t step) {
  if (depth == 8) {
    for (uint32_t s = 0; s < samples; ++s) dst[s * step] = src[s];
  } else if (depth == 16) {
    for (uint32_t s = 0; s < samples; ++s) {
      uint16_t sample;
      std::memcpy(&sample, src + 2 * s, 2);
      dst[s * step] = static_cast<uint8_t>(sample >> 8);
    }
  } else {
    const uint8_t set = oneIsBlack ? 0 : 255;
    for (uint32_t s = 0; s < samples; ++s) dst[s * step] = (src[s / 8] >> (7 - s % 8)) & 1 ? set : 255 - set;
  }
}

} // namespace

int32_t TScanReader::Read(TScannedImage* image) {
  std::vector<TFrame> frames;
  do {
    if (frames.size() == kMaxFrames) return BadData();
    frames.emplace_back();
    const int32_t code = ReadFrame(&frames.back());
    if (code != kOk) return code;
  } while (!frames.back().parameters.last_frame);
  const int32_t code = CheckFrames(frames, image);
  if (code != kOk) return code;
  image->pixels.assign(size_t{image->width} * image->height * image->channels, 0);
  for (const TFrame& frame : frames) Convert(frame, image);
  return kOk;
}

int32_t TScanReader::ReadFrame(TFrame* frame) {
  int32_t code = StatusCode(sane_start(handle_));
  if (code != kOk) return code;
  // Read after the start: before it, a device may answer estimates.
  if (sane_get_parameters(handle_, &frame->parameters) != SANE_STATUS_GOOD) return kFailed;
  if (!UsableParameters(frame->parameters)) return BadData();
  return ReadBytes(frame);
}

int32_t TScanReader::ReadBytes(TFrame* frame) {
  const SANE_Parameters& p = frame->parameters;
  const size_t lineBytes = static_cast<size_t>(p.bytes_per_line);
  const uint64_t pixelsPerLine = uint64_t(p.pixels_per_line) * 3;
  if (p.lines > 0) frame->bytes.reserve(size_t(p.lines) * lineBytes);
  size_t filled = 0;
  for (;;) {
    frame->bytes.resize(filled + kReadChunk);
    SANE_Int got = 0;
    const SANE_Status status =
        sane_read(handle_, frame->bytes.data() + filled, static_cast<SANE_Int>(kReadChunk), &got);
    if (status == SANE_STATUS_EOF) break;
    if (status != SANE_STATUS_GOOD) return StatusCode(status);
    if (got < 0 || static_cast<size_t>(got) > kReadChunk) return BadData();
    filled += static_cast<size_t>(got);
    // Lines beyond the announced height are dropped; an unknown height ends at the limits.
    if (p.lines > 0 && filled >= size_t(p.lines) * lineBytes) filled = size_t(p.lines) * lineBytes;
    const uint64_t lines = filled / lineBytes;
    if (lines > kScanMaxSide || lines * pixelsPerLine > kScanMaxBytes || filled > kMaxFrameBytes) return BadData();
  }
  frame->lines = static_cast<uint32_t>(filled / lineBytes);
  frame->bytes.resize(size_t{frame->lines} * lineBytes);
  // A frame that ends before its announced height is a failed scan, not a shorter image.
  if ((p.lines > 0 && frame->lines != static_cast<uint32_t>(p.lines)) || frame->lines == 0) return kFailed;
  return kOk;
}

int32_t TScanReader::CheckFrames(const std::vector<TFrame>& frames, TScannedImage* image) {
  const SANE_Parameters& first = frames.front().parameters;
  image->width = static_cast<uint32_t>(first.pixels_per_line);
  image->height = frames.front().lines;
  if (frames.size() == 1) {
    if (first.format != SANE_FRAME_GRAY && first.format != SANE_FRAME_RGB) return BadData();
    image->channels = SamplesPerPixel(first.format);
    return kOk;
  }
  // Three-pass: each of red, green and blue once, all of one size.
  uint32_t seen = 0;
  for (const TFrame& frame : frames) {
    const SANE_Parameters& p = frame.parameters;
    const uint32_t bit = 1u << p.format;
    if (p.format < SANE_FRAME_RED || (seen & bit) != 0 || static_cast<uint32_t>(p.pixels_per_line) != image->width ||
        frame.lines != image->height) {
      return BadData();
    }
    seen |= bit;
  }
  image->channels = 3;
  return frames.size() == 3 ? kOk : BadData();
}

void TScanReader::Convert(const TFrame& frame, TScannedImage* image) {
  const SANE_Parameters& p = frame.parameters;
  const uint32_t samples = image->width * SamplesPerPixel(p.format);
  const uint32_t step = SamplesPerPixel(p.format) == image->channels ? 1 : image->channels;
  const bool oneIsBlack = p.format == SANE_FRAME_GRAY;
  for (uint32_t y = 0; y < image->height; ++y) {
    const uint8_t* src = frame.bytes.data() + size_t{y} * static_cast<size_t>(p.bytes_per_line);
    uint8_t* dst = image->pixels.data() + size_t{y} * image->width * image->channels + ChannelOffset(p.format);
    ConvertRow(src, samples, p.depth, oneIsBlack, dst, step);
  }
}

} // namespace Scanner
