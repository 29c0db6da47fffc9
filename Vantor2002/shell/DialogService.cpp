#include "shell/DialogService.h"

#include "Fundal/ResultCodes.h"
#include "Vcl/SysUtils.h"
#include "Win32/MessageBox.h"

#include <filesystem>
#include <utility>

#include <QDir>

namespace Vantor {

namespace {

IDialogService* installed = nullptr;
TColorSelDialogRunner colorSelDialogRunner = nullptr;

int32_t ShowThroughService(const char* text, const char* caption, uint32_t type, void*) {
  return Dialogs().MessageBox(text, caption != nullptr ? caption : "", type);
}

// "*.a;*.b" as "*.a *.b".
std::string JoinedPatterns(std::string_view patterns) {
  std::string joined;
  while (!patterns.empty()) {
    const std::size_t end = patterns.find(';');
    const std::string pattern = Vcl::Trim(patterns.substr(0, end));
    if (!pattern.empty()) joined.append(joined.empty() ? "" : " ").append(pattern);
    patterns = end == std::string_view::npos ? std::string_view() : patterns.substr(end + 1);
  }
  return joined;
}

// The description without a trailing "(patterns)" that only repeats the patterns.
std::string DescriptionWithoutPatterns(std::string_view description, std::string_view patterns,
                                       std::string_view joined) {
  const std::string trimmed = Vcl::Trim(description);
  for (const std::string_view repeated : {patterns, joined}) {
    std::string suffix(1, '(');
    suffix.append(repeated).append(1, ')');
    if (trimmed.ends_with(suffix))
      return Vcl::Trim(std::string_view(trimmed).substr(0, trimmed.size() - suffix.size()));
  }
  return trimmed;
}

struct TFilterPair {
  std::string_view description;
  std::string_view patterns;
};

// The "description|patterns" pairs of a filter, in order; a description without a bar after it ends
// the list.
std::vector<TFilterPair> FilterPairs(std::string_view filter) {
  std::vector<TFilterPair> pairs;
  while (!filter.empty()) {
    const std::size_t bar = filter.find('|');
    if (bar == std::string_view::npos) break;
    const std::string_view rest = filter.substr(bar + 1);
    const std::size_t next = rest.find('|');
    pairs.push_back({filter.substr(0, bar), rest.substr(0, next)});
    filter = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
  }
  return pairs;
}

} // namespace

IDialogService& Dialogs() {
  ORTIVEX_ASSERT(installed != nullptr);
  return *installed;
}

IDialogService* InstallDialogService(IDialogService* service) {
  Win32::SetMessageBoxSink(service != nullptr ? Win32::TMessageBoxSink{&ShowThroughService, nullptr}
                                              : Win32::TMessageBoxSink{});
  IDialogService* previous = installed;
  installed = service;
  return previous;
}

void ShowInputError(const std::string& text) {
  Dialogs().MessageBox(text, "", Win32::MB_OK | Win32::MB_ICONERROR);
}

TColorSelDialogRunner InstallColorSelDialogRunner(TColorSelDialogRunner runner) {
  return std::exchange(colorSelDialogRunner, runner);
}

TColorSelDialogRunner ColorSelDialogRunner() { return colorSelDialogRunner; }

TMessageBoxButtons ButtonsOfMessageBox(uint32_t type) {
  using namespace Win32;
  TMessageBoxButtons buttons;
  switch (type & MB_TYPEMASK) {
  case MB_OKCANCEL: buttons = {{IDOK, IDCANCEL}, 0, IDCANCEL}; break;
  case MB_ABORTRETRYIGNORE: buttons = {{IDABORT, IDRETRY, IDIGNORE}, 0, IDABORT}; break;
  case MB_YESNOCANCEL: buttons = {{IDYES, IDNO, IDCANCEL}, 0, IDCANCEL}; break;
  case MB_YESNO: buttons = {{IDYES, IDNO}, 0, IDNO}; break;
  case MB_RETRYCANCEL: buttons = {{IDRETRY, IDCANCEL}, 0, IDCANCEL}; break;
  default: buttons = {{IDOK}, 0, IDOK}; break;
  }
  const std::size_t defaultIndex = (type & MB_DEFMASK) >> 8;
  buttons.defaultAnswer = buttons.answers[defaultIndex < buttons.answers.size() ? defaultIndex : 0];
  return buttons;
}

std::string FileDialogFolder(const std::string& projectFile) {
  const std::filesystem::path folder = std::filesystem::path(projectFile).parent_path();
  if (!projectFile.empty() && !folder.empty()) return folder.string();
  // The program never changes its working folder: it is the one it was started in.
  const QString started = QDir::currentPath();
  return started.isEmpty() || !QDir(started).exists() ? QDir::homePath().toStdString() : started.toStdString();
}

std::vector<std::string> ChosenFiles(const TFileDialogAnswer& answer) {
  if (!answer.fileNames.empty()) return answer.fileNames;
  if (answer.fileName.empty()) return {};
  return {answer.fileName};
}

std::string DefaultExtOfFilter(std::string_view filter, int index) {
  const std::vector<TFilterPair> pairs = FilterPairs(filter);
  if (index < 1 || static_cast<std::size_t>(index) > pairs.size()) return {};
  const std::string_view patterns = pairs[index - 1].patterns;
  const std::string first = Vcl::Trim(patterns.substr(0, patterns.find(';')));
  const std::string_view ext = std::string_view(first).substr(first.starts_with("*.") ? 2 : first.size());
  return ext.find_first_of("*?.") == std::string_view::npos ? std::string(ext) : std::string();
}

std::vector<std::string> NameFiltersOf(std::string_view filter) {
  std::vector<std::string> filters;
  for (const auto& [description, patterns] : FilterPairs(filter)) {
    const std::string joined = JoinedPatterns(patterns);
    if (joined.empty()) continue;
    std::string shown = DescriptionWithoutPatterns(description, patterns, joined);
    filters.push_back(shown.append(shown.empty() ? "(" : " (").append(joined).append(")"));
  }
  return filters;
}

} // namespace Vantor
