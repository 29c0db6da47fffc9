#include "shell/MainFormControls.h"

#include "Fundal/ResultCodes.h"
#include "Ini/TIniFile.h"
#include "shell/MainFormTables.h"
#include "shell/PropertyPanel.h"
#include "shell/ShellResources.h"
#include "shell/TCmdEditorFrameType.h"
#include "shell/TQvPropertyGrid.h"

#include <algorithm>
#include <map>

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace Vantor {

namespace {

constexpr int kTextEditMaxLength = 80;
constexpr size_t kMaxStatusHint = 2000;
// A damaged count must not make the settings file be read billions of times.
constexpr int32_t kMaxLanguageEntries = 1000;

template <class T>
T* Named(T* object, const char* name) {
  object->setObjectName(QString::fromLatin1(name));
  return object;
}

// The dock separators of QMainWindow take no room: only the docks' own splitter panels resize them.
class TNoDockSeparatorStyle : public QProxyStyle {
public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_DockWidgetSeparatorExtent) return 0;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

QMenu* PopupMenu(QMainWindow& window, std::map<std::string, QMenu*>& menus, const char* name) {
  QMenu*& menu = menus[name];
  if (menu == nullptr) menu = Named(new QMenu(&window), name);
  return menu;
}

void BuildMenus(QMainWindow& window, std::map<std::string, QMenu*>& menus) {
  QMenuBar* bar = Named(window.menuBar(), "Toolbar_MainMenu");
  for (const TMenuEntry& entry : MainMenuEntries()) {
    const bool onBar = std::string_view(entry.menu) == "Toolbar_MainMenu";
    switch (entry.kind) {
    case TMenuEntryKind::kSubMenu: {
      QMenu* menu = PopupMenu(window, menus, entry.name);
      if (onBar) bar->addMenu(menu);
      else PopupMenu(window, menus, entry.menu)->addMenu(menu);
      break;
    }
    case TMenuEntryKind::kItem: {
      QAction* item = Named(new QAction(&window), entry.name);
      item->setShortcut(QKeySequence(QString::fromLatin1(entry.shortcut), QKeySequence::PortableText));
      PopupMenu(window, menus, entry.menu)->addAction(item);
      break;
    }
    case TMenuEntryKind::kSeparator: PopupMenu(window, menus, entry.menu)->addSeparator(); break;
    }
  }
}

// A button's text (shown where its picture cannot be): the middle of its name,
// "Standard_NewPrjToolButton" -> "NewPrj".
QString ButtonLabel(std::string_view name) {
  if (const size_t bar = name.find('_'); bar != std::string_view::npos) name.remove_prefix(bar + 1);
  constexpr std::string_view kSuffix = "ToolButton";
  if (name.ends_with(kSuffix)) name.remove_suffix(kSuffix.size());
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// A combo box whose text can also be typed. What is typed is read as it stands (no completion puts
// an entry's text in its place) and is not added to the list; Enter takes it as a choice of an entry
// does, through the combo's one click signal, and so does leaving the field by Tab after typing in it:
// a size typed and tabbed away from was dropped without a word.
class TTypedComboBox : public QComboBox {
public:
  explicit TTypedComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    QObject::connect(lineEdit(), &QLineEdit::returnPressed, this, [this] { Take(); });
  }

protected:
  // The field's keys stay in it (Home, End, the arrows, Ctrl+A, Shift with them, Delete), whether the
  // field moved anything or not: a key it leaves unaccepted goes on to the main window, which hands the
  // keys to the command line, and the size typed next became an unknown command there. Enter, Escape
  // and the function keys go on as before.
  void keyPressEvent(QKeyEvent* event) override {
    QComboBox::keyPressEvent(event);
    const int key = event->key();
    const bool goesOn = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
                        (key >= Qt::Key_F1 && key <= Qt::Key_F35);
    if (!goesOn) event->accept();
  }

  void focusOutEvent(QFocusEvent* event) override {
    QComboBox::focusOutEvent(event);
    const bool tabbed = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    // After the focus has moved: a refusal's box must not open inside the focus change.
    if (tabbed && lineEdit()->isModified())
      QMetaObject::invokeMethod(this, [this] { Take(); }, Qt::QueuedConnection);
  }

private:
  // What the field holds, taken once: a Tab after Enter takes nothing again.
  void Take() {
    lineEdit()->setModified(false);
    emit activated(currentIndex());
  }
};

QComboBox* TypedComboBox(QToolBar& bar, const char* name) { return Named(new TTypedComboBox(&bar), name); }

void AddToolBarEntry(QMainWindow& window, QToolBar& bar, const TToolBarEntry& entry,
                     std::map<std::string, QMenu*>& menus) {
  switch (entry.kind) {
  case TToolBarEntryKind::kBarSeparator: bar.addSeparator(); return;
  case TToolBarEntryKind::kComboBox: bar.addWidget(Named(new QComboBox(&bar), entry.name)); return;
  case TToolBarEntryKind::kTypedComboBox: bar.addWidget(TypedComboBox(bar, entry.name)); return;
  case TToolBarEntryKind::kTextEdit: {
    QLineEdit* edit = Named(new QLineEdit(&bar), entry.name);
    edit->setMaxLength(kTextEditMaxLength);
    bar.addWidget(edit);
    return;
  }
  case TToolBarEntryKind::kButton:
  case TToolBarEntryKind::kHiddenButton:
  case TToolBarEntryKind::kDropDownButton: break;
  }
  QAction* button = Named(new QAction(ButtonLabel(entry.name), &window), entry.name);
  button->setIcon(ToolBarPicture(entry.name));
  bar.addAction(button);
  if (entry.kind == TToolBarEntryKind::kHiddenButton) button->setVisible(false);
  if (entry.kind == TToolBarEntryKind::kDropDownButton) {
    button->setMenu(PopupMenu(window, menus, entry.menu));
    if (auto* tool = qobject_cast<QToolButton*>(bar.widgetForAction(button)))
      tool->setPopupMode(QToolButton::MenuButtonPopup);
  }
}

QWidget* Panel(QWidget* parent, const char* name) { return Named(new QWidget(parent), name); }

// A layout of `widget` without margins or spacing: the docks' parts sit edge to edge.
template <class Layout>
Layout* BareLayout(QWidget* widget) {
  auto* layout = new Layout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

// A page of the tables: the panel text shown while its grid is empty, above the grid.
QWidget* TablePage(QTabWidget& pages, const char* pageName, const char* panelName, const char* gridName) {
  QWidget* page = Panel(&pages, pageName);
  auto* layout = BareLayout<QVBoxLayout>(page);
  layout->addWidget(Named(new QLabel(page), panelName));
  auto* grid = Named(new QTableWidget(page), gridName);
  grid->verticalHeader()->hide();
  layout->addWidget(grid, 1);
  pages.addTab(page, QString());
  return page;
}

QFrame* SplitterPanel(QWidget* parent, const char* name) {
  QFrame* split = Named(new QFrame(parent), name);
  split->setAutoFillBackground(true);
  split->setBackgroundRole(QPalette::Dark);
  split->setFixedWidth(4);
  split->setCursor(Qt::SizeHorCursor);
  return split;
}

QDockWidget* Dock(QMainWindow& window, const char* name, Qt::DockWidgetAreas allowed, Qt::DockWidgetArea area,
                  QWidget* content) {
  QDockWidget* dock = Named(new QDockWidget(&window), name);
  dock->setAllowedAreas(allowed);
  dock->setWidget(content);
  window.addDockWidget(area, dock);
  return dock;
}

void BuildDocks(QMainWindow& window, QToolBar& projectBar) {
  // Command-line editor, with the splitter along the inner edge.
  QWidget* editorBack = Panel(&window, "CmdEditorBackPanel");
  auto* editorLayout = BareLayout<QVBoxLayout>(editorBack);
  QFrame* editorSplit = SplitterPanel(editorBack, "CmdEditorDockableWndSplit");
  editorSplit->setFixedWidth(QWIDGETSIZE_MAX);
  editorSplit->setMinimumWidth(0);
  editorSplit->setFixedHeight(4);
  editorSplit->setCursor(Qt::SizeVerCursor);
  editorLayout->addWidget(editorSplit);
  auto mainForm = [&window]() -> QWidget* { return &window; };
  auto activeChild = [&window]() -> QWidget* {
    auto* area = qobject_cast<QMdiArea*>(window.centralWidget());
    QMdiSubWindow* child = area != nullptr ? area->currentSubWindow() : nullptr;
    return child != nullptr ? child->widget() : nullptr;
  };
  editorLayout->addWidget(new TCmdEditorFrameType(editorBack, mainForm, activeChild), 1);
  Dock(window, "CmdEditorDockableWnd", Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea, Qt::BottomDockWidgetArea,
       editorBack);

  QWidget* tablesBack = Panel(&window, "TablesBackPanel");
  auto* tablesLayout = BareLayout<QHBoxLayout>(tablesBack);
  tablesLayout->addWidget(SplitterPanel(tablesBack, "DataTabsDockableWndSplit"));
  QTabWidget* pages = Named(new QTabWidget(tablesBack), "TablesPageControl");
  pages->setMinimumWidth(1); // the dock's own limits decide, not the width of the tabs
  tablesLayout->addWidget(pages, 1);
  QWidget* properties = Panel(pages, "PropertiesTabSheet");
  auto* propertiesLayout = BareLayout<QVBoxLayout>(properties);
  propertiesLayout->addWidget(Named(new QLabel(properties), "PropertyGridBackPanel"));
  auto* grid = Named(new TQvPropertyGrid(properties), "PropertyGrid");
  ConnectPropertyPanel(*grid);
  propertiesLayout->addWidget(grid, 1);
  QWidget* moreInfos = Panel(properties, "PropsMoreInfosPanel");
  // The counts under the grid wrap: a dock narrower than their line would cut them.
  auto* counts = Named(new QLabel(moreInfos), "PropsMoreInfosLabel");
  counts->setWordWrap(true);
  BareLayout<QVBoxLayout>(moreInfos)->addWidget(counts);
  propertiesLayout->addWidget(moreInfos);
  pages->addTab(properties, QString());
  TablePage(*pages, "PointsTabSheet", "PointsDrawGridBackPanel", "PointsDrawGrid");
  TablePage(*pages, "MeasuresTabSheet", "MeasuresDrawGridBackPanel", "MeasuresDrawGrid");
  TablePage(*pages, "VectorsTabSheet", "VectorsDrawGridBackPanel", "VectorsDrawGrid");
  Dock(window, "DataTabsDockableWnd", Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea, Qt::RightDockWidgetArea,
       tablesBack);

  QWidget* projectBack = Panel(&window, "ProjectBackPanel");
  auto* projectLayout = BareLayout<QHBoxLayout>(projectBack);
  QWidget* projectColumn = Panel(projectBack, "ProjectFormPanel");
  auto* columnLayout = BareLayout<QVBoxLayout>(projectColumn);
  QWidget* bottom = Panel(projectColumn, "ProjectDockableWndBottomPanel");
  // The project toolbar above the tree: beside it, it took the width the tree's names need.
  auto* bottomLayout = BareLayout<QVBoxLayout>(bottom);
  projectBar.setParent(bottom);
  bottomLayout->addWidget(&projectBar);
  // The project window's panel comes in here and fills the dock.
  columnLayout->addWidget(bottom, 1);
  projectLayout->addWidget(projectColumn, 1);
  projectLayout->addWidget(SplitterPanel(projectBack, "ProjectDockableWndSplit"));
  Dock(window, "ProjectDockableWnd", Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea, Qt::LeftDockWidgetArea,
       projectBack);
}

void SetText(QMainWindow& window, QObject* control, const QString& text) {
  if (auto* menu = qobject_cast<QMenu*>(control)) menu->setTitle(text);
  else if (auto* action = qobject_cast<QAction*>(control)) action->setText(text);
  else if (auto* label = qobject_cast<QLabel*>(control)) label->setText(text);
  else if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setText(text);
  else if (auto* pages = window.findChild<QTabWidget*>("TablesPageControl");
           pages != nullptr && control->isWidgetType() && pages->indexOf(static_cast<QWidget*>(control)) >= 0)
    pages->setTabText(pages->indexOf(static_cast<QWidget*>(control)), text);
  else control->setProperty("windowTitle", text);
}

void SetHint(QObject* control, const THintParts& hint) {
  const QString tooltip = QString::fromStdString(hint.tooltip);
  const QString status = QString::fromStdString(hint.status);
  if (auto* action = qobject_cast<QAction*>(control)) {
    // A button's text is shown where its picture cannot be: in the language of its hint.
    action->setText(tooltip);
    action->setToolTip(tooltip);
    action->setStatusTip(status);
  } else if (control->isWidgetType()) {
    static_cast<QWidget*>(control)->setToolTip(tooltip);
    static_cast<QWidget*>(control)->setStatusTip(status);
  }
}

} // namespace

void BuildMainFormControls(QMainWindow& window) {
  auto* style = new TNoDockSeparatorStyle;
  style->setParent(&window);
  window.setStyle(style);
  std::map<std::string, QMenu*> menus;
  BuildMenus(window, menus);
  QToolBar* projectBar = nullptr;
  for (const TToolBarDef& def : ToolBarDefs()) {
    QToolBar* bar = Named(new QToolBar(&window), def.name);
    for (const TToolBarEntry& entry : ToolBarEntries())
      if (std::string_view(entry.toolBar) == def.name) AddToolBarEntry(window, *bar, entry, menus);
    switch (def.place) {
    case TToolBarPlace::kTop:
      if (def.breakBefore) window.addToolBarBreak(Qt::TopToolBarArea);
      window.addToolBar(Qt::TopToolBarArea, bar);
      break;
    case TToolBarPlace::kRight: window.addToolBar(Qt::RightToolBarArea, bar); break;
    case TToolBarPlace::kProjectDock: projectBar = bar; break;
    }
  }
  ORTIVEX_ASSERT(projectBar != nullptr);
  BuildDocks(window, *projectBar);
  Named(new QObject(&window), "OpenDialog");
  Named(window.statusBar(), "StatusBar");
}

QObject* MainFormControl(const QMainWindow& window, std::string_view name) {
  return window.findChild<QObject*>(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

THintParts SplitHint(std::string_view hint) {
  const size_t bar = hint.find('|');
  THintParts parts{std::string(hint.substr(0, bar)), {}};
  std::string_view tail = bar == std::string_view::npos ? std::string_view() : hint.substr(bar + 1);
  tail = tail.substr(0, kMaxStatusHint);
  for (char c : tail)
    if (c != '\r' && c != '\n') parts.status += c;
  if (tail.empty()) parts.status = parts.tooltip;
  return parts;
}

void ApplyMainFormTexts(QMainWindow& window, const std::function<std::string(uint32_t)>& text) {
  for (const TLocalisedText& row : MainFormTexts()) {
    QObject* control = MainFormControl(window, row.name);
    ORTIVEX_ASSERT(control != nullptr);
    const std::string message = text(row.messageId);
    if (row.kind == TTextKind::kHint) SetHint(control, SplitHint(message));
    else SetText(window, control, QString::fromStdString(message));
  }
}

namespace {

// A caption as its menu shows it: "&&" is an ampersand, a lone "&" marks the mnemonic.
std::string WithoutMnemonic(const std::string& caption) {
  std::string shown;
  for (size_t k = 0; k < caption.size(); ++k) {
    if (caption[k] == '&' && k + 1 < caption.size()) ++k;
    shown += caption[k];
  }
  return shown;
}

std::string CaptionOf(std::string_view name, const std::function<std::string(uint32_t)>& text) {
  for (const TLocalisedText& row : MainFormTexts())
    if (row.kind == TTextKind::kText && name == row.name) return WithoutMnemonic(text(row.messageId));
  return std::string(name);
}

} // namespace

std::string MenuPathText(std::string_view itemName, const std::function<std::string(uint32_t)>& text) {
  const std::span<const TMenuEntry> entries = MainMenuEntries();
  const auto entryOf = [&](std::string_view name) {
    return std::find_if(entries.begin(), entries.end(),
                        [&](const TMenuEntry& e) { return e.name != nullptr && name == e.name; });
  };
  const auto item = entryOf(itemName);
  if (item == entries.end() || item->kind != TMenuEntryKind::kItem) return {};
  std::string path = CaptionOf(itemName, text);
  for (auto menu = entryOf(item->menu); menu != entries.end(); menu = entryOf(menu->menu))
    path = CaptionOf(menu->name, text) + " > " + path;
  if (*item->shortcut != '\0') path += std::string(" (") + item->shortcut + ")";
  return path;
}

std::vector<TLanguageItem> LanguageItems(const Ini::TIniFile& settings) {
  std::vector<TLanguageItem> items;
  const int32_t count = std::min(settings.ReadInteger("StartUp", "LanguageCount", 0), kMaxLanguageEntries);
  for (int32_t j = 1; j <= count && items.size() < static_cast<size_t>(kMaxLanguageItems); ++j) {
    const std::string entry = settings.ReadString("StartUp", "Language" + std::to_string(j), ""); // trimmed
    const size_t bar = entry.find('|');
    if (entry.empty() || bar == std::string::npos) continue;
    const char letter = static_cast<char>('A' + items.size());
    items.push_back({std::string("&") + letter + ": " + entry.substr(0, bar),
                     static_cast<uint16_t>(kLanguageCmdBase + j)});
  }
  return items;
}

void SaveToolbarLayout(const QMainWindow& window, Ini::TIniFile& file) {
  WriteToolbarLayout(window.saveState(kToolbarLayoutVersion), file);
}

void WriteToolbarLayout(const QByteArray& state, Ini::TIniFile& file) {
  const QByteArray text = state.toBase64();
  file.WriteString("Layout", "State", std::string_view(text.constData(), static_cast<size_t>(text.size())));
}

bool RestoreToolbarLayout(QMainWindow& window, const Ini::TIniFile& file) {
  const std::string value = file.ReadString("Layout", "State", "");
  if (value.empty()) return false;
  const QByteArray state = QByteArray::fromBase64(QByteArray::fromStdString(value));
  return window.restoreState(state, kToolbarLayoutVersion);
}

} // namespace Vantor
