/*
 * Turns a display list into text, one formatted line per op slot, and writes it to a file. DumpOps
 * makes and opens the stream, then WriteOps walks the blocks in order and passes each slot to
 * FormatOp. The finished lines go to a TLineWriter, which indents and batches them. Only the
 * writer keeps the outcome of the writes, so the walk runs to its end even after a failure, and
 * DumpOps learns of it from Finish.
 */
#include "Vistara/TDLDump.h"

#include "Contara/IRecList.h"
#include "Fundal/OutOfMemory.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Streamel/IFIOOStreamImp.h"
#include "Toolra/TMakeAllocSafe.h"
#include "Vistara/DLOps.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

namespace Vistara {

using Fundal::kOk;
using Fundal::kOutOfMemory;

namespace {

constexpr int kIndentPerLevel = 3;

// Unsigned fields print as the signed 32-bit values they hold.
long Signed(uint32_t value) { return static_cast<int32_t>(value); }

// The bytes are copied into an integer, so the digits follow the machine's byte order: on a
// little-endian one, 78 56 34 12 prints as 12345678.
uint32_t Key(const TVistaraGroupAppRefs& refs) {
  uint32_t key = 0;
  std::memcpy(&key, refs.bytes, sizeof key);
  return key;
}

// Lines go to the stream in batches: each batch is one WriteStrLn of lines joined by LF, which the
// stream turns into CR LF line ends.
class TLineWriter {
public:
  explicit TLineWriter(Streamel::IFIOOStream& stream) : stream_(stream) {}

  // The LF goes before a line, not after it, so a batch never ends in one and WriteStrLn supplies
  // the last line end. Level 2 indents by 6 spaces; a negative level, left by an end op without
  // its begin, indents by none.
  void Add(int level, const char* text) {
    if (!batch_.empty()) batch_ += '\n';
    batch_.append(static_cast<std::size_t>(std::max(level, 0) * kIndentPerLevel), ' ');
    batch_ += text;
    if (batch_.size() >= kBatchBytes) Flush();
  }
  // kOk, or the first failing write's answer.
  int32_t Finish() {
    // Must be called after the last Add: there is no destructor to write what is still in the
    // batch.
    Flush();
    return answer_;
  }

private:
  static constexpr std::size_t kBatchBytes = 64 * 1024;

  void Flush() {
    if (batch_.empty()) return;
    // After a failed write, later batches are dropped unwritten but still cleared, so the batch
    // cannot pile up and the first failure stays the answer.
    if (answer_ == kOk) answer_ = stream_.WriteStrLn(batch_.c_str(), Streamel::kFIOWholeText);
    batch_.clear();
  }

  Streamel::IFIOOStream& stream_;
  std::string batch_;
  int32_t answer_ = kOk;
};

// The dump's text of a text op, control characters shown as '.' so that the line stays one line.
void FormatTextOp(const DLTextOp& op, char* line, std::size_t size) {
  // One zeroed byte more than the field holds, so a text that fills all of kDLTextBytes still ends
  // in a zero.
  char text[kDLTextBytes + 1] = {};
  std::memcpy(text, op.text, kDLTextBytes);
  char face[sizeof op.font.faceName + 1] = {};
  std::memcpy(face, op.font.faceName, sizeof op.font.faceName);
  for (char* c : {text, face}) {
    for (; *c != '\0'; ++c) {
      // Without the cast, bytes from 0x80 up would be negative where char is signed and would turn
      // into dots too.
      if (static_cast<unsigned char>(*c) < 0x20) *c = '.';
    }
  }
  std::snprintf(line, size, "TEXT %ld,%ld \"%s\" FONT \"%s\",%ld,%04X", long{op.x}, long{op.y}, text, face,
                long{op.font.height}, unsigned{op.font.flags});
}

// The text of slot `index` of `block`, without indentation.
void FormatOp(Contara::IRecList* blocks, DL_OPSBLOCK& block, uint16_t index, char* line, std::size_t size) {
  const DLOpSlot& slot = block.slots[index];
  switch (slot.code) {
  case kOpEmpty: std::snprintf(line, size, "NOP"); break;
  case kOpReserved: std::snprintf(line, size, "RESERVED"); break;
  case kOpPenColor: std::snprintf(line, size, "%s %ld", "PENCOLOR", Signed(slot.pen.value)); break;
  case kOpPenWidth: std::snprintf(line, size, "%s %ld", "PENWIDTH", Signed(slot.pen.value)); break;
  case kOpPenStyle: std::snprintf(line, size, "%s %ld", "PENSTYLE", Signed(slot.pen.value)); break;
  case kOpMoveTo:
    std::snprintf(line, size, "%s %ld,%ld%s", "MOVETO", long{slot.moveTo.x}, long{slot.moveTo.y},
                  (slot.moveTo.penDown & 1) != 0 ? " [PENDOWN]" : " [PENUP]");
    break;
  case kOpBeginGroup: {
    const DLBeginGroupOp& group = block.BeginGroup(index);
    std::snprintf(line, size, "%s %08X%s", "BEGINGROUP", unsigned{Key(group.refs)},
                  (group.flags & kDLGroupHasSubgroups) != 0 ? " [HASSUBGROUPS]" : "");
    break;
  }
  case kOpEndGroup: {
    const DLEndGroupOp& end = slot.endGroup;
    // An end op names its begin op by block handle and slot index. The lookup is needed only when
    // the group began in another block, and it relies on that block still being in the list.
    DL_OPSBLOCK& begin = end.beginBlock == block.node ? block : *BlockOf(blocks, end.beginBlock);
    std::snprintf(line, size, "%s %08X", "ENDGROUP", unsigned{Key(begin.BeginGroup(end.beginIndex).refs)});
    break;
  }
  case kOpBeginHatch: {
    const DLBeginHatchOp& hatch = block.Side<DLBeginHatchOp>(index);
    std::snprintf(line, size, "%s %08X,%ld", "BEGINHATCH",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(hatch.pattern)), Signed(hatch.fillMode));
    break;
  }
  case kOpHatchVertex: {
    const DLHatchVertexOp& vertex = block.Side<DLHatchVertexOp>(index);
    std::snprintf(line, size, "%s %ld,(%ld,%ld)", "HATCHVTX", Signed(vertex.path), long{vertex.x},
                  long{vertex.y});
    break;
  }
  case kOpEndHatch: std::snprintf(line, size, "ENDHATCH"); break;
  case kOpText: FormatTextOp(block.Side<DLTextOp>(index), line, size); break;
  default: std::snprintf(line, size, "UNKNOWN %ld", long{slot.code}); break;
  }
}

int32_t WriteOps(Contara::IRecList* blocks, TLineWriter& out) {
  DL_OPSBLOCK* block = blocks != nullptr ? FirstBlock(blocks) : nullptr;
  if (block == nullptr) out.Add(0, "DISPLAY LIST IS EMPTY!");
  // Kept across blocks, because a group may begin in one block and end in a later one.
  int level = 0;
  char line[512];
  for (; block != nullptr; block = NextBlock(blocks, block)) {
    // Such a block holds neither a begin nor an end op, so skipping its slots leaves the level
    // right.
    if (block->HoldsNoOp()) {
      out.Add(level, "EMPTY BLOCK!");
      continue;
    }
    for (uint16_t i = 0; i < block->count; ++i) {
      const uint8_t code = block->slots[i].code;
      // A begin line stands at its group's outer level, an end line too.
      const int indent = code == kOpBeginGroup ? level++ : code == kOpEndGroup ? --level : level;
      FormatOp(blocks, *block, i, line, sizeof line);
      out.Add(indent, line);
    }
  }
  return out.Finish();
}

} // namespace

int32_t DumpOps(Contara::IRecList* blocks, const char* fileName) {
  Fundal::TOwnedPtr<Streamel::IFIOOStreamImp> stream;
  {
    // The inner scope ends the guard once the stream is made, so it does not cover the opening and
    // writing below.
    Toolra::TMakeAllocSafe guard;
    stream.reset(Toolra::NewNoThrow<Streamel::IFIOOStreamImp>());
  }
  if (stream == nullptr) return kOutOfMemory;
  if (int32_t rc = stream->SetFileName(fileName); rc != kOk) return rc;
  if (int32_t rc = stream->Open(0); rc != kOk) return rc;
  // Growing the batch string can run out of memory; the wrapper is given the answer for that case,
  // so that Close below is still reached.
  const int32_t written = Fundal::AnswerOnOutOfMemory(kOutOfMemory, [&] {
    TLineWriter out(*stream);
    return WriteOps(blocks, out);
  });
  const int32_t closed = stream->Close();
  // A failed write outranks a failed close, which is reported only when everything was written.
  return written != kOk ? written : closed;
}

} // namespace Vistara
