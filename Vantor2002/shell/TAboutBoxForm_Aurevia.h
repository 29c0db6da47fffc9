// The start-up window, which is also the modal about box: a borderless 510 x 384 picture of the
// current language (ExeDir + "Support/GUI/Images/AboutBox_" + code + ".bmp"; shown without it when
// the file is missing), the version text (AppVersion) in the top right corner, and a 126 x 50 area at
// (329, 320) that opens the shipped help index of the current language ("HelpSystem" / language
// number, relative to ExeDir) through the dialog service. A click on the window, its picture or its
// version text, or any key (consumed) closes it; a closed window deletes itself. Needs AppGlobals and
// the message loaders.
#pragma once

#include <chrono>

#include <QWidget>

class QLabel;

namespace Vantor {

class TAboutBoxForm_Aurevia : public QWidget {
public:
  // Centred on `owner`, or on the screen without one.
  explicit TAboutBoxForm_Aurevia(QWidget* owner = nullptr);
  // Sets StartupWindow to null when it is this window.
  ~TAboutBoxForm_Aurevia() override;

  QLabel* Image_Ortivex = nullptr; // the picture, filling the window
  QLabel* VerLabel = nullptr;      // the version text
  QWidget* Image1 = nullptr;       // the help area

protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void FormCreate(QWidget* owner);
  void FormClick();
  void Label4Click();
};

// The start-up window while it exists, else null.
extern TAboutBoxForm_Aurevia* StartupWindow;
// Until when start-up waits for the start-up window; the clock's epoch until it is shown.
extern std::chrono::steady_clock::time_point StartupDeadline;

// While it lives, a mouse press, a key press or a request to close (Alt+F4) aimed at `waiting` (the
// main window, disabled until the start-up window goes) closes the start-up window and is taken: the
// start-up window closes on the first click or key whenever it comes, also when the main window lies
// over it. Other windows (a box shown meanwhile) get their input as usual.
class TStartupWindowCloser : public QObject {
public:
  explicit TStartupWindowCloser(QWidget& waiting);
  ~TStartupWindowCloser() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget& waiting_;
};

// Makes the start-up window (StartupWindow), on top of every window and active, and paints it at once.
void OpenStartupWindow();
// OpenStartupWindow, then processes events until the window is closed or one second has passed,
// whichever comes first; the window stays open after that.
void ShowStartupWindow();

} // namespace Vantor
