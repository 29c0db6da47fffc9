#include "Imaging/JpegCodec.h"

#include "Fundal/ResultCodes.h"
#include "Imaging/ByteSink.h"
#include "Imaging/DecodeProgress.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

// libjpeg reports errors by longjmp out of its calls. The functions that call it keep no object with a
// destructor alive between setjmp and the library calls, and every value they need after a jump lives
// in the error record.

namespace Imaging {

using namespace Fundal;

namespace {

struct TJpegError {
  jpeg_error_mgr manager;
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  bool endedEarly;
  bool outOfMemory;
  bool stopped;          // by the decode's progress observer
  uint64_t reportedDone; // thousandths of the decode reported so far
};

extern "C" void OnJpegError(j_common_ptr common) {
  auto* error = reinterpret_cast<TJpegError*>(common->err);
  error->outOfMemory = common->err->msg_code == JERR_OUT_OF_MEMORY;
  std::longjmp(error->jump, 1);
}

extern "C" void OnJpegMessage(j_common_ptr common, int level) {
  // Warnings other than a missing end are the ones every viewer shows past; nothing is printed.
  if (level < 0 && common->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<TJpegError*>(common->err)->endedEarly = true;
}

extern "C" void OnJpegOutput(j_common_ptr) {}

// libjpeg's estimate of its work done (the passes over the rows, a progressive file's scans read into
// its coefficients among them), in thousandths that never go back, to the decode's observer; a stop
// leaves by the error's jump.
extern "C" void OnJpegProgress(j_common_ptr common) {
  auto* error = reinterpret_cast<TJpegError*>(common->err);
  const jpeg_progress_mgr& p = *common->progress;
  const double counted = static_cast<double>(p.pass_counter), limit = static_cast<double>(p.pass_limit);
  const double pass = p.pass_limit > 0 ? std::min(1.0, counted / limit) : 0.0;
  const double passes = std::max(p.total_passes, p.completed_passes + 1);
  const auto done = static_cast<uint64_t>((p.completed_passes + pass) / passes * 1000);
  error->reportedDone = std::max(error->reportedDone, done);
  if (DecodeGoesOn(error->reportedDone, 1000)) return;
  error->stopped = true;
  std::longjmp(error->jump, 1);
}

void InitError(TJpegError& error) {
  jpeg_std_error(&error.manager);
  error.manager.error_exit = OnJpegError;
  error.manager.emit_message = OnJpegMessage;
  error.manager.output_message = OnJpegOutput;
  error.progress = jpeg_progress_mgr{};
  error.progress.progress_monitor = OnJpegProgress;
  error.endedEarly = false;
  error.outOfMemory = false;
  error.stopped = false;
  error.reportedDone = 0;
}

uint32_t DpiOf(const jpeg_decompress_struct& info, uint16_t density) {
  if (density == 0) return kDefaultDpi;
  if (info.density_unit == 1) return density;
  if (info.density_unit == 2) return static_cast<uint32_t>(std::lround(density * 2.54));
  return kDefaultDpi;
}

// One CMYK (or YCCK decoded to CMYK) row into blue, green, red.
void CmykToBgr(const JSAMPLE* in, uint8_t* out, uint32_t width, bool inverted) {
  for (uint32_t x = 0; x < width; ++x, in += 4, out += 3) {
    uint32_t c = in[0], m = in[1], y = in[2], k = in[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    out[0] = static_cast<uint8_t>((y * k + 127) / 255);
    out[1] = static_cast<uint8_t>((m * k + 127) / 255);
    out[2] = static_cast<uint8_t>((c * k + 127) / 255);
  }
}

int32_t ReadPixels(jpeg_decompress_struct& info, TBitmap* out) {
  const bool cmyk = info.out_color_space == JCS_CMYK;
  JSAMPARRAY scratch = cmyk ? (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                        info.output_width * 4, 1)
                            : nullptr;
  while (info.output_scanline < info.output_height) {
    const uint32_t y = info.output_scanline;
    if (cmyk) {
      jpeg_read_scanlines(&info, scratch, 1);
      CmykToBgr(scratch[0], RowOf(*out, y), info.output_width, info.saw_Adobe_marker != 0);
      continue;
    }
    JSAMPROW rows[16];
    const uint32_t count = std::min<uint32_t>(16, info.output_height - y);
    for (uint32_t i = 0; i < count; ++i) rows[i] = RowOf(*out, y + i);
    jpeg_read_scanlines(&info, rows, count);
  }
  return kOk;
}

// The JPEG's output colour space and the bitmap depth it gives.
uint32_t ChooseOutput(jpeg_decompress_struct& info) {
  if (info.num_components == 1) {
    info.out_color_space = JCS_GRAYSCALE;
    return 8;
  }
  info.out_color_space = (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) ? JCS_CMYK : JCS_EXT_BGR;
  return 24;
}

// The sink as a libjpeg destination: a 64 KiB buffer handed to the sink when full.
struct TJpegSinkDestination {
  jpeg_destination_mgr manager;
  TByteSink* sink;
  bool failed;
  JOCTET buffer[65536];
};

extern "C" void InitDestination(j_compress_ptr info) {
  auto* d = reinterpret_cast<TJpegSinkDestination*>(info->dest);
  d->manager.next_output_byte = d->buffer;
  d->manager.free_in_buffer = sizeof d->buffer;
}

extern "C" boolean EmptyOutputBuffer(j_compress_ptr info) {
  auto* d = reinterpret_cast<TJpegSinkDestination*>(info->dest);
  if (!d->failed) d->failed = !d->sink->Write(d->buffer, sizeof d->buffer);
  d->manager.next_output_byte = d->buffer;
  d->manager.free_in_buffer = sizeof d->buffer;
  return TRUE;
}

extern "C" void TermDestination(j_compress_ptr info) {
  auto* d = reinterpret_cast<TJpegSinkDestination*>(info->dest);
  const size_t used = sizeof d->buffer - d->manager.free_in_buffer;
  if (!d->failed && used > 0) d->failed = !d->sink->Write(d->buffer, used);
}

void WriteRows(jpeg_compress_struct& info, const TBitmap& bitmap, bool direct) {
  JSAMPARRAY scratch = direct ? nullptr
                              : (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                          bitmap.width * static_cast<uint32_t>(info.input_components), 1);
  while (info.next_scanline < info.image_height) {
    const uint32_t y = info.next_scanline;
    const uint8_t* in = RowOf(bitmap, y);
    if (direct) {
      JSAMPROW rows[16];
      const uint32_t count = std::min<uint32_t>(16, info.image_height - y);
      for (uint32_t i = 0; i < count; ++i) rows[i] = RowOf(bitmap, y + i);
      jpeg_write_scanlines(&info, rows, count);
      continue;
    }
    JSAMPLE* out = scratch[0];
    for (uint32_t x = 0; x < bitmap.width; ++x) {
      const RGBQUAD c = PixelAt(bitmap, in, x);
      if (info.input_components == 1) {
        out[x] = c.rgbRed;
      } else {
        out[3 * x] = c.rgbBlue, out[3 * x + 1] = c.rgbGreen, out[3 * x + 2] = c.rgbRed;
      }
    }
    jpeg_write_scanlines(&info, scratch, 1);
  }
}

// The 8 x 8 blocks of every component the header declares (their layout is known once it is read).
uint64_t BlocksOf(const jpeg_decompress_struct& info) {
  uint64_t blocks = 0;
  for (int i = 0; i < info.num_components; ++i) {
    blocks += uint64_t{info.comp_info[i].width_in_blocks} * info.comp_info[i].height_in_blocks;
  }
  return blocks;
}

// Whether the file is long enough for the blocks its header declares, by the floor of its code: a bit a
// block in Huffman coding. Arithmetic coding has none: its decoder reads the end of the data as zeros,
// so a picture of one flat colour fits in a few bytes at any size.
bool HoldsBlocks(const jpeg_decompress_struct& info, size_t size) {
  return info.arith_code != 0 || DataCanHold(size, kJpegSamplesPerByte, 64 * BlocksOf(info));
}

// Whether the coefficients a decode of several scans keeps, two bytes a sample for the whole picture,
// stay within the bitmap's byte limit. Huffman coding's floor already holds them to the file's size;
// an arithmetic-coded picture is held here instead.
bool KeepsCoefficients(j_decompress_ptr info) {
  return info->arith_code == 0 || !jpeg_has_multiple_scans(info) || 128 * BlocksOf(*info) <= PixelByteLimit();
}

// Picks libjpeg's smallest output scale n/8 whose sides still cover minWidth x minHeight, so the
// caller's own reduction keeps the quality while the decoder skips most of the inverse DCT work.
void ChooseScale(jpeg_decompress_struct& info, uint32_t minWidth, uint32_t minHeight) {
  info.scale_denom = 8;
  for (unsigned int n = 1; n <= 8; ++n) {
    info.scale_num = n;
    jpeg_calc_output_dimensions(&info);
    if (info.output_width >= minWidth && info.output_height >= minHeight) return;
  }
}

} // namespace

int32_t DecodeJpeg(const uint8_t* data, size_t size, TBitmap* out) {
  return DecodeJpegAtLeast(data, size, UINT32_MAX, UINT32_MAX, out);
}

int32_t DecodeJpegAtLeast(const uint8_t* data, size_t size, uint32_t minWidth, uint32_t minHeight, TBitmap* out) {
  *out = EmptyBitmap();
  jpeg_decompress_struct info;
  TJpegError error;
  InitError(error);
  info.err = &error.manager;
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_decompress(&info);
    FreeBitmap(out);
    return error.stopped ? kNo : error.outOfMemory ? kOutOfMemory : BadData();
  }
  jpeg_create_decompress(&info);
  info.progress = &error.progress;
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  const uint32_t depth = ChooseOutput(info);
  ChooseScale(info, minWidth, minHeight);
  const uint32_t width = info.output_width, height = info.output_height;
  if (!HoldsBlocks(info, size)) {
    jpeg_destroy_decompress(&info);
    return Damaged();
  }
  if (!FitsLimits(width, height, depth) || !KeepsCoefficients(&info)) {
    jpeg_destroy_decompress(&info);
    return BadData();
  }
  if (AllocBitmap(out, width, height, depth) != kOk) {
    jpeg_destroy_decompress(&info);
    return kOutOfMemory;
  }
  out->xDpi = DpiOf(info, info.X_density);
  out->yDpi = DpiOf(info, info.Y_density);
  jpeg_start_decompress(&info);
  ReadPixels(info, out);
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  if (error.endedEarly) {
    FreeBitmap(out);
    return Damaged();
  }
  return kOk;
}

int32_t PingJpeg(const uint8_t* data, size_t size, TImageInfo* result) {
  jpeg_decompress_struct info;
  TJpegError error;
  InitError(error);
  info.err = &error.manager;
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return BadData();
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  if (!HoldsBlocks(info, size)) {
    const uint32_t width = info.image_width, height = info.image_height;
    jpeg_destroy_decompress(&info);
    return Damaged(width, height, result);
  }
  const uint32_t depth = ChooseOutput(info);
  *result = TImageInfo{info.image_width, info.image_height, depth, DpiOf(info, info.X_density), DpiOf(info, info.Y_density)};
  jpeg_destroy_decompress(&info);
  return kOk;
}

int32_t EncodeJpeg(const TBitmap& bitmap, uint32_t quality, TByteSink& sink) {
  if (!IsAllocated(bitmap)) return kInvalidArg;
  const bool grey = HasGreyPalette(bitmap);
  jpeg_compress_struct info;
  TJpegError error;
  InitError(error);
  info.err = &error.manager;
  auto* destination = new (std::nothrow) TJpegSinkDestination;
  if (destination == nullptr) return kOutOfMemory;
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_compress(&info);
    delete destination;
    return error.outOfMemory ? kOutOfMemory : kFailed;
  }
  jpeg_create_compress(&info);
  destination->manager.init_destination = InitDestination;
  destination->manager.empty_output_buffer = EmptyOutputBuffer;
  destination->manager.term_destination = TermDestination;
  destination->sink = &sink;
  destination->failed = false;
  info.dest = &destination->manager;
  info.image_width = bitmap.width;
  info.image_height = bitmap.height;
  info.input_components = grey ? 1 : 3;
  info.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, static_cast<int>(std::clamp<uint32_t>(quality, 1, 100)), TRUE);
  info.density_unit = 1;
  info.X_density = static_cast<UINT16>(std::min<uint32_t>(bitmap.xDpi, 65535));
  info.Y_density = static_cast<UINT16>(std::min<uint32_t>(bitmap.yDpi, 65535));
  jpeg_start_compress(&info, TRUE);
  WriteRows(info, bitmap, (grey && bitmap.bitsPerPixel == 8) || bitmap.bitsPerPixel == 24);
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  const bool failed = destination->failed;
  delete destination;
  return failed ? kFailed : kOk;
}

} // namespace Imaging
