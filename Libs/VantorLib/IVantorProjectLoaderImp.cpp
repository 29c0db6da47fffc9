/*
 * Loads a project from the named file or from a caller's stream and offers a quick header test for
 * a path. Both load routes meet in ParseStream, which checks that a header fits and gives the
 * parser a callback for thumbnails. That callback moves the same stream the parser was given, and
 * the decoded images go back to the parser. Failures travel up as result codes, with allocation
 * exceptions turned into kOutOfMemory on the way.
 */
#include "VantorLib/IVantorProjectLoaderImp.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Pixora/IImgIOExpert.h"
#include "Pixora/IImgLoader.h"
#include "Streamel/IFIOIStreamImp.h"
#include "Toolra/TMakeAllocSafe.h"
#include "VantorLib/VantorPrjFormat.h"
#include "VantorLib/VantorPrjParse.h"
#include "VantorLib/VantorPrjRecords.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace VantorLib {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::kOutOfMemory;

namespace {

// The thumbnails of the stream's bytes decoded by the project's image loader.
int32_t DecodeThumbnail(Streamel::IFIOIStream& stream, uint32_t start, IVantorProjectImp& project, uint32_t format,
                        uint64_t offset, std::span<const uint8_t> bytes, Pixora::IBaseImage** image) {
  Pixora::IImgLoader* held = nullptr;
  if (project.Expert() == nullptr) return kFailed;
  if (const int32_t answer = project.Expert()->GetImgLoader(&held); answer != kOk) return answer;
  // Adopt takes over the reference GetImgLoader handed out, so every later return releases the
  // loader.
  const auto loader = Fundal::TRefPtr<Pixora::IImgLoader>::Adopt(held);
  // `offset` counts from the start of the project block, not of the stream: with a block at 1000,
  // offset 200 seeks to 1200.
  if (const int32_t answer = stream.SeekAbs(uint32_t(start + offset)); answer != kOk) return answer;
  const int32_t answer = loader->LoadImageStream(format, uint32_t(bytes.size()), &stream, image);
  // The encoded bytes are kept with the image so that a later save can write them again unchanged.
  // A loader that succeeds without an image passes through as kOk with a null image.
  if (answer != kOk || *image == nullptr || project.KeepThumbnailBytes(*image, format, bytes)) return answer;
  (*image)->Release();
  *image = nullptr;
  return kOutOfMemory;
}

// The stream's bytes from `start` to its end, read through one buffer, and what parses them.
int32_t ParseStream(Streamel::IFIOIStream& stream, uint32_t start, IVantorProjectImp& project,
                    uint32_t* headerValue) {
  uint32_t size = 0;
  if (const int32_t answer = stream.GetSize(&size); answer != kOk) return answer;
  // The first test keeps the unsigned subtraction from wrapping. With size 1000 and start 970, 30
  // bytes remain, too few for a header.
  if (start > size || size - start < PrjFormat::kHeaderSize) return Fundal::BadData();
  // Making the decoder may allocate too.
  try {
    const TPrjThumbnailDecoder decode = [&](uint32_t format, uint64_t offset, std::span<const uint8_t> bytes,
                                            Pixora::IBaseImage** image) {
      return DecodeThumbnail(stream, start, project, format, offset, bytes, image);
    };
    return ParseProject(stream, start, size - start, project, decode, headerValue);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

}  // namespace

const char* const IVantorProjectLoaderImp::ClassID = "IVantorProjectLoaderImp";

void* IVantorProjectLoaderImp::CastTo(Fundal::ClassIdRef classId) {
  // Compares the address of the ClassID variable, not the text it points to.
  if (classId == &ClassID) return this;
  return IStdInterfaceImp::CastTo(classId);
}

int32_t IVantorProjectLoaderImp::Load(const VantorPrjLoadParms* parms, uint32_t* headerValue) {
  // Set ahead of the argument checks, so an early return leaves a defined value too.
  if (headerValue != nullptr) *headerValue = 0xFFFFFFFF;
  IVantorProjectImp* project = Project();
  if (project == nullptr || parms == nullptr || parms->size < sizeof *parms) return kFailed;
  int32_t answer = kOk;
  if ((parms->flags & kPrjLoadFromStream) != 0) {
    if (parms->stream == nullptr) return kInvalidArg;
    answer = ParseStream(*parms->stream, parms->startOffset, *project, headerValue);
  } else {
    Fundal::TOwnedPtr<Streamel::IFIOIStreamImp> stream;
    {
      Toolra::TMakeAllocSafe guard;
      stream.reset(Toolra::NewNoThrow<Streamel::IFIOIStreamImp>());
    }
    if (stream == nullptr) {
      answer = kOutOfMemory;
    } else if (answer = stream->SetFileName(FileName()); answer == kOk) {
      // Any failure to open becomes kFailed, while SetFileName and the parser pass on their own
      // answers.
      answer = stream->Open(0) == kOk ? ParseStream(*stream, 0, *project, headerValue) : kFailed;
    }
  }
  // A failed parse comes through here as well, and its answer is still returned.
  project->SetModified(0);
  return answer;
}

int32_t CheckIsVantorPrjFile(const char* path) {
  if (path == nullptr) return 0;
  Streamel::IFIOIStreamImp stream;
  uint8_t header[PrjFormat::kHeaderSize];
  uint32_t got = 0;
  // The tests run in order and stop at the first failure; comparing `got` rejects a file shorter
  // than the header.
  if (stream.SetFileName(path) != kOk || stream.Open(0) != kOk ||
      stream.Read(header, sizeof header, &got) != kOk || got != sizeof header)
    return 0;
  uint32_t version = 0, value = 0;
  return PrjFormat::GetFileHeader(header, version, value) ? 1 : 0;
}

}  // namespace VantorLib
