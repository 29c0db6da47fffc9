// The code table. Records are kept in a tree with intrusive links (parent, first and last child, next
// sibling), so walks and frees run without recursion or allocation whatever the depth; two indexes
// find a record by identifier and tell how many records carry a code (a code carried once is found
// directly, a repeated one by the walk, which decides which comes first).
#pragma once

#include "Contara/IPtrList.h"
#include "Fundal/IStdDataInterfaceImp.h"
#include "VantorLib/ITolvexDB.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace VantorLib {

// One stored record.
struct TolvexStoredRecord {
  TolvexStoredRecord* parent;  // null for the root record
  TolvexStoredRecord* firstChild;
  TolvexStoredRecord* lastChild;
  TolvexStoredRecord* nextSibling;
  uint32_t childCount;
  uint32_t id;
  char code[16];
  char text[256];
  char shortText[8];
  double value;
};

class ITolvexDBImp : public virtual ITolvexDB, public virtual Fundal::IStdDataInterfaceImp {
 public:
  ITolvexDBImp() = default;
  ~ITolvexDBImp() override;

  int32_t LoadFromCSVFile(const char* path) override;
  int32_t SaveToCSVFile(const char* path) override;
  int32_t Clear() override;
  int32_t GetRecCount(uint32_t parentId, uint32_t* count) override;
  int32_t GetRecByCode(const char* code, TolvexDBRecord* record) override;
  int32_t GetRecByID(uint32_t id, TolvexDBRecord* record) override;
  int32_t GetParentRecIDByID(uint32_t id, uint32_t* parentId) override;
  int32_t GetRecByParentIDAndIndex(uint32_t parentId, uint32_t index, TolvexDBRecord* record) override;
  int32_t EnumRecs(uint32_t parentId, TTolvexEnumRecsProc proc, void* user) override;
  int32_t GetPathOfRecsToRecByCode(const char* code, Contara::IPtrList** path) override;
  int32_t GetPathOfRecsToRecByID(uint32_t id, Contara::IPtrList** path) override;
  int32_t FindFirstMatch(const char* text, uint32_t* id) override;
  int32_t FindNextMatch(const char* text, uint32_t previousId, uint32_t* id) override;

  // Adds one row, already cleaned as the loader cleans lines (see LoadFromCSVFile): a row without any
  // field is ignored (kOk); other than five fields, an unknown parent or a value that is no finite
  // number: kFailed; kOutOfMemory. Nothing is added on failure. Null: kInvalidArg.
  int32_t StoreRecord(const char* row);
  // The first record in walk order with `code`, or null.
  const TolvexStoredRecord* InteralFindRecByCode(const char* code) const;
  // The clear procedure of path lists: deletes one TolvexDBRecord.
  static void TolvexDBRecord_ListClearProc(void* element, Contara::TPtrListNodeType_Dummy* node, void* user);

 private:
  struct TCodeEntry {
    uint32_t count;
    TolvexStoredRecord* only;  // the record while count is 1
  };

  // StoreRecord; a value that is no number also sets `error` (when given) to the message to show.
  int32_t StoreRow(std::string_view row, std::string* error);
  const TolvexStoredRecord* FindByCode(std::string_view code) const;
  // The record with the identifier, or null (also for 0).
  TolvexStoredRecord* RecordOf(uint32_t id) const;
  // The first child of the parent (the root for 0), or null; kInvalidArg for an unknown parent.
  int32_t FirstChildOf(uint32_t parentId, const TolvexStoredRecord** first) const;
  int32_t BuildPath(const TolvexStoredRecord* target, Contara::IPtrList** path) const;

  TolvexStoredRecord* root_ = nullptr;
  uint32_t nextId_ = 1;
  std::unordered_map<uint32_t, TolvexStoredRecord*> byId_;
  std::unordered_map<std::string, TCodeEntry> byCode_;  // by the code in capitals
};

}  // namespace VantorLib
