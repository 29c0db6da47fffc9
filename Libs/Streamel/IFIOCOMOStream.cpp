/*
 * Routes COM writes and seeks to an output file stream through an output-typed pointer kept beside
 * the base's input-typed one; both name the same object, and a null one makes Write and Seek
 * answer E_FAIL.
 */
#include "Streamel/IFIOCOMOStream.h"

#include "Fundal/ResultCodes.h"
#include "Streamel/IFIOOStream.h"

namespace Streamel {

using namespace Com;

IFIOCOMOStream::IFIOCOMOStream(IFIOOStream* stream) : IFIOCOMIStream(stream), output_(stream) {}
IFIOCOMOStream::~IFIOCOMOStream() = default;

HRESULT IFIOCOMOStream::Write(const void* buf, ULONG cb, ULONG* written) {
  const bool ok = output_ != nullptr && output_->Write(buf, cb) == Fundal::kOk;
  // A failed write reports 0 even when part of the bytes reached the file.
  if (written != nullptr) *written = ok ? cb : 0;
  return ok ? S_OK : E_FAIL;
}

HRESULT IFIOCOMOStream::Seek(int64_t move, DWORD origin, uint64_t* newPos) {
  if (output_ == nullptr) return E_FAIL;
  switch (origin) {
  case STREAM_SEEK_SET: return SeekFromStart(move, newPos);
  case STREAM_SEEK_CUR: return SeekFromCurrent(move, newPos);
  default: return E_FAIL;
  }
}

HRESULT IFIOCOMOStream::Stat(STATSTG*, DWORD) { return E_NOTIMPL; }

} // namespace Streamel
