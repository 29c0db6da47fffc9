// What the project file's writer and reader share: the project they work on (a counted reference to
// its implementation object; a project of another implementation is held as null), a code table kept
// for the caller and the file name.
#pragma once

#include "Fundal/IStdInterfaceImp.h"
#include "VantorLib/IVantorProjectImp.h"

#include <cstdint>

namespace VantorLib {

class ITolvexDB;

class TVantorPrjFileAgent : public virtual Fundal::IStdInterfaceImp {
 public:
  static constexpr uint32_t kFileNameSize = kPrjFileNameRoom;

  TVantorPrjFileAgent() = default;
  ~TVantorPrjFileAgent() override;

  // The held project with a reference added, or null. Null out: kInvalidArg.
  int32_t GetProject(IVantorProject** project);
  // Holds `project` (or nothing) instead of the old one. kOk.
  int32_t SetProject(IVantorProject* project);
  int32_t GetTolvexDB(ITolvexDB** table);
  int32_t SetTolvexDB(ITolvexDB* table);
  // The name (into a buffer of at least kFileNameSize bytes) and its length; both null: kInvalidArg.
  int32_t GetFileName(char* buffer, uint32_t* length);
  // Null or a name of kFileNameSize bytes or more: kInvalidArg, the old name kept.
  int32_t SetFileName(const char* name);

 protected:
  IVantorProjectImp* Project() const { return project_; }
  const char* FileName() const { return fileName_; }

 private:
  IVantorProjectImp* project_ = nullptr;
  ITolvexDB* table_ = nullptr;
  char fileName_[kFileNameSize] = {};
};

}  // namespace VantorLib
