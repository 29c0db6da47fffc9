#include "dialogs/ProjectImageWindows.h"

#include <algorithm>
#include <cstdint>

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>

#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Pixora/IRasterImage.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorSrcImage.h"
#include "dialogs/OpenImageProgress.h"
#include "dialogs/ProjectPaths.h"
#include "imagewindows/TRectifiedImageForm.h"
#include "imagewindows/TSourceImageForm.h"
#include "shell/TMainForm.h"

namespace Vantor {

namespace {

// `frame` moved, and made smaller where it must be, to lie within `area`. An area narrower than the
// window's contents need cuts the contents rather than the title bar with its buttons.
QRect Within(const QRect& frame, const QRect& area) {
  const int width = std::min(frame.width(), area.width()), height = std::min(frame.height(), area.height());
  return {std::clamp(frame.x(), area.left(), area.right() + 1 - width),
          std::clamp(frame.y(), area.top(), area.bottom() + 1 - height), width, height};
}

// Keeps the image windows within their area when it changes size: a dock that widens beside it when an
// image window becomes active, or a smaller main window, left a window as wide as the area was, its
// close button under the dock. A window that filled the area fills it again; one that lay within it is
// moved and, where it must be, made smaller to lie within it again. A window the user put across the
// area's edge stays where it is.
class TAreaFitter final : public QObject {
 public:
  static constexpr char kName[] = "ImageWindowsFitter";

  // Lives on the area's viewport, the parent of the windows' frames, and goes with it.
  explicit TAreaFitter(QWidget& viewport) : QObject(&viewport) {
    setObjectName(QLatin1String(kName));
    viewport.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parent() && event->type() == QEvent::Resize) {
      const auto* resize = static_cast<QResizeEvent*>(event);
      Refit(QRect(QPoint(0, 0), resize->oldSize()), QRect(QPoint(0, 0), resize->size()));
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void Refit(const QRect& before, const QRect& now) const {
    for (QMdiSubWindow* sub : parent()->findChildren<QMdiSubWindow*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (sub->isMaximized() || sub->isMinimized()) continue;
      const QRect frame = sub->geometry();
      if (frame == before)
        sub->setGeometry(now);
      else if (before.contains(frame) && !now.contains(frame))
        sub->setGeometry(Within(frame, now));
    }
  }
};

// Tells the widget under a pointer that has not moved that the pointer is there, as a move over it
// would. A frame that goes uncovers the next one under the pointer, and a frame takes the title-bar
// button a press lands on from the last move over it: with the pointer left on the close button (Ctrl+F4
// pressed there, or the button of the frame that went clicked), the first click on the next frame's
// close button did nothing. Not while a button is held, which a move would turn into a drag.
void ShowThePointerWhereItRests() {
  if (QGuiApplication::mouseButtons() != Qt::NoButton) return;
  const QPoint at = QCursor::pos();
  QWidget* under = QApplication::widgetAt(at);
  if (under == nullptr) return;
  QMouseEvent move(QEvent::MouseMove, under->mapFromGlobal(QPointF(at)), QPointF(at), Qt::NoButton, Qt::NoButton,
                   QGuiApplication::keyboardModifiers());
  QApplication::sendEvent(under, &move);
}

// The frame of an image window. However the frame goes (closed by the user, or freed with the area),
// its window goes first, while the frame is whole: the window's end tells the project window and the data
// linker, whose refresh of the main window searches the main window's whole tree of widgets. Left to Qt,
// the window would go among the frame's children, whose places in the frame's list Qt empties as it
// frees them, and that search stepped into an emptied place (the program ended on closing its last
// rectified image's window).
class TImageWindowFrame final : public QMdiSubWindow {
 public:
  ~TImageWindowFrame() override { delete widget(); }
};

} // namespace

void ShowInMDIArea(QWidget& window) {
  if (MainForm != nullptr && MainForm->MDIClient() != nullptr) {
    QMdiArea& area = *MainForm->MDIClient();
    QWidget& viewport = *area.viewport();
    if (viewport.findChild<QObject*>(QLatin1String(TAreaFitter::kName), Qt::FindDirectChildrenOnly) == nullptr)
      new TAreaFitter(viewport);
    auto* sub = new TImageWindowFrame;
    sub->setWidget(&window);
    area.addSubWindow(sub);
    sub->setGeometry(viewport.rect());
    sub->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(&window, &QObject::destroyed, sub, &QObject::deleteLater);
    // Once the frame is gone and the area shows what lay under it; not when the area itself goes.
    QObject::connect(sub, &QObject::destroyed, [shown = QPointer<QMdiArea>(&area)] {
      QTimer::singleShot(0, QCoreApplication::instance(), [shown] {
        if (!shown.isNull() && shown->isVisible()) ShowThePointerWhereItRests();
      });
    });
  }
  window.show();
}

namespace {

// A window just made, shown; or, when its opening was cancelled while it loaded or displayed its
// drawing, thrown away (null).
QWidget* ShowUnlessCancelled(QWidget* window) {
  const bool underProgress = !OpeningCancelled() && OpeningShows(*window);
  if (!OpeningCancelled()) ShowInMDIArea(*window);
  if (OpeningCancelled()) {
    delete window;
    return nullptr;
  }
  // Under the progress window the first paint comes now, not after the window has gone.
  if (underProgress) window->repaint();
  return window;
}

QWidget* NewSourceImageWindow(QWidget* /*owner*/, const TImageWindowSubject& subject, Pixora::IRasterImage* raster) {
  auto* window = new TSourceImageForm(raster, subject.srcId, subject.project);
  window->setObjectName("SourceImageForm");
  return ShowUnlessCancelled(window);
}

} // namespace

TImageWindowMaker NewProjectImageWindow = &NewSubjectImageWindow;

QWidget* NewSubjectImageWindow(QWidget* owner, const TImageWindowSubject& subject, Pixora::IRasterImage* raster) {
  // A window over a drawing of many figures takes long to load and show it.
  const TOpenImageProgress progress(MainForm, FileNameOf(subject.fileName));
  return subject.cmpId >= 0 ? NewRectifiedImageWindow(owner, subject, raster)
                            : NewSourceImageWindow(owner, subject, raster);
}

QWidget* NewRectifiedImageWindow(QWidget* /*owner*/, const TImageWindowSubject& subject,
                                 Pixora::IRasterImage* raster) {
  VantorLib::IVantorSrcImage* held = nullptr;
  if (subject.project == nullptr || subject.cmpId < 0 || subject.cmpId > UINT32_MAX ||
      subject.project->GetSourceImageByID(subject.srcId, &held) != Fundal::kOk || held == nullptr) {
    if (raster != nullptr) raster->Release();
    return nullptr;
  }
  const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(held);
  auto* window = new TRectifiedImageForm(raster, static_cast<uint32_t>(subject.cmpId), source.get(), subject.project);
  return ShowUnlessCancelled(window);
}

void MakeActiveSubWindow(QWidget& window) {
  auto* sub = qobject_cast<QMdiSubWindow*>(window.parentWidget());
  if (sub == nullptr || sub->mdiArea() == nullptr) return;
  const bool wasActive = sub->mdiArea()->activeSubWindow() == sub;
  sub->mdiArea()->setActiveSubWindow(sub);
  // The area moves the focus only into a window it activates: one already active, brought up from the
  // project tree, left the keys in the tree, which took the next command's letters as a search.
  if (!wasActive || sub->isAncestorOf(QApplication::focusWidget())) return;
  QWidget* last = window.focusWidget();
  if (last != nullptr && last->isVisible() && last->focusPolicy() != Qt::NoFocus) return last->setFocus(Qt::OtherFocusReason);
  sub->setFocus(Qt::OtherFocusReason);
}

void UpdateImageWindowCaption(QWidget& window) {
  if (auto* source = dynamic_cast<TSourceImageForm*>(&window)) source->UpdateCaption();
  if (auto* rectified = dynamic_cast<TRectifiedImageForm*>(&window)) rectified->UpdateCaption();
}

} // namespace Vantor
