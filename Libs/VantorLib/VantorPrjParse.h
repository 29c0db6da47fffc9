// The project file reader's core: it parses the bytes of a whole project file (or project block), held
// in memory or read from a stream, into a project. Loads from files, the project block of an image, the
// fuzz target and the corpus replay all go through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace Pixora {
class IBaseImage;
}
namespace Streamel {
class IFIOIStream;
}

namespace VantorLib {

class IVantorProjectImp;

// Decodes a thumbnail of image I/O `format` (5 JPEG, 2 Windows bitmap) from `bytes`, which lie at
// `offset` of the parsed bytes (the view is valid during the call only). kOk with the new image (its
// first holder is the caller), else the decoder's answer.
using TPrjThumbnailDecoder = std::function<int32_t(
    uint32_t format, uint64_t offset, std::span<const uint8_t> bytes, Pixora::IBaseImage** image)>;

// The bytes of a stream a parse reads at a time (a chunk other than a vector list is held whole).
inline constexpr size_t kPrjReadBlock = size_t{1} << 20;

// Adds what `bytes` hold to `project` (which it neither clears first nor cleans up after a failure).
// `headerValue` (optional) is 0xFFFFFFFF until the header has passed its tests, then the file's value.
// Older layouts are converted. kFailed for bytes that break the format (every count, length and size
// is checked against the bytes left before anything is allocated or read); kInvalidArg for a list of
// an image the project does not have; kOutOfMemory; else the first failing answer of the model or
// the decoder. After a load every identifier counter exceeds the identifiers read. Numbers the model
// cannot use, which earlier versions saved, are left out and noted (IVantorProjectImp::TLoadOmission):
// a rectified image's orientation, control point or measure that is not finite, a georeference the
// judge refuses on the image's points as it refuses a fit (JudgeRotoTransOnImage), and one that is not the
// map of the drawing stored with it (JudgeDrawingMap).
int32_t ParseProject(std::span<const uint8_t> bytes, IVantorProjectImp& project,
                     const TPrjThumbnailDecoder& decodeThumbnail, uint32_t* headerValue);
// The same for the `size` bytes of `stream` from `start`, read `blockSize` bytes at a time into one
// buffer. The decoder may move the stream. A failing read answers the stream's answer, a stream that
// ends early kFailed.
int32_t ParseProject(Streamel::IFIOIStream& stream, uint32_t start, uint32_t size, IVantorProjectImp& project,
                     const TPrjThumbnailDecoder& decodeThumbnail, uint32_t* headerValue,
                     size_t blockSize = kPrjReadBlock);

}  // namespace VantorLib
