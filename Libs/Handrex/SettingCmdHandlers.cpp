/*
 * Turns typed answers into a height or a PN value for the window, or into the stored default of
 * either. The height handlers reduce an accepted answer to a z and hand it to the tool as a
 * simulated click. The PN handlers bypass the tool: they load the message list, prompt until a
 * line parses, write the integer straight into the document settings and terminate. Both families
 * are templates over a settings tag, and a run may end inside a tool selection or an answer, so
 * the order of the last steps matters.
 */
#include "Handrex/SettingCmdHandlers.h"

#include "Fundal/ResultCodes.h"
#include "Ordonna/ICmdContext.h"
#include "Ordonna/ICmdProcessor.h"
#include "Parlex/IMessageLoader.h"
#include "Parlex/MessageText.h"

namespace Handrex {

using Ordonna::TCmdHandlerParsedAnswer;

namespace {

enum : uint32_t {
  kPromptMsg = 1000,
  kErrorMsg = 1001,
  kPositiveMsg = 1002,
  kNegativeMsg = 1003,
  kAppApplyPN = 706,
};

constexpr TCmdStep kSetValueSteps[] = {{}, {kPromptMsg, kPromptMsg, kErrorMsg, "APXZ"}};
constexpr TCmdStep kSetDefaultSteps[] = {{}, {kPromptMsg, kPromptMsg, kErrorMsg, "PXZ"}};
constexpr TCmdStep kSetPNSteps[] = {{}, {kPromptMsg, kPromptMsg, kErrorMsg, "ANP"}};
constexpr uint32_t kPNTexts[] = {kPositiveMsg, kNegativeMsg};

constexpr std::array<int8_t, 4> kPhases1 = {1, -1, -1, -1};

}  // namespace

extern const TCmdPatternTable kSetValueTable{.stepOfPhase = kPhases1,
                                             .steps = kSetValueSteps,
                                             .realKeys = "Z",
                                             .coords = TCoordUse::kImage,
                                             .defaultStep = 1,
                                             .zFromPoint = true};
extern const TCmdPatternTable kSetDefaultTable{.stepOfPhase = kPhases1,
                                               .steps = kSetDefaultSteps,
                                               .realKeys = "Z",
                                               .coords = TCoordUse::kImage,
                                               .defaultStep = 1,
                                               .zFromPoint = true};
// Has no phase map, because the PN handlers select the dummy tool and set step 1 themselves in
// InternalStart.
extern const TCmdPatternTable kSetPNTable{.steps = kSetPNSteps,
                                          .coords = TCoordUse::kImage,
                                          .defaultStep = 1,
                                          .pointIsWord = true,
                                          .lines = kPNTexts};

// -- Z and elevation ------------------------------------------------------------------------

template <uint32_t Tag, bool SetsDefault>
void TZValueCmdHandler<Tag, SetsDefault>::HandleAnswer(const TCmdHandlerParsedAnswer& answer) {
  // The meaning of A and X depends on SetsDefault: X clicks the stored value in the set handlers
  // but ends the default handlers, where A does nothing. Each branch returns straight after its
  // action, since ending the run may free the handler.
  switch (answer.key) {
    case 'A':
      if (!SetsDefault) Terminate();
      return;
    case 'X':
      if (SetsDefault)
        Terminate();
      else
        ClickZ(ReadDocumentReal(*this, Tag));
      return;
    case 'P':
      return ClickZ(AnswerPoint(answer).z);
    case 'Z':
      return ClickZ(answer.value.asReal);
    default:
      TPatternCmdHandler::HandleAnswer(answer);
  }
}

template <uint32_t Tag, bool SetsDefault>
bool TZValueCmdHandler<Tag, SetsDefault>::PromptDefault(Ordonna::TApplyPromptDefExtra& extra) {
  extra.kind = Ordonna::kPromptDefaultFloat;
  // Read again for each prompt, so the default shown follows changes made since the last one. The
  // set and default variants of a tag read the same entry.
  extra.value.asReal = ReadDocumentReal(*this, Tag);
  return true;
}

template <uint32_t Tag, bool SetsDefault>
void TZValueCmdHandler<Tag, SetsDefault>::ClickZ(double z) {
  // Any finite Z is one: 0 and below are heights like any other.
  if (!this->TakesValue(z, TValueRange::kAny, kErrorMsg)) return;
  // Only z carries information. Typing -2.5 clicks (0, 0, -2.5), and the value flag tells the
  // window that this is not a place. X, P and Z all come through here, so a stored value passes
  // the same check as a typed one.
  Click({0.0, 0.0, z}, Ordonna::kClickLogic | Ordonna::kClickValue);
}

// The member bodies are in this source file and the header declares these instances extern, so a
// new tag needs a line in both places or its handler will not link.
template class TZValueCmdHandler<kTagDefaultZ, false>;
template class TZValueCmdHandler<kTagDefaultZ, true>;
template class TZValueCmdHandler<kTagDefaultElev, false>;
template class TZValueCmdHandler<kTagDefaultElev, true>;

// -- PN -------------------------------------------------------------------------------------

template <uint32_t WrittenTag>
TSetPNCmdHandler<WrittenTag>::TSetPNCmdHandler(const Ordonna::TCmdCtxRegEntry* entry,
                                               Ordonna::ICmdProcessor* processor, const TCmdPatternTable&)
    : ICADToolCmdHandler(entry, processor) {}

template <uint32_t WrittenTag>
TSetPNCmdHandler<WrittenTag>::~TSetPNCmdHandler() {
  // Must be called at this level: once the base destructor runs, virtual calls no longer reach
  // this class's InternalTerminate.
  Terminate();
}

// Replaces the base start, which would select the handler's own tool by name.
template <uint32_t WrittenTag>
int32_t TSetPNCmdHandler<WrittenTag>::InternalStart() {
  // Loading comes before the tool selection, so a refused start leaves the window's current tool
  // alone.
  if (LoadCmdDef(nullptr) == 0) return Ordonna::kCmdRefused;
  if (cmdEntry_.ownerCtx != nullptr) cmdEntry_.ownerCtx->SelectTool(kDummyToolName);
  // Selecting a tool can send notifications that end this run. Going on would prompt for a command
  // that is already over.
  if (terminated_) return Ordonna::kCmdFinished;
  // Set before the call below, because DoStep prompts only in step 1.
  step_ = 1;
  DoStep();
  return Ordonna::kCmdRunning;
}

template <uint32_t WrittenTag>
int32_t TSetPNCmdHandler<WrittenTag>::DoStep() {
  char prompt[Ordonna::kCmdMsgSize];
  // Outside step 1, or without the list or its prompt message, this stays silent and still answers
  // kOk.
  if (step_ != 1 || cmdDef_ == nullptr || cmdDef_->GetMsg(kPromptMsg, prompt, sizeof prompt) != Fundal::kOk) {
    return Fundal::kOk;
  }
  Ordonna::TApplyPromptDefExtra extra{};
  extra.kind = Ordonna::kPromptDefaultText;
  // Both PN handlers show the stored default here, even the one that writes the other tag. Zero
  // counts as positive.
  const uint32_t textId = ReadDocumentInt(*this, kTagDefaultPN) >= 0 ? kPositiveMsg : kNegativeMsg;
  cmdDef_->GetMsg(textId, extra.value.text, sizeof extra.value.text);
  ApplyPromptDef(prompt, &extra);
  return Fundal::kOk;
}

template <uint32_t WrittenTag>
void TSetPNCmdHandler<WrittenTag>::InternalTerminate() {
  DropCmdDef();
}

template <uint32_t WrittenTag>
int32_t TSetPNCmdHandler<WrittenTag>::InternalHandleUserInput(const char* line) {
  TCmdHandlerParsedAnswer answer{};
  // A line that does not parse leaves the run alive: the error is said first, then the prompt
  // appears again.
  if (ParseAnswer(line, &answer) != 1) {
    SayRefusal(kErrorMsg);
    DoStep();
    return Fundal::kOk;
  }
  switch (answer.key) {
    case 'A':
      Terminate();
      break;
    case 'P':
      WriteAndEnd(+1);
      break;
    case 'N':
    case 'X':
      WriteAndEnd(-1);
      break;
    default:
      break;
  }
  // The processor may have freed a handler of one run: nothing of it is touched from here on.
  return Fundal::kOk;
}

template <uint32_t WrittenTag>
void TSetPNCmdHandler<WrittenTag>::WriteAndEnd(int32_t pn) {
  // The value must be stored before the application command runs, because that command applies it.
  // Terminate comes last, since it may lead to the handler being freed, and both the write and the
  // command still need its members. Typing P in SetPN thus stores +1, runs command 706 and ends;
  // in SetPNDef it stores +1 and ends.
  WriteDocumentInt(*this, WrittenTag, pn);
  if (WrittenTag == kTagPN && cmdProcessor_ != nullptr) cmdProcessor_->ExecAppCmd(kAppApplyPN, nullptr);
  Terminate();
}

template class TSetPNCmdHandler<kTagPN>;
template class TSetPNCmdHandler<kTagDefaultPN>;

}  // namespace Handrex
