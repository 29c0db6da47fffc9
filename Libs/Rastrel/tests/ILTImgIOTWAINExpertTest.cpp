// Acquisition through the provider's TWAIN expert on SANE's test backend: the images hold the scanned
// pixels at the scan's resolution, a cancel answers 1 and failures 2, and the expert's own settings.
#include "Rastrel/ILTImgIOTWAINExpertImp.h"

#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Rastrel/ILTImgIOProviderImp.h"
#include "Scanner/Scanner.h"
#include "Scanner/testing/SaneTestBackend.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Pixora {
namespace {

using namespace Fundal;
using Scanner::Testing::TOptionSetting;
using Scanner::Testing::TSaneConfig;
using Scanner::Testing::TScriptedDialogs;
using TOptions = std::vector<TOptionSetting>;

// An initialised provider and a TWAIN expert of it.
struct TAcquisition {
  // The checks here are EXPECT and not ASSERT, because a fatal assertion returns from its function
  // and cannot be used in a constructor.
  TAcquisition() {
    EXPECT_EQ(provider.Initialize("/opt/ortivex"), kOk);
    IImgIOTWAINExpert* made = nullptr;
    EXPECT_EQ(provider.GetTWAINExpert(&made), kOk);
    twain.reset(made);
  }
  ILTImgIOProviderImp provider;
  // Declared after the provider and so destroyed before it: the TWAIN expert gives back its
  // reference while the provider still exists.
  TOwnedPtr<IImgIOTWAINExpert> twain;
};

// The length leaves out the closing zero: "TWAIN Acquire" is 13 characters. Either pointer may be
// null when the caller wants only the other value, but not both.
TEST(GetApplicationName, NewExpertAnswersTwainAcquire) {
  TAcquisition a;
  char name[kTWAINAppNameSize] = {};
  uint32_t length = 0;
  EXPECT_EQ(a.twain->GetApplicationName(name, &length), kOk);
  EXPECT_STREQ(name, "TWAIN Acquire");
  EXPECT_EQ(length, 13u);
  length = 0;
  EXPECT_EQ(a.twain->GetApplicationName(nullptr, &length), kOk);
  EXPECT_EQ(length, 13u);
  EXPECT_EQ(a.twain->GetApplicationName(nullptr, nullptr), kInvalidArg);
}

// A name that is too long is not an error: SetApplicationName answers kOk and keeps the first 63
// of the 100 characters, and the length read back is that of the stored name.
TEST(SetApplicationName, KeepsTheFirst63Characters) {
  TAcquisition a;
  const std::string longName(100, 'n');
  EXPECT_EQ(a.twain->SetApplicationName(longName.c_str()), kOk);
  char name[kTWAINAppNameSize] = {};
  uint32_t length = 0;
  EXPECT_EQ(a.twain->GetApplicationName(name, &length), kOk);
  EXPECT_EQ(std::string(name), longName.substr(0, 63));
  EXPECT_EQ(length, 63u);
  EXPECT_EQ(a.twain->SetApplicationName(nullptr), kInvalidArg);
  EXPECT_EQ(a.twain->SetApplicationName("Ortivex"), kOk);
  EXPECT_EQ(a.twain->GetApplicationName(name, nullptr), kOk);
  EXPECT_STREQ(name, "Ortivex");
}

TEST(SetMainWindowRef, HoldsAPointerSizedHandle) {
  TAcquisition a;
  // Starts at 1, so that the 0 read from a new expert is seen to have been written.
  uintptr_t window = 1;
  EXPECT_EQ(a.twain->GetMainWindowRef(&window), kOk);
  EXPECT_EQ(window, 0u);
  // The value needs more than 32 bits; a handle squeezed through a 32-bit field on the way would
  // come back changed.
  const auto handle = static_cast<uintptr_t>(0x7FFF12345678u);
  EXPECT_EQ(a.twain->SetMainWindowRef(handle), kOk);
  EXPECT_EQ(a.twain->GetMainWindowRef(&window), kOk);
  EXPECT_EQ(window, handle);
  EXPECT_EQ(a.twain->GetMainWindowRef(nullptr), kInvalidArg);
}

// One scan setting and the depth the acquired image must have, which need not be the depth of the
// scan.
struct TImageCase {
  const char* name;
  TOptions options;
  uint32_t bitsPerPixel;
};

TEST(Acquire, ImageHoldsTheScannedPixelsAndResolution) {
  TSaneConfig config;
  // The images come in two depths only: 16-bit colour samples are brought down to 24 bits per
  // pixel, and 1-bit line art is widened to 8.
  const TImageCase cases[] = {
      {"ColorGrid", {{"mode", "Color"}, {"test-picture", "Grid"}, {"resolution", "40"}}, 24},
      {"ColorPattern16", {{"mode", "Color"}, {"depth", "16"}, {"test-picture", "Color pattern"}, {"resolution", "30"}}, 24},
      {"GrayPattern", {{"mode", "Gray"}, {"test-picture", "Color pattern"}, {"resolution", "40"}}, 8},
      {"Lineart", {{"mode", "Gray"}, {"depth", "1"}, {"test-picture", "Grid"}, {"resolution", "35"}}, 8},
  };
  TAcquisition a;
  for (const TImageCase& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedDialogs dialogs(c.options);
    IRasterImage* acquired = nullptr;
    ASSERT_EQ(a.twain->Acquire(&acquired), kOk);
    const TOwnedPtr<IRasterImage> image(acquired);
    // A second scan, taken straight from the scanner layer while the same scripted options are in
    // force, serves as the reference. That works because the backend's test pictures are the same
    // on every scan.
    Scanner::TScannedImage scan;
    ASSERT_EQ(Scanner::Acquire({}, &scan), kOk);

    uint32_t width = 0, height = 0, bits = 0, dpi = 0;
    EXPECT_EQ(image->GetDimensions(&width, &height), kOk);
    EXPECT_EQ(width, scan.width);
    EXPECT_EQ(height, scan.height);
    EXPECT_EQ(image->GetBPP(&bits), kOk);
    EXPECT_EQ(bits, c.bitsPerPixel);
    EXPECT_EQ(image->GetHorzDPI(&dpi), kOk);
    EXPECT_EQ(dpi, scan.dotsPerInch);
    EXPECT_EQ(image->GetVertDPI(&dpi), kOk);
    EXPECT_EQ(dpi, scan.dotsPerInch);
    uint32_t mismatches = 0;
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        RGBCOLOR pixel{};
        ASSERT_EQ(image->GetPixelRGB(x, y, &pixel), kOk);
        // Samples lie side by side in the row: with 3 channels, pixel 5 starts at offset 15. A
        // grey scan has one sample per pixel, which must then appear as red, green and blue alike.
        const uint8_t* sample = scan.Row(y) + size_t{x} * scan.channels;
        const uint8_t red = sample[0], green = sample[scan.channels == 3 ? 1 : 0], blue = sample[scan.channels == 3 ? 2 : 0];
        // Differences are counted and checked once per image, so that a wrong picture gives one
        // failure instead of one for each pixel.
        mismatches += pixel.red != red || pixel.green != green || pixel.blue != blue;
      }
    }
    EXPECT_EQ(mismatches, 0u);
    // Bound to the provider's expert.
    auto* imp = static_cast<ILTRasterImageImp*>(image->CastTo(&ILTRasterImageImp::ImpClassID));
    ASSERT_NE(imp, nullptr);
    IImgIOExpert* expert = nullptr;
    ASSERT_EQ(a.provider.GetExpert(&expert), kOk);
    EXPECT_EQ(imp->Expert(), expert);
    // GetExpert added a reference for the caller; it is given back in each round, since no smart
    // pointer holds it here.
    expert->Release();
  }
}

// Both settings are made on the TWAIN expert before Acquire and have to reach the scan dialog, the
// window as its parent and the name as its title.
TEST(Acquire, DialogsGetTheMainWindowAndTheApplicationName) {
  TSaneConfig config;
  TAcquisition a;
  a.twain->SetMainWindowRef(0x4242);
  a.twain->SetApplicationName("Ortivex");
  TScriptedDialogs dialogs;
  IRasterImage* image = nullptr;
  ASSERT_EQ(a.twain->Acquire(&image), kOk);
  StdClassFree(image);
  EXPECT_EQ(dialogs.context.parentWindow, 0x4242u);
  EXPECT_EQ(dialogs.context.title, "Ortivex");
}

// A user's cancel answers 1, so that the caller tells it from a failure (2).
TEST(Acquire, CancelAnswersNoAndFailuresFailed) {
  TSaneConfig config;
  TAcquisition a;
  struct TCase {
    const char* name;
    TOptions options;
    int32_t dialogAnswer;
    int32_t expected;
  };
  // A cancel can come from two places, the dialog's own answer or the device during reading, and
  // both must end in kNo. In the other rows the dialog is accepted and the device then breaks off,
  // which is a failure.
  const TCase cases[] = {
      {"CancelInTheDialog", {}, kNo, kNo},
      {"CancelAtTheDevice", {{"read-return-value", "SANE_STATUS_CANCELLED"}}, kOk, kNo},
      {"PaperJam", {{"read-return-value", "SANE_STATUS_JAMMED"}}, kOk, kFailed},
      {"IoError", {{"read-return-value", "SANE_STATUS_IO_ERROR"}}, kOk, kFailed},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedDialogs dialogs(c.options, c.dialogAnswer);
    // Starts as a pointer that is not null, so the check below proves that Acquire clears the
    // result when it gives no image. It must never be followed.
    IRasterImage* image = reinterpret_cast<IRasterImage*>(uintptr_t{1});
    EXPECT_EQ(a.twain->Acquire(&image), c.expected);
    EXPECT_EQ(image, nullptr);
  }
  EXPECT_EQ(a.twain->Acquire(nullptr), kInvalidArg);
}

TEST(Acquire, WithoutScannersAnswersFailed) {
  TSaneConfig config("");
  TAcquisition a;
  IRasterImage* image = nullptr;
  EXPECT_EQ(a.twain->Acquire(&image), kFailed);
  EXPECT_EQ(image, nullptr);
}

TEST(Acquire, FailedAllocationsAnswerOutOfMemory) {
  TSaneConfig config;
  TAcquisition a;
  TScriptedDialogs dialogs;
  uint32_t failures = 0;
  // Each round lets a later allocation fail, until one round gets through without reaching the
  // failing one. The limit of 100 only keeps the loop finite.
  for (uint32_t n = 1; n < 100; ++n) {
    FailNthAllocation(n);
    IRasterImage* image = nullptr;
    const int32_t code = a.twain->Acquire(&image);
    // Switched off before anything else runs, or a failure meant for Acquire could strike the
    // test's own allocations.
    FailNthAllocation(0);
    // Owns the image of the round that succeeds, so that it is freed when the loop breaks.
    const TOwnedPtr<IRasterImage> held(image);
    if (code == kOk) break;
    ++failures;
    EXPECT_EQ(code, kOutOfMemory) << "allocation " << n;
    EXPECT_EQ(image, nullptr);
  }
  EXPECT_GE(failures, 2u); // the pixel block and the image
}

// The choice is kept by the scanner layer and outlasts the dialog. A cancelled selection also
// answers kOk and leaves the earlier device in place, so the return value does not tell whether
// the user chose.
TEST(DeviceSelect, AnswersOkAndTheChoiceHolds) {
  TSaneConfig config;
  TAcquisition a;
  {
    // The inner block ends this script before the cancelling one below is set up.
    TScriptedDialogs dialogs;
    dialogs.pick = "test:1";
    EXPECT_EQ(a.twain->DeviceSelect(), kOk);
  }
  EXPECT_EQ(Scanner::ChosenDevice(), "test:1");
  TScriptedDialogs cancelling({}, kNo);
  cancelling.pick = "test:0";
  EXPECT_EQ(a.twain->DeviceSelect(), kOk);
  EXPECT_EQ(Scanner::ChosenDevice(), "test:1");
}

TEST(GetTWAINExpert, HoldsTheExpertOnlyWhileAlive) {
  ILTImgIOProviderImp provider;
  IImgIOTWAINExpert* twain = reinterpret_cast<IImgIOTWAINExpert*>(uintptr_t{1});
  EXPECT_EQ(provider.GetTWAINExpert(nullptr), kInvalidArg);
  EXPECT_EQ(provider.GetTWAINExpert(&twain), kOutOfMemory); // before Initialize
  EXPECT_EQ(twain, nullptr);
  ASSERT_EQ(provider.Initialize("/opt/ortivex"), kOk);
  IImgIOExpert* expert = nullptr;
  ASSERT_EQ(provider.GetExpert(&expert), kOk);
  const TRefPtr<IImgIOExpert> held = TRefPtr<IImgIOExpert>::Adopt(expert);
  // Taken as a baseline, since the provider and the test already hold references; only the change
  // by one matters.
  const uint32_t references = expert->GetRefCount();
  ASSERT_EQ(provider.GetTWAINExpert(&twain), kOk);
  EXPECT_NE(twain->CastTo(&ILTImgIOTWAINExpertImp::ClassID), nullptr);
  EXPECT_EQ(expert->GetRefCount(), references + 1);
  StdClassFree(twain);
  EXPECT_EQ(expert->GetRefCount(), references);
}

TEST(IsTWAINAvailable, AnswersOkWhenTheScannerLibraryStarts) {
  TSaneConfig config;
  ILTImgIOProviderImp provider;
  EXPECT_EQ(provider.IsTWAINAvailable(), kOk);
}

TEST(TWAINCallBack, AnswersOne) { EXPECT_EQ(ILTImgIOTWAINExpertImp::TWAINCallBack(nullptr), 1); }

} // namespace
} // namespace Pixora
