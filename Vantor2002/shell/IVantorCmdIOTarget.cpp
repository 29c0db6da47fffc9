/*
 * Turns the command processor's prompts, output lines and numbered standard messages into text for
 * the command-line editor. The class methods prepare the text and hand it to one of two helpers,
 * one replacing the prompt and the other appending to the history, and both read the shared
 * AppCmdEditor pointer on each call. Standard messages take a longer path: StdMsgText picks a
 * message by kind and fills it, and for refused lines it first spells out the answers the prompt
 * accepts. Nothing is kept between calls, so the methods need no particular order.
 */
#include "shell/IVantorCmdIOTarget.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "Fundal/ResultCodes.h"
#include "Ordonna/CmdAnswerMatch.h"
#include "Toolra/CheckedFormat.h"
#include "shell/AppMessageIds.h"
#include "shell/AppMessages.h"
#include "shell/TCmdEditorFrameType.h"

namespace Vantor {

const char* const IVantorCmdIOTarget::ClassID = "IVantorCmdIOTarget";

namespace {

constexpr uint32_t kMsgIdlePrompt = 110;

struct TStdMsg {
  uint32_t messageId;
  bool formatted;
};
// The position in the array is the kind, so the ids must stay in this order: kind 4 gives 126 and
// kind 5 gives 124. Entries with false are returned as they stand and ignore the argument.
constexpr std::array<TStdMsg, 8> kStdMsgs = {{
    {120, false}, {121, true}, {122, true}, {123, false}, {126, false}, {124, true}, {125, true}, {127, true},
}};
// Why a typed number was refused (kinds 8 to 10): the program's own messages, filled with the number.
constexpr std::array<uint32_t, 3> kNumberRefusalMsgs = {4517, 4518, 4519};
// Why a typed line was refused (kinds 11 to 14): command-table messages filled with the number, the
// text after it, or the answers the prompt takes.
constexpr std::array<uint32_t, 4> kLineRefusalMsgs = {128, 129, 130, 131};
// The answers a prompt takes, by answer kind (Ordonna::TCmdAnswerKind); words are named together, by
// 148 (one) or 149 (several), and 150 joins the last answer to the others.
constexpr std::array<uint32_t, 9> kAnswerMsgs = {147, 148, 146, 145, 142, 143, 144, 140, 141};
constexpr uint32_t kMsgOneWord = 148;
constexpr uint32_t kMsgWords = 149;
constexpr uint32_t kMsgOr = 150;

void Prompt(const std::string& text) {
  if (AppCmdEditor != nullptr) AppCmdEditor->SetPrompt(QString::fromStdString(text));
}

void Line(const std::string& text) {
  if (AppCmdEditor != nullptr) AppCmdEditor->AppendHistoryLine(QString::fromStdString(text));
}

// `format` with the value's text as its one argument.
int32_t PromptWithValue(const char* format, const std::string& value) {
  // The value arrives already written as text, so `format` needs a place for a string, not for a
  // number.
  Prompt(Toolra::FormatChecked(format != nullptr ? format : "", {value}));
  return Fundal::kOk;
}

std::string Filled(uint32_t id, const std::string& argument) {
  return Toolra::FormatChecked(GetCmdTableMessage(id), {argument});
}

// `items` as a list: "a, b or c".
std::string ListText(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    // With three items the second is preceded by a comma and the third by the joining word; with
    // two only the joining word appears, and a single item stands alone.
    if (i > 0 && i + 1 < items.size()) text += ", ";
    if (i > 0 && i + 1 == items.size()) text.append(" ").append(GetCmdTableMessage(kMsgOr)).append(" ");
    text += items[i];
  }
  return text;
}

// The answers of `types` (answer types separated by '|') in the words of the command tables.
std::string ExpectedText(std::string_view types) {
  std::vector<std::string> items;
  std::vector<std::string> words;
  size_t wordsAt = 0;
  for (const Ordonna::TExpectedAnswer& answer : Ordonna::ExpectedAnswers(types)) {
    if (answer.kind == Ordonna::kAnswerWord) {
      // The first word reserves an empty slot, so the group keeps its place among the other
      // answers. For word A, a number, word B, the items are an empty slot and the number; the
      // slot is filled after the loop with message 149 holding "A, B".
      if (words.empty()) {
        wordsAt = items.size();
        items.emplace_back();
      }
      words.push_back(answer.word);
      continue;
    }
    const uint32_t id = kAnswerMsgs[static_cast<size_t>(answer.kind)];
    // Only this kind carries a word of its own that its message has to show.
    items.push_back(answer.kind == Ordonna::kAnswerRealAndWord ? Filled(id, answer.word) : GetCmdTableMessage(id));
  }
  if (!words.empty()) {
    std::string named;
    for (const std::string& word : words) named += (named.empty() ? "" : ", ") + word;
    items[wordsAt] = Filled(words.size() == 1 ? kMsgOneWord : kMsgWords, named);
  }
  return ListText(items);
}

// Kinds 11 to 14; empty for a prompt that takes nothing.
std::string LineRefusalText(int32_t kind, const char* argument) {
  // The kind must lie between kStdMsgTooSmall and kStdMsgEmptyAnswer, which StdMsgText checks
  // before calling; nothing here guards the index.
  const uint32_t id = kLineRefusalMsgs[static_cast<size_t>(kind - Ordonna::kStdMsgTooSmall)];
  const std::string given = argument != nullptr ? argument : "";
  if (kind < Ordonna::kStdMsgExpected) return Filled(id, given);
  const std::string expected = ExpectedText(given);
  return expected.empty() ? std::string() : Filled(id, expected);
}

} // namespace

void* IVantorCmdIOTarget::CastTo(Fundal::ClassIdRef classId) {
  // Identity is the address of ClassID, not its characters. The cast to the interface comes before
  // the conversion to void*, because with virtual bases the interface part may sit at another
  // address than the object.
  if (classId == &ClassID) return static_cast<Ordonna::ICmdIOTarget*>(this);
  return IStdInterfaceImp::CastTo(classId);
}

std::string StdMsgText(int32_t kind, const char* argument) {
  // A decimal comma is named in the dialogs' words.
  if (kind == Ordonna::kStdMsgTypePointed || kind == Ordonna::kStdMsgCommaNotRead) {
    return Toolra::FormatChecked(GetAppMessage(kind == Ordonna::kStdMsgTypePointed ? kMsgTypePointed : kMsgCommaNotRead),
                                 {argument != nullptr ? argument : ""});
  }
  if (kind >= Ordonna::kStdMsgNotFinite && kind <= Ordonna::kStdMsgExponent) {
    const uint32_t id = kNumberRefusalMsgs[static_cast<size_t>(kind - Ordonna::kStdMsgNotFinite)];
    return Toolra::FormatChecked(GetAppMessage(id), {argument != nullptr ? argument : ""});
  }
  if (kind >= Ordonna::kStdMsgTooSmall && kind <= Ordonna::kStdMsgEmptyAnswer) return LineRefusalText(kind, argument);
  // Rejects negative kinds before the cast to size_t would turn them into huge indexes.
  if (kind < 0 || kind >= static_cast<int32_t>(kStdMsgs.size())) return {};
  const TStdMsg& msg = kStdMsgs[static_cast<size_t>(kind)];
  const std::string text = GetCmdTableMessage(msg.messageId);
  if (!msg.formatted) return text;
  return Toolra::FormatChecked(text, {argument != nullptr ? argument : ""});
}

std::string IdlePromptText() { return GetCmdTableMessage(kMsgIdlePrompt); }

int32_t IVantorCmdIOTarget::ShowIdlePrompt() {
  Prompt(IdlePromptText());
  return Fundal::kOk;
}

int32_t IVantorCmdIOTarget::ClearPrompt() {
  Prompt({});
  return Fundal::kOk;
}

int32_t IVantorCmdIOTarget::ShowPrompt(const char* text) {
  Prompt(text != nullptr ? text : "");
  return Fundal::kOk;
}

int32_t IVantorCmdIOTarget::ShowPromptDefInt(const char* format, int32_t value) {
  // "%ld" expects a long, which int32_t need not be, hence the cast.
  return PromptWithValue(format, Toolra::FormatChecked("%ld", {static_cast<long>(value)}));
}

int32_t IVantorCmdIOTarget::ShowPromptDefFloat(const char* format, double value) {
  return PromptWithValue(format, Toolra::FormatChecked("%0.4f", {value}));
}

int32_t IVantorCmdIOTarget::ShowPromptDefAngle(const char* format, double angle) {
  // The angle is written in the unit it comes in: 45 gives "45.00".
  return PromptWithValue(format, Toolra::FormatChecked("%0.2f", {angle}));
}

int32_t IVantorCmdIOTarget::ShowPromptDefPt2D(const char* format, const Fundal::T_POINT2D* point) {
  // Returns before the prompt is touched, so the previous one stays.
  if (point == nullptr) return Fundal::kInvalidArg;
  return PromptWithValue(format, Toolra::FormatChecked("%0.3f,%0.3f", {point->x, point->y}));
}

int32_t IVantorCmdIOTarget::ShowPromptDefPt3D(const char* format, const Fundal::T_POINT3D* point) {
  if (point == nullptr) return Fundal::kInvalidArg;
  return PromptWithValue(format, Toolra::FormatChecked("%0.3f,%0.3f,%0.3f", {point->x, point->y, point->z}));
}

int32_t IVantorCmdIOTarget::PrintLine(const char* text) {
  Line(text != nullptr ? text : "");
  return Fundal::kOk;
}

int32_t IVantorCmdIOTarget::PrintLines(uint32_t count, const char* const* texts) {
  if (texts == nullptr) return count == 0 ? Fundal::kOk : Fundal::kInvalidArg;
  // A null entry still appends an empty line, so the number of lines matches `count`.
  for (uint32_t i = 0; i < count; ++i) Line(texts[i] != nullptr ? texts[i] : "");
  return Fundal::kOk;
}

int32_t IVantorCmdIOTarget::PrintStdMsg(int32_t kind, const char* argument) {
  // Unlike PrintLine, an empty text adds no line here, and the result is still kOk.
  if (const std::string text = StdMsgText(kind, argument); !text.empty()) Line(text);
  return Fundal::kOk;
}

} // namespace Vantor
