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
