#include "DialogTestShell.h"

#include "IdTextLoader.h"
#include "shell/AppMessageIds.h"

#include <QDialog>
#include <clocale>

namespace VantorTesting {

const char kCycleItems[] =
    "Auto\\n100\\n200\\n300\\n400\\n500\\n600\\n700\\n800\\n900\\n1000\\n1100\\n1200\\n1300\\n1400\\n1500";

namespace {

std::string IdMessages() {
  std::string file = "# every message names its id\n";
  for (const Vantor::TAppMessageUse& use : Vantor::kAppMessageUses) {
    const std::string text = use.id == 5713 ? std::string(kCycleItems) : IdText(use, /*withArguments=*/false);
    file += std::to_string(use.id) + "\t" + text + "\n";
  }
  return file;
}

} // namespace

TDialogShell::TDialogShell(const std::string& settings) {
  tree_.Write("Vantor2002.ENG", IdMessages());
  tree_.Write("Ortivex.ini", "[StartUp]\nLanguage=1\nLanguageCount=1\nLanguage1=English|ENG\n" + settings);
  loaded_ = std::make_unique<TLoadedGlobals>(tree_);
}

TDialogShell::~TDialogShell() = default;

TDecimalCommaNumbers::TDecimalCommaNumbers(bool on) : old_(std::setlocale(LC_NUMERIC, nullptr)) {
  if (on) missing_ = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr;
}

TDecimalCommaNumbers::~TDecimalCommaNumbers() { std::setlocale(LC_NUMERIC, old_.c_str()); }

TOkAttempt TypeAndConfirm(QDialog& dialog, const char* edit, const QString& text, const char* ok,
                          const char* cancel) {
  if (edit != nullptr) TypeText(dialog, edit, text);
  ClickWithMouse(dialog, ok);
  TOkAttempt attempt;
  attempt.stayedOpen = dialog.isVisible();
  if (attempt.stayedOpen) {
    attempt.focus = FocusName(dialog);
    Click(dialog, cancel);
  }
  return attempt;
}

std::vector<std::string> BoxTexts(const TScriptedDialogService& service) {
  std::vector<std::string> texts;
  for (const TDialogCall& call : service.Calls())
    if (call.kind == "MessageBox") texts.push_back(call.text);
  return texts;
}

} // namespace VantorTesting
