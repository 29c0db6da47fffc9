// The text line filter over two file streams.
#pragma once

#include <cstdint>

#include "Fundal/IStdInterfaceImp.h"
#include "Streamel/IFIOIStream.h"
#include "Streamel/IFIOTextScanner.h"
#include "Streamel/TFileName.h"

namespace Streamel {

class IFIOOStream;

class IFIOTextScannerImp : public virtual IFIOTextScanner, public virtual Fundal::IStdInterfaceImp {
public:
  static const char* const ClassID;

  IFIOTextScannerImp();
  ~IFIOTextScannerImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetSrcFileName(char* dst, uint32_t* len) override;
  int32_t SetSrcFileName(const char* name) override;
  int32_t GetDstFileName(char* dst, uint32_t* len) override;
  int32_t SetDstFileName(const char* name) override;
  int32_t GetOption(uint32_t index) override;
  int32_t SetOption(uint32_t index, int32_t value) override;
  int32_t Execute(TFIOTextLineProc proc, void* user) override;

private:
  // Opens the destination stream into *out (null when the option is off); the codes of Execute.
  int32_t OpenDestination(IFIOIStream* source, IFIOOStream** out);
  // The pass over all lines; output may be null.
  static int32_t Pass(IFIOIStream* input, IFIOOStream* output, TFIOTextLineProc proc, void* user);

  TPathName source_;
  TPathName destination_;
  bool rewrite_ = false;
};

} // namespace Streamel
