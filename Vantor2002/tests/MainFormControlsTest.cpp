#include "shell/MainFormControls.h"

#include "Ini/TIniFile.h"
#include "TInstallTree.h"
#include "endtoend/ProgramSession.h"
#include "shell/MainFormTables.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace Vantor {
namespace {

TEST(SplitHint, ShortPartToTheTooltipLongPartToTheStatusBar) {
  struct Case { const char* name; std::string hint; std::string tooltip, status; };
  const Case cases[] = {
      {"Both", "Zoom|Enlarges the view", "Zoom", "Enlarges the view"},
      {"NoBar", "Zoom", "Zoom", "Zoom"},
      {"NothingAfterTheBar", "Zoom|", "Zoom", "Zoom"},
      {"OnlyTheFirstBarSplits", "a|b|c", "a", "b|c"},
      {"LineBreaksLeaveTheStatus", "a|one\r\ntwo\nthree", "a", "onetwothree"},
      {"OnlyLineBreaksAfterTheBar", "a|\r\n", "a", ""},
      {"LongPartCutAt2000", "a|" + std::string(2100, 'x'), "a", std::string(2000, 'x')},
      {"CutBeforeTheBreaksGo", "a|" + std::string(1999, 'x') + "\nyz", "a", std::string(1999, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const THintParts parts = SplitHint(c.hint);
    EXPECT_EQ(parts.tooltip, c.tooltip);
    EXPECT_EQ(parts.status, c.status);
  }
}

TEST(LanguageItems, LetteredByPositionAndBoundByEntryNumber) {
  struct Case { const char* name; std::string startUp; std::vector<std::string> captions; std::vector<uint16_t> ids; };
  std::string twentyOne = "LanguageCount=21\n";
  for (int j = 1; j <= 21; ++j) twentyOne += "Language" + std::to_string(j) + "=L" + std::to_string(j) + "|C\n";
  std::vector<std::string> twenty;
  std::vector<uint16_t> twentyIds;
  for (int j = 1; j <= 20; ++j) {
    twenty.push_back(std::string("&") + static_cast<char>('A' + j - 1) + ": L" + std::to_string(j));
    twentyIds.push_back(static_cast<uint16_t>(1420 + j));
  }
  const Case cases[] = {
      {"CountAbsent", "Language1=English|ENG\n", {}, {}},
      {"CountZero", "LanguageCount=0\nLanguage1=English|ENG\n", {}, {}},
      {"SecondEntryEmpty", "LanguageCount=3\nLanguage1=English|ENG\nLanguage2=\nLanguage3= Italiano|ITA \n",
       {"&A: English", "&B: Italiano"}, {1421, 1423}},
      {"EntryWithoutBar", "LanguageCount=2\nLanguage1=English\nLanguage2=Deutsch|DEU\n", {"&A: Deutsch"}, {1422}},
      {"NameKeepsItsBlanks", "LanguageCount=1\nLanguage1=Old English |ENG\n", {"&A: Old English "}, {1421}},
      {"AtMostTwenty", twentyOne, twenty, twentyIds},
      {"DamagedCount", "LanguageCount=2147483647\nLanguage1=English|ENG\n", {"&A: English"}, {1421}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VantorTesting::TInstallTree tree;
    tree.Write("settings.ini", "[StartUp]\n" + c.startUp);
    const Ini::TIniFile settings(tree.File("settings.ini"));
    std::vector<std::string> captions;
    std::vector<uint16_t> ids;
    for (const TLanguageItem& item : LanguageItems(settings)) {
      captions.push_back(item.caption);
      ids.push_back(item.cmdId);
    }
    EXPECT_EQ(captions, c.captions);
    EXPECT_EQ(ids, c.ids);
  }
}

// The tables name controls that exist, each once where it must be unique.
TEST(MainFormTables, EveryNameIsAControlOfTheBuiltWindow) {
  QMainWindow window;
  BuildMainFormControls(window);
  std::set<std::string> bound;
  for (const TCmdBinding& binding : MainFormBindings()) {
    SCOPED_TRACE(binding.name);
    EXPECT_NE(MainFormControl(window, binding.name), nullptr);
    EXPECT_TRUE(bound.insert(binding.name).second) << "bound twice";
  }
  // The Edit items 201-205 are bound too, so that the enabled set can disable them.
  for (const char* unbound : {"Snap_AppIntersectionToolButton", "FileExportImgWithVectorsCmd", "FileExportVectors3DCmd"})
    EXPECT_EQ(bound.count(unbound), 0u) << unbound;
  std::set<uint32_t> ids;
  for (const TLocalisedText& text : MainFormTexts()) {
    SCOPED_TRACE(text.name);
    EXPECT_NE(MainFormControl(window, text.name), nullptr);
    ids.insert(text.messageId);
  }
  EXPECT_EQ(ids.size(), 243u); // the localisation table's distinct messages
  for (const TToolBarListItem& item : ToolBarListItems())
    EXPECT_NE(MainFormControl(window, item.item), nullptr) << item.item;
}

TEST(MainFormTables, EveryButtonHasItsPicture) {
  QMainWindow window;
  BuildMainFormControls(window);
  for (const TToolBarEntry& entry : ToolBarEntries()) {
    if (entry.kind == TToolBarEntryKind::kBarSeparator || entry.kind == TToolBarEntryKind::kComboBox ||
        entry.kind == TToolBarEntryKind::kTypedComboBox || entry.kind == TToolBarEntryKind::kTextEdit)
      continue;
    SCOPED_TRACE(entry.name);
    auto* button = qobject_cast<QAction*>(MainFormControl(window, entry.name));
    ASSERT_NE(button, nullptr);
    const QImage picture = button->icon().pixmap(24, 24).toImage();
    ASSERT_FALSE(picture.isNull());
    int inked = 0; // the picture draws something
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) inked += qAlpha(picture.pixel(x, y)) > 0;
    EXPECT_GT(inked, 10);
  }
}

TEST(MainFormTables, ShortcutsAreTheKeysUsersType) {
  QMainWindow window;
  BuildMainFormControls(window);
  struct Case { const char* item; QKeySequence keys; };
  const Case cases[] = {
      {"DrawCircle3PCmd", QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_3)},
      {"EditRedoCmd", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Z)},
      {"EditDeleteCmd", QKeySequence(Qt::CTRL | Qt::Key_Delete)},
      {"ModifyPropertiesCmd", QKeySequence(Qt::ALT | Qt::Key_Return)},
      {"WindowSelNextCmd", QKeySequence(Qt::CTRL | Qt::Key_F6)},
      {"ToolsSelectCmd", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S)},
      {"FileExportImgWithVectorsCmd", QKeySequence(Qt::SHIFT | Qt::Key_F3)},
      {"HelpOpenHelpCmd", QKeySequence(Qt::Key_F1)},
  };
  for (const Case& c : cases) {
    auto* item = qobject_cast<QAction*>(MainFormControl(window, c.item));
    ASSERT_NE(item, nullptr) << c.item;
    EXPECT_EQ(item->shortcut(), c.keys) << c.item;
  }
  int withShortcut = 0;
  for (const TMenuEntry& entry : MainMenuEntries())
    if (entry.kind == TMenuEntryKind::kItem) {
      auto* item = qobject_cast<QAction*>(MainFormControl(window, entry.name));
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->shortcut().isEmpty(), std::string_view(entry.shortcut).empty()) << entry.name;
      withShortcut += !item->shortcut().isEmpty();
    }
  EXPECT_EQ(withShortcut, 59); // every shortcut of the menus transcribed
}

// A caption as a menu shows it: "&&" an ampersand, a lone "&" the mnemonic's mark.
std::string Shown(const QString& caption) {
  QString shown;
  for (qsizetype k = 0; k < caption.size(); ++k) {
    if (caption[k] == QLatin1Char('&') && k + 1 < caption.size()) ++k;
    shown += caption[k];
  }
  return shown.toStdString();
}

// The path to `item` as the menu bar holds it: the titles of the menus it lies in, up to the bar.
std::string MenuBarPath(QAction& item) {
  std::string path = Shown(item.text());
  for (QAction* at = &item;;) {
    QMenu* menu = nullptr;
    for (QObject* holder : at->associatedObjects())
      if (auto* m = qobject_cast<QMenu*>(holder)) menu = m;
    if (menu == nullptr) break;
    path = Shown(menu->title()) + " > " + path;
    at = menu->menuAction();
  }
  if (!item.shortcut().isEmpty()) path += " (" + item.shortcut().toString().toStdString() + ")";
  return path;
}

// Every item of the menu bar, the menus' own items too, each with the caption shown (no mnemonic marks).
void CollectMenuCaptions(QMenu& menu, std::vector<std::pair<QAction*, std::string>>& items) {
  for (QAction* item : menu.actions()) {
    if (item->isSeparator() || item->text().isEmpty()) continue;
    items.emplace_back(item, Shown(item->text()));
    if (item->menu() != nullptr) CollectMenuCaptions(*item->menu(), items);
  }
}

std::vector<std::pair<QAction*, std::string>> MenuBarCaptions(QMainWindow& window) {
  std::vector<std::pair<QAction*, std::string>> items;
  for (QAction* top : window.menuBar()->actions()) {
    if (top->menu() == nullptr || top->text().isEmpty()) continue;
    items.emplace_back(top, Shown(top->text()));
    CollectMenuCaptions(*top->menu(), items);
  }
  return items;
}

// The Italian menu bar put "Modifica" (Edit) beside "Edita" (Modify), the Image menu's "Modifica" beside
// the Edit menu, and "Taglia" for both Cut and Trim; the English one named the Image menu's rotations and
// crop "Modify" as the Modify menu. In each language every menu is named apart from
// the others, and two items share a caption only where their English captions are the same too (Copy
// in the Edit menu and in the Modify menu).
TEST(MainFormMenus, EachLanguageNamesEveryMenuApartAndNoTwoItemsAlikeThatEnglishTellsApart) {
  QMainWindow window;
  BuildMainFormControls(window);
  const auto captionsIn = [&](const char* code) {
    const std::string file = VantorTesting::SourceFile(std::string("Vantor2002/data/Vantor2002.") + code);
    ApplyMainFormTexts(window, [&](uint32_t id) { return VantorTesting::MessageOfFile(file, id); });
    return MenuBarCaptions(window);
  };
  const std::vector<std::pair<QAction*, std::string>> english = captionsIn("ENG");
  ASSERT_GT(english.size(), 50u);
  for (const char* code : {"ENG", "ITA"}) {
    SCOPED_TRACE(code);
    const std::vector<std::pair<QAction*, std::string>> shown = captionsIn(code);
    ASSERT_EQ(shown.size(), english.size());
    for (std::size_t i = 0; i < shown.size(); ++i)
      for (std::size_t j = i + 1; j < shown.size(); ++j) {
        if (shown[i].second != shown[j].second) continue;
        const bool menus = shown[i].first->menu() != nullptr || shown[j].first->menu() != nullptr;
        EXPECT_FALSE(menus) << "two menus named \"" << shown[i].second << "\"";
        EXPECT_EQ(english[i].second, english[j].second) << "\"" << shown[i].second << "\" stands for both";
      }
  }
}

// The way the boxes name to a menu item is the menu bar's, in both languages: the menus' titles and
// the item's caption without their mnemonic marks, and its shortcut.
TEST(MenuPathText, IsThePathTheMenuBarShowsWithItsShortcut) {
  QMainWindow window;
  BuildMainFormControls(window);
  const struct {
    const char* code;
    const char* properties; // as a reader of the menu bar reads it
  } languages[] = {{"ENG", "Modify > Properties... (Alt+Return)"}, {"ITA", "Trasforma > Proprietà... (Alt+Return)"}};
  for (const auto& language : languages) {
    SCOPED_TRACE(language.code);
    const std::string file = VantorTesting::SourceFile(std::string("Vantor2002/data/Vantor2002.") + language.code);
    const auto text = [&](uint32_t id) { return VantorTesting::MessageOfFile(file, id); };
    ApplyMainFormTexts(window, text);
    EXPECT_EQ(MenuPathText("ModifyPropertiesCmd", text), language.properties);
    for (const char* item : {"ModifyPropertiesCmd", "ImageShowImgInfoCmd", "ComputeRectifyImgCmd", "ImageRotate90CWCmd",
                             "ToolsKnownLMeasureCmd"}) {
      SCOPED_TRACE(item);
      auto* action = qobject_cast<QAction*>(MainFormControl(window, item));
      ASSERT_NE(action, nullptr);
      EXPECT_EQ(MenuPathText(item, text), MenuBarPath(*action));
    }
  }
  EXPECT_EQ(MenuPathText("ModifyMenuThatIsNot", [](uint32_t) { return std::string("x"); }), "");
  EXPECT_EQ(MenuPathText("_ModifyMenu", [](uint32_t) { return std::string("x"); }), "") << "a menu, not an item";
}

} // namespace
} // namespace Vantor
