#include "VantorLib/IVantorProjectLoaderImp.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Pixora/IImgIOExpert.h"
#include "Pixora/IImgLoader.h"
#include "Streamel/IFIOIStreamImp.h"
#include "Streamel/IFIOROMemMapping.h"
#include "Toolra/TMakeAllocSafe.h"
#include "VantorLib/VantorPrjFormat.h"
#include "VantorLib/VantorPrjParse.h"
#include "VantorLib/VantorPrjRecords.h"

#include <cstdint>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace VantorLib {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::kOutOfMemory;

namespace {

// The stream's bytes from `start` to its end, viewed in memory, and what parses them. `ownFile`: the
// stream is the loader's own file stream, whose view is a mapping of the file.
int32_t ParseStream(Streamel::IFIOIStream& stream, uint32_t start, IVantorProjectImp& project,
                    uint32_t* headerValue, bool ownFile) {
  uint32_t size = 0;
  if (const int32_t answer = stream.GetSize(&size); answer != kOk) return answer;
  if (start > size || size - start < PrjFormat::kHeaderSize) return Fundal::BadData();
  Streamel::IFIOROMemMapping* made = nullptr;
  if (const int32_t answer = stream.CreateReadOnlyMemMapping(&made); answer != kOk) return answer;
  const Fundal::TOwnedPtr<Streamel::IFIOROMemMapping> mapping(made);
  const void* base = nullptr;
  uint32_t mapped = 0;
  mapping->GetBaseAddress(&base);
  mapping->GetMapSize(&mapped);
  if (base == nullptr || mapped < size) return kFailed;
  const auto* bytes = static_cast<const uint8_t*>(base) + start;
  const TPrjThumbnailDecoder decode = [&](uint32_t format, size_t offset, uint32_t count,
                                          Pixora::IBaseImage** image) {
    Pixora::IImgLoader* held = nullptr;
    if (project.Expert() == nullptr) return kFailed;
    if (const int32_t answer = project.Expert()->GetImgLoader(&held); answer != kOk) return answer;
    const auto loader = Fundal::TRefPtr<Pixora::IImgLoader>::Adopt(held);
    if (const int32_t answer = stream.SeekAbs(uint32_t(start + offset)); answer != kOk) return answer;
    const int32_t answer = loader->LoadImageStream(format, count, &stream, image);
    if (answer == kOk && *image != nullptr) project.KeepThumbnailBytes(*image, format, {bytes + offset, count});
    return answer;
  };
  // The mapped pages already parsed are dropped as the parse goes on (they read back from the file if
  // they are needed again), so that the load holds little more than the model it makes. Another
  // stream's view might be memory of its own, which must stay.
  uintptr_t dropped = reinterpret_cast<uintptr_t>(base);
  TPrjBytesPassed passed;
  if (ownFile) passed = [&](size_t offset) {
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t upTo = (reinterpret_cast<uintptr_t>(bytes) + offset) / page * page;
    if (upTo <= dropped) return;
    madvise(reinterpret_cast<void*>(dropped), upTo - dropped, MADV_DONTNEED);
    dropped = upTo;
  };
  return ParseProject({bytes, size - start}, project, decode, headerValue, passed);
}

}  // namespace

const char* const IVantorProjectLoaderImp::ClassID = "IVantorProjectLoaderImp";

void* IVantorProjectLoaderImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return this;
  return IStdInterfaceImp::CastTo(classId);
}

int32_t IVantorProjectLoaderImp::Load(const VantorPrjLoadParms* parms, uint32_t* headerValue) {
  if (headerValue != nullptr) *headerValue = 0xFFFFFFFF;
  IVantorProjectImp* project = Project();
  if (project == nullptr || parms == nullptr || parms->size < sizeof *parms) return kFailed;
  int32_t answer = kOk;
  if ((parms->flags & kPrjLoadFromStream) != 0) {
    if (parms->stream == nullptr) return kInvalidArg;
    answer = ParseStream(*parms->stream, parms->startOffset, *project, headerValue, false);
  } else {
    Fundal::TOwnedPtr<Streamel::IFIOIStreamImp> stream;
    {
      Toolra::TMakeAllocSafe guard;
      stream.reset(Toolra::NewNoThrow<Streamel::IFIOIStreamImp>());
    }
    if (stream == nullptr) {
      answer = kOutOfMemory;
    } else if (answer = stream->SetFileName(FileName()); answer == kOk) {
      answer = stream->Open(0) == kOk ? ParseStream(*stream, 0, *project, headerValue, true) : kFailed;
    }
  }
  project->SetModified(0);
  return answer;
}

int32_t CheckIsVantorPrjFile(const char* path) {
  if (path == nullptr) return 0;
  Streamel::IFIOIStreamImp stream;
  uint8_t header[PrjFormat::kHeaderSize];
  uint32_t got = 0;
  if (stream.SetFileName(path) != kOk || stream.Open(0) != kOk ||
      stream.Read(header, sizeof header, &got) != kOk || got != sizeof header)
    return 0;
  uint32_t version = 0, value = 0;
  return PrjFormat::GetFileHeader(header, version, value) ? 1 : 0;
}

}  // namespace VantorLib
