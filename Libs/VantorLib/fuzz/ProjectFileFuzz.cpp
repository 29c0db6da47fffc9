// The project file parser on arbitrary bytes, and a save and reload of whatever it accepts.
//
// Checks: the answer is 0, 2, 10 or 30; the bytes read from a file through a buffer of a few bytes
// answer as when held whole; an accepted file saved, parsed again and saved again gives the same bytes
// both times (thumbnails decode to no image here, so none are saved).
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/testing/FuzzScratch.h"
#include "Pixora/IImgIOExpertImp.h"
#include "Streamel/IFIOIStreamImp.h"
#include "VantorLib/IVantorProjectImp.h"
#include "VantorLib/VantorPrjParse.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace OrtivexFuzz {

namespace {

using namespace VantorLib;
using Bytes = std::vector<uint8_t>;

const TPrjThumbnailDecoder kNoThumbnail = [](uint32_t, uint64_t, std::span<const uint8_t>,
                                             Pixora::IBaseImage** image) {
  *image = nullptr;
  return Fundal::kOk;
};

Fundal::TOwnedPtr<IVantorProjectImp> NewProject() {
  static Pixora::IImgIOExpertImp* const expert = new Pixora::IImgIOExpertImp();
  return Fundal::TOwnedPtr<IVantorProjectImp>(new IVantorProjectImp(expert));
}

Bytes Saved(IVantorProjectImp& project) {
  const std::string path = Fundal::Testing::TFuzzScratch::File("saved.vpr");
  ORTIVEX_ASSERT(project.SaveToFile(path.c_str(), 7) == Fundal::kOk);
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The answer of a parse of `data` from a file, read a few bytes at a time.
int32_t StreamedAnswer(const uint8_t* data, size_t size) {
  const std::string path = Fundal::Testing::TFuzzScratch::Write("input.vpr", data, size);
  Streamel::IFIOIStreamImp stream;
  ORTIVEX_ASSERT(stream.SetFileName(path.c_str()) == Fundal::kOk && stream.Open(0) == Fundal::kOk);
  auto project = NewProject();
  return ParseProject(stream, 0, uint32_t(size), *project, kNoThumbnail, nullptr, /*blockSize=*/7);
}

}  // namespace

int ProjectFile(const uint8_t* data, size_t size) {
  auto project = NewProject();
  const int32_t answer = ParseProject({data, size}, *project, kNoThumbnail, nullptr);
  ORTIVEX_ASSERT(answer == Fundal::kOk || answer == Fundal::kFailed || answer == Fundal::kInvalidArg ||
                 answer == Fundal::kOutOfMemory);
  ORTIVEX_ASSERT(StreamedAnswer(data, size) == answer);
  if (answer != Fundal::kOk) return 0;
  const Bytes first = Saved(*project);
  auto again = NewProject();
  ORTIVEX_ASSERT(ParseProject({first.data(), first.size()}, *again, kNoThumbnail, nullptr) == Fundal::kOk);
  ORTIVEX_ASSERT(Saved(*again) == first);
  return 0;
}

}  // namespace OrtivexFuzz
