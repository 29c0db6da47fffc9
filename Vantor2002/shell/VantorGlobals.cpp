#include "shell/VantorGlobals.h"

#include "Fundal/ResultCodes.h"
#include "Toolra/CheckedFormat.h"
#include "shell/AppMessages.h"

#include <clocale>
#include <utility>

#include <QLocale>

namespace Vantor {

VantorGlobalsRec* AppGlobals = nullptr;

namespace {

constexpr char kLastSession[] = "LastSession";
constexpr char kPrinter[] = "Printer";
constexpr char kStartUp[] = "StartUp";
constexpr char kJobMRUList[] = "JobMRUList";

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

// The keys of "LastSession" and "Printer" with the record's field each is kept in.
struct TIntegerKey {
  const char* section;
  const char* key;
  int32_t VantorGlobalsRec::*field;
};

constexpr TIntegerKey kRectangleKeys[] = {
    {kLastSession, "MainWindowX1", &VantorGlobalsRec::MainWindowX1},
    {kLastSession, "MainWindowY1", &VantorGlobalsRec::MainWindowY1},
    {kLastSession, "MainWindowX2", &VantorGlobalsRec::MainWindowX2},
    {kLastSession, "MainWindowY2", &VantorGlobalsRec::MainWindowY2},
};

constexpr TIntegerKey kMarginKeys[] = {
    {kPrinter, "MarginL", &VantorGlobalsRec::MarginL},
    {kPrinter, "MarginR", &VantorGlobalsRec::MarginR},
    {kPrinter, "MarginT", &VantorGlobalsRec::MarginT},
    {kPrinter, "MarginB", &VantorGlobalsRec::MarginB},
};

template <std::size_t N>
void ReadKeys(VantorGlobalsRec& globals, const TIntegerKey (&keys)[N]) {
  for (const TIntegerKey& key : keys)
    globals.*key.field = globals.IniFile.ReadInteger(key.section, key.key, globals.*key.field);
}

template <std::size_t N>
void WriteKeys(VantorGlobalsRec& globals, const TIntegerKey (&keys)[N]) {
  for (const TIntegerKey& key : keys) globals.IniFile.WriteInteger(key.section, key.key, globals.*key.field);
}

void FormNameTexts(VantorGlobalsRec& globals) {
  const Toolra::TModuleVersionInfo& version = globals.VersionInfo;
  globals.AppName = kAppName;
  globals.AppTitle = Toolra::FormatChecked("%s %ld", {globals.AppName, static_cast<long>(version.release)});
  globals.AppVersion = Toolra::FormatChecked(
      "%s %ld.%ld.%ld B%ld",
      {globals.AppName, static_cast<long>(version.major), static_cast<long>(version.minor),
       static_cast<long>(version.release), static_cast<long>(version.build)});
}

} // namespace

VantorGlobalsRec::VantorGlobalsRec(const std::string& exePath)
    : ExeDir(FolderOf(exePath)), ExeFileName(exePath.substr(exePath.rfind('/') + 1)),
      IniFileName(ExeDir + kSettingsFileName), IniFile(IniFileName) {}

void FixNumberFormats() {
  std::setlocale(LC_NUMERIC, "C");
  QLocale::setDefault(QLocale::c());
}

void LoadGlobals(const std::string& exePath) {
  ORTIVEX_ASSERT(AppGlobals == nullptr);
  FixNumberFormats();
  AppGlobals = new VantorGlobalsRec(exePath);
  VantorGlobalsRec& globals = *AppGlobals;
  Toolra::GetModuleVersionInfo(exePath.c_str(), &globals.VersionInfo);
  globals.MRUFileList.LoadFromIniFile(globals.IniFileName.c_str(), kJobMRUList);
  FormNameTexts(globals);
  StartMessageLoaders();
  globals.MainWindowMaximized = globals.IniFile.ReadBool(kLastSession, "MainWindowMaximized", false);
  if (!globals.MainWindowMaximized) ReadKeys(globals, kRectangleKeys);
  ReadKeys(globals, kMarginKeys);
  globals.Language = globals.IniFile.ReadInteger(kStartUp, "Language", 1);
  globals.UseDirectX = globals.IniFile.ReadBool(kStartUp, "UseDirectX", false);
}

void SaveGlobals() {
  if (AppGlobals == nullptr) return;
  VantorGlobalsRec& globals = *AppGlobals;
  // An empty list writes no key; the section still marks the file as the program's.
  globals.IniFile.WriteSection(kJobMRUList);
  globals.MRUFileList.SaveToIniFile(globals.IniFileName.c_str(), kJobMRUList);
  globals.IniFile.WriteBool(kLastSession, "MainWindowMaximized", globals.MainWindowMaximized);
  WriteKeys(globals, kRectangleKeys);
  WriteKeys(globals, kMarginKeys);
  StopMessageLoaders();
  delete std::exchange(AppGlobals, nullptr);
}

} // namespace Vantor
