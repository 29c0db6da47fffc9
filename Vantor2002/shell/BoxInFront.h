// Every box of the program (a note, a question, a refusal, a file dialog, a modal dialog) is shown in
// front of every other window of the program with the focus, and answers only what is meant for it:
// the dialog service runs each one inside a TBoxInFront. The box is modal to the whole program, so a
// click on another window never reaches it nor answers it. The start-up window gives way to it: it
// stops staying on top while the box is up (and takes its place in front again after, while it is still
// there), and a key pressed while it is up is the start-up window's key, which closes it: that key
// never answers the box, whose text the user may not have read yet. A progress window stands in front
// the same way, with the modality it has. While the start-up window gives way it stands right behind the
// front window, in front of the others: the key it takes closes a window the user sees. It takes its
// place on top again only when the last front window goes, so no box puts it over a progress window
// still running. User-interface thread only.
#pragma once

#include <QObject>
#include <QPointer>

class QDialog;
class QWidget;

namespace Vantor {

// The window a new box is given as its parent: the modal window in front, else the active window;
// never the start-up window, which goes on the first key and would take its children with it. Null
// when there is none.
QWidget* BoxOwner();

class TBoxInFront : public QObject {
public:
  // How the window in front is made modal: a box to the whole program; a progress window keeps its own.
  enum class TModality : bool { kWholeProgram, kOwn };

  // Before `box` is run: made modal as `modality` says, and given the place on top where another
  // window of the program stays on top.
  explicit TBoxInFront(QDialog& box, TModality modality = TModality::kWholeProgram);
  ~TBoxInFront() override;
  TBoxInFront(const TBoxInFront&) = delete;
  TBoxInFront& operator=(const TBoxInFront&) = delete;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The start-up window, while it is up, no longer on top of the box.
  void StartupWindowGivesWay();
  // Before the box is shown: the window system keeps the start-up window, while it is up, right under it.
  void StandOverStartupWindow();
  // As the box goes, active, after the start-up window it stood over: its owner takes the keys.
  void OwnerTakesTheKeys();
  // True when `event`, aimed at the box, is a key the start-up window takes.
  bool TakenByStartupWindow(QObject* watched, QEvent* event);

  QDialog& box_;
  QPointer<QWidget> gaveWay_; // the start-up window, which stays on top again after the last front window
  int takenKey_ = 0;          // the key that closed the start-up window, whose repeats it takes too
  bool overStartup_ = false;  // shown transient for the start-up window
};

} // namespace Vantor
