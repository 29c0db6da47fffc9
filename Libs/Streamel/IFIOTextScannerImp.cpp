/*
 * Runs a caller's procedure over the lines of one file and, with option 0 on, collects the results
 * in a second file that is copied over the first. Execute opens the source before the destination,
 * because OpenDestination compares the files through the source's open handle. Pass then moves the
 * lines, and a failure there or in the closing Close returns before the copy.
 */
#include "Streamel/IFIOTextScannerImp.h"

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Streamel/IFIOIStreamImp.h"
#include "Streamel/IFIOOStreamImp.h"
#include "Toolra/TMakeAllocSafe.h"
#include "Win32/Win32File.h"

#include <cstring>
#include <memory>

namespace Streamel {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;

namespace {


// Names and opens a stream; its code, or kOutOfMemory when `stream` is null.
int32_t NameAndOpen(IFIOIStream* stream, const char* name, uint32_t flags) {
  // Callers hand in the result of an allocation untested, so a failed one becomes kOutOfMemory
  // here.
  if (stream == nullptr) return kOutOfMemory;
  if (const int32_t code = stream->SetFileName(name); code != kOk) return code;
  return stream->Open(flags);
}

} // namespace

const char* const IFIOTextScannerImp::ClassID = "IFIOTextScannerImp";

IFIOTextScannerImp::IFIOTextScannerImp() = default;
IFIOTextScannerImp::~IFIOTextScannerImp() = default;

void* IFIOTextScannerImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IFIOTextScanner*>(this);
  return IStdInterfaceImp::CastTo(classId);
}

// -- Names -----------------------------------------------------------------------

int32_t IFIOTextScannerImp::GetSrcFileName(char* dst, uint32_t* len) { return source_.Get(dst, len); }
int32_t IFIOTextScannerImp::SetSrcFileName(const char* name) { return source_.Set(name); }
int32_t IFIOTextScannerImp::GetDstFileName(char* dst, uint32_t* len) { return destination_.Get(dst, len); }
int32_t IFIOTextScannerImp::SetDstFileName(const char* name) { return destination_.Set(name); }

// -- Option ----------------------------------------------------------------------

int32_t IFIOTextScannerImp::GetOption(uint32_t index) {
  if (index != 0) return kInvalidArg;
  return rewrite_ ? kOk : kNo;
}

int32_t IFIOTextScannerImp::SetOption(uint32_t index, int32_t value) {
  if (index != 0) return kInvalidArg;
  // Only bit 0 counts: 1, 3 and -1 turn the option on, 0 and 2 turn it off.
  rewrite_ = (value & 1) != 0;
  return kOk;
}

// -- Run -------------------------------------------------------------------------

int32_t IFIOTextScannerImp::Execute(TFIOTextLineProc proc, void* user) {
  if (proc == nullptr || source_.empty() || (rewrite_ && destination_.empty())) return kInvalidArg;
  Toolra::TMakeAllocSafe guard;
  Fundal::TOwnedPtr<IFIOIStream> input(Toolra::NewNoThrow<IFIOIStreamImp>());
  if (const int32_t code = NameAndOpen(input.get(), source_.c_str(), 0); code != kOk) return code;
  IFIOOStream* opened = nullptr;
  const int32_t openCode = OpenDestination(input.get(), &opened);
  // Takes ownership before the code is tested: OpenDestination sets its out pointer even when
  // naming or opening fails, and returning first would leak that stream.
  Fundal::TOwnedPtr<IFIOOStream> output(opened);
  if (openCode != kOk) return openCode;

  int32_t code = Pass(input.get(), output.get(), proc, user);
  // A failing close may mean the last lines never reached the disk: then the source must stay.
  if (code == kOk && output != nullptr) code = output->Close();
  output.reset(); // closes both files before the copy
  input.reset();
  if (code != kOk || !rewrite_) return code;
  return Win32::CopyFileA(destination_.c_str(), source_.c_str(), /*failIfExists=*/false) ? kOk : kFailed;
}

int32_t IFIOTextScannerImp::OpenDestination(IFIOIStream* source, IFIOOStream** out) {
  *out = nullptr;
  if (!rewrite_) return kOk;
  // Opening the destination truncates it: were it the source, the source would be lost unread.
  Win32::HANDLE handle = Win32::INVALID_HANDLE_VALUE;
  source->GetOSHandle(&handle);
  if (Win32::IsSameFile(handle, destination_.c_str())) return kFailed;
  IFIOOStreamImp* output = Toolra::NewNoThrow<IFIOOStreamImp>();
  *out = output;
  return NameAndOpen(output, destination_.c_str(), 0);
}

int32_t IFIOTextScannerImp::Pass(IFIOIStream* input, IFIOOStream* output, TFIOTextLineProc proc, void* user) {
  char line[kTextLineRoom];
  char work[kTextLineRoom];
  int32_t more;
  // Only kNo means that lines remain. Any other answer ends the loop and is returned below, so the
  // end of the file and a failing check share one exit.
  for (uint32_t index = 0; (more = input->CheckEOF()) == kNo; ++index) {
    if (const int32_t code = input->ReadStrLn(line, kTextLineRoom, nullptr); code != kOk) return code;
    // Copies the text and its terminator only, 4 bytes for "abc"; what follows in work is left
    // over, so a procedure that lengthens the line must terminate it again.
    std::memcpy(work, line, std::strlen(line) + 1);
    // The line on which the procedure stops is not written, nor are those after it.
    if (proc(index, line, work, user) == 0) return kOk;
    if (output == nullptr) continue;
    // The procedure may have filled the whole room without a terminator.
    const auto length = static_cast<uint32_t>(strnlen(work, kTextLineRoom - 1));
    // The length is at most 4095: of 4096 nonzero bytes in work, the last is dropped.
    if (const int32_t code = output->WriteStrLn(work, length); code != kOk) return code;
  }
  return more;
}

} // namespace Streamel
