/*
 * Lets a test build a project, reach and fill its entity list, export it and get the written bytes
 * back to compare with stored ones. Unexpected answers are recorded as failures of the calling
 * test but do not end it, so the helpers still return a value.
 */
#include "DumpexFixtures.h"

#include "Dumpex/IDMPExporterImp.h"
#include "Fundal/AllocFailure.h"
#include "Fundal/ResultCodes.h"
#include "Vcl/tests/TempFolder.h"

#include <gtest/gtest.h>

namespace Dumpex::Testing {

TAllocHookReset::~TAllocHookReset() { Fundal::FailNthAllocation(0); }

TProjectPtr MakeProject() { return TProjectPtr(new IProjectImp()); }

Fundal::TRefPtr<IEntityList> EntitiesOf(IProject& project) {
  IEntityList* list = nullptr;
  EXPECT_EQ(project.GetEntities(&list), Fundal::kOk);
  // Adopt takes over the reference that GetEntities added, so none is added here.
  return Fundal::TRefPtr<IEntityList>::Adopt(list);
}

IEntity* AddNew(IEntityList& list, uint32_t typeCode) {
  IEntity* entity = nullptr;
  EXPECT_EQ(list.AddNewEntity(typeCode, &entity), Fundal::kOk);
  return entity;
}

uint32_t CountOf(IEntityList& list) {
  uint32_t count = 0;
  EXPECT_EQ(list.GetCount(&count), Fundal::kOk);
  return count;
}

std::string ExportToBytes(IProject& project, int32_t* code) {
  OrtivexTest::TTempFolder folder;
  const std::string name = folder.File("out.dmp");
  Fundal::TOwnedPtr<IDMPExporterImp> exporter(new IDMPExporterImp());
  EXPECT_EQ(exporter->SetFilename(name.c_str()), Fundal::kOk);
  exporter->SetProject(&project);
  const int32_t answer = exporter->Execute();
  if (code != nullptr) {
    *code = answer;
  } else {
    EXPECT_EQ(answer, Fundal::kOk) << Fundal::ResultName(answer);
  }
  return OrtivexTest::ReadBytes(name);
}

std::string GoldenBytes(const std::string& name) {
  const std::string bytes = OrtivexTest::ReadBytes(std::string(ORTIVEX_TEST_DATA) + "/" + name);
  // Without this check a data file that reads as empty would match an equally empty export.
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

} // namespace Dumpex::Testing
