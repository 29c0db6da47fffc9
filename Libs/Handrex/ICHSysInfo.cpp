/*
 * Prints a one-shot report on the operating system, processors and memory to the command's output
 * target. Start loads the message list, PrintReport takes one record from the installed provider,
 * and PrintLabelled joins each value to the label text that Msg fetches from the list. The list
 * must therefore be loaded before printing begins, and Start drops it again before returning. The
 * provider is a single function pointer shared by the handlers of this class.
 */
#include "Handrex/ICHSysInfo.h"

#include "Fundal/ResultCodes.h"
#include "Ordonna/ICmdIOTarget.h"
#include "Ordonna/ICmdProcessor.h"
#include "Parlex/IMessageLoader.h"
#include "Parlex/MessageText.h"

#include <charconv>
#include <new>
#include <utility>

namespace Handrex {

namespace {

enum : uint32_t {
  kTitleMsg = 1000,
  kOsNameLabel = 1001,
  kVersionLabel = 1002,
  kServicePackLabel = 1003,
  kProcessorCountLabel = 1004,
  kProcessorLabel = 1005,
  kType386Msg = 1006,
  kType486Msg = 1007,
  kType586Msg = 1008,
  kOtherTypeMsg = 1009,
  kTotalMemoryLabel = 1013,
  kAvailableMemoryLabel = 1014,
  kMemoryLoadLabel = 1015,
};

constexpr size_t kLabelWidth = 40;

void ReadLiveSysInfo(SysInfo::TSysInfo& info) { SysInfo::ReadSysInfo(info); }

// Answers a reference, so SetSysInfoProvider can exchange the pointer in place and PrintReport
// calls whichever provider is installed at that moment.
TSysInfoProvider& InstalledProvider() {
  static TSysInfoProvider provider = ReadLiveSysInfo;
  return provider;
}

uint32_t TypeMessage(uint32_t processorType) {
  switch (processorType) {
  case 386: return kType386Msg;
  case 486: return kType486Msg;
  case 586: return kType586Msg;
  default: return kOtherTypeMsg;
  }
}

// Bytes as megabytes with two decimals, written without the locale.
std::string Megabytes(uint64_t bytes) {
  // The largest 64-bit count is about 17592186044416.00 megabytes, 17 characters, so the buffer
  // cannot run out. For example, 1610612736 bytes become "1536.00 MB".
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, static_cast<double>(bytes) / 1048576.0,
                                 std::chars_format::fixed, 2)
                       .ptr;
  return std::string(text, end) + " MB";
}

} // namespace

Ordonna::ICmdHandler* ICHSysInfo::CreateHandler(const Ordonna::TCmdCtxRegEntry* entry,
                                                Ordonna::ICmdProcessor* processor) {
  return Ordonna::NewCmdHandler<ICHSysInfo>(entry, processor);
}

TSysInfoProvider ICHSysInfo::SetSysInfoProvider(TSysInfoProvider provider) {
  // Null is replaced by the live reader, which keeps the stored pointer non-null and lets
  // PrintReport call it without a test.
  return std::exchange(InstalledProvider(), provider != nullptr ? provider : ReadLiveSysInfo);
}

ICHSysInfo::ICHSysInfo(const Ordonna::TCmdCtxRegEntry* entry, Ordonna::ICmdProcessor* processor)
    : ICmdHandlerImp(entry, processor) {}

ICHSysInfo::~ICHSysInfo() { Terminate(); }

int32_t ICHSysInfo::Start(uint32_t* startState) {
  if (startState == nullptr) return Fundal::kInvalidArg;
  // A refused run still returns kOk: the outcome travels in startState, and the return value only
  // tells whether the call itself was valid.
  if (LoadCmdDef(nullptr) == 0) {
    *startState = Ordonna::kCmdRefused;
    return Fundal::kOk;
  }
  // Building the strings may throw. Catching here keeps the exception from the caller and lets the
  // drop of the message list below run on both paths; lines already printed stay printed.
  try {
    PrintReport();
    *startState = Ordonna::kCmdFinished;
  } catch (const std::bad_alloc&) {
    *startState = Ordonna::kCmdFailed;
  }
  DropCmdDef();
  return Fundal::kOk;
}

// Uses cmdDef_ without a test, so it may be called only between the load and the drop in Start.
std::string ICHSysInfo::Msg(uint32_t id) {
  char text[Ordonna::kCmdMsgSize];
  cmdDef_->GetMsg(id, text, sizeof text); // a missing message leaves the text empty
  return text;
}

void ICHSysInfo::PrintLabelled(uint32_t labelId, const std::string& value) {
  if (ioTarget_ == nullptr) return;
  const std::string label = Msg(labelId);
  // Aligned by characters, not bytes, so translated labels line up too.
  const size_t width = Parlex::Utf8Length(label);
  // The comparison keeps the unsigned subtraction from wrapping: a label of 12 characters gets 28
  // blanks, one of 40 or more gets none.
  std::string line(width < kLabelWidth ? kLabelWidth - width : 0, ' ');
  line += label;
  line += ' ';
  line += value;
  ioTarget_->PrintLine(line.c_str());
}

void ICHSysInfo::PrintReport() {
  SysInfo::TSysInfo info;
  InstalledProvider()(info);

  if (ioTarget_ != nullptr) ioTarget_->PrintLine(Msg(kTitleMsg).c_str());
  PrintLabelled(kOsNameLabel, info.osName);
  PrintLabelled(kVersionLabel, std::to_string(info.majorVersion) + "." + std::to_string(info.minorVersion) +
                                   " build " + std::to_string(info.buildNumber));
  PrintLabelled(kServicePackLabel, info.servicePack);
  PrintLabelled(kProcessorCountLabel, std::to_string(info.processorCount));

  std::string processor;
  if (!info.cpuInfoRead) {
    processor = "-1";
  } else if (!info.processorName.empty() && info.processorMHz > 0) {
    processor = info.processorName + " @ " + std::to_string(info.processorMHz) + " MHz";
  } else {
    // Reached when the name or the clock is missing, so a known name without a clock is not shown
    // and the type's message takes its place.
    processor = Msg(TypeMessage(info.processorType));
    if (info.processorMHz > 0) processor += " @" + std::to_string(info.processorMHz) + " MHz ";
  }
  PrintLabelled(kProcessorLabel, processor);

  PrintLabelled(kTotalMemoryLabel, Megabytes(info.totalPhysBytes));
  PrintLabelled(kAvailableMemoryLabel, Megabytes(info.availPhysBytes));
  PrintLabelled(kMemoryLoadLabel, std::to_string(info.memoryLoadPercent) + "%");
}

} // namespace Handrex
