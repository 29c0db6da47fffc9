// The parameter records of a project file save and load (size-prefixed: size at least sizeof).
#pragma once

#include <cstdint>

namespace Streamel {
class IFIOIStream;
class IFIOOStream;
}  // namespace Streamel

namespace VantorLib {

struct VantorPrjSaveParms {
  uint32_t size;
  uint32_t headerValue;           // written into the file header
  uint32_t flags;                 // kPrjSave... below
  uint32_t srcImageId;            // the selected source image (kPrjSaveSelection)
  uint32_t cmpImageId;            // the selected computed image; 0xFFFFFFFF selects none
  Streamel::IFIOOStream* stream;  // the caller's open stream (kPrjSaveAppend)
};

// One source image and at most one of its computed images are written.
inline constexpr uint32_t kPrjSaveSelection = 1u << 0;
// Appended at the end of the caller's stream, without the search parameters, acquisition settings,
// background colours and thumbnails (the project block of an exported image).
inline constexpr uint32_t kPrjSaveAppend = 1u << 1;

struct VantorPrjLoadParms {
  uint32_t size;
  uint32_t flags;                 // kPrjLoadFromStream
  Streamel::IFIOIStream* stream;  // the caller's open stream
  uint32_t startOffset;           // where the file header lies in it
};

inline constexpr uint32_t kPrjLoadFromStream = 1u << 0;

}  // namespace VantorLib
