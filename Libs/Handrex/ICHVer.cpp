/*
 * Prints a counted run of text lines from a command's message list, doing all the work inside
 * Start and dropping the list before it returns.
 */
#include "Handrex/ICHVer.h"

#include "Fundal/ResultCodes.h"
#include "Ordonna/ICmdIOTarget.h"
#include "Ordonna/ICmdProcessor.h"
#include "Parlex/IMessageLoader.h"

#include <charconv>
#include <cstring>

namespace Handrex {

namespace {

constexpr uint32_t kCountMsg = 1000;

// The value of the text's leading digits; 0 without any or when it does not fit 32 bits.
uint32_t LeadingCount(const char* text) {
  const char* end = text + std::strspn(text, "0123456789");
  uint32_t count = 0;
  // Text without leading digits gives an empty range, which from_chars reports as an error. So "12
  // lines" yields 12, while "4294967296" is out of range and yields 0.
  if (std::from_chars(text, end, count).ec != std::errc()) return 0;
  return count;
}

} // namespace

Ordonna::ICmdHandler* ICHVer::CreateHandler(const Ordonna::TCmdCtxRegEntry* entry, Ordonna::ICmdProcessor* processor) {
  return Ordonna::NewCmdHandler<ICHVer>(entry, processor);
}

ICHVer::ICHVer(const Ordonna::TCmdCtxRegEntry* entry, Ordonna::ICmdProcessor* processor)
    : ICmdHandlerImp(entry, processor) {}

ICHVer::~ICHVer() { Terminate(); }

int32_t ICHVer::Start(uint32_t* startState) {
  if (startState == nullptr) return Fundal::kInvalidArg;
  if (LoadCmdDef(nullptr) == 0) {
    *startState = Ordonna::kCmdRefused;
    return Fundal::kOk;
  }
  char text[Ordonna::kCmdMsgSize];
  if (cmdDef_->GetMsg(kCountMsg, text, sizeof text) == Fundal::kOk) {
    // Summed in 64 bits: a count of 4294967295 gives 4294968295, which would wrap to 999 in 32
    // bits. The loop's second bound ends it before an id stops fitting the cast.
    const uint64_t last = uint64_t{kCountMsg} + LeadingCount(text);
    for (uint64_t id = kCountMsg + 1; id <= last && id <= UINT32_MAX; ++id) {
      if (cmdDef_->GetMsg(static_cast<uint32_t>(id), text, sizeof text) != Fundal::kOk) break;
      if (ioTarget_ != nullptr) ioTarget_->PrintLine(text);
    }
  }
  DropCmdDef();
  *startState = Ordonna::kCmdFinished;
  return Fundal::kOk;
}

} // namespace Handrex
