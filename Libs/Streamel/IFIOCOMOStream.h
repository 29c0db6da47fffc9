// A COM stream adapter over an output file stream, for code that writes through any IStream. Like the
// input adapter (whose reading, relative seeking and cloning it shares) it holds no reference on its
// stream. It writes; it seeks only from the start or the current position; Stat is not supported.
#pragma once

#include "Streamel/IFIOCOMIStream.h"

namespace Streamel {

class IFIOOStream;

class IFIOCOMOStream : public IFIOCOMIStream {
public:
  explicit IFIOCOMOStream(IFIOOStream* stream);

  // The stream's Write; *written (optional) gets cb on success and 0 on failure. S_OK or E_FAIL.
  Com::HRESULT Write(const void* buf, Com::ULONG cb, Com::ULONG* written) override;
  // STREAM_SEEK_SET and _CUR as the input adapter; any other origin E_FAIL.
  Com::HRESULT Seek(int64_t move, Com::DWORD origin, uint64_t* newPos) override;
  // E_NOTIMPL.
  Com::HRESULT Stat(Com::STATSTG* stat, Com::DWORD flags) override;

protected:
  ~IFIOCOMOStream() override;

private:
  IFIOOStream* output_;
};

} // namespace Streamel
