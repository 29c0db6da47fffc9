// The main window's controls made from its tables (MainFormTables.h), and the operations over them that
// need no command framework: texts by message id, hints, the language items, the toolbar layout file.
// Controls are found by their component name (objectName) among the window's children.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Fundal/ResultCodes.h"

class QByteArray;
class QMainWindow;
class QObject;

namespace Ini {
class TIniFile;
}

namespace Vantor {

// Makes the menu bar with its menus and items (shortcuts set), the free pop-up menus, the toolbars with
// their buttons (each with its picture ":/icons/<name>.svg"), combos and the text field, the three docks with their pages, panels and splitters,
// and the status bar. The text field takes at most 80 characters. Every control is a child of `window`
// named by its row; menu items and buttons are QActions.
void BuildMainFormControls(QMainWindow& window);

// The window's child named `name`, or null.
QObject* MainFormControl(const QMainWindow& window, std::string_view name);

// The window's child named `name` of class T, which the window is built to have.
template <class T>
T& Control(const QMainWindow& window, std::string_view name) {
  auto* control = qobject_cast<T*>(MainFormControl(window, name));
  ORTIVEX_ASSERT(control != nullptr);
  return *control;
}

// A hint "short|long": the tooltip is the short part; the status text is the long part (at most 2000
// characters, every CR and LF removed) or, when there is no "|" or nothing after it, the short part.
struct THintParts {
  std::string tooltip;
  std::string status;
};
THintParts SplitHint(std::string_view hint);

// Sets every text of the localisation table from `text(messageId)`: menu titles, item captions,
// toolbar, dock and dialog titles, page and panel texts, the text field's text; hints as tooltip and
// status tip. The dialog's title is the "windowTitle" property of the child named "OpenDialog".
void ApplyMainFormTexts(QMainWindow& window, const std::function<std::string(uint32_t)>& text);
// How a user reaches the menu item `itemName` as the menus show it: the containing menus' titles and
// the item's caption from `text(messageId)` without their mnemonic marks, joined by " > ", and its
// shortcut in brackets ("Modify > Properties... (Alt+Return)"). Empty for a name no menu holds.
std::string MenuPathText(std::string_view itemName, const std::function<std::string(uint32_t)>& text);

// The language menu's items from the settings: "StartUp"/"LanguageCount" entries "Language<j>",
// trimmed; each non-empty entry holding "|" gives an item captioned "&<letter>: <name before |>", the
// letter 'A' + its position, bound to 1420 + j; at most 20 items. Empty when the count is 0 or absent.
struct TLanguageItem {
  std::string caption;
  uint16_t cmdId;
};
std::vector<TLanguageItem> LanguageItems(const Ini::TIniFile& settings);

// The toolbar and dock layout (QMainWindow::saveState, version kToolbarLayoutVersion) as one base64
// value of "toolbars.ini" (section "Layout", key "State"). Restoring ignores a missing file, a missing
// value and a layout of another version, leaving the designed one.
inline constexpr int kToolbarLayoutVersion = 1;
void SaveToolbarLayout(const QMainWindow& window, Ini::TIniFile& file);
// Writes a layout `window.saveState(kToolbarLayoutVersion)` gave earlier, as SaveToolbarLayout does.
void WriteToolbarLayout(const QByteArray& state, Ini::TIniFile& file);
bool RestoreToolbarLayout(QMainWindow& window, const Ini::TIniFile& file);

} // namespace Vantor
