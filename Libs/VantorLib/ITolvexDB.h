// The code table: a tree of coded records read from a comma-separated text file, each row naming its
// parent's code, its own code, a text, a short text and a value. The table is made with
// `new ITolvexDBImp()` and freed through the base object model.
//
// Records are identified by serial handles from 1, never given out twice by one table (0 names no
// record, and as a parent the root level; 0xFFFFFFFF is never valid). An identifier the table did not
// give out, or gave out before its last Clear or load, answers kInvalidArg. Codes are compared
// without regard to the case of ASCII and Latin-1 letters; codes need not be unique, and a lookup by
// code finds the first in walk order: a record, then its children in row order, then its next
// sibling. Texts are UTF-8.
#pragma once

#include "Fundal/IStdDataInterface.h"

#include <cstdint>

namespace Contara {
class IPtrList;
}

namespace VantorLib {

// One record as callers receive it (size-prefixed: size at least sizeof).
struct TolvexDBRecord {
  uint32_t size;
  uint32_t id;
  uint32_t childCount;  // direct children
  char code[16];        // at most 15 bytes
  char text[256];       // at most 255 bytes
  char shortText[8];    // at most 7 bytes
  double value;
};

// EnumRecs: called with each record (valid during the call only); 0 stops the walk. The callback must
// not change the table.
using TTolvexEnumRecsProc = int32_t (*)(const TolvexDBRecord* record, void* user);

class ITolvexDB : public virtual Fundal::IStdDataInterface {
 public:
  // -- Contents ------------------------------------------------------------------------------------
  // Replaces the contents with the file's rows. Lines are read as UTF-8, a line that is not valid
  // UTF-8 as Windows-1252 (older files). Each line is trimmed, its characters below 32 dropped and
  // its runs of spaces made one; empty lines and lines starting with ';' are skipped. A row gives five
  // fields (double quotes may hold commas): parent code, code, text, short text, value (a decimal
  // number with '.', optionally signed and with an exponent); longer texts are cut on a UTF-8
  // character boundary to 15, 255 and 7 bytes. The first row is the root whatever its parent field;
  // every later row must name a record stored before it. Null path: kInvalidArg. Any failure leaves
  // the table empty: a row with other than five fields or an unknown parent kFailed; a file that
  // cannot be read or a value that is no finite number kFailed after a message box
  // "[ITolvexDBImp::LoadFromCSVFile()]\n\nException: ..."; kOutOfMemory.
  virtual int32_t LoadFromCSVFile(const char* path) = 0;
  // Writes nothing: kNotImplemented.
  virtual int32_t SaveToCSVFile(const char* path) = 0;
  // Frees every record. kOk.
  virtual int32_t Clear() = 0;

  // -- Records --------------------------------------------------------------------------------------
  // The number of the parent's direct children (of root-level records for 0). Null or 0xFFFFFFFF:
  // kInvalidArg.
  virtual int32_t GetRecCount(uint32_t parentId, uint32_t* count) = 0;
  // The record getters clear the caller's record after its size word first. Null code or record, or
  // a short record: kInvalidArg; an empty table or no such code: kNo.
  virtual int32_t GetRecByCode(const char* code, TolvexDBRecord* record) = 0;
  // Id 0, null or short record: kInvalidArg; an empty table: kNo.
  virtual int32_t GetRecByID(uint32_t id, TolvexDBRecord* record) = 0;
  // 0 for the root record. Id 0 or null: kInvalidArg.
  virtual int32_t GetParentRecIDByID(uint32_t id, uint32_t* parentId) = 0;
  // The index-th child of the parent (root level for 0). A parent without children or an index past
  // them: kInvalidArg.
  virtual int32_t GetRecByParentIDAndIndex(uint32_t parentId, uint32_t index, TolvexDBRecord* record) = 0;
  // Calls `proc` for the parent's direct children in row order (root level for 0); a 0 from `proc`
  // stops the walk with kOk. A parent without children: kOk. 0xFFFFFFFF, null proc or an empty
  // table: kInvalidArg.
  virtual int32_t EnumRecs(uint32_t parentId, TTolvexEnumRecsProc proc, void* user) = 0;

  // -- Paths ----------------------------------------------------------------------------------------
  // A new list (the caller frees it with StdClassFree) of the records from the root to the target,
  // both included, each a TolvexDBRecord of sizeof bytes owned by the list. *path is null until
  // success. Null: kInvalidArg; an empty table: kFailed; no such code: kNo; kOutOfMemory.
  virtual int32_t GetPathOfRecsToRecByCode(const char* code, Contara::IPtrList** path) = 0;
  virtual int32_t GetPathOfRecsToRecByID(uint32_t id, Contara::IPtrList** path) = 0;

  // -- Text search ----------------------------------------------------------------------------------
  // The first record in walk order whose text, or else whose code, contains `text` without regard to
  // the case of ASCII and Latin-1 letters; FindNextMatch starts after `previousId` (0: from the
  // start). *id is 0 until found. Null: kInvalidArg; none (also for an empty text or table): kNo.
  virtual int32_t FindFirstMatch(const char* text, uint32_t* id) = 0;
  virtual int32_t FindNextMatch(const char* text, uint32_t previousId, uint32_t* id) = 0;
};

}  // namespace VantorLib
