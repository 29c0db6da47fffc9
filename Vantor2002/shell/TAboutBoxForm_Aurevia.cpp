/*
 * Shows a picture window that closes on a click or a key, and lets start-up wait for it for a
 * second at most. OpenStartupWindow stores the window in StartupWindow and the destructor clears
 * it, so the waiting loop and the closer can both tell from that pointer whether the window still
 * exists. The closer listens to the whole application's events and turns input meant for the
 * waiting window into closing this one.
 */
#include "shell/TAboutBoxForm_Aurevia.h"

#include "shell/AppMessageIds.h"
#include "shell/AppMessages.h"
#include "shell/DialogService.h"
#include "shell/ExceptionBox.h"
#include "shell/ScreenCursors.h"
#include "shell/StepTrace.h"
#include "shell/VantorGlobals.h"

#include <string>

#include <QCoreApplication>
#include <QEventLoop>
#include <QWindow>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

namespace Vantor {

TAboutBoxForm_Aurevia* StartupWindow = nullptr;
std::chrono::steady_clock::time_point StartupDeadline;

namespace {

constexpr int kClientWidth = 510;
constexpr int kClientHeight = 384;
constexpr char kClassName[] = "TAboutBoxForm_Aurevia";

// A left-button release inside the widget: the class library's click.
bool IsClick(const QWidget& widget, const QMouseEvent& event) {
  return event.button() == Qt::LeftButton && widget.rect().contains(event.position().toPoint());
}

} // namespace

TAboutBoxForm_Aurevia::TAboutBoxForm_Aurevia(QWidget* owner) : QWidget(owner, Qt::FramelessWindowHint) {
  // Closing deletes the object, so it has to be made with new and not touched after close() once
  // events have run.
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(kClientWidth, kClientHeight);
  setFocusPolicy(Qt::StrongFocus);
  setBackgroundRole(QPalette::Window);
  RunGuarded(kClassName, "FormCreate", [&] { FormCreate(owner); });
}

TAboutBoxForm_Aurevia::~TAboutBoxForm_Aurevia() {
  if (StartupWindow == this) StartupWindow = nullptr;
}

void TAboutBoxForm_Aurevia::FormCreate(QWidget* owner) {
  const std::string code = CurrentLanguageCode(AppGlobals->IniFile);
  Image_Ortivex = new QLabel(this);
  Image_Ortivex->setGeometry(0, 0, kClientWidth, kClientHeight);
  Image_Ortivex->setAlignment(Qt::AlignCenter);
  Image_Ortivex->setAttribute(Qt::WA_TransparentForMouseEvents); // its clicks are the window's
  const QPixmap picture(
      QString::fromStdString(AppGlobals->ExeDir + "Support/GUI/Images/AboutBox_" + code + ".bmp"));
  // Without a picture for the language the label stays empty and the window keeps its size.
  if (!picture.isNull()) Image_Ortivex->setPixmap(picture);

  VerLabel = new QLabel(QString::fromStdString(AppGlobals->AppVersion), this);
  VerLabel->setGeometry(kClientWidth - 306, 6, 300, 14);
  VerLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
  VerLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  QFont small("Small Fonts");
  small.setPixelSize(9);
  VerLabel->setFont(small);
  VerLabel->setStyleSheet("color: gray; background: transparent");

  // Made after the picture label and therefore above it, so the mouse reaches this area first.
  Image1 = new QWidget(this);
  Image1->setGeometry(329, 320, 126, 50);
  Image1->setCursor(ScreenCursor(kCursorHandPoint));
  Image1->installEventFilter(this);

  const QString hint = QString::fromStdString(GetAppMessage(kMsgStartupWindowHint));
  for (QWidget* widget : {static_cast<QWidget*>(VerLabel), static_cast<QWidget*>(Image_Ortivex),
                          static_cast<QWidget*>(this)})
    widget->setToolTip(hint);
  setWindowTitle(QString::fromStdString(AppGlobals->AppVersion));

  // On a 1920 x 1080 screen at the origin the centre is (959, 539), which puts the window at (704,
  // 347).
  const QRect area = owner != nullptr ? owner->frameGeometry() : QGuiApplication::primaryScreen()->geometry();
  move(area.center() - QPoint(kClientWidth / 2, kClientHeight / 2));
}

// Clicks on the picture and the version text arrive here as well, since both labels let the mouse
// through.
void TAboutBoxForm_Aurevia::mouseReleaseEvent(QMouseEvent* event) {
  if (IsClick(*this, *event)) RunGuarded(kClassName, "FormClick", [&] { FormClick(); });
}

void TAboutBoxForm_Aurevia::keyPressEvent(QKeyEvent* event) {
  event->accept();
  RunGuarded(kClassName, "FormKeyDown", [&] { close(); });
}

bool TAboutBoxForm_Aurevia::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Image1 && event->type() == QEvent::MouseButtonRelease &&
      IsClick(*Image1, *static_cast<QMouseEvent*>(event))) {
    RunGuarded(kClassName, "Label4Click", [&] { Label4Click(); });
    // Taking the release keeps it from passing on to the window, where it would count as a click
    // and close it.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TAboutBoxForm_Aurevia::FormClick() { close(); }

void TAboutBoxForm_Aurevia::Label4Click() {
  const std::string helpFile =
      AppGlobals->IniFile.ReadString("HelpSystem", std::to_string(AppGlobals->Language), "VantorEng.chm");
  Dialogs().OpenDocument(AppGlobals->ExeDir + helpFile);
}

TStartupWindowCloser::TStartupWindowCloser(QWidget& waiting) : waiting_(waiting) {
  QCoreApplication::instance()->installEventFilter(this);
}

TStartupWindowCloser::~TStartupWindowCloser() { QCoreApplication::instance()->removeEventFilter(this); }

bool TStartupWindowCloser::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Once the start-up window is gone, every event passes through untouched.
  if (StartupWindow == nullptr || (type != QEvent::MouseButtonPress && type != QEvent::KeyPress && type != QEvent::Close))
    return false;
  // The platform's window of the main window, or a widget in it.
  const auto* widget = qobject_cast<const QWidget*>(watched);
  const bool aimed = watched == waiting_.windowHandle() || (widget != nullptr && widget->window() == &waiting_);
  if (!aimed) return false;
  RunGuarded(kClassName, "FormClick", [] { StartupWindow->close(); });
  event->ignore(); // a close request leaves the main window open
  return true;
}

void OpenStartupWindow() {
  auto* window = new TAboutBoxForm_Aurevia(nullptr);
  // Changing the flags hides a window, so this comes before show().
  window->setWindowFlags(window->windowFlags() | Qt::WindowStaysOnTopHint);
  StartupWindow = window;
  window->show();
  window->activateWindow();
  // Paints at once instead of waiting for an event loop, which start-up may not be running yet.
  window->repaint();
}

void ShowStartupWindow() {
  TraceStep("ShowStartupWindow");
  OpenStartupWindow();
  // Taken after the window is open, so loading its picture does not use up the second.
  StartupDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  // The event loop runs nested until the window goes or the second is over.
  for (auto now = std::chrono::steady_clock::now();
       StartupWindow != nullptr && StartupWindow->isVisible() && now < StartupDeadline;
       now = std::chrono::steady_clock::now()) {
    QEventLoop wait;
    // The signal comes from the base class's destructor, after the window's own has cleared
    // StartupWindow, so the loop condition no longer touches the window.
    QObject::connect(StartupWindow, &QObject::destroyed, &wait, &QEventLoop::quit);
    // Rounded up to whole milliseconds: a rest of 0.4 ms rounded down would make a timer of 0 ms,
    // and the loop would spin until the deadline.
    QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(StartupDeadline - now), Qt::PreciseTimer,
                       &wait, &QEventLoop::quit);
    wait.exec();
  }
}

} // namespace Vantor
