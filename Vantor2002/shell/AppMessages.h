// Every text the program shows comes by numeric id from one of two message files of the current
// language, read through Parlex: the application messages (ExeDir + the program's file name with the
// extension "." + language code, e.g. Vantor2002.ENG) and the command tables (ExeDir +
// "Support/Cmds/CMDTABLES." + code). Each text delivered is trimmed of blanks and has its marked
// names %%APPNAME%% and %%APPVER%% expanded (ExpandMessageMacros).
//
// The loaders live from StartMessageLoaders (inside LoadGlobals, and at each language switch) to
// StopMessageLoaders (inside SaveGlobals, and before the switch restarts them). Texts used as formats
// are filled with Toolra::FormatChecked or Parlex::FillStringPlaceholder, never given to printf.
//
// Qt's own texts (the standard buttons of the message boxes, the file and colour dialogs, a window's
// system menu) follow the same language through Qt's translations, which live as long as the loaders.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Ini {
class TIniFile;
}
namespace Parlex {
class IMessageLoader;
}

namespace Vantor {

// Message texts are fetched into buffers of this many bytes, terminator included.
inline constexpr uint32_t kMessageBufferSize = 2048;

// The loaders, null outside their lifetime. The program holds them; nothing else frees them.
extern Parlex::IMessageLoader* AppMsgLoader;
extern Parlex::IMessageLoader* CmdTableMsgLoader;

// The code of a language entry "display name|code": the text after the first '|', cut to 255 bytes
// at a character boundary; an entry without '|' is all code.
std::string LanguageCodeOfEntry(std::string_view entry);
// The code of the current language of the settings file: entry "StartUp" / "Language" + n with n =
// "StartUp" / "Language" (default 1), default entry "Italiano|ITA".
std::string CurrentLanguageCode(const Ini::TIniFile& settings);

// `fileName` with its extension (from the last '.' after the last '/') replaced by `extension`, or
// with `extension` appended when it has none.
std::string ChangeFileExt(std::string_view fileName, std::string_view extension);
// The two message files for a language code, in AppGlobals' folder.
std::string AppMessageFileName(std::string_view languageCode);
std::string CmdTableFileName(std::string_view languageCode);

// Creates both loaders with the text filter installed and loads the files of CurrentLanguageCode.
// When a file cannot be read (the command tables are not tried after the application messages
// failed) it shows "Error: could not read the file\n" + path + ".\n\nThe application will now be
// terminated." through the dialog service and ends the process at once with exit code 1. Needs
// AppGlobals; the loaders must be stopped.
void StartMessageLoaders();
// A language switch: both files of `languageCode` are loaded into new loaders first; only when both
// load do they replace the running ones (true). Otherwise the step-5 text names the file in a stop
// box and the old loaders stay (false).
bool SwitchMessageLoaders(std::string_view languageCode);
// Frees both loaders; null loaders are fine. Qt's texts go back to their own (English) ones.
void StopMessageLoaders();
// Qt's translation of the language `languageCode` names as an ISO 639-2 code ("ITA", "ENG", in any
// case) from Qt's translations folder (QLibraryInfo::TranslationsPath), in place of the one installed
// before; without an application object, a language Qt does not know or a translation of it, Qt keeps
// its own texts. The loaders' start and switch call it.
void UseQtTextsOf(std::string_view languageCode);

// The text of an application message or of a command-table message, filtered; empty when the
// loader is null or has no such id. At most kMessageBufferSize - 1 bytes.
std::string GetAppMessage(uint32_t id);
std::string GetCmdTableMessage(uint32_t id);
// The application messages `ids`, one a line, for a box that shows several of them.
std::string GetAppMessageLines(std::initializer_list<uint32_t> ids);
// The command processor's message procedure: command-table message `id` into `buffer` (`size` bytes,
// terminated): 1 when the id was found, else 0 with an empty buffer (also without a loader).
int32_t AppGetMsgProc(uint32_t id, char* buffer, uint32_t size);

// The text filter: `text` without leading and trailing spaces (only ' '; tabs stay), then, as long as
// the text holds two "%%" marks, the first mark, the name up to the next mark and that mark are
// replaced by AppGlobals' AppName for "APPNAME", its AppVersion for "APPVER" and nothing for any other
// name, and the search starts again from the beginning. A lone "%%" stays.
std::string ExpandMessageMacros(std::string_view text);
// ExpandMessageMacros as a Parlex text filter: the result cut to `size` - 1 bytes at a character
// boundary into `buffer`, which it answers.
char* ExpandMessageMacrosFilter(uint32_t id, void* user, const char* rawText, char* buffer, uint32_t size);

} // namespace Vantor
