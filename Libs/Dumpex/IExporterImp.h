// The exporter base: file name and project, no file format.
#pragma once

#include "Dumpex/IExporter.h"
#include "Fundal/IStdDataInterfaceImp.h"

namespace Dumpex {

class IExporterImp : public virtual IExporter, public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID; // "IExporter"

  IExporterImp();

  void* CastTo(Fundal::ClassIdRef classId) override;
  int32_t GetFilename(char* buffer, uint32_t* length) override;
  int32_t SetFilename(const char* name) override;
  int32_t GetProject(IProject** out) override;
  int32_t SetProject(IProject* project) override;
  int32_t Execute() override;
  // Lets go of the project.
  ~IExporterImp() override;

protected:
  const char* FileName() const { return fileName_; }
  IProject* Project() const { return project_; }

private:
  char fileName_[kMaxExportFileNameLength + 1] = {};
  IProject* project_ = nullptr;
};

} // namespace Dumpex
