/*
 * Keeps a tree of coded records filled from comma-separated rows and answers lookups, listings,
 * paths and text searches over it. A load empties the table, cleans each line and hands it to
 * StoreRow, which enters the record in an index by identifier and one by upper-cased code, then
 * links it under its parent. The tree owns the records and the indexes only point at them, so all
 * three must be emptied together. Callers receive copies written into their own records. Clear
 * leaves the identifier counter running, so an identifier from earlier contents finds nothing
 * later.
 */
#include "VantorLib/ITolvexDBImp.h"

#include "Contara/IPtrListImp.h"
#include "Fundal/DSStruct.h"
#include "Fundal/OutOfMemory.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Parlex/MessageText.h"
#include "Toolra/CSVRows.h"
#include "Toolra/TMakeAllocSafe.h"
#include "VantorLib/VantorRecordHelpers.h"
#include "VantorLib/VantorText.h"
#include "Vcl/SysUtils.h"
#include "Win32/MessageBox.h"

#include <charconv>
#include <cmath>
#include <memory>

namespace VantorLib {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;

namespace {

// Refused as a parent argument, and also the value at which the identifier counter stops.
constexpr uint32_t kNoParent = 0xFFFFFFFF;
constexpr size_t kFieldCount = 5;

// The next record of the walk: a record, its children in order, then its next sibling.
const TolvexStoredRecord* NextInWalk(const TolvexStoredRecord* record) {
  // For a root R with children A and B, and A1 under A, the walk is R, A, A1, B. After A1 it
  // climbs to A and takes its sibling; after B it climbs past R and ends with null.
  if (record->firstChild != nullptr) return record->firstChild;
  while (record != nullptr && record->nextSibling == nullptr) record = record->parent;
  return record != nullptr ? record->nextSibling : nullptr;
}

// Frees `top` and everything below it without recursion: descends to a leaf, frees it, climbs back.
void FreeTree(TolvexStoredRecord* top) {
  TolvexStoredRecord* record = top;
  while (record != nullptr) {
    if (TolvexStoredRecord* child = record->firstChild; child != nullptr) {
      // Unhooks the child before descending, so that on the way back the parent shows its next
      // child, or none and is then a leaf to free.
      record->firstChild = child->nextSibling;
      record = child;
      continue;
    }
    // The parent is read before the delete. Stopping at `top` keeps the climb from going above the
    // subtree.
    TolvexStoredRecord* up = record == top ? nullptr : record->parent;
    delete record;
    record = up;
  }
}

// A line as rows are stored: trimmed, characters below 32 dropped, runs of spaces made one.
std::string CleanLine(std::string_view line) {
  const std::string trimmed = Vcl::Trim(line);
  std::string cleaned;
  cleaned.reserve(trimmed.size());
  for (const char c : trimmed) {
    // The cast matters where char is signed: bytes of UTF-8 letters would be negative and be
    // dropped as control characters. A tab between two words goes without leaving a space, so the
    // words join.
    if (static_cast<unsigned char>(c) < 32) continue;
    if (c == ' ' && !cleaned.empty() && cleaned.back() == ' ') continue;
    cleaned += c;
  }
  return cleaned;
}

// A value field: a decimal number with '.', an optional sign ('+' too) and exponent; finite.
bool ParseValue(std::string_view field, double& value) {
  // from_chars takes no leading '+', so it is removed here. Without the second test "+-5" would
  // then be read as -5.
  if (!field.empty() && field.front() == '+') {
    field.remove_prefix(1);
    if (!field.empty() && field.front() == '-') return false;
  }
  const char* end = field.data() + field.size();
  const auto [stop, error] = std::from_chars(field.data(), end, value);
  // "1.5x" stops before the end and is refused. from_chars also accepts "inf" and "nan", which the
  // last test keeps out.
  return error == std::errc() && stop == end && std::isfinite(value);
}

// Sets every member except size, which must already be set.
void Fill(const TolvexStoredRecord& stored, TolvexDBRecord& record) {
  record.id = stored.id;
  record.childCount = stored.childCount;
  FillField(record.code, FieldText(stored.code));
  FillField(record.text, FieldText(stored.text));
  FillField(record.shortText, FieldText(stored.shortText));
  record.value = stored.value;
}

void ShowLoadFailure(const std::string& message) {
  const std::string text = "[ITolvexDBImp::LoadFromCSVFile()]\n\nException: " + message;
  Win32::MessageBoxA(text.c_str(), nullptr, Win32::MB_OK | Win32::MB_ICONERROR);
}

}  // namespace

ITolvexDBImp::~ITolvexDBImp() { Clear(); }

// -- Contents ----------------------------------------------------------------------------------------

int32_t ITolvexDBImp::Clear() {
  // Both indexes hold pointers into the tree just freed, so they are emptied before anything can
  // look a record up.
  FreeTree(root_);
  root_ = nullptr;
  byId_.clear();
  byCode_.clear();
  return kOk;
}

int32_t ITolvexDBImp::SaveToCSVFile(const char*) { return kNotImplemented; }

int32_t ITolvexDBImp::LoadFromCSVFile(const char* path) {
  if (path == nullptr) return kInvalidArg;
  // The old contents go before the file is opened, so even a path that cannot be opened leaves the
  // table empty.
  Clear();
  std::string error;
  const int32_t answer = Fundal::AnswerOnOutOfMemory(kOutOfMemory, [&] {
    const std::unique_ptr<Vcl::TStringList> lines = Toolra::LoadCSVFile(path);
    if (lines == nullptr) {
      error = std::string("Cannot open file \"") + path + "\"";
      return kFailed;
    }
    for (int i = 0; i < lines->Count(); ++i) {
      const std::string& line = (*lines)[i];
      // Older files were written in the Windows code page.
      const std::string cleaned = CleanLine(Parlex::IsValidUtf8(line) ? line : Vcl::AnsiToUtf8(line));
      // Tested after cleaning, so a line of blanks and control characters counts as empty and an
      // indented ';' still marks a comment.
      if (cleaned.empty() || cleaned.front() == ';') continue;
      if (const int32_t stored = StoreRow(cleaned, &error); stored != kOk) return stored;
    }
    return kOk;
  });
  if (answer == kOk) return kOk;
  // Removes the rows stored before the one that failed.
  Clear();
  // The text is set only for an unreadable file or a bad value; a wrong field count or an unknown
  // parent fails without a message box.
  if (!error.empty()) {
    // Building the message can itself run out of memory. The result here is ignored, so the load's
    // own answer is what the caller gets.
    Fundal::AnswerOnOutOfMemory(0, [&] {
      ShowLoadFailure(error);
      return 0;
    });
  }
  return answer;
}

// Adds one row to the present contents, without the cleaning a load does and without keeping an
// error text.
int32_t ITolvexDBImp::StoreRecord(const char* row) {
  if (row == nullptr) return kInvalidArg;
  return Fundal::AnswerOnOutOfMemory(kOutOfMemory, [&] { return StoreRow(row, nullptr); });
}

int32_t ITolvexDBImp::StoreRow(std::string_view row, std::string* error) {
  const std::unique_ptr<Vcl::TStringList> fields = Toolra::SplitCSVRow(',', std::string(row));
  // Only a row of quotes and blanks has no field; for any other the splitter ran out of memory.
  if (fields == nullptr) return row.find_first_not_of("\" ") == std::string_view::npos ? kOk : kOutOfMemory;
  if (static_cast<size_t>(fields->Count()) != kFieldCount) return kFailed;
  TolvexStoredRecord* parent = nullptr;
  // Only the first row skips the parent lookup, so the root level holds at most one record. Rows
  // giving A, then B under A, then C under B build a chain; C before B fails, because B is not yet
  // stored.
  if (root_ != nullptr) {
    parent = const_cast<TolvexStoredRecord*>(FindByCode((*fields)[0]));
    if (parent == nullptr) return kFailed;
  }
  double value = 0.0;
  if (!ParseValue((*fields)[4], value)) {
    if (error != nullptr) *error = "'" + (*fields)[4] + "' is not a valid floating point value";
    return kFailed;
  }
  if (nextId_ == kNoParent) return kFailed;  // every identifier was given out
  Toolra::TMakeAllocSafe guard;
  // Owns the record until it is linked, so the early returns and a failing index insertion free
  // it.
  std::unique_ptr<TolvexStoredRecord> made(Toolra::NewNoThrow<TolvexStoredRecord>());
  if (made == nullptr) return kOutOfMemory;
  // The index key below is made from the stored code, so a code that was cut is found by its cut
  // form.
  FillField(made->code, (*fields)[1]);
  FillField(made->text, (*fields)[2]);
  FillField(made->shortText, (*fields)[3]);
  made->value = value;
  made->id = nextId_;
  made->parent = parent;
  // The indexes first (they may run out of memory), then the links, which cannot fail.
  TCodeEntry& entry =
      byCode_.try_emplace(Vcl::AnsiUpperCase(FieldText(made->code)), TCodeEntry{0, nullptr}).first->second;
  // If this insertion runs out of memory, a new code entry stays behind with count 0 and no
  // record, which FindByCode treats as absent.
  if (!byId_.try_emplace(made->id, made.get()).second) return kFailed;
  // `only` is read while the count is 1; from the second record with the same code on, lookups
  // walk the tree instead.
  if (entry.count++ == 0) entry.only = made.get();
  // From here the tree owns the record.
  TolvexStoredRecord* record = made.release();
  if (parent == nullptr) {
    root_ = record;
  } else {
    (parent->lastChild != nullptr ? parent->lastChild->nextSibling : parent->firstChild) = record;
    // Keeping the last child makes appending independent of the number of siblings and preserves
    // row order. A first child B becomes both first and last; a second child C is hung on B and
    // becomes last.
    parent->lastChild = record;
    ++parent->childCount;
  }
  // Advanced last, so a row that fails uses up no identifier.
  ++nextId_;
  return kOk;
}

// -- Lookups -------------------------------------------------------------------------------------------

const TolvexStoredRecord* ITolvexDBImp::FindByCode(std::string_view code) const {
  // A code that fills the stored field or is longer cannot equal a stored one. A row must
  // therefore name its parent by the cut code.
  if (root_ == nullptr || code.size() >= sizeof TolvexStoredRecord::code) return nullptr;
  const std::string key = Vcl::AnsiUpperCase(code);
  const auto found = byCode_.find(key);
  if (found == byCode_.end() || found->second.count == 0) return nullptr;
  if (found->second.count == 1) return found->second.only;
  // The record stored first need not come first in the walk. With A and B under the root, an X
  // stored under B and later another X under A, the walk meets A's X first.
  for (const TolvexStoredRecord* record = root_; record != nullptr; record = NextInWalk(record))
    if (Vcl::AnsiUpperCase(FieldText(record->code)) == key) return record;
  return nullptr;
}

// Running out of memory also gives null, so callers answer it like an unknown code.
const TolvexStoredRecord* ITolvexDBImp::InteralFindRecByCode(const char* code) const {
  if (code == nullptr) return nullptr;
  return Fundal::AnswerOnOutOfMemory(static_cast<const TolvexStoredRecord*>(nullptr),
                                     [&] { return FindByCode(code); });
}

TolvexStoredRecord* ITolvexDBImp::RecordOf(uint32_t id) const {
  const auto found = byId_.find(id);
  return found != byId_.end() ? found->second : nullptr;
}

// A null first child with kOk means a leaf or an empty table; only an unknown parent is an error.
int32_t ITolvexDBImp::FirstChildOf(uint32_t parentId, const TolvexStoredRecord** first) const {
  *first = nullptr;
  if (parentId == 0) {
    *first = root_;
    return kOk;
  }
  const TolvexStoredRecord* parent = RecordOf(parentId);
  if (parent == nullptr) return kInvalidArg;
  *first = parent->firstChild;
  return kOk;
}

// -- Records ---------------------------------------------------------------------------------------------

int32_t ITolvexDBImp::GetRecCount(uint32_t parentId, uint32_t* count) {
  if (parentId == kNoParent || count == nullptr) return kInvalidArg;
  *count = 0;
  if (parentId == 0) {
    *count = root_ != nullptr ? 1 : 0;
    return kOk;
  }
  const TolvexStoredRecord* parent = RecordOf(parentId);
  if (parent == nullptr) return kInvalidArg;
  *count = parent->childCount;
  return kOk;
}

int32_t ITolvexDBImp::GetRecByCode(const char* code, TolvexDBRecord* record) {
  if (code == nullptr || ShortRecord(record)) return kInvalidArg;
  Fundal::DSStructInit(record);
  // The record is already cleared here, so a failed lookup leaves no old data in it.
  const TolvexStoredRecord* found = InteralFindRecByCode(code);
  if (found == nullptr) return kNo;
  Fill(*found, *record);
  return kOk;
}

int32_t ITolvexDBImp::GetRecByID(uint32_t id, TolvexDBRecord* record) {
  if (id == 0 || ShortRecord(record)) return kInvalidArg;
  Fundal::DSStructInit(record);
  // Must come before the lookup: an empty table answers kNo, while an unknown identifier in a
  // filled one is an invalid argument.
  if (root_ == nullptr) return kNo;
  const TolvexStoredRecord* found = RecordOf(id);
  if (found == nullptr) return kInvalidArg;
  Fill(*found, *record);
  return kOk;
}

int32_t ITolvexDBImp::GetParentRecIDByID(uint32_t id, uint32_t* parentId) {
  if (id == 0 || parentId == nullptr) return kInvalidArg;
  *parentId = 0;
  const TolvexStoredRecord* found = RecordOf(id);
  if (found == nullptr) return kInvalidArg;
  if (found->parent != nullptr) *parentId = found->parent->id;
  return kOk;
}

int32_t ITolvexDBImp::GetRecByParentIDAndIndex(uint32_t parentId, uint32_t index, TolvexDBRecord* record) {
  if (parentId == kNoParent || ShortRecord(record)) return kInvalidArg;
  Fundal::DSStructInit(record);
  const TolvexStoredRecord* child = nullptr;
  if (const int32_t answer = FirstChildOf(parentId, &child); answer != kOk) return answer;
  // Walks the sibling list from its start, so fetching n children by index takes time in n
  // squared; EnumRecs passes over them once.
  for (uint32_t at = 0; child != nullptr && at < index; ++at) child = child->nextSibling;
  if (child == nullptr) return kInvalidArg;
  Fill(*child, *record);
  return kOk;
}

int32_t ITolvexDBImp::EnumRecs(uint32_t parentId, TTolvexEnumRecsProc proc, void* user) {
  if (parentId == kNoParent || proc == nullptr || root_ == nullptr) return kInvalidArg;
  const TolvexStoredRecord* child = nullptr;
  if (const int32_t answer = FirstChildOf(parentId, &child); answer != kOk) return answer;
  TolvexDBRecord record{};
  record.size = sizeof record;
  // One record is refilled for each call. The next sibling is read after the callback returns, so
  // a callback that clears the table would leave `child` pointing at freed memory.
  for (; child != nullptr; child = child->nextSibling) {
    Fill(*child, record);
    if (proc(&record, user) == 0) return kOk;
  }
  return kOk;
}

// -- Paths -----------------------------------------------------------------------------------------------

void ITolvexDBImp::TolvexDBRecord_ListClearProc(void* element, Contara::TPtrListNodeType_Dummy*, void*) {
  // The cast gives delete the type BuildPath allocated.
  delete static_cast<TolvexDBRecord*>(element);
}

int32_t ITolvexDBImp::BuildPath(const TolvexStoredRecord* target, Contara::IPtrList** path) const {
  Toolra::TMakeAllocSafe guard;
  Fundal::TOwnedPtr<Contara::IPtrList> list(Toolra::NewNoThrow<Contara::IPtrListImp>());
  if (list == nullptr) return kOutOfMemory;
  // Set before the first element goes in, so that an early return frees the elements along with
  // the list.
  list->SetClearProc(&TolvexDBRecord_ListClearProc, nullptr);
  // Climbs from the target and puts each ancestor in front: for C under B under A the list grows
  // as C, then B C, then A B C.
  for (const TolvexStoredRecord* step = target; step != nullptr; step = step->parent) {
    TolvexDBRecord* element = Toolra::NewNoThrow<TolvexDBRecord>();
    if (element == nullptr) return kOutOfMemory;
    element->size = sizeof *element;
    Fill(*step, *element);
    // An element the list did not take is still owned here and must be deleted.
    if (const int32_t answer = list->Prepend(element, nullptr); answer != kOk) {
      delete element;
      return answer;
    }
  }
  *path = list.release();
  return kOk;
}

int32_t ITolvexDBImp::GetPathOfRecsToRecByCode(const char* code, Contara::IPtrList** path) {
  if (code == nullptr || path == nullptr) return kInvalidArg;
  *path = nullptr;
  if (root_ == nullptr) return kFailed;
  const TolvexStoredRecord* target = InteralFindRecByCode(code);
  if (target == nullptr) return kNo;
  return BuildPath(target, path);
}

int32_t ITolvexDBImp::GetPathOfRecsToRecByID(uint32_t id, Contara::IPtrList** path) {
  if (id == 0 || path == nullptr) return kInvalidArg;
  *path = nullptr;
  if (root_ == nullptr) return kFailed;
  const TolvexStoredRecord* target = RecordOf(id);
  if (target == nullptr) return kInvalidArg;
  return BuildPath(target, path);
}

// -- Text search -------------------------------------------------------------------------------------------

int32_t ITolvexDBImp::FindFirstMatch(const char* text, uint32_t* id) { return FindNextMatch(text, 0, id); }

int32_t ITolvexDBImp::FindNextMatch(const char* text, uint32_t previousId, uint32_t* id) {
  if (text == nullptr || id == nullptr) return kInvalidArg;
  *id = 0;
  if (root_ == nullptr) return kNo;
  const TolvexStoredRecord* start = root_;
  if (previousId != 0) {
    const TolvexStoredRecord* previous = RecordOf(previousId);
    if (previous == nullptr) return kInvalidArg;
    // Null when the previous record was the last in the walk; the loop below then does not run and
    // the answer is kNo.
    start = NextInWalk(previous);
  }
  return Fundal::AnswerOnOutOfMemory(kOutOfMemory, [&] {
    const std::string wanted = Vcl::AnsiUpperCase(text);
    // An empty text is contained in every field and would match each record.
    if (wanted.empty()) return kNo;
    const auto contains = [&](std::string_view field) {
      return Vcl::AnsiUpperCase(field).find(wanted) != std::string::npos;
    };
    for (const TolvexStoredRecord* record = start; record != nullptr; record = NextInWalk(record)) {
      if (contains(FieldText(record->text)) || contains(FieldText(record->code))) {
        *id = record->id;
        return kOk;
      }
    }
    return kNo;
  });
}

}  // namespace VantorLib
