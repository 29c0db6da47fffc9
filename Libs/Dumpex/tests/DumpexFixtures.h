// Builders shared by the Dumpex tests: projects and entities made through the public interfaces,
// kind interfaces reached by type code, and an export into a private folder read back as bytes.
#pragma once

#include <cstdint>
#include <string>

#include "Dumpex/IEntityList.h"
#include "Dumpex/IProjectImp.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"

namespace Dumpex::Testing {

using TProjectPtr = Fundal::TOwnedPtr<IProjectImp>;

// Disarms the allocation-failure hook whatever a test does.
class TAllocHookReset {
public:
  ~TAllocHookReset();
};

TProjectPtr MakeProject();
// The project's entity list, held for the scope.
Fundal::TRefPtr<IEntityList> EntitiesOf(IProject& project);
// AddNewEntity with `typeCode`; the entity belongs to the list.
IEntity* AddNew(IEntityList& list, uint32_t typeCode);
// The kind interface `Kind` of the entity, or null (a test's shortcut; clients use CastTo).
template <class Kind>
Kind* As(IEntity* entity) {
  return dynamic_cast<Kind*>(entity);
}

// The number of entities in the list (fails the test on a bad answer).
uint32_t CountOf(IEntityList& list);

// Exports `project` with a DMP exporter into a private folder and answers the file's bytes; the
// exporter's answer goes to *code when given, else it must be kOk.
std::string ExportToBytes(IProject& project, int32_t* code = nullptr);
// The bytes of a file under tests/data.
std::string GoldenBytes(const std::string& name);

} // namespace Dumpex::Testing
