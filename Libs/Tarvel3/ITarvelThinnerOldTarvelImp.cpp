/*
 * Thins strokes by peeling pixels off one side at a time, then bridges one-pixel gaps. Execute,
 * Run and FillConnectionGaps lock the image's DIB through TBWImagePixels and pass its bits to
 * RunOn and FillGapsOn, which change them in place. RunOn takes ThinRow through the passes of
 * kRound, and ThinRow asks Cut about each foreground pixel. One state byte per row lets RunOn
 * leave out rows that have settled.
 */
#include "Tarvel3/ITarvelThinnerOldTarvelImp.h"

#include "Fundal/ResultCodes.h"
#include "Tarvel3/TBWBits.h"

#include <new>

namespace Tarvel3 {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;

namespace {

constexpr uint16_t N = kPswNorth, NE = kPswNorthEast, E = kPswEast, SE = kPswSouthEast, S = kPswSouth,
                   SW = kPswSouthWest, W = kPswWest, NW = kPswNorthWest;

// A deletion test line: these neighbours background, those foreground.
struct TCutRule {
  uint16_t clear;
  uint16_t set;
};

struct TPass {
  uint8_t stateBit; // marks the rows that lost pixels in this pass
  bool bottomUp;
  TCutRule rules[2];
};

// The north rules need N background, so rows go bottom up: a row is tested before the one above it
// loses pixels. From the top down, each removal would expose the row beneath within the same pass.
// The south pass mirrors this from the top down.
constexpr TPass kNorth{0x10, true, {{NW | N | NE, S | SE}, {N | NE | E, W | S}}};
constexpr TPass kSouth{0x20, false, {{SW | S | SE, NW | N}, {W | SW | S, N | E}}};
constexpr TPass kWest{0x40, false, {{W | SW | NW, E | NE}, {W | NW | N, E | S}}};
constexpr TPass kEast{0x80, false, {{E | SE | NE, W | SW}, {E | SE | S, W | N}}};
constexpr const TPass* kRound[4] = {&kNorth, &kSouth, &kWest, &kEast};

// Row states, entry y + 1 for row y, with a sentinel row on either side.
constexpr uint8_t kRowFinished = 1;
// All four pass bits set, so a row must get through each pass without a removal before it reads 0:
// 0xF0, 0xE0, 0xC0, 0x80, 0. It can be marked finished at its next visit, in the following round.
constexpr uint8_t kRowFresh = 0xF0;

// Background pixels filled when these are exactly their foreground neighbours.
constexpr uint16_t kGapPairs[8] = {N | S, W | E, NW | SE, SW | NE, E | SW, E | NW, W | NE, W | SE};

// Each rule needs two foreground neighbours, so an isolated pixel or a line end with one neighbour
// stays. In a stroke two rows thick, a middle pixel of the upper row has NW, N, NE clear and S, SE
// set, so kNorth cuts it.
bool Cut(uint16_t psw, const TPass& pass) {
  if ((psw & kPswCentre) == 0) return false;
  for (const TCutRule& rule : pass.rules) {
    if ((psw & rule.clear) == 0 && (psw & rule.set) == rule.set) return true;
  }
  return false;
}

// One pass over row y; answers the number of pixels removed.
uint32_t ThinRow(TBWBits& bits, int32_t y, const TPass& pass) {
  uint32_t removed = 0;
  for (int32_t x = 0; x < bits.Width(); ++x) {
    if ((x & 7) == 0 && bits.ForegroundByte(y, x >> 3) == 0) {
      x += 7; // eight background pixels
      continue;
    }
    if (bits.IsForeground(x, y) && Cut(bits.Word(x, y), pass)) {
      bits.Set(x, y, false);
      ++removed;
    }
  }
  return removed;
}

} // namespace

ITarvelThinnerOldTarvelImp::ITarvelThinnerOldTarvelImp() = default;

ITarvelThinnerOldTarvelImp::~ITarvelThinnerOldTarvelImp() = default;

int32_t ITarvelThinnerOldTarvelImp::GetBitmap(ITarvelBWImage** out) { return image_.Get(out); }

int32_t ITarvelThinnerOldTarvelImp::SetBitmap(ITarvelBWImage* image) { return image_.Set(image); }

int32_t ITarvelThinnerOldTarvelImp::Execute(TTarvelProgressProc progress, void* user) {
  TBWImagePixels pixels(image_.Image());
  if (!pixels.Valid()) return kFailed;
  const int32_t code = RunOn(pixels.Bits(), progress, user);
  // A stopped or failed run gets no gap filling; the pixels it already removed stay removed.
  if (code == kOk) FillGapsOn(pixels.Bits());
  return code;
}

int32_t ITarvelThinnerOldTarvelImp::Run(TTarvelProgressProc progress, void* user) {
  TBWImagePixels pixels(image_.Image());
  return pixels.Valid() ? RunOn(pixels.Bits(), progress, user) : kFailed;
}

int32_t ITarvelThinnerOldTarvelImp::FillConnectionGaps() {
  TBWImagePixels pixels(image_.Image());
  if (!pixels.Valid()) return kFailed;
  FillGapsOn(pixels.Bits());
  return kOk;
}

int32_t ITarvelThinnerOldTarvelImp::GetPSW8(int32_t x, int32_t y, uint16_t* out) {
  if (out == nullptr) return kInvalidArg;
  *out = 0;
  return image_.Image() != nullptr ? image_.Image()->GetPSWEx(x, y, out) : kFailed;
}

bool ITarvelThinnerOldTarvelImp::CutCheckNorth8(uint16_t psw) { return Cut(psw, kNorth); }
bool ITarvelThinnerOldTarvelImp::CutCheckSouth8(uint16_t psw) { return Cut(psw, kSouth); }
bool ITarvelThinnerOldTarvelImp::CutCheckWest8(uint16_t psw) { return Cut(psw, kWest); }
bool ITarvelThinnerOldTarvelImp::CutCheckEast8(uint16_t psw) { return Cut(psw, kEast); }

int32_t ITarvelThinnerOldTarvelImp::RunOn(TBWBits& bits, TTarvelProgressProc progress, void* user) {
  const int32_t height = bits.Height();
  const size_t rows = static_cast<size_t>(static_cast<uint32_t>(height)) + 2;
  std::vector<uint8_t> states;
  try {
    states.assign(rows, kRowFresh);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  // The sentinels count as finished, so the neighbour test below needs no special case for the
  // first and last rows.
  states[0] = states[rows - 1] = kRowFinished;
  int32_t unfinished = height;
  auto goOn = [&] {
    // Height is at least 1, as CheckDIB refuses 0. With 3 of 8 rows finished this gives 300 / 8 =
    // 37.
    const auto percent = static_cast<uint32_t>(static_cast<uint64_t>(height - unfinished) * 100 / height);
    return progress == nullptr || progress(percent, user) != 0;
  };
  for (;;) { // each round but the last removes a pixel, so the rounds end
    if (!goOn()) return kNo;
    uint64_t removed = 0;
    for (const TPass* pass : kRound) {
      for (int32_t i = 0; i < height; ++i) {
        const int32_t y = pass->bottomUp ? height - 1 - i : i;
        uint8_t& state = states[static_cast<size_t>(y) + 1];
        if (state == kRowFinished) continue;
        // Below 2 means 0 or finished. A neighbour with a pass bit still set lost pixels lately,
        // which can change the outcome of this row's tests.
        if (state == 0 && states[static_cast<size_t>(y)] < 2 && states[static_cast<size_t>(y) + 2] < 2) {
          state = kRowFinished;
          --unfinished;
          continue;
        }
        // Cleared first and set again only on a removal, so the bit speaks for the latest pass of
        // its kind alone.
        state = static_cast<uint8_t>(state & ~pass->stateBit);
        if (const uint32_t n = ThinRow(bits, y, *pass); n != 0) {
          removed += n;
          state |= pass->stateBit;
        }
        if (y % 10 == 0 && progress != nullptr && !goOn()) return kNo;
      }
    }
    if (removed == 0 || unfinished == 0) return kOk;
  }
}

void ITarvelThinnerOldTarvelImp::FillGapsOn(TBWBits& bits) {
  for (int32_t y = 0; y < bits.Height(); ++y) {
    for (int32_t x = 0; x < bits.Width(); ++x) {
      // A blank byte alone is not enough here, unlike in ThinRow: a background pixel is filled
      // because of neighbours that may lie in the next byte or row.
      if ((x & 7) == 0 && bits.BlankAround(y, x >> 3)) {
        x += 7; // no foreground pixel near these eight
        continue;
      }
      if (bits.IsForeground(x, y)) continue;
      const uint16_t neighbours = bits.Word(x, y) & kPswNeighbours;
      for (const uint16_t pair : kGapPairs) {
        if (neighbours == pair) bits.Set(x, y, true);
      }
    }
  }
}

} // namespace Tarvel3
