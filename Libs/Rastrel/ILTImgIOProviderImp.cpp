/*
 * Keeps one image I/O expert alive from Initialize to ShutDown and hands it out. Initialize makes
 * the expert and fills its format table from the LTFormatRow rows; when a row is refused it drops
 * the expert again, so it leaves either a full table or no expert. GetExpert gives callers the
 * shared expert with a reference added, while GetTWAINExpert builds a new acquisition expert
 * around it on each call. The rows' display names can later be replaced from a message list, so
 * that step needs a successful Initialize first.
 */
#include "Rastrel/ILTImgIOProviderImp.h"

#include "Fundal/ResultCodes.h"
#include "Parlex/IMessageLoader.h"
#include "Rastrel/ILTImgIOExpertImp.h"
#include "Rastrel/ILTImgIOTWAINExpertImp.h"
#include "Rastrel/LTFormatRows.h"
#include "Scanner/Scanner.h"
#include "Toolra/CSVRows.h"
#include "Toolra/TMakeAllocSafe.h"

#include <cstdio>
#include <cstring>

namespace Pixora {

using namespace Fundal;

const char* const ILTImgIOProviderImp::ClassID = "ILTImgIOProviderImp";

ILTImgIOProviderImp::~ILTImgIOProviderImp() { ShutDown(); }

void* ILTImgIOProviderImp::CastTo(ClassIdRef classId) {
  // Class ids are compared by the address of the ClassID variable, not by its text.
  if (classId == &ClassID) return static_cast<IImgIOProvider*>(this);
  return IStdInterfaceImp::CastTo(classId);
}

int32_t ILTImgIOProviderImp::Initialize(const char* path) {
  if (path == nullptr) return kInvalidArg;
  // A repeated call succeeds at once, so the rows are not registered a second time. The path is
  // only tested for null.
  if (expert_) return kOk;
  {
    Toolra::TMakeAllocSafe guard;
    auto* expert = Toolra::NewNoThrow<ILTImgIOExpertImp>();
    if (expert == nullptr) return kOutOfMemory;
    expert_ = TRefPtr<IImgIOExpert>::Adopt(expert); // the creator's implicit hold, released by ShutDown
  }
  const int32_t code = RegisterFileFormats();
  if (code != kOk) ShutDown();
  return code;
}

int32_t ILTImgIOProviderImp::ShutDown() {
  // This drops only the provider's own reference; an expert that a caller still holds lives on.
  expert_ = TRefPtr<IImgIOExpert>();
  return kOk;
}

int32_t ILTImgIOProviderImp::IsWorking() { return expert_ ? kOk : kNo; }

int32_t ILTImgIOProviderImp::GetExpert(IImgIOExpert** out) {
  if (out == nullptr) return kInvalidArg;
  *out = expert_.get();
  if (*out == nullptr) return kOutOfMemory;
  (*out)->AddRef();
  return kOk;
}

int32_t ILTImgIOProviderImp::IsTWAINAvailable() { return Scanner::IsAvailable(); }

int32_t ILTImgIOProviderImp::GetTWAINExpert(IImgIOTWAINExpert** out) {
  if (out == nullptr) return kInvalidArg;
  *out = nullptr;
  IImgIOExpert* expert = nullptr;
  const int32_t code = GetExpert(&expert);
  if (code != kOk) return code;
  // The reference GetExpert added is the provider's to drop; the TWAIN expert takes its own.
  const TRefPtr<IImgIOExpert> held = TRefPtr<IImgIOExpert>::Adopt(expert);
  Toolra::TMakeAllocSafe guard;
  *out = Toolra::NewNoThrow<ILTImgIOTWAINExpertImp>(expert);
  return *out != nullptr ? kOk : kOutOfMemory;
}

int32_t ILTImgIOProviderImp::RegisterFileFormats() {
  if (!expert_) return kOutOfMemory;
  for (uint32_t i = 0; i < kLTFormatRowCount; ++i) {
    const IIOE_FILEFORMAT row = LTFormatRow(i);
    const int32_t code = expert_->AddFileFormat(&row, nullptr);
    if (code != kOk) return code;
  }
  return kOk;
}

int32_t ILTImgIOProviderImp::SetIFFmtTextInfosFromMsgList(Parlex::IMessageLoader* messages, uint32_t firstId) {
  if (messages == nullptr) return kInvalidArg;
  if (!expert_) return kOutOfMemory;
  uint32_t count = 0;
  int32_t code = expert_->GetNumFileFormats(&count);
  for (uint32_t i = 0; code == kOk && i < count; ++i) {
    IIOE_FILEFORMAT row = EmptyFormatRow();
    code = expert_->GetFileFormat(i, &row);
    if (code == kOk) code = ApplyFFmtTextInfosFromMsgList(&row, messages, firstId);
    if (code == kOk) code = expert_->SetFileFormat(i, &row);
  }
  return code;
}

int32_t ILTImgIOProviderImp::ApplyFFmtTextInfosFromMsgList(IIOE_FILEFORMAT* row, Parlex::IMessageLoader* messages,
                                                           uint32_t firstId) {
  if (row == nullptr || messages == nullptr) return kInvalidArg;
  // The search has no upper limit: it stops at a match, an empty message or a failed load, so the
  // list needs an end. Each row starts again at firstId, so the messages need not follow the order
  // of the rows.
  for (uint32_t id = firstId;; ++id) {
    char text[512];
    const int32_t code = messages->GetMsg(id, text, sizeof text);
    if (code != kOk) return code;
    if (text[0] == '\0') return kNo;
    const auto fields = Toolra::SplitCSVRow('|', Vcl::AnsiString(text));
    // A text without exactly two fields is skipped, not treated as the end of the list.
    if (!fields || fields->Count() != 2) continue;
    for (uint32_t formatId : row->formatIds) {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%u", formatId);
      // Ids are compared as text, so "7" matches format id 7 but "07" does not.
      if ((*fields)[0] != digits) continue;
      std::memset(row->displayName, 0, sizeof row->displayName);
      std::strncpy(row->displayName, (*fields)[1].c_str(), sizeof row->displayName - 1);
      return kOk;
    }
  }
}

} // namespace Pixora
