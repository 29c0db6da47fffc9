// The code-table loader on arbitrary bytes, and the walks over whatever it accepts.
//
// Checks: a refused file leaves the table empty; an accepted one holds a tree in which every record's
// fields are terminated, within their widths and valid UTF-8 (lines that are no UTF-8 were read as
// Windows-1252), every record is reached once from the root through EnumRecs, each record's path ends
// at it and starts at the root, its code finds a record with that code, and a text search over its text
// ends.
#include "Contara/IPtrList.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/testing/FuzzScratch.h"
#include "Parlex/MessageText.h"
#include "VantorLib/ITolvexDBImp.h"
#include "Win32/MessageBox.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace OrtivexFuzz {

namespace {

using namespace VantorLib;

bool WellFormed(const char* field, size_t size) {
  const void* end = std::memchr(field, '\0', size);
  return end != nullptr &&
         Parlex::IsValidUtf8({field, static_cast<size_t>(static_cast<const char*>(end) - field)});
}

int32_t Collect(const TolvexDBRecord* record, void* user) {
  static_cast<std::vector<TolvexDBRecord>*>(user)->push_back(*record);
  return 1;
}

void CheckRecord(ITolvexDB& table, const TolvexDBRecord& record, uint32_t rootId) {
  ORTIVEX_ASSERT(WellFormed(record.code, sizeof record.code) && WellFormed(record.text, sizeof record.text) &&
                 WellFormed(record.shortText, sizeof record.shortText));
  Contara::IPtrList* path = nullptr;
  ORTIVEX_ASSERT(table.GetPathOfRecsToRecByID(record.id, &path) == Fundal::kOk);
  void* first = nullptr;
  void* last = nullptr;
  uint32_t count = 0;
  path->GetCount(&count);
  path->GetData(0, &first);
  path->GetData(count - 1, &last);
  ORTIVEX_ASSERT(static_cast<TolvexDBRecord*>(first)->id == rootId);
  ORTIVEX_ASSERT(static_cast<TolvexDBRecord*>(last)->id == record.id);
  Fundal::StdClassFree(path);
  TolvexDBRecord found{};
  found.size = sizeof found;
  ORTIVEX_ASSERT(table.GetRecByCode(record.code, &found) == Fundal::kOk);
  uint32_t match = 0;
  table.FindFirstMatch(record.text, &match);
}

int32_t Silent(const char*, const char*, uint32_t, void*) { return Win32::IDOK; }

}  // namespace

int TolvexCSV(const uint8_t* data, size_t size) {
  Win32::SetMessageBoxSink({&Silent, nullptr});
  const std::string path = Fundal::Testing::TFuzzScratch::Write("codes.csv", data, size);
  Fundal::TOwnedPtr<ITolvexDBImp> table(new ITolvexDBImp());
  const int32_t answer = table->LoadFromCSVFile(path.c_str());
  uint32_t roots = 0;
  table->GetRecCount(0, &roots);
  if (answer != Fundal::kOk) {
    ORTIVEX_ASSERT(roots == 0);
    return 0;
  }
  ORTIVEX_ASSERT(roots <= 1);
  if (roots == 0) return 0;
  // Every record once, parents before their children.
  std::vector<TolvexDBRecord> records;
  table->EnumRecs(0, &Collect, &records);
  const uint32_t rootId = records.front().id;
  for (size_t i = 0; i < records.size(); ++i) {
    const TolvexDBRecord record = records[i];
    CheckRecord(*table, record, rootId);
    const size_t before = records.size();
    table->EnumRecs(record.id, &Collect, &records);
    ORTIVEX_ASSERT(records.size() - before == record.childCount);
  }
  return 0;
}

}  // namespace OrtivexFuzz
