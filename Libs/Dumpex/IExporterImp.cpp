/*
 * Keeps the file name in a fixed buffer inside the object and the project as a counted reference,
 * and leaves the writing itself to derived exporters.
 */
#include "Dumpex/IExporterImp.h"

#include "Dumpex/TOwnedText.h"
#include "Fundal/ResultCodes.h"

#include <cstring>

namespace Dumpex {

const char* const IExporterImp::ClassID = "IExporter";

IExporterImp::IExporterImp() = default;

IExporterImp::~IExporterImp() {
  if (project_ != nullptr) project_->Release();
}

void* IExporterImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<IExporter*>(this);
  return IStdDataInterfaceImp::CastTo(classId);
}

int32_t IExporterImp::GetFilename(char* buffer, uint32_t* length) {
  return CopyTextOut(fileName_, buffer, length);
}

int32_t IExporterImp::SetFilename(const char* name) {
  if (name == nullptr) return Fundal::kInvalidArg;
  // The scan stops at the buffer size of 256: a name of 255 characters fits with its terminator, a
  // longer one gives 256 and is refused.
  const size_t size = strnlen(name, sizeof fileName_);
  if (size == sizeof fileName_) return Fundal::kInvalidArg;
  std::memmove(fileName_, name, size + 1); // the name may come from GetFilename
  return Fundal::kOk;
}

int32_t IExporterImp::GetProject(IProject** out) {
  if (out == nullptr) return Fundal::kInvalidArg;
  if (project_ != nullptr) project_->AddRef();
  *out = project_;
  return Fundal::kOk;
}

int32_t IExporterImp::SetProject(IProject* project) {
  // Taking the new reference first keeps the count above zero when the same project is set again.
  if (project != nullptr) project->AddRef();
  if (project_ != nullptr) project_->Release();
  project_ = project;
  return Fundal::kOk;
}

int32_t IExporterImp::Execute() { return Fundal::kNotImplemented; }

} // namespace Dumpex
