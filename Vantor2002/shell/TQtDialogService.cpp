#include "shell/TQtDialogService.h"

#include "Win32/MessageBox.h"
#include "shell/BoxInFront.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QUrl>
#include <algorithm>
#include <utility>

namespace Vantor {

namespace {

QMessageBox::StandardButton StandardButtonOf(int32_t answer) {
  switch (answer) {
  case Win32::IDCANCEL: return QMessageBox::Cancel;
  case Win32::IDABORT: return QMessageBox::Abort;
  case Win32::IDRETRY: return QMessageBox::Retry;
  case Win32::IDIGNORE: return QMessageBox::Ignore;
  case Win32::IDYES: return QMessageBox::Yes;
  case Win32::IDNO: return QMessageBox::No;
  default: return QMessageBox::Ok;
  }
}

QMessageBox::Icon IconOf(uint32_t type) {
  switch (type & Win32::MB_ICONMASK) {
  case Win32::MB_ICONERROR: return QMessageBox::Critical;
  case Win32::MB_ICONQUESTION: return QMessageBox::Question;
  case Win32::MB_ICONWARNING: return QMessageBox::Warning;
  case Win32::MB_ICONINFORMATION: return QMessageBox::Information;
  default: return QMessageBox::NoIcon;
  }
}

// Qt's file dialog with the request's judge of a name to save under, which runs as the user confirms
// the name, before the dialog's own question whether to replace a file there.
class TJudgedFileDialog : public QFileDialog {
public:
  TJudgedFileDialog(const TFileDialogRequest& request, QStringList filters)
      : QFileDialog(BoxOwner(), QString::fromStdString(request.title),
                    QString::fromStdString(request.initialDir.empty() ? FileDialogFolder({}) : request.initialDir)),
        refuses_(request.refuses),
        filters_(std::move(filters)) {}

  // The filter pair in use, from 1.
  int FilterIndex() const {
    return filters_.isEmpty() ? 1 : static_cast<int>(filters_.indexOf(selectedNameFilter())) + 1;
  }

protected:
  void accept() override {
    if (acceptMode() == AcceptSave && refuses_) {
      // The name the dialog takes: the first it holds (a file picked in the list and one typed may both be
      // held). A folder is opened by the dialog, not chosen.
      const QStringList files = selectedFiles();
      if (!files.isEmpty() && !QFileInfo(files.front()).isDir() && refuses_(files.front().toStdString(), FilterIndex()))
        return;
    }
    QFileDialog::accept();
  }

private:
  std::function<bool(const std::string&, int)> refuses_;
  QStringList filters_;
};

// Runs a file dialog for `request`; `save` chooses the save form.
bool RunFileDialog(const TFileDialogRequest& request, TFileDialogAnswer& answer, bool save) {
  QStringList filters;
  for (const std::string& filter : NameFiltersOf(request.filter)) filters << QString::fromStdString(filter);
  TJudgedFileDialog dialog(request, filters);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save                  ? QFileDialog::AnyFile
                     : request.multiSelect ? QFileDialog::ExistingFiles
                                           : QFileDialog::ExistingFile);
  // A name typed as users type it, without its extension, names the file the filter shows: "site" opens
  // site.vpj as it saves one.
  dialog.setDefaultSuffix(QString::fromStdString(request.defaultExt));
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    const int index =
        request.filterIndex >= 1 && request.filterIndex <= filters.size() ? request.filterIndex : 1;
    dialog.selectNameFilter(filters[index - 1]);
    // The appended extension follows the filter the user picks.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& chosen) {
      const int picked = static_cast<int>(filters.indexOf(chosen)) + 1;
      if (picked > 0) dialog.setDefaultSuffix(QString::fromStdString(DefaultExtOfFilter(request.filter, picked)));
    });
  }
  if (!request.fileName.empty()) dialog.selectFile(QString::fromStdString(request.fileName));
  const TBoxInFront front(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  answer.fileName = dialog.selectedFiles().front().toStdString();
  answer.fileNames.clear();
  for (const QString& file : dialog.selectedFiles()) answer.fileNames.push_back(file.toStdString());
  answer.filterIndex = dialog.FilterIndex();
  return true;
}

// Qt sizes a message box by its text alone, and the title bar cut a caption wider than that (the
// project's name in the question before closing it): a strut across the box's grid makes it as wide as
// the caption needs, where the screen has the room.
void FitCaption(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  int width = TitleBarWidth(box, box.windowTitle());
  if (const QScreen* screen = box.screen(); screen != nullptr) width = std::min(width, screen->availableGeometry().width());
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                grid->columnCount());
}

} // namespace

QString TitleShown(const QString& title) {
  // Without a display name of its own the program's name stands for it, and Qt adds nothing.
  const QString program = QGuiApplication::applicationDisplayName();
  if (program == QCoreApplication::applicationName() || title.endsWith(program)) return title;
  return title.isEmpty() ? program : title + QStringLiteral(" \u2014 ") + program;
}

int TitleBarWidth(const QWidget& window, const QString& title) {
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  // The icon at the left, up to three buttons at the right and the window manager's padding about them
  // and the text: six squares as wide as the bar is high (Openbox takes five and more; four cut
  // "Georeferencing — ORTIVEX 2003" there).
  const int bar = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
  return QFontMetrics(font).horizontalAdvance(TitleShown(title)) + 6 * bar;
}

int32_t TQtDialogService::MessageBox(const std::string& text, const std::string& caption, uint32_t type) {
  return MessageBoxWithDetails(text, {}, caption, type);
}

int32_t TQtDialogService::MessageBoxWithDetails(const std::string& text, const std::string& details,
                                                const std::string& caption, uint32_t type) {
  const TMessageBoxButtons buttons = ButtonsOfMessageBox(type);
  QMessageBox box(
      IconOf(type),
      caption.empty() ? QGuiApplication::applicationDisplayName() : QString::fromStdString(caption),
      QString::fromStdString(text), QMessageBox::NoButton, BoxOwner());
  for (const int32_t answer : buttons.answers) box.addButton(StandardButtonOf(answer));
  box.setDefaultButton(StandardButtonOf(buttons.defaultAnswer));
  box.setEscapeButton(box.button(StandardButtonOf(buttons.escapeAnswer)));
  // Qt's details area: it scrolls, and its text can be selected and copied.
  if (!details.empty()) box.setDetailedText(QString::fromStdString(details));
  FitCaption(box);
  const TBoxInFront front(box);
  box.exec();
  for (const int32_t answer : buttons.answers)
    if (box.clickedButton() == box.button(StandardButtonOf(answer))) return answer;
  return buttons.escapeAnswer;
}

bool TQtDialogService::GetOpenFileName(const TFileDialogRequest& request, TFileDialogAnswer& answer) {
  return RunFileDialog(request, answer, /*save=*/false);
}

bool TQtDialogService::GetSaveFileName(const TFileDialogRequest& request, TFileDialogAnswer& answer) {
  return RunFileDialog(request, answer, /*save=*/true);
}

int TQtDialogService::RunModal(QDialog& dialog) {
  const TBoxInFront front(dialog);
  return dialog.exec();
}

bool TQtDialogService::OpenDocument(const std::string& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void TQtDialogService::Beep() { QApplication::beep(); }

int TQtDialogService::RunColorSelDialog(TColorSelRec& choice) {
  const TColorSelDialogRunner runner = ColorSelDialogRunner();
  return runner != nullptr ? runner(choice) : IDialogService::RunColorSelDialog(choice);
}

} // namespace Vantor
