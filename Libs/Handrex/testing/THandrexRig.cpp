#include "Handrex/testing/THandrexRig.h"

#include "Fundal/ResultCodes.h"
#include "Ordonna/ICmdIOTarget.h"
#include "Parlex/MessageText.h"

#include <algorithm>
#include <cstring>

namespace HandrexTesting {

namespace {

// Tags every text with its id: "{1000}First point".
char* TagWithId(uint32_t id, void*, const char* rawText, char* buffer, uint32_t size) {
  Parlex::CopyCut(Cat({"{", std::to_string(id), "}", rawText}).c_str(), buffer, size);
  return buffer;
}

// The ids tagged in a text, in order.
std::vector<std::string> TaggedIds(const std::string& text) {
  std::vector<std::string> ids;
  for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
    const size_t close = text.find('}', open);
    if (close == std::string::npos) break;
    const std::string id = text.substr(open + 1, close - open - 1);
    if (!id.empty() && id.find_first_not_of("0123456789") == std::string::npos) ids.push_back(id);
  }
  return ids;
}

// The argument of "Call(argument)".
std::string Argument(const std::string& entry, size_t nameSize) {
  return entry.substr(nameSize + 1, entry.size() - nameSize - 2);
}

std::string Joined(const std::vector<std::string>& ids) {
  std::string text = ids.front();
  for (size_t i = 1; i < ids.size(); ++i) text += "+" + ids[i];
  return text;
}

}  // namespace

std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text.append(part);
  return text;
}

int32_t TRecordingAppProcessor::ExecAppCmd(uint32_t code, void*) {
  if (log_ != nullptr) log_->push_back("AppCmd(" + std::to_string(code) + ")");
  return window != nullptr ? window->ExecAppCmd(code) : Fundal::kNo;
}

std::string CompactEntry(const std::string& entry) {
  const auto call = [&](std::string_view name) { return entry.starts_with(Cat({name, "("})); };
  if (entry == "ShowIdlePrompt") return "Idle";
  if (call("ShowPrompt")) {
    const std::vector<std::string> ids = TaggedIds(Argument(entry, 10));
    return ids.empty() ? entry : Cat({"P", Joined(ids)});
  }
  if (call("ShowPromptDefFloat")) {
    const std::string argument = Argument(entry, 18);
    const std::vector<std::string> ids = TaggedIds(argument);
    const std::string value = argument.substr(argument.rfind('|') + 1);
    return ids.empty() ? entry : Cat({"P", Joined(ids), "<", value, ">"});
  }
  if (call("PrintLine")) {
    const std::string text = Argument(entry, 9);
    const std::vector<std::string> ids = TaggedIds(text);
    return ids.empty() ? Cat({"L(", text, ")"}) : Cat({"M", Joined(ids)});
  }
  if (call("PrintStdMsg")) {
    const std::string argument = Argument(entry, 11);
    const size_t bar = argument.find('|');
    if (bar == std::string::npos) return Cat({"S", argument});
    const std::string kind = argument.substr(0, bar);
    // What a prompt takes names its words in the list's language: the kind alone keeps one journal for all.
    if (kind == std::to_string(Ordonna::kStdMsgExpected) || kind == std::to_string(Ordonna::kStdMsgEmptyAnswer)) {
      return Cat({"S", kind});
    }
    return Cat({"S", kind, "(", argument.substr(bar + 1), ")"});
  }
  return entry;
}

THandrexRig::THandrexRig(const std::string& listFolder, const std::string& language)
    : processor(new TRecordingAppProcessor(&log)),
      cmd(listFolder, &log, processor),
      cmdTables(new Parlex::IMessageLoaderImp()) {
  cmd.root->SetListFilter(TagWithId, nullptr);
  cmdTables->LoadFromFile((listFolder + "/CMDTABLES." + language).c_str());
}

THandrexRig::~THandrexRig() {
  while (!windows_.empty()) Close(windows_.back().get());
}

TFakeImageWindow* THandrexRig::Open(TWindowKind kind, bool georeferenced, TImageSize imageSize) {
  windows_.push_back(std::make_unique<TFakeImageWindow>(kind, georeferenced, &log, imageSize));
  TFakeImageWindow* window = windows_.back().get();
  window->ctx->SetSuperCtx(cmd.root);
  window->ctx->RegisterFormCmds(cmdTables.get(), processor);
  Activate(window);
  return window;
}

void THandrexRig::Activate(TFakeImageWindow* window) {
  processor->window = window;
  window->ctx->Activate();
}

void THandrexRig::Close(TFakeImageWindow* window) {
  if (processor->window == window) processor->window = nullptr;
  const auto it =
      std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w.get() == window; });
  if (it == windows_.end()) return;
  std::unique_ptr<TFakeImageWindow> closing = std::move(*it);
  windows_.erase(it);
  closing.reset();
}

std::vector<std::string> THandrexRig::Journal() {
  std::vector<std::string> journal;
  for (const std::string& entry : log) journal.push_back(CompactEntry(entry));
  log.clear();
  return journal;
}

}  // namespace HandrexTesting
