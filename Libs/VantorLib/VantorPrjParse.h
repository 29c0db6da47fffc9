// The project file reader's core: it parses the bytes of a whole project file (or project block) held
// in memory into a project. Loads from files, the project block of an image, the fuzz target and the
// corpus replay all go through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace Pixora {
class IBaseImage;
}

namespace VantorLib {

class IVantorProjectImp;

// Decodes a thumbnail of image I/O `format` (5 JPEG, 2 Windows bitmap) from the `size` bytes at
// `offset` of the parsed bytes. kOk with the new image (its first holder is the caller), else the
// decoder's answer.
using TPrjThumbnailDecoder =
    std::function<int32_t(uint32_t format, size_t offset, uint32_t size, Pixora::IBaseImage** image)>;

// Told now and then that the parse is through the bytes before `offset` (of the parsed bytes); a file
// mapping may then drop them from memory.
using TPrjBytesPassed = std::function<void(size_t offset)>;

// Adds what `bytes` hold to `project` (which it neither clears first nor cleans up after a failure).
// `headerValue` (optional) is 0xFFFFFFFF until the header has passed its tests, then the file's value.
// Older layouts are converted. kFailed for bytes that break the format (every count, length and size
// is checked against the bytes left before anything is allocated or read); kInvalidArg for a list of
// an image the project does not have; kOutOfMemory; else the first failing answer of the model or
// the decoder. After a load every identifier counter exceeds the identifiers read.
int32_t ParseProject(std::span<const uint8_t> bytes, IVantorProjectImp& project,
                     const TPrjThumbnailDecoder& decodeThumbnail, uint32_t* headerValue,
                     const TPrjBytesPassed& passed = {});

}  // namespace VantorLib
