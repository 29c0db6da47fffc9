// The dialog service of the running program: Qt's message box and (non-native) file dialogs, modal
// dialogs run with exec(), documents opened through the desktop, QApplication::beep, the colour dialog
// through the runner the program installed. Every box and dialog it runs is in front of every other
// window of the program, with the focus (TBoxInFront).
#pragma once

#include "shell/DialogService.h"

class QString;
class QWidget;

namespace Vantor {

// The title the window manager is given for a window titled `title`: Qt adds " — " and the program's
// display name to a title that does not end with it.
QString TitleShown(const QString& title);
// The width a title bar needs to show `title` whole (as TitleShown gives it): the text in the title
// bars' bold font and room for the window's icon and buttons. Dialogs and message boxes are made at
// least this wide where the screen has the room.
int TitleBarWidth(const QWidget& window, const QString& title);

class TQtDialogService : public IDialogService {
public:
  int32_t MessageBox(const std::string& text, const std::string& caption, uint32_t type) override;
  int32_t MessageBoxWithDetails(const std::string& text, const std::string& details, const std::string& caption,
                                uint32_t type) override;
  bool GetOpenFileName(const TFileDialogRequest& request, TFileDialogAnswer& answer) override;
  bool GetSaveFileName(const TFileDialogRequest& request, TFileDialogAnswer& answer) override;
  int RunModal(QDialog& dialog) override;
  bool OpenDocument(const std::string& path) override;
  void Beep() override;
  // The installed colour dialog runner's answer; Cancel with `choice` untouched when none is installed.
  int RunColorSelDialog(TColorSelRec& choice) override;
};

} // namespace Vantor
