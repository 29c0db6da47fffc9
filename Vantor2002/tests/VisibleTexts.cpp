#include "VisibleTexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTableWidget>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>

#include <set>
#include <string_view>

#include <gtest/gtest.h>

#include "Fundal/IStdInterface.h"
#include "Fundal/ResultCodes.h"
#include "Parlex/IMessageLoaderImp.h"
#include "TInstallTree.h"
#include "shell/AppMessages.h"

namespace VantorTesting {

namespace {

std::string Cut(const QWidget& widget, const QString& text, int width, int needed) {
  return widget.objectName().toStdString() + " \"" + text.toStdString() + "\" (" + std::to_string(width) + " < " +
         std::to_string(needed) + ")";
}

// A label's text is drawn in its contents rectangle less its margin and indent.
void CheckLabel(const QLabel& label, std::vector<std::string>& cut) {
  const QString text = label.text();
  if (text.isEmpty() || Qt::mightBeRichText(text)) return;
  const QRect area = label.contentsRect().adjusted(label.margin(), label.margin(), -label.margin(), -label.margin());
  const QFontMetrics metrics(label.font());
  if (label.wordWrap()) {
    const int needed = metrics.boundingRect(QRect(0, 0, area.width(), 100000), Qt::TextWordWrap, text).height();
    if (area.height() < needed) cut.push_back(Cut(label, text, area.height(), needed) + " high");
    return;
  }
  const QRect needed = metrics.boundingRect(QRect(0, 0, 100000, 100000), 0, text);
  if (area.width() < needed.width()) cut.push_back(Cut(label, text, area.width(), needed.width()));
}

// A check box or radio button narrower than its size hint (indicator, spacing, text) cuts its text; a
// push button needs its text and a few pixels of bevel (its hint has a least width of its own).
void CheckButton(const QAbstractButton& button, std::vector<std::string>& cut) {
  if (button.text().isEmpty()) return;
  const bool pushButton = qobject_cast<const QPushButton*>(&button) != nullptr;
  const int needed = pushButton ? button.fontMetrics().horizontalAdvance(button.text()) + 6 : button.sizeHint().width();
  if (button.width() < needed) cut.push_back(Cut(button, button.text(), button.width(), needed));
}

void CheckGroupBox(const QGroupBox& box, std::vector<std::string>& cut) {
  if (box.title().isEmpty()) return;
  const int needed = box.minimumSizeHint().width();
  if (box.width() < needed) cut.push_back(Cut(box, box.title(), box.width(), needed));
}

// A line edit shows its text inside its frame and Qt's two pixels on either side.
void CheckLineEdit(const QLineEdit& edit, std::vector<std::string>& cut) {
  if (edit.text().isEmpty() || edit.echoMode() != QLineEdit::Normal) return;
  const QMargins margins = edit.textMargins();
  const int frame = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &edit) : 0;
  const int available = edit.contentsRect().width() - 2 * frame - 4 - margins.left() - margins.right();
  const int needed = edit.fontMetrics().horizontalAdvance(edit.text());
  if (available < needed) cut.push_back(Cut(edit, edit.text(), available, needed));
}

// A heading is drawn in its section less the style's header margin on either side.
void CheckHeadings(const QTableWidget& table, std::vector<std::string>& cut) {
  const QHeaderView& header = *table.horizontalHeader();
  if (!header.isVisible()) return;
  const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
  for (int column = 0; column < table.columnCount(); ++column) {
    const QTableWidgetItem* item = table.horizontalHeaderItem(column);
    if (item == nullptr || item->text().isEmpty() || header.isSectionHidden(column)) continue;
    const int needed = header.fontMetrics().horizontalAdvance(item->text()) + 2 * margin;
    if (header.sectionSize(column) < needed)
      cut.push_back(Cut(table, item->text(), header.sectionSize(column), needed) + " heading");
  }
}

// Whether the program hid `widget` or a parent of it below `root`; a page of a notebook hidden by its
// notebook shows in its turn.
bool HiddenByTheProgram(const QWidget& widget, const QWidget& root) {
  for (const QWidget* at = &widget; at != nullptr && at != &root; at = at->parentWidget()) {
    const QWidget* parent = at->parentWidget();
    const bool page = parent != nullptr && qobject_cast<const QStackedWidget*>(parent) != nullptr;
    if (at->isHidden() && !page) return true;
  }
  return false;
}

// The texts of `actions` and of their menus, depth first; actions the program hid are left out.
void AddActionTexts(const QList<QAction*>& actions, std::vector<std::string>& texts, std::set<const QMenu*>& seen) {
  for (const QAction* action : actions) {
    if (!action->isVisible() || action->isSeparator()) continue;
    const std::string name = action->objectName().toStdString() + ": ";
    for (const QString& text : {action->text(), action->toolTip(), action->statusTip()})
      if (!text.isEmpty()) texts.push_back(name + text.toStdString());
    if (const QMenu* menu = action->menu(); menu != nullptr && seen.insert(menu).second)
      AddActionTexts(menu->actions(), texts, seen);
  }
}

void AddWidgetTexts(const QWidget& widget, std::vector<std::string>& texts) {
  const std::string name = widget.objectName().toStdString() + ": ";
  const auto add = [&](const QString& text) {
    if (!text.isEmpty()) texts.push_back(name + text.toStdString());
  };
  if (widget.isWindow()) add(widget.windowTitle());
  add(widget.toolTip());
  add(widget.statusTip());
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) add(label->text());
  else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) add(button->text());
  else if (const auto* box = qobject_cast<const QGroupBox*>(&widget)) add(box->title());
  else if (const auto* dock = qobject_cast<const QDockWidget*>(&widget)) add(dock->windowTitle());
  else if (const auto* toolBar = qobject_cast<const QToolBar*>(&widget)) add(toolBar->windowTitle());
  else if (const auto* tabs = qobject_cast<const QTabBar*>(&widget)) {
    for (int i = 0; i < tabs->count(); ++i) {
      add(tabs->tabText(i));
      add(tabs->tabToolTip(i));
    }
  } else if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) {
    if (!combo->isEditable())
      for (int i = 0; i < combo->count(); ++i) add(combo->itemText(i));
  } else if (const auto* header = qobject_cast<const QHeaderView*>(&widget)) {
    for (int section = 0; header->model() != nullptr && section < header->count(); ++section)
      if (!header->isSectionHidden(section))
        add(header->model()->headerData(section, header->orientation(), Qt::DisplayRole).toString());
  }
}

// English words that are no Italian ones, lower case. Left out: words Italian has too ("file", "pixel",
// "computer", "all'" before a vowel, "date", "scale" as scala's plural, "Sat" and "Val" as Qt's colour
// dialog abbreviates them), the terms Italian draughtsmen take from English ("layer", "snap", "zoom"),
// and words of file names ("photo").
const std::set<std::string, std::less<>>& EnglishWords() {
  static const std::set<std::string, std::less<>> words = {
      // the words that hold English sentences together
      "the", "and", "of", "to", "for", "with", "from", "this", "that", "these", "is", "are", "was", "be",
      "by", "at", "on", "off", "or", "not", "an", "as", "it", "its", "you", "your", "can", "cannot", "will",
      "has", "have", "each", "every", "which", "what", "when", "where", "there", "here", "before",
      "after", "first", "last", "into", "only", "than", "then", "too", "more", "less", "other", "some",
      // Qt's own buttons, boxes and dialogs
      "yes", "cancel", "apply", "close", "save", "open", "discard", "abort", "retry", "ignore", "reset",
      "restore", "defaults", "help", "back", "next", "finish", "done", "error", "warning", "information",
      "question", "directory", "folder", "folders", "files", "name", "size", "type", "modified",
      "look", "detail", "view", "list", "new", "delete", "rename", "show", "hidden", "parent", "forward",
      "recent", "places", "drive", "choose", "basic", "custom", "colors", "colour", "colours",
      "color", "hue", "red", "green", "blue", "alpha", "channel", "pick", "screen", "minimize",
      "maximize", "stay", "top", "shade", "unshade", "move", "undo", "redo", "cut", "copy", "paste", "select",
      "print", "printer", "page", "pages", "properties", "property", "settings", "options", "unknown",
      // the program's own words
      "image", "images", "add", "remove", "selected", "selection", "point", "points",
      "line", "lines", "measure", "measures", "measured", "length", "width", "height", "scaling",
      "rotate", "rotation", "mirror", "stretch", "align", "erase", "split", "break", "trim", "extend",
      "explode", "lengthen", "window", "windows", "project", "projects", "export", "import", "edit", "tools",
      "draw", "drawing", "modify", "compute", "language", "text", "texts", "hatch", 
      "vector", "vectors", "command", "commands", "table", "tables", "none", "nothing", "known",
      "query", "computed", "control", "vanishing", "rectify", "rectified", "rectification", "source",
      "georeference", "georeferencing", "mosaic", "transparency", "transparent", "border", "borders",
      "nearest", "neighbour", "bilinear", "pixels", "metres", "meters", "degrees", "angle", "focal",
      "distance", "search", "parameters", "create", "quit", "exit", "polyline", "polygon",
      "rectangle", "square", "circle", "arc", "freehand", "elevation", "solid", "style", "bold", "italic",
      "underline", "left", "right", "centre", "center", "toolbar", "toolbars", "status", "tile", "cascade",
      "arrange", "icons", "previous", "current", "real", "value", "values", "weight", "block",
      "endpoint", "midpoint", "intersection", "perpendicular", "tangent", "quadrant",
      "node", "parallel", "ortho", "zoomed", "magnifier", "fit", "whole", "crop", "info", "about", "mode",
      "resolution", "gray", "grey", "edge", "lineart", "halftone",
  };
  return words;
}

// Names every language shows as they are, which are English words as well.
const std::set<std::string, std::less<>>& KeptNames() {
  static const std::set<std::string, std::less<>> names = {"Arc"}; // the Arc+ format
  return names;
}

} // namespace

std::vector<std::string> ReadableTexts(const QWidget& root) {
  std::vector<std::string> texts;
  std::vector<const QWidget*> widgets{&root};
  for (const QWidget* child : root.findChildren<QWidget*>()) widgets.push_back(child);
  std::set<const QMenu*> seenMenus;
  for (const QWidget* widget : widgets) {
    // A menu shows when it is opened: it counts unless its item is hidden or its parent was hidden.
    if (const auto* menu = qobject_cast<const QMenu*>(widget)) {
      const QWidget* parent = menu->parentWidget();
      if (menu->menuAction()->isVisible() && (parent == nullptr || !HiddenByTheProgram(*parent, root)) &&
          seenMenus.insert(menu).second)
        AddActionTexts(menu->actions(), texts, seenMenus);
      continue;
    }
    if (widget != &root && HiddenByTheProgram(*widget, root)) continue;
    AddWidgetTexts(*widget, texts);
    if (qobject_cast<const QMenuBar*>(widget) != nullptr || qobject_cast<const QToolBar*>(widget) != nullptr)
      AddActionTexts(widget->actions(), texts, seenMenus);
  }
  return texts;
}

std::vector<std::string> EnglishWordsIn(const std::vector<std::string>& texts) {
  std::vector<std::string> found;
  for (const std::string& entry : texts) {
    // The text after the object name, without its mnemonic marks.
    const QString text = QString::fromStdString(entry.substr(entry.find(": ") + 2)).remove(QLatin1Char('&'));
    QString word;
    const auto judge = [&] {
      if (!word.isEmpty() && KeptNames().count(word.toStdString()) == 0 &&
          EnglishWords().count(word.toLower().toStdString()) != 0)
        found.push_back(word.toStdString() + " in " + entry);
      word.clear();
    };
    for (const QChar c : text) {
      if (c.isLetter()) word += c;
      else judge();
    }
    judge();
  }
  return found;
}

std::vector<std::string> CutTexts(const QWidget& root) {
  std::vector<std::string> cut;
  std::vector<const QWidget*> widgets{&root};
  for (const QWidget* child : root.findChildren<QWidget*>()) widgets.push_back(child);
  for (const QWidget* widget : widgets) {
    if (!widget->isVisible()) continue;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) CheckLabel(*label, cut);
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) CheckButton(*button, cut);
    else if (const auto* box = qobject_cast<const QGroupBox*>(widget)) CheckGroupBox(*box, cut);
    else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) CheckLineEdit(*edit, cut);
    else if (const auto* table = qobject_cast<const QTableWidget*>(widget)) CheckHeadings(*table, cut);
  }
  return cut;
}

TShippedMessages::TShippedMessages(const char* languageCode)
    : loader_(new Parlex::IMessageLoaderImp), previous_(Vantor::AppMsgLoader) {
  loader_->SetTextFilter(&Vantor::ExpandMessageMacrosFilter, nullptr);
  EXPECT_EQ(loader_->LoadFromFile(SourceFile(std::string("Vantor2002/data/Vantor2002.") + languageCode).c_str()),
            Fundal::kOk);
  Vantor::AppMsgLoader = loader_;
}

TShippedMessages::~TShippedMessages() {
  Vantor::AppMsgLoader = previous_;
  Fundal::StdClassFree(loader_);
}

} // namespace VantorTesting
