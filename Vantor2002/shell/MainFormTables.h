// The main window as data: its menus, toolbars, the texts of every control by message id, the command
// id of every bound control and the keyboard shortcuts. Every name is the control's component name
// (its objectName). The builder (MainFormControls.h) makes the controls from these rows, ApplyLanguage
// sets the texts and RegisterCommands binds the ids in row order.
#pragma once

#include <cstdint>
#include <span>

namespace Vantor {

// -- Menus ---------------------------------------------------------------------------------------------
// The entries of a menu in order. `menu` is the containing menu's name: "Toolbar_MainMenu" is the menu
// bar; any other container is a menu made by an earlier kSubMenu row, or else a free pop-up menu of
// the window with that name.
enum class TMenuEntryKind : uint8_t { kItem, kSubMenu, kSeparator };
struct TMenuEntry {
  const char* menu;
  TMenuEntryKind kind;
  const char* name;            // null for a separator
  const char* shortcut = "";   // QKeySequence portable text
};
std::span<const TMenuEntry> MainMenuEntries();

// -- Toolbars ------------------------------------------------------------------------------------------
enum class TToolBarPlace : uint8_t { kTop, kRight, kProjectDock };
struct TToolBarDef {
  const char* name;
  TToolBarPlace place;
  bool breakBefore; // starts a new line of toolbars in the top area
};
std::span<const TToolBarDef> ToolBarDefs();

// The controls of the toolbars in order. A button is a QAction with the icon of its name; a drop-down
// button carries the pop-up menu `menu`; combos and the text field are widgets.
// kTypedComboBox: a combo box whose text can also be typed (a size that is not in its list).
enum class TToolBarEntryKind : uint8_t {
  kButton, kHiddenButton, kDropDownButton, kBarSeparator, kComboBox, kTypedComboBox, kTextEdit
};
struct TToolBarEntry {
  const char* toolBar;
  TToolBarEntryKind kind;
  const char* name = nullptr; // null for a separator
  const char* menu = nullptr; // the drop-down menu of a kDropDownButton
};
std::span<const TToolBarEntry> ToolBarEntries();

// The toolbar list menu: its item and the toolbar it shows or hides (null: the item does nothing).
struct TToolBarListItem {
  const char* item;
  const char* toolBar;
};
std::span<const TToolBarListItem> ToolBarListItems();

// -- Texts ---------------------------------------------------------------------------------------------
// kText: a menu's title, an item's caption, a toolbar's, dock's or dialog's title, a tab's text, a
// panel's text, the text field's text. kHint: "short|long": the tooltip and the status bar text.
enum class TTextKind : uint8_t { kText, kHint };
struct TLocalisedText {
  uint32_t messageId;
  const char* name;
  TTextKind kind = TTextKind::kText;
};
std::span<const TLocalisedText> MainFormTexts();

// -- Command ids ---------------------------------------------------------------------------------------
// One row per control, in registration order; `nullOwner` rows survive UnregisterCommands.
struct TCmdBinding {
  uint16_t cmdId;
  const char* name;
  bool nullOwner = false;
};
std::span<const TCmdBinding> MainFormBindings();

// The language items are bound to kLanguageCmdBase + entry number (1..kMaxLanguageItems).
inline constexpr uint16_t kLanguageCmdBase = 1420;
inline constexpr int kMaxLanguageItems = 20;

// Ids the main window runs itself.
inline constexpr uint16_t kCmdFocusCmdEditor = 1309;
inline constexpr uint16_t kCmdAcceptText = 5112;

} // namespace Vantor
