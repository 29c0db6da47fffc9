/*
 * Keeps a table of format rows and answers each request with a copy of one row, whose callbacks do
 * the actual work. Select is the common path: an explicit id is looked up among the rows' ids,
 * while kFmtAny tries the content id when loading and then the extension. Both searches stop at
 * the first match, so table order decides between rows that serve the same format. Information and
 * EXIF requests choose their row as a load does, and the loaders and savers created here come back
 * to the same selection.
 */
#include "Pixora/IImgIOExpertImp.h"

#include "Fundal/AllocFailure.h"
#include "Fundal/OutOfMemory.h"
#include "Fundal/ResultCodes.h"
#include "Pixora/IImgLoaderImp.h"
#include "Pixora/IImgSaverImp.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string_view>

namespace Pixora {

using namespace Fundal;

const char* const IImgIOExpertImp::ClassID = "IImgIOExpertImp";

namespace {

// The exact size match guards the whole-record copies below, which would otherwise overrun a
// caller's smaller record.
bool IsRow(const IIOE_FILEFORMAT* row) { return row != nullptr && row->size == sizeof(IIOE_FILEFORMAT); }

// Only the file callbacks count, so a row holding just stream callbacks is not selected, even for
// a stream request.
bool Serves(const IIOE_FILEFORMAT& row, bool load) { return load ? row.loadFile != nullptr : row.saveFile != nullptr; }

// The extension of the last name part, without its dot; empty when there is none.
std::string_view ExtensionOf(const char* fileName) {
  std::string_view name(fileName);
  const size_t slash = name.find_last_of("/\\");
  // Folders go first so that a dot in one is not taken for the extension: "a.b/scan" gives an
  // empty result, "a.b/scan.old.JPG" gives "JPG".
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  // Equal sizes must be established first, because std::equal reads as many characters of b as a
  // has. The casts matter since std::tolower is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

template <class T, class... Args>
T* NewObject(Args&&... args) {
  return AllocationShouldFail() ? nullptr : new (std::nothrow) T(std::forward<Args>(args)...);
}

} // namespace

bool RowHasFormatId(const IIOE_FILEFORMAT& row, uint32_t formatId) {
  return std::find(std::begin(row.formatIds), std::end(row.formatIds), formatId) != std::end(row.formatIds);
}

void* IImgIOExpertImp::CastTo(ClassIdRef classId) {
  // Cast to the interface before the pointer becomes void*: with virtual bases its address can
  // differ from that of this.
  if (classId == &ClassID) return static_cast<IImgIOExpert*>(this);
  return IStdInterfaceImp::CastTo(classId);
}

// -- Format table ------------------------------------------------------------

int32_t IImgIOExpertImp::GetNumFileFormats(uint32_t* count) {
  if (count == nullptr) return kInvalidArg;
  *count = static_cast<uint32_t>(rows_.size());
  return kOk;
}

int32_t IImgIOExpertImp::AddFileFormat(const IIOE_FILEFORMAT* row, uint32_t* index) {
  if (!IsRow(row)) return kInvalidArg;
  if (AllocationShouldFail()) return kOutOfMemory;
  return AnswerOnOutOfMemory(kOutOfMemory, [&] {
    rows_.push_back(*row);
    // Written only after the append succeeded, so a failed call leaves *index untouched.
    if (index != nullptr) *index = static_cast<uint32_t>(rows_.size() - 1);
    return kOk;
  });
}

int32_t IImgIOExpertImp::GetFileFormat(uint32_t index, IIOE_FILEFORMAT* row) {
  if (!IsRow(row) || index >= rows_.size()) return kInvalidArg;
  *row = rows_[index];
  return kOk;
}

int32_t IImgIOExpertImp::SetFileFormat(uint32_t index, const IIOE_FILEFORMAT* row) {
  if (!IsRow(row) || index >= rows_.size()) return kInvalidArg;
  rows_[index] = *row;
  return kOk;
}

int32_t IImgIOExpertImp::DelFileFormat(uint32_t index) {
  if (index >= rows_.size()) return kInvalidArg;
  // Later rows move down one place, so indexes handed out earlier for them go stale: after
  // deleting row 1, former row 2 answers to index 1.
  rows_.erase(rows_.begin() + index);
  return kOk;
}

// The result points into rows_ and holds only until the table changes; Select copies the row out
// at once.
const IIOE_FILEFORMAT* IImgIOExpertImp::FindById(uint32_t formatId, TNeed need) const {
  // kFmtNone fills unused slots and would match nearly every row. Answering null for kFmtAny also
  // lets Select move on to the extension when the content is unknown.
  if (formatId == kFmtAny || formatId == kFmtNone) return nullptr;
  for (const IIOE_FILEFORMAT& row : rows_) {
    if (RowHasFormatId(row, formatId) && Serves(row, need == TNeed::LoadFile)) return &row;
  }
  return nullptr;
}

const IIOE_FILEFORMAT* IImgIOExpertImp::FindByExtension(const char* fileName, TNeed need) const {
  const std::string_view extension = ExtensionOf(fileName);
  // Without this, a name lacking an extension would match an empty slot.
  if (extension.empty()) return nullptr;
  for (const IIOE_FILEFORMAT& row : rows_) {
    if (!Serves(row, need == TNeed::LoadFile)) continue;
    const uint32_t count = std::min(row.extensionCount, kIIOEMaxExtensions);
    for (uint32_t i = 0; i < count; ++i) {
      const char* slot = row.extensions[i];
      // strnlen stops at the slot's 12 bytes, even if no terminator is stored.
      if (SameTextIgnoringCase(extension, std::string_view(slot, strnlen(slot, sizeof row.extensions[i])))) {
        return &row;
      }
    }
  }
  return nullptr;
}

int32_t IImgIOExpertImp::Select(uint32_t formatId, const char* fileName, TNeed need, IIOE_FILEFORMAT* row) {
  if (!IsRow(row) || (formatId == kFmtAny && fileName == nullptr)) return kInvalidArg;
  const IIOE_FILEFORMAT* found = nullptr;
  if (formatId != kFmtAny) {
    found = FindById(formatId, need);
  } else {
    // A recognised content id with no loadable row still falls through to the extension.
    if (need == TNeed::LoadFile) found = FindById(FormatIdOfContent(fileName), need);
    if (found == nullptr) found = FindByExtension(fileName, need);
  }
  if (found == nullptr) return kNo;
  *row = *found;
  return kOk;
}

int32_t IImgIOExpertImp::SelectLoader(uint32_t formatId, const char* fileName, IIOE_FILEFORMAT* row) {
  return Select(formatId, fileName, TNeed::LoadFile, row);
}

int32_t IImgIOExpertImp::SelectSaver(uint32_t formatId, const char* fileName, IIOE_FILEFORMAT* row) {
  return Select(formatId, fileName, TNeed::SaveFile, row);
}

uint32_t IImgIOExpertImp::FormatIdOfContent(const char*) { return kFmtAny; }

// -- Loaders and savers --------------------------------------------------------

int32_t IImgIOExpertImp::GetImgLoader(IImgLoader** out) {
  if (out == nullptr) return kInvalidArg;
  *out = NewObject<IImgLoaderImp>(this);
  return *out != nullptr ? kOk : kOutOfMemory;
}

int32_t IImgIOExpertImp::GetImgSaver(IImgSaver** out) {
  if (out == nullptr) return kInvalidArg;
  *out = NewObject<IImgSaverImp>(this);
  return *out != nullptr ? kOk : kOutOfMemory;
}

// -- Information -----------------------------------------------------------------

int32_t IImgIOExpertImp::GetImageInfoFromFile(const char* fileName, IIL_IMGINFO* info) {
  if (fileName == nullptr || info == nullptr) return kInvalidArg;
  IIOE_FILEFORMAT row = EmptyFormatRow();
  if (SelectLoader(kFmtAny, fileName, &row) != kOk) return kFailed;
  if (row.imageInfo == nullptr) return kNotImplemented;
  return row.imageInfo(this, fileName, info);
}

int32_t IImgIOExpertImp::CreateThumbnailForFile(const char*, uint32_t, uint32_t, uint32_t, IBaseImage** out) {
  if (out != nullptr) *out = nullptr;
  return kNotImplemented;
}

int32_t IImgIOExpertImp::GetExifInfoSetFromFile(const char* fileName, Metavue::IExifInfoSet** out) {
  if (out != nullptr) *out = nullptr;
  if (fileName == nullptr || out == nullptr) return kInvalidArg;
  IIOE_FILEFORMAT row = EmptyFormatRow();
  if (SelectLoader(kFmtAny, fileName, &row) != kOk) return kFailed;
  if (row.exifInfo == nullptr) return kNotImplemented;
  const int32_t code = row.exifInfo(this, fileName, out);
  if (code != kOk) *out = nullptr;
  return code;
}

} // namespace Pixora
