/*
 * Turns a language code into the paths of two message files, loads them into a pair of Parlex
 * loaders and answers texts from these by id. The two global loaders and the Qt translator are
 * shared state: starting fills them, stopping empties them, and a switch loads a complete new pair
 * before it lets go of the old one. AppGlobals must be set before paths are built. Each loader
 * carries a text filter that trims a text and expands its macros before a caller gets it.
 */
#include "shell/AppMessages.h"

#include "Fundal/IStdInterface.h"
#include "Fundal/ResultCodes.h"
#include "Ini/TIniFile.h"
#include "Parlex/IMessageLoaderImp.h"
#include "Parlex/MessageText.h"
#include "Win32/MessageBox.h"
#include "shell/DialogService.h"
#include "shell/VantorGlobals.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include <cstdlib>
#include <new>
#include <utility>

namespace Vantor {

Parlex::IMessageLoader* AppMsgLoader = nullptr;
Parlex::IMessageLoader* CmdTableMsgLoader = nullptr;

namespace {

constexpr std::size_t kMaxLanguageCodeBytes = 255;
constexpr std::string_view kMacroMark = "%%";

// The caller owns the loader and frees it with Fundal::StdClassFree. The filter gets a null user
// pointer because it takes its values from AppGlobals.
Parlex::IMessageLoader* NewFilteredLoader() {
  Parlex::IMessageLoader* loader = new Parlex::IMessageLoaderImp;
  loader->SetTextFilter(&ExpandMessageMacrosFilter, nullptr);
  return loader;
}

std::string UnreadableFileText(const std::string& path) {
  return "Error: could not read the file\n" + path + ".\n\nThe application will now be terminated.";
}

// std::_Exit runs neither destructors nor atexit handlers, so a half-started program is not torn
// down. As this does not return, StartMessageLoaders goes on only with both loaders filled.
[[noreturn]] void EndForUnreadableFile(const std::string& path) {
  Dialogs().MessageBox(UnreadableFileText(path), "", Win32::MB_OK);
  std::_Exit(1);
}

// A failed lookup and a text that is empty give the same answer, so a caller cannot tell them
// apart.
std::string MessageOf(Parlex::IMessageLoader* loader, uint32_t id) {
  if (loader == nullptr) return {};
  char buffer[kMessageBufferSize];
  return loader->GetMsg(id, buffer, sizeof buffer) == Fundal::kOk ? std::string(buffer) : std::string();
}

// The answer is a view into `text` and lives no longer than it. For "  ab " the first non-blank is
// at 2 and the last at 3, so 3 + 1 - 2 = 2 characters are kept; a text of blanks alone gives an
// empty view.
std::string_view TrimSpaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

// Names are compared with their case, so "appname" counts as unknown. Without AppGlobals a macro
// expands to nothing instead of reading through a null pointer.
std::string_view MacroValue(std::string_view name) {
  if (AppGlobals == nullptr) return {};
  if (name == "APPNAME") return AppGlobals->AppName;
  if (name == "APPVER") return AppGlobals->AppVersion;
  return {};
}

// Qt's own translation of the language in use, a child of the application, installed while the
// loaders run.
QPointer<QTranslator> QtTranslator;

// The QPointer turns null when the application deletes its child first, so this cannot delete the
// translator twice; deleting null does nothing.
void DropQtTexts() { delete QtTranslator.data(); } // a translator removes itself from the application

} // namespace

void UseQtTextsOf(std::string_view languageCode) {
  // Dropped before the checks below, so that a return from one of them leaves Qt's own texts and
  // not those of the former language.
  DropQtTexts();
  if (QCoreApplication::instance() == nullptr) return;
  // "ITA" is looked up as "ita" and gives Italian. ISO639Part2 takes both forms of a code where a
  // language has two, such as "GER" and "DEU" for German.
  const QLocale::Language language =
      QLocale::codeToLanguage(QString::fromUtf8(languageCode.data(), static_cast<qsizetype>(languageCode.size())).toLower(),
                              QLocale::ISO639Part2);
  if (language == QLocale::AnyLanguage) return;
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // Left alone, the unused translator would stay a child of the application until that ends.
    delete translator;
    return;
  }
  QCoreApplication::installTranslator(translator);
  QtTranslator = translator;
}

// In "Italiano|ITA" the bar is at 8 and the code starts at 9: "ITA". A second '|' belongs to the
// code, and an entry that ends in '|' has an empty one.
std::string LanguageCodeOfEntry(std::string_view entry) {
  const std::size_t bar = entry.find('|');
  const std::string_view code = bar == std::string_view::npos ? entry : entry.substr(bar + 1);
  return std::string(code.substr(0, Parlex::Utf8PrefixBytes(code, kMaxLanguageCodeBytes)));
}

// Two reads: with "Language" = 2 the entry comes from the key "Language2". If that key is absent,
// the default entry gives "ITA", whatever the number was.
std::string CurrentLanguageCode(const Ini::TIniFile& settings) {
  const int32_t number = settings.ReadInteger("StartUp", "Language", 1);
  return LanguageCodeOfEntry(
      settings.ReadString("StartUp", std::string("Language").append(std::to_string(number)), "Italiano|ITA"));
}

// `extension` brings its own dot. "a/x.exe" with ".ENG" gives "a/x.ENG"; in "a.b/x" the dot at 1
// lies before the slash at 3, so it belongs to the folder and the result is "a.b/x.ENG".
std::string ChangeFileExt(std::string_view fileName, std::string_view extension) {
  const std::size_t dot = fileName.rfind('.');
  const std::size_t slash = fileName.rfind('/');
  const bool hasExtension = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
  return std::string(hasExtension ? fileName.substr(0, dot) : fileName).append(extension);
}

// ExeDir must end with its separator, since the file name is joined to it directly.
std::string AppMessageFileName(std::string_view languageCode) {
  return ChangeFileExt(AppGlobals->ExeDir + AppGlobals->ExeFileName,
                       std::string(1, '.').append(languageCode));
}

// The ITA in the literal is just an extension to be replaced: "ENG" gives CMDTABLES.ENG.
std::string CmdTableFileName(std::string_view languageCode) {
  return ChangeFileExt(AppGlobals->ExeDir + "Support/Cmds/CMDTABLES.ITA",
                       std::string(1, '.').append(languageCode));
}

namespace {

// Both files of `languageCode`, each in a new loader. When one cannot be read, both loaders are freed
// and the answer names that file; otherwise it is empty.
std::string LoadLanguage(std::string_view languageCode, Parlex::IMessageLoader*& messages,
                         Parlex::IMessageLoader*& tables) {
  // Both loaders exist before the first file is tried, so the failure branch can free the pair
  // whichever file failed.
  messages = NewFilteredLoader();
  tables = NewFilteredLoader();
  for (const auto& [loader, path] : {std::pair{messages, AppMessageFileName(languageCode)},
                                     std::pair{tables, CmdTableFileName(languageCode)}})
    if (loader->LoadFromFile(path.c_str()) != Fundal::kOk) {
      // The caller's pointers are nulled as well as freed. StartMessageLoaders passes the globals
      // themselves, so the error box that follows finds no dangling loader behind them.
      Fundal::StdClassFree(std::exchange(messages, nullptr));
      Fundal::StdClassFree(std::exchange(tables, nullptr));
      return path;
    }
  return {};
}

} // namespace

void StartMessageLoaders() {
  // LoadLanguage overwrites both pointers without freeing what they held, so a running pair would
  // leak.
  ORTIVEX_ASSERT(AppMsgLoader == nullptr && CmdTableMsgLoader == nullptr);
  const std::string code = CurrentLanguageCode(AppGlobals->IniFile);
  if (const std::string failed = LoadLanguage(code, AppMsgLoader, CmdTableMsgLoader); !failed.empty())
    EndForUnreadableFile(failed);
  UseQtTextsOf(code);
}

bool SwitchMessageLoaders(std::string_view languageCode) {
  Parlex::IMessageLoader* messages = nullptr;
  Parlex::IMessageLoader* tables = nullptr;
  if (const std::string failed = LoadLanguage(languageCode, messages, tables); !failed.empty()) {
    Dialogs().MessageBox(UnreadableFileText(failed), "", Win32::MB_OK | Win32::MB_ICONERROR);
    return false;
  }
  // Must come before the two assignments: it frees whatever the globals hold, which after them
  // would be the new loaders.
  StopMessageLoaders();
  AppMsgLoader = messages;
  CmdTableMsgLoader = tables;
  UseQtTextsOf(languageCode);
  return true;
}

// std::exchange nulls each global before its loader is freed, so later lookups answer empty texts
// and a second stop finds nothing to free.
void StopMessageLoaders() {
  Fundal::StdClassFree(std::exchange(AppMsgLoader, nullptr));
  Fundal::StdClassFree(std::exchange(CmdTableMsgLoader, nullptr));
  DropQtTexts();
}

std::string GetAppMessage(uint32_t id) { return MessageOf(AppMsgLoader, id); }

std::string GetCmdTableMessage(uint32_t id) { return MessageOf(CmdTableMsgLoader, id); }

std::string GetAppMessageLines(std::initializer_list<uint32_t> ids) {
  std::string text;
  // A flag, not a test for an empty `text`: when the first message is empty, its line is still
  // kept, so "" and "b" give "\nb".
  bool first = true;
  for (const uint32_t id : ids) {
    if (!first) text += '\n';
    text += GetAppMessage(id);
    first = false;
  }
  return text;
}

int32_t AppGetMsgProc(uint32_t id, char* buffer, uint32_t size) {
  if (buffer == nullptr || size == 0) return 0;
  // Cleared before the lookup, so that the caller reads an empty string when there is no loader to
  // ask.
  buffer[0] = '\0';
  return CmdTableMsgLoader != nullptr && CmdTableMsgLoader->GetMsg(id, buffer, size) == Fundal::kOk ? 1 : 0;
}

std::string ExpandMessageMacros(std::string_view text) {
  // Trimmed before the expansion, so blanks that a macro's value brings to either end stay.
  std::string expanded(TrimSpaces(text));
  for (;;) {
    const std::size_t open = expanded.find(kMacroMark);
    if (open == std::string::npos) break;
    const std::size_t close = expanded.find(kMacroMark, open + kMacroMark.size());
    if (close == std::string::npos) break;
    // In "%%APPNAME%% 1" the marks are at 0 and 9: the name is 9 - 0 - 2 = 7 characters from 2 on,
    // and 9 + 2 - 0 = 11 characters are replaced. The view points into `expanded` itself, so
    // MacroValue must be done with it before replace changes the string.
    const std::string_view name(expanded.data() + open + kMacroMark.size(), close - open - kMacroMark.size());
    expanded.replace(open, close + kMacroMark.size() - open, MacroValue(name));
  }
  return expanded;
}

char* ExpandMessageMacrosFilter(uint32_t, void*, const char* rawText, char* buffer, uint32_t size) {
  if (rawText == nullptr) rawText = "";
  try {
    Parlex::CopyCut(ExpandMessageMacros(rawText).c_str(), buffer, size);
  } catch (const std::bad_alloc&) {
    // Out of memory, the reader gets the raw text, untrimmed and with its macros still marked.
    Parlex::CopyCut(rawText, buffer, size); // the loader is a library: nothing may escape into it
  }
  return buffer;
}

} // namespace Vantor
