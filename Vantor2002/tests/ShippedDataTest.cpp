// Checks of the data files shipped beside the program, as a translator or an installer would break
// them.
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Ini/tests/ConfigParser.h"
#include "Ordonna/ICmdContext.h"
#include "imagewindows/IRctfdImgCmdCtx.h"
#include "imagewindows/ImageCmdCtx.h"
#include "RctfdFormRig.h"
#include "SrcToolRig.h"
#include "TMainFormFixtures.h"
#include "Parlex/IMessageLoaderImp.h"
#include "ShellFixtures.h"
#include "Stripel/IHatchHandler.h"
#include "Stripel/IHatchRegistry.h"
#include "TInstallTree.h"
#include "Toolra/CheckedFormat.h"
#include "Vcl/tests/TempFolder.h"
#include "shell/AppCmdProcessor.h"
#include "shell/AppHatchRegistry.h"
#include "shell/AppMessageIds.h"
#include "shell/AppMessages.h"
#include "shell/MainFormControls.h"
#include "shell/MainFormTables.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>
#include <utility>
#include <memory>
#include <functional>

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace Vantor {
namespace {

using Toolra::TFormatArgKind;
using VantorTesting::SourceFile;

constexpr const char* kLanguageCodes[] = {"ENG", "ITA"};

std::vector<TFormatArgKind> KindsOf(const char* arguments) {
  std::vector<TFormatArgKind> kinds;
  for (const char* letter = arguments; *letter != '\0'; ++letter) {
    switch (*letter) {
    case 'd': kinds.push_back(TFormatArgKind::kInt); break;
    case 'l': kinds.push_back(TFormatArgKind::kLong); break;
    case 'f': kinds.push_back(TFormatArgKind::kDouble); break;
    case 's': kinds.push_back(TFormatArgKind::kText); break;
    default: ADD_FAILURE() << "unknown argument letter " << *letter;
    }
  }
  return kinds;
}

TEST(ShippedMessages, BothLanguagesHoldEveryIdWithTheConversionsOfItsArguments) {
  const VantorTesting::TFakeGlobals globals;
  for (const char* code : kLanguageCodes) {
    SCOPED_TRACE(code);
    Fundal::TOwnedPtr<Parlex::IMessageLoader> loader(new Parlex::IMessageLoaderImp);
    loader->SetTextFilter(&ExpandMessageMacrosFilter, nullptr);
    ASSERT_EQ(loader->LoadFromFile(SourceFile(std::string("Vantor2002/data/Vantor2002.") + code).c_str()),
              Fundal::kOk);
    for (const TAppMessageUse& use : kAppMessageUses) {
      SCOPED_TRACE(use.id);
      char text[kMessageBufferSize];
      ASSERT_EQ(loader->GetMsg(use.id, text, sizeof text), Fundal::kOk);
      EXPECT_NE(text[0], '\0');
      EXPECT_EQ(Toolra::FormatArgKinds(text), KindsOf(use.arguments)) << text;
    }
    for (const TLocalisedText& row : MainFormTexts()) {
      SCOPED_TRACE(row.messageId);
      char text[kMessageBufferSize];
      ASSERT_EQ(loader->GetMsg(row.messageId, text, sizeof text), Fundal::kOk);
      EXPECT_NE(text[0], '\0');
      // A hint has its short part; a caption is shown as it stands.
      if (row.kind == TTextKind::kHint) {
        EXPECT_NE(text[0], '|');
      }
    }
  }
}

// A loader of the shipped message file of language `code`, with the program's text filter.
Fundal::TOwnedPtr<Parlex::IMessageLoader> ShippedMessages(const char* code) {
  Fundal::TOwnedPtr<Parlex::IMessageLoader> loader(new Parlex::IMessageLoaderImp);
  loader->SetTextFilter(&ExpandMessageMacrosFilter, nullptr);
  EXPECT_EQ(loader->LoadFromFile(SourceFile(std::string("Vantor2002/data/Vantor2002.") + code).c_str()),
            Fundal::kOk);
  return loader;
}

std::string MessageOf(Parlex::IMessageLoader& loader, uint32_t id) {
  char text[kMessageBufferSize] = {};
  EXPECT_EQ(loader.GetMsg(id, text, sizeof text), Fundal::kOk) << id;
  return text;
}

// The message ids of the menus on the main window's menu bar, in their order.
std::vector<uint32_t> MenuBarMessageIds() {
  QMainWindow window;
  BuildMainFormControls(window);
  std::vector<uint32_t> ids;
  for (const QAction* item : window.menuBar()->actions()) {
    if (item->menu() == nullptr || !item->isVisible()) continue;
    const std::string name = item->menu()->objectName().toStdString();
    for (const TLocalisedText& row : MainFormTexts())
      if (name == row.name) ids.push_back(row.messageId);
  }
  return ids;
}

// Two menus of one caption, or of one access key, leave the user unable to tell them apart or to
// reach the second one with Alt.
TEST(ShippedMessages, TheMenuBarsCaptionsAndAccessKeysAreDistinctInEachLanguage) {
  const std::vector<uint32_t> ids = MenuBarMessageIds();
  ASSERT_GE(ids.size(), 9u);
  for (const char* code : kLanguageCodes) {
    SCOPED_TRACE(code);
    const Fundal::TOwnedPtr<Parlex::IMessageLoader> loader = ShippedMessages(code);
    std::map<QString, uint32_t> captions;
    std::map<QKeySequence, uint32_t> keys;
    for (uint32_t id : ids) {
      const QString caption = QString::fromStdString(MessageOf(*loader, id));
      const QKeySequence key = QKeySequence::mnemonic(caption);
      EXPECT_FALSE(key.isEmpty()) << id << " has no access key: " << caption.toStdString();
      const auto [sameCaption, newCaption] = captions.emplace(QString(caption).remove('&').toCaseFolded(), id);
      EXPECT_TRUE(newCaption) << id << " and " << sameCaption->second << " are both " << caption.toStdString();
      if (key.isEmpty()) continue;
      const auto [sameKey, newKey] = keys.emplace(key, id);
      EXPECT_TRUE(newKey) << id << " and " << sameKey->second << " share the access key of " << caption.toStdString();
    }
  }
}

// The mosaic's box of a slipped code: with one code 30 px off, a fit of all of them leaves it and the
// others off by more than a click, so the codes do not agree; only the others do. The box once said
// all of them agree, then that one lies far off.
TEST(ShippedMessages, TheSlipBoxSaysOnlyTheOtherCodesAgree) {
  const struct {
    const char* code;
    const char* allAgree;    // what it must not say of the codes shared
    const char* othersAgree; // what it says of the others
  } kRows[] = {{"ENG", "which agree within", "the others agree within"},
               {"ITA", "che concordano entro", "gli altri concordano entro"}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.code);
    const Fundal::TOwnedPtr<Parlex::IMessageLoader> loader = ShippedMessages(row.code);
    const std::string text = MessageOf(*loader, 22810);
    EXPECT_EQ(text.find(row.allAgree), std::string::npos) << text;
    EXPECT_NE(text.find(row.othersAgree), std::string::npos) << text;
  }
}

// The version command's first line: the version text already begins with the program's name.
TEST(ShippedMessages, TheVersionLineNamesTheProgramOnce) {
  const VantorTesting::TFakeGlobals globals;
  ASSERT_FALSE(AppGlobals->AppName.empty());
  for (const char* code : kLanguageCodes) {
    SCOPED_TRACE(code);
    Fundal::TOwnedPtr<Parlex::IMessageLoader> loader(new Parlex::IMessageLoaderImp);
    loader->SetTextFilter(&ExpandMessageMacrosFilter, nullptr);
    ASSERT_EQ(loader->LoadFromFile(SourceFile(std::string("Support/Cmds/VER.") + code).c_str()), Fundal::kOk);
    const std::string line = MessageOf(*loader, 1001);
    EXPECT_EQ(line, AppGlobals->AppVersion);
    EXPECT_EQ(line.find(AppGlobals->AppName), line.rfind(AppGlobals->AppName)) << line;
  }
}

std::string OutputOf(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char chunk[512];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, got);
    ::pclose(pipe);
  }
  return output;
}

TEST(ShippedPictures, AboutBoxesAre24BitBitmapsOf510By384) {
  for (const char* code : kLanguageCodes) {
    const std::string file = SourceFile(std::string("Support/GUI/Images/AboutBox_") + code + ".bmp");
    // ImageMagick's identify (installed by scripts/install-deps): format, size, depth per channel, type.
    EXPECT_EQ(OutputOf("identify -format '%m %w %h %z %[type]' '" + file + "' 2>&1"),
              "BMP3 510 384 8 TrueColor")
        << code;
  }
}

TEST(ShippedSettings, TheInstallationNamesBothLanguagesAndTheirHelp) {
  using Entries = std::map<std::string, std::string>;
  const std::string file = SourceFile("Vantor2002/data/Ortivex.ini");
  const auto startUp = OrtivexTest::ReadSectionWithConfigParser(file, "StartUp");
  ASSERT_TRUE(startUp);
  EXPECT_EQ(startUp->at("LanguageCount"), "2");
  EXPECT_EQ(startUp->at("Language1"), "English|ENG");
  EXPECT_EQ(startUp->at("Language2"), "Italiano|ITA");
  EXPECT_EQ(OrtivexTest::ReadSectionWithConfigParser(file, "Fixes"), (Entries{{"MaxDFoc", "512"}}));
  const auto help = OrtivexTest::ReadSectionWithConfigParser(file, "HelpSystem");
  ASSERT_TRUE(help);
  EXPECT_EQ(help->size(), 2u);
  for (const auto& [number, helpFile] : *help)
    EXPECT_TRUE(std::filesystem::exists(SourceFile(helpFile))) << helpFile;
}

// The texts of language `code`'s message file, by id.
std::function<std::string(uint32_t)> MessagesOf(const char* code) {
  std::shared_ptr<Parlex::IMessageLoader> loader(new Parlex::IMessageLoaderImp, Fundal::TStdClassFreeDeleter{});
  EXPECT_EQ(loader->LoadFromFile(SourceFile(std::string("Vantor2002/data/Vantor2002.") + code).c_str()), Fundal::kOk);
  return [loader](uint32_t id) {
    char message[kMessageBufferSize] = {};
    loader->GetMsg(id, message, sizeof message);
    return std::string(message);
  };
}

// The words of language `code`'s help page, as it reads: entities of ">" resolved, one blank for each
// run of white space (the page's lines are wrapped).
std::string HelpPageWords(const char* code) {
  std::string page = OrtivexTest::ReadBytes(SourceFile(std::string("Support/Help/") + code + "/index.html"));
  for (std::size_t at; (at = page.find("&gt;")) != std::string::npos;) page.replace(at, 4, ">");
  std::string words;
  for (const char c : page) {
    const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
    if (!blank) words += c;
    else if (!words.empty() && words.back() != ' ') words += ' ';
  }
  return words;
}

// Each language's help page says how a vanishing line gets its real length in the words of that
// language's menu and vanishing-line dialog (the help once said to mark known measures on the photo).
TEST(ShippedHelp, EachPageNamesTheWayToALinesRealLengthAsTheMenusShowIt) {
  const VantorTesting::TFakeGlobals globals;
  for (const char* code : kLanguageCodes) {
    SCOPED_TRACE(code);
    const auto text = MessagesOf(code);
    const std::string words = HelpPageWords(code);
    for (const std::string& said : {MenuPathText("ModifyPropertiesCmd", text), text(1316), text(1318)})
      EXPECT_NE(words.find(said), std::string::npos) << said;
  }
}

// The help said two lines a direction are enough, where the rectification of a photo taken level asks
// for a length on each direction or for four lines a direction with the focal distance; it says so, names
// the set-up's focal distance as the set-up shows it, and that a vanishing line's points are pixels.
TEST(ShippedHelp, EachPageSaysWhatARectificationFromLinesAsksFor) {
  const struct Page {
    const char* code;
    std::vector<std::string> said, unsaid;
  } pages[] = {{"ENG",
                {"four lines or more in each direction", "a known length on a vertical and on a horizontal line",
                 "The points of a vanishing line are image pixels."},
                {"(two vertical and two horizontal edges at least)"}},
               {"ITA",
                {"quattro linee o più in ogni direzione", "una lunghezza nota su una linea verticale e su una orizzontale",
                 "I punti di una linea di fuga sono pixel dell'immagine."},
                {"(almeno due spigoli verticali e due orizzontali)"}}};
  const VantorTesting::TFakeGlobals globals;
  for (const Page& page : pages) {
    SCOPED_TRACE(page.code);
    const std::string words = HelpPageWords(page.code);
    for (const std::string& said : page.said) EXPECT_NE(words.find(said), std::string::npos) << said;
    for (const std::string& unsaid : page.unsaid) EXPECT_EQ(words.find(unsaid), std::string::npos) << unsaid;
    const std::string focalGroup = MessagesOf(page.code)(5812);
    EXPECT_NE(words.find(" " + focalGroup + " "), std::string::npos) << focalGroup;
  }
}

// The names a help page gives in its <code> marks.
std::vector<std::string> CodeNamesOf(const std::string& page) {
  std::vector<std::string> names;
  for (std::size_t at = 0; (at = page.find("<code>", at)) != std::string::npos;) {
    at += 6;
    names.push_back(page.substr(at, page.find("</code>", at) - at));
  }
  return names;
}

// Each language's help page gives command names its own command line takes, in a photograph's window, a
// rectified image's or any (the Italian page named `km`, which only the English tables have).
TEST(ShippedHelp, EveryCommandNameAPageGivesIsTakenInItsLanguage) {
  for (const auto& [number, code] : {std::pair{1, "ENG"}, std::pair{2, "ITA"}}) {
    SCOPED_TRACE(code);
    VantorTesting::TFormOverInstall<VantorTesting::TRecordingMainForm> over;
    over.form->DoCmd_SwitchLanguage(static_cast<uint16_t>(1420 + number));
    ASSERT_EQ(AppGlobals->Language, number);
    const Testing::TRctfdFormRig rectified(/*georeferenced=*/true, /*realTools=*/true);
    const VantorTesting::TSrcToolRig photo;
    const std::vector<std::string> names =
        CodeNamesOf(OrtivexTest::ReadBytes(SourceFile(std::string("Support/Help/") + code + "/index.html")));
    EXPECT_FALSE(names.empty());
    for (const std::string& name : names) {
      const auto takes = [&](Ordonna::ICmdContext* context) {
        Ordonna::ICmdContext* owner = nullptr;
        Ordonna::TCmdCtxRegEntry entry{};
        return context->FindCmd(name.c_str(), &owner, &entry) == Fundal::kOk;
      };
      EXPECT_TRUE(takes(rectified.form->CmdCtx()) || takes(photo.form->CmdCtx()) || takes(AppRootCmdCtx)) << name;
    }
  }
}

// The help said "Press Esc to cancel a command", where Esc takes back a point first, and the README
// that Properties changes any figure and that edits ask for a selection. Each page says what Esc does,
// that edits with nothing selected are refused (with the message the command line prints), and which
// figures Properties opens a dialog for, in the words its language's menus and toolbar show.
TEST(ShippedHelp, EachPageSaysWhatEscapeEditsAndPropertiesDo) {
  const struct {
    const char* code;
    std::vector<std::string> said;
  } pages[] = {{"ENG",
                {"Esc takes back the last point a command was given", "with no point given it ends the command",
                 "with no command running it empties the selection", "the figures of a drawing have no such dialog"}},
               {"ITA",
                {"Esc toglie l'ultimo punto dato a un comando", "senza punti dati termina il comando",
                 "senza comandi in corso svuota la selezione", "gli oggetti del disegno non hanno questo dialogo"}}};
  const VantorTesting::TFakeGlobals globals;
  for (const auto& page : pages) {
    SCOPED_TRACE(page.code);
    const std::string words = HelpPageWords(page.code);
    const auto text = MessagesOf(page.code);
    std::vector<std::string> said = page.said;
    for (const uint32_t id : {kMsgSelectObjectsFirst, 9330u}) said.push_back(text(id));
    said.push_back(MenuPathText("ModifyPropertiesCmd", text));
    for (const std::string& phrase : said) EXPECT_NE(words.find(phrase), std::string::npos) << phrase;
    EXPECT_EQ(words.find(page.code == std::string("ENG") ? "to cancel a command" : "per annullare un comando"),
              std::string::npos);
  }
}

// The vanishing-line commands' point prompts say their points are image pixels, in both languages:
// whatever the image's georeferencing, a vanishing line marks the photo itself.
TEST(ShippedCommands, TheVanishingLinePromptsSayTheirPointsArePixels) {
  const std::pair<const char*, const char*> pixels[] = {{"ENG", "in image pixels (x,y)"},
                                                        {"ITA", "in pixel dell'immagine (x,y)"}};
  for (const char* command : {"HVANISH", "VVANISH"})
    for (const auto& [code, said] : pixels) {
      const std::string file = OrtivexTest::ReadBytes(SourceFile(std::string("Support/Cmds/") + command + "." + code));
      for (const char* id : {"\n1000\t", "\n1001\t"}) {
        SCOPED_TRACE(std::string(command) + "." + code + " " + (id + 1));
        const std::size_t at = file.find(id);
        ASSERT_NE(at, std::string::npos);
        const std::string prompt = file.substr(at + 1, file.find('|', at) - at - 1);
        EXPECT_NE(prompt.find(said), std::string::npos) << prompt;
      }
    }
}

// The names, in order, per category of the registry of `extension`.
std::map<uint32_t, std::vector<std::string>> PatternNames(const char* extension) {
  BuildHatchRegistry(extension);
  std::map<uint32_t, std::vector<std::string>> names;
  AppHatchRegistry->EnumAllHatchDefs(
      [](Stripel::HatchDefinitionHdr* def, uintptr_t, Stripel::IHatchHandler*, void* user) -> int32_t {
        (*static_cast<std::map<uint32_t, std::vector<std::string>>*>(user))[def->category].push_back(
            def->name);
        return 1;
      },
      &names);
  FreeHatchRegistry();
  return names;
}

TEST(ShippedHatches, EveryLanguageOffersTheSamePatternsInEachCategory) {
  const VantorTesting::TInstallTree tree;
  const VantorTesting::TLoadedGlobals loaded(tree);
  const auto atStartUp = PatternNames(nullptr);
  EXPECT_EQ(atStartUp.size(), 3u);
  for (const auto& [category, names] : atStartUp) EXPECT_FALSE(names.empty()) << category;
  EXPECT_EQ(PatternNames(".ENG"), atStartUp);
  EXPECT_EQ(PatternNames(".ITA"), atStartUp);
}

} // namespace
} // namespace Vantor
