// The entry object of Rastrel's image I/O: Initialize makes the expert and registers the fourteen
// format rows; the main program keeps the expert for the whole run.
#pragma once

#include "Fundal/IStdInterfaceImp.h"
#include "Fundal/TRefPtr.h"
#include "Pixora/IImgIOExpert.h"
#include "Pixora/IImgIOProvider.h"

namespace Pixora {

class ILTImgIOProviderImp : public IImgIOProvider, public virtual Fundal::IStdInterfaceImp {
public:
  static const char* const ClassID;

  ILTImgIOProviderImp() = default;
  // Runs ShutDown.
  ~ILTImgIOProviderImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t Initialize(const char* path) override;
  int32_t ShutDown() override;
  int32_t IsWorking() override;
  int32_t GetExpert(IImgIOExpert** out) override;
  // kOk when the scanner library starts (Scanner::IsAvailable), kNo otherwise.
  int32_t IsTWAINAvailable() override;
  // A new ILTImgIOTWAINExpertImp over the expert, owned by the caller (first holder). kInvalidArg for
  // null; GetExpert's kOutOfMemory before Initialize; kOutOfMemory when it cannot be made. *out is
  // null unless kOk. Whether a scanner can be used is not asked here.
  int32_t GetTWAINExpert(IImgIOTWAINExpert** out) override;
  // For each table row in turn: ApplyFFmtTextInfosFromMsgList, then the row is written back. Null
  // loader: kInvalidArg; no expert: kOutOfMemory; the first failing step's answer ends the walk.
  int32_t SetIFFmtTextInfosFromMsgList(Parlex::IMessageLoader* messages, uint32_t firstId) override;

  // Adds the fourteen rows in their fixed order; the first failing addition ends it with its answer.
  // No expert: kOutOfMemory.
  int32_t RegisterFileFormats();
  // Walks messages firstId, firstId + 1, ... for "id|name" whose id ("%u") is one of the row's four ids,
  // and gives the row that name (at most 95 characters). A missing message ends with the loader's
  // answer, an empty one with kNo.
  static int32_t ApplyFFmtTextInfosFromMsgList(IIOE_FILEFORMAT* row, Parlex::IMessageLoader* messages, uint32_t firstId);

private:
  Fundal::TRefPtr<IImgIOExpert> expert_;
};

} // namespace Pixora
