/*
 * Keeps an ordered list of chain pointers, each paired with an application pointer, and holds one
 * reference per entry. The first AddChain makes the list and registers the proc that gives an
 * entry's reference back; until then entries_ is null. Access by index goes through EntryAt, while
 * enumeration and the DXF export walk the records in list order.
 */
#include "Tarvel3/ITarvelChainDBImp.h"

#include "Contara/TRecListAccess.h"
#include "Fundal/ResultCodes.h"
#include "Tarvel3/ITarvelChainImp.h"
#include "Toolra/DXFWriter.h"
#include "Toolra/TMakeAllocSafe.h"

#include <vector>

namespace Tarvel3 {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;

namespace {
constexpr const char* kChainLayer = "TARVEL_CHAINS";
constexpr uint32_t kChainColour = 7;
} // namespace

struct ITarvelChainDBImp::TEntry {
  ITarvelChain* chain; // one reference held by the entry
  void* appRef;
};

ITarvelChainDBImp::ITarvelChainDBImp() = default;

ITarvelChainDBImp::~ITarvelChainDBImp() = default;

ITarvelChainDBImp* ITarvelChainDBImp::New() {
  Toolra::TMakeAllocSafe guard;
  return Toolra::NewNoThrow<ITarvelChainDBImp>();
}

// Its Release pairs with the AddRef in AddChain. Clear and RemoveChain therefore leave the release
// to this proc and must not release the chain themselves.
void ITarvelChainDBImp::ChainDBClearProc(void* record, Contara::TRecListNodeType_Dummy*, void*) {
  static_cast<TEntry*>(record)->chain->Release();
}

ITarvelChainDBImp::TEntry* ITarvelChainDBImp::EntryAt(uint32_t index) {
  return Contara::RecordAt<TEntry>(entries_.get(), index);
}

int32_t ITarvelChainDBImp::Clear() {
  if (entries_ != nullptr) entries_->Clear(1);
  return kOk;
}

int32_t ITarvelChainDBImp::GetChainCount(uint32_t* out) {
  if (out == nullptr) return kInvalidArg;
  *out = Contara::RecordCount(entries_.get());
  return kOk;
}

int32_t ITarvelChainDBImp::GetChain(uint32_t index, ITarvelChain** out) {
  if (out == nullptr) return kInvalidArg;
  const TEntry* entry = EntryAt(index);
  *out = entry != nullptr ? entry->chain : nullptr;
  if (*out == nullptr) return kInvalidArg;
  (*out)->AddRef();
  return kOk;
}

int32_t ITarvelChainDBImp::AddChain(ITarvelChain* chain) {
  if (chain == nullptr) return kInvalidArg;
  if (entries_ == nullptr) {
    entries_.reset(Contara::NewRecordList(sizeof(TEntry)));
    if (entries_ == nullptr) return kOutOfMemory;
    // Set before the first Append, so the list holds no entry without a way to give its reference
    // back.
    entries_->SetClearProc(&ChainDBClearProc, nullptr);
  }
  const TEntry entry{chain, nullptr};
  Toolra::TMakeAllocSafe guard;
  // The reference is taken only once the entry is stored, so a failed Append leaves the chain's
  // count as it was and there is nothing to undo.
  if (const int32_t code = entries_->Append(&entry, nullptr); code != kOk) return code;
  chain->AddRef();
  return kOk;
}

int32_t ITarvelChainDBImp::RemoveChain(uint32_t index) {
  // The lookup comes first because entries_ is null before the first AddChain; it is dereferenced
  // only after an entry was found in it.
  if (EntryAt(index) == nullptr) return kInvalidArg;
  return entries_->RemoveRange(index, 1, 1);
}

int32_t ITarvelChainDBImp::GetChainAppRef(uint32_t index, void** out) {
  if (out == nullptr) return kInvalidArg;
  const TEntry* entry = EntryAt(index);
  *out = entry != nullptr ? entry->appRef : nullptr;
  return entry != nullptr ? kOk : kInvalidArg;
}

int32_t ITarvelChainDBImp::SetChainAppRef(uint32_t index, void* appRef) {
  TEntry* entry = EntryAt(index);
  if (entry == nullptr) return kInvalidArg;
  entry->appRef = appRef;
  return kOk;
}

int32_t ITarvelChainDBImp::EnumChains(TTarvelEnumChainDBProc proc, void* user) {
  if (proc == nullptr) return kInvalidArg;
  uint32_t index = 0;
  bool stopped = false;
  Contara::ForEachRecord<TEntry>(entries_.get(), [&](TEntry& entry) {
    // The lambda returns nothing and so cannot end the walk; the flag turns the remaining visits
    // into no-ops. With three entries and a callback answering 0 at index 1, entry 2 is not passed
    // on and the answer is kNo.
    if (!stopped) stopped = proc(entry.chain, entry.appRef, index++, user) == 0;
  });
  return stopped ? kNo : kOk;
}

int32_t ITarvelChainDBImp::DebugExportToDXF(const char* path) {
  if (path == nullptr) return kInvalidArg;
  void* dxf = nullptr;
  if (Toolra::DXFCreate(path, &dxf) == 0) return kFailed;
  bool written = true;
  std::vector<uint8_t> scratch;
  Contara::ForEachRecord<TEntry>(entries_.get(), [&](TEntry& entry) {
    // The call stands left of the && so that it runs even after an earlier failure, which keeps
    // begin, vertices and end paired. Once false, `written` stays false.
    written = Toolra::DXFBeginPoly(dxf, kChainLayer, 0.0, /*closed=*/0, kChainColour) != 0 && written;
    Fundal::T_IPOINT2D p{};
    entry.chain->GetStartPt(&p);
    written = Toolra::DXFPolyVertex(dxf, p.x, p.y, kChainLayer, kChainColour) != 0 && written;
    uint32_t count = 0;
    entry.chain->GetStepCount(&count);
    for (uint32_t i = 0; i < count; ++i) {
      // p carries the running position from step to step, so n steps give n + 1 vertices and an
      // empty chain gives just its start.
      entry.chain->ApplyRelStep(i, &p);
      written = Toolra::DXFPolyVertex(dxf, p.x, p.y, kChainLayer, kChainColour) != 0 && written;
    }
    written = Toolra::DXFEndPoly(dxf, kChainLayer) != 0 && written;
  });
  // Runs whatever `written` says, so the file is closed after a failed write too; a failing close
  // also makes the export fail.
  const bool saved = Toolra::DXFClose(dxf) != 0;
  return written && saved ? kOk : kFailed;
}

} // namespace Tarvel3
