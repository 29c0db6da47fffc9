// What a user reads on a window: every shown label, button, group box caption, line edit and table
// heading whole, measured against the font metrics of its own text; and the shipped message files of
// a language as the program's messages while a test shows a window in it.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace Parlex {
class IMessageLoader;
}

namespace VantorTesting {

// The texts under `root` that are cut: "<object name> \"<text>\" (<width> < <needed>)", one an item.
// Hidden widgets, empty texts and rich texts are left out; a word-wrapped label counts as cut when
// its height is below the height its text needs at its width.
std::vector<std::string> CutTexts(const QWidget& root);

// Every text a user reads under `root`, as "<object name>: <text>": window and group box titles,
// labels, buttons, tab captions, drop-down items, table and tree headings, the tooltips and status-bar
// hints of widgets and actions, and the texts of menus (the menu bar's, the toolbars' and each menu's
// actions, depth first). A widget counts unless it, or one of its parents below `root`, was hidden by
// the program; the pages of a wizard's or a tab control's notebook count all (each shows in its turn).
std::vector<std::string> ReadableTexts(const QWidget& root);

// The English words of `texts` ("<word> in <text>"): words of a list of English words that are no
// Italian words, in any case, with the mnemonic marks '&' left out. Names the program shows in every
// language (ORTIVEX, DXF, Arc+ ...) are no words of the list.
std::vector<std::string> EnglishWordsIn(const std::vector<std::string>& texts);

// The repository's message file of `languageCode` ("ENG", "ITA") installed as the application
// messages while it lives; the previous loader comes back after.
class TShippedMessages {
public:
  explicit TShippedMessages(const char* languageCode);
  ~TShippedMessages();
  TShippedMessages(const TShippedMessages&) = delete;
  TShippedMessages& operator=(const TShippedMessages&) = delete;

private:
  Parlex::IMessageLoader* loader_;
  Parlex::IMessageLoader* previous_;
};

// The languages the program ships.
inline constexpr const char* kShippedLanguages[] = {"ENG", "ITA"};

} // namespace VantorTesting
