// The one-bit image: taking a DIB, the pixel layout of every storage form, the neighbourhood word,
// chain tracing at a point and over a rectangle, erasing and drawing chains.
#include "Tarvel3/ITarvelBWImageImp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/testing/NewFailure.h"
#include "Tarvel3/ITarvelChainDBImp.h"
#include "Tarvel3/ITarvelChainImp.h"
#include "Tarvel3/Tarvel3Steps.h"
#include "Tarvel3Fixtures.h"
#include "Win32/WinGdi.h"

namespace Tarvel3 {
namespace {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::T_IPOINT2D;
using Fundal::T_IRECT2D;
using Testing::Art;
using Testing::ArtOf;
using Testing::kDIBForms;
using Testing::MakeChain;
using Testing::MakeDIB;
using Testing::MakeImage;
using Testing::PointsOf;
using Testing::StepsOf;
using Testing::TDIBForm;

// -- Taking a DIB ---------------------------------------------------------------------------

// A valid DIB of a 3 x 2 art with one field of its header changed by `patch`, in a block of `size`
// bytes (0: the exact size).
Win32::HGLOBAL PatchedDIB(void (*patch)(Win32::BITMAPINFOHEADER&), size_t size) {
  Win32::HGLOBAL valid = MakeDIB({"#..", ".#."}, kDIBForms[0]);
  const size_t exact = Win32::GlobalSize(valid);
  // GHND hands out zeroed memory, so in a block larger than the picture the bytes past the copied
  // part are zeros and not chance values.
  Win32::HGLOBAL dib = Win32::GlobalAlloc(Win32::GHND, size == 0 ? exact : size);
  auto* to = static_cast<uint8_t*>(Win32::GlobalLock(dib));
  // The copy takes the smaller of the two sizes: a block of 39 or 55 bytes gets the front of the
  // picture cut off there, one of 100 bytes gets all 56.
  std::memcpy(to, Win32::GlobalLock(valid), std::min(exact, Win32::GlobalSize(dib)));
  // A block shorter than the header is left unpatched, since copying a whole header out of it and
  // back would run past its end.
  if (Win32::GlobalSize(dib) >= sizeof(Win32::BITMAPINFOHEADER)) {
    Win32::BITMAPINFOHEADER header;
    std::memcpy(&header, to, sizeof header);
    patch(header);
    std::memcpy(to, &header, sizeof header);
  }
  // Both locks are dropped before returning, so a lock count of 0 in a test later means that the
  // image gave back whatever lock it took.
  Win32::GlobalUnlock(dib);
  Win32::GlobalUnlock(valid);
  Win32::GlobalFree(valid);
  return dib;
}

// A refused block must come back untouched: not held, not locked and not freed, even though the
// call offered ownership. A block that is taken belongs to the image from then on.
TEST(ITarvelBWImageSetHDIB, RefusesHeadersItCannotReadAndLeavesTheBlockToTheCaller) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*patch)(Win32::BITMAPINFOHEADER&);
    size_t size;
    int32_t answer;
  };
  auto keep = [](Win32::BITMAPINFOHEADER&) {};
  // The 3 x 2 picture needs 48 + 2 rows of 4 bytes = 56 bytes.
  const Case cases[] = {
      {"ExactSize", keep, 56, kOk},
      {"LargerBlock", keep, 100, kOk},
      {"TopDown", [](Win32::BITMAPINFOHEADER& h) { h.biHeight = -2; }, 56, kOk},
      {"OneRowShort", keep, 55, kInvalidArg},
      {"ShorterThanTheHeader", keep, 39, kInvalidArg},
      {"EightBitsPerPixel", [](Win32::BITMAPINFOHEADER& h) { h.biBitCount = 8; }, 0, kInvalidArg},
      {"HeaderSizeBelow40", [](Win32::BITMAPINFOHEADER& h) { h.biSize = 12; }, 0, kInvalidArg},
      {"WidthZero", [](Win32::BITMAPINFOHEADER& h) { h.biWidth = 0; }, 0, kInvalidArg},
      {"NegativeWidth", [](Win32::BITMAPINFOHEADER& h) { h.biWidth = -3; }, 0, kInvalidArg},
      {"HeightZero", [](Win32::BITMAPINFOHEADER& h) { h.biHeight = 0; }, 0, kInvalidArg},
      {"RowsBeyondTheBlock", [](Win32::BITMAPINFOHEADER& h) { h.biHeight = 3; }, 0, kInvalidArg},
      {"WideRowsBeyondTheBlock", [](Win32::BITMAPINFOHEADER& h) { h.biWidth = 33; }, 0, kInvalidArg},
      {"LowestHeight", [](Win32::BITMAPINFOHEADER& h) { h.biHeight = INT32_MIN; }, 0, kInvalidArg},
      {"HugeWidth", [](Win32::BITMAPINFOHEADER& h) { h.biWidth = INT32_MAX; }, 0, kInvalidArg},
  };
  // Size 0 keeps the exact 56 bytes, so the patched field alone makes the picture too big. Three
  // rows need 48 + 3 * 4 = 60 bytes; a width of 33 takes a fifth byte, padded to 8 per row, so 48
  // + 2 * 8 = 64.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Win32::HGLOBAL dib = PatchedDIB(c.patch, c.size);
    ITarvelBWImageImp image;
    const int32_t answer = image.SetHDIB(dib, /*owned=*/1);
    EXPECT_EQ(answer, c.answer);
    Win32::HGLOBAL held = nullptr;
    image.GetHDIB(&held);
    // The start value of -1 makes the 0 expected after a refusal prove that GetWidth writes its
    // out value even when it fails.
    int32_t width = -1;
    if (answer == kOk) {
      EXPECT_EQ(held, dib);
      EXPECT_EQ(image.GetWidth(&width), kOk);
      EXPECT_EQ(width, 3);
      continue; // the image frees it
    }
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(image.GetWidth(&width), kFailed);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(Win32::GlobalLockCount(dib), 0u);
    Win32::GlobalFree(dib); // still the caller's: a double free would show under the sanitizers
  }
}

// Follows one unowned block through being replaced, given up for null and dropped by the
// destructor. The lock count tells at each stage whether the image still holds it.
TEST(ITarvelBWImageSetHDIB, OwnedBlocksAreFreedAndOthersUnlockedWhenLetGo) {
  Win32::HGLOBAL kept = MakeDIB({"##"}, kDIBForms[0]);
  {
    ITarvelBWImageImp image;
    ASSERT_EQ(image.SetHDIB(kept, /*owned=*/0), kOk);
    // The image keeps the block locked for as long as it holds it, not just during the call.
    EXPECT_EQ(Win32::GlobalLockCount(kept), 1u);
    ASSERT_EQ(image.SetHDIB(MakeDIB({"#"}, kDIBForms[1]), /*owned=*/1), kOk); // lets `kept` go
    EXPECT_EQ(Win32::GlobalLockCount(kept), 0u);
    ASSERT_EQ(image.SetHDIB(nullptr, 0), kOk); // frees the owned one (LeakSanitizer would tell)
    // Preset to a non-null handle, so the null expected below must have been written by GetHDIB.
    Win32::HGLOBAL held = kept;
    image.GetHDIB(&held);
    EXPECT_EQ(held, nullptr);
    int32_t height = -1;
    EXPECT_EQ(image.GetHeight(&height), kFailed);
    EXPECT_EQ(height, 0);
    // Held once more at the end of the scope, so that the destructor has an unowned block to let
    // go.
    ASSERT_EQ(image.SetHDIB(kept, /*owned=*/0), kOk);
  }
  // The destructor must unlock without freeing: the handle is still used here and freed by the
  // test right after.
  EXPECT_EQ(Win32::GlobalLockCount(kept), 0u);
  Win32::GlobalFree(kept);
}

// Letting the old block go before looking at the new one would free the very block being passed
// in, because here both are the same handle.
TEST(ITarvelBWImageSetHDIB, TheHeldBlockGivenAgainIsTakenAnewNotFreed) {
  Win32::HGLOBAL dib = MakeDIB({"#."}, kDIBForms[0]);
  ITarvelBWImageImp image;
  ASSERT_EQ(image.SetHDIB(dib, /*owned=*/1), kOk);
  // Moves the setting away from what the colour table says; otherwise the check below could not
  // tell a fresh reading from a value left standing.
  image.SetBkIsZero(0);
  ASSERT_EQ(image.SetHDIB(dib, /*owned=*/1), kOk); // a use after free would show under the sanitizers
  // One lock and not two: the lock of the first call was released or carried over, not added to.
  EXPECT_EQ(Win32::GlobalLockCount(dib), 1u);
  EXPECT_EQ(image.GetBkIsZero(), kOk); // read again from the colour table
  EXPECT_EQ(ArtOf(&image), (Art{"#."}));
}

// -- Pixels ---------------------------------------------------------------------------------

const Art kSample = {"#.........#.#.#.#..#", ".##......#....##...#", "..#.#.#.#.#.#.#.#.#.", "###################."};

// The same art must come back from each storage form, whatever the row order and whichever bit
// value means foreground. At 20 pixels a row fills two bytes and half of a third, so partly used
// bytes and row padding are covered too.
TEST(ITarvelBWImagePixels, EveryStorageFormReadsBackTheArt) {
  for (const TDIBForm& form : kDIBForms) {
    SCOPED_TRACE(form.name);
    auto image = MakeImage(kSample, form);
    EXPECT_EQ(ArtOf(image.get()), kSample);
    // The background is zero exactly when the foreground is stored as one, so the form's flag
    // gives the expected answer directly.
    EXPECT_EQ(image->GetBkIsZero(), form.foregroundIsOne ? kOk : kNo);
    int32_t width = 0;
    int32_t height = 0;
    EXPECT_EQ(image->GetWidth(&width), kOk);
    EXPECT_EQ(image->GetHeight(&height), kOk);
    EXPECT_EQ(width, 20);
    EXPECT_EQ(height, 4);
  }
}

// Compares the whole block byte by byte, so a write that spills into a neighbouring pixel, the
// padding, the colour table or the header is noticed.
TEST(ITarvelBWImagePixels, SetPixelChangesExactlyTheBitOfThatPixel) {
  for (const TDIBForm& form : kDIBForms) {
    SCOPED_TRACE(form.name);
    Win32::HGLOBAL dib = MakeDIB(kSample, form);
    ITarvelBWImageImp image;
    ASSERT_EQ(image.SetHDIB(dib, /*owned=*/0), kOk);
    // This is a second lock beside the image's own. It gives a view of the memory the image writes
    // to, so changes show up through this pointer without locking again.
    const auto* block = static_cast<const uint8_t*>(Win32::GlobalLock(dib));
    const std::vector<uint8_t> before(block, block + Win32::GlobalSize(dib));
    // (11, 1) is background: its bit is 0x10 of byte 1 of picture row 1, stored second from the
    // bottom in a bottom-up DIB of four rows (4 bytes each).
    ASSERT_EQ(image.SetPixel(11, 1, 1), kOk);
    // Row 1 of four is stored as row 2 when bottom-up, giving byte 48 + 4 * 2 + 1 = 57, and as row
    // 1 when top-down, giving 53. Column 11 is bit 3 from the left of byte 1, hence 0x80 >> 3 =
    // 0x10.
    const size_t offset = 48 + 4 * (form.bottomUp ? 2 : 1) + 1;
    for (size_t i = 0; i < before.size(); ++i) {
      // Exclusive-or serves both polarities: turning a background pixel into foreground flips its
      // bit, be it from 0 to 1 or from 1 to 0.
      EXPECT_EQ(block[i], i == offset ? (before[i] ^ 0x10) : before[i]) << "byte " << i;
    }
    EXPECT_EQ(image.GetPixel(11, 1), kOk);
    const T_IPOINT2D p{11, 1};
    ASSERT_EQ(image.SetPixelEx(&p, 0), kOk);
    EXPECT_EQ(image.GetPixelEx(&p), kNo);
    // Setting the pixel back to background must restore the block to the last byte.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), block));
    Win32::GlobalUnlock(dib);
    // The image has to let go first, because it still holds its lock on the block that is freed
    // next.
    image.SetHDIB(nullptr, 0);
    Win32::GlobalFree(dib);
  }
}

// Swapping changes how the bits are read and not the bits. After the first swap the art is \".#\",
// \"#.\"; setting (0, 0) makes it \"##\", \"#.\"; swapping back turns each pixel over and leaves
// (1, 1) alone as foreground.
TEST(ITarvelBWImagePixels, SetBkIsZeroSwapsForegroundAndBackground) {
  auto image = MakeImage({"#.", ".#"});
  ASSERT_EQ(image->SetBkIsZero(0), kOk);
  EXPECT_EQ(image->GetBkIsZero(), kNo);
  EXPECT_EQ(ArtOf(image.get()), (Art{".#", "#."}));
  image->SetPixel(0, 0, 1);
  image->SetBkIsZero(1);
  EXPECT_EQ(ArtOf(image.get()), (Art{"..", ".#"}));
}

// Keeps two refusals apart: kInvalidArg for a bad position or null pointer on an image that has a
// DIB, kFailed for an image that has none.
TEST(ITarvelBWImagePixels, OutsideTheImageOrWithoutADIBNothingIsTouched) {
  auto image = MakeImage({"##", "##"});
  ITarvelBWImageImp empty;
  // One step beyond each of the four edges, where an off-by-one would show, and the extreme
  // integers, where careless index arithmetic would overflow.
  const T_IPOINT2D outside[] = {{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {INT32_MIN, INT32_MAX}};
  uint16_t word = 7;
  for (const T_IPOINT2D& p : outside) {
    SCOPED_TRACE(Testing::ToString(p));
    EXPECT_EQ(image->GetPixel(p.x, p.y), kInvalidArg);
    EXPECT_EQ(image->GetPixelEx(&p), kInvalidArg);
    EXPECT_EQ(image->SetPixel(p.x, p.y, 0), kInvalidArg);
    EXPECT_EQ(image->SetPixelEx(&p, 0), kInvalidArg);
    EXPECT_EQ(image->GetPSWEx(p.x, p.y, &word), kInvalidArg);
    // GetPSWEx clears the word even when it refuses the position, so a caller that ignores the
    // answer sees no neighbours.
    EXPECT_EQ(word, 0);
    word = 7;
    EXPECT_EQ(image->GetPSW(p.x, p.y, &word), kOk); // any position is allowed: outside is background
    EXPECT_EQ(word, 0);
  }
  // None of the refused writes above may have landed in some other pixel, for instance by x = 2
  // wrapping into the next row.
  EXPECT_EQ(ArtOf(image.get()), (Art{"##", "##"}));
  EXPECT_EQ(image->GetPixelEx(nullptr), kInvalidArg);
  EXPECT_EQ(image->SetPixelEx(nullptr, 1), kInvalidArg);
  EXPECT_EQ(image->GetPSW(0, 0, nullptr), kInvalidArg);
  EXPECT_EQ(image->GetPSWEx(0, 0, nullptr), kInvalidArg);
  EXPECT_EQ(image->GetHDIB(nullptr), kInvalidArg);
  EXPECT_EQ(image->GetWidth(nullptr), kInvalidArg);
  EXPECT_EQ(image->GetHeight(nullptr), kInvalidArg);

  EXPECT_EQ(empty.GetPixel(0, 0), kFailed);
  EXPECT_EQ(empty.SetPixel(0, 0, 1), kFailed);
  EXPECT_EQ(empty.GetPSW(0, 0, &word), kFailed);
  EXPECT_EQ(empty.GetPSWEx(0, 0, &word), kFailed);
  // The chain and the database passed here are valid objects, so the missing DIB is what is left
  // to cause kFailed.
  auto chain = MakeChain({0, 0}, "0");
  EXPECT_EQ(empty.AcquireChainAt(0, 0, nullptr, chain.get()), kFailed);
  EXPECT_EQ(empty.CancelOrDrawChain(chain.get(), 0), kFailed);
  ITarvelChainDBImp db;
  EXPECT_EQ(empty.AcquireChainsByROI(nullptr, &db), kFailed);
}

// The word built from the art alone, pixel by pixel.
uint16_t WordFromArt(const Art& art, int32_t x, int32_t y) {
  // The range tests come first and short-circuit, so the art is never indexed outside. Positions
  // beyond the border count as background, which is the rule the image has to follow as well. All
  // rows are taken to be as wide as the first.
  auto at = [&](int32_t px, int32_t py) {
    return py >= 0 && py < static_cast<int32_t>(art.size()) && px >= 0 &&
           px < static_cast<int32_t>(art[0].size()) && art[static_cast<size_t>(py)][static_cast<size_t>(px)] == '#';
  };
  struct Bit {
    int32_t dx, dy;
    uint16_t bit;
  };
  // Rows are counted downwards, so north is dy = -1. Each bit is paired with its offset by name,
  // which keeps this reference independent of how the image assembles its word.
  const Bit bits[9] = {{1, -1, kPswNorthEast}, {0, -1, kPswNorth}, {-1, -1, kPswNorthWest},
                       {1, 1, kPswSouthEast},  {0, 1, kPswSouth},  {-1, 1, kPswSouthWest},
                       {1, 0, kPswEast},       {0, 0, kPswCentre}, {-1, 0, kPswWest}};
  uint16_t word = 0;
  for (const Bit& b : bits) {
    if (at(x + b.dx, y + b.dy)) word |= b.bit;
  }
  return word;
}

// Widths 1 to 19 place the three-pixel window at all positions relative to a byte boundary and end
// rows both on a boundary (8, 16) and one pixel past it (9, 17). With three rows, the top and
// bottom ones also look beyond the image.
TEST(ITarvelBWImagePSW, BothWordsMatchTheNeighbourhoodOnRandomImagesOfEveryWidth) {
  // The fixed seed makes a failure repeatable.
  std::mt19937 random(15);
  for (int32_t width = 1; width <= 19; ++width) {
    for (const TDIBForm& form : kDIBForms) {
      Art art(3, std::string(static_cast<size_t>(width), '.'));
      for (auto& row : art) {
        for (char& c : row) c = random() % 2 ? '#' : '.';
      }
      auto image = MakeImage(art, form);
      for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < width; ++x) {
          const uint16_t expected = WordFromArt(art, x, y);
          uint16_t ex = 0;
          uint16_t plain = 0;
          ASSERT_EQ(image->GetPSWEx(x, y, &ex), kOk);
          ASSERT_EQ(image->GetPSW(x, y, &plain), kOk);
          ASSERT_EQ(ex, expected) << form.name << " width " << width << " at " << x << ", " << y;
          // This is where the two calls differ: GetPSW answers 0 for a background pixel whatever
          // surrounds it, while GetPSWEx reports the neighbours regardless of the centre.
          ASSERT_EQ(plain, (expected & kPswCentre) ? expected : 0) << form.name << " at " << x << ", " << y;
        }
      }
    }
  }
}

// -- Tracing at a point ---------------------------------------------------------------------

TEST(ITarvelBWImageAcquireChainAt, TracesTheLineThroughThePixel) {
  struct Case {
    const char* name;
    Art art;
    T_IPOINT2D at;
    int32_t answer;
    T_IPOINT2D start;
    // Digits are directions in eighths of a turn, counter-clockwise from 0 for east: 2 is north, 4
    // west, 6 south. So \"70\" from (0, 0) goes south-east to (1, 1) and then east to (2, 1).
    const char* steps;
  };
  const Art line5 = {"........", "........", "........", "..#####.", "........"};
  const Art diamond = {"..#..", ".#.#.", "#...#", ".#.#.", "..#.."};
  const Art threeArms = {"#...#", ".#.#.", "..#..", "..#..", "..#.."};
  const Case cases[] = {
      // West comes before east, so the walk finds the west end first and the chain runs east.
      {"InsideAHorizontalLine", line5, {4, 3}, kOk, {2, 3}, "0000"},
      // From an end the only neighbour leads to the other end, where the chain starts.
      {"AtTheWestEnd", line5, {2, 3}, kOk, {6, 3}, "4444"},
      {"TwoPixels", {"....", ".##.", "...."}, {1, 1}, kOk, {2, 1}, "4"},
      {"Vertical", {".#", ".#", ".#"}, {1, 1}, kOk, {1, 2}, "22"},
      {"Bend", {"#...", ".##.", "...."}, {1, 1}, kOk, {0, 0}, "70"},
      // A ring starts at the pixel before the start of the walk and ends there again.
      {"Ring", diamond, {2, 0}, kOk, {1, 1}, "57711335"},
      {"IsolatedPixel", {"...", ".#.", "..."}, {1, 1}, kNo, {0, 0}, ""},
      {"Background", line5, {1, 3}, kNo, {0, 0}, ""},
      {"Junction", threeArms, {2, 2}, kNo, {0, 0}, ""},
      // The walk stops at the junction and includes it.
      {"ArmOfAJunction", threeArms, {1, 1}, kOk, {2, 2}, "33"},
      {"StemOfAJunction", threeArms, {2, 4}, kOk, {2, 2}, "66"},
  };
  for (const Case& c : cases) {
    for (const TDIBForm& form : kDIBForms) {
      SCOPED_TRACE(std::string(c.name) + " " + form.name);
      auto image = MakeImage(c.art, form);
      // The chain begins with foreign content, so steps left over from before the call would show
      // up in the comparison.
      auto chain = MakeChain({9, 9}, "01");
      ASSERT_EQ(image->AcquireChainAt(c.at.x, c.at.y, nullptr, chain.get()), c.answer);
      EXPECT_EQ(StepsOf(chain.get()), c.steps); // cleared first, whatever the answer
      // On kNo there is no path, so no start point is checked.
      if (c.answer != kOk) continue;
      const auto points = PointsOf(chain.get());
      EXPECT_EQ(points.front(), c.start);
      if (std::string(c.name) == "Ring") {
        EXPECT_EQ(points.back(), points.front());
      }
      EXPECT_EQ(ArtOf(image.get()), c.art); // tracing alone changes nothing
    }
  }
}

TEST(ITarvelBWImageAcquireChainAt, StaysInsideTheRectangle) {
  // A line bent at (2, 2): with the rectangle ending at row 2, the pixel's first neighbour (south-east)
  // lies outside, and the chain follows the line upwards from it.
  const Art bent = {"..#.", "..#.", "..#.", "...#"};
  auto image = MakeImage(bent);
  auto chain = MakeChain({0, 0}, "");
  // Corners count as inside: this covers columns 0 to 3 and rows 0 to 2.
  const T_IRECT2D topRows{3, 2, 0, 0}; // corners in either order
  ASSERT_EQ(image->AcquireChainAt(2, 2, &topRows, chain.get()), kOk);
  EXPECT_EQ(PointsOf(chain.get()).front(), (T_IPOINT2D{2, 2}));
  EXPECT_EQ(StepsOf(chain.get()), "22");
  // Asking from the middle of the line must give the same chain as asking from its lower end.
  ASSERT_EQ(image->AcquireChainAt(2, 1, &topRows, chain.get()), kOk);
  EXPECT_EQ(PointsOf(chain.get()).front(), (T_IPOINT2D{2, 2}));
  EXPECT_EQ(StepsOf(chain.get()), "22");

  // Only rows 0 and 1 remain after clipping, so the line is cut to (2, 1) and (2, 0), a single
  // step north.
  const T_IRECT2D beyond{-5, -5, 100, 1}; // clipped to the image
  ASSERT_EQ(image->AcquireChainAt(2, 1, &beyond, chain.get()), kOk);
  EXPECT_EQ(StepsOf(chain.get()), "2");
  // The pixel is foreground and within the image, so this is kNo and not kInvalidArg; that code is
  // kept for positions outside the image.
  EXPECT_EQ(image->AcquireChainAt(3, 3, &beyond, chain.get()), kNo); // outside the rectangle
  EXPECT_EQ(StepsOf(chain.get()), "");
}

TEST(ITarvelBWImageAcquireChainAt, RefusesNullChainsAndPositionsOutsideTheImage) {
  auto image = MakeImage({".##."});
  auto chain = MakeChain({0, 0}, "0");
  EXPECT_EQ(image->AcquireChainAt(1, 0, nullptr, nullptr), kInvalidArg);
  EXPECT_EQ(image->AcquireChainAt(4, 0, nullptr, chain.get()), kInvalidArg);
  EXPECT_EQ(image->AcquireChainAt(1, -1, nullptr, chain.get()), kInvalidArg);
  // The refused positions still emptied the chain, which held one step before.
  EXPECT_EQ(StepsOf(chain.get()), "");
}

// The chain is filled through its interface, and its earlier start and steps must be replaced
// rather than extended.
TEST(ITarvelBWImageAcquireChainAt, FillsAForeignChainThroughItsInterface) {
  auto image = MakeImage({"###"});
  Testing::TForwardingChain chain({7, 7}, "44");
  ASSERT_EQ(image->AcquireChainAt(1, 0, nullptr, &chain), kOk);
  EXPECT_EQ(PointsOf(&chain).front(), (T_IPOINT2D{0, 0}));
  EXPECT_EQ(StepsOf(&chain), "00");
}

TEST(ITarvelBWImageAllocChain, AnswersNewObjectsAndRefusesNullOuts) {
  ITarvelBWImageImp image;
  ITarvelChain* chain = nullptr;
  ITarvelChainDB* db = nullptr;
  ASSERT_EQ(image.AllocChain(&chain), kOk);
  ASSERT_EQ(image.AllocChainDB(&db), kOk);
  EXPECT_EQ(chain->IsClosed(), kNo);
  uint32_t count = 9;
  db->GetChainCount(&count);
  EXPECT_EQ(count, 0u);
  Fundal::StdClassFree(chain);
  Fundal::StdClassFree(db);
  EXPECT_EQ(image.AllocChain(nullptr), kInvalidArg);
  EXPECT_EQ(image.AllocChainDB(nullptr), kInvalidArg);
  // A failed allocation must also leave null in the out pointer. The lambda turns an error that
  // comes with a non-null pointer into kFailed, so that this does not pass for a proper failure
  // answer.
  Fundal::Testing::ExpectFailureAnswersWhenNewFails([&] {
    const int32_t code = image.AllocChain(&chain);
    if (code != kOk && chain != nullptr) return kFailed;
    Fundal::StdClassFree(chain);
    return code;
  });
  Fundal::Testing::ExpectFailureAnswersWhenNewFails([&] {
    const int32_t code = image.AllocChainDB(&db);
    if (code != kOk && db != nullptr) return kFailed;
    Fundal::StdClassFree(db);
    return code;
  });
}

// -- Tracing a rectangle --------------------------------------------------------------------

std::vector<Fundal::TOwnedPtr<ITarvelChain>> ChainsOf(ITarvelChainDB* db) {
  // The list keeps the database's order, so tests can tell which chain was found first. Each entry
  // holds its own reference.
  std::vector<Fundal::TOwnedPtr<ITarvelChain>> chains;
  uint32_t count = 0;
  db->GetChainCount(&count);
  for (uint32_t i = 0; i < count; ++i) {
    ITarvelChain* chain = nullptr;
    db->GetChain(i, &chain);
    chains.emplace_back(chain); // takes over the reference GetChain added
  }
  return chains;
}

// Shows how a junction is used up: \"33\" from (2, 2) takes (1, 1) and (0, 0), after which
// \"2211\" from (2, 4) passes through (2, 2) to (4, 0). The junction belongs to both chains, and
// the lone pixel at (6, 3) to none.
TEST(ITarvelBWImageAcquireChainsByROI, ThreeArmsGiveTwoChainsAndAnIsolatedPixelStays) {
  const Art art = {"#...#..", ".#.#...", "..#....", "..#...#", "..#...."};
  for (const TDIBForm& form : kDIBForms) {
    SCOPED_TRACE(form.name);
    auto image = MakeImage(art, form);
    ITarvelChainDBImp db;
    ASSERT_EQ(image->AcquireChainsByROI(nullptr, &db), kOk);
    const auto chains = ChainsOf(&db);
    // An assertion that ends the test, because the lines below index both chains.
    ASSERT_EQ(chains.size(), 2u);
    // The north-west arm is met first and ends at the junction, which stays while it has three
    // neighbours; then the other two arms run through it as one chain.
    EXPECT_EQ(PointsOf(chains[0].get()).front(), (T_IPOINT2D{2, 2}));
    EXPECT_EQ(StepsOf(chains[0].get()), "33");
    EXPECT_EQ(PointsOf(chains[1].get()).front(), (T_IPOINT2D{2, 4}));
    EXPECT_EQ(StepsOf(chains[1].get()), "2211");
    EXPECT_EQ(ArtOf(image.get()), (Art{".......", ".......", ".......", "......#", "......."}));
    // Two holders give a count of 1, so the count is that of references beyond the first.
    EXPECT_EQ(chains[0]->GetRefCount(), 1u); // the database's reference and the test's
  }
}

TEST(ITarvelBWImageAcquireChainsByROI, ARingIsOneClosedPathAndTheImageIsLeftEmpty) {
  auto image = MakeImage({"..#..", ".#.#.", "#...#", ".#.#.", "..#.."});
  ITarvelChainDBImp db;
  ASSERT_EQ(image->AcquireChainsByROI(nullptr, &db), kOk);
  const auto chains = ChainsOf(&db);
  ASSERT_EQ(chains.size(), 1u);
  const auto points = PointsOf(chains[0].get());
  // The ring has eight pixels; the ninth point is the first one repeated to close the path.
  EXPECT_EQ(points.size(), 9u);
  EXPECT_EQ(points.front(), points.back());
  EXPECT_EQ(ArtOf(image.get()), (Art(5, ".....")));
}

TEST(ITarvelBWImageAcquireChainsByROI, RefusesANullDatabase) {
  auto image = MakeImage({"##"});
  EXPECT_EQ(image->AcquireChainsByROI(nullptr, nullptr), kInvalidArg);
  // The refusal has to come before any pixel is erased, since there would be nowhere to keep the
  // chain.
  EXPECT_EQ(ArtOf(image.get()), (Art{"##"}));
}

// Draws a random polyline of digital straight lines into the art.
void DrawPolyline(Art& art, std::mt19937& random) {
  const auto width = static_cast<int32_t>(art[0].size());
  const auto height = static_cast<int32_t>(art.size());
  T_IPOINT2D p{static_cast<int32_t>(random() % width), static_cast<int32_t>(random() % height)};
  for (int segment = 0; segment < 3; ++segment) {
    const T_IPOINT2D to{static_cast<int32_t>(random() % width), static_cast<int32_t>(random() % height)};
    // In the 30 x 24 art a line spans at most 29 columns and 23 rows, so even a separate step for
    // each column and row, 52 in all, fits into 64.
    std::vector<uint32_t> steps(64);
    uint32_t count = 0;
    LinearStepsDDA(&p, &to, steps.data(), &count);
    // Marks the start on its own, so a segment whose two ends fall on the same pixel still draws a
    // dot.
    art[static_cast<size_t>(p.y)][static_cast<size_t>(p.x)] = '#';
    for (uint32_t i = 0; i < count; ++i) {
      // The point is moved in place, so the next segment goes on from where this one stopped and
      // the polyline stays connected.
      RelStep(&p, steps[i]);
      art[static_cast<size_t>(p.y)][static_cast<size_t>(p.x)] = '#';
    }
  }
}

// Checks on random drawings what must hold for any input: chains run through foreground inside the
// rectangle, and together with the pixels left they give back the drawing exactly.
TEST(ITarvelBWImageAcquireChainsByROI, ChainsFollowTheDrawingAndWithWhatStaysMakeUpItsForeground) {
  std::mt19937 random(42);
  for (int trial = 0; trial < 120; ++trial) {
    Art art(24, std::string(30, '.'));
    const int lines = 1 + trial % 4;
    for (int i = 0; i < lines; ++i) DrawPolyline(art, random);
    const bool whole = trial % 3 != 0;
    // Drawn even when the whole image is traced, so the random sequence does not depend on that
    // choice. Values inside braces are evaluated left to right, which keeps the order fixed across
    // compilers.
    T_IRECT2D rect{static_cast<int32_t>(random() % 30), static_cast<int32_t>(random() % 24),
                   static_cast<int32_t>(random() % 30), static_cast<int32_t>(random() % 24)};
    // The random corners may come in either order, so they are sorted here for the test's own idea
    // of inside, borders included.
    const int32_t x0 = std::min(rect.xMin, rect.xMax), x1 = std::max(rect.xMin, rect.xMax);
    const int32_t y0 = std::min(rect.yMin, rect.yMax), y1 = std::max(rect.yMin, rect.yMax);
    auto inside = [&](const T_IPOINT2D& p) { return whole || (p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1); };
    const TDIBForm& form = kDIBForms[trial % 4];
    SCOPED_TRACE("trial " + std::to_string(trial));

    auto image = MakeImage(art, form);
    ITarvelChainDBImp db;
    ASSERT_EQ(image->AcquireChainsByROI(whole ? nullptr : &rect, &db), kOk);
    const Art left = ArtOf(image.get());
    // Starts from the pixels left behind and gains those of the chains; being equal to the art
    // then means that no pixel was lost and none was invented.
    Art covered = left;
    for (const auto& chain : ChainsOf(&db)) {
      const auto points = PointsOf(chain.get());
      // A chain has at least one step; single pixels without a neighbour are left in the image
      // instead.
      ASSERT_GE(points.size(), 2u);
      for (size_t i = 0; i < points.size(); ++i) {
        const T_IPOINT2D& p = points[i];
        ASSERT_TRUE(inside(p)) << Testing::ToString(p);
        ASSERT_EQ(art[static_cast<size_t>(p.y)][static_cast<size_t>(p.x)], '#') << Testing::ToString(p);
        covered[static_cast<size_t>(p.y)][static_cast<size_t>(p.x)] = '#';
        // Only a chain's two ends can stay behind (when they still join three or more pixels).
        if (i != 0 && i + 1 != points.size()) {
          EXPECT_EQ(left[static_cast<size_t>(p.y)][static_cast<size_t>(p.x)], '.') << Testing::ToString(p);
        }
      }
    }
    EXPECT_EQ(covered, art);
    // Pixels outside the rectangle must be untouched, even where a traced line crosses its border.
    for (size_t y = 0; y < art.size(); ++y) {
      for (size_t x = 0; x < art[y].size(); ++x) {
        if (!inside({static_cast<int32_t>(x), static_cast<int32_t>(y)})) {
          ASSERT_EQ(left[y][x], art[y][x]) << x << ", " << y;
        }
      }
    }
  }
}

// Lets the first allocation fail, then the second and so on until a run gets through. Whichever
// one fails, a pixel must not be gone from the image without being in a chain of the database.
TEST(ITarvelBWImageAcquireChainsByROI, FailedAllocationsKeepEveryPixelInTheImageOrInTheDatabase) {
  // Five upright pairs and one row of ten give six separate chains, so failures can strike before,
  // between and after chains already stored.
  const Art art = {"#.#.#.#.#.", "#.#.#.#.#.", "..........", "##########"};
  // Both hooks: operator new (chains, steps) and the guarded allocations (the database's list).
  struct Hook {
    const char* name;
    void (*arm)(uint32_t);
  };
  for (const Hook& hook : {Hook{"new", &Fundal::Testing::FailNthNew}, Hook{"guarded", &Fundal::FailNthAllocation}}) {
    for (uint32_t k = 1; k < 1000; ++k) {
      SCOPED_TRACE(std::string(hook.name) + " allocation " + std::to_string(k));
      // Image and database are built before the hook is armed, so the count covers just the
      // allocations of the traced call.
      auto image = MakeImage(art);
      ITarvelChainDBImp db;
      hook.arm(k);
      const int32_t code = image->AcquireChainsByROI(nullptr, &db);
      // Disarmed before the checks, which allocate memory themselves.
      hook.arm(0);
      Art covered = ArtOf(image.get());
      for (const auto& chain : ChainsOf(&db)) {
        for (const T_IPOINT2D& p : PointsOf(chain.get())) covered[static_cast<size_t>(p.y)][static_cast<size_t>(p.x)] = '#';
      }
      EXPECT_EQ(covered, art);
      // Success means that the call needed fewer than k allocations, so the failure points of this
      // hook are used up.
      if (code == kOk) break;
      ASSERT_EQ(code, kOutOfMemory);
    }
  }
}

// -- Erasing and drawing ----------------------------------------------------------------------

TEST(ITarvelBWImageCancelOrDrawChain, DrawsAndErasesThePixelsInsideTheImage) {
  auto image = MakeImage(Art(4, "......"));
  // Runs from inside the image out of it and back.
  auto chain = MakeChain({1, 1}, "0000007744444");
  ASSERT_EQ(image->CancelOrDrawChain(chain.get(), 0), kOk);
  EXPECT_EQ(ArtOf(image.get()), (Art{"......", ".#####", "......", "....##"}));
  // The additional bit 0x10 must not keep the erase flag from being seen.
  ASSERT_EQ(image->CancelOrDrawChain(chain.get(), kChainErase | 0x10), kOk);
  EXPECT_EQ(ArtOf(image.get()), Art(4, "......"));
  EXPECT_EQ(image->CancelOrDrawChain(nullptr, 0), kInvalidArg);
}

TEST(ITarvelBWImageCancelOrDrawChain, EndsJoiningThreeOrMorePixelsStay) {
  struct Case {
    const char* name;
    Art art;
    T_IPOINT2D start;
    const char* steps;
    Art after;
  };
  // The neighbours are counted as the erasing goes.
  const Art threeArms = {"#.#", ".#.", ".#.", ".#."};
  // The pixel (1, 1) shows the effect of order. As the start it is judged while it has three
  // neighbours and stays. As the end it is judged after (1, 2) is gone: two neighbours are left
  // and it goes, unless (0, 2) is a third. Inside a chain no count is made, so the junction is
  // erased.
  const Case cases[] = {
      {"StartAtAJunctionStays", threeArms, {1, 1}, "66", {"#.#", ".#.", "...", "..."}},
      {"EndAtAJunctionLeftWithTwoGoes", threeArms, {1, 3}, "22", {"#.#", "...", "...", "..."}},
      {"EndAtAJunctionLeftWithThreeStays", {"#.#", ".#.", "##.", ".#."}, {1, 3}, "22", {"#.#", ".#.", "#..", "..."}},
      {"JunctionInsideIsErased", threeArms, {0, 0}, "766", {"..#", "...", "...", "..."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = MakeImage(c.art);
    auto chain = MakeChain(c.start, c.steps);
    ASSERT_EQ(image->CancelOrDrawChain(chain.get(), kChainErase), kOk);
    EXPECT_EQ(ArtOf(image.get()), c.after);
  }
}

// Erasing must work through the chain's interface as well. Neither end joins three pixels, so the
// whole line goes.
TEST(ITarvelBWImageCancelOrDrawChain, ErasesAForeignChain) {
  auto image = MakeImage({"###"});
  Testing::TForwardingChain chain({0, 0}, "00");
  ASSERT_EQ(image->CancelOrDrawChain(&chain, kChainErase), kOk);
  EXPECT_EQ(ArtOf(image.get()), (Art{"..."}));
}

} // namespace
} // namespace Tarvel3
