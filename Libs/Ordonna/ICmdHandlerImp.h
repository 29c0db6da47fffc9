// The base of every command handler. It keeps a copy of its registration, runs the start, resume,
// abort and terminate protocol, loads the command's message list, turns a prompt definition from that
// list into a prompt with possible answers, matches typed lines against them, reaches named settings
// sets through its context and prints on the processor's input/output target.
//
// A derived handler implements InternalStart (answering a start state), DoStep (the prompt of the
// current step), InternalHandleUserInput and, when it owns resources, InternalTerminate. Its
// destructor must call Terminate first: the base destructor can no longer reach InternalTerminate.
// A handler made by a factory may be freed inside its own Terminate (the processor frees it when it
// ends): after Terminate, Abort or a reply that ends the run, touch no member.
//
// Prompt definitions are texts of fields separated by '|': the prompt text, then answer definitions
// "key=TYPE" (see CmdAnswerMatch.h; the type is taken in upper case); a definition beginning with '!'
// is the default answer, tried first. Empty fields are skipped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Fundal/IStdInterfaceImp.h"
#include "Ordonna/CmdAnswerMatch.h"
#include "Ordonna/ICmdHandler.h"
#include "Toolra/TMakeAllocSafe.h"

namespace Contara {
class ITaggedValSet;
struct TaggedValSetValue;
} // namespace Contara

namespace Parlex {
class IMessageLoader;
}

namespace Ordonna {

class ICmdIOTarget;

// The default value shown with a prompt.
enum TPromptDefaultKind : int32_t {
  kPromptNoDefault = 0,
  kPromptDefaultInt = 1,   // value.asInt, shown by ShowPromptDefInt
  kPromptDefaultFloat = 2, // value.asReal, shown by ShowPromptDefFloat
  kPromptDefaultAngle = 3, // value.asReal, shown by ShowPromptDefAngle
  kPromptDefault2D = 4,    // value.asPoint2D, shown by ShowPromptDefPt2D
  kPromptDefault3D = 5,    // value.asPoint3D, shown by ShowPromptDefPt3D
  kPromptDefaultText = 6,  // value.text fills the prompt text's first "%s" (Parlex::FillStringPlaceholder)
};

struct TApplyPromptDefExtra {
  int32_t kind; // TPromptDefaultKind
  union {
    int32_t asInt;
    double asReal;
    Fundal::T_POINT2D asPoint2D;
    Fundal::T_POINT3D asPoint3D;
    char text[256]; // terminated
  } value;
};

inline constexpr size_t kAnswerTypeSize = 96; // an answer type, terminator included
inline constexpr size_t kCmdMsgSize = 1024;   // the buffer a message of the list is fetched into

class ICmdHandlerImp : public virtual ICmdHandler, public virtual Fundal::IStdInterfaceImp {
public:
  static const char* const ClassID;

  // Copies the registration, takes the processor's input/output target (with a reference) and is
  // terminated, without message list, prompt or answers.
  ICmdHandlerImp(const TCmdCtxRegEntry* entry, ICmdProcessor* processor);
  ~ICmdHandlerImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetCmdEntry(TCmdCtxRegEntry* out) override;
  // Clears the terminated mark and the step, calls InternalStart and gives its answer as the start
  // state; any state but kCmdRunning marks the handler terminated again. kInvalidArg for null.
  int32_t Start(uint32_t* startState) override;
  int32_t Resume() override;
  int32_t Abort() override;
  int32_t Terminate() override;
  // InternalHandleUserInput's answer; kInvalidArg for null.
  int32_t HandleUserInput(const char* line) override;
  int32_t IsTerminated() override;
  // kNo (not allowed) when `ctx` is the processor's active context, else kOk.
  int32_t OkToRunOtherTransparently(ICmdContext* ctx, const TCmdCtxRegEntry* entry) override;

  // -- Message list and settings --------------------------------------------------------
  // Drops the loaded list and asks the owner context for "*" followed by `listName` (null: the
  // registration's list name), keeping the answer when it is a message loader. 1 when loaded, 0 when
  // not (also for a list name over 255 bytes).
  virtual int32_t LoadCmdDef(const char* listName);
  // The context's named service cast to a tagged value set; the reference is the caller's. The
  // context's code; kFailed (out null) when the service is no tagged value set.
  virtual int32_t GetSettingsSet(const char* setName, Contara::ITaggedValSet** out);
  // Prepares `out` (size word, rest cleared) and answers the set's GetValueByTag for the tag: a copy
  // of a number; texts and arrays stay views into the set.
  virtual int32_t GetSettingValue(const char* setName, uint32_t tag, Contara::TaggedValSetValue* out);
  // Replaces the set's first value with the record's tag by the record. The first failing code, or kOk.
  virtual int32_t RepSettingValue(const char* setName, Contara::TaggedValSetValue* value);

  // -- Hooks ----------------------------------------------------------------------------
  // The start state of a run. Base: kCmdFailed.
  virtual int32_t InternalStart();
  // Shows the current step's prompt. Base: kOk.
  virtual int32_t DoStep();
  // The run ends. Base: nothing.
  virtual void InternalTerminate();
  // A line typed while running. Base: kNotImplemented.
  virtual int32_t InternalHandleUserInput(const char* line);

  // -- Output ---------------------------------------------------------------------------
  // Prints the text as a line on the processor's target: 1, or 0 without a target.
  virtual int32_t Say(const char* text);
  // Prints message `id` of the loaded list as a line: 1; 0 without a list, a target or the message.
  virtual int32_t SayMsg(uint32_t id);

  // -- Prompts and answers --------------------------------------------------------------
  // Makes `definition` the current prompt and shows its prompt text with the default `extra` (may be
  // null): 1, or 0 for an empty definition (no prompt then). kOutOfMemory when it cannot be kept.
  virtual int32_t ApplyPromptDef(const char* definition, const TApplyPromptDefExtra* extra);
  // Splits "k=TYPE" into the key and the type in upper case (`type`: kAnswerTypeSize bytes). 1; 0
  // when the definition is shorter than 2, its second character is not '=' or the type is too long.
  virtual int32_t SplitAnswerDef(const char* definition, char* key, char* type);
  // Matches the line against answer `index` (which must exist): 1 with the record filled; 0 with the
  // record cleared when it does not match or the answer definition is bad.
  virtual int32_t TryAnswerMatch(uint32_t index, const char* line, TCmdHandlerParsedAnswer* out);
  // Matches the line against the current prompt's answers, the default first, then the others in
  // order: 1 for the first match; 0 for none, or without an active prompt. A line none took is kept
  // with why, for SayRefusal.
  virtual int32_t ParseAnswer(const char* line, TCmdHandlerParsedAnswer* out);

  // Prints message `id` of the loaded list (as SayMsg) and, when the last line ParseAnswer refused,
  // the processor's standard message that says why: where the prompt takes numbers, a number in it no
  // answer can take, named as typed (kStdMsgNotFinite, kStdMsgOutOfRange, kStdMsgExponent,
  // kStdMsgTooSmall), the line with its decimal commas made points where an answer takes that
  // (kStdMsgTypePointed), or what follows the number an answer reads (kStdMsgCommaNotRead where it
  // begins with a comma and a real but no point is taken, else kStdMsgTrailing); otherwise what
  // the prompt takes (kStdMsgEmptyAnswer for an empty line, kStdMsgExpected for any other), given
  // as the prompt's answer types separated by '|' (a prompt without answers says nothing more).
  // SayMsg's answer.
  int32_t SayRefusal(uint32_t id);

protected:
  // Releases the loaded message list.
  void DropCmdDef();

  TCmdCtxRegEntry cmdEntry_;
  ICmdProcessor* cmdProcessor_;       // no reference: the processor outlives its handlers
  ICmdIOTarget* ioTarget_ = nullptr;  // one reference
  Parlex::IMessageLoader* cmdDef_ = nullptr; // one reference, or null
  bool terminated_ = true;
  uint32_t step_ = 0;
  std::string promptDef_;
  bool promptActive_ = false;
  std::vector<std::string> possibleAnswers_;
  int32_t defaultAnswerIdx_ = -1;
  // Why the last line ParseAnswer refused was refused: a standard message and its argument; kind -1
  // after a match, or once said.
  struct TRefusalReason {
    int32_t kind = -1;
    std::string argument;
  };
  TRefusalReason refusal_;

  // Keeps, for SayRefusal, why a line an answer took is refused all the same: read as the prompt's
  // answers other than points would read it (a point that gives no Z where the Z is asked: "1,5" is
  // "type 1.5").
  void RefuseAsNoPoint(std::string_view line);

private:
  void ShowPromptText(const std::string& text, const TApplyPromptDefExtra* extra);
  // The current prompt's answer types as written (any case), of the well-formed definitions.
  std::vector<std::string> AnswerTypes();
  TRefusalReason RefusalOf(std::string_view line, const std::vector<std::string>& types);
};

// The factory every handler class offers as its CreateHandler: a new T made under the allocation
// guard, or null when memory runs out.
template <class T>
ICmdHandler* NewCmdHandler(const TCmdCtxRegEntry* entry, ICmdProcessor* processor) {
  Toolra::TMakeAllocSafe guard;
  return Toolra::NewNoThrow<T>(entry, processor);
}

} // namespace Ordonna
