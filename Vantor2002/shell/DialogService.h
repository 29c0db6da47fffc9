// The one replaceable service through which the program asks the user anything: message boxes, file
// names, modal dialogs, opening a document, the beep. `main` installs the Qt service; tests install a
// scripted one, so no test ever waits on a real dialog. Installing a service also routes the
// libraries' message boxes (Win32::MessageBoxA) to it. User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QDialog;

namespace Vantor {

// A file-name request in the class library's terms.
struct TFileDialogRequest {
  std::string title;      // empty: the service's own
  std::string filter;     // "description|patterns|description|patterns..."; patterns joined by ';'
  int filterIndex = 1;    // the pair selected at first, from 1
  std::string defaultExt; // without its dot; the dialog appends it to a name typed without one; once
                          // the user picks another filter, that filter's first extension takes its place
  std::string initialDir; // empty: the service's own
  std::string fileName;   // the name proposed
  bool multiSelect = false; // an open dialog lets the user choose several existing files
  // A save dialog's judge of the name the user confirmed (the whole path, the filter pair in use), run
  // before the dialog asks whether to replace a file there: true refuses the name, the judge having
  // said why in a box of its own, and the dialog stays open on it. Null: every name is let through.
  std::function<bool(const std::string& file, int filterIndex)> refuses{};
};

struct TFileDialogAnswer {
  std::string fileName; // the chosen path (the first one of a multiple choice)
  int filterIndex = 1;  // the pair in use when the user confirmed, from 1
  std::vector<std::string> fileNames{}; // every chosen path in the dialog's order (empty: fileName alone)
};

// The paths an answer names: fileNames, or fileName alone.
std::vector<std::string> ChosenFiles(const TFileDialogAnswer& answer);

// The folder a file dialog of a project opens in: the folder of `projectFile` when it names one, else
// the folder the program was started in (the user's home when that is gone).
std::string FileDialogFolder(const std::string& projectFile);

// The extension a save dialog appends under the filter pair `index` (from 1) of `filter`: the first
// pattern's extension when it is a plain "*.ext", else "".
std::string DefaultExtOfFilter(std::string_view filter, int index);

// The colour dialog's record, edited in place: an AutoCAD colour index from 1 to 255, 0 by block,
// 256 by layer, and which choices the dialog offers.
struct TColorSelRec {
  int32_t color = 0;
  uint8_t flags = 0;
};
inline constexpr uint8_t kColorSelByLayerOffered = 1u << 0;
inline constexpr uint8_t kColorSelByBlockOffered = 1u << 1;
inline constexpr uint8_t kColorSelNoColor = 1u << 2; // the dialog's colour text was left empty

class IDialogService {
public:
  virtual ~IDialogService() = default;

  // Shows `text` in a box of the Win32 type `type` (button set, icon and default button of
  // Win32/MessageBox.h; an unknown button set counts as MB_OK) and answers the button that closed it
  // (IDOK, IDCANCEL, IDYES, IDNO ...); closing the box otherwise answers the set's escape answer (see
  // ButtonsOfMessageBox). An empty caption shows the application's title.
  virtual int32_t MessageBox(const std::string& text, const std::string& caption, uint32_t type) = 0;
  // As MessageBox, for a text that names only part of a long list: `details`, the whole list, can be
  // shown under the box (it scrolls there, and can be selected and copied). A service without such a
  // place shows the text alone.
  virtual int32_t MessageBoxWithDetails(const std::string& text, const std::string& details,
                                        const std::string& caption, uint32_t type) {
    (void)details;
    return MessageBox(text, caption, type);
  }
  // True with `answer` filled when the user chose a file; false, `answer` untouched, when cancelled.
  virtual bool GetOpenFileName(const TFileDialogRequest& request, TFileDialogAnswer& answer) = 0;
  // The same for a name to save under, which the request's judge let through; the user has confirmed
  // replacing an existing file.
  virtual bool GetSaveFileName(const TFileDialogRequest& request, TFileDialogAnswer& answer) = 0;
  // Runs `dialog` modally and answers its result (QDialog::Accepted, Rejected or the value given to
  // done()).
  virtual int RunModal(QDialog& dialog) = 0;
  // Opens the local file `path` with the desktop's viewer for its type; false when that failed.
  virtual bool OpenDocument(const std::string& path) = 0;
  virtual void Beep() = 0;
  // Runs the colour dialog over `choice` and answers its modal result (1 OK). A service without a
  // colour dialog answers Cancel (QDialog::Rejected) with `choice` untouched.
  virtual int RunColorSelDialog(TColorSelRec& choice) {
    (void)choice;
    return 0;
  }
};

// The colour dialog lives above the shell, so the program installs how to run it (null: none). The
// Qt service runs it; it answers the dialog's modal result.
using TColorSelDialogRunner = int (*)(TColorSelRec& choice);
// Installs `runner` and answers the one it replaces.
TColorSelDialogRunner InstallColorSelDialogRunner(TColorSelDialogRunner runner);
TColorSelDialogRunner ColorSelDialogRunner();

// The installed service. A call before any is installed is a fault of the program (assertion).
IDialogService& Dialogs();
// Installs `service` (not owned; it must outlive its installation) and answers the one it replaces.
// While a service is installed, Win32::MessageBoxA shows through it; null uninstalls and gives the
// Win32 layer its default back.
IDialogService* InstallDialogService(IDialogService* service);

// The input-error box: `text` under the application's title with the error icon and one OK button.
void ShowInputError(const std::string& text);

// The buttons of a box type, in the order shown, with the answer of the default button and the one
// closing the box without a button gives.
struct TMessageBoxButtons {
  std::vector<int32_t> answers;
  int32_t defaultAnswer;
  int32_t escapeAnswer;
};
TMessageBoxButtons ButtonsOfMessageBox(uint32_t type);

// The name filters of a "description|patterns" filter as a Qt file dialog shows them,
// "description (*.a *.b)": the patterns joined by blanks; a description that already ends with its
// patterns in parentheses does not repeat them; a description without patterns is left out.
std::vector<std::string> NameFiltersOf(std::string_view filter);

} // namespace Vantor
