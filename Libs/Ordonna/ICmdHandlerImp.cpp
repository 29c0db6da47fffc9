/*
 * Runs the common part of a command handler's life, from start through prompts and typed answers
 * to the end, and leaves the command's own work to virtual hooks. A run begins in Start, which
 * takes its state from InternalStart, and ends in Terminate, which reports to the processor. In
 * between, ApplyPromptDef cuts a definition into answer definitions, ParseAnswer tries a typed
 * line against them, and a line none of them takes leaves its reason in refusal_ until SayRefusal
 * prints it. So a prompt must be applied before a line is parsed, and the line parsed before its
 * refusal is said. Message lists and settings sets both come from the registration's owner context
 * as named services.
 */
#include "Ordonna/ICmdHandlerImp.h"

#include "Contara/ITaggedValSetImp.h"
#include "Fundal/DSStruct.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Ordonna/CmdInvariant.h"
#include "Ordonna/ICmdContext.h"
#include "Ordonna/ICmdIOTarget.h"
#include "Ordonna/ICmdProcessor.h"
#include "Parlex/IMessageLoaderImp.h"
#include "Parlex/MessageText.h"
#include "Toolra/TMakeAllocSafe.h"
#include "Win32/MessageBox.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace Ordonna {

namespace {
// RefuseAsNoPoint leaves out answer types of these kinds, and RefusalOf checks for them before it
// takes a comma as a decimal mark.
constexpr std::initializer_list<TCmdAnswerKind> kPointKinds = {kAnswerPoint2D, kAnswerPoint3D};
} // namespace

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kNotImplemented;
using Fundal::kOk;
using Fundal::kOutOfMemory;

namespace {

// Leaves room in LoadCmdDef's buffer for the leading '*' and the terminator: 255 + 2 = 257 bytes.
constexpr size_t kMaxListNameBytes = 255;

void ShowDefinitionBox(const char* text) { Win32::MessageBoxA(text, nullptr, Win32::MB_ICONWARNING); }

// Asks the processor afresh instead of using ioTarget_, so Say prints on the target the processor
// has at that moment. The holder takes over the reference GetIOTarget gave and is empty without a
// processor or a target.
Fundal::TRefPtr<ICmdIOTarget> TargetOf(ICmdProcessor* processor) {
  ICmdIOTarget* target = nullptr;
  if (processor != nullptr) processor->GetIOTarget(&target);
  return Fundal::TRefPtr<ICmdIOTarget>::Adopt(target);
}

} // namespace

const char* const ICmdHandlerImp::ClassID = "ICmdHandlerImp";

// A null entry leaves a default registration without an owner context, so LoadCmdDef and
// GetSettingsSet then fail early. A null processor leaves ioTarget_ null, which the prompt code
// checks for.
ICmdHandlerImp::ICmdHandlerImp(const TCmdCtxRegEntry* entry, ICmdProcessor* processor)
    : cmdEntry_(entry != nullptr ? *entry : TCmdCtxRegEntry{}), cmdProcessor_(processor) {
  if (processor != nullptr) processor->GetIOTarget(&ioTarget_);
}

ICmdHandlerImp::~ICmdHandlerImp() {
  // Returns at once when the derived destructor has already ended the run. Otherwise the processor
  // is still told, but the call to InternalTerminate reaches only this class's empty version,
  // because the derived part is already gone.
  Terminate();
  if (ioTarget_ != nullptr) ioTarget_->Release();
  DropCmdDef();
}

void* ICmdHandlerImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return static_cast<ICmdHandler*>(this);
  return IStdInterfaceImp::CastTo(classId);
}

// -- Protocol ---------------------------------------------------------------------------

int32_t ICmdHandlerImp::GetCmdEntry(TCmdCtxRegEntry* out) {
  if (out == nullptr) return kInvalidArg;
  *out = cmdEntry_;
  return kOk;
}

int32_t ICmdHandlerImp::Start(uint32_t* startState) {
  if (startState == nullptr) return kInvalidArg;
  // Cleared before InternalStart so that the hook runs as a live handler: Resume and Terminate
  // would otherwise treat it as ended.
  terminated_ = false;
  step_ = 0;
  const auto state = static_cast<uint32_t>(InternalStart());
  *startState = state;
  // A run that ends within its start is only marked. InternalTerminate and CmdHandlerTerminated
  // are not called, and the caller learns of the end from the start state alone.
  if (state != kCmdRunning) terminated_ = true;
  return kOk;
}

int32_t ICmdHandlerImp::Resume() {
  if (terminated_) return kFailed;
  DoStep();
  return kOk;
}

int32_t ICmdHandlerImp::Abort() { return terminated_ ? kOk : Terminate(); }

int32_t ICmdHandlerImp::Terminate() {
  if (terminated_) return kOk;
  // Set before the hook and the processor are called, so that a nested Terminate or Abort from
  // either returns kOk instead of ending the run twice.
  terminated_ = true;
  InternalTerminate();
  ICmdProcessor* processor = cmdProcessor_;
  // The processor may free this handler: nothing of it is touched after this call.
  return processor != nullptr ? processor->CmdHandlerTerminated(this) : kOk;
}

int32_t ICmdHandlerImp::HandleUserInput(const char* line) {
  if (line == nullptr) return kInvalidArg;
  return InternalHandleUserInput(line);
}

int32_t ICmdHandlerImp::IsTerminated() { return terminated_ ? kOk : kNo; }

int32_t ICmdHandlerImp::OkToRunOtherTransparently(ICmdContext* ctx, const TCmdCtxRegEntry*) {
  ICmdContext* active = nullptr;
  // GetActiveCmdCtx hands over a reference, which `hold` releases on return. The context pointer
  // is only compared, never used.
  if (cmdProcessor_ != nullptr) cmdProcessor_->GetActiveCmdCtx(&active);
  const auto hold = Fundal::TRefPtr<ICmdContext>::Adopt(active);
  return ctx == active ? kNo : kOk;
}

// -- Message list and settings --------------------------------------------------------

void ICmdHandlerImp::DropCmdDef() {
  // The member is nulled before the release, so a second call, such as the destructor's after a
  // failed LoadCmdDef, finds nothing to release.
  if (cmdDef_ != nullptr) std::exchange(cmdDef_, nullptr)->Release();
}

int32_t ICmdHandlerImp::LoadCmdDef(const char* listName) {
  // The old list goes first, so a failed load leaves no list and SayMsg then answers 0.
  DropCmdDef();
  const std::string_view list = listName != nullptr ? std::string_view(listName) : FieldText(cmdEntry_.msgListName);
  if (cmdEntry_.ownerCtx == nullptr || list.size() > kMaxListNameBytes) return 0;
  // A list name "Abc" becomes "*Abc": the name is copied from index 1 and the terminator lands at
  // index 4. With the longest name, 255 bytes, the terminator takes index 256, the last of the
  // buffer.
  char name[kMaxListNameBytes + 2] = "*";
  std::memcpy(name + 1, list.data(), list.size());
  name[list.size() + 1] = '\0';

  Fundal::IStdInterface* answer = nullptr;
  if (cmdEntry_.ownerCtx->QueryInterfaceByName(name, &answer) != kOk || answer == nullptr) return 0;
  // A successful cast passes the answer's reference on to cmdDef_. After a failed one nobody else
  // holds it, so it is released here.
  cmdDef_ = Fundal::CastTo<Parlex::IMessageLoader, Parlex::IMessageLoaderImp>(answer);
  if (cmdDef_ == nullptr) answer->Release();
  return cmdDef_ != nullptr ? 1 : 0;
}

int32_t ICmdHandlerImp::GetSettingsSet(const char* setName, Contara::ITaggedValSet** out) {
  if (setName == nullptr || out == nullptr) return kInvalidArg;
  *out = nullptr;
  if (cmdEntry_.ownerCtx == nullptr) return kFailed;
  Fundal::IStdInterface* answer = nullptr;
  const int32_t rc = cmdEntry_.ownerCtx->QueryInterfaceByName(setName, &answer);
  // A kOk without a service is turned into kFailed, so callers may use the set without a null
  // check whenever they get kOk.
  if (rc != kOk || answer == nullptr) return rc != kOk ? rc : kFailed;
  *out = Fundal::CastTo<Contara::ITaggedValSet, Contara::ITaggedValSetImp>(answer);
  if (*out != nullptr) return kOk;
  answer->Release();
  return kFailed;
}

int32_t ICmdHandlerImp::GetSettingValue(const char* setName, uint32_t tag, Contara::TaggedValSetValue* out) {
  if (out == nullptr) return kInvalidArg;
  // The size word is set before DSStructInit, and both before the lookup, so `out` is a prepared
  // record even when the set is not found.
  out->size = sizeof(Contara::TaggedValSetValue);
  Fundal::DSStructInit(out);
  Contara::ITaggedValSet* set = nullptr;
  if (int32_t rc = GetSettingsSet(setName, &set); rc != kOk) return rc;
  // Gives back this call's reference on return. Texts and arrays in `out` are views into the set,
  // so they last only while something else keeps the set alive.
  const auto hold = Fundal::TRefPtr<Contara::ITaggedValSet>::Adopt(set);
  return set->GetValueByTag(tag, out, nullptr);
}

int32_t ICmdHandlerImp::RepSettingValue(const char* setName, Contara::TaggedValSetValue* value) {
  if (value == nullptr) return kInvalidArg;
  Contara::ITaggedValSet* set = nullptr;
  if (int32_t rc = GetSettingsSet(setName, &set); rc != kOk) return rc;
  const auto hold = Fundal::TRefPtr<Contara::ITaggedValSet>::Adopt(set);
  Contara::TaggedValSetValue found{};
  found.size = sizeof found;
  uint32_t index = 0;
  // The lookup serves only to turn the tag into an index, since ReplaceValue works by index; the
  // value found is dropped. A tag the set lacks ends here with the lookup's code, and nothing is
  // added.
  if (int32_t rc = set->GetValueByTag(value->tag, &found, &index); rc != kOk) return rc;
  return set->ReplaceValue(index, value);
}

// -- Hooks ----------------------------------------------------------------------------

int32_t ICmdHandlerImp::InternalStart() { return kCmdFailed; }

int32_t ICmdHandlerImp::DoStep() { return kOk; }

void ICmdHandlerImp::InternalTerminate() {}

int32_t ICmdHandlerImp::InternalHandleUserInput(const char*) { return kNotImplemented; }

// -- Output ---------------------------------------------------------------------------

int32_t ICmdHandlerImp::Say(const char* text) {
  const auto target = TargetOf(cmdProcessor_);
  if (!target || text == nullptr) return 0;
  target->PrintLine(text);
  return 1;
}

int32_t ICmdHandlerImp::SayMsg(uint32_t id) {
  if (cmdDef_ == nullptr) return 0;
  char text[kCmdMsgSize];
  if (cmdDef_->GetMsg(id, text, sizeof text) != kOk) return 0;
  return Say(text);
}

// -- Prompts and answers --------------------------------------------------------------

int32_t ICmdHandlerImp::ApplyPromptDef(const char* definition, const TApplyPromptDefExtra* extra) {
  // The old prompt is dropped first, so an empty definition or a failed allocation leaves no
  // active prompt for ParseAnswer to match against.
  possibleAnswers_.clear();
  defaultAnswerIdx_ = -1;
  promptActive_ = false;
  try {
    promptDef_ = definition != nullptr ? definition : "";
    if (promptDef_.empty()) return 0;
    // A view into promptDef_, which must stay unchanged while the fields are cut. For "Go
    // on?|!Y=A|N=B" the prompt text is "Go on?", the answers are "Y=A" and "N=B", and the default
    // index is 0.
    std::string_view rest = promptDef_;
    const std::string promptText(rest.substr(0, rest.find('|')));
    // The +1 skips the separator. The last field has none, so the minimum keeps the cut within the
    // text: "Stop" alone would ask for 5 of 4 characters.
    rest.remove_prefix(std::min(promptText.size() + 1, rest.size()));
    while (!rest.empty()) {
      std::string_view field = rest.substr(0, rest.find('|'));
      rest.remove_prefix(std::min(field.size() + 1, rest.size()));
      if (field.empty()) continue;
      if (field.starts_with('!')) {
        field.remove_prefix(1);
        if (defaultAnswerIdx_ >= 0) {
          ShowDefinitionBox("ICmdHandler::ApplyPromptDef(): multiple default-answer definitions found!");
        }
        // The index the field is about to get, taken before it is appended. With several defaults
        // the last one wins, after the message box.
        defaultAnswerIdx_ = static_cast<int32_t>(possibleAnswers_.size());
      }
      possibleAnswers_.emplace_back(field);
    }
    promptActive_ = true;
    ShowPromptText(promptText, extra);
    return 1;
  } catch (const std::bad_alloc&) {
    possibleAnswers_.clear();
    defaultAnswerIdx_ = -1;
    promptActive_ = false;
    return kOutOfMemory;
  }
}

void ICmdHandlerImp::ShowPromptText(const std::string& text, const TApplyPromptDefExtra* extra) {
  ICmdIOTarget* target = ioTarget_;
  if (target == nullptr) return;
  const char* prompt = text.c_str();
  switch (extra != nullptr ? extra->kind : kPromptNoDefault) {
  case kPromptNoDefault: target->ShowPrompt(prompt); return;
  case kPromptDefaultInt: target->ShowPromptDefInt(prompt, extra->value.asInt); return;
  case kPromptDefaultFloat: target->ShowPromptDefFloat(prompt, extra->value.asReal); return;
  case kPromptDefaultAngle: target->ShowPromptDefAngle(prompt, extra->value.asReal); return;
  case kPromptDefault2D: target->ShowPromptDefPt2D(prompt, &extra->value.asPoint2D); return;
  case kPromptDefault3D: target->ShowPromptDefPt3D(prompt, &extra->value.asPoint3D); return;
  // The value is measured within its 256 bytes, so a text filling the whole array is not read past
  // its end. The buffer holds both texts whole plus 64 bytes, and when it cannot be had the prompt
  // is shown with its placeholder unfilled.
  case kPromptDefaultText: {
    const std::string_view value(extra->value.text, ::strnlen(extra->value.text, sizeof extra->value.text));
    const size_t size = text.size() + value.size() + 64;
    Toolra::TMakeAllocSafe guard;
    const std::unique_ptr<char, Toolra::TFreeDeleter> filled(static_cast<char*>(Toolra::AllocNoThrow(size)));
    if (filled == nullptr) {
      target->ShowPrompt(prompt);
      return;
    }
    Parlex::FillStringPlaceholder(text, value, filled.get(), size);
    target->ShowPrompt(filled.get());
    return;
  }
  default:
    ShowDefinitionBox("ICmdHandler::ApplyPromptDef(): unknown extra-data!");
    target->ShowPrompt(prompt);
    return;
  }
}

int32_t ICmdHandlerImp::SplitAnswerDef(const char* definition, char* key, char* type) {
  if (definition == nullptr || key == nullptr || type == nullptr) return 0;
  const std::string_view def = definition;
  // The length test must come first: it guards both def[1] and the unsigned subtraction. A type
  // may have up to 95 characters, which leaves one byte for the terminator; "K=" passes with an
  // empty type.
  if (def.size() < 2 || def[1] != '=' || def.size() - 2 > kAnswerTypeSize - 1) return 0;
  *key = def[0];
  size_t n = 0;
  for (char c : def.substr(2)) type[n++] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  type[n] = '\0';
  return 1;
}

int32_t ICmdHandlerImp::TryAnswerMatch(uint32_t index, const char* line, TCmdHandlerParsedAnswer* out) {
  if (line == nullptr || out == nullptr) return kInvalidArg;
  CheckInvariant(index < static_cast<uint32_t>(possibleAnswers_.size()),
                 "inAnswerIdx < (T_UINT32)FPossibleAnswers->Count");
  char key = 0;
  char type[kAnswerTypeSize];
  if (SplitAnswerDef(possibleAnswers_[index].c_str(), &key, type) == 0) {
    ShowDefinitionBox("ICmdHandler::TryAnswerMatch(): answer def. bad formatted!");
    return 0;
  }
  std::memset(out, 0, sizeof *out);
  out->key = key;
  if (MatchAnswerType(type, line, *out)) return 1;
  // Cleared again because a failed match may have written to the record, and the next answer or
  // the caller must not see remains of it.
  std::memset(out, 0, sizeof *out);
  return 0;
}

int32_t ICmdHandlerImp::ParseAnswer(const char* line, TCmdHandlerParsedAnswer* out) {
  if (line == nullptr || out == nullptr) return kInvalidArg;
  std::memset(out, 0, sizeof *out);
  if (!promptActive_) {
    ShowDefinitionBox("ICmdHandler::ParseAnswer(): no active prompt!");
    return 0;
  }
  refusal_ = {};
  // Compared with 1 because TryAnswerMatch can also answer an error code, which is not zero
  // either.
  if (defaultAnswerIdx_ >= 0 && TryAnswerMatch(static_cast<uint32_t>(defaultAnswerIdx_), line, out) == 1) return 1;
  for (uint32_t i = 0; i < possibleAnswers_.size(); ++i) {
    if (static_cast<int32_t>(i) != defaultAnswerIdx_ && TryAnswerMatch(i, line, out) == 1) return 1;
  }
  // The line is already refused here, so running out of memory costs only the explanation and the
  // answer stays 0.
  try {
    refusal_ = RefusalOf(line, AnswerTypes());
  } catch (const std::bad_alloc&) {
    refusal_ = {}; // the refusal goes without its reason
  }
  return 0;
}

void ICmdHandlerImp::RefuseAsNoPoint(std::string_view line) {
  try {
    std::vector<std::string> types = AnswerTypes();
    const auto point = [](const std::string& type) { return TakesAnswerOf(std::span(&type, 1), kPointKinds); };
    // When the prompt takes nothing but points, no type is left, RefusalOf gives an empty reason
    // and SayRefusal prints only its own message.
    types.erase(std::remove_if(types.begin(), types.end(), point), types.end());
    refusal_ = RefusalOf(line, types);
  } catch (const std::bad_alloc&) {
    refusal_ = {};
  }
}

int32_t ICmdHandlerImp::SayRefusal(uint32_t id) {
  const int32_t said = SayMsg(id);
  // Taking the reason out resets it to kind -1, so a second call does not repeat it. It is printed
  // even when SayMsg found no message.
  const TRefusalReason refusal = std::exchange(refusal_, {});
  if (ioTarget_ != nullptr && refusal.kind >= 0) ioTarget_->PrintStdMsg(refusal.kind, refusal.argument.c_str());
  return said;
}

std::vector<std::string> ICmdHandlerImp::AnswerTypes() {
  std::vector<std::string> types;
  char key = 0;
  char upper[kAnswerTypeSize];
  for (const std::string& answer : possibleAnswers_) {
    // The upper-case copy only proves the definition well formed. The type is kept as written,
    // because it may be shown to the user.
    if (SplitAnswerDef(answer.c_str(), &key, upper) == 1) types.push_back(answer.substr(2));
  }
  return types;
}

ICmdHandlerImp::TRefusalReason ICmdHandlerImp::RefusalOf(std::string_view line, const std::vector<std::string>& types) {
  if (types.empty()) return {};
  // The number checks run from the most specific reason to the least: a number no answer can take,
  // then a line that would do with points for commas, then text left after a number. If none
  // applies, the expected types are named.
  if (std::any_of(types.begin(), types.end(), [](const std::string& type) { return IsNumberAnswerType(type); })) {
    const TRefusedNumber number = RefusedNumberOf(line);
    switch (number.reason) {
    case TNumberRefusal::kNotFinite: return {kStdMsgNotFinite, number.text};
    case TNumberRefusal::kOutOfRange: return {kStdMsgOutOfRange, number.text};
    case TNumberRefusal::kExponent: return {kStdMsgExponent, number.text};
    case TNumberRefusal::kTooSmall: return {kStdMsgTooSmall, number.text};
    case TNumberRefusal::kNone: break;
    }
    if (const std::string pointed = PointedLine(types, line); !pointed.empty()) {
      return {kStdMsgTypePointed, ShownText(pointed)};
    }
    if (const std::string_view after = TextAfterNumber(types, line); !after.empty()) {
      // Where a real and no point is taken, a comma after a number can only have been meant as its
      // decimal mark.
      const bool decimalComma = after.starts_with(',') && !TakesAnswerOf(types, kPointKinds) &&
                                TakesAnswerOf(types, {kAnswerReal, kAnswerRealAndWord, kAnswerAngle});
      // With text ",5" left after the number, a prompt taking a real but no point gives
      // kStdMsgCommaNotRead. If it also takes a point, the comma could be a coordinate separator,
      // so kStdMsgTrailing is given.
      return {decimalComma ? kStdMsgCommaNotRead : kStdMsgTrailing, ShownText(after)};
    }
  }
  // Types "A" and "B" give "A|B". The list is never empty here, since that case returned at the
  // top.
  std::string joined = types.front();
  for (size_t i = 1; i < types.size(); ++i) joined.append("|").append(types[i]);
  return {line.empty() ? kStdMsgEmptyAnswer : kStdMsgExpected, joined};
}

} // namespace Ordonna
